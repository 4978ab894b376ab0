// The warehouse's addresses, reply envelope and documents over a copy of the
// database template (no network).

#include "SyncFixture.h"

#include "platform/settings/SettingsStore.h"
#include "sync/WarehouseApi.h"
#include "sync/WarehouseDocuments.h"

using namespace pennant;
using namespace pennant::sync;

namespace {

// These tests pin down the exact text the warehouse functions produce: addresses, parsed replies,
// converted column values and JSON documents. The fixture supplies a profile, and a helper that
// pairs local ids with warehouse ids; the free function below builds the change-log row that names
// a record. A typical test enters records and id pairs first, then opens a transaction and hands
// it to the builders together with such a row. Ids just above 2^53 recur throughout, because a
// detour through a double would silently change them.
class WarehouseDocumentsTest : public pennant::testing::SyncTest
{
protected:
    WarehouseDocumentsTest()
    {
        // No trailing slash: the tests add it themselves, and so do the expected addresses.
        profile.BaseURL = QStringLiteral("https://wh.example/v1/basketball");
        // The ampersand is deliberate. Unencoded it would end the ak parameter early, so the
        // expected addresses carry K%26y.
        profile.APIKey = QStringLiteral("K&y");
        profile.LeagueID = QStringLiteral("L9");
    }
    void map(int area, qint64 local, qint64 warehouse)
    {
        // The local id goes second and the warehouse id sixth; the other id positions stay 0. A
        // later call for the same area and local id gives the pair its new warehouse id, which the
        // sync history test relies on when it goes from 0 to 55.
        exec(QStringLiteral("Execute Procedure UpdateKbids(?,?,0,0,0,?,0,0,0)"), {area, local, warehouse});
    }
    KBIDWHProfileRecord profile;
};

// Ids left out are 0. What each position means depends on the area: for 12 they are match and
// person, for 15 match, team and period, for 17 match, team, person and period.
WarehouseLogRow row(int area, qint64 id1, qint64 id2 = 0, qint64 id3 = 0, qint64 id4 = 0)
{
    WarehouseLogRow r;
    r.area = area;
    r.id1 = id1;
    r.id2 = id2;
    r.id3 = id3;
    r.id4 = id4;
    return r;
}

} // namespace

