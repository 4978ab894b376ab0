/*
 * Writes one match from the database into a text file of tab-separated sections, either as the
 * full import file or as a shorter details file with player lists. Both exports build the target
 * path from the match, delete an earlier file there, then run one query per section into a work
 * file and append that to the target. StatColumns and VotesColumn supply the parts of a query and
 * its heading that depend on the sport or on stored votes, and are called twice so that the two
 * agree. Failures travel as exceptions up to the export methods, which turn them into false and a
 * message.
 */
#include "import/GameDefinitionWriter.h"

#include "core/SqlHelpers.h"
#include "reports/SectionFiles.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace pennant::gameimport {

namespace {

// TSection::parse splits at the same character by default, so the written sections can be read
// back without naming a separator.
const QChar Tab = QLatin1Char('\t');
const QString DateFormat = QStringLiteral("yyyy-mm-dd");

// These sports skip Team_Statistics and get Game_Scores from MatchScores instead. Being below 23,
// they still get Player_Statistics and Game_Roles.
bool isRacquetSport(int sport)
{
    return sport == 13 || sport == 15 || sport == 16 || sport == 17;
}

int sportOfMatch(db::Transaction &tr, int matchId)
{
    // The sport hangs on the competition, so a match whose Comp row is missing gives no row either
    // and ends in the same exception.
    db::Query q(tr, QStringLiteral("Select c.Sport_ID from Matches m join Comp c on c.Comp_ID=m.Comp_ID where "
                                   "m.Match_ID=?"));
    q.setParams({matchId});
    q.open();
    if (q.eof())
        throw std::runtime_error(QStringLiteral("Match %1 does not exist").arg(matchId).toStdString());
    return q.asInt(0);
}

// Writes one section to its work file and appends that to the target.
void section(db::Connection &conn, const QString &sql, const QString &workFolder, const QString &name,
             const QString &header, const QString &quote, const QString &target)
{
    // The work file takes the section's name, so sections written to one work folder need
    // different names.
    const QString work = QDir(workFolder).filePath(name + QStringLiteral(".txt"));
    // A false result becomes an exception, so the append below is reached only after a successful
    // export and the remaining sections are not tried.
    if (!reports::ExportSectionFile(conn, sql, work, name, Tab, DateFormat, header, nullptr, quote))
        throw std::runtime_error(
            QStringLiteral("The section %1 could not be written").arg(name).toStdString());
    reports::AppendTextToFile(target, work, QStringLiteral("file"));
}

QString targetPath(db::Connection &conn, int matchId, const QString &folder)
{
    // The folder is created before the first append needs it.
    QDir().mkpath(folder);
    return QDir(folder).filePath(MatchFileBaseName(conn, matchId) + QStringLiteral(".txt"));
}

} // namespace

QString MatchFileBaseName(db::Connection &conn, int matchId)
{
    // The left joins keep the match row when a team or competition is missing and leave that part
    // blank. An unknown match does not throw here: the name is still built, with only the number
    // filled in.
    return db::readOnly(conn, [&](db::Transaction &tr) -> QString {
        db::Query q(tr, QStringLiteral("Select t1.Name,t2.Name,c.Name from Matches m left join Teams t1 on "
                                       "t1.Team_ID=m.Team_1 left join Teams t2 on t2.Team_ID=m.Team_2 left join Comp c on "
                                       "c.Comp_ID=m.Comp_ID where m.Match_ID=?"));
        q.setParams({matchId});
        q.open();
        QString name = QStringLiteral("%1 - %2 vs %3 (%4)")
                           .arg(QString::number(matchId), q.eof() ? QString() : q.asString(0),
                                q.eof() ? QString() : q.asString(1), q.eof() ? QString() : q.asString(2));
        // Quotes, wildcards, colons and slashes do not belong in a file name; a slash left in
        // would even split it into folder and file. Match 12 of Lions and Tigers in "A/B Cup"
        // gives "12 - Lions vs Tigers (AB Cup)".
        name.remove(QRegularExpression(QStringLiteral("[\"'*/:<>?\\\\|]")));
        return name;
    });
}

