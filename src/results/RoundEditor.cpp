/*
 * Edits the games of stored rounds, or builds a new round, in memory and writes them in one
 * transaction. OpenForRound loads stored games, OpenForCompetition appends blank ones; both first
 * read the competition and fill a work table of competitors. Hooks on Rows mark a posted row as
 * changed and fill in number and venue after a team change; loading_ silences them while rows are
 * loaded or restored. Save validates, then writes through writeEdits or writeNewRound. read_ and
 * added_ keep what was loaded and added, for the guarded update and for undo.
 */
#include "results/RoundEditor.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/KeyAllocation.h"
#include "core/RecordChanged.h"
#include "core/TextHelpers.h"
#include "fixtures/FixtureQueries.h"
#include "fixtures/MatchRounds.h"
#include "platform/sys/MessageText.h"
#include "results/MatchCommands.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/RecordChangedError.h>
#include <platform/db/Refresh.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/dialogs/Hooks.h>

#include <QSysInfo>

#include <utility>
#include <vector>

namespace pennant::results {

namespace {

// Shared by openRows and loadStored, so both deliver the fields in the same order and loadStored
// can copy by index. Changed is no column of Matches but a constant "F" that gives each row its
// edit mark; the links read 0 when null.
const QString RowSelect = QStringLiteral(
    "Select m.GroupNo,m.RoundNo,m.Match_Date,m.Match_Time,m.Team_1,m.Team_2,m.Ground_ID,m.Match_Type_ID,"
    "m.Match_ID,m.Team_1_Number,m.Team_2_Number,m.Allocated,m.Number_of_Days,m.Date2,m.Date3,m.Date4,"
    "Cast('F' as Char(1)) as Changed,m.Recstatus,m.Played,m.Match_Number,Coalesce(m.Winnerto,0) as Winnerto,"
    "Coalesce(m.WinnerPos,0) as WinnerPos,Coalesce(m.LoserTo,0) as LoserTo,Coalesce(m.LoserPos,0) as LoserPos,"
    "Coalesce(m.Team1From,0) as Team1From,Coalesce(m.Team2From,0) as Team2From,m.Team1HowThere,m.Team2HowThere "
    "from Matches m ");

// The fields a stored match gives a row (all but Changed).
const QStringList StoredFields = {
    "GROUPNO", "ROUNDNO", "MATCH_DATE", "MATCH_TIME", "TEAM_1", "TEAM_2", "GROUND_ID", "MATCH_TYPE_ID", "MATCH_ID",
    "TEAM_1_NUMBER", "TEAM_2_NUMBER", "ALLOCATED", "NUMBER_OF_DAYS", "DATE2", "DATE3", "DATE4", "RECSTATUS", "PLAYED",
    "MATCH_NUMBER", "WINNERTO", "WINNERPOS", "LOSERTO", "LOSERPOS", "TEAM1FROM", "TEAM2FROM", "TEAM1HOWTHERE",
    "TEAM2HOWTHERE"};

const QString BothTeams = QStringLiteral("Please select both teams for this game.");

// The columns a save of an edited game writes, as the rows name them.
const QStringList WrittenFields = {"TEAM_1",       "TEAM_2",        "TEAM_1_NUMBER", "TEAM_2_NUMBER", "ROUNDNO",
                                   "GROUND_ID",    "MATCH_TIME",    "MATCH_TYPE_ID", "MATCH_DATE",    "ALLOCATED",
                                   "NUMBER_OF_DAYS", "DATE2",       "DATE3",         "DATE4"};

// One statement of the competitor list with its parameters.
struct ListStatement
{
    QString sql;
    QVariantList params{};
};

// Null reads as 0, the value the editor uses for an undecided side, no ground, no match type and
// no link.
int intOf(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

bool hasTime(const QVariant &v)
{
    return !v.isNull() && v.toTime().isValid();
}

} // namespace

// Rows caches its updates, so edits stay in memory until Save writes them with statements of its
// own. The other data sets only feed the lists the user picks from.
TRoundEditor::TRoundEditor(db::Connection &conn)
    : Rows(conn, db::TransactionOptions::readOnlyCommitted()),
      Competitors(conn, db::TransactionOptions::readOnlyCommitted()),
      Venues(conn, db::TransactionOptions::readOnlyCommitted()),
      MatchDescriptions(conn, db::TransactionOptions::readOnlyCommitted()),
      Groups(conn, db::TransactionOptions::readOnlyCommitted()), conn_(conn)
{
    Rows.setName(QStringLiteral("Rows"));
    Rows.setCachedUpdates(true);
    // Posting is what marks a row as changed, whichever field was edited. Code that posts with
    // loading_ set leaves the mark as it is, which blank and restored rows rely on.
    Rows.beforePost = [this](db::DataSet &ds) {
        if (!loading_)
            ds.setValue(QStringLiteral("CHANGED"), QStringLiteral("T"));
    };
    Rows.changed = [this](const db::DataSetChange &c) { onRowChange(c); };
    table_ = CompetitorTableName(QSysInfo::machineHostName());
    // The union adds a blank venue with id 0, so that "no venue" can be picked; a save turns that
    // 0 into null.
    Venues.setSelectSql(QStringLiteral(
        "Select g.Ground_ID,g.Name,g.Abbreviation,Cast(g.VenueName as Varchar(60)) as VenueName,"
        "Coalesce(g.Car_park_Spaces,0) as VenueNo from grounds g where g.Recstatus=1 "
        "Union Select 0,'','','',0 from IDCtrl order by 4,5"));
    MatchDescriptions.setSelectSql(QStringLiteral(
        "Select UniqueID,Name as DisplayName from Codes where Codetype=-20 "
        "Union Select 0 as UniqueID,'' as Name from rdb$database order by 2"));
}

// Both hooks capture this, and Rows is destroyed only after this body has run; without them,
// closing down the data set cannot call back into a half-destroyed editor.
TRoundEditor::~TRoundEditor()
{
    Rows.changed = nullptr;
    Rows.beforePost = nullptr;
}

// One work table per computer: two editors open on the same machine would rebuild the same table.
// The name goes into the SQL text unquoted, hence the reduction to plain characters.
QString TRoundEditor::CompetitorTableName(const QString &computerName)
{
    return QStringLiteral("TEMPEDITROUND") + AlphaNumericOnly(computerName.toUpper());
}

// Reads what the rest of the editor decides by and forgets games added earlier. Both open methods
// call it first, because the competitor list depends on kind_ and compStyle_.
void TRoundEditor::prepare(int compId)
{
    compId_ = compId;
    db::readOnly(conn_, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select Coalesce(CompStyle,1),Coalesce(Sport_ID,0),Name,Coalesce(CompetitorType,1),"
                                       "SinglesorDoubles,Def_Start_Time from Comp where Comp_ID=:C"));
        q.setParam(0, compId);
        q.open();
        if (q.eof())
            throw EPYCException(QStringLiteral("The competition could not be found."));
        compStyle_ = q.asInt(0);
        sportId_ = q.asInt(1);
        compName_ = q.asString(2);
        const int type = q.asInt(3);
        const bool doubles = q.asString(4).trimmed().toUpper() == QLatin1String("D");
        // kind_ 2 lists single players, 1 lists teams. A doubles competition has player captions
        // but takes its sides from teams, so type 2 with "D" gives kind_ 1 and playerCaptions_
        // true.
        kind_ = type == 2 && !doubles ? 2 : 1;
        playerCaptions_ = type == 2;
        defaultStart_ = q.isNull(5) ? QTime() : q.asTime(5);
        db::Query flag(tr, QStringLiteral("Select Home_Ground_Flag from IDCtrl"));
        flag.open();
        homeVenues_ = !flag.eof() && flag.asString(0).trimmed().toUpper() == QLatin1String("T");
    });
    added_.clear();
    addedSeason_.clear();
    gamesAdded_ = false;
}

