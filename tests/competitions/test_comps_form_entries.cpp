// The competition form's add paths for players and pairs, the Knockout tab's
// insert of several competitors, the draw grid's output, the competitor
// captions, and the settings of the client configuration.
#include "CompFixture.h"
#include "TestFixtureWindows.h"

#include <competitions/forms/CompsForm.h>
#include <competitions/forms/CompsFormKnockout.h>
#include <competitions/forms/CompsFormTeams.h>
#include <competitions/forms/WizardComp.h>
#include <core/GlobalState.h>
#include <core/Rights.h>
#include <core/UserRights.h>
#include <fixtures/CompetitionDialogs.h>
#include <members/forms/MemberForm.h>
#include <organisation/forms/CodesForms.h>

#include <OnModal.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;

namespace {

// The wait window's lines, as a person would read them.
class WaitLines : public WaitProgress
{
public:
    // The list is held by reference, so it must outlive the window. The fixture hands its own list
    // to each window it makes, and the lines can still be read after the window has gone.
    explicit WaitLines(QStringList &lines) : lines_(lines) {}
    // The line index is dropped: texts from all lines of the window end up in one list, in the
    // order they were set.
    void setLine(int, const QString &text) override { lines_ << text; }
    void setRange(int) override {}
    void setPosition(int) override {}
    void setCancellable(const QString &) override {}
    // With this a long run is never cut short by the wait window, so the lines recorded show where
    // the add path itself stopped.
    bool cancelled() const override { return false; }

private:
    QStringList &lines_;
};

// Opens the competition form with its pick list and wait window replaced by recorders. A test
// queues its picks, clicks, then reads requests, waitLines and the database. The lists are not
// emptied by open(), so a test that loops over cases clears what it compares.
class CompsFormEntriesTest : public CompTest
{
protected:
    void SetUp() override
    {
        // The string holds a T or F letter by right position. All T means no command is refused
        // unless a test loads another string.
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        // The draw grid test expects the proposed file names inside this folder.
        Globals().ExportFolder = exportDir.path();
    }
    void TearDown() override
    {
        // Rights and globals are shared by the whole process. Without the reset a test's ClientID
        // or ClientUsePlayers would still be in force in the next one.
        UserRights().Clear();
        Globals() = TGlobalState{};
    }

    std::unique_ptr<TCompsForm> open(int compId)
    {
        // The competition id, the mode and both hooks are set before FormShow, so that whatever
        // the form does while showing already finds them.
        auto form = std::make_unique<TCompsForm>(conn());
        form->CompID = compId;
        form->FormMode = 2;
        form->WaitWindowFactory = [this] { return std::make_unique<WaitLines>(waitLines); };
        // The pick list: its requests noted, the queued picks given in turn.
        form->PickListDialog = [this](const TPickListRequest &r) {
            // The request is noted before the pick is looked at, so a cancelled pick is recorded
            // too.
            requests << r;
            TPickListResult result;
            // With nothing queued the default result goes back, which the tests use as a cancelled
            // pick. A queued empty string also comes back with Ok false.
            if (picks.isEmpty())
                return result;
            result.Result = picks.takeFirst();
            result.Ok = !result.Result.toString().isEmpty();
            return result;
        };
        form->FormShow();
        return form;
    }
    void addMember(int id, const QString &sex = "M")
    {
        // The sex goes in as given and the surname is made from the id, such as Member3. The
        // member is tied to club 70, which this helper does not create: a test that needs the
        // club's row inserts it itself.
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, SEX, RECSTATUS) values (?, ?, 'Al', ?, 1)",
             {id, QStringLiteral("Member%1").arg(id), sex});
        exec("insert into MEMBERCLUBS (MEMBERCLUB_ID, PLAYER_ID, CLUB_ID) values (?, ?, 70)", {id, id});
    }
    // The player ids of the competition's current player-teams, "p1+p2" each.
    QStringList entered(int compId)
    {
        // A missing second player reads as 0, so a singles entry is "1+0". The sort is on the
        // joined text, not on numbers: "10+0" would come before "2+0". Withdrawn rows, with a
        // RECSTATUS other than 1, are left out.
        return rows("select t.PLAYERID || '+' || coalesce(t.PLAYER2ID, 0) from COMPETITORS c join TEAMS t on "
                    "t.TEAM_ID=c.COMPETITORID where c.COMPID=? and c.RECSTATUS=1 order by 1",
                    {compId});
    }

    // The folder and the files written to it are removed when the fixture is destroyed.
    QTemporaryDir exportDir;
    QList<TPickListRequest> requests;
    QStringList picks;   // the keys each pick hands back, one per line; empty: Cancel
    QStringList waitLines;
    pennant::testing::TestFixtureWindows fixtureWindows;
};

