#pragma once

#include "design/theme/app_fonts.h"

#include <QMarginsF>
#include <QWidget>

namespace vorda {

class AppTextAtom;
class ThemedText;

// The frame of one configuration section: a header with the section's icon, title and
// saving state, then the description and the section's settings.
class AppConfigurationCard : public QWidget
{
    Q_OBJECT

public:
    AppConfigurationCard(const QString &title, const AppIcon &icon, const QString &description,
                         QWidget *body, QWidget *trailing,
                         const QMarginsF &bodyInsets = QMarginsF(20, 20, 20, 20),
                         QWidget *parent = nullptr);

    QString title() const;
    QString description() const;
    QWidget *body() const { return m_body; }
    QWidget *trailing() const { return m_trailing; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppTextAtom *m_title;
    ThemedText *m_description;
    QWidget *m_body;
    QWidget *m_trailing;
    QWidget *m_header;
};

} // namespace vorda
