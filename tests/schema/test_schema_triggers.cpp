// Triggers: upper-case name copies, keys given on insert, last-updated stamps,
// the data-warehouse change log, and the context variable that switches the
// last-updated and change-log triggers off for one transaction.

#include "SchemaTestUtil.h"

#include <QDateTime>
#include <QThread>
#include <gtest/gtest.h>

using namespace pennant;
using namespace pennant::test;

TEST(SchemaTriggers, UpperCaseNameCopies)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    exec(conn, "insert into playraw (player_id, first_name, surname) values (1, 'Zoë', 'de la Cruz')");
    EXPECT_EQ(scalar(conn, "select uppersurname from playraw where player_id = 1").toString(), "DE LA CRUZ");
    EXPECT_EQ(scalar(conn, "select upperfirst_name from playraw where player_id = 1").toString(), "ZOË");
    exec(conn, "update playraw set surname = 'Smith' where player_id = 1");
    EXPECT_EQ(scalar(conn, "select uppersurname from playraw where player_id = 1").toString(), "SMITH");
}

TEST(SchemaTriggers, KeysAreGivenWhenAnInsertOmitsThem)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    // a registration, a club membership, a tag, a career row and a member inserted without keys
    exec(conn, "insert into regplay (player_id, team_id, comp_id) values (1, 1, 0)");
    exec(conn, "insert into regplay (player_id, team_id, comp_id) values (2, 1, 0)");
    const auto r = scalar(conn, "select min(regplay_id) from regplay").toLongLong();
    EXPECT_GT(r, 0);
    EXPECT_EQ(scalar(conn, "select max(regplay_id) from regplay").toLongLong(), r + 1);
    // the defaults new rows rely on
    EXPECT_EQ(count(conn, "select count(*) from regplay where recstatus = 1 and is_active = 'T' and finals = 'F'"), 2);
    exec(conn, "insert into memberclubs (player_id, club_id) values (1, 10)");
    EXPECT_EQ(count(conn, "select count(*) from memberclubs where player_id = 1 and memberclub_id > 0"), 1);
    exec(conn, "insert into tags (entityid, tagid, recstatus) values (1, 5, 1)");
    EXPECT_GT(count(conn, "select tag_id from tags"), 0);
    exec(conn, "insert into careerstats (playerid, status) values (1, 'C')");
    EXPECT_GT(count(conn, "select careerid from careerstats"), 0);
    exec(conn, "insert into playraw (first_name, surname) values ('New', 'Member')");
    EXPECT_GT(count(conn, "select player_id from playraw where surname = 'Member'"), 0);
    EXPECT_EQ(count(conn, "select recstatus from playraw where surname = 'Member'"), 1);
    // an explicit key is kept
    exec(conn, "insert into regplay (regplay_id, player_id, team_id, comp_id) values (5000, 3, 1, 0)");
    EXPECT_EQ(count(conn, "select count(*) from regplay where regplay_id = 5000"), 1);
    // a venue inserted by name only gets a key and is its own parent
    exec(conn, "insert into grounds (name, abbreviation) values ('Central Park', 'CP')");
    EXPECT_EQ(count(conn, "select count(*) from grounds where name = 'Central Park' and ground_id > 0 "
                          "and parentid = ground_id and recstatus = 1 and avail_sat = 'T'"), 1);
    // a competitor inserted without a status is current
    exec(conn, "insert into competitors (compid, competitorid, groupno) values (1, 1, -1)");
    EXPECT_EQ(count(conn, "select recstatus from competitors where compid = 1"), 1);
}

TEST(SchemaTriggers, LastUpdatedStampAndTheSkipVariable)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    exec(conn, "insert into clubs (club_id, name, lastupdated) values (10, 'Hawks', '2000-01-01 00:00:00')");
    exec(conn, "update clubs set name = 'Hawks FC' where club_id = 10");
    const QDateTime stamped = scalar(conn, "select lastupdated from clubs where club_id = 10").toDateTime();
    EXPECT_GT(stamped.date().year(), 2000);

    // with the skip variable set in the transaction the stamp stays as written
    {
        db::Transaction tr(conn);
        db::Query set(tr, "select rdb$set_context('USER_TRANSACTION', 'PENNANT_SKIP_TRIGGERS', '1') from rdb$database");
        set.open();
        set.close();
        db::Query upd(tr, "update clubs set name = 'Hawks', lastupdated = '2001-02-03 04:05:06' where club_id = 10");
        upd.execute();
        tr.commit();
    }
    EXPECT_EQ(scalar(conn, "select lastupdated from clubs where club_id = 10").toDateTime(),
              QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    // the variable lives only as long as its transaction
    exec(conn, "update clubs set name = 'Hawks again' where club_id = 10");
    EXPECT_GT(scalar(conn, "select lastupdated from clubs where club_id = 10").toDateTime().date().year(), 2001);
    // the upper-case names are not switched off by it
    {
        db::Transaction tr(conn);
        db::Query set(tr, "select rdb$set_context('USER_TRANSACTION', 'PENNANT_SKIP_TRIGGERS', '1') from rdb$database");
        set.open();
        set.close();
        db::Query ins(tr, "insert into playraw (player_id, surname) values (5, 'quiet')");
        ins.execute();
        tr.commit();
    }
    EXPECT_EQ(scalar(conn, "select uppersurname from playraw where player_id = 5").toString(), "QUIET");
}

