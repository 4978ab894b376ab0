/*
 * Sets up the database rows and process-wide settings that tests of an XML document start from,
 * and gives them small tools to read that document. Constructing the fixture sets the
 * application's version and name, the global state and the default locale, then seeds the rows.
 * The row helpers gather columns in a map and pass it to one insert; several let the caller's
 * extra columns replace their defaults. Fixed key numbers tie the rows together, so a key changed
 * in one table has to change wherever else it appears. A test parses its text with parse() and
 * walks it with children(), or checks attribute order on the raw text with attributeNames().
 */
#pragma once
// A copy of the database template with a seeded basketball match (key 1234)
// on a court of a venue: pools and a finals group, referees and a commissioner,
// three rounds of ladder rows, season and career statistics, coaches,
// captains and players, and matches around its date.

#include <TestDatabase.h>
#include <TestSql.h>

#include "core/GlobalState.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QVariantMap>

namespace pennant::testing {

// The blank template the build makes from schema/: the test main names it in
// PENNANT_TEMPLATE_DB unless the environment already names one.
inline test::TestDatabase::Kind playtraceTemplate()
{
    return test::TestDatabase::Kind::Template;
}

// GoogleTest constructs a new fixture object for each test, so the settings are made and the rows
// seeded again every time. Test bodies are subclasses, which is why protected members are within
// their reach.
class PlaytraceTest : public ::testing::Test
{
protected:
    // Has to stay clear of 1235 to 1239, the keys seed() gives to the other matches.
    static constexpr int MatchID = 1234;
    // The registration, match and ladder helpers put this key in their rows themselves, so callers
    // don't pass a competition.
    static constexpr int CompID = 500;

    PlaytraceTest()
    {
        // These settings, the global state and the default locale belong to the process, not to
        // this object, so they are set anew before each test's rows go in.
        QCoreApplication::setApplicationVersion(QStringLiteral("9.1.0"));
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Pennantry Vantory"));
        Globals().ExportFolder = exportFolder.path();
        Globals().InterfaceLanguage = QStringLiteral("EN");
        // Regional settings with "," for decimals and "." in dates: the
        // document keeps its own separators.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Running in the constructor rather than in SetUp() means that the constructor of a
        // derived fixture already finds the rows in place.
        seed();
    }
    // The German default would otherwise carry over to whichever test runs next in the same
    // process.
    ~PlaytraceTest() override { QLocale::setDefault(QLocale::c()); }

