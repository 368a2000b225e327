#include "app/modules/cashdesk/cash_desk_page.h"

namespace vorda {

CashDeskPage::CashDeskPage(QWidget *parent)
    : RouteTitlePage(QStringLiteral("CashDeskPage"), QStringLiteral("/cashDesk/"), parent)
{
}

} // namespace vorda