TEST(SchemaTriggers, WarehouseChangeLogForBasketball)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    exec(conn, "insert into comp (comp_id, name, sport_id) values (1, 'Hoops', 6)");
    exec(conn, "insert into comp (comp_id, name, sport_id) values (2, 'Footy', 1)");
    // without a warehouse profile nothing is logged
    exec(conn, "insert into matches (match_id, comp_id, team_1, team_2) values (1, 1, 1, 2)");
    EXPECT_EQ(count(conn, "select count(*) from kbidwhlog"), 0);

    exec(conn, "insert into kbyuploaderprofiles (profileid, description, uploadertype) values (6, 'Warehouse', 6)");
    exec(conn, "insert into matches (match_id, comp_id, team_1, team_2) values (2, 1, 1, 2)");
    exec(conn, "insert into matches (match_id, comp_id, team_1, team_2) values (3, 2, 1, 2)");  // not basketball
    EXPECT_EQ(count(conn, "select count(*) from kbidwhlog where areaid = 11"), 1);
    EXPECT_EQ(count(conn, "select actiontype from kbidwhlog where areaid = 11 and id1 = 2 and id2 = 1"), 0);
    // changed before it was ever sent: still new, one row
    exec(conn, "update matches set team_2 = 3 where match_id = 2");
    EXPECT_EQ(count(conn, "select count(*) from kbidwhlog where areaid = 11"), 1);
    EXPECT_EQ(count(conn, "select actiontype from kbidwhlog where areaid = 11"), 0);
    // the transfer marks it sent: only UPLOADED and ERRORDESC change, the row is no longer pending
    exec(conn, "update kbidwhlog set uploaded = dateadd(1 day to current_timestamp), errordesc = null where areaid = 11");
    EXPECT_EQ(count(conn, "select count(*) from kbidwhlog where areaid = 11 and lastupdated > "
                          "coalesce(uploaded, '1899-12-31')"), 0);
    // a later change is an update; a delete is a delete
    exec(conn, "update matches set team_2 = 2 where match_id = 2");
    EXPECT_EQ(count(conn, "select actiontype from kbidwhlog where areaid = 11"), 1);
    exec(conn, "delete from matches where match_id = 2");
    EXPECT_EQ(count(conn, "select actiontype from kbidwhlog where areaid = 11"), 2);
    // members are logged whatever the sport; a player line of a basketball match too
    exec(conn, "insert into playraw (player_id, surname) values (9, 'Shooter')");
    EXPECT_EQ(count(conn, "select count(*) from kbidwhlog where areaid = 5 and id1 = 9"), 1);
    exec(conn, "insert into matches (match_id, comp_id, team_1, team_2) values (4, 1, 1, 2)");
    exec(conn, "insert into gameplayers (matchid, teamid, playerid, stat21) values (4, 1, 9, 12)");
    EXPECT_EQ(count(conn, "select count(*) from kbidwhlog where areaid = 16 and id1 = 4 and id2 = 1 and id3 = 9"), 1);
    // writes that come from the warehouse itself are not sent back
    {
        db::Transaction tr(conn);
        db::Query set(tr, "select rdb$set_context('USER_TRANSACTION', 'PENNANT_SKIP_TRIGGERS', '1') from rdb$database");
        set.open();
        set.close();
        db::Query ins(tr, "insert into gameplayers (matchid, teamid, playerid, stat21) values (4, 1, 8, 3)");
        ins.execute();
        tr.commit();
    }
    EXPECT_EQ(count(conn, "select count(*) from kbidwhlog where areaid = 16 and id3 = 8"), 0);
}

