// The Member Details window's "Career Stats" page, offscreen through the real
// form and database: the three lists by the default sport's statistics, base
// rows kept or dropped with the member, the rights, and Rebuild.
#include "MemberFormFixture.h"
#include <OnModal.h>

#include "core/GlobalState.h"
#include "core/UserRights.h"
#include "ladders/StatsModule.h"
#include "members/forms/EditCareerStats.h"
#include "members/forms/MemberForm.h"
#include "LevelLetters.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace pennant::testing {
using pennant::test::OnModal;
namespace {

using ui::Button;

// Drives the career page of a member window against a real database. The constructor stores member
// 93 with one base, one competition and one aggregate row, and openCareer brings a fresh form to
// the right tab. The tests then read the grids' models for what is displayed and careerRows for
// what is stored, so a change held in the form can be told from one written. Default sport and
// user rights are global state, and the tests change them as they go.
class MemberCareer : public MemberForm {
protected:
    // The two statistics have numbers 3 and 5, and their values sit in STAT3 and STAT5 of the
    // career rows. Average has FIELDSIZE 2, so the stored 1.5 is expected as "1.50", while Goals
    // with size 0 shows a plain "7".
    MemberCareer()
    {
        Globals().DefaultSport = 77;
        exec("insert into CODES (UNIQUEID, CODETYPE, CODEID, NAME, RECSTATUS) values (811, -21, 1, 'Seniors', 1)");
        for (const auto &[id, statId, name, type, size] : std::vector<std::tuple<int, int, const char *, const char *, int>>{
                 {95001, 3, "Goals", "N", 0}, {95002, 5, "Average", "N", 2}})
            exec("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, STATID, NAME, DATATYPE, FIELDSIZE, "
                 "CAREERSTAT) values (?, -7, ?, 77, ?, ?, ?, ?, 'T')",
                 {id, statId, statId, QString::fromLatin1(name), QString::fromLatin1(type), size});
        addMember(93, "Career", "Long", 1, QDate());
        exec("update PLAYRAW set PLAYER = 'T' where PLAYER_ID = 93");
        // One row per list, told apart by STATUS: B base, C competition, A aggregate. The games
        // differ (5, 10, 15), so a row landing in the wrong list shows up in the checks.
        for (const auto &[id, status, games, goals] : std::vector<std::tuple<int, const char *, int, double>>{
                 {901, "B", 5, 7}, {902, "C", 10, 3}, {903, "A", 15, 10}})
            exec("insert into CAREERSTATS (CAREERID, PLAYERID, SPORTID, STATUS, LEVELNO, CLUB_ID, GAMESPLAYED, "
                 "TEAMID, COMPID, STAT3, STAT5) values (?, 93, 77, ?, 811, 4, ?, 0, 0, ?, 1.5)",
                 {id, QString::fromLatin1(status), games, goals});
    }
    // The form has to be shown and both tab levels selected, because a Qt widget on a page that is
    // not current reports isVisible() as false. The inner tab is found by its caption; if none
    // matches, the current tab stays as it was.
    std::unique_ptr<TMemberForm> openCareer(int id = 93)
    {
        auto form = makeForm();
        form->OpenMember(id);
        form->show();
        form->pages()->setCurrentWidget(form->page(QStringLiteral("tabPlayer")));
        for (int i = 0; i < form->playerInfo()->count(); ++i)
            if (form->playerInfo()->tabText(i) == QLatin1String("Career Stats"))
                form->playerInfo()->setCurrentIndex(i);
        return form;
    }
    // Hidden columns are skipped here, whereas the model's columnCount() includes them, so the two
    // can differ for the same grid.
    static QStringList shownHeaders(QTableView *grid)
    {
        QStringList out;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                out << grid->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // Looks a column up by caption, hidden ones included, and takes the first match. A missing
    // caption gives text such as "<no Games>", which makes the failed comparison name the column.
    static QString cell(QTableView *grid, int row, const QString &caption)
    {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption)
                return grid->model()->index(row, c).data().toString().trimmed();
        return QStringLiteral("<no %1>").arg(caption);
    }
    // Reads the table and not the grid, giving texts such as "901:B:5" in order of CAREERID, so
    // that whole lists can be compared.
    QStringList careerRows()
    {
        return column("select CAREERID || ':' || STATUS || ':' || GAMESPLAYED from CAREERSTATS where PLAYERID = 93 "
                      "order by CAREERID");
    }

