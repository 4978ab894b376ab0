// Statistics profiles: adding, removing and renumbering, moves at the ends,
// the default sort, the calculated and web flags, Top N, ids from two
// connections, applying to chosen competitions; career flags and the career
// rebuild's rights, question and cancel.
#include "StatsFixture.h"

#include "core/EPYCException.h"
#include "core/UserRights.h"
#include "ladders/StatProfiles.h"
#include "ladders/StatsViewActions.h"

#include <stdexcept>

namespace pennant::testing {
namespace {

// Checks the statistics profile functions by making changes in committed transactions and reading
// the tables back. SetUp leaves six statistic codes of sport 1 and one new profile, whose id the
// tests share through profile. Writes go through act, which commits them, and orders and flag then
// read the stored rows, so a check doesn't rest on return values alone. The last tests cover
// career flags and the career rebuild, whose dialogs are answered in advance.
class StatProfilesTest : public StatsTest
{
protected:
    // Third is inserted before First and Second, so a test that finds them in code order knows the
    // order didn't come from the inserts. STATID is the code id less 900, so 903 gets 3.
    void SetUp() override
    {
        // Sport 1 codes of their own (code ids 901 on, past the seeded ones) of
        // kind -7 (added 903, 901, 902; 902 calculated), -4 and -6.
        for (const auto &c : QList<QVariantList>{{97003, -7, 903, "Third", "F"},
                                                 {97001, -7, 901, "First", "F"},
                                                 {97002, -7, 902, "Second", "T"},
                                                 {97011, -4, 901, "Kicks", "F"},
                                                 {97012, -4, 902, "Ratio", "T"},
                                                 {97021, -6, 901, "Goals", "F"}})
            exec("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, STATID, NAME, CALCULATED) "
                 "values (?, ?, ?, 1, ?, ?, ?)",
                 {c[0], c[1], c[2], c[2].toInt() - 900, c[3], c[4]});
        db::Transaction tr(conn());
        profile = CreateStatProfile(tr, 1);
        tr.commit();
    }

    // Runs f in a transaction of its own and commits once f returns. If f throws, the commit is
    // skipped and the exception reaches the test. The branch is needed because a void result can't
    // be held in r until after the commit.
    template <typename F>
    auto act(F f)
    {
        db::Transaction tr(conn());
        tr.start();
        if constexpr (std::is_void_v<decltype(f(tr))>) {
            f(tr);
            tr.commit();
        } else {
            auto r = f(tr);
            tr.commit();
            return r;
        }
    }

    // code id -> display order of the code type
    QMap<int, int> orders(int codeType)
    {
        QMap<int, int> m;
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select CODEID, DISPLAYORDER from STATDEFINITION where PROFILEID=? and CODETYPE=?");
        q.setParams({profile, codeType});
        for (q.open(); !q.eof(); q.next())
            m.insert(q.asInt(0), q.asInt(1));
        return m;
    }

    // The column name is joined into the statement because a column can't be a query parameter;
    // the three key values are bound.
    QString flag(int codeType, int code, const QString &column)
    {
        return scalar("select " + column + " from STATDEFINITION where PROFILEID=? and CODETYPE=? and CODEID=?",
                      {profile, codeType, code})
            .toString();
    }

