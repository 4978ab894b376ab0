// A window that takes typed keys for the key player's test: a line edit whose
// text is written to the file named by the first argument when Enter is
// pressed; the program then ends (by itself after 20 seconds).
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("key target"));
    QObject::connect(&edit, &QLineEdit::returnPressed, [&] {
        QFile f(out);
        if (f.open(QIODevice::WriteOnly))
            f.write(edit.text().toUtf8());
        app.quit();
    });
    edit.show();
    QTimer::singleShot(20000, &app, &QApplication::quit);
    return app.exec();
}