// Fills the work table with the registered competitors of the groups, the fixed entries for bye
// and undecided, and finally sides found in the competition's matches but not yet listed. Without
// the last step a side that has left the competition would have no name in its old games, and
// ValidateRows would refuse them once edited.
void TRoundEditor::buildCompetitorList(int groupNo, int endGroup)
{
    // The list is read from the table about to be recreated, so it has to let go of it first.
    Competitors.close();
    const QString t = table_;
    std::vector<ListStatement> list;
    list.push_back({QStringLiteral("Recreate Table ") + t +
                    QStringLiteral("(CompetitorID Integer,CompetitorName Varchar(101),CompetitorNo Integer)")});
    // Matters when recreating failed and the table of an earlier run is still there: its old rows
    // must not mix with the new list.
    list.push_back({QStringLiteral("Delete from ") + t});
    const QString groups = endGroup == -1 ? QStringLiteral(" and c.GroupNo=:G1")
                                          : QStringLiteral(" and c.GroupNo>=:G1 and c.GroupNo<=:G2");
    const QVariantList groupParams = endGroup == -1 ? QVariantList{compId_, groupNo}
                                                    : QVariantList{compId_, groupNo, endGroup};
    if (kind_ == 2) {
        list.push_back(
            {QStringLiteral("Insert into ") + t +
                 QStringLiteral(" Select p.Player_ID,Cast(p.First_Name||' '||p.Surname as Varchar(101)),Case "
                                "c2.Compstyle when 3 then c.GroupCompetitorNo else c.CompetitorNo end from "
                                "Competitors c join playraw p on c.CompetitorID=p.Player_ID and p.Recstatus in "
                                "(0,1) Join Comp c2 on c2.Comp_ID=c.CompID where c.Recstatus=1 and c.CompID=:C") +
                 groups,
             groupParams});
        list.push_back({QStringLiteral("Insert into ") + t + QStringLiteral(" Values (-1,:N,-1)"),
                        {ui::applyTerminology(QStringLiteral("Bye"))}});
        list.push_back({QStringLiteral("Insert into ") + t + QStringLiteral(" Values (0,:N,0)"),
                        {ui::applyTerminology(QStringLiteral("Undecided"))}});
        // Two passes, one for each side of a match. The second leaves out competitors the first
        // has just added, as it checks against the same table.
        for (const char *side : {"1", "2"})
            list.push_back(
                {QStringLiteral("Insert into %1 Select Distinct m.Team_%2,Cast(p.First_Name||' '||p.Surname as "
                                "Varchar(101)),Cast(m.Team_%2_Number as Integer) from Matches m join Playraw p on "
                                "m.Team_%2=p.Player_ID where m.Comp_ID=:C and m.Team_%2>0 and m.Team_%2 not in "
                                "(Select Competitorid from %1)")
                     .arg(t, QLatin1String(side)),
                 {compId_}});
    } else {
        QString teamGroups = groups;
        QVariantList teamParams = groupParams;
        // The lower bound is opened to the main group. Finals opened as 1001 to 1001 in a style 1
        // competition thus list competitors from group -1 to 1001, not only those registered under
        // 1001.
        if (endGroup != -1 && compStyle_ == 1)
            teamParams[1] = -1;
        list.push_back(
            {QStringLiteral("Insert into ") + t +
                 QStringLiteral(" Select c.CompetitorID,t.Name,c.CompetitorNo from Competitors c join teams t on "
                                "c.CompetitorID=t.Team_ID and t.Recstatus in (0,1) where c.Recstatus=1 and "
                                "c.CompID=:C") +
                 teamGroups,
             teamParams});
        list.push_back({QStringLiteral("Insert into ") + t + QStringLiteral(" Values (0,:N,0)"),
                        {ui::applyTerminology(QStringLiteral("Undecided"))}});
        // Id 0 is already listed as undecided, so this brings in ids -1 to -4. The number in
        // brackets tells them apart: the entry with id -2 is shown as its name followed by (2).
        list.push_back({QStringLiteral("Insert into %1 Select Team_ID,name||'('||Cast(-Team_ID as Integer)||')',"
                                       "cast(Team_Number as Integer) from Teams where Recstatus=1 and (Team_ID<=0 and "
                                       "Team_ID>=-4) and Team_ID not in (Select Competitorid from %1)")
                            .arg(t)});
        for (const char *side : {"1", "2"})
            list.push_back(
                {QStringLiteral("Insert into %1 Select Distinct m.Team_%2,t.Name,Cast(m.Team_%2_Number as Integer) "
                                "from Matches m join teams t on m.Team_%2=t.Team_ID and t.Recstatus in (0,1) "
                                "where m.Comp_ID=:C and m.Team_%2 not in (Select Competitorid from %1)")
                     .arg(t, QLatin1String(side)),
                 {compId_}});
    }
    // Each statement is an action of its own; a failure is kept for the
    // window and the list goes on with what it has.
    listFailures_.clear();
    const auto keepFailure = [this](auto &&work) {
        try {
            work();
        } catch (const std::exception &) {
            listFailures_.push_back(std::current_exception());
        }
    };
    // Each statement has to commit before the next one: Firebird does not let a transaction fill a
    // table it has itself just created.
    for (const ListStatement &s : list)
        keepFailure([&] { db::inAction(conn_, [&](db::Transaction &tr) { db::exec(tr, s.sql, s.params); }); });
    Competitors.setSelectSql(QStringLiteral("Select CompetitorID,CompetitorName,CompetitorNo from ") + t +
                             QStringLiteral(" order by CompetitorName"));
    // If this fails the list stays closed; competitorNumber allows for that and answers 0.
    keepFailure([this] { Competitors.open(); });
}