// The room is NUM_TEAMS less the competitors already entered: 3 - 0 = 3 for the first click, then
// 3 - 2 = 1 for the second.
TEST_F(CompsFormEntriesTest, SinglesPlayersArePickedUpToTheRoomLeft)
{
    insertRow("CLUBS", {{"CLUB_ID", 70}, {"NAME", "Riverside"}});
    addComp(1, {{"NAME", "Singles"}, {"LADDER_ID", 2}, {"COMPETITORTYPE", 2}, {"SINGLESORDOUBLES", "S"},
                {"NUM_TEAMS", 3}, {"SEX", "Men"}});
    for (int id : {1, 2, 3})
        addMember(id);
    // The only woman, there to show that the competition's SEX of Men keeps her out of the list.
    addMember(4, "F");
    auto form = open(1);
    // One queued entry with two keys, which is one answer to one list and not two picks.
    picks << "1\n3";
    form->teamsPage().AddButtonClick();
    ASSERT_EQ(requests.size(), 1);   // the list is its own loop: asked once
    // This refers into requests, so it holds only until the next pick appends to the list. The
    // checks after the second click read requests.last() instead.
    const TPickListRequest &r = requests.first();
    EXPECT_EQ(r.Caption, "Select up to 3 players");
    EXPECT_EQ(r.RequiredCount, 3);
    EXPECT_TRUE(r.MultiSelect);
    EXPECT_EQ(r.ColumnCaptions, (QStringList{"Player ID", "Surname", "First Name", "Date of Birth", "Sex", "Club Name"}));
    // Men only, and no longer those entered now.
    EXPECT_EQ(rows("select distinct PLAYER_ID from (" + r.Sql + ") x order by 1", r.Params), QStringList{"2"});
    EXPECT_EQ(entered(1), (QStringList{"1+0", "3+0"}));
    EXPECT_EQ(waitLines, (QStringList{"Adding players to competition...", "Adding player 1 of 2", "Adding player 2 of 2"}));
    EXPECT_EQ(form->teamsPage().competitorData().recordCount(), 2);
    // The count kept on the competition's own row has to move along with the competitors added.
    EXPECT_EQ(count("select TEAMS_REGISTERED from COMP where COMP_ID=1"), 2);
    // A cancelled pick adds nothing.
    form->teamsPage().AddButtonClick();
    EXPECT_EQ(requests.last().Caption, "Select up to 1 players");
    EXPECT_EQ(entered(1), (QStringList{"1+0", "3+0"}));
    form->CloseButtonClick();
}