    db::Connection &conn() { return database.connection(); }

    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn(), sql, params); }

    void insert(const QString &table, const QVariantMap &cols) { pennant::test::insertRow(conn(), table, cols); }

    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return pennant::test::scalar(conn(), sql, params); }

    int countryId(const char *code3)
    {
        // Countries is not filled by seed(), so the codes asked for (AUS, NZL, ESP) have to come
        // with the template. An invalid or null result becomes 0 through toInt().
        return scalar(QStringLiteral("select CountryID from Countries where Code3=?"), {QString::fromLatin1(code3)})
            .toInt();
    }

    void member(int id, const QString &first, const QString &surname, const QVariantMap &more = {})
    {
        QVariantMap cols{{"PLAYER_ID", id}, {"FIRST_NAME", first}, {"SURNAME", surname}, {"RECSTATUS", 1}};
        // Extras go in after the defaults, and inserting an existing key replaces its value:
        // member 105 passes RECSTATUS -1 and loses the default 1. Map keys are case-sensitive, so
        // an extra must spell the column in the same capitals, or both spellings would end up in
        // the map. The other helpers that take extra columns work the same way.
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            cols.insert(it.key(), it.value());
        insert(QStringLiteral("PLAYRAW"), cols);
    }

    void registration(int id, int player, int team, int number, const QVariantMap &more = {})
    {
        // The player and team are keys of rows that seed() adds earlier. The row is active unless
        // an extra says otherwise, as for player 104.
        QVariantMap cols{{"REGPLAY_ID", id}, {"PLAYER_ID", player}, {"TEAM_ID", team}, {"COMP_ID", CompID},
                         {"PLAYNO", number}, {"IS_ACTIVE", "T"}, {"RECSTATUS", 1}};
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            cols.insert(it.key(), it.value());
        insert(QStringLiteral("REGPLAY"), cols);
    }

    // Statistics row: games, team games and Stat<n> values.
    void stats(const QString &table, const QVariantMap &keys, int games, int teamGames, const QMap<int, double> &values)
    {
        QVariantMap cols = keys;
        cols.insert("GAMESPLAYED", games);
        // A negative count leaves the column out altogether, which differs from storing 0; the
        // career and team rows pass -1 for this.
        if (teamGames >= 0)
            cols.insert("TEAMGAMES", teamGames);
        // The map key becomes the column's number: {21, 168} sets STAT21 to 168. Numbers that are
        // not in the map are not named in the insert.
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            cols.insert(QStringLiteral("STAT%1").arg(it.key()), it.value());
        insert(table, cols);
    }

    void code(int id, int type, const QString &name, const QVariantMap &more = {})
    {
        // The same text goes to NAME and NAME_EN, so a test that needs them to differ must pass
        // NAME_EN as an extra.
        QVariantMap cols{{"UNIQUEID", id}, {"CODETYPE", type}, {"NAME", name}, {"NAME_EN", name}, {"RECSTATUS", 1}};
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            cols.insert(it.key(), it.value());
        insert(QStringLiteral("CODES"), cols);
    }

    void official(int id, int player, int team, int type, const QVariantMap &more = {})
    {
        // The team is stored as ENTITYID together with the fixed ENTITYTYPE 3, so this helper
        // serves only officials attached to a team.
        QVariantMap cols{{"OFFICIALID", id}, {"PLAYERID", player}, {"ENTITYID", team}, {"ENTITYTYPE", 3},
                         {"TYPEID", type}, {"ISACTIVE", "T"}, {"RECSTATUS", 1}};
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            cols.insert(it.key(), it.value());
        insert(QStringLiteral("OFFICIALS"), cols);
    }

    void umpire(int number, int player, int type)
    {
        // Always attaches to the main match. The three arguments are all plain ints, so a swapped
        // number and player would compile unnoticed.
        insert(QStringLiteral("MATCHUMPIRES"), {{"MATCHID", MatchID}, {"UMPIRESTYLE", 1}, {"UMPIRENO", number},
                                               {"UMPIREID", player}, {"UMPIRETYPE", type}});
    }

    void match(int id, const QDate &date, const QTime &time, int team1, int team2, const QVariantMap &more = {})
    {
        // Unless extras change it, a match is unplayed, in round 3 of group 1, on ground 71.
        QVariantMap cols{{"MATCH_ID", id}, {"COMP_ID", CompID}, {"GROUPNO", 1}, {"ROUNDNO", 3}, {"TEAM_1", team1},
                         {"TEAM_2", team2}, {"MATCH_DATE", date}, {"MATCH_TIME", time}, {"GROUND_ID", 71},
                         {"PLAYED", "F"}, {"RECSTATUS", 1}};
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            cols.insert(it.key(), it.value());
        insert(QStringLiteral("MATCHES"), cols);
    }

    void ladder(int team, int round, int group, int posn, int won, int lost, const QVariantMap &more = {})
    {
        // Games played and points are derived, so they can't disagree with the results: 2 won and
        // 1 lost gives PLAYED 3 and POINTS 4. The one position is written to both POSN and
        // GROUPPOSITION.
        QVariantMap cols{{"COMPID", CompID}, {"TEAMID", team}, {"ROUNDNO", round}, {"GROUPNO", group},
                         {"POSN", posn}, {"GROUPPOSITION", posn}, {"PLAYED", won + lost}, {"WON", won},
                         {"LOST", lost}, {"POINTS", 2 * won}, {"INCLUDEINLADDER", "T"}};
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            cols.insert(it.key(), it.value());
        insert(QStringLiteral("LADDERS2"), cols);
    }

    void seed()
    {
        // Order matters to a reader adding rows: a seeded row goes in before the rows that refer
        // to its key, such as the league before the competition and the clubs before the teams.
        insert("LEAGUE", {{"ID", 3}, {"NAME", "Metro Basketball League"}});
        insert("COMP", {{"COMP_ID", CompID}, {"NAME", "Men's Division 1"}, {"SPORT_ID", 6}, {"LEAGUE_ID", 3},
                        {"ONLINEID", 880500}, {"SEX", "male"}, {"PERIODS", 4}, {"PERIODTIME", 10},
                        {"MIN_AGE", 18}, {"MAX_AGE_DATE", QDate(2006, 12, 31)}, {"ONLINEGROUP", "Metro Men"},
                        {"FOULSBEFOREBONUS", 4}, {"WARMUPTIME", 15}, {"SINBIN", "F"}, {"OTLENGTH", 5},
                        {"QTBREAK", 2}, {"HTBREAK", 10}, {"USEOVERTIME", "T"}, {"MAXPLAYERFOULS", 5},
                        {"DUTYTEAMUMPIRES", "F"}, {"TIMEOUTSTYLE", "H"}, {"TIMEOUTH1", 2}, {"TIMEOUTH2", 3},
                        {"TIMEOUTOT", 1}, {"RECSTATUS", 1}});
        insert("COMPGROUPS", {{"COMPID", CompID}, {"GROUPNO", 1}, {"GROUPNAME", "Pool A"}});
        insert("COMPGROUPS", {{"COMPID", CompID}, {"GROUPNO", 2}, {"GROUPNAME", "Pool B"}});
        insert("COMPGROUPS", {{"COMPID", CompID}, {"GROUPNO", 1001}, {"GROUPNAME", "Finals"}});
        // The ampersand must be escaped in XML, so this name shows whether text is written
        // properly.
        insert("ROUNDDESC", {{"COMPID", CompID}, {"GROUPNO", 1}, {"ROUNDNO", 3}, {"ROUNDNAME", "Round 3 & Derby"}});
        insert("GROUNDS", {{"GROUND_ID", 70}, {"NAME", "State Basketball Centre"}, {"RECSTATUS", 1}});
        // Court 71 points to venue 70 through PARENTID; matches refer to the court, and the venue
        // is reached from there.
        insert("GROUNDS", {{"GROUND_ID", 71}, {"PARENTID", 70}, {"NAME", "Court 2"}, {"ABBREVIATION", "Ct2"},
                           {"SUBURB", "Wantirna South"}, {"COUNTRYID", countryId("AUS")}, {"ONLINEID", 4471},
                           {"RECSTATUS", 1}});
        insert("CLUBS", {{"CLUB_ID", 21}, {"NAME", "Northside"}, {"RECSTATUS", 1}});
        insert("CLUBS", {{"CLUB_ID", 22}, {"NAME", "Dynamo"}, {"RECSTATUS", 1}});
        insert("TEAMS", {{"TEAM_ID", 11}, {"NAME", "Northside Hawks"}, {"NICKNAME", "Hawks"}, {"CLUB_ID", 21},
                         {"TEAMCODE", "NSH"}, {"ONLINEID", 7011}, {"RECSTATUS", 1}});
        // A name in Cyrillic letters beside a Latin nickname and code, so text outside ASCII
        // passes through the database.
        insert("TEAMS", {{"TEAM_ID", 12}, {"NAME", QStringLiteral("\u0414\u0438\u043d\u0430\u043c\u043e")},
                         {"NICKNAME", "Dynamo"}, {"CLUB_ID", 22}, {"TEAMCODE", "DYN"}, {"ONLINEID", 7012},
                         {"RECSTATUS", 1}});
        // Has no club, team code or online id, unlike the two teams of the main match.
        insert("TEAMS", {{"TEAM_ID", 13}, {"NAME", "Eastern Rams"}, {"NICKNAME", "Rams"}, {"RECSTATUS", 1}});

        // The match and the games around it (10 March 2025: 7 to 13 March).
        match(MatchID, QDate(2025, 3, 10), QTime(19, 30), 11, 12,
              {{"ONLINEID", 99001234}, {"MATCH_NUMBER", 17}});
        // Team 11 is the second team here and wins 80 to 71, so WINNER names TEAM_2.
        match(1235, QDate(2025, 3, 7), QTime(18, 0), 13, 11,
              {{"PLAYED", "T"}, {"TEAM_1_SCORE", 71}, {"TEAM_2_SCORE", 80}, {"WINNER", 11}});
        // The extra GROUPNO replaces the default 1, which puts this match in the finals group
        // while its round stays 3.
        match(1236, QDate(2025, 3, 13), QTime(20, 15), 12, 13, {{"GROUPNO", 1001}});
        // This match and the next lie one day outside either end of the span, on 6 and 14 March.
        // Match 1239 is inside it by date but has RECSTATUS -1.
        match(1237, QDate(2025, 3, 6), QTime(18, 0), 12, 11);
        match(1238, QDate(2025, 3, 14), QTime(18, 0), 11, 13);
        match(1239, QDate(2025, 3, 9), QTime(18, 0), 11, 12, {{"RECSTATUS", -1}});

        // Officials: four referees by number, a commissioner, an umpire whose
        // type is a deleted "commissioner" code.
        code(90001, -6, "Referee");
        code(90002, -6, "Commissioner");
        code(90003, -6, "Commissioner (old)", {{"RECSTATUS", 0}});
        member(301, "Rhea", "Stone", {{"ONLINEID", 5301}, {"COUNTRYID", countryId("NZL")}});
        member(302, "Tom", "Reed", {{"ONLINEID", 5302}});
        member(303, "Ana", "Lopes");
        member(304, "Kim", "Fourth");
        member(305, "Cal", "Commons", {{"ONLINEID", 5305}});
        member(306, "Old", "Code");
        // Inserted out of number order on purpose of the data: by UMPIRENO the people run 301,
        // 306, 302, 303, 304, 305, which is not the order of insertion. Number 4 has type 0, which
        // matches no code seeded here.
        umpire(5, 304, 90001);
        umpire(3, 302, 90001);
        umpire(1, 301, 90001);
        umpire(2, 306, 90003);
        umpire(4, 303, 0);
        umpire(6, 305, 90002);

        // Ladder: three rounds of pool A, a round of the finals group.
        for (int round = 1; round <= 3; ++round) {
            // After round 3 team 11 has 3 wins and 6 points, team 12 has 2 wins, 1 loss and 4
            // points, and team 13 has 3 losses and none.
            ladder(11, round, 1, 1, round, 0, {{"HOMEWINS", round}, {"STREAK", round}});
            ladder(12, round, 1, 2, round - 1, 1, {{"AWAYWINS", round - 1}, {"STREAK", -2}});
            ladder(13, round, 1, 3, 0, round);
        }
        // Round 1 occurs in the pool as well, so only GROUPNO tells these rows apart. Team 12 is
        // first here but second in the pool.
        ladder(12, 1, 1001, 1, 1, 0);
        ladder(13, 1, 1001, 2, 0, 1);
        // Inserted directly because ladder() would always add the won, lost, played and points
        // columns. It is the highest round in pool A, yet it is marked as not included in the
        // ladder.
        insert("LADDERS2", {{"COMPID", CompID}, {"TEAMID", 13}, {"ROUNDNO", 4}, {"GROUPNO", 1},
                            {"POSN", 1}, {"INCLUDEINLADDER", "F"}});

        // Coaches of team 11: a head coach and three assistants; team 12: a
        // head coach without online id and one assistant.
        code(90011, -13, "Head Coach", {{"COACHINGPOSITION", "T"}});
        code(90012, -13, "Assistant Coach", {{"COACHINGPOSITION", "T"}});
        // Shares type -13 with the coaching codes; only COACHINGPOSITION sets it apart, and
        // official 5 holds it.
        code(90013, -13, "Team Manager", {{"COACHINGPOSITION", "F"}});
        member(401, "Greg", "Marsh", {{"ONLINEID", 6401}});
        member(402, "Ida", "First", {{"ONLINEID", 6402}});
        member(403, "Ben", "Second", {{"ONLINEID", 6403}});
        member(404, "Ola", "Third", {{"ONLINEID", 6404}});
        member(405, "Sam", "Minder");
        member(411, "Pyotr", "Ilyin");
        member(412, "Lena", "Assist", {{"ONLINEID", 6412}});
        official(1, 401, 11, 90011);
        official(2, 402, 11, 90012);
        official(3, 403, 11, 90012);
        official(4, 404, 11, 90012);
        official(5, 405, 11, 90013);
        official(6, 411, 12, 90011);
        official(7, 412, 12, 90012);

        // Registrations and their roles.
        code(90021, -30, "Vice Captain");
        code(90022, -30, "Captain");
        code(90031, -1, "Point Guard", {{"ABBREV_EN", "PG"}});
        // The height has a fraction, which formatting by the German default locale would write as
        // 181,5.
        member(101, QStringLiteral("Zo\u00eb"), QStringLiteral("N\u00fa\u00f1ez"),
               {{"ONLINEID", 8101}, {"HEIGHT", 181.5}, {"DATE_OF_BIRTH", QDate(2000, 2, 29)},
                {"COUNTRYID", countryId("ESP")}, {"REG_UNTIL_DATE", QDate(2025, 12, 31)}});
        member(102, QStringLiteral("\u0418\u0432\u0430\u043d"), QStringLiteral("\u041f\u0435\u0442\u0440\u043e\u0432"),
               {{"ONLINEID", 8102}, {"HEIGHT", 200}});
        member(103, "Noah", "Newman");
        member(104, "Ina", "Active");
        member(105, "Del", "Eted", {{"RECSTATUS", -1}});
        member(201, "Max", "Career", {{"ONLINEID", 8201}});
        member(202, "Lou", "Retired");
        registration(1, 101, 11, 4, {{"PLAYPOS", 90031}, {"STATUS", 90021}});
        registration(2, 102, 11, 7);
        registration(3, 103, 11, 12);
        // Two different marks: player 104 is inactive in the registration itself, while 105 has an
        // active registration but a member row with RECSTATUS -1.
        registration(4, 104, 11, 9, {{"IS_ACTIVE", "F"}});
        registration(5, 105, 11, 10);
        registration(6, 201, 12, 5, {{"STATUS", 90022}});
        registration(7, 202, 12, 6);
        insert("PLAYERDETAILS", {{"PLAYER_ID", 101}, {"SUSPENDED_FROM", QDate(2025, 1, 4)},
                                 {"SUSPENDED_UNTIL", QDate(2025, 1, 18)}});

        // Season statistics: 101 played 10 of 10, 102 played 4 of 10 with
        // the best points average, 201 played 12 games.
        const auto season = [&](int player, int team, int games, int teamGames, const QMap<int, double> &v) {
            stats("SEASONSTATS", {{"PLAYERID", player}, {"TEAMID", team}, {"COMPID", CompID}}, games, teamGames, v);
        };
        // The averages fit the totals and must be changed with them: STAT23 is STAT21 over games,
        // 168 / 10 = 16.8, and STAT31 is STAT34 over games, 40 / 10 = 4. STAT3 is STAT2 as a
        // percentage of STAT1, 22 of 40 being 55.
        season(101, 11, 10, 10, {{1, 40}, {2, 22}, {3, 55}, {4, 15}, {5, 6}, {6, 40}, {7, 21}, {9, 35}, {10, 4},
                                 {11, 12}, {12, 18}, {13, 9}, {14, 31}, {15, 25}, {16, 20}, {17, 80}, {20, 312.5},
                                 {21, 168}, {23, 16.8}, {24, 3.5}, {31, 4}, {34, 40}, {35, 55}, {36, 28},
                                 {37, 50.91}});
        season(102, 11, 4, 10, {{21, 100}, {23, 25}, {24, 6.25}, {31, 11.5}, {34, 46}});
        season(201, 12, 12, 12, {{21, 120}, {23, 10}, {24, 2}, {31, 7}, {34, 84}, {20, 360}});
        const auto career = [&](int id, int player, int games, const QMap<int, double> &v) {
            stats("CAREERSTATS",
                  {{"CAREERID", id}, {"PLAYERID", player}, {"STATUS", "A"}, {"LEVELNO", 327}}, games, -1, v);
        };
        // Player 101 has both season and career rows, 202 only a career row, 102 and 201 only
        // season rows, and 103 neither.
        career(1, 101, 55, {{21, 800}, {23, 14.55}, {24, 3.1}, {31, 4.2}, {34, 231}, {20, 1650}});
        career(2, 202, 30, {{21, 240}, {23, 8}, {24, 1}, {31, 3}, {34, 90}});
        stats("TEAMSEASONSTATS", {{"TEAMID", 11}, {"COMPID", CompID}}, 3, -1,
              {{1, 120}, {2, 61}, {3, 50.83}, {9, 55}, {20, 600}, {21, 255}, {24, 110}, {42, 85}});
    }

    // The document as a DOM; fails the test when it does not parse.
    QDomDocument parse(const QString &text)
    {
        QDomDocument doc;
        QString message;
        int line = 0;
        // EXPECT records the failure but lets the function go on, since ASSERT can't be used where
        // a value is returned. The caller then gets a document without usable content.
        EXPECT_TRUE(doc.setContent(text, &message, &line)) << message.toStdString() << " at line " << line;
        return doc;
    }

    // Members are constructed in this order before the constructor body runs, so both the database
    // and the folder exist when the settings and seed() use them.
    test::TestDatabase database{playtraceTemplate()};
    test::TempDir exportFolder;
};