// The areas the change log queues beyond one table row each: the records of
// a competition's entered teams (10) and their update by competition id (19),
// the association logo (21) and settings (23), team staff (13), and a record
// written anew after it was sent.
TEST(SchemaTriggers, WarehouseChangeLogCoversEveryArea)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    exec(conn, "insert into kbyuploaderprofiles (profileid, description, uploadertype) values (6, 'Warehouse', 6)");
    exec(conn, "insert into comp (comp_id, name, sport_id) values (1, 'Hoops', 6)");
    const auto log = [&conn](int area) {
        return rowTexts(conn, "select actiontype, id1, id2 from kbidwhlog where areaid = ? order by id1, id2", {area});
    };
    const auto sent = [&conn] { exec(conn, "update kbidwhlog set uploaded = lastupdated"); };

    // a team entered: its competitor (9, never sent) and its record (10)
    exec(conn, "insert into competitors (compid, competitorid, groupno, seedno) values (1, 11, 1, 1)");
    EXPECT_EQ(log(9), QStringList{"0|1|11"});
    EXPECT_EQ(log(10), QStringList{"0|1|11"});
    sent();
    // a new seed changes the record; a new competitor number does not
    exec(conn, "update competitors set competitorno = 4 where competitorid = 11");
    EXPECT_EQ(count(conn, "select count(*) from kbidwhlog where areaid = 10 and lastupdated > uploaded"), 0);
    exec(conn, "update competitors set seedno = 2 where competitorid = 11");
    EXPECT_EQ(log(10), QStringList{"1|1|11"});
    sent();
    // withdrawn after it was sent: the competition's records are updated by its id
    exec(conn, "delete from competitors where competitorid = 11");
    EXPECT_TRUE(log(10).isEmpty());
    EXPECT_EQ(log(19), QStringList{"1|1|"});
    // withdrawn before it was ever sent: nothing goes
    exec(conn, "insert into competitors (compid, competitorid, groupno) values (1, 12, 1)");
    exec(conn, "delete from competitors where competitorid = 12");
    EXPECT_EQ(count(conn, "select count(*) from kbidwhlog where areaid in (10, 19) and id2 = 12"), 0);

    // the association logo: new, changed, removed
    exec(conn, "update idctrl set logo2 = 'one', logo2imagetype = 4");
    EXPECT_EQ(log(21), QStringList{"0|1|"});
    sent();
    exec(conn, "update idctrl set logo2 = 'two'");
    EXPECT_EQ(log(21), QStringList{"1|1|"});
    exec(conn, "update idctrl set default_sport = 6"); // not the logo
    EXPECT_EQ(log(21), QStringList{"1|1|"});
    exec(conn, "update idctrl set logo2 = null");
    EXPECT_EQ(log(21), QStringList{"2|1|"});

    // the association's settings go as a new record only, also when renamed after being sent
    exec(conn, "update league set name = 'Hoops Association' where id = 1");
    EXPECT_EQ(log(23), QStringList{"0|1|"});
    sent();
    exec(conn, "update league set phone = '555'");
    EXPECT_EQ(count(conn, "select count(*) from kbidwhlog where areaid = 23 and lastupdated > uploaded"), 0);
    exec(conn, "update league set name = 'Hoops League' where id = 1");
    EXPECT_EQ(log(23), QStringList{"0|1|"});
    EXPECT_EQ(count(conn, "select count(*) from kbidwhlog where areaid = 23 and lastupdated > uploaded"), 1);

    // a match's statistics deleted and stored again after they were sent: a change
    exec(conn, "insert into matches (match_id, comp_id, team_1, team_2) values (5, 1, 11, 12)");
    exec(conn, "insert into gameplayers (matchid, teamid, playerid, stat21) values (5, 11, 9, 12)");
    sent();
    exec(conn, "delete from gameplayers where matchid = 5");
    exec(conn, "insert into gameplayers (matchid, teamid, playerid, stat21) values (5, 11, 9, 14)");
    EXPECT_EQ(rowTexts(conn, "select actiontype from kbidwhlog where areaid = 16 and id1 = 5"), QStringList{"1"});

    // team staff: changed while the match keeps an official, deleted with the last one
    exec(conn, "insert into gameofficials (matchid, playerid, teamid, officialposn) values (5, 20, 11, 1)");
    exec(conn, "insert into gameofficials (matchid, playerid, teamid, officialposn) values (5, 21, 11, 2)");
    sent();
    exec(conn, "delete from gameofficials where playerid = 20");
    EXPECT_EQ(log(13), QStringList{"1|5|"});
    exec(conn, "delete from gameofficials where playerid = 21");
    EXPECT_EQ(log(13), QStringList{"2|5|"});
}

TEST(SchemaTriggers, CompetitionLadderNameFollowsTheName)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    exec(conn, "insert into comp (comp_id, name) values (7, 'Under 14 Girls')");
    exec(conn, "update comp set sport_id = 5 where comp_id = 7");
    EXPECT_EQ(scalar(conn, "select ladder_name from comp where comp_id = 7").toString(), "Under 14 Girls");
    EXPECT_EQ(count(conn, "select displayorder from comp where comp_id = 7"), 7);
    // defaults a new competition keeps
    EXPECT_EQ(count(conn, "select count(*) from comp where comp_id = 7 and recstatus = 1 and ladder_id = 2 "
                          "and profileid = 1 and compstyle = 1 and last_round_played = 0 and hasresults = 'T'"), 1);
}

