#include "app/modules/home/home_page.h"

namespace vorda {

HomePage::HomePage(QWidget *parent)
    : RouteTitlePage(QStringLiteral("HomePage"), QStringLiteral("/home/"), parent)
{
}

} // namespace vorda
