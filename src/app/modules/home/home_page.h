#pragma once

#include "app/modules/shared/route_title_page.h"

namespace vorda {

// The home shell, page of the route "/home/".
class HomePage : public RouteTitlePage {
    Q_OBJECT
public:
    explicit HomePage(QWidget *parent = nullptr);
};

} // namespace vorda
