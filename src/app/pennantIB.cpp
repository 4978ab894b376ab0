#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pennantry"));
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Pennantry"));
    auto *label = new QLabel(QStringLiteral(
        "The administration program is being built.\n"
        "Opening a database and signing in are not available in this build yet."));
    label->setAlignment(Qt::AlignCenter);
    w.setCentralWidget(label);
    w.resize(800, 500);
    w.show();
    return app.exec();
}
