#pragma once

#include <QWidget>

namespace vorda {

// A page that shows only its route's name, for the routes whose screens are not built yet.
class RouteTitlePage : public QWidget {
    Q_OBJECT
public:
    RouteTitlePage(const QString &objectName, const QString &route, QWidget *parent = nullptr);
};

} // namespace vorda
