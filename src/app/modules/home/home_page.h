#pragma once

#include <QWidget>

namespace vorda {

// The home shell, page of the route "/home/".
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget *parent = nullptr);
};

} // namespace vorda
