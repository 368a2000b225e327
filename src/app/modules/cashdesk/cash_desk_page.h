#pragma once

#include "app/modules/shared/route_title_page.h"

namespace vorda {

// The cash-desk sessions page, page of the route "/cashDesk/".
class CashDeskPage : public RouteTitlePage {
    Q_OBJECT
public:
    explicit CashDeskPage(QWidget *parent = nullptr);
};

} // namespace vorda
