#pragma once

#include "app/shared/widgets/app_button.h"

#include <QWidget>

class QLabel;

namespace vorda {

// What a second start shows instead of the station: one page saying that the station
// already runs, and "OK", which ends the process with exit code 0 (finished()).
class SecondInstanceMessageApp : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kBackground = 0xFF0F1117;

    explicit SecondInstanceMessageApp(QWidget *parent = nullptr);

    QString message() const;
    AppButton *okButton() const { return m_ok; }

Q_SIGNALS:
    // "OK" was pressed: the process ends with exit code 0.
    void finished();

private:
    QLabel *m_message;
    AppButton *m_ok;
};

} // namespace vorda
