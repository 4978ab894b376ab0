// The catalogues that ship with a new database: sports with sane points, the
// administrator, the settings row, and the statistic snippets of every sport,
// each of which must run against its procedure.

#include "SchemaTestUtil.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace pennant;
using namespace pennant::test;

TEST(SchemaSeeds, SportsZeroToTwentyTwoWithSanePoints)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    EXPECT_EQ(count(conn, "select count(*) from sports"), 23);
    EXPECT_EQ(count(conn, "select min(id) from sports"), 0);
    EXPECT_EQ(count(conn, "select max(id) from sports"), 22);
    // a win earns at least a draw, a draw at least a loss, a bye counts as a win, a forfeit win as a win
    // and a forfeit nothing, names are set
    EXPECT_EQ(count(conn, "select count(*) from sports where not (win_pts >= draw_pts and draw_pts >= loss_pts "
                          "and loss_pts >= 0 and bye_pts = win_pts and forfeit_pts = win_pts and forfeit_pts_ag = 0 "
                          "and coalesce(name, '') <> '')"), 0);
    // the user-defined sport exactly as the program recreates it
    db::Transaction tr(conn);
    db::Query q(tr, "select name, win_pts, loss_pts, draw_pts, bye_pts, forfeit_pts, forfeit_pts_ag, view_reports, "
                    "highlights1, highlights1_caption, highlights2, alternate_name from sports where id = 0");
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.asString(0), "User Defined Sport");
    EXPECT_EQ(q.asDouble(1), 4);
    EXPECT_EQ(q.asDouble(2), 0);
    EXPECT_EQ(q.asDouble(3), 2);
    EXPECT_EQ(q.asDouble(4), 4);
    EXPECT_EQ(q.asDouble(5), 4);
    EXPECT_EQ(q.asDouble(6), 0);
    EXPECT_EQ(q.asString(7), "F");
    EXPECT_EQ(q.asString(8), "T");
    EXPECT_EQ(q.asString(9), "HighLights");
    EXPECT_EQ(q.asString(10), "F");
    EXPECT_TRUE(q.isNull(11));
}