// Hands the failures over and empties the store, so each is reported once.
std::vector<std::exception_ptr> TRoundEditor::TakeListFailures()
{
    return std::exchange(listFailures_, {});
}

void TRoundEditor::openLists(int groupNo, int endGroup)
{
    Groups.close();
    Groups.setSelectSql(QStringLiteral("Select CompID,GroupNo,GroupName from CompGroups where CompID=:CID and GroupNo "
                                       "Between :G1 and :G2 order by GroupNo"));
    Groups.setParam(QStringLiteral("CID"), compId_);
    Groups.setParam(QStringLiteral("G1"), groupNo);
    // Without an end group the range shrinks to the one group, so the same statement serves both
    // cases.
    Groups.setParam(QStringLiteral("G2"), endGroup == -1 ? groupNo : endGroup);
    Groups.open();
    RefreshVenues();
    RefreshMatchDescriptions();
}

void TRoundEditor::RefreshVenues()
{
    RefreshDataSet(Venues, false);
}

void TRoundEditor::RefreshMatchDescriptions()
{
    RefreshDataSet(MatchDescriptions, false);
}

// Opens Rows with the given condition and remembers the values read. Parameters have to be set
// beforehand; ReloadRows relies on those of the last opening still being in place.
void TRoundEditor::openRows(const QString &where)
{
    loading_ = true;
    where_ = where;
    Rows.close();
    Rows.setSelectSql(RowSelect + where);
    Rows.open();
    loading_ = false;
    rememberRead();
}

// Keeps, by match id, the values of the columns a save writes. They must be taken before any edit,
// since writeEdits compares the stored game with them to notice changes by another user.
void TRoundEditor::rememberRead()
{
    read_.clear();
    const int id = Rows.fieldIndex(QStringLiteral("MATCH_ID"));
    for (int r = 0; r < Rows.recordCount(); ++r) {
        QVariantList values;
        for (const QString &f : WrittenFields)
            values << Rows.value(r, Rows.fieldIndex(f));
        read_.insert(Rows.value(r, id).toInt(), values);
    }
}

void TRoundEditor::ReloadRows()
{
    // Dropping the edits also forgets added games, which have no stored row to come back from.
    CancelChanges();
    if (mode_ == Mode::Editing)
        openRows(where_);
}

void TRoundEditor::OpenForRound(int compId, int roundNo, int groupNo, int competitorType, int endRound, int endGroup)
{
    mode_ = Mode::Editing;
    prepare(compId);
    // The caller may force the team list even where the competition itself would list players;
    // playerCaptions_ is not touched by this.
    if (competitorType == 1)
        kind_ = 1;
    roundNo_ = roundNo;
    endRound_ = endRound;
    groupNo_ = groupNo;
    // Turning the finals into the range 1001 to 1001 is what lets buildCompetitorList widen it to
    // the main group.
    endGroup_ = groupNo == 1001 ? 1001 : endGroup;
    buildCompetitorList(groupNo_, endGroup_);
    openLists(groupNo_, endGroup_);
    // EndRound and EndGroup appear in the text only when a range is wanted, and the parameters
    // below are set under the same conditions. The two must be changed together.
    QString where = endRound_ == -1 ? QStringLiteral("where m.RoundNo=:RoundNo ")
                                    : QStringLiteral("where m.RoundNo>=:RoundNo and m.RoundNo<=:EndRound ");
    where += endGroup_ == -1 ? QStringLiteral("and m.GroupNo=:GroupNo ")
                             : QStringLiteral("and m.GroupNo>=:GroupNo and m.GroupNo<=:EndGroup ");
    where += QStringLiteral("and m.Recstatus=1 and m.Comp_ID=:CompID order by m.Match_Number,m.Team_2_Number");
    Rows.clearParams();
    Rows.setParam(QStringLiteral("RoundNo"), roundNo_);
    if (endRound_ != -1)
        Rows.setParam(QStringLiteral("EndRound"), endRound_);
    Rows.setParam(QStringLiteral("GroupNo"), groupNo_);
    if (endGroup_ != -1)
        Rows.setParam(QStringLiteral("EndGroup"), endGroup_);
    Rows.setParam(QStringLiteral("CompID"), compId_);
    openRows(where);
}

// Proposes a week after the earliest game of the round before: a round that began on a Saturday
// gives the following Saturday. With no game, or no usable date, it is today.
QDate TRoundEditor::ProposedRoundDate(int compId, int afterRound)
{
    const QVariant first = db::scalar(conn_,
                                      QStringLiteral("Select m.Match_Date from Matches m where m.Comp_ID=:CompID and "
                                                     "m.RoundNo=:RoundNo order by Match_Date ASC"),
                                      {compId, afterRound});
    return first.isNull() || !first.toDate().isValid() ? QDate::currentDate() : first.toDate().addDays(7);
}

// Whole division leaves an odd competitor without a game: 9 teams give 4 games. The main group
// goes by the competition's Num_Teams, a pool by its active registrations.
int TRoundEditor::NewRoundGameCount(int compId, int groupNo)
{
    if (groupNo == -1)
        return intOf(fixtures::GetCompFieldValue(conn_, compId, QStringLiteral("Num_Teams"))) / 2;
    return intOf(
               db::scalar(conn_,
                          QStringLiteral("Select count(CompetitorID) from Competitors where Recstatus=1 and CompID=:C "
                                         "and GroupNo=:G"),
                          {compId, groupNo})) /
        2;
}