// Each case runs the same picks and changes only the answer about the existing pair, in a
// competition with room for two pairs.
TEST_F(CompsFormEntriesTest, PairsAreAskedForUntilTheStageIsFullAndAnExistingPairIsOffered)
{
    insertRow("CLUBS", {{"CLUB_ID", 70}, {"NAME", "Riverside"}});
    for (int id : {1, 2, 3, 4})
        addMember(id);
    // The pair is stored as 2 and 1 while the pick below gives 1 and 2, so the team is found only
    // if the order of the players does not matter.
    exec("insert into TEAMS (TEAM_ID, NAME, RECSTATUS, TEAMISPLAYER, PLAYERID, PLAYER2ID) values (701, 'Pair', 1, 'T', 2, 1)");
    struct Case
    {
        ui::Button answer;       // to "There is an existing doubles team ..."
        QStringList entered;     // afterwards
        int pairTeams;           // teams of members 1 and 2
    };
    // Yes reuses team 701 and rewrites it as 1+2, leaving one team of that pair. No makes a second
    // team beside it, hence 2. Cancel enters nobody and also ends the asking.
    const QList<Case> cases{
        {ui::Button::Yes, {"1+2", "3+4"}, 1},   // the pair's team, its players in the order picked
        {ui::Button::No, {"1+2", "3+4"}, 2},
        {ui::Button::Cancel, {}, 1},
    };
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(++id);
        addComp(id, {{"NAME", "Pairs"}, {"LADDER_ID", 2}, {"COMPETITORTYPE", 2}, {"SINGLESORDOUBLES", "D"},
                     {"NUM_TEAMS", 2}});
        auto form = open(id);
        requests.clear();
        // The third pick must stay unused: two pairs fill NUM_TEAMS, so only two requests are
        // made.
        picks = QStringList{"1\n2", "3\n4", "1\n3"};
        dialogs.answer(c.answer, "There is an existing doubles team containing these 2 players");
        form->teamsPage().AddButtonClick();
        EXPECT_EQ(entered(id), c.entered);
        EXPECT_EQ(requests.size(), c.answer == ui::Button::Cancel ? 1 : 2);
        EXPECT_EQ(requests.first().Caption, "Select 2 players for this team");
        EXPECT_EQ(requests.first().RequiredCount, 2);
        // Both orders of the players are counted, and RECSTATUS is not looked at, so a withdrawn
        // team would count as well.
        EXPECT_EQ(count("select count(*) from TEAMS where TEAMISPLAYER='T' and ((PLAYERID=1 and PLAYER2ID=2) or "
                        "(PLAYERID=2 and PLAYER2ID=1))"),
                  c.pairTeams);
        EXPECT_EQ(dialogs.pending(), 0);
        form->CloseButtonClick();
        // Clears every team but 701 for the next case. The player ids are zeroed too because the
        // count above ignores RECSTATUS: the extra 1+2 team from the No case would otherwise make
        // the Cancel case count 2. It also leaves no team of 3 and 4 to ask about.
        exec("update TEAMS set RECSTATUS=-1, PLAYERID=0, PLAYER2ID=0 where TEAM_ID<>701");
    }
}

TEST_F(CompsFormEntriesTest, ASinglesKnockoutAddsNewMembersUnplacedUntilTheMemberWindowIsCancelled)
{
    addComp(1, {{"NAME", "Knock"}, {"COMPSTYLE", 2}, {"COMPETITORTYPE", 2}, {"SINGLESORDOUBLES", "S"}, {"NUM_TEAMS", 4}});
    // Two saved members and then 0, which stands for a cancelled window. The draw has room for
    // four, so it is the 0 that ends the adding and not a full competition.
    QList<int> newMembers{901, 902, 0};
    auto form = open(1);
    int asked = 0;
    // Takes the place of the member window. As that window would, it has the player's row in the
    // database before handing back the id; for 0 it writes nothing.
    form->teamsPage().newMember = [&] {
        ++asked;
        const int id = newMembers.takeFirst();
        if (id > 0)
            exec("insert into PLAYRAW (PLAYER_ID, SURNAME, RECSTATUS) values (?, 'New', 1)", {id});
        return id;
    };
    form->teamsPage().AddButtonClick();
    EXPECT_TRUE(newMembers.isEmpty());
    // COMPETITORNO is the position in the draw, and 0 means not placed yet. The two members
    // therefore also show up in the unplaced list.
    EXPECT_EQ(rows("select COMPETITORID, COMPETITORNO from COMPETITORS where COMPID=1 order by 1"),
              (QStringList{"901/0", "902/0"}));
    EXPECT_EQ(form->knockoutPage().unplacedList()->count(), 2);
    EXPECT_EQ(asked, 3);
    form->CloseButtonClick();

    // Left to itself the tab opens Member Details on a new member; Cancel adds nobody.
    auto again = open(1);
    // The watcher has to exist before the click, because the click does not return until the modal
    // window is closed.
    test::OnModal<TMemberForm> memberWindow([](TMemberForm &member) { static_cast<QDialog &>(member).reject(); });
    again->teamsPage().AddButtonClick();
    EXPECT_EQ(memberWindow.count, 1);
    EXPECT_EQ(count("select count(*) from COMPETITORS where COMPID=1"), 2);
    again->CloseButtonClick();
}

