#pragma once

#include <QWidget>

namespace vorda {

// Sign-in, page of the route "/login/".
class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(QWidget *parent = nullptr);
};

} // namespace vorda
