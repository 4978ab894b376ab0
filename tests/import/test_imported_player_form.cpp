// "Match Imported Player" offscreen: its list, its header and what each
// button hands back.
#include "ImportFixture.h"

#include <import/forms/MatchImportedPlayerForm.h>

#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace pennant;
using namespace pennant::gameimport;
using namespace pennant::testing;

// Drives the form that matches an imported player against the fixture's database without a user: a
// test builds the call, shows the form, presses a button or calls its handler, and reads the
// decision from choice(). The call() helper supplies the competition, match date and playing
// number, so a test states just the name and, where it matters, the team. Rows must be in the
// wanted state before the form is constructed, as no test asks it to reload.
class ImportedPlayerFormTest : public ImportTest
{
protected:
    TImportedPlayerCall call(const QString &first, const QString &surname, int team = Hawks)
    {
        TImportedPlayerCall c;
        c.firstName = first;
        c.surname = surname;
        c.teamId = team;
        c.compId = Comp;
        c.playNo = "23";
        c.matchDate = QDate(2024, 5, 4);
        return c;
    }
};

TEST_F(ImportedPlayerFormTest, ListsTheTeamsRegistrationsAndFindsTheSurname)
{
    // A registration of another status and one in another team are not listed.
    exec("update REGPLAY set RECSTATUS=0 where PLAYER_ID=1005");
    TfrmMatchImportedPlayer form(conn(), call("Anne", "LEE"));
    form.show();
    EXPECT_EQ(form.windowTitle(), "Match Imported Player");
    EXPECT_TRUE(form.header()->text().endsWith("\n\nPlayer : Anne LEE\nTeam : Harbour Hawks"));
    QStringList surnames;
    for (int r = 0; r < form.FIBPlayerTeamQuery.recordCount(); ++r)
        surnames << form.FIBPlayerTeamQuery.value(r, form.FIBPlayerTeamQuery.fieldIndex("SURNAME")).toString();
    EXPECT_EQ(surnames, (QStringList{"Diaz", "Fox", "Lee", "Paul Smith", "Roe"}));
    EXPECT_EQ(form.grid()->model()->headerData(4, Qt::Horizontal).toString(), "No");
    // Row 2, counted from 0, is "Lee", the third of the five surnames, though the call spells it
    // LEE. The selection that btnMatchClick() takes is therefore in place without a user's click.
    EXPECT_EQ(form.grid()->currentIndex().row(), 2);
    form.btnMatchClick();
    EXPECT_EQ(form.choice().kind, TImportedPlayerChoice::Match);
    EXPECT_EQ(form.choice().playerId, 1002);
}

TEST_F(ImportedPlayerFormTest, ButtonsGiveTheirChoice)
{
    const struct {
        const char *button;
        TImportedPlayerChoice::Kind kind;
    } cases[] = {{"btnAddNew", TImportedPlayerChoice::AddNew}, {"btnIgnore", TImportedPlayerChoice::Ignore}};
    for (const auto &c : cases) {
        TfrmMatchImportedPlayer form(conn(), call("Zed", "Unknown"));
        form.show();
        form.findChild<QPushButton *>(c.button)->click();
        EXPECT_EQ(form.choice().kind, c.kind) << c.button;
        EXPECT_FALSE(form.isVisible());
    }
    // No registrations: nothing to match with.
    TfrmMatchImportedPlayer empty(conn(), call("Zed", "Unknown", 999));
    empty.show();
    EXPECT_FALSE(empty.matchButton()->isEnabled());
    // The handler is called directly because clicking a disabled button does nothing; with no row
    // to match, the choice must still be Ignore.
    empty.btnMatchClick();
    EXPECT_EQ(empty.choice().kind, TImportedPlayerChoice::Ignore);
}