    int profile = 0;
};

TEST_F(StatProfilesTest, AddingRemovingAndMovingKeepTheOrdersConsecutive)
{
    // The ids go in as 903, 901, 902, yet the display orders come out as 0, 1, 2 by code id. The
    // return value counts the definitions added.
    EXPECT_EQ(act([&](db::Transaction &tr) { return AddStatDefinitions(tr, profile, -7, {97003, 97001, 97002}); }), 3);
    EXPECT_EQ(orders(-7), (QMap<int, int>{{901, 0}, {902, 1}, {903, 2}}));
    EXPECT_EQ(flag(-7, 902, "CALC"), "T");
    EXPECT_EQ(flag(-7, 901, "CALC"), "F");
    EXPECT_EQ(flag(-7, 901, "DISPLAYNO"), "10");
    EXPECT_EQ(flag(-7, 901, "DISPLAYNAME"), "First");
    // Adding again adds nothing.
    EXPECT_EQ(act([&](db::Transaction &tr) { return AddStatDefinitions(tr, profile, -7, {97001}); }), 0);

    struct Move
    {
        int code;
        bool up;
        bool moved;
        QList<int> order;
    };
    // The cases build on each other, as each starts from the order the one before left. 903 going
    // up swaps with 902 and gives 901, 903, 902; then 901 going down swaps with 903 and gives 903,
    // 901, 902. A move past either end, or of the unknown code 99, returns false and changes
    // nothing.
    for (const Move &m : {Move{901, true, false, {901, 902, 903}}, Move{903, false, false, {901, 902, 903}},
                          Move{903, true, true, {901, 903, 902}}, Move{901, false, true, {903, 901, 902}},
                          Move{99, true, false, {903, 901, 902}}}) {
        EXPECT_EQ(act([&](db::Transaction &tr) { return MoveStatDefinition(tr, profile, -7, m.code, m.up); }), m.moved)
            << m.code;
        EXPECT_EQ(act([&](db::Transaction &tr) { return StatDefinitionOrder(tr, profile, -7); }), m.order) << m.code;
    }

    // 903 stands first by now, so its removal leaves a gap at 0, and the two others must move down
    // from 1 and 2 to 0 and 1.
    EXPECT_EQ(act([&](db::Transaction &tr) { return RemoveStatDefinitions(tr, profile, -7, {903}); }), 1);
    EXPECT_EQ(orders(-7), (QMap<int, int>{{901, 0}, {902, 1}}));
}

TEST_F(StatProfilesTest, RoundStatisticsAreNamedForTheirTopTen)
{
    // For this kind the default count of 10 also goes into the display name, unlike the plain name
    // that kind -7 gets.
    act([&](db::Transaction &tr) { AddStatDefinitions(tr, profile, RoundStatsCodeType, {97021}); });
    EXPECT_EQ(flag(-6, 901, "DISPLAYNAME"), "Goals - Top 10");
    act([&](db::Transaction &tr) { SetStatTopN(tr, profile, -6, 901, " 5 "); });
    EXPECT_EQ(flag(-6, 901, "DISPLAYNO"), "5");
    // Zero, a negative number, a fraction, a word and an empty text are all refused, and the
    // stored 5 must outlive each attempt.
    for (const char *bad : {"0", "-3", "2.5", "ten", ""}) {
        EXPECT_THROW(act([&](db::Transaction &tr) { SetStatTopN(tr, profile, -6, 901, bad); }), std::invalid_argument)
            << bad;
        EXPECT_EQ(flag(-6, 901, "DISPLAYNO"), "5");
    }
    act([&](db::Transaction &tr) { SetStatDisplayName(tr, profile, -6, 901, "Top scorers"); });
    EXPECT_EQ(flag(-6, 901, "DISPLAYNAME"), "Top scorers");
}

TEST_F(StatProfilesTest, ADefaultSortClearsTheOthers)
{
    act([&](db::Transaction &tr) { AddStatDefinitions(tr, profile, -7, {97001, 97002, 97003}); });
    act([&](db::Transaction &tr) { SetDefaultSortStat(tr, profile, 901, 0); });
    // This call must take the flag from 901 as well as give it to 903, so that one default sort
    // remains. Its last argument ends up in SORTDIR.
    act([&](db::Transaction &tr) { SetDefaultSortStat(tr, profile, 903, 1); });
    EXPECT_EQ(flag(-7, 901, "DEFAULTSORT"), "F");
    EXPECT_EQ(flag(-7, 902, "DEFAULTSORT"), "F");
    EXPECT_EQ(flag(-7, 903, "DEFAULTSORT"), "T");
    EXPECT_EQ(flag(-7, 903, "SORTDIR"), "1");
    act([&](db::Transaction &tr) { RemoveDefaultSortStat(tr, profile, 903); });
    EXPECT_EQ(flag(-7, 903, "DEFAULTSORT"), "F");
}

TEST_F(StatProfilesTest, CalculatedStatusOnlyForOneCalculatedMatchStatistic)
{
    act([&](db::Transaction &tr) { AddStatDefinitions(tr, profile, -4, {97011, 97012}); });
    act([&](db::Transaction &tr) { AddStatDefinitions(tr, profile, -7, {97002}); });
    struct Case
    {
        int type;
        QList<int> codes;
        bool offered;
    };
    // Only the first case meets all three conditions: kind -4, exactly one code, and that code
    // calculated. Code 902 of kind -7 is calculated too but fails on its kind, and the pair 901
    // and 902 fails on its number.
    for (const Case &c : {Case{-4, {902}, true}, Case{-4, {901}, false}, Case{-4, {901, 902}, false},
                          Case{-7, {902}, false}, Case{-4, {}, false}})
        EXPECT_EQ(act([&](db::Transaction &tr) { return CanChangeCalculatedStatus(tr, profile, c.type, c.codes); }),
                  c.offered)
            << c.type << " " << c.codes.size();
    EXPECT_EQ(flag(-4, 902, "CALC"), "T");
    // The result tells whether the flag was changed, not its new value: true comes back although
    // CALC went from T to F. For 901, whose code isn't calculated, the call returns false and
    // leaves F.
    EXPECT_TRUE(act([&](db::Transaction &tr) { return ToggleStatCalculated(tr, profile, -4, 902); }));
    EXPECT_EQ(flag(-4, 902, "CALC"), "F");
    EXPECT_FALSE(act([&](db::Transaction &tr) { return ToggleStatCalculated(tr, profile, -4, 901); }));
    EXPECT_EQ(flag(-4, 901, "CALC"), "F");

    EXPECT_EQ(flag(-4, 901, "UPLOADTOWEB"), "T");
    act([&](db::Transaction &tr) { ToggleStatUploadToWeb(tr, profile, -4, 901); });
    EXPECT_EQ(flag(-4, 901, "UPLOADTOWEB"), "F");
}

TEST_F(StatProfilesTest, TwoConnectionsGetDistinctIdsPastTheStoredProfiles)
{
    const int highest = scalar("select max(PROFILEID) from STATPROFILE").toInt();
    EXPECT_EQ(profile, highest);
    db::Connection other;
    other.open(database.params());
    db::Transaction a(conn()), b(other);
    // Both transactions are under way before either creates a profile, and neither commits until
    // both have an id. An id worked out as the highest stored one plus 1 would therefore come out
    // the same on both connections.
    a.start();
    b.start();
    const int idA = CreateStatProfile(a, 1);
    const int idB = CreateStatProfile(b, 1);
    a.commit();
    b.commit();
    EXPECT_NE(idA, idB);
    EXPECT_GT(std::min(idA, idB), highest);
    EXPECT_EQ(count("select count(*) from STATPROFILE where PROFILEID in (?, ?)", {idA, idB}), 2);
    other.close();
}

TEST_F(StatProfilesTest, DeletingAProfileTakesItsDefinitions)
{
    act([&](db::Transaction &tr) { AddStatDefinitions(tr, profile, -7, {97001, 97002}); });
    act([&](db::Transaction &tr) { DeleteStatProfile(tr, profile); });
    EXPECT_EQ(count("select count(*) from STATPROFILE where PROFILEID=?", {profile}), 0);
    EXPECT_EQ(count("select count(*) from STATDEFINITION where PROFILEID=?", {profile}), 0);
}

TEST_F(StatProfilesTest, ApplyingToChosenCompetitionsReplacesTheirActiveStatistics)
{
    act([&](db::Transaction &tr) { AddStatDefinitions(tr, profile, -7, {97001, 97003}); });
    // Each competition starts with statistic 97002, which the profile doesn't hold, so a replaced
    // list can be told from one that was only added to.
    for (int comp : {1, 2, 3}) {
        addComp(comp, 1, 3);
        exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID) values (?, -7, 97002, 902)", {comp});
    }
    auto active = [&](int comp) {
        QList<int> ids;
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select UNIQUEID from ACTIVESTATS where COMPID=? order by UNIQUEID");
        q.setParams({comp});
        for (q.open(); !q.eof(); q.next())
            ids << q.asInt(0);
        return ids;
    };
    // An empty choice means no competition, not all of them.
    EXPECT_EQ(act([&](db::Transaction &tr) { return ApplyStatProfileToChosen(tr, profile, {}); }), 0);
    for (int comp : {1, 2, 3})
        EXPECT_EQ(active(comp), QList<int>{97002});

