// The member record dialogs, offscreen through the real windows: permits and
// the member's clubs from the Member Details window (kept or dropped with the
// member), accreditations and base career statistics.
#include "MemberFormFixture.h"
#include <OnModal.h>

#include "members/forms/EditCareerStats.h"
#include "members/forms/EditPermitForm.h"
#include "members/forms/MemberClubsForm.h"
#include "members/forms/PlayerDiscForm.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace pennant::testing {
using pennant::test::OnModal;
namespace {

using ui::Button;

// The helper returns void because ASSERT_NE needs that. A failed assertion leaves just this
// helper, and the calling test runs on.
void setText(QWidget *editor, const QString &text)
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    ASSERT_NE(line, nullptr);
    line->setText(text);
}

// Selects an entry by its visible text, and an empty text clears the choice.
void choose(QWidget *editor, const QString &text)
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    ASSERT_NE(combo, nullptr);
    const int i = text.isEmpty() ? -1 : combo->findText(text);
    if (text.isEmpty()) {
        combo->setCurrentIndex(-1);  // no choice
        return;
    }
    // findText gives -1 for a missing entry, which setCurrentIndex would quietly take as clearing
    // the box. The check turns a misspelt entry into a failure.
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
}

// Sets up member 90, Robin Dale, with one current and one ended club membership. Club 4 is used
// without being inserted here, so it has to come from the base fixture. Tests open the member,
// work in the dialogs, then end the window through finish, and read the database to see what was
// kept.
class MemberDialogs : public MemberForm {
protected:
    MemberDialogs()
    {
        exec("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (3, 'Summer 2025', 1)");
        exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (5, 'Club B', 1)");
        exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (6, 'Club C', 1)");
        Globals().Idctrl.NewRegSeasonID = 3;
        Globals().Idctrl.CurrentSeasonID = 3;
        addMember(90, "Dale", "Robin", 1, QDate(2001, 5, 5));
        exec("update PLAYRAW set PLAYER = 'T', COACH = 'F', UMPIRE = 'F' where PLAYER_ID = 90");
        // Club A current, club B historical.
        exec("insert into MEMBERCLUBS (MEMBERCLUB_ID, PLAYER_ID, CLUB_ID, RECSTATUS) values (701, 90, 4, 1)");
        // Status 0 together with a past period makes this membership historical. The permit test
        // needs it to show that an ended membership does not block a permit, and the clubs test
        // edits its dates.
        exec("insert into MEMBERCLUBS (MEMBERCLUB_ID, PLAYER_ID, CLUB_ID, RECSTATUS, STARTDATE, ENDDATE) "
             "values (702, 90, 5, 0, '2019-01-01', '2020-12-31')");
    }

    // The caller owns the window. Tests open a new one for each pass, so what carries over between
    // passes is what reached the database.
    std::unique_ptr<TMemberForm> openMember()
    {
        auto form = makeForm();
        form->OpenMember(90);
        form->show();
        return form;
    }
    // A save must end with result 1. If it is refused instead, the messages shown to the user are
    // printed with the failure.
    void finish(TMemberForm &form, bool save)
    {
        if (save) {
            form.okButton()->click();
            EXPECT_EQ(form.result(), 1) << errors().join(" | ").toStdString();
        } else {
            form.cancelButton()->click();
        }
    }
    // Gives one "club:status" text for each row, such as "4:1". Removed rows are included, since
    // the query does not filter on the status, and the order by club allows comparison with a
    // fixed list.
    QStringList clubRows()
    {
        return column("select CLUB_ID || ':' || RECSTATUS from MEMBERCLUBS where PLAYER_ID = 90 order by CLUB_ID");
    }

};