// A line the warehouse gave us (written without the change-log triggers) and
// marked as held there: what happens to it later is sent as a change or a
// deletion, never as a new record, whether it had no row before or a
// creation still waiting; marking it is no change to send.
TEST(SchemaTriggers, ALineHeldByTheWarehouseIsChangedOrDeletedThere)
{
    struct Case
    {
        const char *name;
        bool waitingCreation;     // the line was logged as new before the warehouse gave it
        QStringList afterwards;   // statements run after the line is held, in one transaction
        const char *logged;       // action of the pending row, or "" for none
    };
    const QString line = "insert into gameplayers (matchid, teamid, playerid, stat21) values (4, 1, 9, 12)";
    const Case cases[] = {
        {"nothing", false, {}, ""},
        {"nothing after a waiting creation", true, {}, ""},
        {"changed", false, {"update gameplayers set stat21 = 15 where matchid = 4"}, "1"},
        {"deleted", false, {"delete from gameplayers where matchid = 4"}, "2"},
        {"saved again", false, {"delete from gameplayers where matchid = 4", line}, "1"},
        {"changed after a waiting creation", true, {"update gameplayers set stat21 = 15 where matchid = 4"}, "1"},
        {"deleted after a waiting creation", true, {"delete from gameplayers where matchid = 4"}, "2"},
        {"held again", false, {"execute procedure kbidwh_held(16, 4, 1, 9, null)"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto db = templateCopy();
        auto &conn = db->connection();
        exec(conn, "insert into kbyuploaderprofiles (profileid, description, uploadertype) values (6, 'Warehouse', 6)");
        exec(conn, "insert into comp (comp_id, name, sport_id) values (1, 'Hoops', 6)");
        exec(conn, "insert into matches (match_id, comp_id, team_1, team_2) values (4, 1, 1, 2)");
        if (c.waitingCreation)
            exec(conn, line);
        else
            execAll(conn, {"select rdb$set_context('USER_TRANSACTION', 'PENNANT_SKIP_TRIGGERS', '1') from rdb$database",
                           line});
        exec(conn, "execute procedure kbidwh_held(16, 4, 1, 9, null)");
        if (!c.afterwards.isEmpty())
            execAll(conn, c.afterwards);
        EXPECT_EQ(count(conn, "select count(*) from kbidwhlog where areaid = 16"), 1);
        EXPECT_EQ(rowTexts(conn, "select actiontype from kbidwhlog where areaid = 16 and id1 = 4 and id2 = 1 and id3 = 9"
                                 " and id4 is null and lastupdated > coalesce(uploaded, '1899-12-31')"),
                  *c.logged ? QStringList{c.logged} : QStringList{});
        EXPECT_EQ(count(conn, "select count(*) from kbidwhlog where areaid = 16 and uploaded is not null"
                              " and posted is not null"),
                  1);
    }
}

// The copy of a competition keeps its columns as written (PENNANT_SKIP_FILLS:
// no ladder name or display order filled in) while the change log and the
// last-updated stamp still run.
TEST(SchemaTriggers, CompetitionFillsAloneCanBeSkipped)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    exec(conn, "insert into kbyuploaderprofiles (profileid, description, uploadertype) values (6, 'Warehouse', 6)");
    exec(conn, "insert into comp (comp_id, name, sport_id) values (7, 'Hoops', 6)");
    exec(conn, "update kbidwhlog set uploaded = lastupdated, posted = lastupdated");
    exec(conn, "update comp set ladder_name = null, displayorder = null, lastupdated = '2020-01-01' where comp_id = 7");
    EXPECT_EQ(rowTexts(conn, "select ladder_name, displayorder from comp where comp_id = 7"), QStringList{"Hoops|7"});
    exec(conn, "update kbidwhlog set uploaded = lastupdated");

    execAll(conn, {"select rdb$set_context('USER_TRANSACTION', 'PENNANT_SKIP_FILLS', '1') from rdb$database",
                   "update comp set name = 'Copy of Hoops', ladder_name = null, displayorder = null,"
                   " lastupdated = '2020-01-01' where comp_id = 7"});
    EXPECT_EQ(rowTexts(conn, "select ladder_name, displayorder from comp where comp_id = 7"), QStringList{"|"});
    EXPECT_GT(scalar(conn, "select lastupdated from comp where comp_id = 7").toDateTime(),
              QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    EXPECT_EQ(rowTexts(conn, "select actiontype from kbidwhlog where areaid = 6 and id1 = 7"
                             " and lastupdated > coalesce(uploaded, '1899-12-31')"),
              QStringList{"1"});
}