void TRoundEditor::OpenForCompetition(int compId, int afterRound, int groupNo, const QDate &roundDate)
{
    mode_ = Mode::Adding;
    prepare(compId);
    // prepare sets the captions by competitor type alone; here they follow the kind of list, so
    // doubles are captioned as teams.
    playerCaptions_ = kind_ == 2;
    roundNo_ = afterRound + 1;
    endRound_ = -1;
    groupNo_ = groupNo;
    endGroup_ = -1;
    const int games = NewRoundGameCount(compId, groupNo);
    buildCompetitorList(groupNo_, -1);
    openLists(groupNo_, -1);
    Rows.clearParams();
    // A condition no match meets gives an empty set that still has all the fields, ready for rows
    // to be appended.
    openRows(QStringLiteral("where 1=0"));
    // Keeps the hooks quiet while blank games are made. Otherwise posting would mark each row as
    // changed, and setting the teams to 0 would set off the number lookup.
    loading_ = true;
    for (int i = 1; i <= games; ++i) {
        // The id is drawn now, before anything is saved, so each row can be told apart while it is
        // edited; writeNewRound stores the game under the same id.
        const QVariant id = NextTableID(QStringLiteral("Matches"), true);
        Rows.append();
        Rows.setValue(QStringLiteral("MATCH_ID"), id.toInt());
        Rows.setValue(QStringLiteral("MATCH_NUMBER"), i);
        Rows.setValue(QStringLiteral("GROUPNO"), groupNo_);
        Rows.setValue(QStringLiteral("ROUNDNO"), roundNo_);
        Rows.setValue(QStringLiteral("TEAM_1"), 0);
        Rows.setValue(QStringLiteral("TEAM_2"), 0);
        Rows.setValue(QStringLiteral("TEAM_1_NUMBER"), 0);
        Rows.setValue(QStringLiteral("TEAM_2_NUMBER"), 0);
        Rows.setValue(QStringLiteral("GROUND_ID"), 0);
        if (defaultStart_.isValid())
            Rows.setValue(QStringLiteral("MATCH_TIME"), defaultStart_);
        Rows.setValue(QStringLiteral("MATCH_DATE"), roundDate);
        Rows.setValue(QStringLiteral("NUMBER_OF_DAYS"), 1);
        Rows.setValue(QStringLiteral("PLAYED"), QStringLiteral("F"));
        Rows.setValue(QStringLiteral("ALLOCATED"), QStringLiteral("F"));
        Rows.setValue(QStringLiteral("CHANGED"), QStringLiteral("F"));
        Rows.setValue(QStringLiteral("RECSTATUS"), 1);
        for (const char *link : {"WINNERTO", "WINNERPOS", "LOSERTO", "LOSERPOS", "TEAM1FROM", "TEAM2FROM"})
            Rows.setValue(QLatin1String(link), 0);
        Rows.post();
    }
    loading_ = false;
    Rows.first();
}

void TRoundEditor::onRowChange(const db::DataSetChange &c)
{
    // Only a user's change of a single field is of interest here, not the rows the editor fills
    // itself.
    if (loading_ || c.kind != db::DataSetChange::FieldChanged)
        return;
    const QString name = Rows.field(c.field).name.toUpper();
    if (name == QLatin1String("TEAM_1"))
        teamChanged(1);
    else if (name == QLatin1String("TEAM_2"))
        teamChanged(2);
}

// Takes the first entry with this id. An unknown id, a null number or a closed list gives 0.
int TRoundEditor::competitorNumber(int id)
{
    if (!Competitors.isOpen())
        return 0;
    const int idField = Competitors.fieldIndex(QStringLiteral("CompetitorID"));
    const int noField = Competitors.fieldIndex(QStringLiteral("CompetitorNo"));
    for (int r = 0; r < Competitors.recordCount(); ++r)
        if (!Competitors.value(r, idField).isNull() && Competitors.value(r, idField).toInt() == id)
            return intOf(Competitors.value(r, noField));
    return 0;
}

// Makes the rest of the row fit the newly picked side. Any side updates its number; side 1, as the
// home side, may also bring its own ground and start time; a bye clears both.
void TRoundEditor::teamChanged(int side)
{
    const QVariant team = Rows.value(side == 1 ? QStringLiteral("TEAM_1") : QStringLiteral("TEAM_2"));
    loading_ = true;
    Rows.setValue(side == 1 ? QStringLiteral("TEAM_1_NUMBER") : QStringLiteral("TEAM_2_NUMBER"),
                  competitorNumber(intOf(team)));
    const int id = intOf(team);
    // Only real teams have a home ground to offer: undecided (0), byes (below 0) and players are
    // passed over, as is everything when the Home_Ground_Flag is off.
    if (side == 1 && homeVenues_ && id > 0 && kind_ == 1) {
        db::readOnly(conn_, [&](db::Transaction &tr) {
            db::Query q(tr, QStringLiteral("Select Ground_ID,Start_Pref from Teams where Team_ID=:T"));
            q.setParam(0, id);
            q.open();
            if (!q.eof() && !q.isNull(0) && q.asInt(0) > 0) {
                Rows.setValue(QStringLiteral("GROUND_ID"), q.asInt(0));
                // Midnight counts as no preferred start, so the time already in the row stays.
                if (!q.isNull(1) && q.asTime(1).isValid() && q.asTime(1) != QTime(0, 0))
                    Rows.setValue(QStringLiteral("MATCH_TIME"), q.asTime(1));
            }
        });
    }
    // A bye is played nowhere and at no time. An undecided side, id 0, keeps the ground and time
    // already entered.
    if (id < 0) {
        Rows.setValue(QStringLiteral("GROUND_ID"), QVariant());
        Rows.setValue(QStringLiteral("MATCH_TIME"), QVariant());
    }
    // Has to be off again before the user's edit is posted, or the post hook would not mark the
    // row as changed.
    loading_ = false;
}