// Runs each permit through the dialog and then both ends of the member window. An accepted permit
// must show in the window at once, but reach the table only when the member is saved.
TEST_F(MemberDialogs, APermitIsRefusedWithoutAnEndDateOrAtACurrentClubAndKeptWithTheMember)
{
    struct Case {
        const char *club;
        const char *endDate;
        const char *refusal;  // empty: accepted
    } cases[] = {
        {"Club B", "", "The end date of the permit must be specified"},
        {"Club A", "31/12/2030", "The member belongs to this club, and so cannot be assigned on permit"},
        {"Club B", "31/12/2030", ""},  // only a historical member of club B
    };
    // The order of the passes matters. The cancelled pass leaves no permits, and the accepted case
    // comes last in the saved pass, so the refused cases before it still count 0 rows. Its permit
    // then remains for the editing step after the loops.
    for (const bool save : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.club) + " " + c.endDate + (save ? " saved" : " cancelled"));
            dialogs.clear();
            auto form = openMember();
            bool stayedOpen = false;
            QString player;
            // The handler has to exist before the click that opens the dialog, because that call
            // returns only once the dialog is closed. What it finds is copied out to locals and
            // checked afterwards.
            OnModal<TEditPermitForm> onDialog([&](TEditPermitForm &d) {
                player = d.playerLabel()->text();
                choose(d.editor(QStringLiteral("CLUBID")), QString::fromLatin1(c.club));
                setText(d.editor(QStringLiteral("ENDDATE")), QString::fromLatin1(c.endDate));
                d.okButton()->click();
                // A refusal leaves the dialog open. It must then be cancelled here, or the modal
                // call would not return.
                stayedOpen = d.isVisible();
                if (stayedOpen)
                    d.cancelButton()->click();
            });
            form->btnSmallAddPermitClick();
            ASSERT_EQ(onDialog.count, 1);
            EXPECT_EQ(player, QStringLiteral("Permit Player: Robin Dale"));
            // The first character decides: an empty refusal text means that the permit is accepted
            // and the dialog closes.
            EXPECT_EQ(stayedOpen, *c.refusal != 0);
            if (*c.refusal) {
                EXPECT_TRUE(errors().join("\n").contains(QString::fromLatin1(c.refusal)))
                    << errors().join(" | ").toStdString();
            }
            // This counts the rows held by the member window before the member is saved, while the
            // count after finish looks at the stored table.
            EXPECT_EQ(form->permitQuery().recordCount(), *c.refusal ? 0 : 1);
            finish(*form, save);
            EXPECT_EQ(count("select count(*) from PERMITS where PLAYERID = 90"), save && !*c.refusal ? 1 : 0);
        }
    }
    // Editing the saved permit: its dates come back in the dialog.
    auto form = openMember();
    form->LoadPermits();
    QString shownEnd;
    OnModal<TEditPermitForm> onDialog([&](TEditPermitForm &d) {
        // The date was typed as 31/12/2030 in an earlier window, so seeing it here shows that it
        // went through the database and came back in the same format.
        shownEnd = qobject_cast<QLineEdit *>(d.editor(QStringLiteral("ENDDATE")))->text();
        d.cancelButton()->click();
    });
    form->btnSmallEditPermitClick();
    EXPECT_EQ(onDialog.count, 1);
    EXPECT_EQ(shownEnd, QStringLiteral("31/12/2030"));
    finish(*form, false);
}