TEST_F(CompsFormEntriesTest, TheKnockoutInsertAddsEveryPickedTeamWhileThereIsRoom)
{
    struct Case
    {
        int registered;
        QString caption;
        QStringList placed;   // the competitors afterwards, all unplaced but the first
    };
    // With one registered there is room for three and all picks go in. With two there is room for
    // 4 - 2 = 2, so 202 and 203 are added and 204 is left out. Team 205 already holds position 2.
    const QList<Case> cases{
        {1, "Please select teams to add (3 required)", {"201/1", "202/0", "203/0", "204/0"}},
        {2, "Please select teams to add (2 required)", {"201/1", "202/0", "205/2", "203/0"}},
    };
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.registered);
        // TEAMS_REGISTERED is set to match the competitors added by hand below; the expected
        // captions are 4 less this number.
        addComp(++id, {{"NAME", "Knock"}, {"COMPSTYLE", 2}, {"NUM_TEAMS", 4}, {"TEAMS_REGISTERED", c.registered}});
        addCompetitor(id, 201, -1, 1);
        if (c.registered == 2)
            addCompetitor(id, 205, -1, 2);
        for (int team : {202, 203, 204})
            addTeamRow(team);
        auto form = open(id);
        // Both lists still hold what the previous case recorded.
        requests.clear();
        waitLines.clear();
        picks = QStringList{"202\n203\n204"};
        form->knockoutPage().KnockoutInsertClick();
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests.first().Caption, c.caption);
        EXPECT_TRUE(requests.first().MultiSelect);
        EXPECT_FALSE(requests.first().Sql.contains("order by", Qt::CaseInsensitive));
        QStringList expected = c.placed;
        // Exactly four rows here, and each of the four different expected rows found once below,
        // together prove that there is no other competitor.
        EXPECT_EQ(rows("select COMPETITORID, COMPETITORNO from COMPETITORS where COMPID=? and RECSTATUS=1 order by "
                       "COMPETITORNO desc, COMPETITORID",
                       {id})
                      .size(),
                  4);
        for (const QString &row : expected)
            EXPECT_EQ(count("select count(*) from COMPETITORS where COMPID=? and COMPETITORID || '/' || COMPETITORNO=?",
                            {id, row}),
                      1)
                << row.toStdString();
        EXPECT_EQ(count("select TEAMS_REGISTERED from COMP where COMP_ID=?", {id}), 4);
        EXPECT_EQ(form->knockoutPage().unplacedList()->count(), 4 - c.registered);
        // The total is the number picked, not the number that fits. With two registered the run
        // therefore ends at 2 of 3.
        EXPECT_EQ(waitLines.last(), c.registered == 1 ? "Adding team 3 of 3" : "Adding team 2 of 3");
        form->CloseButtonClick();
    }
}