// Returns the words for the first broken rule, or an empty text when all rows may be saved. A new
// round needs both sides chosen in each game; when editing, only changed games that are not
// removed are checked.
QString TRoundEditor::ValidateRows()
{
    const auto f = [this](const char *name) { return Rows.fieldIndex(QLatin1String(name)); };
    const int t1 = f("TEAM_1"), t2 = f("TEAM_2"), changed = f("CHANGED"), rec = f("RECSTATUS"), date = f("MATCH_DATE");
    // A side counts as known when it is in the list with a name. Undecided is listed there, so an
    // edited game may keep it, while a null side is refused.
    const auto known = [this](const QVariant &team) {
        if (team.isNull())
            return false;
        const int idField = Competitors.fieldIndex(QStringLiteral("CompetitorID"));
        for (int r = 0; r < Competitors.recordCount(); ++r)
            if (Competitors.value(r, idField).toInt() == team.toInt())
                return !Competitors.value(r, Competitors.fieldIndex(QStringLiteral("CompetitorName")))
                            .toString()
                            .isEmpty();
        return false;
    };
    for (int r = 0; r < Rows.recordCount(); ++r) {
        const QVariant a = Rows.value(r, t1), b = Rows.value(r, t2);
        if (mode_ == Mode::Adding && (intOf(a) == 0 || intOf(b) == 0))
            return BothTeams;
        if (Rows.value(r, changed).toString() != QLatin1String("T") || intOf(Rows.value(r, rec)) == -1)
            continue;
        if (!known(a) || !known(b))
            return BothTeams;
        // Undecided against undecided passes, as 0 is exempt; any other id on both sides is
        // refused, two equal byes included.
        if (intOf(a) == intOf(b) && intOf(a) != 0)
            return QStringLiteral("The team is playing itself in this game, please correct this before saving.");
        if (Rows.value(r, date).isNull())
            return QStringLiteral("This game must have a date, please correct this before saving.");
    }
    return {};
}

void TRoundEditor::updateEndTimes(db::Transaction &tr)
{
    UpdateCompMatchEndTimes(tr, compId_);
}

// Walks all rows and picks for each one of four ways: skip, insert and then fill, mark as removed,
// or update under guard. It runs inside Save's transaction, so an exception at any row takes back
// the earlier ones too.
bool TRoundEditor::writeEdits(db::Transaction &tr)
{
    const auto f = [this](const char *name) { return Rows.fieldIndex(QLatin1String(name)); };
    // Gives a new game only its identity and first values; the update further down fills in teams,
    // venue and the rest, as for an edited game.
    db::Query ins(tr, QStringLiteral("Insert into Matches (Match_ID,Comp_ID,Season_ID,RoundNo,GroupNo,Match_Date,"
                                     "ResultDesc1,ResultDesc2,Played,RecStatus) values (:ID,:C,:S,:R,:G,:D,"
                                     "'Unplayed','Unplayed','F',1)"));
    db::Query remove(tr, QStringLiteral("Update Matches set Recstatus=-1 where Match_ID=:ID"));
    // A game read from the database is written only while it still holds,
    // in each column written, what was read.
    QString unchanged;
    // "Is not distinct from" treats two nulls as equal. With a plain "=" a game with any empty
    // column, such as Date2, would never match and each save of it would be taken for a conflict.
    for (int i = 0; i < WrittenFields.size(); ++i)
        unchanged += QStringLiteral(" and %1 is not distinct from :O%2").arg(WrittenFields[i]).arg(i);
    db::Query upd(tr, QStringLiteral(
                          "Update Matches set Team_1=:T1,Team_2=:T2,Team_1_Number=:N1,Team_2_Number=:N2,RoundNo=:R,"
                          "Ground_ID=:G,Match_Time=:MT,Match_Type_ID=:MTY,Match_Date=:MD,Allocated=:A,"
                          "Number_of_Days=:ND,Date2=:D2,Date3=:D3,Date4=:D4 where Match_ID=:ID"));
    db::Query guarded(tr, upd.sql() + unchanged);
    for (int r = 0; r < Rows.recordCount(); ++r) {
        const int id = Rows.value(r, f("MATCH_ID")).toInt();
        const bool isNew = added_.contains(id);
        const bool removed = intOf(Rows.value(r, f("RECSTATUS"))) == -1;
        // Added and removed again before saving: the database has never seen this game, so there
        // is nothing to write.
        if (isNew && removed)
            continue;
        // A new game is recognised by added_, not by its mark, so one the user never touched after
        // adding it is still inserted.
        if (isNew) {
            ins.setParams({id, compId_, addedSeason_.value(id), Rows.value(r, f("ROUNDNO")),
                           Rows.value(r, f("GROUPNO")), Rows.value(r, f("MATCH_DATE"))});
            ins.execute();
        } else if (Rows.value(r, f("CHANGED")).toString() != QLatin1String("T")) {
            continue;
        }
        if (removed) {
            remove.setParam(0, id);
            db::executeWrite(remove, QStringLiteral("MATCHES"));
            continue;
        }
        const QVariant t1 = Rows.value(r, f("TEAM_1")), t2 = Rows.value(r, f("TEAM_2"));
        const bool bye = intOf(t1) < 0 || intOf(t2) < 0;
        QVariant ground, time;
        QString allocated;
        // For a bye, ground and time stay null whatever the row shows, and the game counts as
        // allocated because nothing is left to assign.
        if (bye) {
            allocated = QStringLiteral("T");
        } else {
            const int g = intOf(Rows.value(r, f("GROUND_ID")));
            ground = g == 0 ? QVariant() : QVariant(g);
            const QVariant rowTime = Rows.value(r, f("MATCH_TIME"));
            // An empty time is stored as midnight, which the next step reads as not yet set.
            // Ground 12 at 14:30 is allocated "T"; ground 12 without a time is stored with 00:00
            // and "F".
            time = rowTime.isNull() ? QVariant(QTime(0, 0)) : (hasTime(rowTime) ? rowTime : QVariant());
            if (time.isNull())
                allocated = QStringLiteral("F");
            else
                allocated = g != 0 && time.toTime() != QTime(0, 0) ? QStringLiteral("T") : QStringLiteral("F");
        }
        const int type = intOf(Rows.value(r, f("MATCH_TYPE_ID")));
        // The order must follow the placeholders of the update, with the id last. For the guarded
        // form the 14 remembered values come after these 15, in the order of WrittenFields.
        QVariantList params{t1, t2, Rows.value(r, f("TEAM_1_NUMBER")), Rows.value(r, f("TEAM_2_NUMBER")),
                            Rows.value(r, f("ROUNDNO")), ground, time, type == 0 ? QVariant() : QVariant(type),
                            Rows.value(r, f("MATCH_DATE")), allocated, Rows.value(r, f("NUMBER_OF_DAYS")),
                            Rows.value(r, f("DATE2")), Rows.value(r, f("DATE3")), Rows.value(r, f("DATE4")), id};
        if (isNew) {
            upd.setParams(params);
            // The row was inserted a moment ago in this same transaction, so anything but exactly
            // one updated row means the game is not there as expected.
            if (db::executeWrite(upd, QStringLiteral("MATCHES")) != 1)
                throw db::RecordChangedError(QStringLiteral("MATCHES"));
        } else {
            // Another user changed the game since it was read, or removed it: nothing is written.
            params << read_.value(id);
            guarded.setParams(params);
            db::executeGuardedWrite(guarded, QStringLiteral("MATCHES"));
        }
    }
    // Comes after all rows, since dates and times may have changed in any of them.
    updateEndTimes(tr);
    // An edit can move a game to another round, so the main group's number of rounds is taken anew
    // from its matches.
    if (groupNo_ == -1) {
        db::Query rounds(tr, QStringLiteral("Update Comp c Set c.Num_Rounds=(Select Max(RoundNo) from Matches m where "
                                            "m.Comp_ID=c.Comp_ID and GroupNo=-1) where c.Comp_ID=:CID"));
        rounds.setParam(0, compId_);
        rounds.execute();
    }
    // Neither the insert nor the update gives an added game a match number; renumbering does.
    if (!added_.isEmpty())
        RenumberMatches(tr, compId_);
    return true;
}

