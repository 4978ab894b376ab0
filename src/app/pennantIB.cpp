// The administration program: single-instance check, the program-wide state,
// the main data module, the main window with its splash screen, and the
// message loop. The working database is opened from the main window's timer.

#include "core/CommandLine.h"
#include "core/GlobalState.h"
#include "core/MailSettings.h"
#include "core/MaindataModule.h"
#include "core/SingleInstance.h"
#include "core/Terminology.h"
#include "core/ErrorBox.h"
#include "core/ShellHelpers.h"
#include "core/ShellHooks.h"
#include "app/Composition.h"
#include "app/DatabaseOpening.h"
#include "shell/forms/FormHooks.h"
#include "platform/archive/InstallTransaction.h"
#include "app/MainForm.h"
#include "app/SplashScreen.h"
#include "app/Startup.h"

#include "ladders/StatsModule.h"
#include "maintenance/Version.h"

#include <platform/db/Connection.h>
#include <platform/net/Beside.h>
#include <platform/settings/SettingsStore.h>
#include <platform/sys/CrashReport.h>
#include <platform/sys/TerminationSignal.h>
#include <platform/ui/Application.h>
#include <platform/ui/HeaderFit.h>
#include <platform/ui/QtDialogs.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTranslator>

using namespace pennant;

namespace {

Q_LOGGING_CATEGORY(lcProgram, "pennant.program")

// A bare argument such as "es" or "fr_CA" picks the language of the interface
// before anything else happens: the default locale and the toolkit's own texts
// (its dialogs and buttons) in that language.
void ChooseResourceLanguage(const QStringList &arguments, QTranslator &translator)
{
    const QString code = ParseCommandLine(arguments).LanguageCode;
    if (code.isEmpty())
        return;
    const QLocale locale(code);
    QLocale::setDefault(locale);
    if (translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}

// While the program ends on a termination signal nobody answers: every
// question takes its Cancel (else No, else OK) without being shown, and is
// logged.
class UnansweredDialogs : public ui::Dialogs
{
protected:
    ui::Answer present(const ui::Question &question) override
    {
        qCInfo(lcProgram).noquote() << "Not asked while ending:" << question.text;
        ui::Answer answer;
        answer.button = question.buttons.testFlag(ui::Button::Cancel) ? ui::Button::Cancel
                        : question.buttons.testFlag(ui::Button::No)   ? ui::Button::No
                                                                      : ui::Button::Ok;
        if (question.kind != ui::Question::Kind::Message && question.kind != ui::Question::Kind::Ask)
            answer.button = ui::Button::Cancel;
        return answer;
    }
};

} // namespace

int main(int argc, char **argv)
{
    ui::TApplication app(argc, argv);
    ui::InstallHeaderFit(app);
    // Every question of the program is asked with the real dialogs.
    static ui::QtDialogs qtDialogs;
    ui::setDialogs(&qtDialogs);
    QApplication::setApplicationName(QStringLiteral("Pennantry"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pennantry Vantory"));
    QApplication::setApplicationVersion(QString::fromLatin1(version::ProgramVersion));
    const QStringList arguments = QApplication::arguments().mid(1);
    QTranslator toolkitTexts;
    ChooseResourceLanguage(arguments, toolkitTexts);

    // A copy that runs already takes the arguments over; this start ends.
    // Otherwise this copy listens from now on, so that a second start at the
    // same moment finds it (the answers wait for the message loop).
    SingleInstanceServer instance;
    if (!StartSingleInstance(arguments, instance))
        return 0;
    QObject::connect(&instance, &SingleInstanceServer::handedOver, [](const QStringList &handed) {
        qCInfo(lcProgram).noquote() << "Command line handed over by a second start:" << DescribeCommandLine(handed);
    });

    // A program update that was cut off (a power cut while the updater
    // installed) is finished or undone before any of the program's files is
    // used.
    {
        QString why;
        const archive::RecoveryOutcome recovered =
            archive::RecoverInterruptedInstall(QCoreApplication::applicationDirPath(), &why);
        if (recovered == archive::RecoveryOutcome::Completed)
            qCInfo(lcProgram) << "An interrupted program update was completed.";
        else if (recovered == archive::RecoveryOutcome::Undone)
            qCInfo(lcProgram) << "An interrupted program update was undone.";
        else if (recovered == archive::RecoveryOutcome::Failed)
            qCWarning(lcProgram).noquote() << "An interrupted program update could not be recovered:" << why;
    }

    // What crash reports carry (the main window refines the subject).
    Globals().CrashReportSubject = QApplication::applicationDisplayName() + QStringLiteral(" Error Log");
    Globals().CrashReportMessage = QStringLiteral("This is an error log report.");
    // Crash reports are written to the user's data folder; the program tells
    // where a report is and offers to send it to support.
    sys::CrashReporter crashReporter;
    crashReporter.setFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                            QStringLiteral("/Error Logs"));
    crashReporter.setSubject(Globals().CrashReportSubject);
    crashReporter.setMessage(Globals().CrashReportMessage);
    crashReporter.setFilter(CrashReportFilter);
    crashReporter.setAttachments([] { return QStringList{CrashReportAttachment(ProgramLogFolder())}; });
    crashReporter.setSender(SendCrashReport);
    crashReporter.installFatalHandlers();

    InstallShellHooks();
    InstallFormHooks();
    InstallTerminology({});
    InstallCredentialCipher();
    ApplyCommandLine(arguments);

    // The command line is read above; the module's creation relies on it
    // (the report data source, the credentials).
    TMaindataModule module;
    // Credentials that could not be read, or glyphs missing, are shown; the
    // start goes on.
    CreateMainDataModule(module);
    TStatsModule statsModule(module.MainFIBDatabase);
    ReadWorkstationSettings();
    // Every window of the program in its place, and the main window.
    const std::unique_ptr<TPennantryMainForm> composed = BuildComposition(module, statsModule);
    TPennantryMainForm &mainForm = *composed;

    instance.bringProgramToFront = [&mainForm] { mainForm.BringProgramToFront(); };
    instance.reportError = [](const QString &message) { ShowErrorMessage(message); };

    // A run that checks the start (PENNANT_END_AFTER_OPENING set): the
    // program ends once the working database is open (exit code 0), or when
    // its opening failed (1).
    if (qEnvironmentVariableIsSet("PENNANT_END_AFTER_OPENING")) {
        QObject::connect(&mainForm.opening(), &TDatabaseOpening::opened, [&module] {
            qCInfo(lcProgram).noquote() << "Opened" << module.DatabaseName() << "; ending the run";
            QCoreApplication::exit(0);
        });
        QObject::connect(&mainForm.opening(), &TDatabaseOpening::failed, [](const QString &why) {
            qCWarning(lcProgram).noquote() << "The opening failed:" << why << "; ending the run";
            QCoreApplication::exit(1);
        });
    }

    // A termination signal (a desktop logout, a service stop, Ctrl+C, the
    // terminal closed) ends the program as Exit does: the windows open close
    // without saving what they hold (every modal loop ends, nothing is
    // asked), a network transfer under way stops as Close stops it (and the
    // rest of its run is not sent), then the database is closed with the
    // steps of Exit and the program ends. The engine's own shutdown on those signals is refused, so
    // that the connection is there for those steps.
    sys::TerminationSignal termination;
    db::KeepConnectionsOnEndSignals();
    QObject::connect(&mainForm.opening(), &TDatabaseOpening::opened, [&module] {
        qCInfo(lcProgram).noquote() << "Database opened:" << module.DatabaseName();
    });
    bool terminated = false;
    static UnansweredDialogs unanswered;
    QObject::connect(&termination, &sys::TerminationSignal::received, [&terminated](int signalNumber) {
        if (terminated)
            return;
        terminated = true;
        qCInfo(lcProgram).noquote() << "Ending on a termination signal:" << sys::TerminationSignal::signalName(signalNumber);
        ui::setDialogs(&unanswered);
        net::EndTransfers();
        QCoreApplication::exit(0);
    });

    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        TSplashScreen splash(IsBetaVersion(arguments, std::nullopt));
        splash.exec();
    }
    if (terminated)
        return 0;
    mainForm.show();
    const int code = app.exec();
    if (terminated) {
        mainForm.EndSession();
        qCInfo(lcProgram) << "Ended on a termination signal";
    }
    return code;
}