// The member starts with club A current, club B historical and club C removed. The steps go from
// two listed rows to three by reviving C, to four by adding D, and down to one by three removals.
// Everything happens inside the member window, so its OK or Cancel decides whether any of it
// lasts.
TEST_F(MemberDialogs, TheMemberClubsWindowKeepsOneClubRevivesRemovedRowsAndChecksHistoricalDates)
{
    exec("insert into MEMBERCLUBS (MEMBERCLUB_ID, PLAYER_ID, CLUB_ID, RECSTATUS) values (703, 90, 6, -1)");
    exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (7, 'Club D', 1)");
    // The expected count is read from the table, so the test does not depend on how many clubs the
    // base fixture brings.
    const QString available = QStringLiteral("%1 clubs").arg(count("select count(*) from CLUBS where RECSTATUS = 1"));
    // The cancelled pass runs first and must leave the rows as they were, which gives the saved
    // pass the same starting point.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        dialogs.clear();
        auto form = openMember();
        QStringList steps;
        OnModal<TMemberClubsForm> onClubs([&](TMemberClubsForm &w) {
            db::DataSet &mine = w.memberClubQuery();
            EXPECT_EQ(w.headingLabel()->text(), QStringLiteral("Club Membership list for Robin Dale"));
            EXPECT_EQ(w.countLabel()->text(), available);
            // A removed club comes back without a dialog.
            ASSERT_TRUE(w.availableQuery().locate(QStringLiteral("CLUB_ID"), 6));
            // Add works on the current row of the available clubs, so the row is located first.
            // The answer is queued with the question it belongs to.
            dialogs.answer(Button::Yes, QStringLiteral("Add Robin Dale as a member of club Club C?"));
            w.btnAddClick();
            // Each stage leaves a text in steps, and the whole sequence is compared once the
            // window has closed. Three rows here means the two listed at the start plus the
            // revived one.
            steps << QStringLiteral("revived %1").arg(mine.recordCount());
            // Club B's row made historical with the end before the start: refused, then dropped.
            ASSERT_TRUE(mine.locate(QStringLiteral("CLUB_ID"), 5));
            {
                // The inner block ends this handler before the next one for the same dialog type
                // is set up, so each handler serves one opening.
                OnModal<TEditMemberClubForm> onRow([&](TEditMemberClubForm &d) {
                    setText(d.editor(QStringLiteral("STARTDATE")), QStringLiteral("01/02/2021"));
                    setText(d.editor(QStringLiteral("ENDDATE")), QStringLiteral("01/01/2021"));
                    d.okButton()->click();
                    steps << (d.isVisible() ? QStringLiteral("refused") : QStringLiteral("accepted"));
                    // The refused dates are given up with the dialog, and the row stays in the
                    // list, as the later count of four shows.
                    d.cancelButton()->click();
                });
                w.EditMemberClub();
            }
            // A new club: the row dialog, then the row and its season rows.
            ASSERT_TRUE(w.availableQuery().locate(QStringLiteral("CLUB_ID"), 7));
            dialogs.answer(Button::Yes, QStringLiteral("Add Robin Dale as a member of club Club D?"));
            {
                // Club D has no earlier row to revive, so this time the row dialog opens. Its
                // title is recorded to show that it is adding and not editing.
                OnModal<TEditMemberClubForm> onRow([&](TEditMemberClubForm &d) {
                    steps << d.windowTitle();
                    d.okButton()->click();
                });
                w.btnAddClick();
            }
            steps << QStringLiteral("added %1").arg(mine.recordCount());
            // Removing rows down to the last one.
            for (int i = 0; i < 3; ++i) {
                dialogs.answer(Button::Yes, QStringLiteral("Are you sure that you wish to remove"));
                w.btnRemoveClick();
            }
            // No answer is queued for this fourth attempt. Removing the last row must be refused
            // with a message and not with a question.
            w.btnRemoveClick();
            steps << QStringLiteral("left %1").arg(mine.recordCount());
            // Accepting the clubs window hands the changes back to the member window. They are not
            // final until that window is saved.
            w.accept();
        });
        form->findChild<QPushButton *>(QStringLiteral("ClubsButton"))->click();
        ASSERT_EQ(onClubs.count, 1);
        EXPECT_EQ(steps, (QStringList{"revived 3", "refused", "Adding member to new club", "added 4", "left 1"}));
        EXPECT_TRUE(errors().contains(QStringLiteral("The end date must be after the start date")));
        EXPECT_TRUE(errors().contains(QStringLiteral("The member must have at least one club record")));
        // Zero pending answers shows that each expected question was really asked.
        EXPECT_EQ(dialogs.pending(), 0);
        finish(*form, save);
        // Removal marks a row with -1 and does not delete it, so after a save clubs 4, 5 and 6
        // remain as "4:-1", "5:-1" and "6:-1", with club 7 current. After a cancel even the
        // revival of club 6 is undone.
        EXPECT_EQ(clubRows(), save ? QStringList({"4:-1", "5:-1", "6:-1", "7:1"}) : QStringList({"4:1", "5:0", "6:-1"}));
        EXPECT_EQ(count("select count(*) from MEMBERSEASONS where PLAYER_ID = 90 and CLUB_ID = 7"), save ? 1 : 0);
    }
}

