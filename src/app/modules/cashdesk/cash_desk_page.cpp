#include "app/modules/cashdesk/cash_desk_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vorda {

CashDeskPage::CashDeskPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CashDeskPage"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("/cashDesk/"), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    QFont font = title->font();
    font.setPixelSize(22);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(title, 0, Qt::AlignCenter);
}

} // namespace vorda