// Gives the statistics of the match's sport either as tab-joined headings or as a piece of a
// select list. Both modes run the same query in StatID order, so the nth heading belongs to the
// nth column. With StatID 4 (Abbrev G, StatName Goals) and StatID 7 (Abbrev B, no StatName) the
// results are "G", tab, "B" and ",Goals,STAT7". A sport without statistics gives an empty text in
// both modes.
QString StatColumns(db::Connection &conn, int matchId, int codeType, bool headerMode)
{
    return db::readOnly(conn, [&](db::Transaction &tr) -> QString {
        const int sport = sportOfMatch(tr, matchId);
        db::Query q(tr, QStringLiteral("Select StatID,Abbrev,Coalesce(StatName,'') as StatName from Statcodes where "
                                       "CodeID>0 and CodeType=? and SportID=? order by StatID"));
        q.setParams({codeType, sport});
        QStringList parts;
        for (q.open(); !q.eof(); q.next()) {
            if (headerMode) {
                parts << q.asString(1).trimmed();
                continue;
            }
            const QString named = q.asString(2).trimmed();
            const QString column = named.isEmpty() ? QStringLiteral("STAT%1").arg(q.asInt(0)) : named;
            // A column name cannot be bound as a parameter and goes into the SQL text itself, so a
            // name that fails this check stops the export.
            if (!IsPlainIdentifier(column))
                throw std::runtime_error(QStringLiteral("The statistic column %1 is not a column name").arg(column).toStdString());
            // The comma stands in front because the piece is appended to a select list that
            // already has columns; with no statistics nothing is left dangling.
            parts << QStringLiteral(",") + column;
        }
        return headerMode ? parts.join(Tab) : parts.join(QString());
    });
}

// Adds a votes column only when the match has rows in that table. The count runs in both modes, so
// heading and column appear or vanish together. The heading ends with a tab, to stand before
// further headings, and the column starts with a comma, to follow earlier columns.
QString VotesColumn(db::Connection &conn, int matchId, const QString &table, bool headerMode)
{
    // The argument only chooses between two fixed names, so no text from the caller reaches the
    // SQL; a name other than VOTES in any case means SponVote.
    const bool votes = table.toUpper() == QLatin1String("VOTES");
    const QString name = votes ? QStringLiteral("Votes") : QStringLiteral("SponVote");
    return db::readOnly(conn, [&](db::Transaction &tr) -> QString {
        db::Query q(tr, QStringLiteral("Select Count(*) from %1 where Match_ID=?").arg(name));
        q.setParams({matchId});
        q.open();
        if (q.asInt(0) == 0)
            return {};
        if (headerMode)
            return votes ? QStringLiteral("GAMEVOTES\t") : QStringLiteral("SPONVOTES\t");
        // The subselect relies on the outer query calling its table g and having MatchID, PlayerID
        // and TeamID there, as the GamePlayers query does. A player without votes keeps the row
        // with a null.
        return QStringLiteral(",(Select Votes from %1 v where v.Match_ID=g.MatchID and v.Player_ID=g.PlayerID and "
                              "g.TeamID=v.Team_ID)")
            .arg(name);
    });
}

