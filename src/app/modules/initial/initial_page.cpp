#include "app/modules/initial/initial_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vorda {

InitialPage::InitialPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("InitialPage"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("/initial/"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    QFont font = title->font();
    font.setPixelSize(22);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(title, 0, Qt::AlignCenter);
}

} // namespace vorda