TEST_F(WarehouseDocumentsTest, AddressesResolveTheirPlaceholdersOrNameTheFirstMissingId)
{
    // Each pair uses different numbers on its two sides (venue 10 is 502, match 7 is 1100), so an
    // address that kept the local id could not pass.
    map(2, 10, 502);
    map(11, 7, 1100);
    map(4, 3, 403);
    map(5, 8, 508);
    map(6, 12, 612);
    const QString base = profile.BaseURL + QLatin1Char('/');
    // Updates and deletions share the key and responseOk; only a deletion carries confirm=1.
    const QString put = QStringLiteral("?ak=K%26y&responseOk=1");
    const QString del = QStringLiteral("?ak=K%26y&responseOk=1&confirm=1");

    struct Case
    {
        bool deleting;
        WarehouseLogRow row;
        bool ok;
        QString expected; // the address, or the failure
    };
    // Pool and period numbers go into the address as they are, while venue, competition, match,
    // team and person ids are translated: area 8 with ids 12 and 3 becomes
    // competitions/612/pools/3. Period 4 is still REGULAR, and 5 and 6 are OVERTIME. The league
    // logo takes L9 from the profile and ignores the row's own id 2.
    const Case cases[] = {
        {false, row(2, 10), true, base + "venues/502" + put},
        {false, row(2, 11), false, "Invalid venue ID - 11"},
        {false, row(11, 9), false, "Invalid match ID - 9"},
        {false, row(8, 12, 3), true, base + "competitions/612/pools/3" + put},
        // the match is checked before the member
        {true, row(12, 99, 98), false, "Invalid match ID - 99"},
        {true, row(12, 7, 98), false, "Invalid person ID - 98"},
        {true, row(12, 7, 8), true, base + "matches/1100/staff/UMPIRE/persons/508" + del},
        {true, row(15, 7, 3, 5), true, base + "statistics/teammatch/matches/1100/teams/403/periods/OVERTIME/5" + del},
        {true, row(15, 7, 3, 4), true, base + "statistics/teammatch/matches/1100/teams/403/periods/REGULAR/4" + del},
        // whole-match person statistics always address period 0
        {true, row(16, 7, 3, 8, 3), true,
         base + "statistics/personmatch/matches/1100/teams/403/persons/508/periods/REGULAR/0" + del},
        {true, row(17, 7, 3, 8, 6), true,
         base + "statistics/personmatch/matches/1100/teams/403/persons/508/periods/OVERTIME/6" + del},
        // a changed statistics row gets its placeholders too
        {false, row(16, 7, 3, 8), true,
         base + "statistics/personmatch/matches/1100/teams/403/persons/508/periods/REGULAR/0" + put},
        {true, row(18, 12, 8), true, base + "competitions/612/persons/508" + del},
        // an area without a template is not addressed at the interface's root
        // a deleted picture goes where it was uploaded
        {true, row(21, 2), true, base + "upload/logo/type/league/id/L9" + del},
        {true, row(20, 8), true, base + "upload/photo/type/person/id/508" + del},
        {true, row(23, 1), false, "No warehouse address to delete records of area 23"},
        {false, row(24, 4), false, "No warehouse address to update records of area 24"},
    };
    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    for (const Case &c : cases) {
        const WarehouseAddress a = c.deleting ? BuildDeleteUrl(tr, profile, c.row) : BuildPutUrl(tr, profile, c.row);
        EXPECT_EQ(a.ok, c.ok) << c.row.area << " " << c.expected.toStdString();
        // Only the member that matches the expected outcome is compared: the address on success,
        // the reason on failure.
        EXPECT_EQ(c.ok ? a.url : a.failure, c.expected) << c.row.area;
    }

    // creations: "&bulk=1" only above one; unmapped ids as 0; pictures by their own addresses
    const QString post = QStringLiteral("?ak=K%26y&responseOk=1&minimumResponse=1");
    EXPECT_EQ(BuildPostUrl(tr, profile, row(2, 10), 1), base + "leagues/L9/venues" + post);
    EXPECT_EQ(BuildPostUrl(tr, profile, row(2, 10), 2), base + "leagues/L9/venues" + post + "&bulk=1");
    // The match's competition travels in the second id: 12 is looked up as 612, while match 7
    // itself does not appear in the address.
    EXPECT_EQ(BuildPostUrl(tr, profile, row(11, 7, 12), 50), base + "competitions/612/matches" + post + "&bulk=1");
    // Match 77 has no warehouse id. A creation address puts 0 there, whereas the update and delete
    // builders above report a failure, so a caller cannot learn from this address that the parent
    // is unknown.
    EXPECT_EQ(BuildPostUrl(tr, profile, row(14, 77), 1), base + "matches/0/actions" + post);
    EXPECT_EQ(BuildPostUrl(tr, profile, row(20, 8), 1),
              profile.BaseURL + "/upload/photo/type/person/id/508?ak=K%26y&fileField=fileField");
    EXPECT_EQ(BuildPostUrl(tr, profile, row(21, 2), 1),
              profile.BaseURL + "/upload/logo/type/league/id/L9?ak=K%26y&fileField=fileField");

    // reads with their field lists
    const QString team = BuildReadUrl(tr, profile, 15, 7, 3);
    // Only the start and the end of the field list are checked, so fields in between can change
    // without touching this test.
    EXPECT_TRUE(team.startsWith(base + "statistics/teammatch/matches/1100/teams/403?ak=K%26y&responseOk=1&fields="
                                       "periodNumber,sPoints,"))
        << team.toStdString();
    EXPECT_TRUE(team.endsWith(",sPointsInThePaint"));
    const QString persons = BuildReadUrl(tr, profile, 16, 7, 3);
    // Person statistics ask for up to 100 rows; the plain match read below has neither a limit nor
    // a field list.
    EXPECT_TRUE(persons.contains("/teams/403?ak=K%26y&responseOk=1&limit=100&fields=personId,shirtNumber,"));
    EXPECT_EQ(BuildReadUrl(tr, profile, 11, 7), base + "matches/1100?ak=K%26y&responseOk=1");
}

