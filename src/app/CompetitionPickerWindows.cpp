// The competition picker in the program: every picker command opens it with
// its mode, tag and caption; the windows its commands reach by name are
// installed here from the subsystems that build them.
#include "app/CompetitionPickerWindows.h"

#include "app/MainCommands.h"

#include "competitions/CompetitionWindowHooks.h"
#include "competitions/CourtwiseExport.h"
#include "competitions/PickerActions.h"
#include "competitions/forms/PickCompForm.h"
#include "competitions/forms/WizardFinalsForm.h"
#include "core/KeyAllocation.h"
#include "core/MaindataModule.h"
#include "ladders/StatsModule.h"
#include "mail/forms/MessageEditorForm.h"
#include "ladders/forms/RoundStatsForms.h"
#include "ladders/forms/ViewStatsForm.h"
#include "reports/forms/FixtureExportGrid.h"
#include "results/forms/GeneralResultsForm.h"
#include "shell/forms/WaitForm.h"

#include <platform/dialogs/Dialogs.h>

#include <QApplication>
#include <QDialog>

namespace pennant {

void InstallCompetitionPickerWindows()
{
    using namespace competitions;
    MainCommands().SetPickCompForm([](const TPickerCall &call) {
        TPickCompForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.Mode = call.mode;
        form.Tag = call.tag;
        if (!call.caption.isEmpty())
            form.setWindowTitle(call.caption);
        form.exec();
    });
    const auto install = [](const char *name, CompetitionWindow window) {
        SetCompetitionWindow(QString::fromLatin1(name), std::move(window));
    };
    install(windows::ClashResolution, [](const QVariantList &) {
        return MainCommands().Run(QStringLiteral("ClashResolution1Click"));
    });
    install(windows::FinalsWizard, [](const QVariantList &args) {
        TWizardFinalsForm wizard(MaindataModule().MainFIBDatabase);
        wizard.OpenForCompetition(args.value(0).toInt());
        return wizard.exec() == QDialog::Accepted;
    });
    install(windows::StatisticsView, [](const QVariantList &args) {
        TViewStatsForm form(MaindataModule().MainFIBDatabase, StatsModule(), QApplication::activeWindow());
        form.SetStatsKind(args.value(0).toInt(), args.value(1).toString());
        form.setWindowTitle(args.value(2).toString());
        form.SportID = args.value(3).toInt();
        form.exec();
        return true;
    });
    install(windows::RoundStatisticsView, [](const QVariantList &args) {
        TViewRoundStatsForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.OpenForCompetition(args.value(0).toInt());
        form.exec();
        return true;
    });
    install(windows::VotingTally, [](const QVariantList &args) {
        TViewVotingForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.CompID = args.value(0).toInt();
        form.FTag = args.value(1).toInt();
        form.exec();
        return true;
    });
    // "Create Fixture Export": competition, file name, format.
    SetCompetitionWindow(QStringLiteral("Fixture Export"), [](const QVariantList &args) {
        return ExportFixtures(MaindataModule().MainFIBDatabase, args.value(0).toInt(), args.value(1).toString(),
                              args.value(2).toInt());
    });
    // "Export Competition to Courtwise": match (-1 for the whole competition), competition.
    SetCompetitionWindow(QStringLiteral("Courtwise Export"), [](const QVariantList &args) {
        ExportCourtwiseTeams(MaindataModule().MainFIBDatabase, args.value(0).toInt(), args.value(1).toInt(), [] {
            auto wait = std::make_unique<TWaitForm>(QApplication::activeWindow());
            wait->showNow();
            return std::unique_ptr<WaitProgress>(std::move(wait));
        });
        return true;
    });
    SetCourtwiseMailer([](const QString &to, const QString &cc, const QString &subject, const QString &attachment) {
        const QVariant id = NextTableID(QStringLiteral("Messages"), true);
        if (id.typeId() == QMetaType::QString) {
            ui::dialogs().message(QStringLiteral("No message number could be taken from the Messages counter."),
                                  ui::Icon::Error);
            return;
        }
        mail::TMessageEditorForm editor(QApplication::activeWindow());
        editor.OpenFormWith(id.toInt(), to, cc, QString(), subject, QString(), attachment, false, QString(),
                            QStringLiteral("MailBox"));
        editor.exec();
    });
    install(windows::MatchEntry, [](const QVariantList &args) {
        return results::OpenGeneralResultsForm(args.value(0).toInt(), args.value(1).toInt(),
                                               QApplication::activeWindow())
            == QDialog::Accepted;
    });
}

} // namespace pennant