TEST(SchemaSeeds, EverySportCanRunASeason)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    for (int sport = 0; sport <= 22; ++sport) {
        SCOPED_TRACE(sport);
        EXPECT_GT(count(conn, "select count(*) from statcodes where sportid = ? and codetype = -7", {sport}), 0);
        EXPECT_GT(count(conn, "select count(*) from statcodes where sportid = ? and codetype = -5", {sport}), 0);
        EXPECT_EQ(count(conn, "select count(*) from statprofile where sportid = ?", {sport}), 1);
        EXPECT_GT(count(conn, "select count(*) from statdefinition d join statprofile p on p.profileid = d.profileid "
                              "where p.sportid = ?", {sport}), 0);
        EXPECT_GT(count(conn, "select count(*) from ladderSports where sportid = ?", {sport}), 0);
        EXPECT_GT(count(conn, "select count(*) from codes where codetype = -17 and sportid = ?", {sport}), 0);
        EXPECT_GT(count(conn, "select count(*) from codes where codetype = -30 and sportid = ?", {sport}), 0);
        EXPECT_GT(count(conn, "select count(*) from codes where codetype = -36 and sportid = ? and codeid > 0",
                        {sport}), 0);
    }
    // round-robin templates for 2 to 24 competitors, finals systems, knockouts
    EXPECT_EQ(count(conn, "select count(distinct competitornumber) from fixtures where compstyle = 1 "
                          "and competitornumber between 2 and 24"), 23);
    EXPECT_GT(count(conn, "select count(*) from fixtures where compstyle = 4"), 0);
    EXPECT_GT(count(conn, "select count(*) from fixtures where compstyle = 2"), 0);
    // what new competitions take by default
    EXPECT_EQ(count(conn, "select count(*) from laddertypes where ladder_id = 2"), 1);
    EXPECT_EQ(count(conn, "select count(*) from resulttemplates where result_id = 1"), 1);
    EXPECT_EQ(count(conn, "select count(*) from resultctrl where result_id = 1"),
              count(conn, "select count(*) from resulttypes"));
    EXPECT_GT(count(conn, "select count(*) from league"), 0);
    EXPECT_EQ(count(conn, "select count(*) from codes where codetype = -21 and codeid = -1"), 1);
    EXPECT_EQ(count(conn, "select count(*) from codes where codetype = -3 and name = 'TRIBUNAL VENUE'"), 1);
    for (const char *code : {"B", "C", "D", "L", "N", "R", "S", "X", "Y", "Z", "H", "W", "O", "A", "T", "K"})
        EXPECT_EQ(count(conn, "select count(*) from howout where code = ?", {code}), 1) << code;
    // match types the finals templates name exist as codes
    for (const char *abbrev : {"QF", "EF", "SF", "PF", "GF", "F"})
        EXPECT_EQ(count(conn, "select count(*) from codes where codetype = -20 and abbrev = ?", {abbrev}), 1) << abbrev;
    // placeholders the matches join to, and the undecided member
    EXPECT_EQ(count(conn, "select count(*) from teams where team_id between -4 and 0"), 5);
    EXPECT_EQ(scalar(conn, "select surname from playraw where player_id = 0").toString(), "Undecided");
    EXPECT_EQ(count(conn, "select count(*) from memberclubs where player_id = 0 and club_id = -1"), 1);
    EXPECT_EQ(count(conn, "select count(*) from clubs where club_id = -1"), 1);
    // member-grid layouts 1-3 with 57 columns each, every position and field once
    for (int layout = 1; layout <= 3; ++layout) {
        EXPECT_EQ(count(conn, "select count(*) from layoutdata where layoutid = ?", {layout}), 57);
        EXPECT_EQ(count(conn, "select count(distinct fieldpos) from layoutdata where layoutid = ?", {layout}), 57);
    }
    EXPECT_EQ(count(conn, "select count(*) from views where viewid = 31"), 1);
    // uploader profiles and membership synchronisation areas
    EXPECT_EQ(scalar(conn, "select description from kbyuploaderprofiles where profileid = 1").toString(),
              "Competition Uploader");
    EXPECT_EQ(scalar(conn, "select uploadertype from kbyuploaderprofiles where profileid = 2").toInt(), 1);
    EXPECT_GT(count(conn, "select count(*) from syncdata where profileid = 2 and areaid = 1"), 0);
    EXPECT_GT(count(conn, "select count(*) from kbidwareas where sportid = 6"), 0);
    // sport 10 upload items the user-defined sport copies
    for (int item : {11, 15, 16, 17})
        EXPECT_EQ(count(conn, "select count(*) from kbyuploader where sportid = 10 and codeid = ?", {item}), 1);
}

TEST(SchemaSeeds, AdministratorAndSettingsRow)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    EXPECT_EQ(count(conn, "select count(*) from idctrl"), 1);
    EXPECT_EQ(scalar(conn, "select runsetupwizard from idctrl").toString(), "T");
    EXPECT_EQ(scalar(conn, "select docareer from idctrl").toString(), "T");
    // the first user signs in with the built-in password (the older digest form, upgraded at sign-in)
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash("tulivexo", QCryptographicHash::Sha1).toHex()).toUpper();
    EXPECT_EQ(scalar(conn, "select password_ from users where upper(user_id) = 'ADMIN'").toString(), digest);
    // the column takes a salted hash of the documented form
    const QString pbkdf2 = "pbkdf2$sha256$600000$" + QString(24, 'A') + "$" + QString(44, 'B');
    exec(conn, "update users set password_ = ? where upper(user_id) = 'ADMIN'", {pbkdf2});
    // the administrator's level grants every right
    EXPECT_EQ(scalar(conn, "select l.levelstr from users u join levels l on l.level_ = u.level_ "
                           "where upper(u.user_id) = 'ADMIN'").toString(), QString(50, 'T'));
    // generators and counters start past the seeded keys
    EXPECT_GT(scalar(conn, "select gen_id(gen_uniqueid, 0) from rdb$database").toLongLong(),
              scalar(conn, "select max(uniqueid) from codes").toLongLong() - 1);
    EXPECT_EQ(scalar(conn, "select codes from idctrl").toInt(), scalar(conn, "select max(uniqueid) + 1 from codes").toInt());
    EXPECT_EQ(scalar(conn, "select fixtures from idctrl").toInt(),
              scalar(conn, "select max(fixtureid) + 1 from fixtures").toInt());
    EXPECT_EQ(scalar(conn, "select built_to from versionib").toInt() > 0, true);
}