// The elements named Name under Parent, in document order.
inline QList<QDomElement> children(const QDomElement &parent, const QString &name)
{
    QList<QDomElement> list;
    // Looks at direct children only, not deeper descendants. A null parent or an absent name gives
    // an empty list.
    for (QDomElement e = parent.firstChildElement(name); !e.isNull(); e = e.nextSiblingElement(name))
        list << e;
    return list;
}

// "name=value name=value ..." of an element's attributes in document order.
inline QStringList attributeNames(const QString &xml, const QString &elementStart)
{
    // Works on the raw text because QDom doesn't keep the order of attributes. The first match
    // counts, so "<Team" would also stop at an earlier "<Teams".
    const int at = xml.indexOf(elementStart);
    if (at < 0)
        return {};
    // The tag is cut at the first ">", so attribute values before it must not contain that
    // character unescaped.
    const int end = xml.indexOf(QLatin1Char('>'), at);
    const QString tag = xml.mid(at, end - at);
    QStringList names;
    // Captures names alone, without values: a tag with Id="1" Name="A" gives Id, Name. Only
    // letters and digits directly followed by =" are matched, so prefixed or hyphenated names are
    // left out.
    static const QRegularExpression attr(QStringLiteral(R"(\s([A-Za-z0-9]+)=")"));
    for (auto it = attr.globalMatch(tag); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace pennant::testing
