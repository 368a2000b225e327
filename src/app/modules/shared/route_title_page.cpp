/*
 * Builds a page with one centred label holding the route text; the page and the label get object
 * names, so either can be looked up in the widget tree.
 */
#include "app/modules/shared/route_title_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vorda {

RouteTitlePage::RouteTitlePage(const QString &objectName, const QString &route, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(route, this);
    title->setObjectName(QStringLiteral("pageTitle"));
    QFont font = title->font();
    font.setPixelSize(22);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(title, 0, Qt::AlignCenter);
}

} // namespace vorda