// Runs the same dialog for both roles. The role sets the window title, decides whether the class
// is offered and ends up in PERSONTYPE.
TEST_F(MemberDialogs, AnAccreditationNeedsATypeAndIsPresetForItsRole)
{
    // The saved TYPEID is this row's UNIQUEID, 801, and not its CODEID, 1.
    exec("insert into CODES (UNIQUEID, CODETYPE, CODEID, NAME, RECSTATUS) values (801, -35, 1, 'Level 1 Coach', 1)");
    // The online number and the default sport are given values here so that the presets of the new
    // row can be told from empty fields.
    exec("update PLAYRAW set ONLINEID = 5550 where PLAYER_ID = 90");
    Globals().DefaultSport = 1;
    for (const int role : {1, 2}) {
        SCOPED_TRACE(role);
        dialogs.clear();
        // The transaction is declared before the form that uses it, so it is destroyed after the
        // form.
        db::Transaction tr(conn());
        TPlayerDiscForm d(tr);
        // With -1 in place of an accreditation the form starts a new row, as the presets checked
        // below show.
        d.OpenAccreditation(90, role, -1);
        d.show();
        EXPECT_EQ(d.windowTitle(), role == 1 ? QStringLiteral("Assigning Disciplines") : QStringLiteral("Assigning Accreditations"));
        // isHidden tells whether the editor itself was hidden, whether or not its parent is on
        // screen.
        EXPECT_EQ(d.editor(QStringLiteral("CLASSID"))->isHidden(), role != 1);
        db::DataSet &row = d.accreditationQuery();
        EXPECT_EQ(row.value(QStringLiteral("PERSONTYPE")).toInt(), role);
        EXPECT_EQ(row.value(QStringLiteral("SPORTID")).toInt(), 1);
        EXPECT_EQ(row.value(QStringLiteral("MEMBERONLINEID")).toLongLong(), 5550);
        EXPECT_TRUE(row.isNull(QStringLiteral("STARTDATE")));
        d.okButton()->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(errors(), QStringList{"You must select an accreditation type/course"});
        choose(d.editor(QStringLiteral("TYPEID")), QStringLiteral("Level 1 Coach"));
        d.okButton()->click();
        EXPECT_EQ(d.result(), 1);
        // Written in the caller's transaction only.
        EXPECT_EQ(count("select count(*) from ACCREDITATIONS where PLAYERID = 90 and PERSONTYPE = ?", {role}), 0);
        // The dialog's OK leaves the commit to the caller. The count is 0 before this line and 1
        // after it, with CLASSID stored as 0 when no class was chosen.
        tr.commit();
        EXPECT_EQ(count("select count(*) from ACCREDITATIONS where PLAYERID = 90 and PERSONTYPE = ? and TYPEID = 801 "
                        "and ISACTIVE = 'T' and RECSTATUS = 1 and CLASSID = 0", {role}),
                  1);
    }
}