TEST_F(CompsFormEntriesTest, TheDrawGridIsWrittenAndCopiedUnderItsTitle)
{
    // Only positions 1 and 4 of the draw are filled, so position 2 has no team and must come out
    // as a Bye.
    addComp(1, {{"NAME", "Spring Cup"}, {"COMPSTYLE", 2}, {"NUM_TEAMS", 4}, {"TEAMS_REGISTERED", 2}});
    addCompetitor(1, 201, -1, 1);
    addCompetitor(1, 202, -1, 4);
    exec("update TEAMS set NAME='Hawks' where TEAM_ID=201");
    auto form = open(1);
    EXPECT_EQ(form->knockoutPage().knockoutGridTitle(), "Knockout Grid for Spring Cup");
    struct Case
    {
        TCompKnockoutTab::GridOutput output;
        const char *file;
        const char *proposed;
        const char *contains;
    };
    // A docx or xlsx file is a zip archive, which starts with the letters PK. Its text is normally
    // compressed, so the team's name is looked for only in the HTML file.
    const QList<Case> cases{
        {TCompKnockoutTab::GridOutput::Document, "grid.docx", "Knockout Grid for Spring Cup.docx", "PK"},
        {TCompKnockoutTab::GridOutput::Html, "grid.htm", "Knockout Grid for Spring Cup.htm", "Hawks"},
        {TCompKnockoutTab::GridOutput::Excel, "grid.xlsx", "Knockout Grid for Spring Cup.xlsx", "PK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        dialogs.clear();
        const QString path = exportDir.filePath(c.file);
        // Answers the file dialog with the path to write. The name the dialog proposed is checked
        // separately, through its initial value.
        dialogs.answerText(path);
        if (c.output != TCompKnockoutTab::GridOutput::Excel)  // a workbook is never offered to open
            dialogs.answer(ui::Button::No, "has been exported");
        form->knockoutPage().KnockoutGridOutput(c.output);
        ASSERT_GE(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked().first().initial, QDir(exportDir.path()).filePath(c.proposed));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray written = f.readAll();
        EXPECT_TRUE(written.contains(c.contains)) << written.left(600).toStdString();
        EXPECT_EQ(dialogs.pending(), 0);
    }
    // No answer is queued for the clipboard. Its text has tabs between the columns and starts with
    // the headings.
    form->knockoutPage().KnockoutGridOutput(TCompKnockoutTab::GridOutput::Clipboard);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("Pos\tName")) << copied.toStdString();
    EXPECT_TRUE(copied.contains("1\tHawks")) << copied.toStdString();
    EXPECT_TRUE(copied.contains("2\tBye")) << copied.toStdString();
    form->CloseButtonClick();
}

TEST_F(CompsFormEntriesTest, CaptionsFollowTheCompetitors)
{
    struct Case
    {
        int type;
        const char *singles;
        const char *tab, *box, *registered, *numTeams, *insertHint, *removeHint;
    };
    // Only type 2 with singles speaks of players. Doubles have the same type but are captioned as
    // teams.
    const QList<Case> cases{
        {1, "S", "Teams", "Teams", "Registered Teams: 0, Teams Required: 8", "No. of Teams Required",
         "Insert an existing team into this competition", "Remove this team from the competition"},
        {2, "D", "Teams", "Teams", "Registered Teams: 0, Teams Required: 8", "No. of Teams Required",
         "Insert an existing team into this competition", "Remove this team from the competition"},
        {2, "S", "Players", "Players", "Registered Players: 0, Players Required: 8", "Players Required",
         "Insert an existing player into this competition", "Remove this player from the competition"},
    };
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tab + std::string(c.singles));
        addComp(++id, {{"NAME", "Cup"}, {"COMPSTYLE", 2}, {"NUM_TEAMS", 8}, {"COMPETITORTYPE", c.type},
                       {"SINGLESORDOUBLES", c.singles}});
        auto form = open(id);
        EXPECT_EQ(form->pages()->tabText(TCompsForm::TeamsTab), c.tab);
        QGroupBox *box = nullptr;
        QLabel *registered = nullptr;
        // The box is found through its label that starts with "Registered", since its title is one
        // of the things under test.
        for (QGroupBox *b : form->pages()->widget(TCompsForm::TeamsTab)->findChildren<QGroupBox *>())
            for (QLabel *l : b->findChildren<QLabel *>())
                if (l->text().startsWith("Registered")) {
                    box = b;
                    registered = l;
                }
        // Both pointers are set together, so this check covers the label as well.
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->title(), c.box);
        EXPECT_EQ(registered->text(), c.registered);
        QStringList labels;
        for (QLabel *l : form->findChildren<QLabel *>())
            labels << l->text();
        EXPECT_TRUE(labels.contains(c.numTeams));
        int inserts = 0, removes = 0;
        for (QPushButton *b : form->findChildren<QPushButton *>()) {
            // A button counts only when text and hint both match, the comparison adding 1 or 0. A
            // wrong hint on either tab would leave the sum at 1.
            inserts += b->text() == "Insert" && b->toolTip() == c.insertHint;
            removes += b->text() == "Delete" && b->toolTip() == c.removeHint;
        }
        EXPECT_EQ(inserts, 2);   // the Teams and the Knockout tab's
        EXPECT_EQ(removes, 2);
        form->CloseButtonClick();
    }
}