TEST_F(WarehouseDocumentsTest, RepliesAreReadByPathAndKeepSixtyFourBitIds)
{
    // 9007199254740993 is the first whole number a double cannot hold; it would come back as
    // 9007199254740992.
    const qint64 big = (qint64(1) << 53) + 1;
    const QByteArray body = QByteArray("{\"response\":{\"meta\":{\"status\":\"success\"},\"data\":{\"venueId\":") +
                            QByteArray::number(big) + ",\"externalId\":\"17\",\"items\":[1]}}}";
    const WarehouseReply reply = WarehouseReply::parse(body);
    ASSERT_TRUE(reply.isJson());
    EXPECT_TRUE(reply.success());
    EXPECT_EQ(reply.id("response.data.venueId"), big);
    // An id sent as a JSON string is read as a number too. A path that leads nowhere gives a null
    // pointer, and an id read from a list gives 0, so neither needs a check beforehand.
    EXPECT_EQ(reply.id("response.data.externalId"), 17);
    EXPECT_EQ(reply.text("response.data.venueId"), QString::number(big));
    EXPECT_EQ(reply.at("response.data.missing.deeper"), nullptr);
    EXPECT_EQ(reply.id("response.data.items"), 0);

    WarehouseJson doc = WarehouseJson::object();
    doc["competitorId"] = big;
    // The full round trip: the id must survive being written to the document text and parsed
    // again, not just being stored in the object.
    EXPECT_EQ(JsonId(WarehouseJson::parse(WarehouseDocumentText(doc).toStdString()), "competitorId"), big);

    // An empty body, a web page and two truncated documents. Each must produce an error text
    // rather than an exception, since the loop reads all three results from the same reply object.
    for (const char *bad : {"", "<html>busy</html>", "{\"response\":", "[1,2"}) {
        const WarehouseReply r = WarehouseReply::parse(bad);
        EXPECT_FALSE(r.isJson()) << bad;
        EXPECT_FALSE(r.success());
        EXPECT_FALSE(r.error().isEmpty());
    }
    // Well-formed JSON is not enough: the status in the envelope decides.
    EXPECT_FALSE(WarehouseReply::parse("{\"response\":{\"meta\":{\"status\":\"error\"}}}").success());
}