    // Built after the base class, which conn() relies on, and before the constructor body sets the
    // default sport.
    TStatsModule stats{conn()};
};

TEST_F(MemberCareer, TheListsFollowTheDefaultSportsStatistics)
{
    auto form = openCareer();
    EXPECT_TRUE(form->rebuildButton()->isVisible());
    QTableView *base = form->careerGrid(QLatin1Char('B'));
    EXPECT_EQ(shownHeaders(base),
              (QStringList{"Level Name", "Club Name", "Team Name", "Competition Name", "Grade", "Season", "Games",
                           "Team Games", "Finals Games", "Last Played", "Last Updated", "League", "Goals", "Average"}));
    EXPECT_EQ(cell(base, 0, "Club Name"), QStringLiteral("Club A"));
    EXPECT_EQ(cell(base, 0, "Goals"), QStringLiteral("7"));
    EXPECT_EQ(cell(base, 0, "Average"), QStringLiteral("1.50"));
    // The competition list shows the level too, the aggregate list its own columns.
    EXPECT_EQ(shownHeaders(form->careerGrid(QLatin1Char('C'))).first(), QStringLiteral("Level"));
    EXPECT_EQ(cell(form->careerGrid(QLatin1Char('C')), 0, "Games"), QStringLiteral("10"));
    EXPECT_EQ(shownHeaders(form->careerGrid(QLatin1Char('A'))),
              (QStringList{"Level", "Level Name", "Club Name", "Games", "Team Games", "Finals Games", "Last Played",
                           "Last Updated", "Goals", "Average"}));
    EXPECT_EQ(cell(form->careerGrid(QLatin1Char('A')), 0, "Goals"), QStringLiteral("10"));
    form->cancelButton()->click();

    // A sport without career statistics: the fixed columns only.
    Globals().DefaultSport = 78;
    // openCareer runs before the assignment releases the old form, so the two objects overlap
    // briefly; the first was cancelled beforehand. The stored rows belong to sport 77, hence an
    // empty base list under 78, with nothing to edit or delete.
    form = openCareer();
    EXPECT_EQ(form->careerGrid(QLatin1Char('B'))->model()->columnCount(), TEditCareerStats::GeneralColumns);
    // Counts hidden model columns too: under sport 77 the aggregate list shows just eight fixed
    // captions before the two statistics.
    EXPECT_EQ(form->careerGrid(QLatin1Char('A'))->model()->columnCount(), 13);
    EXPECT_EQ(form->careerGrid(QLatin1Char('B'))->model()->rowCount(), 0);
    EXPECT_FALSE(form->findChild<QPushButton *>(QStringLiteral("btnBaseCareerEdit"))->isEnabled());
    EXPECT_FALSE(form->findChild<QPushButton *>(QStringLiteral("btnBaseCareerDelete"))->isEnabled());
    form->cancelButton()->click();
}

TEST_F(MemberCareer, BaseRowsAreAddedAndDeletedWithTheMembersSave)
{
    // The cancelled pass has to come first. It leaves the three stored rows untouched, so the
    // saved pass starts from the same data; the other way round, row 901 would already be gone.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        dialogs.clear();
        auto form = openCareer();
        // Set up before the click, since the click opens a modal window and does not return until
        // that closes. A failing ASSERT_TRUE leaves just this lambda, without pressing OK.
        OnModal<TEditCareerStats> onCareer([](TEditCareerStats &d) {
            auto *level = qobject_cast<QComboBox *>(d.editor(QStringLiteral("LEVELNO")));
            auto *club = qobject_cast<QComboBox *>(d.editor(QStringLiteral("CLUB_ID")));
            auto *games = qobject_cast<QLineEdit *>(d.editor(QStringLiteral("GAMESPLAYED")));
            ASSERT_TRUE(level && club && games);
            level->setCurrentIndex(level->findText(QStringLiteral("Seniors")));
            club->setCurrentIndex(club->findText(QStringLiteral("Club A")));
            games->setText(QStringLiteral("21"));
            d.okButton()->click();
        });
        form->findChild<QPushButton *>(QStringLiteral("btnBaseCareerAdd"))->click();
        EXPECT_EQ(onCareer.count, 1);
        QTableView *base = form->careerGrid(QLatin1Char('B'));
        // The stored row with 5 games and the new one with 21 are both listed, although the member
        // has not been saved yet.
        ASSERT_EQ(base->model()->rowCount(), 2);
        // The older row goes.
        for (int r = 0; r < 2; ++r)
            if (cell(base, r, "Games") == QLatin1String("5"))
                base->setCurrentIndex(base->model()->index(r, 8));
        // The answer is scripted ahead of the click that asks the question.
        dialogs.answer(Button::Yes, QStringLiteral("Are you sure you wish to delete this career stat record?"));
        form->findChild<QPushButton *>(QStringLiteral("btnBaseCareerDelete"))->click();
        ASSERT_EQ(base->model()->rowCount(), 1);
        EXPECT_EQ(cell(base, 0, "Games"), QStringLiteral("21"));
        if (save) {
            form->okButton()->click();
            EXPECT_EQ(form->result(), 1) << errors().join(" | ").toStdString();
        } else {
            form->cancelButton()->click();
        }
        const QStringList rows = careerRows();
        // Three rows either way: 901, 902 and 903 after Cancel, or 902, 903 and the added row
        // after the save.
        ASSERT_EQ(rows.size(), 3);
        const QString all = rows.join(QLatin1Char(' '));
        EXPECT_EQ(all.contains(QLatin1String("901:B:5")), !save) << all.toStdString();
        // Matched without its id, as the new row's CAREERID is not known in advance.
        EXPECT_EQ(all.contains(QLatin1String(":B:21")), save) << all.toStdString();
    }
}

