// The two "team" sections of the game set-up document: the team with its
// coaches and captain, its ladder row, season statistics, officials and
// registered players with their career and season statistics.

#include "sync/PlaytraceGame.h"

#include "sync/PlaytraceBuild.h"
#include "sync/SetupValues.h"

#include "core/Language.h"
#include "ladders/PlayerTeams.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QXmlStreamWriter>

#include <optional>

namespace pennant::sync {

using playtrace::Attribute;
using playtrace::Build;
using playtrace::PictureKind;
using playtrace::Row;

namespace {

// How a value of a statistics block is computed.
enum class Avg {
    None,     // not in "avg" (the percentages)
    Average,  // column n / games, one decimal place
    Stored,   // column n as stored
    Minutes,  // column 20 / games, two decimal places, as a clock
    Games,    // the games played
};
// How a total is selected, and also how it is printed. writeStatBlocks goes by this value for the
// averages too: Minutes sends them through SetupClock, and Games picks the format of the games
// count.
enum class Tot {
    Count,    // column n cast to an integer
    Percent,  // column n with two decimal places, written with one
    Minutes,  // column n as a clock
    Games,
};

// One statistic in both blocks, for teams and for players. The two need separate column numbers
// because their tables number the same statistic differently: "foo" is Stat22 for a team but
// Stat32 for a player, and "reb" for a player takes its average from Stat31 and its total from
// Stat34.
struct StatColumn
{
    const char *name;
    Avg teamAvg;
    // The column numbers are 0 where nothing reads them, as for the averages of the percentages
    // and for both values of "games". A row that does use its number must not leave it 0, or the
    // statement would ask for a column Stat0.
    int teamAvgColumn;
    int teamTotColumn;
    Avg playerAvg;
    int playerAvgColumn;
    int playerTotColumn;
    // Shared by team and player, so a statistic cannot be a count for one and a percentage for the
    // other.
    Tot tot;
};

// "avg" and "tot" share the attribute names, in this order.
const StatColumn StatColumns[] = {
    {"ass", Avg::Average, 9, 9, Avg::Stored, 24, 9, Tot::Count},
    {"blk", Avg::Average, 10, 10, Avg::Average, 10, 10, Tot::Count},
    {"blo", Avg::Average, 23, 23, Avg::Average, 33, 33, Tot::Count},
    {"reb", Avg::Average, 24, 24, Avg::Stored, 31, 34, Tot::Count},
    {"rbo", Avg::Average, 13, 13, Avg::Average, 13, 13, Tot::Count},
    {"rbd", Avg::Average, 14, 14, Avg::Average, 14, 14, Tot::Count},
    {"pfo", Avg::Average, 7, 7, Avg::Average, 7, 7, Tot::Count},
    {"foo", Avg::Average, 22, 22, Avg::Average, 32, 32, Tot::Count},
    {"stl", Avg::Average, 11, 11, Avg::Average, 11, 11, Tot::Count},
    {"tov", Avg::Average, 12, 12, Avg::Average, 12, 12, Tot::Count},
    {"fta", Avg::Average, 15, 15, Avg::Average, 15, 15, Tot::Count},
    {"ftm", Avg::Average, 16, 16, Avg::Average, 16, 16, Tot::Count},
    {"ftp", Avg::None, 0, 17, Avg::None, 0, 17, Tot::Percent},
    {"p2a", Avg::Average, 1, 1, Avg::Average, 1, 1, Tot::Count},
    {"p2m", Avg::Average, 2, 2, Avg::Average, 2, 2, Tot::Count},
    {"p2p", Avg::None, 0, 3, Avg::None, 0, 3, Tot::Percent},
    {"p3a", Avg::Average, 4, 4, Avg::Average, 4, 4, Tot::Count},
    {"p3m", Avg::Average, 5, 5, Avg::Average, 5, 5, Tot::Count},
    {"p3p", Avg::None, 0, 6, Avg::None, 0, 6, Tot::Percent},
    {"fga", Avg::Average, 31, 31, Avg::Average, 35, 35, Tot::Count},
    {"fgm", Avg::Average, 32, 32, Avg::Average, 36, 36, Tot::Count},
    {"fgp", Avg::None, 0, 33, Avg::None, 0, 37, Tot::Percent},
    {"mins", Avg::Minutes, 20, 20, Avg::Minutes, 20, 20, Tot::Minutes},
    {"pts", Avg::Stored, 42, 21, Avg::Stored, 23, 21, Tot::Count},
    {"games", Avg::Games, 0, 0, Avg::Games, 0, 0, Tot::Games},
};

// The select list of one block's columns on table alias Table; the columns
// are named Prefix + "a" or "t" + the attribute ("saass", "cttov").
QString statColumnsSql(const QString &table, const QString &prefix, bool team)
{
    // A missing statistics row, as a left join can give, counts as zero games. The players' blocks
    // are left out on the strength of this zero.
    const QString games = QStringLiteral("Coalesce(%1.GamesPlayed,0)").arg(table);
    // Builds a per-game average that never divides by zero. For table "s", column 9 and one place
    // it gives "case when (Coalesce(s.GamesPlayed,0))>0 then
    // Cast(Coalesce(s.Stat9,0)/s.GamesPlayed as Decimal(9,1)) else 0.0 end". The first arg call
    // fills %1 and %2 together, and the later ones fill %3, %4 and %5 in turn.
    const auto average = [&](int column, int places) {
        return QStringLiteral("case when (%1)>0 then Cast(Coalesce(%2.Stat%3,0)/%2.GamesPlayed as Decimal(9,%4)) "
                              "else %5 end")
            .arg(games, table)
            .arg(column)
            .arg(places)
            .arg(places == 1 ? QStringLiteral("0.0") : QStringLiteral("0.00"));
    };
    QStringList list;
    // The names made here must match those writeStatBlocks looks up, so both loops walk the same
    // table and join prefix, letter and attribute in the same way. The 25 rows give 46 columns: 25
    // totals and 21 averages.
    for (const StatColumn &c : StatColumns) {
        const QString name = QString::fromLatin1(c.name);
        const Avg avg = team ? c.teamAvg : c.playerAvg;
        const int avgColumn = team ? c.teamAvgColumn : c.playerAvgColumn;
        const int totColumn = team ? c.teamTotColumn : c.playerTotColumn;
        QString avgSql;
        switch (avg) {
        case Avg::None: break;
        case Avg::Average: avgSql = average(avgColumn, 1); break;
        // Taken as it stands, without the guard for zero games and without a default, so a null
        // stays null.
        case Avg::Stored: avgSql = QStringLiteral("%1.Stat%2").arg(table).arg(avgColumn); break;
        case Avg::Minutes: avgSql = average(avgColumn, 2); break;
        case Avg::Games: avgSql = games; break;
        }
        // Avg::None leaves the text empty, so a percentage gets a "t" column but no "a" column.
        if (!avgSql.isEmpty())
            list << avgSql + QStringLiteral(" as ") + prefix + QLatin1Char('a') + name;
        QString totSql;
        switch (c.tot) {
        // There is no Coalesce here: without a statistics row the totals come back null, while the
        // games count comes back 0.
        case Tot::Count: totSql = QStringLiteral("Cast(%1.Stat%2 as Integer)").arg(table).arg(totColumn); break;
        case Tot::Percent: totSql = QStringLiteral("Cast(%1.Stat%2 as Decimal(9,2))").arg(table).arg(totColumn); break;
        case Tot::Minutes: totSql = QStringLiteral("%1.Stat%2").arg(table).arg(totColumn); break;
        case Tot::Games: totSql = games; break;
        }
        list << totSql + QStringLiteral(" as ") + prefix + QLatin1Char('t') + name;
    }
    // No comma at either end; the caller adds the separators when it puts the list into a longer
    // select.
    return list.join(QLatin1Char(','));
}

// The officials of a team whose position is a coaching position, in the
// database's order: their name, online identifier and member key.
QString coachSql(const QString &first, const QString &condition)
{
    // The first argument goes straight in front of the first column, so it must be empty or end in
    // a space. Both texts are put in by one arg call, so a percent sign within them would not be
    // taken for a place marker.
    return QStringLiteral("Select %1p.First_Name||' '||p.Surname as CoachName,p.OnlineID,p.Player_ID from Playraw p "
                          "join Officials o on o.PlayerID=p.Player_ID and o.EntityType=3 and o.EntityID=:TeamID  and "
                          "o.Recstatus=1 and o.IsActive='T' join Codes c on o.TypeID=c.Uniqueid and %2 and "
                          "c.CoachingPosition='T'")
        .arg(first, condition);
}

// The default values stand for "no such coach". They still reach the document, as an empty name
// and ids of "0".
struct Coach
{
    QString name;
    qint64 onlineId = 0;
    int memberId = 0;
};

// A look-up that fails counts as no such coach.
Coach findCoach(Build &b, const QString &sql, int teamId)
{
    Coach coach;
    try {
        db::Query q(b.tr, sql);
        q.setParam(QStringLiteral("TeamID"), teamId);
        const Row r = playtrace::FirstRow(q);
        coach.name = SetupText(r["CoachName"]);
        // The keys are taken over only together with a name, so a row whose name comes out empty
        // gives the same result as no row at all.
        if (!coach.name.isEmpty()) {
            coach.onlineId = r["OnlineID"].toLongLong();
            coach.memberId = r["Player_ID"].toInt();
        }
    } catch (const db::DbError &) {
        // Clears whatever was filled in before the failure, so the caller gets a whole coach or
        // none. Only database errors are absorbed here; other exceptions go on to the caller.
        coach = {};
    }
    return coach;
}

// "avg" then "tot" of a block from Row's columns named Prefix + "a"/"t" + attribute.
void writeStatBlocks(Build &b, const Row &r, const QString &prefix, bool gamesWithDecimal)
{
    b.xml.writeStartElement(QStringLiteral("avg"));
    for (const StatColumn &c : StatColumns) {
        // Testing the player's setting is enough for team rows as well, because the same four
        // percentages are None on both sides. A statistic that was None for only one of them would
        // need its own test here, or a column would be looked up that was never selected.
        if (c.playerAvg == Avg::None)
            continue;
        const QString name = QString::fromLatin1(c.name);
        // With prefix "s" and attribute "ass" this reads "saass"; the total further down reads
        // "stass".
        const QVariant v = r[prefix + QLatin1Char('a') + name];
        if (c.tot == Tot::Minutes)
            b.xml.writeAttribute(name, SetupClock(v));
        else if (c.tot == Tot::Games)
            b.xml.writeAttribute(name, gamesWithDecimal ? SetupOneDecimal(v) : SetupPlain(v));
        else
            b.xml.writeAttribute(name, SetupOneDecimal(v));
    }
    b.xml.writeEndElement();
    b.xml.writeStartElement(QStringLiteral("tot"));
    // Unlike "avg", this element carries the percentages too, and its games count is not affected
    // by gamesWithDecimal.
    for (const StatColumn &c : StatColumns) {
        const QString name = QString::fromLatin1(c.name);
        const QVariant v = r[prefix + QLatin1Char('t') + name];
        switch (c.tot) {
        case Tot::Count:
        case Tot::Games: b.xml.writeAttribute(name, SetupPlain(v)); break;
        case Tot::Percent: b.xml.writeAttribute(name, SetupOneDecimal(v)); break;
        case Tot::Minutes: b.xml.writeAttribute(name, SetupClock(v)); break;
        }
    }
    b.xml.writeEndElement();
}

QString streakText(const QVariant &streak)
{
    // The sign carries the direction: 3 gives "W3" and -2 gives "L2". Zero, and a null that
    // converts to zero, give "W0".
    const int n = streak.toInt();
    return n >= 0 ? QStringLiteral("W%1").arg(n) : QStringLiteral("L%1").arg(-n);
}

// Writes one "team" element into the element open at the time. The look-ups that feed its
// attributes come first, since the stream writer cannot add attributes to an element once a child
// has begun. The two queries passed in are shared by both sides, so each call sets their
// parameters anew.
void writeTeam(Build &b, int side, db::Query &ladder, db::Query &officials)
{
    const Row &m = b.match;
    // The side number is part of the match row's column names, so side 1 reads Team_1, Club1 and
    // Team1Name.
    const QString k = QString::number(side);
    const int team = m[QStringLiteral("Team_") + k].toInt();
    const int club = m[QStringLiteral("Club") + k].toInt();
    const int comp = m["Comp_ID"].toInt();
    const int group = m["GroupNo"].toInt();

    // 1. The team's ladder row at its latest round in the match's group.
    db::Query round(b.tr, PlaytraceTeamLadderRoundSql());
    // The values are listed in the order in which the statement names its parameters. The
    // captain's statement names :CID before :TID, which is why its list begins with the
    // competition.
    round.setParams({team, comp, group});
    // Without ladder rows the maximum is null and becomes round 0. The ladder look-up then runs
    // for round 0, and if it finds nothing the "standings" element stays empty.
    const int roundNo = playtrace::FirstRow(round)["MaxRound"].toInt();
    ladder.setParam(QStringLiteral("TID"), team);
    ladder.setParam(QStringLiteral("CID"), comp);
    ladder.setParam(QStringLiteral("GNo"), group);
    ladder.setParam(QStringLiteral("RNo"), roundNo);
    const Row ladderRow = playtrace::FirstRow(ladder);

    // 2. Its season statistics.
    db::Query season(b.tr, PlaytraceTeamSeasonStatsSql());
    season.setParams({team, comp});
    const Row seasonRow = playtrace::FirstRow(season);

    // 3. The captain: the first registration whose game role names a captain.
    db::Query captainQuery(b.tr, PlaytraceCaptainSql());
    captainQuery.setParams({comp, team});
    const int captain = playtrace::FirstRow(captainQuery)["Player_ID"].toInt();

    // 4, 5. The head coach and the first two assistant coaches.
    const Coach coach = findCoach(b, PlaytraceHeadCoachSql(), team);
    const Coach assistant1 = findCoach(b, PlaytraceAssistantCoachSql(1), team);
    const Coach assistant2 = findCoach(b, PlaytraceAssistantCoachSql(2), team);

    // The attributes by name; each side has its own order.
    QHash<QString, QString> values;
    values.insert(QStringLiteral("number"), k);
    values.insert(QStringLiteral("id"), QString::number(team));
    values.insert(QStringLiteral("name"), SetupText(m[QStringLiteral("Team%1Name").arg(k)]));
    values.insert(QStringLiteral("shortname"), SetupText(m[QStringLiteral("Team%1ShortName").arg(k)]));
    values.insert(QStringLiteral("teamlogourl"), QString());
    values.insert(QStringLiteral("coachlogourl"), QString());
    values.insert(QStringLiteral("coachprofileurl"), QString());
    // The one attribute that may be missing altogether: without a captain the key is not inserted,
    // and the writing loop skips names it does not find. The other values are inserted even when
    // they are empty.
    if (captain >= 1)
        values.insert(QStringLiteral("captainid"), QString::number(captain));
    values.insert(QStringLiteral("coach"), coach.name);
    values.insert(QStringLiteral("coachonlineid"), QString::number(coach.onlineId));
    values.insert(QStringLiteral("coachid"), QString::number(coach.memberId));
    values.insert(QStringLiteral("asstcoach1"), assistant1.name);
    values.insert(QStringLiteral("asstcoach2"), assistant2.name);
    values.insert(QStringLiteral("asstcoach1id"), QString::number(assistant1.onlineId));
    values.insert(QStringLiteral("asstcoach2id"), QString::number(assistant2.onlineId));
    values.insert(QStringLiteral("onlineid"), SetupPlain(m[QStringLiteral("Team%1OnlineID").arg(k)]));
    values.insert(QStringLiteral("teamcode"), SetupText(m[QStringLiteral("Team%1Code").arg(k)]));
    // The hash has no order of its own, so these lists decide both the order and what is written.
    // A new attribute has to go into the hash and into both lists to appear for both teams.
    static const QStringList side1 = {
        "number", "id", "name", "shortname", "teamlogourl", "coachlogourl", "coachprofileurl", "captainid", "coach",
        "coachonlineid", "coachid", "asstcoach1", "asstcoach2", "asstcoach1id", "asstcoach2id", "onlineid", "teamcode"};
    static const QStringList side2 = {
        "number", "id", "name", "shortname", "coach", "coachonlineid", "coachid", "asstcoach1", "asstcoach2",
        "asstcoach1id", "asstcoach2id", "teamlogourl", "coachlogourl", "coachprofileurl", "captainid", "onlineid",
        "teamcode"};

    // 6. The players with their season and career columns, one statement.
    db::Query players(b.tr, PlaytracePlayersSql(InterfaceLanguageCode()));
    players.setParam(QStringLiteral("TID"), team);
    players.setParam(QStringLiteral("CID"), comp);
    QList<Row> playerRows;
    // The rows are copied out and the cursor is closed before any of the "team" element is
    // written; the players themselves come last in it.
    for (players.open(); !players.eof(); players.next())
        playerRows << Row(players);
    players.close();

    // 7. The team.
    b.xml.writeStartElement(QStringLiteral("team"));
    // These attributes, and the club picture after them, must be written before "standings" opens
    // as the first child.
    for (const QString &name : side == 1 ? side1 : side2)
        if (values.contains(name))
            b.xml.writeAttribute(name, values.value(name));
    if (b.withPictures && club > 0)
        playtrace::EmbedPicture(b, PictureKind::Club, club, true);

    // 8. Its standing.
    b.xml.writeStartElement(QStringLiteral("standings"));
    if (ladderRow.exists()) {
        Attribute(b, "position", SetupCount(ladderRow["Posn"]));
        Attribute(b, "win", SetupCount(ladderRow["Won"]));
        Attribute(b, "loss", SetupCount(ladderRow["Lost"]));
        Attribute(b, "homewins", SetupCount(ladderRow["Homewins"]));
        Attribute(b, "awaywins", SetupCount(ladderRow["AwayWins"]));
        // Looked up by team alone, without the competition or group that the other standings
        // values are tied to, and only when there is a ladder row.
        Attribute(b, "L10", LastTenRecord(b.tr, team));
        Attribute(b, "streak", streakText(ladderRow["Streak"]));
    }
    b.xml.writeEndElement();

    // 9. Its season statistics.
    b.xml.writeStartElement(QStringLiteral("seasonstats"));
    // Written without a check on games played, so a team always has both blocks, while a player's
    // are left out at zero games.
    writeStatBlocks(b, seasonRow, QStringLiteral("s"), false);
    b.xml.writeEndElement();

    // 10. Its officials.
    officials.setParam(QStringLiteral("TID"), team);
    // Coaches can turn up here as well as in the team's attributes, because the statement does not
    // filter by coaching position.
    for (officials.open(); !officials.eof(); officials.next()) {
        const Row r(officials);
        b.xml.writeStartElement(QStringLiteral("official"));
        Attribute(b, "id", SetupPlain(r["Player_ID"]));
        Attribute(b, "firstname", SetupText(r["First_Name"]));
        Attribute(b, "surname", SetupText(r["Surname"]));
        Attribute(b, "onlineid", SetupPlain(r["OnlineID"]));
        Attribute(b, "position", SetupText(r["OfficialPosition"]));
        b.xml.writeEndElement();
    }
    // The same query is opened again for the other team, so its cursor must not stay open.
    officials.close();

    // 11. Its players.
    static const QStringList player1 = {"id", "firstname", "surname", "number", "height", "position", "age",
                                        "captain", "dob", "country", "onlineid", "suspendedfrom", "suspendeduntil",
                                        "registereduntil", "photourl", "profileurl"};
    static const QStringList player2 = {"id", "firstname", "surname", "number", "height", "position", "onlineid",
                                        "age", "captain", "country", "dob", "suspendedfrom", "suspendeduntil",
                                        "registereduntil", "photourl", "profileurl"};
    for (const Row &r : std::as_const(playerRows)) {
        QHash<QString, QString> p;
        p.insert(QStringLiteral("id"), SetupPlain(r["Player_ID"]));
        p.insert(QStringLiteral("firstname"), SetupText(r["First_Name"]));
        p.insert(QStringLiteral("surname"), SetupText(r["Surname"]));
        p.insert(QStringLiteral("number"), SetupPlain(r["PlayNo"]));
        p.insert(QStringLiteral("height"), SetupPlain(r["Height"]));
        p.insert(QStringLiteral("position"), SetupText(r["Posn"]));
        p.insert(QStringLiteral("age"), SetupPlain(r["Age"]));
        p.insert(QStringLiteral("captain"), SetupPlain(r["Captain"]));
        p.insert(QStringLiteral("dob"), SetupDate(r["Date_of_Birth"]));
        p.insert(QStringLiteral("country"), SetupPlain(r["Country"]));
        p.insert(QStringLiteral("onlineid"), SetupPlain(r["OnlineID"]));
        p.insert(QStringLiteral("suspendedfrom"), SetupDate(r["Suspended_From"]));
        p.insert(QStringLiteral("suspendeduntil"), SetupDate(r["Suspended_Until"]));
        p.insert(QStringLiteral("registereduntil"), SetupDate(r["Reg_Until_Date"]));
        p.insert(QStringLiteral("photourl"), QString());
        p.insert(QStringLiteral("profileurl"), QString());
        b.xml.writeStartElement(QStringLiteral("player"));
        // Unlike the team's loop, this one writes every name in the list; one missing from the
        // hash would come out as an empty attribute.
        for (const QString &name : side == 1 ? player1 : player2)
            b.xml.writeAttribute(name, p.value(name));
        // Has to stay ahead of the statistics, since a picture is written as an attribute of
        // "player" and those open child elements.
        playtrace::EmbedPicture(b, PictureKind::Member, r["Player_ID"].toInt(), true);
        // "ctgames" is prefix "c", "t" for total and "games". It is 0 for a player without a
        // career row, whose other totals are null, so no empty block is written.
        if (r["ctgames"].toInt() >= 1) {
            b.xml.writeStartElement(QStringLiteral("careerstats"));
            writeStatBlocks(b, r, QStringLiteral("c"), true);
            b.xml.writeEndElement();
        }
        if (r["stgames"].toInt() >= 1) {
            b.xml.writeStartElement(QStringLiteral("seasonstats"));
            // Only the games count in "avg" depends on the side: for side 1 it goes through
            // SetupPlain, for side 2 through SetupOneDecimal. The career block uses the decimal
            // form for both.
            writeStatBlocks(b, r, QStringLiteral("s"), side == 2);
            b.xml.writeEndElement();
        }
        b.xml.writeEndElement();
    }
    b.xml.writeEndElement();  // team
}

} // namespace

// An aggregate returns one row even when nothing matches, so the caller gets a null MaxRound
// rather than no row.
QString PlaytraceTeamLadderRoundSql()
{
    return QStringLiteral("Select max(RoundNo) as MaxRound from Ladders2 where TeamId=:TID and CompID=:CID and "
                          "GroupNo=:GNo");
}

QString PlaytraceTeamLadderSql()
{
    return QStringLiteral("Select l.Posn,l.Won,l.Lost,l.Homewins,l.AwayWins,l.Streak\n"
                          "from Ladders2 l\n"
                          "where l.TeamID=:TID and l.CompID=:CID and l.GroupNo=:GNo and l.RoundNo=:RNo");
}

QString PlaytraceTeamSeasonStatsSql()
{
    return QStringLiteral("Select ") + statColumnsSql(QStringLiteral("s"), QStringLiteral("s"), true) +
           QStringLiteral("\nfrom TeamSeasonStats s\nwhere s.TeamID=:TID and s.CompID=:CID");
}

QString PlaytraceCaptainSql()
{
    // Any status whose name contains "captain" in upper or lower case matches, which is wider than
    // the Captain flag in PlaytracePlayersSql, where the whole name must be "CAPTAIN". There is no
    // ordering, so with several matches the database decides which comes first.
    return QStringLiteral("Select r.Player_ID from regplay  r join codes c on r.status=c.uniqueid and r.Status>0  "
                          "where r.Recstatus=1 and r.Comp_ID=:CID and c.Name_EN  containing 'captain' and "
                          "r.Team_ID=:TID");
}

QString PlaytraceHeadCoachSql()
{
    // "Containing" ignores case. The second condition keeps a position such as "Assistant Coach"
    // out of this look-up and leaves it to PlaytraceAssistantCoachSql.
    return coachSql({}, QStringLiteral("c.Name_EN containing 'coach' and not c.Name_EN containing 'assistant'"));
}

QString PlaytraceAssistantCoachSql(int number)
{
    // "First 1 Skip 1" passes over the first match and returns the second, so a team with one
    // assistant gets no row for number 2. Any number other than 2 asks for the first.
    return coachSql(number == 2 ? QStringLiteral("First 1 Skip 1 ") : QStringLiteral("First 1 "),
                    QStringLiteral("c.Name_EN containing 'assist'"));
}

// One row per registered player with both statistics blocks; the prefixes "s" and "c" keep their
// columns apart. The outer joins keep players who lack a position, country, details or statistics.
// Each of them should match at most one row, as a second match would repeat the player in the
// document.
QString PlaytracePlayersSql(const QString &language)
{
    // The language code picks a column: only the program's own codes.
    const QString code = LanguageCode(language);
    // A column name cannot be passed as a parameter, so the code becomes part of the text: "EN"
    // selects c.Abbrev_EN.
    return QStringLiteral("Select r.Player_ID,p.OnlineID,p.First_Name,p.Surname,r.PlayNo,p.Height,Coalesce(c.Abbrev_") +
           code + QStringLiteral(",'') as Posn\n") +
           QStringLiteral(",d.Suspended_Until,d.Suspended_From,p.Reg_Until_Date,p.Age,p.Date_of_Birth,"
                          "Coalesce(ct.Code3,'') as Country,Case when Coalesce(Upper(c2.Name_EN),'')='CAPTAIN' then 1 "
                          "else 0 end Captain\n,") +
           statColumnsSql(QStringLiteral("s"), QStringLiteral("s"), false) + QStringLiteral("\n,") +
           statColumnsSql(QStringLiteral("cs"), QStringLiteral("c"), false) +
           QStringLiteral(
               "\nfrom Regplay r\n"
               "join Playraw p on r.Player_ID=p.Player_ID and p.Recstatus in (0,1)\n"
               "left outer join Countries ct on p.CountryID=ct.CountryID\n"
               "left outer join PlayerDetails d on r.Player_ID=d.Player_ID\n"
               "left outer join SeasonStats s on s.PlayerID=r.Player_ID and s.CompID=r.Comp_ID and s.TeamID=r.Team_ID\n"
               "left outer join CareerStats cs on cs.PlayerID=r.Player_ID and cs.Status='A' and "
               "cs.LevelNo=(Select Comp_types from IDCtrl)\n"
               "left outer join Codes c on  r.PlayPos=c.UniqueID and c.UniqueID<>0 and c.CodeType=-1 and c.Recstatus=1\n"
               "left outer join Codes c2 on r.Status=c2.UniqueID and c2.UniqueID<>0 and c2.CodeType=-30 and "
               "c2.Recstatus=1\n"
               "where r.Team_ID=:TID and r.Comp_ID=:CID and r.Is_Active='T' and r.RecStatus=1\n"
               "order by r.PlayNo ASC");
}

QString PlaytraceTeamOfficialsSql()
{
    // EntityType 3 marks an entry whose EntityID is a team, here and in coachSql; without it, keys
    // of other kinds of entity could match a team's number.
    return QStringLiteral("Select p.Player_ID,p.OnlineID,p.First_Name,p.Surname,c.Name_EN as OfficialPosition\n"
                          "from Officials o join playraw p on p.Player_ID=o.PlayerID\n"
                          "join Teams t on o.EntityID=t.Team_ID and o.EntityType=3\n"
                          "join Codes c on o.TypeID=c.UniqueID\n"
                          "Where o.Recstatus=1 and o.IsActive='T'\n"
                          "and t.Team_ID=:TID");
}

namespace playtrace {

// Expects the match row to be loaded in the build and the parent element to be open. Side 1 is
// written before side 2.
void WriteTeamSections(Build &build)
{
    // Prepared once for both sides.
    db::Query ladder(build.tr, PlaytraceTeamLadderSql());
    ladder.prepare();
    db::Query officials(build.tr, PlaytraceTeamOfficialsSql());
    officials.prepare();
    writeTeam(build, 1, ladder, officials);
    writeTeam(build, 2, ladder, officials);
}

} // namespace playtrace

} // namespace pennant::sync
