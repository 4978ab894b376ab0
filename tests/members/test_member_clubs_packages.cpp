// A member's clubs set and moved, and membership packages applied to members.
#include "MemberFixture.h"

#include "core/GlobalState.h"
#include "core/WaitProgress.h"
#include "members/MemberClubs.h"
#include "members/MemberRecord.h"
#include "members/MembershipPackage.h"

#include <platform/db/DbError.h>

namespace pennant::testing {
namespace {

// Checks the routines that change a member's clubs and apply membership packages, calling them
// directly inside transactions that the tests own. The routines leave the commit or rollback to
// the caller, so results are read back after the transaction ends. Club rows use RECSTATUS 1 for
// current, 0 for past and -1 for removed. The club tests work on member 40, and most package tests
// on member 50, whose starting values the fixtures store.
class MemberClubRoutines : public MemberTest {
protected:
    // The roles are mixed on purpose: player and umpire but not coach reads as "TFT" in the season
    // rows, so swapped or defaulted roles would be noticed.
    MemberClubRoutines()
    {
        for (int id : {11, 12, 13})
            exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (?, ?, 1)", {id, QStringLiteral("Club %1").arg(id)});
        exec("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (901, '2031', 1)");
        addMember(40, "Nash", "Ari");
        exec("update PLAYRAW set PLAYER = 'T', COACH = 'F', UMPIRE = 'T' where PLAYER_ID = 40");
    }
    // Inserts without looking for an existing row, so calling it twice for one club gives two
    // rows.
    void clubRow(int club, int status)
    {
        exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (40, ?, ?)", {club, status});
    }
    // "club:status" of the member's rows, by club.
    QStringList clubs()
    {
        // A separate transaction that sees committed data alone, so the routine under test has to
        // be committed before this is called.
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select CLUB_ID, RECSTATUS from MEMBERCLUBS where PLAYER_ID = 40 order by CLUB_ID, RECSTATUS");
        QStringList out;
        for (q.open(); !q.eof(); q.next())
            out << QStringLiteral("%1:%2").arg(q.asInt(0)).arg(q.asInt(1));
        return out;
    }
    // Commits once f returns; if f throws, the commit is skipped and the exception reaches the
    // test.
    template <class F>
    void inTransaction(F f)
    {
        db::Transaction tr(conn());
        f(tr);
        tr.commit();
    }
};

TEST_F(MemberClubRoutines, SetMemberClubLeavesOneCurrentClubAndRemovedRowsAlone)
{
    struct Case {
        const char *name;
        QList<std::pair<int, int>> before;
        int club, status;
        QStringList after;
    } cases[] = {
        {"no clubs: one row", {}, 12, 1, {"12:1"}},
        {"A current, then B", {{11, 1}, {12, 0}}, 12, 1, {"11:0", "12:1"}},
        {"B missing is added", {{11, 1}}, 12, 1, {"11:0", "12:1"}},
        {"status 0 leaves none current", {{11, 1}, {12, 1}}, 12, 0, {"11:0", "12:0"}},
        {"a removed row stays removed", {{11, 1}, {13, -1}}, 12, 1, {"11:0", "12:1", "13:-1"}},
    };
    // Both tables are emptied for each case, or season rows left by an earlier case could satisfy
    // the check. In the second case 11:1 and 12:0 become 11:0 and 12:1: the old current club is
    // demoted, and the existing row is reused without a duplicate.
    for (const Case &c : cases) {
        exec("delete from MEMBERCLUBS");
        exec("delete from MEMBERSEASONS");
        for (const auto &[club, status] : c.before)
            clubRow(club, status);
        inTransaction([&](db::Transaction &tr) { SetMemberClub(tr, 40, c.club, c.status, 901); });
        EXPECT_EQ(clubs(), c.after) << c.name;
        // The season rows of the club and the league are made sure of.
        EXPECT_EQ(column("select CLUB_ID from MEMBERSEASONS where PLAYER_ID = 40 and SEASON_ID = 901 order by 1"),
                  (QStringList{"0", QString::number(c.club)}))
            << c.name;
    }
}

TEST_F(MemberClubRoutines, MoveMemberClub)
{
    // The move is from club 11 to club 12. With status 0 the outcome depends on the destination: a
    // missing row is inserted as past, but one already there becomes current. Club 11 ends as past
    // in all three cases, and is inserted if it was missing.
    struct Case {
        const char *name;
        QList<std::pair<int, int>> before;
        int status;
        QStringList after;
    } cases[] = {
        {"status 0, destination missing: inserted with 0", {{11, 1}}, 0, {"11:0", "12:0"}},
        {"status 0, destination there: made current", {{11, 1}, {12, 0}}, 0, {"11:0", "12:1"}},
        {"source missing: inserted as past", {}, 1, {"11:0", "12:1"}},
    };
    for (const Case &c : cases) {
        exec("delete from MEMBERCLUBS");
        exec("delete from MEMBERSEASONS");
        for (const auto &[club, status] : c.before)
            clubRow(club, status);
        inTransaction([&](db::Transaction &tr) { MoveMemberClub(tr, 40, 11, 12, c.status); });
        EXPECT_EQ(clubs(), c.after) << c.name;
        // A move with status 0 writes no season rows. Status 1 does so for the season held in the
        // globals, which the next test sets itself.
        if (c.status != 1) {
            EXPECT_EQ(scalar("select count(*) from MEMBERSEASONS where PLAYER_ID = 40").toInt(), 0) << c.name;
        }
    }
}

TEST_F(MemberClubRoutines, MoveMemberClubCurrentCopiesTheRolesIntoTheSeasonRows)
{
    // MoveMemberClub takes no season argument and uses this global setting, so the old value is
    // kept and put back for later tests.
    const int before = Globals().Idctrl.NewRegSeasonID;
    Globals().Idctrl.NewRegSeasonID = 901;
    inTransaction([&](db::Transaction &tr) { MoveMemberClub(tr, 40, 11, 12, 1); });
    Globals().Idctrl.NewRegSeasonID = before;
    // Two rows are expected, club 0 for the league and club 12 for the destination, both carrying
    // the member's own T, F, T.
    EXPECT_EQ(column("select CLUB_ID || PLAYER || COACH || UMPIRE from MEMBERSEASONS "
                     "where PLAYER_ID = 40 and SEASON_ID = 901 order by CLUB_ID"),
              (QStringList{"0TFT", "12TFT"}));
}

// The member clubs window asks by these counts whether a club is the
// member's already, was removed, or is current (a permit is refused then).
TEST_F(MemberClubRoutines, RowsOfAClubAreCountedByKindAndARemovedClubComesBack)
{
    clubRow(11, 1);
    clubRow(12, 0);
    clubRow(13, -1);
    // Two removed rows of the same club, to show that they are counted separately and both
    // restored.
    clubRow(13, -1);
    // Kept covers current and past rows, so club 11 counts under Current and Kept, club 12 under
    // Kept alone, and club 13 under Removed alone.
    struct Case {
        int club;
        MemberClubRows kind;
        int count;
    } cases[] = {
        {11, MemberClubRows::Current, 1}, {11, MemberClubRows::Kept, 1}, {11, MemberClubRows::Removed, 0},
        {12, MemberClubRows::Current, 0}, {12, MemberClubRows::Kept, 1}, {12, MemberClubRows::Removed, 0},
        {13, MemberClubRows::Current, 0}, {13, MemberClubRows::Kept, 0}, {13, MemberClubRows::Removed, 2},
    };
    inTransaction([&](db::Transaction &tr) {
        for (const Case &c : cases)
            EXPECT_EQ(CountMemberClubRows(tr, 40, c.club, c.kind), c.count)
                << "club " << c.club << " kind " << static_cast<int>(c.kind);
        EXPECT_EQ(CountMemberClubRows(tr, 40, QVariant(), MemberClubRows::Kept), 0) << "no club given";
        // Both rows of club 13 go from -1 to 1, while club 11 stays current: unlike SetMemberClub,
        // restoring does not demote the other clubs.
        RestoreRemovedMemberClub(tr, 40, 13);
    });
    EXPECT_EQ(clubs(), (QStringList{"11:1", "12:0", "13:1", "13:1"}));

    // The member's own roles go with a club added by hand.
    inTransaction([&](db::Transaction &tr) {
        const MemberSeasonRoles roles = MemberOwnRoles(tr, 40);
        EXPECT_TRUE(roles.Player);
        EXPECT_FALSE(roles.Coach);
        EXPECT_TRUE(roles.Umpire);
        // A member that does not exist gives no roles, not an error.
        const MemberSeasonRoles nobody = MemberOwnRoles(tr, 999);
        EXPECT_FALSE(nobody.Player || nobody.Coach || nobody.Umpire);
    });
}

TEST_F(MemberClubRoutines, AFailureRollsBackTheCallersWholeAction)
{
    // The trigger makes the insert of a season row fail partway through SetMemberClub. The
    // exception has to be created first, because the trigger refers to it.
    clubRow(11, 1);
    exec(QStringLiteral("create exception TEST_FAILURE 'injected failure'"));
    exec(QStringLiteral("create trigger TEST_FAIL_MS for MEMBERSEASONS active before insert position 99 as "
                        "begin exception TEST_FAILURE; end"));
    // Opened here and not through inTransaction, because the test needs to roll back after the
    // error. Club 11 must then still be current and club 12 absent, so no partial change survives.
    db::Transaction tr(conn());
    EXPECT_THROW(SetMemberClub(tr, 40, 12, 1, 901), db::DbError);
    tr.rollback();
    EXPECT_EQ(clubs(), (QStringList{"11:1"}));
}

// Gives member 50 an old package, a tax of 5 and 50 already paid, so a test can tell which values
// a new package replaces and which stay. The context variable belongs to the transaction, so it is
// set in the same block as the update it has to cover.
class PackageApplication : public MemberTest {
protected:
    PackageApplication()
    {
        // Saved on 31/01/2023 (the trigger would stamp the update's time).
        addMember(50, "Ford", "Lee");
        exec("execute block as begin rdb$set_context('USER_TRANSACTION', 'PENNANT_SKIP_TRIGGERS', '1'); "
             "update PLAYRAW set MEMBERTYPEID = 9, JOINING_FEE = 1, FEE = 2, TAX = 5, PAID = 50, "
             "LAST_REGISTERED = '2022-06-01', REG_UNTIL_DATE = '2022-12-31', DUE_DATE = '2022-06-01', "
             "DURATION = 3, DURATIONTYPE = 'days', LASTUPDATED = '2023-01-31 16:20:00' where PLAYER_ID = 50; end");
    }
    // Joining fee 20, fee 100 and duration 1 are the same for all packages; the cases vary the
    // duration type and dates. A date left out is stored as null.
    void package(int id, const QVariant &durationType, const QVariant &start = {}, const QVariant &end = {},
                 const QVariant &due = {})
    {
        exec("insert into MEMBERTYPE (MEMBERTYPEID, DESCRIPTION, JOININGFEE, FEE, DURATION, DURATIONTYPE, STARTDATE,"
             " ENDDATE, DUEDATE) values (?, ?, 20, 100, 1, ?, ?, ?, ?)",
             {id, QStringLiteral("Package %1").arg(id), durationType, start, end, due});
    }
    // The member's package columns as one text.
    QString member(int id = 50)
    {
        // In SQL a null makes the whole concatenation null, so each column is turned into text
        // with "-" in its place.
        QStringList parts;
        for (const char *c : {"MEMBERTYPEID", "JOINING_FEE", "FEE", "TAX", "DURATION", "DURATIONTYPE", "LAST_REGISTERED",
                              "DUE_DATE", "REG_UNTIL_DATE", "FINANCIAL_BALANCE", "TOTAL_FINANCIAL_BALANCE"})
            parts << QStringLiteral("coalesce(cast(%1 as varchar(30)), '-')").arg(QLatin1String(c));
        return column(QStringLiteral("select %1 from PLAYRAW where PLAYER_ID = ?").arg(parts.join(" || '|' || ")), {id})
            .value(0);
    }
    // Commits even when the result is false, so that a write made despite the refusal would be
    // visible to the caller's check.
    bool apply(int type)
    {
        db::Transaction tr(conn());
        const bool done = ApplyMemberPackage(tr, 50, type);
        tr.commit();
        return done;
    }
};

TEST_F(PackageApplication, AppliesTheTermsOfAPackage)
{
    package(1, "months");
    package(2, "");
    package(3, "weekly");
    package(4, "months", QDate(2023, 2, 15), QDate(2023, 12, 31), QDate(2023, 3, 1));
    package(5, "years", QDate(2024, 2, 29));
    struct Case {
        int type;
        const char *after;
    } cases[] = {
        // No dates: the day of the member's last change; 31/01 + 1 month is 03/03; Tax 0.
        {1, "1|20.0000|100.0000|0.0000|1|months|2023-01-31|2023-01-31|2023-03-03|120.0000|70.0000"},
        // No duration type, or an unknown one, and no end date: no expiry.
        {2, "2|20.0000|100.0000|0.0000|1||2023-01-31|2023-01-31|-|120.0000|70.0000"},
        {3, "3|20.0000|100.0000|0.0000|1|weekly|2023-01-31|2023-01-31|-|120.0000|70.0000"},
        // The package's dates win.
        {4, "4|20.0000|100.0000|0.0000|1|months|2023-02-15|2023-03-01|2023-12-31|120.0000|70.0000"},
        {5, "5|20.0000|100.0000|0.0000|1|years|2024-02-29|2023-01-31|2025-03-01|120.0000|70.0000"},
    };
    // The fees come to 20 + 100 = 120, and less the 50 paid leave a total of 70. In case 5 the
    // start is 29/02/2024 and one year later is 01/03/2025, as 2025 has no 29 February; its due
    // date is not given and falls back to the last change.
    for (const Case &c : cases) {
        ASSERT_TRUE(apply(c.type)) << c.type;
        EXPECT_EQ(member(), QString::fromLatin1(c.after)) << c.type;
        // Saved again as on 31/01/2023 for the next case.
        exec("execute block as begin rdb$set_context('USER_TRANSACTION', 'PENNANT_SKIP_TRIGGERS', '1'); "
             "update PLAYRAW set LASTUPDATED = '2023-01-31 16:20:00' where PLAYER_ID = 50; end");
    }
}

TEST_F(PackageApplication, RemovingThePackageKeepsTaxPaidAndDates)
{
    // Type 0 stands for no package and still counts as success. The fees become null, but the
    // total remains worked out: tax 5 less 50 paid is -45.
    ASSERT_TRUE(apply(0));
    EXPECT_EQ(member(), "-|-|-|5.0000|-|-|2022-06-01|-|2022-12-31|-|-45.0000");
}

TEST_F(PackageApplication, AnUnknownPackageOrMemberWritesNothing)
{
    const QString before = member();
    EXPECT_FALSE(apply(77));
    EXPECT_EQ(member(), before);
    package(1, "months");
    db::Transaction tr(conn());
    // The package exists this time, so the refusal is due to the member.
    EXPECT_FALSE(ApplyMemberPackage(tr, 999, 1));
    tr.commit();
    EXPECT_EQ(member(), before);
}

TEST_F(PackageApplication, ReapplyingUpdatesCurrentAndArchivedHoldersOnly)
{
    package(1, "months");
    // A fee of 1 marks a holder not yet updated. The statuses are 0, 1 and -1, so the removed
    // holder 63 should keep that fee while 61 and 62 get the package's 100.
    for (auto [id, status] : {std::pair{61, 0}, std::pair{62, 1}, std::pair{63, -1}}) {
        addMember(id, "Holder", QString::number(id), status);
        exec("update PLAYRAW set MEMBERTYPEID = 1, FEE = 1 where PLAYER_ID = ?", {id});
    }
    addMember(64, "Other", "Member");
    db::Transaction tr(conn());
    // The count includes the removed holder, giving 3, whereas reapplying reports the 2 it
    // updated; the figures are meant to differ.
    EXPECT_EQ(CountPackageHolders(tr, 1), 3);
    NullWaitProgress progress;
    EXPECT_EQ(ReapplyMemberPackage(tr, 1, progress), 2);
    tr.commit();
    EXPECT_EQ(column("select PLAYER_ID || ':' || FEE from PLAYRAW where PLAYER_ID between 61 and 64 order by 1"),
              (QStringList{"61:100.0000", "62:100.0000", "63:1.0000", "64:0.0000"}));
}

} // namespace
} // namespace pennant::testing
