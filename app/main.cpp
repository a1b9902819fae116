#include "app/main.h"

#include <QApplication>
#include <QMainWindow>

int runApplication(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelbrook"));
    QApplication::setOrganizationDomain(QStringLiteral("com.oxvale"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quelbrook"));
    window.resize(1280, 720);
    window.show();
    return application.exec();
}