// Inserts the round at roundNo_ within its group. Adding after round 3 moves rounds 4, 5 and so on
// to 5, 6 and so on, and the new games become round 4. The move has to come first, or the new
// games would be moved along with the old.
bool TRoundEditor::writeNewRound(db::Transaction &tr)
{
    const int r0 = roundNo_, g = groupNo_;
    // The later rounds move up one number; their unplayed games a week later.
    db::Query move(tr, QStringLiteral("Update Matches Set RoundNo=RoundNo+1 where RoundNo>=:R and Comp_ID=:C and "
                                      "GroupNo=:G and Recstatus=1"));
    move.setParams({r0, compId_, g});
    move.execute();
    // The count of rounds is kept on the competition for style 1 and on the group for style 3;
    // other styles have none raised here.
    if (compStyle_ == 1) {
        db::Query q(tr, QStringLiteral("Update Comp Set Num_Rounds=Coalesce(Num_Rounds,0)+1 where Comp_ID=:C"));
        q.setParam(0, compId_);
        q.execute();
    } else if (compStyle_ == 3) {
        db::Query q(tr, QStringLiteral("Update CompGroups Set NumRounds=Coalesce(NumRounds,0)+1 where CompID=:C and "
                                       "GroupNo=:G"));
        q.setParams({compId_, g});
        q.execute();
    }
    db::Query maxNo(tr, QStringLiteral("Select Max(Match_Number) from Matches where RoundNo=:R and Comp_ID=:C and "
                                       "GroupNo=:G"));
    maxNo.setParams({r0 + 1, compId_, g});
    maxNo.open();
    // Starts above the highest number of the round that followed, now r0+1. If that ends at 12,
    // the new games begin with 13; if there is none, with 1. The final renumbering replaces these.
    int number = (maxNo.eof() || maxNo.isNull(0) ? 0 : maxNo.asInt(0)) + 1;
    // Played games keep the day they were played on, and undated ones have nothing to move. The
    // new games are not stored yet, so their dates are not shifted.
    db::Query later(tr, QStringLiteral("Update Matches Set Match_Date=Match_Date+7 where Comp_ID=:C and RoundNo>=:R and "
                                       "GroupNo=:G and Recstatus=1 and Coalesce(Played,'F')<>'T' and Match_Date is not "
                                       "null"));
    later.setParams({compId_, r0, g});
    later.execute();
    db::Query season(tr, QStringLiteral("Select Season_ID_New from Comp where Comp_ID=:C"));
    season.setParam(0, compId_);
    season.open();
    const QVariant seasonId = season.eof() ? QVariant() : season.asVariant(0);
    db::Query ins(tr, QStringLiteral(
                          "Insert into Matches (Match_ID,Match_Number,RoundNo,GroupNo,Season_ID,Comp_ID,ResultDesc1,"
                          "ResultDesc2,Team_1,Team_2,Team_1_Number,Team_2_Number,Ground_ID,Match_Time,Match_Date,"
                          "Match_Type_ID,Played,Imported,Include_In_Stats,Allocated,Locked,Number_of_Days,Recstatus) "
                          "values (:ID,:N,:R,:G,:S,:C,'Unplayed','Unplayed',:T1,:T2,:N1,:N2,:GR,:MT,:MD,:MTY,'F','F',"
                          "'T',:A,'F',1,1)"));
    const auto f = [this](const char *name) { return Rows.fieldIndex(QLatin1String(name)); };
    for (int r = 0; r < Rows.recordCount(); ++r) {
        const int t1 = intOf(Rows.value(r, f("TEAM_1"))), t2 = intOf(Rows.value(r, f("TEAM_2")));
        QVariant ground, time;
        // Unlike in writeEdits, a missing time stays null instead of becoming midnight. A bye,
        // with an id below 0, gets neither ground nor time.
        if (t1 >= 0 && t2 >= 0) {
            const int gr = intOf(Rows.value(r, f("GROUND_ID")));
            ground = gr == 0 ? QVariant() : QVariant(gr);
            if (hasTime(Rows.value(r, f("MATCH_TIME"))))
                time = Rows.value(r, f("MATCH_TIME"));
        }
        const QVariant date = Rows.value(r, f("MATCH_DATE")).isNull() ? QVariant(QDate::currentDate())
                                                                      : Rows.value(r, f("MATCH_DATE"));
        const int type = intOf(Rows.value(r, f("MATCH_TYPE_ID")));
        // The numbers are looked up afresh from the list instead of being taken from the row, so
        // they always belong to the teams stored here.
        ins.setParams({Rows.value(r, f("MATCH_ID")), number++, r0, g, seasonId, compId_, t1, t2,
                       competitorNumber(t1), competitorNumber(t2), ground, time, date,
                       type == 0 ? QVariant() : QVariant(type),
                       intOf(ground) > 0 && !time.isNull() ? QStringLiteral("T") : QStringLiteral("F")});
        ins.execute();
    }
    // Numbers from the round that followed would repeat those of the moved rounds.
    RenumberMatches(tr, compId_);
    updateEndTimes(tr);
    return true;
}

