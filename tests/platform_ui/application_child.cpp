// A child program for the application-object tests: a real TApplication
// whose timers throw from their handlers. It prints each question the
// dialogs service was asked (icon and text, line breaks as "|"), "went on"
// when the program went on past the failures, and the files in the folder of
// error reports.
//
//   application_child <reports folder>

#include "platform/sys/CrashReport.h"
#include "platform/sys/Errors.h"
#include "platform/ui/Application.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <QDir>
#include <QTimer>
#include <cstdio>
#include <stdexcept>

using namespace pennant;

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    ui::TApplication app(argc, argv);
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs use(dialogs);
    sys::CrashReporter reporter;
    reporter.setFolder(QString::fromLocal8Bit(argv[1]));
    reporter.setSubject(QStringLiteral("Child Error Log"));
    reporter.setFilter([](const std::exception_ptr &e) {
        try {
            std::rethrow_exception(e);
        } catch (const EConvertError &) {
            return false;
        } catch (...) {
            return true;
        }
    });

    QTimer::singleShot(0, [] { throw EConvertError(QStringLiteral("'31/02/2026' is not a valid date")); });
    QTimer::singleShot(0, [] { throw std::runtime_error("the ladder has no rows"); });
    bool wentOn = false;
    QTimer::singleShot(0, [&] {
        wentOn = true;
        app.quit();
    });
    app.exec();

    for (const ui::Question &q : dialogs.asked())
        std::printf("%s: %s\n", qPrintable(ui::iconName(q.icon)), qPrintable(QString(q.text).replace('\n', '|')));
    if (wentOn)
        std::printf("went on\n");
    for (const QString &f : QDir(QString::fromLocal8Bit(argv[1])).entryList(QDir::Files))
        std::printf("file: %s\n", qPrintable(f));
    return 0;
}
