// Tribunal cases without a window: the suspension that follows from a
// member's cases, the penalty an offence sets, the save checks and the
// tribunal list's filters on a real database.

#include "OrganisationFixture.h"

#include "members/Archiving.h"
#include "organisation/Tribunal.h"

#include <platform/db/DataSet.h>

#include <set>

namespace pennant::organisation::test {
namespace {

// Tests the tribunal rules at two levels: plain functions fed with values, and SQL run against a
// real database. TribunalTest holds the helpers that insert members and cases, recompute a
// suspension and collect the case keys a query returns. The list fixture further down derives from
// it and seeds nine cases before each of its tests. Rows go in through exec, the function under
// test runs on the same connection, and the result is read back with a fresh query. Where a test
// passes a transaction, it must commit before the read back can show the change.
class TribunalTest : public OrganisationTest {
protected:
    // Both rows are needed: the name and status live in Playraw, while the suspension date is read
    // back from PlayerDetails. A status of 1 is current, 0 historical and -1 deleted. The first
    // name is fixed, so a listed member reads like "Historical, Pat".
    void addMember(int id, const char *surname, int recStatus = 1)
    {
        exec("insert into Playraw (Player_ID, Surname, First_Name, RecStatus) values (?, ?, 'Pat', ?)",
             {id, QString::fromLatin1(surname), recStatus});
        exec("insert into PlayerDetails (Player_ID) values (?)", {id});
    }
    // The offence is fixed, because what the suspension depends on is the case's owner, expiry and
    // status. The date column takes a QVariant, so a null expiry can be passed as well.
    void addCase(int id, int player, const QVariant &expiry, int recStatus = 1)
    {
        exec("insert into Tribunal (Tribunal_ID, Player_ID, Offence, Expiry_Date, RecStatus) values (?, ?, 'Striking', ?, ?)",
             {id, player, expiry, recStatus});
    }
    // Returns the raw value and not a QDate, so that a test can tell a stored null from a date.
    QVariant suspension(int player)
    {
        return scalar("select Suspended_Until from PlayerDetails where Player_ID=?", {player});
    }
    // Commits before returning, so the stored date can be compared with the date the function
    // hands back.
    QDate recompute(int player)
    {
        db::Transaction tr(conn());
        const QDate d = UpdateMemberSuspension(tr, player);
        tr.commit();
        return d;
    }
    // The set drops the order of the rows, so the newest-first rule has a test of its own that
    // collects into a list.
    std::set<int> ids(const QString &sql, const QVariantMap &params = {})
    {
        db::DataSet ds(conn(), db::TransactionOptions::readOnlyCommitted());
        // The SQL comes first, then the parameters it names, and open() last, since that runs the
        // query with the values bound so far.
        ds.setSelectSql(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            ds.setParam(it.key(), it.value());
        ds.open();
        std::set<int> out;
        // Unquoted column names come back from the database in upper case, hence the spelling of
        // the key here and in the other reads.
        for (ds.first(); !ds.eof(); ds.next())
            out.insert(ds.value(QStringLiteral("TRIBUNAL_ID")).toInt());
        return out;
    }
};

const QDate March1(2024, 3, 1), May10(2024, 5, 10);

// The suspension is the latest expiry of the member's cases that are not
// deleted; each row below is one change followed by the recompute.
TEST_F(TribunalTest, SuspensionFollowsTheLatestExpiryOfCasesNotDeleted)
{
    addMember(1, "Able");
    addMember(2, "Baker");
    addCase(90, 2, QDate(2030, 1, 1));  // another member's case never counts
    // One change to member 1's cases. An empty sql means that only the recompute runs.
    struct Step
    {
        const char *what;
        QString sql;
        QVariantList params;
        QDate expected;  // invalid: null
    };
    // The steps build on each other, so their order matters. Cases 1 and 2 give 1 March and 10
    // May, and the later one wins. Case 3 has no expiry and changes nothing. Archiving case 2
    // (status 0) still leaves 10 May, but deleting it (status -1) falls back to 1 March. Clearing
    // case 1 then leaves no expiry at all, so the result is null.
    const Step steps[] = {
        {"no cases", {}, {}, {}},
        {"one case", "insert into Tribunal (Tribunal_ID, Player_ID, Expiry_Date) values (1, 1, ?)", {March1}, March1},
        {"a later case", "insert into Tribunal (Tribunal_ID, Player_ID, Expiry_Date) values (2, 1, ?)", {May10}, May10},
        {"a case without expiry", "insert into Tribunal (Tribunal_ID, Player_ID) values (3, 1)", {}, May10},
        {"the earlier case saved again", "update Tribunal set Reporter='x' where Tribunal_ID=1", {}, May10},
        {"the later case archived", "update Tribunal set Recstatus=0 where Tribunal_ID=2", {}, May10},
        {"the later case deleted", "update Tribunal set Recstatus=-1 where Tribunal_ID=2", {}, March1},
        {"the only expiry cleared", "update Tribunal set Expiry_Date=null where Tribunal_ID=1", {}, {}},
    };
    for (const Step &s : steps) {
        // Names the step in a failure message, as all steps fail on the same lines.
        SCOPED_TRACE(s.what);
        if (!s.sql.isEmpty())
            exec(s.sql, s.params);
        // For the steps that expect null, both sides are invalid dates, which compare equal.
        EXPECT_EQ(recompute(1), s.expected);
        // The stored value is checked apart from the returned one. Where no date is expected the
        // column must really be null, not just something that fails to convert to a date.
        const QVariant stored = suspension(1);
        if (s.expected.isValid())
            EXPECT_EQ(stored.toDate(), s.expected);
        else
            EXPECT_TRUE(stored.isNull()) << stored.toString().toStdString();
    }
    // Member 2 has a case running to 2030 but was never recomputed, so the column is still null.
    // This also shows that inserting a case by SQL does not write the date.
    EXPECT_TRUE(suspension(2).isNull()) << "only the member asked for is written";
}

TEST_F(TribunalTest, DeletingACaseRecomputesTheSuspensionInTheSameTransaction)
{
    addMember(1, "Able");
    addCase(1, 1, March1);
    addCase(2, 1, May10);
    // Cases inserted by SQL leave the member's date alone, so it is set to 10 May here. Without
    // this the rollback check below would have no date to find.
    recompute(1);
    {
        // The inner block ends this transaction before the checks read and before the second one
        // starts.
        db::Transaction tr(conn());
        DeleteTribunalCase(tr, 2);
        tr.rollback();
    }
    // count() serves here to read one integer, the status itself, and not a number of rows.
    EXPECT_EQ(count("select Recstatus from Tribunal where Tribunal_ID=2"), 1) << "rolled back with the delete";
    EXPECT_EQ(suspension(1).toDate(), May10);
    db::Transaction tr(conn());
    // The same delete, now committed. The row stays in the table with status -1, and the date
    // drops from 10 May to 1 March with no recompute call in the test, so the delete does that
    // itself.
    DeleteTribunalCase(tr, 2);
    tr.commit();
    EXPECT_EQ(count("select Recstatus from Tribunal where Tribunal_ID=2"), -1);
    EXPECT_EQ(suspension(1).toDate(), March1);
}

TEST(TribunalRules, OffenceCodeSetsThePenaltyTypeOnlyForKnownTypes)
{
    // A nullptr means that no type may be returned. "Week", "Weeks" and "week" all give the plural
    // "Weeks", whereas "Match" stays singular and "Matches" is not accepted.
    const std::pair<const char *, const char *> cases[] = {
        {"Week", "Weeks"}, {"Weeks", "Weeks"}, {"week", "Weeks"}, {"Match", "Match"},
        {"Point", "Point"}, {"Fine", "Fine"},  {"", nullptr},     {"Days", nullptr},
        {"Matches", nullptr},
    };
    for (const auto &[code, type] : cases) {
        // The result is optional. value_or below turns an absent one into a readable mismatch
        // instead of reading an empty optional.
        const auto got = OffencePenaltyType(QString::fromLatin1(code));
        if (type)
            EXPECT_EQ(got.value_or(QStringLiteral("<none>")), QString::fromLatin1(type)) << code;
        else
            EXPECT_FALSE(got.has_value()) << code;
    }
}

TEST(TribunalRules, SaveChecksRefuseThenAskInOrder)
{
    const QString noMatch = QStringLiteral("You have not entered a match for this offence. Do you wish to continue?");
    const QString noExpiry = QStringLiteral(
        "You have entered a penalty but have not entered an expiry date for this offence. Do you wish to continue?");
    // A complete case that passes every check, so each row below changes only the fields it is
    // about.
    TTribunalCaseValues base;
    base.playerId = 5;
    base.offence = QStringLiteral("Striking");
    base.matchId = 7;
    // Written in capitals while the send-off row uses "Send off", so the match between the two has
    // to ignore case.
    base.sendOffShown = QStringLiteral("SEND OFF");
    // The send-off refusal travels with the values, so the expected text is taken from here and
    // not repeated.
    base.sendOffRefusal = QStringLiteral("You must enter the offence for which the player received the send off");
    struct Case
    {
        const char *what;
        // Applied to a copy of the base values before the checks run.
        std::function<void(TTribunalCaseValues &)> change;
        QString refusal;
        QStringList questions;
    };
    // The row without a player also lacks an offence, and the player refusal wins. An offence
    // counts as missing both when empty and when null. With 4 weeks, no expiry and no match, both
    // questions come, the match first. A penalty in matches asks for an expiry too, but a fine of
    // 200 does not.
    const Case cases[] = {
        {"complete", [](TTribunalCaseValues &) {}, {}, {}},
        {"no player", [](TTribunalCaseValues &v) { v.playerId = QVariant(); v.offence = QVariant(); },
         QStringLiteral("You must select a player for the offence"), {noMatch}},
        {"no offence on a send-off", [](TTribunalCaseValues &v) { v.offence = QString(); v.result = QStringLiteral("Send off"); },
         base.sendOffRefusal, {}},
        {"no offence otherwise", [](TTribunalCaseValues &v) { v.offence = QVariant(); v.result = QStringLiteral("Guilty"); },
         QStringLiteral("You must enter a charge for this offence"), {}},
        {"no match", [](TTribunalCaseValues &v) { v.matchId = QVariant(); }, {}, {noMatch}},
        {"weeks without expiry, no match",
         [](TTribunalCaseValues &v) { v.matchId = QVariant(); v.penalty = 4; v.penaltyType = QStringLiteral("Weeks"); },
         {}, {noMatch, noExpiry}},
        {"matches without expiry", [](TTribunalCaseValues &v) { v.penalty = 2; v.penaltyType = QStringLiteral("Match"); },
         {}, {noExpiry}},
        {"a fine needs no expiry", [](TTribunalCaseValues &v) { v.penalty = 200; v.penaltyType = QStringLiteral("Fine"); },
         {}, {}},
        {"weeks with expiry",
         [](TTribunalCaseValues &v) { v.penalty = 4; v.penaltyType = QStringLiteral("Weeks"); v.expiryDate = QDate(2024, 4, 1); },
         {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy per row keeps one row's change out of the next, unlike the suspension
        // steps, which add up.
        TTribunalCaseValues v = base;
        c.change(v);
        EXPECT_EQ(TribunalCaseRefusal(v), c.refusal);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(TribunalCaseQuestions(v), c.questions);
        }
    }
}

// A small list: three members (current, historical, deleted) and their cases,
// "today" 15/06/2024.
class TribunalListTest : public TribunalTest {
protected:
    void SetUp() override
    {
        // One member for each status, so the lists can be checked for whom they leave out.
        addMember(1, "Current");
        addMember(2, "Historical", 0);
        addMember(3, "Deleted", -1);
        struct Row
        {
            int id, player;
            // A nullptr is stored as a null result, as in case 8.
            const char *result;
            QDate charge, hearing, expiry;
            int recStatus;
        };
        // Cases 5, 6, 7 and 9 must stay out of the current list: 5 and 9 belong to the deleted
        // member, 6 is archived and 7 is deleted. Several carry dates and results that the filters
        // look for, so a missing status check would show up. Cases 1 and 4 have their hearing
        // exactly on "today".
        const Row rows[] = {
            {1, 1, "Send Off", {2024, 6, 14}, {2024, 6, 15}, {2024, 6, 1}, 1},
            {2, 1, "Guilty", {2024, 6, 1}, {2024, 6, 20}, {2024, 7, 1}, 1},
            {3, 2, "Automatic", {2024, 4, 1}, {}, {}, 1},
            {4, 2, "Not Guilty", {2024, 6, 10}, {2024, 6, 15}, {2024, 6, 14}, 1},
            {5, 3, "Guilty", {2024, 6, 14}, {2024, 6, 15}, {2024, 6, 1}, 1},
            {6, 1, "Guilty", {2024, 6, 14}, {2024, 6, 15}, {}, 0},
            {7, 1, "Send Off", {2024, 6, 14}, {2024, 6, 15}, {2024, 6, 1}, -1},
            {8, 1, nullptr, {2024, 6, 12}, {2024, 6, 16}, {}, 1},
            {9, 3, "Guilty", {2024, 6, 14}, {}, {}, 0},
        };
        // Every case gets a penalty expiry in 2030. A filter that read that column in place of
        // Expiry_Date would find no expired case at all.
        for (const Row &r : rows)
            exec("insert into Tribunal (Tribunal_ID, Player_ID, Result, Charge_Date, Hearing_Date, Expiry_Date, "
                 "Penalty_Expiry_Date, RecStatus) values (?, ?, ?, ?, ?, ?, ?, ?)",
                 {r.id, r.player, r.result ? QVariant(QString::fromLatin1(r.result)) : QVariant(), r.charge, r.hearing,
                  r.expiry, QDate(2030, 1, 1), r.recStatus});
        // The historical member's case names the deleted member as witness.
        exec("update Tribunal set Witness=3 where Tribunal_ID=3");
    }
    // Goes the way of the real list: the filter gives a clause, and the clause decides both the
    // SQL and the parameters to bind.
    std::set<int> listed(int filter, bool reversed)
    {
        const QString clause = TribunalFilterClause(filter, reversed);
        return ids(TribunalListSql(clause), TribunalListParams(clause, today));
    }
    // Passed in as a parameter in place of the clock, so the expected sets hold on any day.
    const QDate today{2024, 6, 15};
};

TEST_F(TribunalListTest, EachFilterAndItsReverseListTheExpectedCurrentCases)
{
    // Expiry passed, traced for 15 June: case 1 (1 June) and case 4 (14 June) are shown, case 2 (1
    // July) is in the reverse, and cases 3 and 8 have no expiry. For the last 7 days, cases 1, 4
    // and 8 were charged on 14, 10 and 12 June. Case 2 is 14 days back, so only the 30-day filter
    // takes it in, and case 3 is 75 days back.
    struct Case
    {
        int filter;
        std::set<int> shown, reversed;
    };
    // Null results, hearing dates and expiry dates are in neither list of a filter that tests them.
    const Case cases[] = {
        {FilterShowAll, {1, 2, 3, 4, 8}, {1, 2, 3, 4, 8}},
        {FilterSendOffs, {1}, {2, 3, 4}},
        {FilterGuiltyOrAutomatic, {2, 3}, {1, 4}},
        {FilterExpiryPassed, {1, 4}, {2}},
        {FilterHearingToday, {1, 4}, {2, 8}},
        {FilterChargedLast7Days, {1, 4, 8}, {2, 3}},
        {FilterChargedLast30Days, {1, 2, 4, 8}, {3}},
    };
    // A filter added without a row here fails at once. It is an ASSERT because the captions are
    // indexed by filter number below.
    ASSERT_EQ(TribunalFilterCaptions().size(), int(std::size(cases)));
    for (const Case &c : cases) {
        SCOPED_TRACE(TribunalFilterCaptions().at(c.filter).toStdString());
        EXPECT_EQ(listed(c.filter, false), c.shown);
        EXPECT_EQ(listed(c.filter, true), c.reversed);
    }
}

TEST_F(TribunalListTest, ListIsNewestChargeFirstAndShowsNoDeletedMember)
{
    db::DataSet ds(conn(), db::TransactionOptions::readOnlyCommitted());
    // An empty clause gives the unfiltered list, which needs no parameters.
    ds.setSelectSql(TribunalListSql({}));
    ds.open();
    QList<int> order;
    for (ds.first(); !ds.eof(); ds.next()) {
        order << ds.value(QStringLiteral("TRIBUNAL_ID")).toInt();
        // Case 3 covers both name rules: a historical member is still named, while a deleted
        // witness shows as null.
        if (order.last() == 3) {
            EXPECT_EQ(ds.value(QStringLiteral("FULLNAME")).toString(), QStringLiteral("Historical, Pat"));
            EXPECT_TRUE(ds.value(QStringLiteral("WITNESSNAME")).isNull()) << "the witness was deleted";
        }
    }
    // The charge dates behind this order are 14, 12, 10 and 1 June, then 1 April.
    EXPECT_EQ(order, (QList<int>{1, 8, 4, 2, 3}));
    EXPECT_EQ(ids(ArchivedTribunalSql()), (std::set<int>{6})) << "the deleted member's archived case is not listed";
}

TEST_F(TribunalListTest, ArchiveAndUnarchiveMoveACaseBetweenTheLists)
{
    // Archiving takes the connection and no transaction, and the lists read right afterwards
    // already show the move.
    ASSERT_TRUE(ArchiveTribunalRecord(conn(), 2));
    EXPECT_EQ(listed(FilterShowAll, false), (std::set<int>{1, 3, 4, 8}));
    EXPECT_EQ(ids(ArchivedTribunalSql()), (std::set<int>{2, 6}));
    // Case 6 was archived from the start, so this shows that a case need not have been archived in
    // the same run to come back.
    ASSERT_TRUE(UnarchiveTribunalRecord(conn(), 6));
    EXPECT_EQ(listed(FilterShowAll, false), (std::set<int>{1, 3, 4, 6, 8}));
    EXPECT_EQ(ids(ArchivedTribunalSql()), (std::set<int>{2}));
}

TEST_F(TribunalTest, OffenceListKeepsACaseOffenceThatIsNoLongerACode)
{
    addMember(1, "Able");
    // The test relies on "Striking" being among the codes already and only gives it a known
    // penalty.
    exec("update Codes set CnvCode='Week', FieldSize=4 where CodeType=-13 and Name='Striking'");
    exec("insert into Codes (UniqueID, CodeType, CodeID, Name, SportID, Is_Active, CnvCode, FieldSize) "
         "values (990002, -13, 990, 'Retired offence', -1, 'F', 'Match', 1)");
    // This offence text matches no code, as happens when a code is renamed or removed after the
    // case was entered.
    exec("insert into Tribunal (Tribunal_ID, Player_ID, Offence, Penalty_Type, Penalty_Matches) "
         "values (1, 1, 'Abuse of an umpire', 'Match', 3)");
    // Case 1 exists and adds its own offence to the list. Case 2 does not exist, so the list must
    // hold the active codes alone.
    for (int tribunalId : {1, 2}) {
        db::DataSet ds(conn(), db::TransactionOptions::readOnlyCommitted());
        ds.setSelectSql(TribunalOffencesSql(QStringLiteral("fr")));
        ds.setParam(QStringLiteral("TribID"), tribunalId);
        ds.open();
        QStringList names;
        for (ds.first(); !ds.eof(); ds.next())
            names << ds.value(QStringLiteral("DISPLAYNAME")).toString();
        EXPECT_TRUE(names.contains(QStringLiteral("Striking"))) << tribunalId;
        EXPECT_FALSE(names.contains(QStringLiteral("Retired offence"))) << "inactive";
        EXPECT_EQ(names.contains(QStringLiteral("Abuse of an umpire")), tribunalId == 1);
        // The guard keeps a missing name from causing two more failures, as it was reported above.
        if (ds.locate(QStringLiteral("DISPLAYNAME"), QStringLiteral("Striking"))) {
            // Trimmed, so blanks that pad the column do not matter.
            EXPECT_EQ(ds.value(QStringLiteral("CNVCODE")).toString().trimmed(), QStringLiteral("Week"));
            EXPECT_EQ(ds.value(QStringLiteral("FIELDSIZE")).toInt(), 4);
        }
    }
}

// The case window's member labels and the charge date a picked match gives:
// what is missing shows as nothing instead of failing.
TEST_F(TribunalTest, MemberShownAndMatchDateLeaveWhatIsMissingEmpty)
{
    exec("insert into Clubs (Club_ID, Name, Abbreviation, RecStatus) values (9001, 'Hawks', 'HAW', 1)");
    addMember(1, "Able");
    addMember(2, "Baker");
    exec("update Playraw set Club_ID=9001 where Player_ID=1");
    // Inserted directly, because addMember would give a first name.
    exec("insert into Playraw (Player_ID, Surname, RecStatus) values (3, 'Nofirst', 1)");
    exec("insert into Matches (Match_ID, Match_Date) values (77, ?)", {March1});

    // Opened after the rows are written, and shared by all the lookups below.
    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    // The key is a QVariant because it may arrive as text: "1" must find the same member as 1.
    // Without a first name the whole name stays empty, and the surname alone is not shown.
    const struct {
        QVariant member;
        const char *name, *club;
    } cases[] = {{1, "Pat Able", "Hawks"},
                 {2, "Pat Baker", ""},    // no club
                 {3, "", ""},             // no first name
                 {404, "", ""},           // no such member
                 {QStringLiteral("1"), "Pat Able", "Hawks"}};
    for (const auto &c : cases) {
        const TTribunalMemberShown shown = TribunalMemberShown(tr, c.member);
        EXPECT_EQ(shown.name, QString::fromLatin1(c.name)) << c.member.toString().toStdString();
        EXPECT_EQ(shown.club, QString::fromLatin1(c.club)) << c.member.toString().toStdString();
    }
    EXPECT_EQ(TribunalMatchDate(tr, 77).toDate(), March1);
    // No match 78 exists, and the lookup answers null instead of failing.
    EXPECT_TRUE(TribunalMatchDate(tr, 78).isNull());
}

} // namespace
} // namespace pennant::organisation::test
