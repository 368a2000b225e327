#pragma once

#include <QValidator>

namespace vorda {

// Input filter of decimal fields: digits with at most one decimal separator ("." or
// ","), anywhere among them, the empty text included. It limits neither the number of
// digits nor the decimals.
class AppDecimalInputFormatter : public QValidator {
    Q_OBJECT
public:
    explicit AppDecimalInputFormatter(QObject *parent = nullptr);

    // The new value when it is acceptable, else the old one.
    static QString formatEditUpdate(const QString &oldValue, const QString &newValue);
    static bool isAcceptable(const QString &text);

    State validate(QString &input, int &pos) const override;
};

} // namespace vorda
