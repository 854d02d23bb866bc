// Opens one empty window titled "Bare Qt window", the size of the welcome
// window, and runs until it is ended.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.resize(880, 560);
    window.show();
    return app.exec();
}
