#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("TavroVorda");
    QApplication::setApplicationName("Tavro Vorda");
    QLabel window("Tavro Vorda");
    window.setWindowTitle("Tavro Vorda");
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