// Every shipped statistic snippet must run against the procedure the program
// puts in place of its pseudo-table, and give at most one value.
TEST(SchemaSeeds, EveryStatisticSnippetRuns)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    db::Transaction tr(conn);
    db::Query codes(tr, "select sportid, codetype, statid, seasonstatsql, careerstatsql, "
                        "coalesce(calculated, 'F') from statcodes "
                        "where seasonstatsql is not null or careerstatsql is not null");
    struct Snippet { int sport, type, stat; QString season, career; bool calculated; };
    std::vector<Snippet> all;
    for (codes.open(); !codes.eof(); codes.next())
        all.push_back({codes.asInt(0), codes.asInt(1), codes.asInt(2), codes.asString(3), codes.asString(4),
                       codes.asString(5) == "T"});
    codes.close();
    ASSERT_GT(all.size(), 300u);
    const QRegularExpression lineup("lineuptemp", QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression career("tempcstats", QRegularExpression::CaseInsensitiveOption);
    int ran = 0;
    for (const auto &s : all) {
        QStringList texts;
        if (!s.season.isEmpty()) {
            QString sql = s.season;
            // A worked-out statistic keeps its formula over the statistic
            // columns there: it must read as an expression of a line-up row.
            if (s.calculated)
                sql = "select first 1 " + sql + " from gameplayers";
            else if (s.type == -8)
                sql = sql.toUpper().replace(":TEAMID", "1").replace(":COMPID", "1");
            else
                sql.replace(lineup, s.sport == 7 ? "LINEUPTEMPPROCCRICKET(1,1,1)" : "LINEUPTEMPPROC(1,1,1)");
            texts << sql;
        }
        if (!s.career.isEmpty())
            texts << QString(s.career).replace(career, "TEMPCSTATSPROC(1,1,3)");
        for (const QString &sql : texts) {
            SCOPED_TRACE(sql.toStdString());
            db::Query q(tr, sql);
            EXPECT_NO_THROW({
                q.open();
                EXPECT_EQ(q.fieldCount(), 1);
                q.close();
            });
            ++ran;
        }
    }
    EXPECT_GT(ran, 300);
}

// The competition form removes vote statistics by these fixed code numbers
// when votes are kept secret: they must be the vote statistics.
TEST(SchemaSeeds, VoteStatisticsSitAtTheirFixedCodes)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    struct Case { int sport, type, code; };
    const Case cases[] = {{1, -4, 4}, {1, -7, 3}, {5, -4, 4}, {5, -7, 11}, {6, -4, 29}, {6, -7, 39},
                          {20, -4, 6}, {20, -4, 7}, {20, -7, 3}, {20, -7, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "sport " << c.sport << " type " << c.type << " code " << c.code);
        const QString name = scalar(conn, "select name from statcodes where sportid = ? and codetype = ? and codeid = ?",
                                    {c.sport, c.type, c.code}).toString();
        EXPECT_TRUE(name.contains("Votes")) << name.toStdString();
    }
    // the basketball team points statistic the profiles rely on
    EXPECT_EQ(scalar(conn, "select abbrev from statcodes where sportid = 6 and codetype = -5 and codeid = 21").toString(),
              QString("PTS"));
    // the player-number pseudo statistic: every sport but the racquet sports, twice for basketball
    EXPECT_EQ(count(conn, "select count(*) from statcodes where codetype = -4 and codeid = 0 and sportid = 6"), 2);
    EXPECT_EQ(count(conn, "select count(*) from statcodes where codetype = -4 and codeid = 0 and sportid in (13, 15, 16, 17)"), 0);
}