bool TRoundEditor::Save()
{
    // An edit still open is posted first; only then does it carry the changed mark that validation
    // and writing go by.
    if (Rows.state() != db::DataSetState::Browse && Rows.isOpen())
        Rows.post();
    // The broken rule is shown in an error box of its own words.
    if (const QString problem = ValidateRows(); !problem.isEmpty())
        throw NamedFailure(QString(), problem);
    // Names the action for the error box when the write fails.
    const QString what = mode_ == Mode::Adding ? QStringLiteral("updating match data")
                                               : QStringLiteral("updating fixture changes");
    try {
        db::inAction(conn_, [&](db::Transaction &tr) {
            if (mode_ == Mode::Adding)
                writeNewRound(tr);
            else
                writeEdits(tr);
        });
    } catch (const std::exception &e) {
        // Another user changed a game since it was read: nothing was saved.
        // Reload shows the games as they are now; otherwise the edits stay.
        if (IsRecordChanged(e)) {
            if (AskReloadChangedRecord())
                ReloadRows();
            return false;
        }
        throw NamedFailure(what, FailureMessage(e));
    }
    // From here on the added games are stored ones; left in added_, a further save would insert
    // them a second time.
    added_.clear();
    addedSeason_.clear();
    gamesAdded_ = false;
    return true;
}

bool TRoundEditor::AddGame()
{
    if (mode_ != Mode::Editing)
        return false;
    const bool hasRow = Rows.recNo() > 0;
    // The new game joins the group, round and date of the focused row, which matters when several
    // rounds are shown. All of it is read before the append, because that moves the focus to the
    // new row.
    const int group = hasRow ? intOf(rowValue(QStringLiteral("GROUPNO"))) : groupNo_;
    const int round = hasRow ? intOf(rowValue(QStringLiteral("ROUNDNO"))) : roundNo_;
    const QVariant date = hasRow ? rowValue(QStringLiteral("MATCH_DATE")) : QVariant();
    const QString question =
        (group == -1 ? QStringLiteral("Add a new game to round %1").arg(round)
                     : QStringLiteral("Add a new game to pool %1 round %2").arg(group).arg(round)) +
        QStringLiteral("?");
    if (!ui::dialogs().confirm(question))
        return false;
    int season = 0;
    if (hasRow) {
        const int selected = intOf(rowValue(QStringLiteral("MATCH_ID")));
        // A focused game that was itself just added has no stored season to look up, so its
        // remembered one is passed on. With no row at all the season stays 0.
        season = added_.contains(selected)
                     ? addedSeason_.value(selected)
                     : intOf(db::scalar(conn_, QStringLiteral("Select Season_ID from Matches where Match_ID=:ID"),
                                        {selected}));
    }
    const QVariant id = NextTableID(QStringLiteral("MATCHES"), true);
    loading_ = true;
    Rows.append();
    const QList<std::pair<const char *, QVariant>> values = {
        {"MATCH_ID", id.toInt()}, {"GROUPNO", group}, {"ROUNDNO", round}, {"MATCH_DATE", date},
        {"TEAM_1", 0}, {"TEAM_2", 0}, {"TEAM_1_NUMBER", 0}, {"TEAM_2_NUMBER", 0}, {"NUMBER_OF_DAYS", 1},
        {"PLAYED", QStringLiteral("F")}, {"ALLOCATED", QStringLiteral("F")}, {"CHANGED", QStringLiteral("F")},
        {"RECSTATUS", 1}, {"WINNERTO", 0}, {"WINNERPOS", 0}, {"LOSERTO", 0}, {"LOSERPOS", 0}, {"TEAM1FROM", 0},
        {"TEAM2FROM", 0}};
    QVariantList snapshot;
    for (const auto &[name, value] : values)
        Rows.setValue(QLatin1String(name), value);
    // Holds every field in the order of Rows, the mark "F" included, because loadStored puts the
    // values back by position when the new game is undone.
    for (int i = 0; i < Rows.fieldCount(); ++i)
        snapshot << Rows.value(i);
    Rows.post();
    loading_ = false;
    added_.insert(id.toInt(), snapshot);
    addedSeason_.insert(id.toInt(), season);
    gamesAdded_ = true;
    return true;
}

// Only marks the row; the game leaves the database when Save runs, and until then UndoRow can
// bring it back. False means the user declined or there was no game to remove.
bool TRoundEditor::RemoveGame()
{
    if (mode_ != Mode::Editing || Rows.recNo() < 1)
        return false;
    if (rowValue(QStringLiteral("PLAYED")).toString() == QLatin1String("T"))
        throw EPYCException(ui::applyTerminology(
            QStringLiteral("You cannot a remove a played game, please undo the result from Full Match Entry before "
                           "attempting to delete")));
    bool linked = false;
    // Four of the six link fields are enough to ask about: the other two only give a position
    // within the linked game.
    for (const char *link : {"WINNERTO", "LOSERTO", "TEAM1FROM", "TEAM2FROM"})
        linked = linked || intOf(rowValue(QLatin1String(link))) >= 1;
    if (linked && !ui::dialogs().confirm(
                      QStringLiteral("This game has links to other games, removing it will break these links, do "
                                     "you wish to proceed?")))
        return false;
    const auto name = [this](const char *field) {
        const int id = intOf(rowValue(QLatin1String(field)));
        const int idField = Competitors.fieldIndex(QStringLiteral("CompetitorID"));
        for (int r = 0; r < Competitors.recordCount(); ++r)
            if (intOf(Competitors.value(r, idField)) == id)
                return Competitors.value(r, Competitors.fieldIndex(QStringLiteral("CompetitorName"))).toString();
        return QString();
    };
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to remove the game between %1 and %2?")
                                   .arg(name("TEAM_1"), name("TEAM_2"))))
        return false;
    Rows.edit();
    // Posted with the hooks active, so the row is also marked as changed. writeEdits skips stored
    // rows without that mark before it looks at the removal.
    Rows.setValue(QStringLiteral("RECSTATUS"), -1);
    Rows.post();
    return true;
}