// Writes the sections one after another, in an order fixed below and chosen by sport. On success
// fileName is the path of the file, on failure the error text, so the return value must be tested
// before it is used as a path.
bool ExportMatchImportFile(db::Connection &conn, int matchId, QString &fileName, const QString &targetFolder,
                           const QString &workFolder)
{
    try {
        const QString target = targetPath(conn, matchId, targetFolder);
        // Looking up the sport also proves that the match exists, and it comes before the removal,
        // so an unknown match deletes nothing.
        const int sport = db::readOnly(conn, [&](db::Transaction &tr) { return sportOfMatch(tr, matchId); });
        // Sections are appended, so a file left from an earlier export would keep its old sections
        // on top, and readSection takes the first section of a name.
        QFile::remove(target);
        QDir().mkpath(workFolder);
        // The section export takes finished SQL without parameters, so the id is joined on as
        // text; coming from an int, it can hold nothing but a number.
        const QString id = QString::number(matchId);
        const QString quote = QStringLiteral("\"");
        const auto write = [&](const QString &sql, const QString &name, const QString &header) {
            section(conn, sql, workFolder, name, header, quote, target);
        };
        // Headings and selected columns pair up by position, here 19 of each, so a change to one
        // list needs the same change in the other. ReadGameIdentity finds its ids and date under
        // these headings; its three name columns are not written, so those names stay empty.
        write(QStringLiteral("Select Match_ID,Team_1,Team_2,Comp_ID,Match_Date,Team_1_Score,Team_2_Score,Forfeit,"
                             "Washout,Include_In_Stats,Include_Player_Stats,Attendance,Match_Notes,MatchReport1,"
                             "MatchReport2,Team1_Batting_pts,Team2_Batting_Pts,Team1_OversPenalties,"
                             "Team2_OversPenalties from Matches where Match_ID=") +
                  id,
              QStringLiteral("Game_Definition"),
              QStringLiteral("GameID\tTeam1\tTeam2\tCompID\tGameDate\tTeam1Score\tTeam2Score\tForfeit\tWashout\t"
                             "IncInLadder\tIncPlayerStats\tAttendance\tGameNotes\tTeam1Notes\tTeam2Notes\t"
                             "Team1BonusPts\tTeam2BonusPts\tTeam1PenPts\tTeam2PenPts"));
        const QString teamHead = StatColumns(conn, matchId, -5, true);
        const QString teamCols = StatColumns(conn, matchId, -5, false);
        // Sport 3 has no period in its query, so a constant 0 fills the Period column. Sport 7
        // writes one row per TeamInnings record, and the other sports below 23, racquet sports
        // apart, use TeamStat. From 23 up there is no team section.
        if (sport == 3)
            write(QStringLiteral("Select Team_ID,0 as PeriodNo") + teamCols +
                      QStringLiteral(" from TeamStatBowls where Match_ID=") + id,
                  QStringLiteral("Team_Statistics"), QStringLiteral("TeamID\tPeriod\t") + teamHead);
        else if (sport == 7)
            write(QStringLiteral("Select Team_ID,Innings_Num,Highlights") + teamCols +
                      QStringLiteral(" from TeamInnings where Match_ID=") + id,
                  QStringLiteral("Team_Statistics"), QStringLiteral("TeamID\tInnings\tHighlights\t") + teamHead);
        else if (!isRacquetSport(sport) && sport < 23)
            write(QStringLiteral("Select TeamID,PeriodNo,Highlights,Highlights2,Highlights3,Highlights4") + teamCols +
                      QStringLiteral(" from TeamStat where MatchID=") + id,
                  QStringLiteral("Team_Statistics"),
                  QStringLiteral("TeamID\tPeriod\tHighlights1\tHighlights2\tHighlights3\tHighlights4\t") + teamHead);
        // The digits of the name headings are swapped against the player fields: P1T2 goes with
        // SURNAME21 and P2T1 with SURNAME12. The outer joins keep a score row whose player fields
        // are partly unfilled.
        if (isRacquetSport(sport))
            write(QStringLiteral(
                      "Select m.GameNo,m.GameType,m.p1t1,m.p1t2,m.p2t1,m.p2t2,m.MatchStatus,m.s1t1,m.s1t2,m.s2t1,"
                      "m.s2t2,m.s3t1,m.s3t2,m.s4t1,m.s4t2,m.s5t1,m.s5t2,m.s6t1,m.s6t2,m.s7t1,m.s7t2,m.s8t1,m.s8t2,"
                      "m.s9t1,m.s9t2,p1.Surname as Surname11,p1.First_name as FirstName11,p2.Surname as Surname21,"
                      "p2.First_name as Firstname21,p3.Surname as Surname12,p3.First_name as Firstname12,p4.Surname as "
                      "Surname22,p4.First_name as Firstname22 from MatchScores m left outer join Playraw p1 on "
                      "p1.Player_ID=m.p1t1 left outer join Playraw p2 on p2.Player_ID=m.p1t2 left outer join Playraw "
                      "p3 on p3.Player_ID=m.p2t1 left outer join Playraw p4 on p4.Player_ID=m.p2t2 where MatchID=") +
                      id,
                  QStringLiteral("Game_Scores"),
                  QStringLiteral("GameNo\tGameType\tP1T1\tP1T2\tP2T1\tP2T2\tRESULT\tS1T1\tS1T2\tS2T1\tS2T2\tS3T1\t"
                                 "S3T2\tS4T1\tS4T2\tS5T1\tS5T2\tS6T1\tS6T2\tS7T1\tS7T2\tS8T1\tS8T2\tS9T1\tS9T2\t"
                                 "SURNAME11\tFIRSTNAME11\tSURNAME21\tFIRSTNAME21\tSURNAME12\tFIRSTNAME12\tSURNAME22\t"
                                 "FIRSTNAME22"));
        const QString playerHead = StatColumns(conn, matchId, -4, true);
        const QString playerCols = StatColumns(conn, matchId, -4, false);
        // Sport 7 takes its players per innings and gets neither votes nor Game_Roles; sports from
        // 23 up get no player section at all.
        if (sport == 7) {
            write(QStringLiteral("Select g.Team_ID,g.Player_ID,g.Innings_Num,p.Surname,p.First_Name") + playerCols +
                      QStringLiteral(" from PlayerInnings g join Playraw p on g.Player_ID=p.Player_ID where g.Match_ID=") +
                      id,
                  QStringLiteral("Player_Statistics"),
                  QStringLiteral("TeamID\tPlayerID\tInnings\tSurname\tFirstName\t") + playerHead);
        } else if (sport < 23) {
            // Votes, sponsor votes and statistics must come in the same order in the query and in
            // the heading, since each piece may be empty and only the order keeps them matched.
            write(QStringLiteral("Select g.TeamID,g.PlayerID,p.Surname,p.First_Name,g.Started,g.Playno") +
                      VotesColumn(conn, matchId, QStringLiteral("Votes"), false) +
                      VotesColumn(conn, matchId, QStringLiteral("SponVote"), false) + playerCols +
                      QStringLiteral(" from GamePlayers g join Playraw p on g.PlayerID=p.Player_ID where MatchID=") + id,
                  QStringLiteral("Player_Statistics"),
                  QStringLiteral("TeamID\tPlayerID\tSurname\tFirstName\tStarted\tNumber\t") +
                      VotesColumn(conn, matchId, QStringLiteral("Votes"), true) +
                      VotesColumn(conn, matchId, QStringLiteral("SponVote"), true) + playerHead);
            // Both joins are inner, so a role whose player or code is missing is left out. Code
            // type -30 is written as R, every other one as P.
            write(QStringLiteral("Select g.teamID,g.PlayerID,p.Surname,p.First_name,Case c.CodeType when -30 then 'R' "
                                 "else 'P' end CodeType,c.Name from GamePlayerroles g join Playraw p on "
                                 "g.PlayerID=p.Player_ID join Codes c on g.UniqueID=c.UniqueID where MatchID=") +
                      id,
                  QStringLiteral("Game_Roles"), QStringLiteral("TeamID\tPlayerID\tSurname\tFirstName\tType\tRole"));
        }
        // This section is written for every sport. The inner joins leave out an official without a
        // Playraw or Codes row.
        write(QStringLiteral("Select u.UmpireID,p.Surname,p.First_name,u.UmpireType,c.Name from MatchUmpires u join "
                             "playraw p on u.UmpireID=p.Player_ID  join Codes c on u.Umpiretype=c.UniqueID where "
                             "u.UmpireStyle=1 and u.MatchID=") +
                  id,
              QStringLiteral("Game_Officials"),
              QStringLiteral("MemberID\tSurname\tFirstName\tOfficialType\tOfficialDesc"));
        fileName = target;
        return true;
    } catch (const std::exception &e) {
        // The messages thrown here were made with toStdString, which gives UTF-8, so they are
        // decoded the same way.
        fileName = QString::fromUtf8(e.what());
        return false;
    }
}