TEST_F(MemberCareer, BaseRowsNeedTheirRights)
{
    // The kind of write, then the button refused without it.
    const std::pair<TWriteKind, const char *> cases[] = {
        {wkAdd, "btnBaseCareerAdd"}, {wkEdit, "btnBaseCareerEdit"}, {wkDelete, "btnBaseCareerDelete"}};
    for (const auto &[kind, button] : cases) {
        SCOPED_TRACE(button);
        dialogs.clear();
        auto form = openCareer();
        // The right is taken away after the form is open, so the refusal has to come from the
        // click itself.
        UserRights().LoadFromLevelStr(test::LevelWithout(kind));
        // Should the editor open despite the missing right, this cancels it, so the test fails on
        // the count and does not hang in a modal window.
        OnModal<TEditCareerStats> onCareer([](TEditCareerStats &d) { d.cancelButton()->click(); });
        dialogs.answer(Button::Yes, QStringLiteral("Are you sure you wish to delete this career stat record?"));
        form->findChild<QPushButton *>(QString::fromLatin1(button))->click();
        EXPECT_EQ(onCareer.count, 0);
        // One dialog is expected for each button. For Delete, the scripted Yes means that a
        // confirmation wrongly asked would be answered, and the unchanged rows below would then
        // reveal the deletion.
        EXPECT_EQ(dialogs.asked().size(), 1);
        EXPECT_FALSE(errors().contains(QStringLiteral("Are you sure you wish to delete this career stat record?")));
        form->okButton()->click();
        EXPECT_EQ(careerRows(), (QStringList{"901:B:5", "902:C:10", "903:A:15"}));
        // The rights outlive the form, so without this the next pass would open its form with the
        // reduced level.
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    }
}

TEST_F(MemberCareer, RebuildWaitsForTheMembersChangesToBeSaved)
{
    // A member never saved: nothing happens.
    {
        auto form = makeForm();
        form->OpenMember(-9999);
        form->show();
        form->rebuildButton()->click();
        EXPECT_TRUE(dialogs.asked().isEmpty());
        EXPECT_TRUE(form->isVisible());
        form->cancelButton()->click();
    }
    // Unsaved changes and No: nothing rebuilt, Cancel keeps the member as stored.
    exec("update PLAYRAW set SUBURB = 'Stored Town' where PLAYER_ID = 93");
    auto form = openCareer();
    // The suburb was stored before the form opened, so the typed text is a real difference from
    // what the form loaded.
    type(*form, "SUBURB", QStringLiteral("Typed Town"));
    dialogs.answer(Button::No, QStringLiteral("This member has changes that are not saved. The statistics can only be "
                                              "rebuilt after they are saved. Save the member and rebuild the statistics?"));
    form->rebuildButton()->click();
    EXPECT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(form->isVisible());
    form->cancelButton()->click();
    // Read from the table: answering No must not have saved the typed suburb on the way, and
    // neither may Cancel.
    EXPECT_EQ(column("select SUBURB from PLAYRAW where PLAYER_ID = 93"), QStringList{"Stored Town"});
    EXPECT_EQ(careerRows(), (QStringList{"901:B:5", "902:C:10", "903:A:15"}));
}

} // namespace
} // namespace pennant::testing