// Feeds the dialog records with 0, 7 and 36 statistics, then saves one through the refusals. The
// dialog shows at most 35 of them.
TEST_F(MemberDialogs, TheCareerDialogGrowsWithTheStatisticsOfTheSport)
{
    exec("insert into CODES (UNIQUEID, CODETYPE, CODEID, NAME, RECSTATUS) values (811, -21, 1, 'Seniors', 1)");
    const QString general = QStringLiteral(
        "select c.CareerID, c.PlayerID, c.TeamID, c.CompID, c.SportID, c.Status, c.LevelNo, 0 as CodeID, "
        "'' as Stat_Level, '' as ClubName, c.TeamName, c.CompName, c.GradeName, c.SeasonName, c.GamesPlayed, "
        "c.TeamGames, c.FinalsGamesPlayed, c.LastPlayedDate, c.LastUpdateDate, c.LeagueName, c.Club_ID");
    struct Case {
        // The height is 208 plus 56 for each row of five statistics. Seven need two rows, 2 * 56 +
        // 208 = 320, and 35 need seven rows, 7 * 56 + 208 = 600.
        int statistics, shown, height;
    } cases[] = {{0, 0, 208}, {7, 7, 2 * 56 + 208}, {36, 35, 7 * 56 + 208}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statistics);
        dialogs.clear();
        // The query selects as many Stat columns as the case asks for. That is the one input that
        // differs between cases, so the dialog's size has to follow from the columns of the data
        // set.
        QString sql = general;
        for (int n = 1; n <= c.statistics; ++n)
            sql += QStringLiteral(", c.Stat%1").arg(n);
        db::Transaction tr(conn());
        db::DataSet career(tr);
        career.setSelectSql(sql + QStringLiteral(" from CareerStats c where c.PlayerID = 90 and c.Status = 'B'"));
        // The select mixes constants such as '' as ClubName with real columns, so the table to
        // write to and its key are named separately.
        career.setUpdateTable(QStringLiteral("CAREERSTATS"), {QStringLiteral("CAREERID")});
        career.open();
        // The caller appends the row and fills in the player, sport and status before the dialog
        // opens. LEVELNO is left null on purpose, to bring up the first refusal.
        career.append();
        for (const auto &[f, v] : std::vector<std::pair<const char *, QVariant>>{
                 {"PLAYERID", 90}, {"SPORTID", 1}, {"STATUS", QStringLiteral("B")}, {"LEVELNO", QVariant()},
                 {"COMPID", 0}, {"TEAMID", 0}})
            career.setValue(QString::fromLatin1(f), v);
        TEditCareerStats d;
        d.OpenCareerStats(career, QStringLiteral("Robin Dale"));
        d.show();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Career Stats for Robin Dale"));
        EXPECT_EQ(d.shownStatistics(), c.shown);
        EXPECT_EQ(d.height(), c.height);
        // The 36th statistic is in the data set but gets no editor.
        EXPECT_EQ(d.editor(QStringLiteral("STAT36")), nullptr);
        // The refusals in their order, then the row posted into the caller's transaction.
        d.okButton()->click();
        choose(d.editor(QStringLiteral("LEVELNO")), QStringLiteral("Seniors"));
        // The games are emptied explicitly, so that the second OK gets past the level and stops at
        // this field.
        setText(d.editor(QStringLiteral("GAMESPLAYED")), QString());
        d.okButton()->click();
        setText(d.editor(QStringLiteral("GAMESPLAYED")), QStringLiteral("12"));
        d.okButton()->click();
        // Three clicks on OK give three different messages: no level, then no games, then no club.
        // Each click stops at the first problem it meets.
        EXPECT_EQ(errors(), (QStringList{"You must select a level for these stats", "You must enter the number of games played",
                                         "You must enter the club"}));
        choose(d.editor(QStringLiteral("CLUB_ID")), QStringLiteral("Club A"));
        // Choice 0 is the first season offered, and the saved row shows that it was Summer 2025.
        dialogs.answerChoice(0, QStringLiteral("Please select a season"));
        d.pickButton(QStringLiteral("SEASONNAME"))->click();
        d.okButton()->click();
        EXPECT_EQ(d.result(), 1);
        tr.commit();
        EXPECT_EQ(column("select LEVELNO || ' ' || GAMESPLAYED || ' ' || CLUB_ID || ' ' || SEASONNAME || ' ' || "
                         "iif(LASTUPDATEDATE = current_date, 'today', 'other') from CAREERSTATS where PLAYERID = 90"),
                  QStringList{"811 12 4 Summer 2025 today"});
        // The final query reads all of the player's rows, so a row left behind would give the next
        // case two results instead of one.
        exec("delete from CAREERSTATS");
    }
}

} // namespace
} // namespace pennant::testing
