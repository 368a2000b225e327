#pragma once

#include <QWidget>

namespace vorda {

// Server setup, page of the route "/initial/" (first while setup is incomplete).
class InitialPage : public QWidget {
    Q_OBJECT
public:
    explicit InitialPage(QWidget *parent = nullptr);
};

} // namespace vorda