TEST_F(WarehouseDocumentsTest, ValuesAreConvertedByTheirColumnNames)
{
    // The type defaults to Integer, which suits the coordinate columns; the other cases name
    // theirs.
    const auto field = [](const char *name, db::FieldType type = db::FieldType::Integer) {
        db::FieldInfo f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        return f;
    };
    struct Case
    {
        db::FieldInfo field;
        QVariant value;
        int area;
        QString text;
    };
    // The column name picks the conversion, whatever its letter case. For XPOS 260 gives 100.000
    // and 20 gives 0.000; 0 lies below that range and is held at 0.000 instead of turning
    // negative. YPOS runs the other way, 12 giving 100.000 and 144 giving 0.000. CLOCK is minutes,
    // seconds and milliseconds, so 0:02:05.250 becomes 02:05:250. Null dates and times become
    // zeros in the same layout, and text loses its outer blanks and carriage returns.
    const Case cases[] = {
        {field("XPOS"), 260, 14, "100.000"},
        {field("XPos2"), 20, 14, "0.000"},
        {field("XPOS"), 0, 14, "0.000"},
        {field("YPOS"), 12, 14, "100.000"},
        {field("YPOS"), 144, 14, "0.000"},
        {field("CLOCK", db::FieldType::Time), QTime(0, 2, 5, 250), 14, "02:05:250"},
        {field("CLOCK", db::FieldType::Time), QVariant(), 14, "00:00:000"},
        {field("MATCHTIME", db::FieldType::Timestamp), QVariant(), 11, "0000-00-00 00:00:00"},
        {field("MATCHTIME", db::FieldType::VarChar), "2026-03-14 19:30:00", 11, "2026-03-14 19:30:00"},
        {field("ACTUALTIME", db::FieldType::Timestamp), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), 11,
         "2026-01-02 03:04:05"},
        {field("DOB", db::FieldType::Date), QDate(2001, 2, 3), 5, "2001-02-03"},
        {field("DOB", db::FieldType::Date), QVariant(), 5, "0000-00-00"},
        {field("NAME", db::FieldType::VarChar), " Line one\r\nline two\rthree \t", 2, "Line one\nline two\nthree"},
        {field("NAME", db::FieldType::VarChar), QVariant(), 2, ""},
        {field("OFFICIALTYPE", db::FieldType::VarChar), "Assistant Referee", 12, "REFEREE"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WarehouseValueText(c.field, c.value, c.area), c.text) << c.field.name.toStdString();

    // In area 12 an empty type becomes UMPIRE, in area 13 COACH. Recognised staff titles get an
    // underscore for the space, yet an assistant referee is reduced to REFEREE.
    const std::tuple<const char *, int, const char *> officials[] = {
        {"ASSISTANT REFEREE", 12, "REFEREE"}, {"ARBITRATOR", 12, "UMPIRE"}, {"", 12, "UMPIRE"},
        {"SCORER", 12, "SCORER"},            {"COMMISSIONER", 12, "COMMISSIONER"},
        {"HEAD COACH", 13, "HEAD_COACH"},     {"ENTRAINEUR", 13, "COACH"},  {"", 13, "COACH"},
        {"ASSISTANT COACH", 13, "ASSISTANT_COACH"}, {"TEAM MANAGER", 13, "TEAM_MANAGER"},
        {"DOCTOR", 13, "DOCTOR"},             {"REFEREE", 5, "REFEREE"},
    };
    for (const auto &[text, area, mapped] : officials)
        EXPECT_EQ(MapOfficialType(text, area), mapped) << text << " " << area;
}

