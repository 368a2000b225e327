#include "app/modules/home/home_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vorda {

HomePage::HomePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HomePage"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("/home/"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    QFont font = title->font();
    font.setPixelSize(22);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(title, 0, Qt::AlignCenter);
}

} // namespace vorda
