/*
 * Imports the result of one basketball or baseball game from an XML file into the match database.
 * An entry point parses the file first, then writes the game inside one transaction, so a game
 * that fails halfway leaves no rows behind. Identification has to come first, because the match,
 * competition and team ids it stores are used by the later steps. Players are written before
 * actions and box scores, since those find their member through the scoring id or shirt number
 * stored with the player. Once the transaction is committed, the owed statistics are rebuilt, the
 * XML file is stamped and the log gets its footer.
 */
#include "import/XmlGameImport.h"

#include "core/DateHelpers.h"
#include "core/Logs.h"
#include "fixtures/KnockoutProgression.h"
#include "import/XmlGameFile.h"
#include "import/XmlGameReaders.h"
#include "import/XmlGameRules.h"
#include "ladders/MatchLadderPoints.h"
#include "ladders/OwedStatRebuilds.h"
#include "ladders/StatsModule.h"
#include "members/MemberRecord.h"
#include "results/Lineups.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Run.h>
#include <platform/db/StatementCache.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include "platform/db/UpperCase.h"

#include <QDir>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QFileInfo>

#include <optional>
#include <stdexcept>

namespace pennant::import {

namespace {

// ------------------------------------------------------------------ statements

// The import's statements are those of its run (db::Run), each prepared once
// for the whole game: its players, periods and actions run the same few texts.

// "Stat1=?, ..." style lists of a column map, with the values in the same order.
struct ColumnList
{
    // Both texts begin with a comma, so they can be put straight after a statement's fixed columns
    // and marks, and an empty map adds nothing. Columns 3 and 21 give ",Stat3,Stat21" and ",?,?".
    QString names, marks;
    QVariantList values;
};

ColumnList Columns(const StatColumns &columns)
{
    ColumnList list;
    // Room for ",Stat" and up to three digits per name, and for ",?" per mark; this only saves
    // reallocations, and longer names still fit.
    list.names.reserve(columns.size() * 8);
    list.marks.reserve(columns.size() * 2);
    list.values.reserve(columns.size());
    // One loop fills the three lists, so the n-th name, mark and value belong together whatever
    // order the map iterates in.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        list.names += QLatin1String(",Stat");
        list.names += QString::number(it.key());
        list.marks += QStringLiteral(",?");
        list.values << it.value();
    }
    return list;
}

// ------------------------------------------------------------------ logs

class ImportLog
{
public:
    // An empty file name turns the log off: line() then returns at once and enabled() is false.
    explicit ImportLog(const QString &fileName) : m_file(fileName) {}
    void line(const QString &text, bool stamp = false) const
    {
        if (m_file.isEmpty())
            return;
        // Most log lines are written inside the import's transaction. An exception let out here
        // would undo the whole game because of a log file, so it ends as a warning.
        try {
            AppendToLog(m_file, text, stamp);
        } catch (const std::exception &e) {
            qWarning("The import log %s cannot be written: %s", qPrintable(m_file), e.what());
        }
    }
    bool enabled() const { return !m_file.isEmpty(); }

private:
    QString m_file;
};

QString FileText(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

// The stamp goes in after the commit; a stamp that cannot be written is
// logged and does not fail the import.
void Stamp(const QString &fileName, const QString &type, const ImportLog &log)
{
    // The game is already committed at this point, so the caller goes on to its footer and still
    // reports success after a caught error.
    try {
        XmlAppend(fileName, ImportStampText(QDateTime::currentDateTime(), type), 1);
    } catch (const XmlGameError &e) {
        log.line(QStringLiteral("The import stamp of %1 was not written: %2").arg(FileText(fileName), e.message()));
        qWarning("%s", e.what());
    }
}

// The ladder and statistics bookkeeping after a result, inside the import.
void ResultBookkeeping(db::Run &run, TStatsModule &stats, int matchId, int compId, int groupNo, int team1, int team2,
                       bool currentOnly)
{
    // The match must already have its score, winner and Played='T' when this runs, because the
    // last-round updates below count played matches only.
    stats.UpdateResultDescriptions(run, matchId);
    fixtures::AdvanceKnockoutTeams(run, matchId);
    fixtures::SetTournamentFinishPositions(run, matchId);
    stats.UpdateTeamSeasonStats(run, team1, team2, compId);
    RecalcMatchLadderPoints(run, matchId);
    // The text is inserted directly after "where" and so has to bring its own closing "and". With
    // currentOnly the condition reads "where m.Recstatus=1 and m.Comp_ID=...", without it "where
    // m.Comp_ID=...".
    const QString current = currentOnly ? QStringLiteral(" m.Recstatus=1 and") : QString();
    // The round is computed anew from the matches instead of being raised, so repeating an import
    // gives the same value. The subselect yields null when no match qualifies.
    db::exec(run,
             QStringLiteral("Update Comp c Set c.Last_Round_Played=(Select max(m.Roundno) from matches m where%1"
                            " m.Comp_ID=c.Comp_ID and m.Played='T') where c.Comp_ID=?")
                 .arg(current),
             {compId});
    // The same figure for one group. Both the competition and the group number are compared, so
    // matches of an equally numbered group in another competition do not count.
    db::exec(run,
             QStringLiteral("Update CompGroups c Set LastRoundPlayed=(Select max(m.Roundno) from matches m where%1"
                            " m.GroupNo=c.GroupNo and m.Comp_ID=c.CompID and m.Played='T') where c.CompID=? and"
                            " c.GroupNo=?")
                 .arg(current),
             {compId, groupNo});
}

// ------------------------------------------------------------------ basketball

class BasketballImport
{
public:
    // The run, the game and the logs are held by reference and must outlive this object. Whether
    // the file comes from Tallyboard is settled once here, and many later steps branch on it.
    BasketballImport(db::Run &run, const BasketballGame &game, const QString &fileName, const ImportLog &log,
                     const ImportLog &addedLog, bool playByPlayOnly)
        : run(run), tr(run.tr), game(game), fileName(fileName), log(log), addedLog(addedLog),
          playByPlayOnly(playByPlayOnly),
          tally(game.source == LiveSource::Tallyboard)
    {
    }

    // False (logged) when the match is not one of the competition.
    bool identify();
    // Everything else; true when the game counts as imported.
    bool importGame(TStatsModule &stats);

    db::Run &run;
    db::Transaction &tr;
    const BasketballGame &game;
    QString fileName;
    const ImportLog &log, &addedLog;
    // Starts as the caller's request. identify() may raise it to true for a match that already has
    // its result, so the caller reads it back after the import.
    bool playByPlayOnly;
    bool tally;

    int matchId = 0, compId = 0, groupNo = 0;
    QDate matchDate;
    // Indexed by side, 1 or 2, so the side numbers of the file can be used without a shift.
    // identify() fills it from the match row, and team() may replace an id with the one the file
    // leads to.
    int teamIds[3] = {0, 0, 0};
    QString teamNames[3];
    // Filled by boxTotals() and written to the match at the end of boxScore(); a side without
    // totals keeps 0.
    int scores[3] = {0, 0, 0};
    // Team ids, not side numbers; 0 means that the file named no such winner. team() sets them in
    // a full import only.
    int forfeitWinner = 0, defaultWinner = 0;
    QString stampType;
    // The key in use is the team id, and a team whose row has no club is held as -1.
    QHash<int, int> clubOf;           // side -> its club, as read
    // No value means not read yet, which is different from 0, a competition without a season.
    std::optional<int> seasonOfComp;  // the competition's season, as read

private:
    void officials();
    void gameDescription();
    void team(const LiveTeam &team);
    void player(const LiveTeam &team, int teamId, const LivePlayer &p);
    int createMember(int teamId, const LivePlayer &p, int clubId, int seasonId);
    void markMemberSeason(int memberId, int clubId, int seasonId);
    void playtracePlayByPlay();
    void tallyboardPlayByPlay();
    void scoreboard();
    void boxScore();
    void boxPlayer(int teamId, const BoxPlayer &p);
    void boxTotals(int side, const BoxTotals &t);
    // The current registration's member of a box-score scoring id and side (0: none).
    int boxMember(const QString &scoringId, int teamId);
    // Empty until the first call of boxMember(), so that a competition without scoring ids is also
    // read just once.
    std::optional<QHash<QPair<QString, int>, int>> boxMembers;
    void forfeitResult();
};

bool BasketballImport::identify()
{
    matchId = game.matchId;
    // The match row once: its group, competition, sides and import state,
    // and its competition's season.
    db::Query match(tr, QStringLiteral("Select m.GroupNo, m.Comp_ID, m.Team_1, m.Team_2, m.Imported2, m.Played,"
                                       " c.Season_ID_New from Matches m left join Comp c on c.Comp_ID=m.Comp_ID"
                                       " where m.Match_ID=?"));
    match.setParams({matchId});
    match.open();
    const bool found = !match.eof();
    // Without a match row the ids fall back to 0 and the flags to false, and the check further
    // down then rejects the file.
    groupNo = found ? match.asVariant(0).toInt() : 0;
    const bool hasComp = found && !match.isNull(1);
    const int matchComp = hasComp ? match.asVariant(1).toInt() : 0;
    compId = matchComp;
    teamIds[1] = found ? match.asVariant(2).toInt() : 0;
    teamIds[2] = found ? match.asVariant(3).toInt() : 0;
    const bool imported = found && match.asString(4) == QLatin1String("T");
    const bool played = found && match.asString(5) == QLatin1String("T");
    const int matchSeason = found && !match.isNull(6) ? match.asVariant(6).toInt() : 0;
    match.close();
    // A competition id in the file is looked up as an online id. Files from the other source may
    // carry the local Comp_ID instead, so a failed lookup is tried again that way. Without an id
    // in the file, the match's own competition is taken and the comparison below holds by itself.
    if (game.compOnlineId > 0) {
        compId = db::scalarInt(run, QStringLiteral("Select Comp_ID from Comp where OnlineID=?"), {game.compOnlineId});
        if (compId == 0 && !tally)
            compId = db::scalarInt(run, QStringLiteral("Select Comp_ID from Comp where Comp_ID=?"), {game.compOnlineId});
    }
    // Used later as the registration date of new members and in the log of added players.
    matchDate = ParseDateText(game.matchDate);
    // The match must be one of the competition (its row, read above, the
    // only one of its id).
    if (!hasComp || matchComp != compId) {
        // The separate test of hasComp is needed: a match without a competition has matchComp 0,
        // and a lookup that finds nothing also gives 0, so the two would otherwise pass as equal.
        log.line(QStringLiteral("Import of file %1 cancelled because of invalid match id -%2")
                     .arg(FileText(fileName))
                     .arg(matchId),
                 true);
        return false;
    }
    // Such a match already has its result. Its scores, player rows and statistics are left alone,
    // and just the actions and scoring ids are taken from the file. One flag without the other
    // still means a full import.
    if (imported && played)
        playByPlayOnly = true;
    // The competition is the match's own from here on.
    seasonOfComp = matchSeason;
    return true;
}

// Needs a successful identify() first. A full import counts when the game is forfeited or has a
// box score; a play-by-play import counts in any case. On false the caller has the transaction
// undone, including whatever was written up to then.
bool BasketballImport::importGame(TStatsModule &stats)
{
    if (tally && !playByPlayOnly)
        officials();
    log.line(QStringLiteral("Beginning Import of file %1%2")
                 .arg(FileText(fileName), playByPlayOnly ? QStringLiteral(" - doing play by play only") : QString()),
             true);
    log.line(QString());
    gameDescription();
    // The teams come before actions and box score, because team() settles the team ids and stores
    // the scoring ids that those parts look up.
    for (const LiveTeam &t : game.teams)
        team(t);

    bool result = false;
    // A forfeit has no play to import, so actions, scoreboard and box score are passed over and
    // forfeitResult() supplies the score below.
    if (game.forfeited()) {
        result = true;
        stampType = QStringLiteral("full game");
    } else {
        if (game.hasPlayByPlay) {
            if (tally)
                tallyboardPlayByPlay();
            else
                playtracePlayByPlay();
        }
        if (!playByPlayOnly) {
            // The scoreboard goes first. Both parts write period rows of TeamStat, so where both
            // carry a score for the same period, the one from the box score stays.
            if (game.hasScoreboard)
                scoreboard();
            // A scoreboard or a list of actions alone does not make a full import; the result
            // stays false without this element.
            if (game.hasBoxScore) {
                boxScore();
                result = true;
                stampType = QStringLiteral("full game");
            }
        }
    }
    // Comes after the branches above so that it also replaces the "full game" stamp of a forfeited
    // match whose result was imported before.
    if (playByPlayOnly) {
        result = true;
        stampType = QStringLiteral("play by play only");
    }
    // The order matters: the forfeit score first, then the played flag, and last the bookkeeping
    // that derives ladders and rounds from the match.
    if (!playByPlayOnly && result) {
        if (game.forfeited())
            forfeitResult();
        db::exec(run, QStringLiteral("Update Matches Set Played='T',Imported2='T' where Match_ID=?"), {matchId});
        ResultBookkeeping(run, stats, matchId, compId, groupNo, teamIds[1], teamIds[2], false);
    }
    return result;
}

void BasketballImport::officials()
{
    // Only the officials this file carries (style 1) are replaced.
    db::exec(run, QStringLiteral("Delete from MatchUmpires where MatchID=? and UmpireStyle=1"), {matchId});
    for (const LiveOfficial &o : game.officials) {
        // An official whose online id is unknown here is skipped; unlike players, officials are
        // not created.
        const int member = db::scalarInt(run, QStringLiteral("Select Player_ID from Playraw where OnlineID=?"), {o.onlineId});
        if (member <= 0)
            continue;
        // An official without a details row gives an invalid variant, which is stored as type 0
        // below.
        const QVariant type = db::scalar(run, QStringLiteral("Select UmpireType from Umpiredetails where UmpireID=?"), {member});
        db::exec(run,
                 QStringLiteral("Update or Insert into MatchUmpires(MatchID,UmpireStyle,UmpireNo,UmpireID,TeamID,ClubID,"
                                "UmpireType,Payrate) Values(?,1,?,?,-99,-99,?,0)"),
                 {matchId, o.number, member, type.isValid() ? type : QVariant(0)});
    }
}

void BasketballImport::gameDescription()
{
    // The text is wanted by the log alone, so the query is saved when there is none.
    if (!log.enabled())
        return;
    db::Query q(tr, QStringLiteral(
                        "Select t1.Name, t2.Name, c.Name, Coalesce(g.VenueName,g.Name), m.Match_Date, m.Match_Time"
                        " from Matches m left join Teams t1 on t1.Team_ID=m.Team_1 left join Teams t2 on"
                        " t2.Team_ID=m.Team_2 left join Comp c on c.Comp_ID=m.Comp_ID left join Grounds g on"
                        " g.Ground_ID=m.Ground_ID where m.Match_ID=?"));
    q.setParams({matchId});
    q.open();
    if (q.eof())
        return;
    log.line(QStringLiteral("Game between %1 and %2 in competition %3 played at %4  on %5 at %6")
                 .arg(q.asString(0), q.asString(1), q.asString(2), q.asString(3),
                      DisplayDate(q.asVariant(4).toDate()), q.asVariant(5).toTime().toString(QStringLiteral("HH:mm"))));
}

// Settles which team the element stands for, clears that team's earlier rows in a full import, and
// then handles its players one by one.
void BasketballImport::team(const LiveTeam &t)
{
    // An element without a side number counts as side 1.
    const int side = t.side == 0 ? 1 : t.side;
    // The team id is taken from the first source that has one: the file's own id, then the team
    // with the file's online id, then the side's team in the match row.
    int teamId = t.teamId;
    if (teamId == 0 && t.onlineId > 0)
        teamId = db::scalarInt(run, QStringLiteral("Select Team_ID from Teams where OnlineID=?"), {t.onlineId});
    if (teamId == 0)
        teamId = teamIds[side];
    // Later steps reach the team through this array, so the id found here must be stored before
    // the players, actions and box score are read.
    teamIds[side] = teamId;
    teamNames[side] = t.name;
    // A full import replaces the team's rows, so a player missing from a newer file does not
    // linger from an earlier one. With play-by-play only, these rows are the existing result and
    // must stay.
    if (!playByPlayOnly) {
        db::exec(run, QStringLiteral("Delete from GamePlayers where MatchID=? and TeamID=?"), {matchId, teamId});
        db::exec(run, QStringLiteral("Delete from TeamStat where MatchID=? and TeamID=?"), {matchId, teamId});
        db::exec(run, QStringLiteral("Delete from GamePeriodPlayers where MatchID=? and TeamID=?"), {matchId, teamId});
        if (game.forfeited() && t.forfeitWinner)
            forfeitWinner = teamId;
        if (game.byDefault() && t.defaultWinner)
            defaultWinner = teamId;
    }
    // Members are found by scoring id within team and competition. Ids left over from an earlier
    // file could lead actions to the wrong member, so they are cleared before player() stores the
    // new ones. Tallyboard files leave the old ids in place.
    if (!tally)
        db::exec(run, QStringLiteral("Update Regplay Set TYXID=Null where Comp_ID=? and Team_ID=?"), {compId, teamId});
    for (const LivePlayer &p : t.players)
        player(t, teamId, p);
}

// Finds the member by the file's id, then by online id, then by name, and creates one as the last
// resort. Then it stores the game row, the scoring id, the rebuild mark and perhaps the shirt
// number. With play-by-play only, it stops at the online id and writes nothing but the scoring id.
void BasketballImport::player(const LiveTeam &, int teamId, const LivePlayer &p)
{
    const QString scoringId = QString::number(p.scoringId);
    // True when the name search found a registration that may not be current; it selects the wider
    // update further down.
    bool currentByName = false;
    std::optional<QString> shirtOfRegistration; // the current registration's, when read already
    int member = p.memberId;
    if (member == 0 && p.onlineId > 0)
        member = db::scalarInt(run, QStringLiteral("Select Player_ID from Playraw where OnlineID=?"), {p.onlineId});
    // A member the file does not identify (also one whose online id is not
    // known here) is looked up by name, or created.
    if (!playByPlayOnly && member == 0) {
        // An unreadable birth date becomes null. In SQL null equals nothing, so the Tallyboard
        // search below finds no member for such a player and a new one is made.
        const QDate birthDate = ParseBirthDateText(p.birthDate);
        // The side's club and the competition's season, read once.
        auto club = clubOf.constFind(teamId);
        // The insert returns the place of the new entry, so the club can be read through the same
        // iterator in both cases.
        if (club == clubOf.constEnd())
            club = clubOf.insert(
                teamId, db::scalarInt(run, QStringLiteral("Select Coalesce(Club_ID,-1) from Teams where Team_ID=?"), {teamId}));
        const int clubId = *club;
        if (!seasonOfComp)
            seasonOfComp = db::scalarInt(run, QStringLiteral("Select Season_ID_New from Comp where Comp_ID=?"), {compId});
        const int seasonId = *seasonOfComp;
        // The two sources are searched differently: Tallyboard by exact name, birth date and sex
        // among the members, the other by name in any letter case among the registrations of this
        // team and competition.
        if (tally) {
            member = db::scalarInt(run,
                               QStringLiteral("Select first 1 Player_ID from Playraw where Recstatus in (0,1) and Surname=?"
                                              " and First_Name=? and Date_of_Birth=? and Sex=?"),
                               {p.surname, p.firstName, birthDate.isValid() ? QVariant(birthDate) : QVariant(), p.sex});
            // A matching person is accepted only with a registration in this team and competition.
            if (member > 0) {
                if (db::scalarInt(run, QStringLiteral("Select Count(Player_ID) from Regplay where Team_ID=? and Comp_ID=?"
                                                 " and Player_ID=?"),
                              {teamId, compId, member}) > 0) {
                    // The registration is made current here because the general update further
                    // down touches rows with Recstatus=1 only.
                    db::exec(run, QStringLiteral("Update Regplay Set TYXID=?,Recstatus=1 where Team_ID=? and Comp_ID=? and"
                                                " Player_ID=?"),
                             {scoringId, teamId, compId, member});
                    markMemberSeason(member, clubId, seasonId);
                } else {
                    // Someone registered elsewhere is not taken over; 0 leads on to
                    // createMember().
                    member = 0;
                }
            }
        } else {
            // The registration found (the member's only one in the side
            // and competition) with its shirt number; it is made current
            // and given its scoring id by one update below.
            const QVariantList found = db::firstRow(
                run,
                QStringLiteral("Select first 1 Player_ID,Coalesce(PlayNo,'') from Regplay where Team_ID=? and Comp_ID=?"
                               " and Player_ID in (Select Player_ID from Playraw where Upper(First_Name)=? and"
                               " Upper(Surname)=?)"),
                {teamId, compId, db::upperCase(p.firstName), db::upperCase(p.surname)}, 2);
            // The row comes back empty when no registration has that name.
            member = found.isEmpty() ? 0 : found[0].toInt();
            currentByName = member > 0;
            if (currentByName)
                shirtOfRegistration = found[1].toString();
        }
        // Reached with 0 after either search, so from here on a full import has a member to work
        // with.
        if (member == 0)
            member = createMember(teamId, p, clubId, seasonId);
    }
    if (member == 0)
        return; // play-by-play only: nobody is created
    // Written before the box score, which for Tallyboard only updates this row and finds members
    // by the shirt number stored in it.
    if (!playByPlayOnly)
        db::exec(run, QStringLiteral("Update or Insert into Gameplayers(MatchID,TeamID,PlayerID,PlayNo,Started) Values(?,?,?,?,?)"),
                 {matchId, teamId, member, p.shirtNo, p.active ? QStringLiteral("T") : QStringLiteral("F")});
    // This also runs with play-by-play only, since the actions find their player through TYXID. A
    // registration found by name is made current in the same update; in the other cases only a
    // current one receives the id.
    if (currentByName)
        db::exec(run, QStringLiteral("Update Regplay set Recstatus=1,TYXID=? where Player_ID=? and Team_ID=? and Comp_ID=?"),
                 {scoringId, member, teamId, compId});
    else
        db::exec(run, QStringLiteral("Update Regplay set TYXID=? where Player_ID=? and Team_ID=? and Comp_ID=? and Recstatus=1"),
                 {scoringId, member, teamId, compId});
    // What follows concerns season statistics and shirt numbers, which an import of actions alone
    // leaves as they are.
    if (playByPlayOnly)
        return;
    // The mark records that this player's season figures are out of date; the figures themselves
    // are not computed here.
    db::exec(run, QStringLiteral("Update or Insert into SeasonStats(PlayerID,TeamID,CompID,NeedsRebuild) Values(?,?,?,'T')"),
             {member, teamId, compId});
    // An existing shirt number is kept unless the file asks for the change. With 7 registered and
    // 12 in the file, 7 stays unless updateNumber is set; with none registered, 12 is stored.
    if (!p.shirtNo.isEmpty()) {
        // After a name search the number is already at hand, which saves a query for that player.
        const QString current =
            shirtOfRegistration ? *shirtOfRegistration
                                : db::scalarString(run,
                                             QStringLiteral("Select Coalesce(PlayNo,'') from Regplay where Player_ID=?"
                                                            " and Team_ID=? and Comp_ID=? and Recstatus=1"),
                                             {member, teamId, compId});
        if (p.updateNumber || current.isEmpty())
            db::exec(run, QStringLiteral("Update Regplay set PlayNo=? where Player_ID=? and Team_ID=? and Comp_ID=? and"
                                        " Recstatus=1"),
                     {p.shirtNo, member, teamId, compId});
    }
}

// Creates the person, the club membership, the details, the season record and the registration
// with its statistics row. It runs inside the import's transaction, so a game that fails later
// leaves no new member.
int BasketballImport::createMember(int teamId, const LivePlayer &p, int clubId, int seasonId)
{
    // The id is drawn before the insert because the related rows need it too. A sequence does not
    // go back on a rollback, so an undone import leaves a gap in the numbers.
    const int member = db::scalarInt(run, QStringLiteral("Select NEXT VALUE FOR Gen_Player_ID from RDB$DATABASE"));
    const QDate birthDate = ParseBirthDateText(p.birthDate);
    db::exec(run,
             QStringLiteral("Insert into Playraw (Player_ID,Surname,First_Name,Date_of_Birth,Suburb,PostCode,Sex,"
                            "First_Registered) Values(?,?,?,?,?,?,?,?)"),
             {member, p.surname, p.firstName, birthDate.isValid() ? QVariant(birthDate) : QVariant(), p.suburb,
              p.postCode, p.sex, matchDate.isValid() ? QVariant(matchDate) : QVariant()});
    db::exec(run, QStringLiteral("Insert into MemberClubs (Player_ID,Club_ID) Values(?,?)"), {member, clubId});
    db::exec(run, QStringLiteral("Insert into Playerdetails(Player_ID,Player_Active) Values(?,'T')"), {member});
    markMemberSeason(member, clubId, seasonId);
    // The scoring id is stored as text, the form in which the lookups compare it.
    db::exec(run, QStringLiteral("Insert into Regplay(Player_ID,Team_ID,Comp_ID,Is_Active,PlayNo,TYXID) Values(?,?,?,'T',?,?)"),
             {member, teamId, compId, p.shirtNo, QString::number(p.scoringId)});
    db::exec(run, QStringLiteral("Update or Insert into SeasonStats(PlayerID,TeamID,CompID,GamesPlayed,NeedsRebuild)"
                                " Values(?,?,?,0,'T')"),
             {member, teamId, compId});
    const QString teamName = db::scalarString(run, QStringLiteral("Select Name from Teams where Team_ID=?"), {teamId});
    log.line(QStringLiteral("%1-%2 %3 added to %4").arg(member).arg(p.firstName, p.surname, teamName));
    // Each member takes six lines in this log: id, surname, first name, team, competition and
    // match date, in that order.
    addedLog.line(QStringList{QString::number(member), p.surname, p.firstName, teamName, game.compName,
                              DisplayDate(matchDate)}
                      .join(QLatin1Char('\n')));
    return member;
}

void BasketballImport::markMemberSeason(int memberId, int clubId, int seasonId)
{
    const MemberSeasonResult seasons = UpdateMemberSeasonRecord(tr, memberId, clubId, seasonId);
    // The season update hands back two record ids, for club and league; one that is not above 0
    // stands for no record and is passed over.
    for (const qint32 id : {seasons.MemberSeasonIDClub, seasons.MemberSeasonIDLeague})
        if (id > 0)
            db::exec(run, QStringLiteral("Update MemberSeasons Set Player='T' where MemberSeason_ID=?"), {id});
    // The column is set to itself, so no value changes, but the database still treats the row as
    // updated and runs whatever update triggers the table has.
    db::exec(run, QStringLiteral("Update Playraw Set Recstatus=Recstatus where Player_ID=?"), {memberId});
}

// Reads the registrations into a hash first and then inserts the actions, so a game with hundreds
// of actions does not need a player query for each.
void BasketballImport::playtracePlayByPlay()
{
    // The file carries the full list of actions and the insert below is a plain one, so the
    // earlier list has to go first.
    db::exec(run, QStringLiteral("Delete from MatchActions where MatchID=?"), {matchId});
    // The two sides' scoring ids, read once, compared as the engine compares
    // texts (trailing blanks aside). A scoring id that stands for more than
    // one member of its side, or is longer than the column, is looked up by
    // the row's own select.
    const auto scoringKey = [](QString id, int team) {
        // The id is a copy, so the caller's text is untouched. "12" and "12  " give the same key.
        while (id.endsWith(QLatin1Char(' ')))
            id.chop(1);
        return QPair<QString, int>(id, team);
    };
    QHash<QPair<QString, int>, int> playerOf;
    QSet<QPair<QString, int>> ambiguous;
    {
        // Team 0 is included because an action without a side is looked up under team id 0.
        db::Query q(tr, QStringLiteral("Select TYXID,Team_ID,Player_ID from Regplay where Comp_ID=? and Team_ID in (?,?,0)"
                                       " and TYXID is not null"));
        q.setParams({compId, teamIds[1], teamIds[2]});
        for (q.open(); !q.eof(); q.next()) {
            const QPair<QString, int> key = scoringKey(q.asString(0), q.asInt(1));
            const int member = q.asVariant(2).toInt();
            // The same member may turn up twice without harm. A second, different member makes the
            // key ambiguous: with "5" standing for members 101 and 102 of one team, the hash alone
            // cannot decide.
            const auto known = playerOf.constFind(key);
            if (known == playerOf.constEnd())
                playerOf.insert(key, member);
            else if (*known != member)
                ambiguous.insert(key);
        }
    }
    // Both queries are set up once before the loop and get new parameters for each action.
    db::Query player(tr, QStringLiteral("Select Player_ID from Regplay where TYXID=? and Team_ID=? and Comp_ID=?"));
    db::Query insert(tr, QStringLiteral(
                             "Insert into MatchActions(MATCHID,ACTIONNO,PERIODNO,PERIODTIME,ACTUALTIME,TEAMID,PLAYERID,"
                             "XPOS,YPOS,SIDE,AREA,SCORE1,SCORE2,ACTIONTYPE,SUBTYPE,QUALIFIER,PREVACTION,SUCCESS)"
                             " VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,?)"));
    for (const PlaytraceAction &a : game.playtraceActions) {
        const int teamId = a.side > 0 ? teamIds[a.side] : 0;
        const QPair<QString, int> key = scoringKey(a.playerNo, teamId);
        // An unknown id gives 0, and the action is still stored, so the sequence of play stays
        // complete.
        int playerId = playerOf.value(key);
        if (ambiguous.contains(key) || a.playerNo.size() > 20) {
            player.setParams({a.playerNo, teamId, compId});
            player.open();
            playerId = player.eof() ? 0 : player.asVariant(0).toInt();
            // Closed at once, so that the next action in need of it can set parameters and open it
            // again.
            player.close();
        }
        // The 17 values follow the column list in order; the eighteenth column, PREVACTION, is the
        // fixed 0 in the statement and has no value here.
        insert.setParams({matchId, a.actionNo, a.periodNo, a.periodTime, a.actualTime, teamId, playerId, a.xpos, a.ypos,
                          a.end, a.area, a.score1, a.score2, a.actionType, a.subtype, a.qualifier,
                          a.success ? QStringLiteral("T") : QStringLiteral("F")});
        insert.execute();
    }
}

// Here the earlier actions are not deleted; a row that already exists is updated in place.
void BasketballImport::tallyboardPlayByPlay()
{
    for (const TallyboardAction &a : game.tallyboardActions) {
        const int teamId = a.side > 0 ? teamIds[a.side] : 0;
        int playerId = 0;
        // The scoring id -1 is passed on as player -1 without a lookup. As it is not 0, such an
        // action is still stored when it has a team.
        if (a.scoringId == -1) {
            playerId = -1;
        } else {
            if (a.scoringId > 0)
                playerId = db::scalarInt(run, QStringLiteral("Select first 1 Player_ID from Regplay where TYXID=? and"
                                                        " Team_ID=? and Comp_ID=?"),
                                     {QString::number(a.scoringId), teamId, compId});
            // The shirt number is the second try, for an action without a scoring id or with one
            // that no registration has.
            if (playerId == 0 && !a.playerNo.isEmpty())
                playerId = db::scalarInt(run, QStringLiteral("Select first 1 Player_ID from Regplay where PlayNo=? and"
                                                        " Team_ID=? and Comp_ID=?"),
                                     {a.playerNo, teamId, compId});
        }
        // An action needs both a player and a team, or else a report text. One with team 10,
        // player 0 and no report is dropped; with a report it is kept. The type is cut to 30
        // characters and the description to 100.
        if ((playerId != 0 && teamId > 0) || !a.report.isEmpty())
            db::exec(run,
                     QStringLiteral("Update or Insert into GameActions(MatchID,ActionNo,TeamID,ActionType,Period,PeriodTime,"
                                    "ActionDesc,PlayerID,Score1,Score2,Report) Values(?,?,?,?,?,?,?,?,?,?,?)"),
                     {matchId, a.actionNo, teamId, a.type.left(30), a.period, a.periodTime, a.description.left(100),
                      playerId, a.score1, a.score2, a.report});
        if (!a.report.isEmpty()) {
            log.line(QString());
            log.line(a.description.toUpper());
            log.line(a.report);
            log.line(QString());
        }
    }
}

void BasketballImport::scoreboard()
{
    // Stat21 is the column that boxTotals() reads as a side's score. Naming it alone leaves the
    // other columns of an existing period row unchanged.
    for (const ScoreboardPeriod &p : game.scoreboard)
        db::exec(run, QStringLiteral("Update or Insert into TeamStat(MatchID,TeamID,Periodno,Stat21) Values(?,?,?,?)"),
                 {matchId, teamIds[p.side], p.period, p.score});
}

// Writes the players and totals of each group, then sets the match score and winner from what
// boxTotals() collected on the way.
void BasketballImport::boxScore()
{
    for (const BoxGroup &group : game.boxScore) {
        const int teamId = group.side > 0 ? teamIds[group.side] : 0;
        if (!tally && group.side > 0 && log.enabled()) {
            log.line(QString());
            log.line(QStringLiteral("Beginning processing stats for team %1").arg(teamNames[group.side]));
            log.line(QString());
        }
        // boxPlayer() adds period rows with a plain insert, so rows from an earlier import must be
        // gone before it is called.
        db::exec(run, QStringLiteral("Delete from GamePeriodPlayers where MatchID=? and TeamID=?"), {matchId, teamId});
        for (const BoxPlayer &p : group.players)
            boxPlayer(teamId, p);
        for (const BoxTotals &t : group.totals)
            boxTotals(group.side, t);
    }
    // Must follow the loop, which fills the scores.
    db::exec(run, QStringLiteral("Update Matches m Set Team_1_Score=?,Team_2_Score=? where Match_ID=?"),
             {scores[1], scores[2], matchId});
    // A winner by default is tested first and so stands whatever the scores say. Otherwise the
    // higher score wins, and equal scores, 0 to 0 included, store Winner 0.
    if (game.byDefault() && defaultWinner > 0)
        db::exec(run, QStringLiteral("Update Matches Set Winner=? where Match_ID=?"), {defaultWinner, matchId});
    else if (scores[1] > scores[2])
        db::exec(run, QStringLiteral("Update Matches Set Winner=Team_1 where Match_ID=?"), {matchId});
    else if (scores[2] > scores[1])
        db::exec(run, QStringLiteral("Update Matches Set Winner=Team_2 where Match_ID=?"), {matchId});
    else
        db::exec(run, QStringLiteral("Update Matches Set Winner=0 where Match_ID=?"), {matchId});
}

// Finds the member, then writes the row for the whole game and one row per period. The two sources
// differ both in how a member is found and in what a playing time of zero means.
void BasketballImport::boxPlayer(int teamId, const BoxPlayer &p)
{
    // Tried in turn: a positive scoring id, the scoring id -1 with its fixed member number, then
    // the player number. For Tallyboard the last is a shirt number searched in this match's
    // GamePlayers rows; for the other source it is itself a scoring id.
    int member = 0;
    if (p.scoringId > 0)
        member = boxMember(QString::number(p.scoringId), teamId);
    else if (p.scoringId == -1)
        member = -999;
    else if (!p.playerNo.isEmpty())
        member = tally ? db::scalarInt(run, QStringLiteral("Select first 1 PlayerID from GamePlayers where PlayNo=? and"
                                                      " MatchID=? and TeamID=?"),
                                   {p.playerNo, matchId, teamId})
                       : db::scalarInt(run, QStringLiteral("Select first 1 Player_ID from RegPlay where TYXID=? and"
                                                      " Comp_ID=? and Team_ID=? and Recstatus=1"),
                                   {QString::number(XmlInt(p.playerNo)), compId, teamId});
    // A player who cannot be matched is left out, and the rest of the box score goes on.
    if (member == 0)
        return;
    // The member's name goes only into the log.
    const QString name =
        log.enabled()
            ? db::scalarString(run, QStringLiteral("Select First_name||' '||Surname from Playraw where Player_ID=?"), {member})
            : QString();
    const ColumnList whole = Columns(p.game.columns);
    // Tallyboard rows exist already from player(), so an update is enough, and playing time is not
    // tested.
    if (tally) {
        QStringList sets;
        for (auto it = p.game.columns.cbegin(); it != p.game.columns.cend(); ++it)
            sets << QStringLiteral("Stat%1=?").arg(it.key());
        // The column values come first and the keys last, following the order of the marks in the
        // text; the insert further down has it the other way round.
        db::exec(run, QStringLiteral("Update GamePlayers Set %1 where MatchID=? and TeamID=? and PlayerID=?").arg(sets.join(',')),
                 whole.values + QVariantList{matchId, teamId, member});
    } else if (p.game.minutes <= 0) {
        // player() has already written a row for everybody in the team list. Without recorded
        // minutes that row is removed, so the player does not count as having taken part.
        db::exec(run, QStringLiteral("Delete from GamePlayers where MatchID=? and TeamID=? and PlayerID=?"),
                 {matchId, teamId, member});
        log.line(QStringLiteral("%1 -  no games stats imported, no player time was recorded").arg(name));
    } else {
        db::exec(run, QStringLiteral("Update or Insert into GamePlayers(MatchID,TeamID,PlayerID%1) Values(?,?,?%2)")
                         .arg(whole.names, whole.marks),
                 QVariantList{matchId, teamId, member} + whole.values);
        log.line(QStringLiteral("%1 -  game stats for entire game imported").arg(name));
    }
    for (const BoxStatLine &period : p.periods) {
        // The same rule applied to a single period: a player with 0 minutes in period 2 gets no
        // row for period 2 but keeps the others.
        if (!tally && period.minutes <= 0)
            continue;
        const ColumnList c = Columns(period.columns);
        db::exec(run, QStringLiteral("Insert into GamePeriodPlayers(MatchID,TeamID,PlayerID,PeriodNo%1) Values(?,?,?,?%2)")
                         .arg(c.names, c.marks),
                 QVariantList{matchId, teamId, member, period.period} + c.values);
        if (!tally)
            log.line(QStringLiteral("%1 - game stats for period %2 imported").arg(name).arg(period.period));
    }
}

int BasketballImport::boxMember(const QString &scoringId, int teamId)
{
    // The current registrations' scoring ids of the competition, read once
    // (the box score changes none): the highest member of each id and side,
    // ids compared as the engine compares texts (trailing blanks aside).
    const auto key = [](QString id, int team) {
        while (id.endsWith(QLatin1Char(' ')))
            id.chop(1);
        return QPair<QString, int>(id, team);
    };
    if (!boxMembers) {
        boxMembers.emplace();
        // The first call must come after player() has stored this game's scoring ids, since later
        // changes to them would not be seen.
        db::Query q(tr, QStringLiteral("Select TYXID,Team_ID,Max(Player_ID) from Regplay where Recstatus=1 and"
                                       " Comp_ID=? and TYXID is not null group by TYXID,Team_ID"));
        q.setParams({compId});
        for (q.open(); !q.eof(); q.next()) {
            const QPair<QString, int> id = key(q.asString(0), q.asInt(1));
            const int member = q.asVariant(2).toInt();
            const auto known = boxMembers->constFind(id);
            // Keys that become equal once trailing blanks are cut are merged by the higher member.
            // If "5" stands for 101 and "5 " for 140 on one team, the result is 140.
            boxMembers->insert(id, known == boxMembers->constEnd() ? member : qMax(*known, member));
        }
    }
    return boxMembers->value(key(scoringId, teamId));
}

void BasketballImport::boxTotals(int side, const BoxTotals &t)
{
    const int teamId = side > 0 ? teamIds[side] : 0;
    // The score slot follows the team id: the first team's id gives slot 1 and anything else slot
    // 2.
    const int scoreSide = teamId == teamIds[1] ? 1 : 2;
    // A missing column 21 gives 0, and a fraction would be cut off.
    scores[scoreSide] = int(t.game.columns.value(21));
    const QString name = teamNames[scoreSide];
    // The whole game and the single periods share this statement; they differ in the period number
    // the line carries and in its columns.
    const auto write = [&](const BoxStatLine &line) {
        const ColumnList c = Columns(line.columns);
        db::exec(run, QStringLiteral("Update or Insert into TeamStat(MatchID,TeamID,Periodno%1) Values(?,?,?%2)")
                         .arg(c.names, c.marks),
                 QVariantList{matchId, teamId, line.period} + c.values);
    };
    write(t.game);
    if (!tally)
        log.line(QStringLiteral("Team statistics for %1 for entire game have been updated").arg(name));
    for (const BoxStatLine &period : t.periods) {
        write(period);
        if (!tally)
            log.line(QStringLiteral("Team statistics for %1 for Period %2 have been updated").arg(name).arg(period.period));
    }
}

// Takes the score from the competition's rules, as a forfeited game has none of its own. It must
// run before the bookkeeping.
void BasketballImport::forfeitResult()
{
    // Both stay null when the competition sets no forfeit score, and null is then written to the
    // match.
    QVariant forScore, against;
    {
        db::Query q(tr, QStringLiteral("Select Forfeit_Win_For, Forfeit_Win_Agst from Comp where Comp_ID=?"));
        q.setParams({compId});
        q.open();
        if (!q.eof()) {
            forScore = q.isNull(0) ? QVariant() : q.asVariant(0);
            against = q.isNull(1) ? QVariant() : q.asVariant(1);
        }
    }
    // The test for 0 keeps a missing winner from matching a side whose id is also 0. With 20 for
    // and 0 against, a win of team 2 stores 0 for team 1, 20 for team 2 and Winner=Team_2. If
    // neither side won, both get the losing score and Winner is 0.
    if (forfeitWinner != 0 && forfeitWinner == teamIds[1]) {
        db::exec(run, QStringLiteral("Update Matches Set Team_1_Score=?,Winner=Team_1 where Match_ID=?"), {forScore, matchId});
        db::exec(run, QStringLiteral("Update Matches Set Team_2_Score=? where Match_ID=?"), {against, matchId});
    } else if (forfeitWinner != 0 && forfeitWinner == teamIds[2]) {
        db::exec(run, QStringLiteral("Update Matches Set Team_1_Score=? where Match_ID=?"), {against, matchId});
        db::exec(run, QStringLiteral("Update Matches Set Team_2_Score=?,Winner=Team_2 where Match_ID=?"), {forScore, matchId});
    } else {
        db::exec(run, QStringLiteral("Update Matches Set Team_1_Score=?,Winner=0 where Match_ID=?"), {against, matchId});
        db::exec(run, QStringLiteral("Update Matches Set Team_2_Score=? where Match_ID=?"), {against, matchId});
    }
    db::exec(run, QStringLiteral("Update Matches Set Forfeit='T' where Match_ID=?"), {matchId});
}

// The failure of an import as one line: the file and what went wrong.
QString FailureText(const QString &fileName, const QString &what)
{
    return QStringLiteral("Import of file %1 failed: %2").arg(FileText(fileName), what);
}

// ------------------------------------------------------------------ baseball

class BaseballImport
{
public:
    BaseballImport(db::Run &run, const BaseballGame &game, const ImportLog &log,
                   const BoxScoreMemberPicker &pickMember)
        : run(run), tr(run.tr), game(game), log(log), pickMember(pickMember)
    {
    }

    bool identify();
    void team(const BaseballTeam &t, int side);

    db::Run &run;
    db::Transaction &tr;
    const BaseballGame &game;
    const ImportLog &log;
    // May be empty; findMember() then gives up after its name patterns.
    const BoxScoreMemberPicker &pickMember;
    int matchId = 0, compId = 0, groupNo = 0;
    // Side 1 is the home team and side 2 the visitor, in line with Team_1 and Team_2 of the match.
    int teamIds[3] = {0, 0, 0};
    QString teamNames[3];
    // Set by team() and compared by the caller to decide the winner; a side without totals keeps
    // 0.
    int runs[3] = {0, 0, 0};

private:
    int findMember(int teamId, const QString &name);
};

// The file names no match id, so the match is found through the two team codes and the date. This
// must succeed before team() is called, which relies on the ids set here.
bool BaseballImport::identify()
{
    if (!game.hasVenue)
        return false;
    const QDate date = ParseDateText(game.date, QStringLiteral("mm/dd/yyyy"));
    // A code counts only for a current team that plays on that date in the given column, so an
    // equal code elsewhere does not interfere. The column name is one of two literals below, not
    // text from the file. An invalid date is passed as null and matches no match.
    const auto team = [&](const QString &code, const char *column) {
        return db::scalarInt(run,
                         QStringLiteral("Select first 1 t.Team_ID from Teams t where t.Recstatus=1 and Upper(t.TeamCode)=?"
                                        " and t.Team_ID in (Select m.%1 from Matches m where m.Match_Date=?)")
                             .arg(QLatin1String(column)),
                         {db::upperCase(code), date.isValid() ? QVariant(date) : QVariant()});
    };
    teamIds[1] = team(game.homeCode, "Team_1");
    teamIds[2] = team(game.visitorCode, "Team_2");
    if (teamIds[1] > 0 && teamIds[2] > 0) {
        matchId = db::scalarInt(run, QStringLiteral("Select first 1 Match_ID from Matches where Team_1=? and Team_2=? and"
                                               " Match_Date=?"),
                            {teamIds[1], teamIds[2], date});
        // With no match found, matchId is 0, these lookups find nothing either, and the final test
        // rejects the game.
        compId = db::scalarInt(run, QStringLiteral("Select Comp_ID from Matches where Match_ID=?"), {matchId});
        groupNo = db::scalarInt(run, QStringLiteral("Select GroupNo from Matches where Match_ID=?"), {matchId});
        for (int side : {1, 2})
            teamNames[side] = db::scalarString(run, QStringLiteral("Select Name from Teams where Team_ID=?"), {teamIds[side]});
    }
    return matchId > 0 && compId > 0;
}

int BaseballImport::findMember(int teamId, const QString &name)
{
    // The patterns are tried in their given order and the first hit ends the search. The surname
    // is compared with "like" and may be a partial form, while the first name has to be equal.
    for (const NamePattern &p : PlayerNamePatterns(SplitPlayerName(name))) {
        const int member = db::scalarInt(run,
                                     QStringLiteral("Select first 1 r.Player_ID from RegPlay r join Playraw p on"
                                                    " p.Player_ID=r.Player_ID where Upper(p.Surname) like ? and"
                                                    " Upper(p.First_Name)=? and r.Team_ID=? and r.Comp_ID=?"),
                                     {p.surname, p.firstName, teamId, compId});
        if (member > 0)
            return member;
    }
    if (!pickMember)
        return 0;
    // The ids come from the database, not from the file.
    const QString sql = QStringLiteral("Select p.Player_ID,p.Surname,p.First_Name from Playraw p join regplay r on"
                                       " r.Player_ID=p.Player_ID and r.Team_ID=%1 and r.Comp_ID=%2 where p.Recstatus"
                                       " in (0,1) and r.Recstatus=1")
                            .arg(teamId)
                            .arg(compId);
    // A negative answer becomes 0, so callers have a single value to test for "nobody".
    return qMax(0, pickMember(sql, QStringLiteral("Locating ") + name));
}

// The order inside matters: totals create the game row that the line score updates, and the player
// rows must exist before starters and batting order look them up by uniform number.
void BaseballImport::team(const BaseballTeam &t, int side)
{
    const int teamId = teamIds[side];
    log.line(QStringLiteral("Starting processing of team %1").arg(teamNames[side]));
    if (t.hasTotals) {
        // The visitors bat first in baseball, so the home side's innings go to Innings_2 and the
        // visitors' to Innings.
        if (side == 1)
            db::exec(run, QStringLiteral("Update Matches Set Team_1_Score=?,Innings_2=? where Match_ID=?"),
                     {t.runs, t.innings, matchId});
        else
            db::exec(run, QStringLiteral("Update Matches Set Team_2_Score=?,Innings=? where Match_ID=?"),
                     {t.runs, t.innings, matchId});
        runs[side] = t.runs;
        const ColumnList c = Columns(t.columns);
        // Period 0 is the row for the whole game, the one that the Highlights update below
        // addresses.
        db::exec(run, QStringLiteral("Update or Insert into Teamstat(MatchID,TeamID,PeriodNo%1) Values(?,?,0%2)")
                         .arg(c.names, c.marks),
                 QVariantList{matchId, teamId} + c.values);
        log.line(QStringLiteral("Processed Team stats for team team %1").arg(teamNames[side]));
    }
    for (const BaseballPlayer &p : t.players) {
        const int member = findMember(teamId, p.name);
        // Unlike in the basketball import, nobody is created here; the player is logged and
        // skipped.
        if (member == 0) {
            log.line(QStringLiteral("Data for %1 was not imported, this player is not registered to the team - %2")
                         .arg(p.name, teamNames[side]));
            continue;
        }
        const ColumnList c = Columns(p.columns);
        // Everybody is stored as a non-starter first, which also clears the flag of an earlier
        // import; the list of starters then sets it to 'T'.
        db::exec(run, QStringLiteral("Update or Insert into GamePlayers(MatchID,TeamID,PlayerID,PlayNo,Started%1)"
                                    " Values(?,?,?,?,'F'%2)")
                         .arg(c.names, c.marks),
                 QVariantList{matchId, teamId, member, p.uni} + c.values);
        log.line(QStringLiteral("Data for %1 (%2) has been successfully imported").arg(p.name, p.uni));
    }
    // This is an update alone, so it takes effect only if the row for period 0 exists.
    if (!t.lineScore.isEmpty())
        db::exec(run, QStringLiteral("Update Teamstat Set Highlights=? where MatchID=? and TeamID=? and PeriodNo=0"),
                 {t.lineScore, matchId, teamId});
    // Finds the player by uniform number within this match. Someone left out above has no row, so
    // the entry is passed over.
    const auto position = [&](const BaseballPosition &pos, bool starter) {
        if (pos.uni.isEmpty())
            return;
        const int member = db::scalarInt(run, QStringLiteral("Select first 1 PlayerID from Gameplayers where MatchID=? and"
                                                        " TeamID=? and PlayNo=?"),
                                     {matchId, teamId, pos.uni});
        if (member <= 0)
            return;
        if (starter)
            db::exec(run, QStringLiteral("Update GamePlayers Set Started='T' where MatchID=? and TeamID=? and PlayerID=?"),
                     {matchId, teamId, member});
        if (pos.pos.isEmpty())
            return;
        // The position's abbreviation is turned into the id of its code; an unknown one adds no
        // role, but a starter flag already set remains.
        const int code = db::scalarInt(run, QStringLiteral("Select first 1 UniqueID from Codes where SportID=2 and"
                                                      " CodeType=-1 and Abbrev_EN=?"),
                                   {pos.pos});
        if (code > 0)
            db::exec(run, QStringLiteral("Update or Insert into GamePlayerRoles(MatchID,TeamID,PlayerID,UniqueID)"
                                        " Values(?,?,?,?)"),
                     {matchId, teamId, member, code});
    };
    // Starters get their flag and their role. The batting order adds roles only, so a substitute
    // listed there does not become a starter.
    for (const BaseballPosition &s : t.starters)
        position(s, true);
    for (const BaseballPosition &b : t.battingOrder)
        position(b, false);
}

// Reads the file and hands its bytes to Parse; false (logged) when it
// cannot be read or is not well-formed.
template<typename Parse>
bool ReadGameFile(const QString &fileName, const ImportLog &log, Parse parse)
{
    try {
        // Parsing happens inside the try block, so an XmlGameError from it is logged just like one
        // from reading the file.
        parse(ReadXmlGameBytes(fileName));
        return true;
    } catch (const XmlGameError &e) {
        log.line(FailureText(fileName, e.message()), true);
        qWarning("%s", e.what());
        return false;
    }
}

// Runs Work in one action (db::inAction): kept when it returns true; nothing
// of it is kept when it returns false or throws (logged).
template<typename Work>
bool InOneTransaction(db::Connection &conn, const QString &fileName, const ImportLog &log, Work work)
{
    // Thrown to make the action roll back when the work declines the game. It is caught silently
    // below because the work has logged its own reason by then.
    struct NotImported {};
    try {
        db::inAction(conn, [&](db::Transaction &tr) {
            if (!work(tr))
                throw NotImported{};
        });
        return true;
    } catch (const NotImported &) {
    } catch (const db::DbError &e) {
        // Database errors are caught ahead of the general case so that their own message text
        // reaches the log.
        log.line(FailureText(fileName, e.message()), true);
        qWarning("%s", qPrintable(FailureText(fileName, e.message())));
    } catch (const std::exception &e) {
        log.line(FailureText(fileName, QString::fromUtf8(e.what())), true);
        qWarning("%s", qPrintable(FailureText(fileName, QString::fromUtf8(e.what()))));
    }
    return false;
}

void LogFooter(const ImportLog &log, const QString &fileName)
{
    // Both imports call this after the commit, so the closing line and the rule mark games that
    // were really stored.
    log.line(QString());
    log.line(QStringLiteral("Import of file %1 completed").arg(FileText(fileName)), true);
    log.line(QString(80, QLatin1Char('-')));
}

} // namespace

bool ImportBasketballXmlGame(db::Connection &conn, TStatsModule &stats, const QString &fileName,
                             const QString &logFileName, const QString &addedPlayersLogFileName, bool playByPlayOnly)
{
    // The empty follow-up makes the longer form skip that step.
    return ImportBasketballXmlGame(conn, stats, fileName, logFileName, addedPlayersLogFileName, playByPlayOnly, {});
}

// Returns true only when the game is committed. The follow-up runs inside the same transaction, so
// an exception from it undoes the import too.
bool ImportBasketballXmlGame(db::Connection &conn, TStatsModule &stats, const QString &fileName,
                             const QString &logFileName, const QString &addedPlayersLogFileName, bool playByPlayOnly,
                             const ImportFollowUp &followUp)
{
    if (!QFileInfo::exists(fileName))
        return false;
    const ImportLog log(logFileName), addedLog(addedPlayersLogFileName);
    BasketballGame game;
    QString error;
    // Two kinds of failure are kept apart: ReadGameFile() logs errors that are thrown, while a
    // false result from the reader comes with its text in error and is logged below.
    bool read = false;
    if (!ReadGameFile(fileName, log, [&](const QByteArray &bytes) {
            read = ReadBasketballGameText(bytes, fileName, game, error);
        }))
        return false;
    if (!read) {
        log.line(FailureText(fileName, error), true);
        return false;
    }

    // Copied out of the import object, which ends with the transaction but whose outcome is still
    // needed for the rebuild and the stamp.
    bool result = false, pbpOnly = playByPlayOnly;
    QString stampType;
    const bool committed = InOneTransaction(conn, fileName, log, [&](db::Transaction &tr) {
        db::OwnRun own(tr);
        BasketballImport import(own.run, game, fileName, log, addedLog, playByPlayOnly);
        // identify() has already logged why the match does not fit, so nothing is added here.
        if (!import.identify())
            return false;
        result = import.importGame(stats);
        pbpOnly = import.playByPlayOnly;
        stampType = import.stampType;
        // Reached by a full import that is neither a forfeit nor has a box score; returning false
        // removes what was written, new members included.
        if (!result) {
            log.line(FailureText(fileName, QStringLiteral("the file has no \"boxscore\" element")), true);
            return false;
        }
        // These marks are committed together with the result, so the need for a rebuild stays on
        // record even if the program stops before the rebuild below.
        if (!pbpOnly) {
            results::MarkResultSeasonStatsForRebuild(tr, game.matchId);
            MarkStatsRebuildPending(tr, game.matchId);
        }
        if (followUp)
            followUp(tr, game.matchId);
        return result;
    });
    if (!committed)
        return false;
    // Runs after the commit and outside the import's transaction, working from the marks set
    // above.
    if (!pbpOnly)
        RebuildOwedMatchStats(conn, stats, game.matchId);
    Stamp(fileName, stampType, log);
    LogFooter(log, fileName);
    return result;
}

bool ImportBaseballXmlGame(db::Connection &conn, TStatsModule &stats, const QString &fileName,
                           const QString &logFileName, const BoxScoreMemberPicker &pickMember)
{
    if (!QFileInfo::exists(fileName))
        return false;
    const ImportLog log(logFileName);
    QDomDocument doc;
    if (!ReadGameFile(fileName, log, [&](const QByteArray &bytes) { doc = ParseXmlGameText(bytes, fileName); }))
        return false;
    const BaseballGame game = ReadBaseballGame(doc);

    // Set inside the transaction and needed after it for the rebuild.
    int matchId = 0;
    const bool committed = InOneTransaction(conn, fileName, log, [&](db::Transaction &tr) {
        db::OwnRun own(tr);
        db::Run &run = own.run;
        BaseballImport import(run, game, log, pickMember);
        if (!import.identify()) {
            log.line(QStringLiteral("Import of file %1 cancelled because no matching game could be found")
                         .arg(FileText(fileName)),
                     true);
            return false;
        }
        matchId = import.matchId;
        // A team element is taken by its code in any letter case, as the
        // team itself was found.
        for (const BaseballTeam &t : game.teams) {
            // An element whose code is neither the home nor the visiting team is ignored.
            if (t.code.compare(game.homeCode, Qt::CaseInsensitive) == 0)
                import.team(t, 1);
            else if (t.code.compare(game.visitorCode, Qt::CaseInsensitive) == 0)
                import.team(t, 2);
        }
        // Set before the bookkeeping, which counts played matches only.
        db::exec(run, QStringLiteral("Update Matches Set Played='T',Imported2='T' where Match_ID=?"), {matchId});
        // Runs of 5 and 3 make Team_1 the winner; equal runs store 0.
        if (import.runs[1] > import.runs[2])
            db::exec(run, QStringLiteral("Update Matches Set Winner=Team_1 where Match_ID=?"), {matchId});
        else if (import.runs[2] > import.runs[1])
            db::exec(run, QStringLiteral("Update Matches Set Winner=Team_2 where Match_ID=?"), {matchId});
        else
            db::exec(run, QStringLiteral("Update Matches Set Winner=0 where Match_ID=?"), {matchId});
        // Unlike the basketball import, this one passes true, so only matches with Recstatus 1
        // count for the last round played.
        ResultBookkeeping(run, stats, matchId, import.compId, import.groupNo, import.teamIds[1], import.teamIds[2], true);
        // Baseball has no play-by-play mode, so the rebuild marks are set for every imported game.
        results::MarkResultSeasonStatsForRebuild(run, matchId);
        MarkStatsRebuildPending(tr, matchId);
        return true;
    });
    if (!committed)
        return false;
    RebuildOwedMatchStats(conn, stats, matchId);
    Stamp(fileName, QString(), log);
    LogFooter(log, fileName);
    return true;
}

} // namespace pennant::import