    QStringList told;
    // The texts "0" and "x" name no competition and are passed over, so four entries give a result
    // of 2 and two calls of the name callback. Competition 2 isn't in the list and keeps its old
    // statistic.
    EXPECT_EQ(act([&](db::Transaction &tr) {
                  return ApplyStatProfileToChosen(tr, profile, {"1", "0", "x", "3"}, {},
                                                  [&](const QString &name) { told << name; });
              }),
              2);
    EXPECT_EQ(told.size(), 2);
    EXPECT_EQ(active(1), (QList<int>{97001, 97003}));
    EXPECT_EQ(active(2), QList<int>{97002});
    EXPECT_EQ(active(3), (QList<int>{97001, 97003}));
}

TEST_F(StatProfilesTest, CareerFlagsAndTheConfiguredMark)
{
    exec("update IDCTRL set CAREERSTATSCONFIGURED='F'");
    act([&](db::Transaction &tr) { SetCareerStatFlag(tr, {97001, 97003}, true); });
    // The range covers 97002 as well, which wasn't passed, so a count of 2 shows that it stayed
    // unflagged.
    EXPECT_EQ(count("select count(*) from STATCODES where SPORTID=1 and CODETYPE=-7 and CAREERSTAT='T' and "
                    "UNIQUEID between 97001 and 97003"),
              2);
    act([&](db::Transaction &tr) { SetCareerStatFlag(tr, {97001}, false); });
    EXPECT_EQ(scalar("select CAREERSTAT from STATCODES where UNIQUEID=97001").toString(), "F");
    // Only season statistic codes carry the flag.
    act([&](db::Transaction &tr) { SetCareerStatFlag(tr, {97011}, true); });
    EXPECT_EQ(scalar("select CAREERSTAT from STATCODES where UNIQUEID=97011").toString(), "F");
    act([&](db::Transaction &tr) { MarkCareerStatsConfigured(tr); });
    EXPECT_EQ(scalar("select CAREERSTATSCONFIGURED from IDCTRL").toString(), "T");
}

// Plays a user who cancels during the work: cancelled stays false until the first setPosition call
// and is true from then on, so the rebuild gets started before it is stopped.
class CancelAfterFirstStep : public WaitProgress
{
public:
    void setLine(int, const QString &) override {}
    void setRange(int) override {}
    void setPosition(int) override { ++positions; }
    void setCancellable(const QString &) override {}
    bool cancelled() const override { return positions > 0; }
    int positions = 0;
};

TEST_F(StatProfilesTest, CareerRebuildNeedsRightsAndReportsACancel)
{
    // Despite its name, none holds T at each position and passes the rights check.
    TUserRights none;
    none.LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
    TUserRights noEdit;
    QString text(LevelStrLength, QLatin1Char('T'));
    // RightPosition counts from 1 and the string from 0, hence the minus 1.
    text[RightPosition(wkEdit) - 1] = QLatin1Char('F');
    noEdit.LoadFromLevelStr(text);
    try {
        (void)RebuildCareerAggregates(stats, noEdit, 1);
        ADD_FAILURE() << "the rebuild was not refused";
    } catch (const EPYCException &e) {
        EXPECT_TRUE(e.message().startsWith("You must have add, edit and delete rights to rebuild statistics"));
    }
    // The rights are tested before the question, so a refused user sees no dialog.
    EXPECT_TRUE(dialogs.asked().isEmpty());

    dialogs.answer(ui::Button::No, "rebuild all career stats");
    EXPECT_EQ(RebuildCareerAggregates(stats, none, 1), TCareerRebuildResult::Declined);

    // A member with a career row so the per-level pass has work to cancel.
    member(601, "Fay", "Career");
    exec("insert into CAREERSTATS (PLAYERID, SPORTID, STATUS, LEVELNO) values (601, 1, 'C', 0)");
    // A cancelled run shows two dialogs, the question and then the notice, so two answers are
    // queued in that order.
    dialogs.answer(ui::Button::Yes, "rebuild all career stats");
    dialogs.answer(ui::Button::Ok, "Career stats update cancelled.");
    CancelAfterFirstStep cancel;
    EXPECT_EQ(RebuildCareerAggregates(stats, none, 1, &cancel), TCareerRebuildResult::Cancelled);

    dialogs.answer(ui::Button::Yes, "rebuild all career stats");
    dialogs.answer(ui::Button::Ok, "Career stats update complete.");
    EXPECT_EQ(RebuildCareerAggregates(stats, none, 1), TCareerRebuildResult::Completed);
    // A queued answer left over would mean that an expected dialog never came up.
    EXPECT_EQ(dialogs.pending(), 0);
}

} // namespace
} // namespace pennant::testing