TEST_F(CompsFormEntriesTest, TheClientConfigurationDecidesCompetitorTypeAndBasketballDetails)
{
    struct Case
    {
        QString clientId;
        bool usePlayers;
        int sport;
        bool details, timeouts, competitorType;
    };
    // With no client id, sport 1 shows neither group, sport 5 the details only and sport 6 both.
    // Client 0003 shows both even for sports 1 and 5. The competitor type follows usePlayers
    // alone, whatever the client or sport.
    const QList<Case> cases{
        {"", true, 1, false, false, true},
        {"", true, 5, true, false, true},
        {"", true, 6, true, true, true},
        {"0003", true, 1, true, true, true},
        {"0003", false, 5, true, true, false},
        {"0001", false, 6, true, true, false},
    };
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clientId.toStdString() + "/" + std::to_string(c.sport));
        // Set before the form is opened, so that it is built under this configuration. TearDown
        // puts the globals back.
        Globals().ClientID = c.clientId;
        Globals().ClientUsePlayers = c.usePlayers;
        addComp(++id, {{"NAME", "Cup"}, {"SPORT_ID", c.sport}, {"LADDER_ID", 2}, {"NUM_TEAMS", 8}});
        auto form = open(id);
        EXPECT_EQ(form->isBoxShown("Extra Match Details"), c.details);
        // isHidden tells whether the editor itself was hidden. isVisible would also be false for
        // an editor on a tab page that is not in front.
        EXPECT_EQ(!form->editor("TIMEOUTSTYLE")->isHidden(), c.timeouts);
        EXPECT_EQ(!form->editor("SINBIN")->isHidden(), c.timeouts);
        EXPECT_EQ(!form->editor("COMPETITORTYPE")->isHidden(), c.competitorType);
        form->CloseButtonClick();
    }
}

} // namespace

