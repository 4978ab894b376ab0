// Renewly: finishes a program update after the administration program has ended.
//
//   Renewly <process id> <archives> <target folder> <application name> <picture|None> <program> <language>

#include "platform/archive/InstallTransaction.h"
#include "updater/CommandLine.h"
#include "updater/forms/StartwellForm.h"
#include "platform/ui/QtDialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

Q_LOGGING_CATEGORY(lcRenewly, "pennant.renewly")

using namespace pennant::updater;

int main(int argc, char **argv)
{
#ifdef Q_OS_WIN
    // The command line is read by the updater's own rules (a backslash before a quote is a backslash).
    QStringList arguments = splitCommandLine(QString::fromWCharArray(GetCommandLineW()));
    if (!arguments.isEmpty())
        arguments.removeFirst();
#else
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    arguments = normaliseArguments(arguments);
#endif
    if (arguments.isEmpty())
        return 0; // nothing to do: end at once, without a message

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Application Updater"));
    static pennant::ui::QtDialogs qtDialogs;
    pennant::ui::setDialogs(&qtDialogs);

    QTranslator translator;
    const QString locale = pickResourceLocale(arguments);
    if (!locale.isEmpty()
        && translator.load(QStringLiteral("renewly_") + locale, QCoreApplication::applicationDirPath() + QStringLiteral("/translations"))) {
        QCoreApplication::installTranslator(&translator);
        QLocale::setDefault(QLocale(locale));
    }

    // An earlier update that was killed half way is finished or undone before anything else: the
    // folder then holds the whole old or the whole new set of files. (What cannot be recovered now
    // is reported when this update begins.)
    const QString target = readArguments(arguments).targetFolder;
    const QString folder = QFileInfo(target).isDir() ? target : QCoreApplication::applicationDirPath();
    pennant::archive::RecoverInterruptedInstall(folder);
    qCInfo(lcRenewly).noquote() << "Install folder checked:" << folder;

    StartwellForm form(arguments, QCoreApplication::applicationDirPath());
    form.show();
    QObject::connect(&form, &QDialog::finished, &app, &QCoreApplication::quit);
    return app.exec();
}
