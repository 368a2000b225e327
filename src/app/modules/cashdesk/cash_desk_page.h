#pragma once

#include <QWidget>

namespace vorda {

// The cash-desk sessions page, page of the route "/cashDesk/".
class CashDeskPage : public QWidget {
    Q_OBJECT
public:
    explicit CashDeskPage(QWidget *parent = nullptr);
};

} // namespace vorda
