// The competition form's quick-add buttons: each opens the editor of a list
#include "core/Rights.h"
// the form offers and reads the list again afterwards.
#include "competitions/CompFormQueries.h"
#include "competitions/forms/CompsForm.h"

#include "competitions/forms/CommandWindows.h"
#include "competitions/forms/WizardComp.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/SqlHelpers.h>
#include <core/Terminology.h>
#include <core/UserRights.h>
#include <fixtures/forms/EditFixturesForm.h>
#include <fixtures/CompetitionDialogs.h>
#include <members/MemberServices.h>
#include <organisation/forms/CodesForms.h>
#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>

#include <QButtonGroup>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>

namespace pennant::competitions {

// Builds a "..." button for each entry of the table whose box exists, and puts it into that box. A
// click goes in a fixed order: the rights are asked, the typed values submitted, the entry's
// action opens its window and rereads the list, and at the end the field bindings are reverted.
// Actions that bring back a choice write it to comp_ themselves, so that last step shows it in the
// editors. The boxes have to be in boxes_ before this runs.
void TCompsForm::addQuickButtons()
{
    struct Quick
    {
        const char *box;    // the box of the list it feeds
        const char *hint;
        std::function<void()> action;
    };
    // The window of a main command, after its checks.
    const auto command = [this](MainCommand id) { OpenCommandWindow(id, conn_, this); };
    // The view number is set before exec(), so the window opens on it. gameFixtures_ is reread
    // here whichever view was asked for; callers reopen just their own list on top, and the match
    // fixture templates entry needs nothing more.
    const auto fixturesAdmin = [this](int view) {
        TEditFixturesForm form(conn_, this);
        form.ViewIndex = view;
        form.exec();
        OpenDataSet(gameFixtures_);
    };
    const QList<Quick> quick{
        {"General", "Add/Edit Grades",
         [command, this] {
             command(MainCommand::Grades1Click);
             OpenDataSet(grades_);
         }},
        {"General", "Add/Edit Competition Types",
         [command, this] {
             command(MainCommand::CompetitionTypes1Click);
             OpenDataSet(compTypes_);
         }},
        {"General", "Add/Edit Seasons",
         [command, this] {
             command(MainCommand::SeasonsClick);
             OpenDataSet(seasons_);
         }},
        {"General", "Add/Edit Leagues/Associations",
         [command, this] {
             command(MainCommand::Leagues1Click);
             OpenDataSet(leagues_);
         }},
        {"General", "Add/Edit Competition Levels",
         [this] {
             // The list is reread before the record takes the chosen code, so a level created in
             // the window is already in the list when COMPLEVEL points to it. A result below 1
             // leaves the level of the record as it was.
             const int chosen = organisation::ShowCodesWindow(conn_, -21, true, false);
             OpenDataSet(compLevels_);
             if (chosen >= 1)
                 comp_.setValue(QStringLiteral("COMPLEVEL"), chosen);
         }},
        {"General", "Add/Edit Age Groups",
         [command, this] {
             command(MainCommand::AgeGroupsOnline1Click);
             OpenDataSet(ageGroups_);
         }},
        {"General", "Edit Online Group",
         [this] {
             const QString current = comp_.value(QStringLiteral("ONLINEGROUP")).toString();
             TPickListRequest request;
             request.Sql = OnlineGroupChoicesStatement();
             request.Params = {current};
             request.Caption = QStringLiteral("Please select Online Group");
             request.ColumnCaptions = {QStringLiteral("Online Group")};
             const TPickListResult picked = PickListDialog(request);
             const QString chosen = picked.Result.toString().trimmed();
             // Both sides are compared trimmed, so picking "North" over a stored "North " writes
             // nothing. An empty pick clears the field with a null value instead of an empty
             // string; a cancelled dialog changes nothing.
             if (picked.Ok && chosen != current.trimmed())
                 comp_.setValue(QStringLiteral("ONLINEGROUP"), chosen.isEmpty() ? QVariant() : QVariant(chosen));
         }},
        {"Sponsor and Awards", "Add/Edit Sponsors",
         [this] {
             const int chosen = organisation::ShowCodesWindow(conn_, -4, true, false);
             if (chosen > 0)
                 comp_.setValue(QStringLiteral("SPONSOR_ID"), chosen);
             OpenDataSet(sponsors_);
         }},
        {"Sponsor and Awards", "Add/Edit Voting Systems",
         [command, this] {
             command(MainCommand::VotingSystems1Click);
             OpenDataSet(votingSystems_);
         }},
        {"Sponsor and Awards", "Add/Edit Sponsor Voting System",
         [command, this] {
             command(MainCommand::VotingSystems1Click);
             OpenDataSet(votingSystems_);
         }},
        {"Tournament", "Add/Edit Fixture Templates",
         [this, fixturesAdmin] {
             fixturesAdmin(1);
             OpenDataSet(fixtures_);
         }},
        {"Finals System", "Add/Edit Finals Systems",
         [this, fixturesAdmin] {
             fixturesAdmin(4);
             OpenDataSet(finalsSystems_);
         }},
        {"Scoring System", "Add/Edit Match Fixture Templates", [fixturesAdmin] { fixturesAdmin(3); }},
        {"Ladder Type", "Add/Edit Ladder Types",
         [command, this] {
             command(MainCommand::LadderDesignClick);
             // The stats profiles entry below rereads through the same method, so a change to it
             // touches both buttons.
             openLadderLists();
         }},
        {"Statistics", "Add/Edit Stats Profiles",
         [command, this] {
             command(MainCommand::ConfigureStatsProfiles1Click);
             openLadderLists();
         }},
        {"Fixture Details", "Add/Edit Venue Levels",
         [this] {
             // The result is not used: this window edits the venue levels but sets no value in the
             // competition record.
             organisation::ShowCodesWindow(conn_, -37, false, false);
             OpenDataSet(venueLevels_);
         }},
    };
    for (const Quick &q : quick) {
        // An entry whose title is not in boxes_ is skipped without a message. Renaming a box
        // without changing the title in the table therefore loses its buttons.
        QGroupBox *box = boxes_.value(QString::fromUtf8(q.box));
        if (!box)
            continue;
        auto *button = new QPushButton(QStringLiteral("..."), box);
        button->setToolTip(QString::fromUtf8(q.hint));
        // The caption "..." tells a screen reader nothing, so the hint serves as the name too.
        button->setAccessibleName(QString::fromUtf8(q.hint));
        // Push buttons in a dialog are auto-default in Qt; without this, Enter in an editor could
        // press one of these and open its window.
        button->setAutoDefault(false);
        box->layout()->addWidget(button);
        // Copied because the table is a local of this method, while the click comes long after it
        // has returned. For the same reason the actions capture command and fixturesAdmin by
        // value.
        const std::function<void()> action = q.action;
        connect(button, &QPushButton::clicked, this, [this, action] {
            // Asked before the record is submitted: the submit writes the
            // competition, which a refused user may not change either.
            if (!AllowedWrite(NoArea, wkAdd) || (MayWrite(NoArea, wkEdit) && !submitEditors()))
                return;
            RunCommand(action);
            // The lists read again: the editors show the record with them.
            for (ui::FieldBindings *fb : bindings_)
                fb->revert();
        });
    }
}

} // namespace pennant::competitions