TEST_F(WarehouseDocumentsTest, DocumentsFollowTheFieldMapAndTheirAreaRules)
{
    WarehouseLogRow pool = row(8, 12, 3);
    // Key columns take the row's ids by position: Comp_ID gets the first, 12, and GroupNo the
    // second, 3.
    EXPECT_EQ(BuildKeyWhereClause(QStringLiteral("Comp_ID,GroupNo"), pool), " where Comp_ID=12 and GroupNo=3");
    EXPECT_EQ(BuildKeyWhereClause(QStringLiteral("Ground_ID"), row(2, 5)), " where Ground_ID=5");
    EXPECT_EQ(BuildAreaSelect({"a", "b"}, "t"), "Select\r\na,\r\nb\r\nfrom t");

    // The blanks and the line break are there to show that documents carry trimmed text.
    exec("Insert into Grounds(Ground_ID, Name, VenueName, Suburb) values (901, ' Main Hall ', ' Main Hall ', ' North\r\n')");
    exec("Insert into Teams(Team_ID, Name) values (911, 'Hawks')");
    exec("Insert into Teams(Team_ID, Name) values (912, 'Owls')");
    exec("Insert into Matches(Match_ID, Team_1, Team_2, Team_1_Score, Team_2_Score, Winner, Played, Forfeit)"
         " values (921, 911, 912, 80, 70, 911, 'T', 'F')");
    exec("Insert into Matches(Match_ID, Team_1, Team_2, Played) values (922, 911, 0, 'F')");
    // Only team 911 gets a warehouse id. Team 912 stays unknown on purpose, which later makes
    // match 921 incomplete.
    map(4, 911, (qint64(1) << 53) + 1);
    exec("Insert into Grounds(Ground_ID, Name) values (902, 'Annex')");
    exec("Insert into Grounds(Ground_ID, Name) values (90200, 'Far Field')");
    exec("Insert into TeamStat(MatchID, TeamID, PeriodNo, Stat21) values (921, 911, 0, 80)");
    exec("Insert into TeamStat(MatchID, TeamID, PeriodNo, Stat21) values (922, 911, 0, 60)");
    // Match 922 is left unmapped, so its statistics row below has a local record but no warehouse
    // match to belong to.
    map(11, 921, 1921);

    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());

    // a statistics row carries the warehouse ids its completeness needs
    const WarehouseAreaFields teamStats = LoadWarehouseArea(tr, 15);
    const WarehouseJson stat = BuildAreaDocument(tr, teamStats, row(15, 921, 911, 0));
    EXPECT_EQ(JsonText(stat, "matchId"), "1921");
    EXPECT_EQ(JsonText(stat, "teamId"), QString::number((qint64(1) << 53) + 1));
    EXPECT_EQ(JsonText(stat, "sPoints"), "80");
    EXPECT_TRUE(IsDocumentComplete(stat, 15));
    EXPECT_FALSE(IsDocumentComplete(BuildAreaDocument(tr, teamStats, row(15, 922, 911, 0)), 15));
    const WarehouseAreaFields venues = LoadWarehouseArea(tr, 2);
    // The two lists are read in parallel, the entry at one index naming the same value on both
    // sides, so unequal lengths would mispair fields.
    ASSERT_EQ(venues.warehouseFields.size(), venues.localFields.size());
    const WarehouseJson venue = BuildAreaDocument(tr, venues, row(2, 901));
    EXPECT_EQ(JsonText(venue, "externalId"), "901");
    EXPECT_EQ(JsonText(venue, "venueName"), "Main Hall");
    EXPECT_EQ(JsonText(venue, "suburb"), "North");
    EXPECT_TRUE(IsDocumentComplete(venue, 2));

    // several rows read together give what each gives alone, in the rows' order,
    // whether their keys lie close together or far apart, also for a missing record
    for (const QList<qint64> &keys : {QList<qint64>{902, 901, 903, 901}, QList<qint64>{90200, 901, 5000000}}) {
        // The first key list holds 901 twice and 903, which does not exist; the second reaches
        // from 901 to 5000000, also missing. A combined read must therefore return one document
        // per requested row, not one per record found.
        QList<WarehouseLogRow> rows;
        for (qint64 k : keys)
            rows << row(2, k);
        const QList<WarehouseJson> together = BuildAreaDocuments(tr, venues, rows);
        ASSERT_EQ(together.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            EXPECT_EQ(together.at(i), BuildAreaDocument(tr, venues, rows.at(i))) << keys.at(i);
    }

    // a side whose team the warehouse does not know makes the match incomplete
    const WarehouseAreaFields matches = LoadWarehouseArea(tr, 11);
    const WarehouseJson match = BuildAreaDocument(tr, matches, row(11, 921));
    ASSERT_TRUE(match.contains("competitors"));
    ASSERT_EQ(match["competitors"].size(), 2u);
    const WarehouseJson &home = match["competitors"][0];
    EXPECT_EQ(JsonId(home, "competitorId"), (qint64(1) << 53) + 1);
    EXPECT_EQ(JsonText(home, "scoreString"), "80");
    // Team 911 is stored as the winner, hence placing 1.
    EXPECT_EQ(JsonId(home, "resultPlacing"), 1);
    EXPECT_EQ(JsonText(home, "completionStatus"), "COMPLETE");
    EXPECT_EQ(JsonId(match["competitors"][1], "competitorId"), 0);
    EXPECT_FALSE(IsDocumentComplete(match, 11));
    // a bye gives one competitor
    const WarehouseJson bye = BuildAreaDocument(tr, matches, row(11, 922));
    EXPECT_EQ(bye["competitors"].size(), 1u);
    // Match 922 has no warehouse id of its own, yet its document is complete: a match waiting to
    // be created cannot have one. Its competitors' ids are what count.
    EXPECT_TRUE(IsDocumentComplete(bye, 11));

    // completeness per area
    const auto doc = [](std::initializer_list<std::pair<const char *, const char *>> members) {
        WarehouseJson d = WarehouseJson::object();
        for (const auto &[k, v] : members)
            d[k] = v;
        return d;
    };
    EXPECT_TRUE(IsDocumentComplete(doc({}), 23));
    // An id of 0 counts as missing even though the member is present.
    EXPECT_FALSE(IsDocumentComplete(doc({{"competitionId", "0"}}), 8));
    EXPECT_TRUE(IsDocumentComplete(doc({{"competitionId", "4"}}), 8));
    EXPECT_FALSE(IsDocumentComplete(doc({{"matchId", "1"}, {"teamId", "2"}, {"personId", "0"}}), 16));
    EXPECT_TRUE(IsDocumentComplete(doc({{"matchId", "1"}, {"teamId", "2"}, {"personId", "3"}}), 16));
    // A competition and a person are not enough for area 18.
    EXPECT_FALSE(IsDocumentComplete(doc({{"competitionId", "1"}, {"personId", "2"}}), 18));
    // An area the check does not know is incomplete whatever the document holds.
    EXPECT_FALSE(IsDocumentComplete(doc({{"anything", "1"}}), 30));

    // the configuration document
    const WarehouseJson config = BuildConfigurationDocument(tr, 999, -5);
    // The code type chooses the configuration: -5 gives MATCH_TEAM and 3 gives STANDINGS.
    // Competition 999 has no warehouse id, so its member reads as empty text and the document is
    // not complete.
    EXPECT_EQ(JsonText(config, "configurationType"), "MATCH_TEAM");
    EXPECT_EQ(JsonText(config, "competitionId"), "");
    EXPECT_FALSE(IsDocumentComplete(config, 7));
    EXPECT_EQ(JsonText(BuildConfigurationDocument(tr, 999, 3), "configurationType"), "STANDINGS");

    WarehouseLogRow logged = row(2, 1);
    logged.logId = 77;
    EXPECT_EQ(WarehouseDocumentText(BuildLogIdObject(logged)), "{\n  \"logid\": 77\n}");
}