namespace {

// Buttons are told apart by their exact hint. The result is nullptr when none has it; the hints
// clicked in the test below are all in its opening list.
QPushButton *quickButton(TCompsForm &form, const QString &hint)
{
    for (QPushButton *b : form.findChildren<QPushButton *>())
        if (b->toolTip() == hint)
            return b;
    return nullptr;
}

TEST_F(CompsFormEntriesTest, QuickAddButtonsCheckTheirRightsRunTheirCommandsAndFillTheRecord)
{
    addComp(1, {{"NAME", "Cup"}, {"LADDER_ID", 2}, {"NUM_TEAMS", 8}, {"ONLINEGROUP", "South"}});
    auto form = open(1);
    for (const char *hint : {"Add/Edit Grades", "Add/Edit Competition Types", "Add/Edit Seasons",
                             "Add/Edit Leagues/Associations", "Add/Edit Competition Levels", "Add/Edit Age Groups",
                             "Edit Online Group", "Add/Edit Sponsors", "Add/Edit Voting Systems",
                             "Add/Edit Sponsor Voting System", "Add/Edit Fixture Templates", "Add/Edit Finals Systems",
                             "Add/Edit Match Fixture Templates", "Add/Edit Ladder Types", "Add/Edit Stats Profiles",
                             "Add/Edit Venue Levels", "Add/Edit Seed Templates"})
        EXPECT_NE(quickButton(*form, hint), nullptr) << hint;

    // A main command's window opens from the button itself, after the
    // command's rights; without them nothing opens.
    struct Case
    {
        const char *hint;
        const char *window; // the window's class; "codes": the system codes of CodeType
        int codeType;
        int area;   // the area right it needs; -1 none
    };
    const QList<Case> cases{
        {"Add/Edit Seasons", "pennant::organisation::TEditSeasonsForm", 0, raSeasons},
        {"Add/Edit Age Groups", "pennant::organisation::TEditAgeGroupsForm", 0, raAgeGroups},
        {"Add/Edit Competition Types", "codes", -36, raCompetitionTypes},
        {"Add/Edit Ladder Types", "pennant::TLadderTemplates", 0, raLadders},
        {"Add/Edit Stats Profiles", "pennant::TEditStatsProfileForm", 0, -1},
    };
    QStringList opened;
    // Notes each modal window and closes it at once, since click() would otherwise wait for a
    // user. It must live as long as the loop below. For the codes window the class name would not
    // tell which codes it edits, so CodeType is noted as well.
    test::OnModal<QDialog> closer([&](QDialog &d) {
        if (auto *codes = qobject_cast<organisation::TEditCodesForm *>(&d))
            opened << QStringLiteral("codes %1").arg(codes->CodeType);
        else
            opened << QString::fromLatin1(d.metaObject()->className());
        d.reject();
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hint);
        const QString expected = QString::fromLatin1(c.window) == QLatin1String("codes")
                                     ? QStringLiteral("codes %1").arg(c.codeType)
                                     : QString::fromLatin1(c.window);
        opened.clear();
        quickButton(*form, c.hint)->click();
        EXPECT_EQ(opened, QStringList{expected});
        // A command with area -1 needs no area right and has no refusal to try.
        if (c.area >= 0) {
            QString level(50, QLatin1Char('T'));
            // RightPosition counts from 1 and the string from 0, hence the - 1. Only this one
            // right is taken away, so a refusal can come from nothing else.
            level[RightPosition(c.area) - 1] = QLatin1Char('F');
            UserRights().LoadFromLevelStr(level);
            opened.clear();
            dialogs.clear();
            quickButton(*form, c.hint)->click();
            EXPECT_TRUE(opened.isEmpty()) << opened.join(", ").toStdString(); // refused before anything opens
            ASSERT_FALSE(dialogs.asked().isEmpty());
            EXPECT_EQ(dialogs.asked().last().text, AreaRefusalText());
            // Given back so that the next case's first click is allowed again.
            UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        }
    }

    // The online group: the groups in use and the current one offered; a new choice goes into the record.
    picks << "North";
    quickButton(*form, "Edit Online Group")->click();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().Caption, "Please select Online Group");
    // The request's own SQL is run, and it must offer South, the group the competition has now.
    EXPECT_EQ(rows(requests.last().Sql, requests.last().Params).contains("South"), true);
    // The choice is in the form's record before anything is saved; the database is checked only
    // after SaveCloseButtonClick.
    EXPECT_EQ(form->compData().value("ONLINEGROUP").toString(), "North");
    ASSERT_TRUE(form->SaveCloseButtonClick());
    EXPECT_EQ(rows("select ONLINEGROUP from COMP where COMP_ID=1"), QStringList{"North"});
}

} // namespace