// Works like ExportMatchImportFile, with the same meaning of fileName, but the caller chooses the
// quote. The path is built the same way too, so with the same target folder this file replaces the
// import file of that match.
bool ExportMatchDetailsFile(db::Connection &conn, int matchId, QString &fileName, bool separateTeams,
                            const QString &quote, const QString &targetFolder, const QString &workFolder)
{
    try {
        const QString target = targetPath(conn, matchId, targetFolder);
        int team1 = 0, team2 = 0, comp = 0;
        // The ids are copied out for the player queries further down; a missing match throws
        // before the old file is removed.
        db::readOnly(conn, [&](db::Transaction &tr) {
            db::Query q(tr, QStringLiteral("Select Team_1,Team_2,Comp_ID from Matches where Match_ID=?"));
            q.setParams({matchId});
            q.open();
            if (q.eof())
                throw std::runtime_error(QStringLiteral("Match %1 does not exist").arg(matchId).toStdString());
            team1 = q.asInt(0);
            team2 = q.asInt(1);
            comp = q.asInt(2);
        });
        QFile::remove(target);
        QDir().mkpath(workFolder);
        const auto write = [&](const QString &sql, const QString &name, const QString &header) {
            section(conn, sql, workFolder, name, header, quote, target);
        };
        // Only the ground is joined as optional, so a match without one keeps its row, while a
        // missing team or competition leaves the section without a record.
        write(QStringLiteral("Select m.Match_ID,m.Team_1,t1.Name as Team1Name,m.Team_2,t2.Name as Team2Name,m.Comp_ID,"
                             "c.Name as CompName,m.Match_Date,m.Match_Time,g.Name as Venue from Matches m join Teams t1 "
                             "on m.Team_1=t1.Team_ID join Teams t2 on m.Team_2=t2.Team_ID join Comp c on "
                             "c.Comp_ID=m.Comp_ID left outer join Grounds g on g.Ground_ID=m.Ground_ID where Match_ID=") +
                  QString::number(matchId),
              QStringLiteral("Game_Details"),
              QStringLiteral("GameID\tTeam1\tTeam1Name\tTeam2\tTeam2Name\tCompID\tCompName\tGameDate\tGameTime\t"
                             "VenueName"));
        // The argument is the inside of an SQL list, "4" or "4,9", made from ints. The ordering is
        // by team id, so in a combined list team 4 comes before team 9 even when 9 is Team_1.
        const auto players = [&](const QString &teams) {
            return QStringLiteral("Select r.Team_ID,t.Name,r.Player_ID,p.First_Name,p.Surname,r.PlayNo from RegPlay r "
                                  "join Teams t on r.Team_ID=t.Team_ID join Playraw p on r.Player_ID=p.Player_ID where "
                                  "r.Team_ID in (%1) and r.Comp_ID=%2 and r.RecStatus=1 and r.Is_Active='T' order by "
                                  "r.Team_ID,p.Surname,p.First_name")
                .arg(teams)
                .arg(comp);
        };
        const QString header = QStringLiteral("TeamID\tTeamName\tMemberID\tFirstName\tSurname\tNumber");
        // The headings are the same either way; only the section names tell a reader whether the
        // teams are split.
        if (separateTeams) {
            write(players(QString::number(team1)), QStringLiteral("Team1_Players"), header);
            write(players(QString::number(team2)), QStringLiteral("Team2_Players"), header);
        } else {
            write(players(QStringLiteral("%1,%2").arg(team1).arg(team2)), QStringLiteral("Team_Players"), header);
        }
        fileName = target;
        return true;
    } catch (const std::exception &e) {
        fileName = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace pennant::gameimport
