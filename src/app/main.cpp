// gambetto: the desktop program.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Gambetto");
    QMainWindow w;
    w.setWindowTitle("Gambetto");
    w.resize(1020, 760);
    w.show();
    return app.exec();
}
