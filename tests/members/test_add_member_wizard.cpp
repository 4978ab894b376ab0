// The Add Member Wizard offscreen: the choices it hands back, the season it
// requires, Cancel, the configurable roles, and a caller that adds a member.
#include "MemberFormFixture.h"
#include <OnModal.h>
#include "members/forms/EditMemberTypeForm.h"

#include "core/EPYCException.h"
#include "members/forms/AddMemberWizardForm.h"
#include "organisation/Officials.h"
#include "organisation/forms/OfficialForm.h"

#include <QGroupBox>
#include <QPushButton>

namespace pennant::testing {
using pennant::test::OnModal;
namespace {

// Picks a combo entry by its exact text, as a user would; an empty text clears the choice. A
// failed assertion ends only this helper, not the test that called it.
void choose(QWidget *editor, const QString &text)
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    ASSERT_NE(combo, nullptr);
    const int i = text.isEmpty() ? -1 : combo->findText(text);
    if (text.isEmpty()) {
        combo->setCurrentIndex(-1);  // no choice
        return;
    }
    // findText gives -1 for a missing entry. Without this check setCurrentIndex(-1) would quietly
    // clear the choice and the test would go on with no selection.
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
}

// Gives each wizard test one open season (3), one locked season (4), an age group and a member
// package, plus a filled-in record that tests copy before changing it.
class AddMemberWizard : public MemberForm {
protected:
    AddMemberWizard()
    {
        exec("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS, LOCKED) values (3, 'Summer 2025', 1, 'F')");
        exec("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS, LOCKED) values (4, 'Locked 2020', 1, 'T')");
        exec("insert into AGEGROUPS (AGEGROUP_ID, NAME) values (11, 'Open')");
        exec("insert into MEMBERTYPE (MEMBERTYPEID, DESCRIPTION) values (21, 'Senior')");
        // The base fixture restores the globals when the test ends, so this setting does not reach
        // the next one.
        Globals().Idctrl.NewRegSeasonID = 3;
        given.ClubID = 4;
        given.SeasonID = 3;
        given.AgeGroupID = 11;
        given.MemberTypeID = 21;
        given.IsPlayer = true;
        given.MAI = QLatin1Char('P');
        given.Sex = QLatin1Char('F');
        given.Title = QStringLiteral("Ms.");
    }
    // Reads a combo's current text or a line edit's text. A combo without a choice and a widget of
    // another kind both give an empty string.
    static QString text(QWidget *e)
    {
        if (auto *c = qobject_cast<QComboBox *>(e))
            return c->currentText();
        if (auto *l = qobject_cast<QLineEdit *>(e))
            return l->text();
        return {};
    }
    NewMemberRecord given;
};

TEST_F(AddMemberWizard, OkHandsBackTheChoicesAndEmptyOnesAsNone)
{
    // The first case picks real entries and expects their ids. The second picks the entries that
    // stand for none, and clears the club, and expects -1 for each.
    struct Case {
        const char *club, *ageGroup, *package;
        int clubId, ageGroupId, packageId;
    } cases[] = {
        {"Club A", "Open", "Senior", 4, 11, 21},
        {"", "No Specified Age Group", "No Member Package", -1, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.club);
        NewMemberRecord rec = given;
        // The handler has to exist before ShowAddMemberWizard is called, because that call returns
        // only when the wizard has closed.
        OnModal<TAddMemberWizardForm> onWizard([&](TAddMemberWizardForm &w) {
            EXPECT_EQ(text(w.editor(QStringLiteral("CLUBID"))), QStringLiteral("Club A"));
            EXPECT_EQ(text(w.editor(QStringLiteral("TITLE"))), QStringLiteral("Ms."));
            choose(w.editor(QStringLiteral("CLUBID")), QString::fromLatin1(c.club));
            choose(w.editor(QStringLiteral("AGEGROUPID")), QString::fromLatin1(c.ageGroup));
            choose(w.editor(QStringLiteral("MEMBERTYPEID")), QString::fromLatin1(c.package));
            qobject_cast<QCheckBox *>(w.editor(QStringLiteral("ISCOACH")))->setChecked(true);
            choose(w.editor(QStringLiteral("MAI")), QStringLiteral("Coach"));
            choose(w.editor(QStringLiteral("SEX")), QStringLiteral("M"));
            qobject_cast<QLineEdit *>(w.editor(QStringLiteral("TITLE")))->setText(QStringLiteral("Dr."));
            w.okButton()->click();
        });
        EXPECT_TRUE(ShowAddMemberWizard(rec));
        // Without this count, a handler that never ran would skip its expectations unnoticed.
        EXPECT_EQ(onWizard.count, 1);
        EXPECT_EQ(rec.ClubID, c.clubId);
        EXPECT_EQ(rec.AgeGroupID, c.ageGroupId);
        EXPECT_EQ(rec.MemberTypeID, c.packageId);
        EXPECT_EQ(rec.SeasonID, 3);
        // IsPlayer comes from the given record and was not touched, IsCoach from the tick above;
        // both have to survive OK.
        EXPECT_TRUE(rec.IsPlayer && rec.IsCoach && !rec.IsUmpire);
        EXPECT_EQ(rec.MAI, QLatin1Char('C'));
        EXPECT_EQ(rec.Sex, QLatin1Char('M'));
        EXPECT_EQ(rec.Title, QStringLiteral("Dr."));
    }
}

TEST_F(AddMemberWizard, ASeasonIsRequiredAndCancelReturnsTheRecordAsGiven)
{
    // A locked season is not offered: no season chosen.
    NewMemberRecord rec = given;
    rec.SeasonID = 4;
    const NewMemberRecord before = rec;
    OnModal<TAddMemberWizardForm> onWizard([&](TAddMemberWizardForm &w) {
        EXPECT_EQ(text(w.editor(QStringLiteral("SEASONID"))), QString());
        // The club and the umpire tick are changed first, so that the comparisons after Cancel
        // would reveal edits leaking into the caller's record.
        choose(w.editor(QStringLiteral("CLUBID")), QString());
        qobject_cast<QCheckBox *>(w.editor(QStringLiteral("ISUMPIRE")))->setChecked(true);
        w.okButton()->click();
        // The refused OK must leave the wizard open; Cancel then closes it so that the modal call
        // can return.
        EXPECT_TRUE(w.isVisible());
        w.cancelButton()->click();
    });
    EXPECT_FALSE(ShowAddMemberWizard(rec));
    EXPECT_EQ(onWizard.count, 1);
    // Exactly one message is expected: the cleared club draws no complaint, and Cancel adds
    // nothing.
    EXPECT_EQ(errors(), QStringList{"You must select a season to add the member to. Add a new season if none are present."});
    EXPECT_EQ(rec.ClubID, before.ClubID);
    EXPECT_EQ(rec.SeasonID, before.SeasonID);
    EXPECT_EQ(rec.IsUmpire, before.IsUmpire);
    EXPECT_EQ(rec.Title, before.Title);
}

// A new association's one season is the member's without being chosen.
TEST_F(AddMemberWizard, TheOnlySeasonOfferedIsTakenWhenTheRecordNamesNone)
{
    // Both -1 and 0 count as no season, and season 3 is then filled in. A record naming the locked
    // season 4 is treated differently: the test above expects its field to stay blank although
    // season 3 is on offer.
    for (const int none : {-1, 0}) {
        SCOPED_TRACE(none);
        NewMemberRecord rec = given;
        rec.SeasonID = none;
        OnModal<TAddMemberWizardForm> onWizard([&](TAddMemberWizardForm &w) {
            EXPECT_EQ(text(w.editor(QStringLiteral("SEASONID"))), QStringLiteral("Summer 2025"));
            w.okButton()->click();
        });
        EXPECT_TRUE(ShowAddMemberWizard(rec));
        EXPECT_EQ(rec.SeasonID, 3);
    }
}

TEST_F(AddMemberWizard, TheConfigurableRolesShowOnlyWhenInUse)
{
    for (const bool use : {false, true}) {
        SCOPED_TRACE(use);
        // The settings are changed before the wizard is constructed, so each pass builds a new
        // window on the new values.
        exec("update IDCTRL set USEOTHER1 = ?, OTHER1NAME = 'Trainer', USEOTHER2 = 'F'", {use ? "T" : "F"});
        TAddMemberWizardForm w(conn());
        w.LoadRecord(given);
        w.show();
        // isHidden reports the widget's own state, whereas isVisible would also depend on its
        // parents.
        EXPECT_EQ(w.editor(QStringLiteral("ISOTHER1"))->isHidden(), !use);
        EXPECT_TRUE(w.editor(QStringLiteral("ISOTHER2"))->isHidden());
        auto *mai = qobject_cast<QComboBox *>(w.editor(QStringLiteral("MAI")));
        // A role in use appears in two places, as a tick box and as an entry of the MAI list, both
        // under its configured name.
        EXPECT_EQ(mai->findText(QStringLiteral("Trainer")) >= 0, use);
        EXPECT_EQ(mai->findText(QStringLiteral("Other 2")), -1);
        if (use) {
            EXPECT_EQ(qobject_cast<QCheckBox *>(w.editor(QStringLiteral("ISOTHER1")))->text(), QStringLiteral("Trainer"));
        }
    }
}

TEST_F(AddMemberWizard, QuickAddsReloadTheirListEvenAfterARefusal)
{
    // Constructed and shown directly instead of through ShowAddMemberWizard, so the test keeps
    // control and can click without a modal handler.
    TAddMemberWizardForm w(conn());
    w.LoadRecord(given);
    w.show();
    auto *ageGroups = qobject_cast<QComboBox *>(w.editor(QStringLiteral("AGEGROUPID")));
    const int before = ageGroups->count();
    // The row is committed before the exception is thrown. The list can only grow by one if it is
    // reloaded after the refusal as well as after a normal return.
    windows.command = [this](const QString &command) {
        EXPECT_EQ(command, QStringLiteral("AgeGroupsOnline1Click"));
        exec("insert into AGEGROUPS (AGEGROUP_ID, NAME) values (13, 'Under 11')");
        throw EPYCException(QStringLiteral("You do not have access rights to this area"));
    };
    w.quickAddButton(QStringLiteral("AgeGroups"))->click();
    EXPECT_EQ(ageGroups->count(), before + 1);
    // The exception must end as a message inside the click and not escape from it.
    EXPECT_EQ(errors(), QStringList{"You do not have access rights to this area"});
    EXPECT_TRUE(w.isVisible());
}

// Each "..." runs the administration window of the table its list reads, so
// that what a person adds there can be chosen at once (the season list reads
// SEASONS, which the "Seasons - Online" window keeps, not the season codes).
TEST_F(AddMemberWizard, EachQuickAddOpensTheWindowOfTheTableItsListReads)
{
    struct Case {
        const char *button, *command, *field, *insert;
    };
    const Case cases[] = {
        {"Season", "SeasonsClick", "SEASONID",
         "insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS, LOCKED) values (5, 'Winter 2026', 1, 'F')"},
        {"AgeGroups", "AgeGroupsOnline1Click", "AGEGROUPID", "insert into AGEGROUPS (AGEGROUP_ID, NAME) values (12, 'Under 9')"},
        {"MemberTypes", "packages window", "MEMBERTYPEID",
         "insert into MEMBERTYPE (MEMBERTYPEID, DESCRIPTION) values (23, 'Social')"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        // A new wizard for each case keeps the entry counts independent of the previous quick add.
        TAddMemberWizardForm w(conn());
        w.LoadRecord(given);
        w.show();
        auto *list = qobject_cast<QComboBox *>(w.editor(QString::fromLatin1(c.field)));
        ASSERT_NE(list, nullptr);
        const int before = list->count();
        QString ran;
        // Records which command arrived and inserts the row that the administration window would
        // have added.
        windows.command = [&](const QString &command) {
            ran = command;
            exec(c.insert);
        };
        // The packages are the members' own window, opened directly.
        OnModal<TEditMemberTypeForm> packages([&](TEditMemberTypeForm &window) {
            ran = QStringLiteral("packages window");
            exec(c.insert);
            // Even a packages window closed by reject has to be followed by a reload, as the count
            // below expects one more entry.
            window.reject();
        });
        w.quickAddButton(QString::fromLatin1(c.button))->click();
        // The route is checked as well as the result: ran holds a command name for two buttons and
        // the fixed text for the packages window.
        EXPECT_EQ(ran, QString::fromLatin1(c.command));
        EXPECT_EQ(list->count(), before + 1);
    }
}

// On a new database the season list is empty: the season a person adds with
// "..." is the one chosen, so OK goes on without a second pick.
TEST_F(AddMemberWizard, TheOnlySeasonAddedWithQuickAddIsChosen)
{
    // Seasons marked -1 are not offered, so the wizard opens with an empty list.
    exec("update SEASONS set RECSTATUS = -1");
    NewMemberRecord rec = given;
    rec.SeasonID = -1;
    TAddMemberWizardForm w(conn());
    w.LoadRecord(rec);
    w.show();
    windows.command = [this](const QString &) {
        exec("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS, LOCKED) values (8, '2027', 1, 'F')");
    };
    w.quickAddButton(QStringLiteral("Season"))->click();
    auto *seasons = qobject_cast<QComboBox *>(w.editor(QStringLiteral("SEASONID")));
    ASSERT_NE(seasons, nullptr);
    EXPECT_EQ(seasons->currentText(), QStringLiteral("2027"));
    w.okButton()->click();
    // If OK is refused, the dialog texts are printed to show why.
    EXPECT_EQ(w.result(), QDialog::Accepted) << errors().join(" | ").toStdString();
    // The test owns the window here, so the chosen season is read from its Record.
    EXPECT_EQ(w.Record.SeasonID, 8);
}

TEST_F(AddMemberWizard, TheOfficialsWindowOpensTheMemberDetailsWithItsClub)
{
    organisation::TEditOfficialForm officials(conn());
    officials.OpenFormWith(0, 4, organisation::EntityClub, 0, -1, 4, organisation::OfficialPositionCodeType);
    officials.show();
    // Both start at 0, so a handler that does not run cannot look like a match with club 4.
    int wizardClub = 0, memberClub = 0;
    // Both handlers are set up before the single click, because that click opens the wizard and
    // then the member window before it returns.
    OnModal<TAddMemberWizardForm> onWizard([&](TAddMemberWizardForm &w) {
        w.okButton()->click();
        wizardClub = w.Record.ClubID;
    });
    OnModal<TMemberForm> onMember([&](TMemberForm &m) {
        memberClub = m.NewMember.ClubID;
        // Cancel closes the member window so that the click on the officials window can finish.
        m.cancelButton()->click();
    });
    officials.btnNewMember->click();
    EXPECT_EQ(onWizard.count, 1);
    EXPECT_EQ(onMember.count, 1);
    EXPECT_EQ(wizardClub, 4);
    EXPECT_EQ(memberClub, 4);
}

} // namespace
} // namespace pennant::testing