namespace {

// The editor of Field inside the box titled Box.
QWidget *boxEditor(TCompsForm &form, const QString &box, const QString &objectNameEnd)
{
    // Hidden boxes and editors are found too, which lets a caller test isHidden on the result. The
    // object name is compared by its end, so a prefix before it does not matter, and the first
    // match wins.
    for (QGroupBox *b : form.findChildren<QGroupBox *>())
        if (b->title() == box)
            for (QWidget *w : b->findChildren<QWidget *>())
                if (w->objectName().endsWith(objectNameEnd, Qt::CaseInsensitive))
                    return w;
    return nullptr;
}

TEST_F(CompsFormEntriesTest, TheKnockoutTabShowsTheDrawsSizeAndStateAndTheAvailableSelection)
{
    addComp(1, {{"NAME", "Knock"}, {"COMPSTYLE", 2}, {"NUM_TEAMS", 4}});
    // These teams exist but are not entered, so they fill the grid of available teams with rows 0
    // to 2.
    for (int team : {201, 202, 203})
        addTeamRow(team);
    auto form = open(1);
    EXPECT_TRUE(form->isBoxShown("Knockout Draw"));
    EXPECT_FALSE(form->isBoxShown("Finals Draw"));
    // The grid has 6 rows for a draw of 4 and 12 for a draw of 8, so a change of size shows in the
    // row count.
    EXPECT_EQ(form->knockoutPage().knockoutGrid()->rowCount(), 6);
    auto *size = qobject_cast<QLineEdit *>(boxEditor(*form, "Knockout Draw", "edtNUM_TEAMS"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->text(), "4");
    size->setText("8");
    // setText changes only the editor. submitEditors passes the value on to the record, and
    // processEvents runs what is still queued before the rows are counted.
    ASSERT_TRUE(form->submitEditors());
    QCoreApplication::processEvents();
    EXPECT_EQ(form->knockoutPage().knockoutGrid()->rowCount(), 12);
    // The selection of the available teams is counted.
    QLabel *selected = nullptr;
    // The label has to be found while it still reads "0 selected"; the pointer is then kept to
    // read the new text.
    for (QLabel *l : form->findChildren<QLabel *>())
        if (l->text() == "0 selected")
            selected = l;
    ASSERT_NE(selected, nullptr);
    auto *grid = form->teamsPage().availableGrid();
    // Select without Clear adds to the selection, so the second call keeps the first row. Rows
    // widens each index to its whole row, giving 2 selected and not a count of cells.
    grid->selectionModel()->select(grid->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(grid->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(selected->text(), "2 selected");
    ASSERT_TRUE(form->SaveCloseButtonClick());
    EXPECT_EQ(count("select NUM_TEAMS from COMP where COMP_ID=1"), 8);

    // Pools: the finals' draw, its size from the last level when there are levels.
    struct Case
    {
        int levels;
        bool ownSize, levelSize;
    };
    int id = 1;
    // With no intermediate levels the draw box has its own size editor. With one level that editor
    // is hidden and the "Finals Draw Size" box is shown instead. The ids run on from 1, so these
    // are competitions 2 and 3.
    for (const Case &c : QList<Case>{{0, true, false}, {1, false, true}}) {
        SCOPED_TRACE(c.levels);
        addComp(++id, {{"NAME", "Pools"}, {"COMPSTYLE", 3}, {"NUMGROUPS", 2}, {"TEAMSPERGROUP", 4}, {"NUM_TEAMS", 8},
                       {"INTERMEDIATELEVELS", c.levels}, {"TEAMSTOPROGRESS", 4}});
        auto pools = open(id);
        EXPECT_TRUE(pools->isBoxShown("Finals Draw"));
        EXPECT_FALSE(pools->isBoxShown("Knockout Draw"));
        EXPECT_EQ(pools->isBoxShown("Finals Draw Size"), c.levelSize);
        QWidget *own = boxEditor(*pools, "Finals Draw", "edtTEAMSTOPROGRESS");
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(!own->isHidden(), c.ownSize);
        pools->CloseButtonClick();
    }
}

} // namespace