bool TRoundEditor::CanSwitchTeams() const
{
    return Rows.isOpen() && Rows.recNo() > 0 && Rows.value(QStringLiteral("PLAYED")).toString() != QLatin1String("T");
}

void TRoundEditor::SwitchTeams()
{
    if (!CanSwitchTeams())
        return;
    // All four values are read before the first is set, since each assignment overwrites one that
    // is still needed.
    const QVariant t1 = rowValue(QStringLiteral("TEAM_1")), t2 = rowValue(QStringLiteral("TEAM_2"));
    const QVariant n1 = rowValue(QStringLiteral("TEAM_1_NUMBER")), n2 = rowValue(QStringLiteral("TEAM_2_NUMBER"));
    Rows.edit();
    // Setting a team sets off teamChanged, which fills in a number and, for side 1, possibly the
    // home ground of the new home team. The numbers are therefore set after their team, so the
    // swapped ones stand.
    Rows.setValue(QStringLiteral("TEAM_1"), t2);
    Rows.setValue(QStringLiteral("TEAM_1_NUMBER"), n2);
    Rows.setValue(QStringLiteral("TEAM_2"), t1);
    Rows.setValue(QStringLiteral("TEAM_2_NUMBER"), n1);
    Rows.post();
}

// Stores null rather than 0; intOf reads both as no ground when the game is saved.
void TRoundEditor::ClearVenue()
{
    if (Rows.recNo() < 1)
        return;
    Rows.edit();
    Rows.setValue(QStringLiteral("GROUND_ID"), QVariant());
    Rows.post();
}

void TRoundEditor::SetDate(const QDate &date)
{
    if (Rows.recNo() < 1 || !date.isValid())
        return;
    Rows.edit();
    Rows.setValue(QStringLiteral("MATCH_DATE"), date);
    Rows.post();
}

bool TRoundEditor::CanUndoRow() const
{
    return Rows.isOpen() && Rows.recNo() > 0 && Rows.value(QStringLiteral("CHANGED")).toString() == QLatin1String("T");
}

// Puts a row back to what it was before editing: an added game to its snapshot, a stored one to
// what the database holds now. That can include changes another user has saved since. If the
// stored game is gone, the row is left as it is.
void TRoundEditor::loadStored(int matchId)
{
    QVariantList values;
    if (added_.contains(matchId)) {
        values = added_.value(matchId);
    } else {
        const bool found = db::readOnly(conn_, [&](db::Transaction &tr) {
            db::Query q(tr, RowSelect + QStringLiteral("where m.Match_ID=:ID"));
            q.setParam(0, matchId);
            q.open();
            if (q.eof())
                return false;
            for (int i = 0; i < q.fieldCount(); ++i)
                values << q.asVariant(i);
            // The game as stored now is what a save writes over from here on.
            QVariantList read;
            for (const QString &f : WrittenFields)
                read << q.asVariant(f);
            // Without this the guard would go on comparing with the values of the first reading,
            // and a later edit of this row would be refused although the user has seen the newer
            // ones.
            read_.insert(matchId, read);
            return true;
        });
        if (!found)
            return;
    }
    loading_ = true;
    Rows.edit();
    // Both sources use the field order of Rows. RECSTATUS is among the values, so undoing also
    // brings back a game marked as removed.
    for (int i = 0; i < values.size() && i < Rows.fieldCount(); ++i)
        Rows.setValue(i, values[i]);
    // The post hook would set the mark to "T" again, which is why loading_ is still on for the
    // post below.
    Rows.setValue(QStringLiteral("CHANGED"), QStringLiteral("F"));
    Rows.post();
    loading_ = false;
}

void TRoundEditor::UndoRow()
{
    if (Rows.recNo() < 1)
        return;
    loadStored(intOf(rowValue(QStringLiteral("MATCH_ID"))));
}

void TRoundEditor::UndoAll()
{
    const int keep = Rows.recNo();
    const int changed = Rows.fieldIndex(QStringLiteral("CHANGED"));
    for (int r = 0; r < Rows.recordCount(); ++r)
        if (Rows.value(r, changed).toString() == QLatin1String("T")) {
            // Record numbers count from 1 and row indexes from 0. UndoRow works on the focused
            // row, so the focus is moved to each changed one and put back at the end.
            Rows.setRecNo(r + 1);
            UndoRow();
        }
    if (keep > 0 && keep <= Rows.recordCount())
        Rows.setRecNo(keep);
}

// Counts marked rows, removed games included. A game that was added but not touched since carries
// "F" and is not counted.
int TRoundEditor::ChangedCount() const
{
    if (!Rows.isOpen())
        return 0;
    const int changed = Rows.fieldIndex(QStringLiteral("CHANGED"));
    int n = 0;
    for (int r = 0; r < Rows.recordCount(); ++r)
        n += Rows.value(r, changed).toString() == QLatin1String("T") ? 1 : 0;
    return n;
}

// An empty text means the window may close without asking: nothing is marked as changed, or a new
// round is being built, which has no stored games to lose.
QString TRoundEditor::CancelQuestion() const
{
    const int n = ChangedCount();
    if (mode_ != Mode::Editing || n == 0)
        return {};
    return QStringLiteral("You have edited %1. Do you wish to abandon these changes?")
        .arg(sys::countOf(n, QStringLiteral("matches")));
}

void TRoundEditor::CancelChanges()
{
    if (Rows.isOpen()) {
        // An edit still open has to be given up before the cached ones can be dropped as a whole.
        if (Rows.state() != db::DataSetState::Browse)
            Rows.cancel();
        // Taking back cached edits changes rows, and the hooks must not treat that as input by the
        // user.
        loading_ = true;
        Rows.cancelUpdates();
        loading_ = false;
    }
    added_.clear();
    addedSeason_.clear();
    gamesAdded_ = false;
}

} // namespace pennant::results