TEST_F(WarehouseDocumentsTest, HostsAreMachineSettingsAndTheKeyIsMaskedInLogs)
{
    EXPECT_EQ(WarehouseHost(false), "api.kestrelby.com");
    WriteSetting("Warehouse Test Host", "127.0.0.1:8099", "S", true, LauncherKey);
    EXPECT_EQ(WarehouseHost(true), "127.0.0.1:8099");
    // The sport supplies the last part of the base address, here basketball for 6.
    exec("Update IDCtrl set Default_Sport=6");
    db::Transaction tr(conn());
    // The test host is addressed over plain http, port included.
    EXPECT_EQ(OnlineApiBaseUrl(tr, true, false), "http://127.0.0.1:8099/v1/basketball");

    // The key is masked in both forms, percent-encoded as it stands in an address (s3cr%2Bt) and
    // raw as it may stand in an error text.
    EXPECT_EQ(MaskedForLog("Post to https://h/v1/x?ak=s3cr%2Bt&responseOk=1", "s3cr+t"),
              "Post to https://h/v1/x?ak=*****&responseOk=1");
    EXPECT_EQ(MaskedForLog("error s3cr+t here", "s3cr+t"), "error ***** here");
}

TEST_F(WarehouseDocumentsTest, SyncHistoryNeedsALastSyncTimeAndAMappedRow)
{
    exec("Insert into KbyUploaderProfiles(ProfileID, UploaderType) values (41, 6)");
    EXPECT_FALSE(HasWarehouseSyncHistory(conn(), 41));
    exec("Update KbyUploaderProfiles set LastSyncTime='2026-01-01 10:00:00' where ProfileID=41");
    EXPECT_FALSE(HasWarehouseSyncHistory(conn(), 41));
    // A lookup row whose warehouse id is 0 is no mapping: the history needs both a sync time and
    // an id above 0.
    map(2, 5, 0);
    EXPECT_FALSE(HasWarehouseSyncHistory(conn(), 41));
    map(2, 5, 55);
    EXPECT_TRUE(HasWarehouseSyncHistory(conn(), 41));
    // Id pairs are not entered per profile, so the row mapped above exists for 42 as well; without
    // a sync time of its own that profile still has no history.
    EXPECT_FALSE(HasWarehouseSyncHistory(conn(), 42));
}
