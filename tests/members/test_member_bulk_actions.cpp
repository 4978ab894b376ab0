// The routines behind the member list's bulk actions on a real database:
// flags, archiving, roles, season registration, letter case, clubs,
// packages, tags, e-mail addresses and deletion, each in the caller's
// transaction.
#include "MemberFormFixture.h"

#include "core/EPYCException.h"
#include "core/WaitProgress.h"
#include "mail/MessageEditor.h"
#include "members/MemberBulkActions.h"
#include "platform/db/DbError.h"

namespace pennant::testing {
namespace {

// Cancels once the walk has reached member After (the answer to Cancel's question).
class CancelAfter : public WaitProgress {
public:
    // A negative number means that the walk is not cancelled. With 2, cancelled() turns true as
    // soon as position 2 has been reported and stays so while the position does not fall; with 0
    // it would be true from the start.
    explicit CancelAfter(int after) : after_(after) {}
    // Keeps only the newest text of each line number, so after a walk a test sees what was shown
    // for the last member.
    void setLine(int line, const QString &text) override { lines[line] = text; }
    void setRange(int) override {}
    void setPosition(int position) override { reached = position; }
    void setCancellable(const QString &q) override { question = q; }
    // Looks only at the reported position, so how many members are done by then depends on when
    // the walk reports and when it asks.
    bool cancelled() const override { return after_ >= 0 && reached >= after_; }
    int reached = 0;
    QString question;
    QMap<int, QString> lines;

private:
    int after_;
};

// Six members 1..6, season 7 current with club 4 in it, member season rows
// for members 1 and 2.
class MemberBulk : public MemberFormTest {
protected:
    // Gives each test the same start: six active members named first1 sur1 to first6 sur6, all
    // with club 4. Tests compare against these names and numbers, so a change here reaches most of
    // them.
    MemberBulk()
    {
        exec("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (7, '2024', 1)");
        exec("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (8, '2025', 1)");
        exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (5, 'Club B', 1)");
        exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (6, 'Old Club', 0)");
        // Makes season 7 the current one for registration; the club test later counts the rows
        // that joining a club creates in it.
        Globals().Idctrl.NewRegSeasonID = 7;
        for (int i = 1; i <= 6; ++i)
            exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS, CLUB_ID) values (?, ?, ?, 1, 4)",
                 {i, QStringLiteral("sur%1").arg(i), QStringLiteral("first%1").arg(i)});
    }
    // Runs Work in one transaction and commits it.
    template <class F>
    auto inTransaction(F work)
    {
        // The result is held until the commit has gone through, so a failing commit returns
        // nothing. If the work throws, the commit is not reached. The work must return a value,
        // which is why callers with nothing to report return 0.
        db::Transaction tr(conn());
        auto r = work(tr);
        tr.commit();
        return r;
    }
    // Reads one PLAYRAW column as a list in which entry i belongs to member i + 1. Ids of 0 and
    // below are left out, and a null reads as "<null>".
    QStringList flags(const QString &column)
    {
        // The parameter hides the fixture's method of the same name, so this-> is needed to reach
        // the method.
        return this->column(QStringLiteral("select %1 from PLAYRAW where PLAYER_ID > 0 order by PLAYER_ID").arg(column));
    }
};

// A flag is turned only where it holds exactly the opposite letter: 'F' becomes 'T' or 'T' becomes
// 'F'. A null, 'Y' or 'N' is left as it is, and the returned count covers only the rows really
// changed.
TEST_F(MemberBulk, FinancialAndMailingListChangeOnlyTheExactOppositeFlag)
{
    exec("update PLAYRAW set IS_ACTIVE = case PLAYER_ID when 1 then 'F' when 2 then 'T' when 3 then null "
         "when 4 then 'Y' when 5 then 'F' else 'N' end, "
         "MAILINGLIST = case PLAYER_ID when 1 then 'F' when 2 then 'T' when 3 then null else 'T' end");
    const QList<int> all{1, 2, 3, 4, 5, 6};
    // Of the six, only 1 and 5 hold 'F', so the count is 2.
    EXPECT_EQ(inTransaction([&](db::Transaction &tr) { return SetMembersFinancial(tr, all, true); }), 2);
    EXPECT_EQ(flags("IS_ACTIVE"), (QStringList{"T", "T", "<null>", "Y", "T", "N"}));
    // All financial now: nothing changes.
    EXPECT_EQ(inTransaction([&](db::Transaction &tr) { return SetMembersFinancial(tr, {1, 2, 5}, true); }), 0);
    // Member 1 is the only one of these with 'T'; 3 holds null and 4 holds 'Y'.
    EXPECT_EQ(inTransaction([&](db::Transaction &tr) { return SetMembersFinancial(tr, {1, 3, 4}, false); }), 1);
    EXPECT_EQ(flags("IS_ACTIVE"), (QStringList{"F", "T", "<null>", "Y", "T", "N"}));
    // Members 2, 4, 5 and 6 hold 'T', which makes 4; member 1 is already 'F' and member 3 null.
    EXPECT_EQ(inTransaction([&](db::Transaction &tr) { return SetMembersOnMailingList(tr, all, false); }), 4);
    EXPECT_EQ(flags("MAILINGLIST"), (QStringList{"F", "F", "<null>", "F", "F", "F"}));
    EXPECT_EQ(inTransaction([&](db::Transaction &tr) { return SetMembersOnMailingList(tr, {1, 3}, true); }), 1);
    EXPECT_EQ(flags("MAILINGLIST"), (QStringList{"T", "F", "<null>", "F", "F", "F"}));
}

// In RECSTATUS 1 is active, 0 archived and -1 deleted. Archiving takes only a 1 and unarchiving
// only a 0; a member in another state is passed over, neither counted nor logged. A cancelled walk
// keeps what it has done up to then, as long as the caller commits.
TEST_F(MemberBulk, ArchivingSkipsTheWrongStatusLogsTheChangedAndStopsOnCancel)
{
    exec("update PLAYRAW set RECSTATUS = 0 where PLAYER_ID = 2");
    exec("update PLAYRAW set RECSTATUS = -1 where PLAYER_ID = 3");
    CancelAfter never(-1);
    // Members 1 and 4 are active, 2 is archived and 3 is deleted, so two change.
    const MemberWalkResult archived =
        inTransaction([&](db::Transaction &tr) { return ArchiveMembers(tr, {1, 2, 3, 4}, "admin", never); });
    EXPECT_EQ(archived.Changed, 2);
    EXPECT_FALSE(archived.Cancelled);
    EXPECT_EQ(flags("RECSTATUS"), (QStringList{"0", "0", "-1", "0", "1", "1"}));
    // An archived member is logged with action 3, and only the two that changed have a row.
    EXPECT_EQ(column("select PLAYER_ID || ':' || ACTION_ from MEMACTIONS order by ACTION_ID"),
              (QStringList{"1:3", "4:3"}));
    EXPECT_EQ(never.lines.value(1), "De-activating first4 sur4");
    EXPECT_EQ(never.question, CancelQuestions::Archiving);
    // Unarchiving 1, 3, 5: only 1 was archived.
    const MemberWalkResult back =
        inTransaction([&](db::Transaction &tr) { return UnarchiveMembers(tr, {1, 3, 5}, "admin", never); });
    // Member 3 is deleted and 5 was still active, so the count is 1.
    EXPECT_EQ(back.Changed, 1);
    // The progress line counts the members walked, including those passed over: 3 of 3, though one
    // changed.
    EXPECT_EQ(never.lines.value(2), "3 of 3");
    EXPECT_EQ(count("select count(*) from MEMACTIONS where ACTION_ = 5 and PLAYER_ID = 1"), 1);
    // Cancel after two of five: two kept.
    exec("update PLAYRAW set RECSTATUS = 1");
    // The stop takes effect after position 2 is reported, so members 3 to 5 of the list stay
    // active.
    CancelAfter two(2);
    const MemberWalkResult stopped =
        inTransaction([&](db::Transaction &tr) { return ArchiveMembers(tr, {1, 2, 3, 4, 5}, "admin", two); });
    EXPECT_TRUE(stopped.Cancelled);
    EXPECT_EQ(stopped.Changed, 2);
    EXPECT_EQ(count("select count(*) from PLAYRAW where PLAYER_ID > 0 and RECSTATUS = 0"), 2);
}

// Each kind sets its own flag, and the player, coach and match official kinds also mark season
// rows: those of the given season, or with -1 those of all seasons. An archived season row is left
// out either way. Senior, veteran and junior change PLAYERDETAILS instead.
TEST_F(MemberBulk, AssignMemberStatusByKindWithAndWithoutASeason)
{
    // Member 1: season rows in 7 and 8; member 2: one in 7 and an archived one in 8.
    exec("insert into MEMBERSEASONS (MEMBERSEASON_ID, PLAYER_ID, CLUB_ID, SEASON_ID, RECSTATUS) values "
         "(1, 1, 4, 7, 1)");
    exec("insert into MEMBERSEASONS (MEMBERSEASON_ID, PLAYER_ID, CLUB_ID, SEASON_ID, RECSTATUS) values "
         "(2, 1, 4, 8, 1)");
    exec("insert into MEMBERSEASONS (MEMBERSEASON_ID, PLAYER_ID, CLUB_ID, SEASON_ID, RECSTATUS) values "
         "(3, 2, 4, 7, 1)");
    exec("insert into MEMBERSEASONS (MEMBERSEASON_ID, PLAYER_ID, CLUB_ID, SEASON_ID, RECSTATUS) values "
         "(4, 2, 4, 8, 0)");
    for (int i = 1; i <= 2; ++i)
        exec("insert into PLAYERDETAILS (PLAYER_ID, JUNIOR, SENIOR, VETERAN) values (?, 'T', 'F', 'F')", {i});
    // An existing row with its flags off, to show that the match official kind does not overwrite
    // it with the default row.
    exec("insert into UMPIREDETAILS (UMPIREID, MONDAY, UMPIRE_ACTIVE) values (2, 'F', 'F')");
    struct Case {
        int kind;
        int season;
        QString playrawColumn; // flag that becomes 'T' on PLAYRAW
        QString seasonColumn;  // flag on the season rows
        // Season 7 covers rows 1 and 3. Season 8 covers rows 2 and 4, but 4 is archived, so only
        // row 2 turns 'T'. With -1 rows 1, 2 and 3 turn.
        QStringList seasonFlags; // rows 1..4 afterwards
        QString details;       // JUNIOR|SENIOR|VETERAN of member 1 afterwards
        QString phrase;
    };
    // The order matters, because PLAYERDETAILS is not reset between cases. Senior turns T|F|F into
    // F|T|F, veteran turns that into F|F|T, and junior then sets its own flag but leaves veteran
    // standing: T|F|T.
    const QList<Case> cases = {
        {StatusPlayer, 7, "PLAYER", "PLAYER", {"T", "F", "T", "F"}, "T|F|F", "to player status"},
        {StatusPlayer, -1, "PLAYER", "PLAYER", {"T", "T", "T", "F"}, "T|F|F", "to player status"},
        {StatusCoach, 8, "COACH", "COACH", {"F", "T", "F", "F"}, "T|F|F", "to coach status"},
        {StatusMatchOfficial, -1, "UMPIRE", "UMPIRE", {"T", "T", "T", "F"}, "T|F|F", "to match official status"},
        {StatusOfficial, -1, "OFFICIAL", "", {}, "T|F|F", "to official status"},
        {StatusMiscellaneous, -1, "MISC", "", {}, "T|F|F", "to miscellaneous status"},
        {StatusSenior, -1, "", "", {}, "F|T|F", "to senior status"},
        {StatusVeteran, -1, "", "", {}, "F|F|T", "to veteran status"},
        {StatusJunior, -1, "", "", {}, "T|F|T", "to junior status"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.phrase.toStdString() + " season " + std::to_string(c.season));
        // Clears the flags left by the case before, so that each 'T' read below was set by the
        // present kind.
        exec("update MEMBERSEASONS set PLAYER = 'F', COACH = 'F', UMPIRE = 'F'");
        exec("update PLAYRAW set PLAYER = 'F', COACH = 'F', UMPIRE = 'F', OFFICIAL = 'F', MISC = 'F'");
        inTransaction([&](db::Transaction &tr) {
            AssignMemberStatus(tr, {1, 2}, c.kind, c.season);
            return 0;
        });
        EXPECT_EQ(MemberStatusPhrase(c.kind), c.phrase);
        if (!c.playrawColumn.isEmpty()) {
            // Both members get the PLAYRAW flag whichever season was given, even season 8, where
            // member 2 has only an archived row.
            EXPECT_EQ(count(QStringLiteral("select count(*) from PLAYRAW where PLAYER_ID > 0 and %1 = 'T'").arg(c.playrawColumn)), 2);
        }
        if (!c.seasonColumn.isEmpty()) {
            // An empty column name means that the kind has no season flag to look at, so this
            // check is left out.
            EXPECT_EQ(column(QStringLiteral("select %1 from MEMBERSEASONS order by MEMBERSEASON_ID").arg(c.seasonColumn)),
                      c.seasonFlags);
        }
        EXPECT_EQ(scalar("select JUNIOR || '|' || SENIOR || '|' || VETERAN from PLAYERDETAILS where PLAYER_ID = 1")
                      .toString(),
                  c.details);
    }
    // The match official kind gave member 1 the default row and left member 2's as it was.
    EXPECT_EQ(scalar("select SUNDAY || MONDAY || SATURDAY || UMPIRE_ACTIVE || UMPIRE_OFFSEASONACTIVE from "
                     "UMPIREDETAILS where UMPIREID = 1")
                  .toString(),
              "TTTTF");
    EXPECT_EQ(scalar("select MONDAY || UMPIRE_ACTIVE from UMPIREDETAILS where UMPIREID = 2").toString(), "FF");
    db::Transaction tr(conn());
    // A number that is no known kind is refused with an exception, not passed over.
    EXPECT_THROW(AssignMemberStatus(tr, {1}, 9, -1), EPYCException);
}

// A season argument of 0 makes each entry use its own season; otherwise the argument decides, as
// for member 2, whose entry carries 0 and who lands in season 8. Each registration leaves two rows
// in the season, one for club 0 and one for the member's club, and sets the role's flag on both.
TEST_F(MemberBulk, RegisteringFromTheSeasonViewUsesEachRowsOwnSeason)
{
    // Member 1 listed twice (seasons 7 and 8), member 2 once in the picked season.
    const int done = inTransaction([&](db::Transaction &tr) {
        return RegisterMembersInSeason(tr, {{1, 4, 7}, {1, 4, 8}}, 0, SeasonRole::Coach);
    });
    // Counts the entries handled, not the rows written: two entries made four rows.
    EXPECT_EQ(done, 2);
    EXPECT_EQ(column("select SEASON_ID || ':' || CLUB_ID || ':' || COACH from MEMBERSEASONS where PLAYER_ID = 1 "
                     "order by SEASON_ID, CLUB_ID"),
              (QStringList{"7:0:T", "7:4:T", "8:0:T", "8:4:T"}));
    // The role is marked on the member's own record as well as on the season rows.
    EXPECT_EQ(scalar("select COACH from PLAYRAW where PLAYER_ID = 1").toString(), "T");
    inTransaction([&](db::Transaction &tr) {
        return RegisterMembersInSeason(tr, {{2, 4, 0}}, 8, SeasonRole::MatchOfficial);
    });
    EXPECT_EQ(column("select SEASON_ID || ':' || UMPIRE from MEMBERSEASONS where PLAYER_ID = 2 order by CLUB_ID"),
              (QStringList{"8:T", "8:T"}));
    // Registering as a match official also creates the member's UMPIREDETAILS row, which he did
    // not have before.
    EXPECT_EQ(count("select count(*) from UMPIREDETAILS where UMPIREID = 2"), 1);
}

// Works on a whole column and takes no member list, so archived members change too. The column
// name must be a known one, in any letter case, since a name cannot be bound as a parameter and
// has to become part of the statement's text.
TEST_F(MemberBulk, LetterCaseChangesEveryMemberOfTheColumnAndOnlyKnownColumns)
{
    // Member 6 is archived and his name holds a space, a hyphen and an apostrophe, which upper
    // case must leave in place.
    exec("update PLAYRAW set SURNAME = 'mc donald-o''brien', RECSTATUS = 0 where PLAYER_ID = 6");
    inTransaction([&](db::Transaction &tr) {
        RecaseMemberColumn(tr, "SURNAME", LetterCase::Upper);
        return 0;
    });
    EXPECT_EQ(scalar("select SURNAME from PLAYRAW where PLAYER_ID = 6").toString(), "MC DONALD-O'BRIEN");
    EXPECT_EQ(count("select count(*) from PLAYRAW where PLAYER_ID > 0 and SURNAME = upper(SURNAME)"), 6);
    inTransaction([&](db::Transaction &tr) {
        RecaseMemberColumn(tr, "Surname", LetterCase::Title);
        return 0;
    });
    // Title case also lowers the rest of the word: the step before had left "SUR1".
    EXPECT_EQ(scalar("select SURNAME from PLAYRAW where PLAYER_ID = 1").toString(), "Sur1");
    inTransaction([&](db::Transaction &tr) {
        RecaseMemberColumn(tr, "SURNAME", LetterCase::Lower);
        return 0;
    });
    EXPECT_EQ(scalar("select SURNAME from PLAYRAW where PLAYER_ID = 1").toString(), "sur1");
    db::Transaction tr(conn());
    // Neither a name outside the known columns nor a text that merely begins with a known one is
    // accepted.
    EXPECT_THROW(RecaseMemberColumn(tr, "PASSWORD", LetterCase::Upper), EPYCException);
    EXPECT_THROW(RecaseMemberColumn(tr, "SURNAME=1--", LetterCase::Upper), EPYCException);
}

// UpdateExisting moves the one current club, AddCurrent adds another current club, and
// AddHistorical adds a past one. They also differ in what they count, so the expected numbers
// cannot be carried from one way to another.
TEST_F(MemberBulk, ClubsTheThreeWays)
{
    // Member 1: no club; 2: one current (4); 3: two current (4, 5); 4: current 5 and past 6;
    // 5: current row for 5 already; 6: past row for 6.
    auto club = [this](int player, int clubId, int status) {
        exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (?, ?, ?)", {player, clubId, status});
    };
    club(2, 4, 1);
    club(3, 4, 1);
    club(3, 5, 1);
    club(4, 5, 1);
    club(4, 6, 0);
    club(5, 5, 1);
    club(6, 6, 0);
    const QList<int> all{1, 2, 3, 4, 5, 6};
    // Shows a member's clubs as club:status:start, with 'd' for any start date and '-' for none,
    // so that the expected text does not depend on today's date.
    auto rows = [this](int player) {
        return column("select CLUB_ID || ':' || RECSTATUS || ':' || iif(STARTDATE is null, '-', 'd') from "
                      "MEMBERCLUBS where PLAYER_ID = ? order by CLUB_ID, RECSTATUS",
                      {player});
    };
    {
        db::Transaction tr(conn());
        // Way 1 to club 5: 1 gets it from today, 2 moves 4 -> 5, 3 (two current) untouched,
        // 4 and 5 already there; 6 has no current club.
        EXPECT_EQ(AssignMembersToClub(tr, all, 5, ClubWay::UpdateExisting, 0), 5);
        tr.rollback();
    }
    {
        db::Transaction tr(conn());
        EXPECT_EQ(AssignMembersToClub(tr, {1, 2, 3}, 5, ClubWay::UpdateExisting, 0), 2);
        tr.commit();
    }
    // A member who had no club gets a current row with a start date.
    EXPECT_EQ(rows(1), (QStringList{"5:1:d"}));
    // A move keeps the old club as a past row and adds the new one as current, here without a
    // start date.
    EXPECT_EQ(rows(2), (QStringList{"4:0:-", "5:1:-"}));
    EXPECT_EQ(rows(3), (QStringList{"4:1:-", "5:1:-"}));
    // The club on the member's own record follows the move for 1 and 2; member 3, left alone
    // because of two current clubs, keeps 4.
    EXPECT_EQ(column("select CLUB_ID from PLAYRAW where PLAYER_ID in (1, 2, 3) order by PLAYER_ID"),
              (QStringList{"5", "5", "4"}));
    // Joining the club also registered the member in the current season, with two rows as in the
    // registration test.
    EXPECT_EQ(count("select count(*) from MEMBERSEASONS where PLAYER_ID = 1 and SEASON_ID = 7"), 2);
    // Way 2, club 5: 4 and 5 hold it current already; 6 gets it.
    EXPECT_EQ(inTransaction([&](db::Transaction &tr) {
                  // Unlike the first way, this one does not count members who already hold the
                  // club, so only 6 counts.
                  return AssignMembersToClub(tr, {4, 5, 6}, 5, ClubWay::AddCurrent, 0);
              }),
              1);
    EXPECT_EQ(rows(6), (QStringList{"5:1:d", "6:0:-"}));
    // An added club does not replace the one on the member's own record, which stays 4.
    EXPECT_EQ(column("select CLUB_ID from PLAYRAW where PLAYER_ID = 6"), (QStringList{"4"}));
    // Way 3, the historical club 6: 4 and 6 have a past row; 5's current row does not count.
    EXPECT_EQ(inTransaction([&](db::Transaction &tr) {
                  // A member with a past row for the club gets no second one.
                  return AssignMembersToClub(tr, {4, 6}, 6, ClubWay::AddHistorical, 0);
              }),
              0);
    EXPECT_EQ(inTransaction([&](db::Transaction &tr) {
                  return AssignMembersToClub(tr, {5}, 5, ClubWay::AddHistorical, 0);
              }),
              1);
    // The past row is added beside the current row for the same club, and neither replaces the
    // other.
    EXPECT_EQ(rows(5), (QStringList{"5:0:-", "5:1:-"}));
}

// Applying a package stores its id on the member, and package 0 clears it to null. Counts cover
// members that exist, so the unknown 99 adds nothing and the first call gives 2.
TEST_F(MemberBulk, PackagesApplyAndClearAndTheExpiryHasNoTime)
{
    exec("insert into MEMBERTYPE (MEMBERTYPEID, DESCRIPTION, FEE, DURATION, DURATIONTYPE, ISACTIVE) values "
         "(3, 'Senior', 120, 1, 'years', 'T')");
    EXPECT_EQ(inTransaction([&](db::Transaction &tr) { return ApplyPackageToMembers(tr, {1, 2, 99}, 3); }), 2);
    // Turns an empty package into 0, so that member 3, who was not in the list, reads as "0".
    EXPECT_EQ(column("select coalesce(MEMBERTYPEID, 0) from PLAYRAW where PLAYER_ID in (1, 2, 3) order by PLAYER_ID"),
              (QStringList{"3", "3", "0"}));
    EXPECT_EQ(inTransaction([&](db::Transaction &tr) { return ApplyPackageToMembers(tr, {1}, 0); }), 1);
    EXPECT_TRUE(scalar("select MEMBERTYPEID from PLAYRAW where PLAYER_ID = 1").isNull());
    EXPECT_EQ(inTransaction([&](db::Transaction &tr) {
                  // Member 3 has no package and still gets the expiry date: setting it does not
                  // depend on a package.
                  return SetMembersPackageExpiry(tr, {2, 3}, QDate(2025, 3, 31));
              }),
              2);
    EXPECT_EQ(scalar("select REG_UNTIL_DATE from PLAYRAW where PLAYER_ID = 3").toDate(), QDate(2025, 3, 31));
}

// Tagging a member who already has the tag adds no row but still counts him as done. The live rows
// are read back by RECSTATUS 1, so that is what both tagging and untagging are measured by.
TEST_F(MemberBulk, TaggingAddsNoSecondRowAndUntaggingRemoves)
{
    exec("insert into CODES (UNIQUEID, CODETYPE, NAME, RECSTATUS) values (900, -24, 'Red', 1)");
    // Member 2 carries the tag beforehand, so a second row for him would show as a repeated "2".
    exec("insert into TAGS (TAG_ID, TAGID, ENTITYID, RECSTATUS) values (1000, 900, 2, 1)");
    CancelAfter never(-1);
    const MemberWalkResult tagged =
        inTransaction([&](db::Transaction &tr) { return TagMembers(tr, {1, 2, 3}, 900, never); });
    // Three, although only members 1 and 3 needed a new row.
    EXPECT_EQ(tagged.Changed, 3);
    EXPECT_EQ(column("select ENTITYID from TAGS where TAGID = 900 and RECSTATUS = 1 order by ENTITYID"),
              (QStringList{"1", "2", "3"}));
    EXPECT_EQ(never.lines.value(1), "Tagging first3 sur3");
    CancelAfter one(1);
    const MemberWalkResult stopped =
        inTransaction([&](db::Transaction &tr) { return TagMembers(tr, {4, 5, 6}, 900, one); });
    EXPECT_TRUE(stopped.Cancelled);
    // The walk stops after position 1, so of these three only member 4 has the tag; hence "3" and
    // "4" remain once 1 and 2 are untagged.
    EXPECT_EQ(stopped.Changed, 1);
    inTransaction([&](db::Transaction &tr) {
        UntagMembers(tr, {1, 2}, 900);
        return 0;
    });
    EXPECT_EQ(column("select ENTITYID from TAGS where TAGID = 900 and RECSTATUS = 1 order by ENTITYID"),
              (QStringList{"3", "4"}));
    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    EXPECT_EQ(TagName(tr, 900), "Red");
}

// A single address goes in the To field; several go in the blind copy with To left empty, so the
// members do not see each other's addresses. The association gets a copy only if CCEMAIL is 'T'
// and there is at least one address to write to.
TEST_F(MemberBulk, EmailRecipientsOneToSeveralBlindCopiesAndTheAssociationCopy)
{
    exec("update PLAYRAW set INTERNET = 'm' || PLAYER_ID || '@x.org' where PLAYER_ID in (2, 4, 5)");
    exec("update PLAYRAW set INTERNET = '  ' where PLAYER_ID = 6");
    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    // The addresses follow the order of the list asked for, not the member number. Member 1 has no
    // address and member 6 only blanks, so both are left out.
    EXPECT_EQ(MemberEmailAddresses(tr, {5, 1, 2, 6}), (QStringList{"m5@x.org", "m2@x.org"}));
    EXPECT_TRUE(MemberEmailAddresses(tr, {1, 3, 6}).isEmpty());
    struct Case {
        QStringList addresses;
        QString ccEmail;
        QString to, cc, bcc;
    };
    const QList<Case> cases = {
        {{"a@x.org"}, "F", "a@x.org", "", ""},
        {{"a@x.org", "b@x.org"}, "F", "", "", "a@x.org,b@x.org"},
        {{"a@x.org", "", "b@x.org"}, "T", "", "assoc@x.org", "a@x.org,b@x.org"},
        {{"a@x.org"}, "T", "a@x.org", "assoc@x.org", ""},
        {{}, "T", "", "", ""},
    };
    // The reading ends here; the recipients below are worked out from the connection, not from
    // this transaction.
    tr.commit();
    for (const Case &c : cases) {
        exec("update IDCTRL set CCEMAIL = ?, ASSOCIATIONEMAIL = 'assoc@x.org'", {c.ccEmail});
        const mail::RecipientArguments r = mail::GroupEmailRecipients(conn(), c.addresses);
        EXPECT_EQ(r.toAdd, c.to);
        EXPECT_EQ(r.cc, c.cc);
        EXPECT_EQ(r.bcc, c.bcc);
    }
}

// Deleting a member removes no row: the status becomes -1 on his record and on the rows that
// belong to him, and one action row per member records who did it.
TEST_F(MemberBulk, DeletingSetsTheSixTablesAndTheMemberToMinusOneWithAnActionRow)
{
    // Member 4 gets the same rows but is not deleted, so an update that reached beyond the list
    // would show on him.
    for (int i = 1; i <= 4; ++i) {
        exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (?, 4, 1)", {i});
        exec("insert into PLAYERDETAILS (PLAYER_ID, RECSTATUS) values (?, 1)", {i});
        exec("insert into REGPLAY (PLAYER_ID, TEAM_ID, COMP_ID, RECSTATUS) values (?, 1, 1, 1)", {i});
    }
    CancelAfter never(-1);
    const MemberWalkResult deleted =
        inTransaction([&](db::Transaction &tr) { return DeleteMembers(tr, {1, 2, 3}, "admin", never); });
    EXPECT_EQ(deleted.Changed, 3);
    EXPECT_EQ(never.question, CancelQuestions::MemberDeletion);
    // The members not in the list keep status 1.
    EXPECT_EQ(flags("RECSTATUS"), (QStringList{"-1", "-1", "-1", "1", "1", "1"}));
    for (const char *table : {"MEMBERCLUBS", "PLAYERDETAILS", "REGPLAY"})
        EXPECT_EQ(column(QStringLiteral("select RECSTATUS from %1 where PLAYER_ID > 0 order by PLAYER_ID").arg(QLatin1String(table))),
                  (QStringList{"-1", "-1", "-1", "1"}))
            << table;
    // Deletion is logged as action 0 with the logon passed in by the caller.
    EXPECT_EQ(column("select PLAYER_ID || ':' || ACTION_ || ':' || LOGON from MEMACTIONS order by ACTION_ID"),
              (QStringList{"1:0:admin", "2:0:admin", "3:0:admin"}));
}

// The bulk routines leave the transaction to their caller. A database error comes out of the walk
// as it is, and the caller's rollback must take back the members already archived along with their
// action rows.
TEST_F(MemberBulk, AFailureRollsTheWholeActionBack)
{
    // The third member's update fails: the caller's rollback leaves all five.
    exec("create exception TEST_FAILURE 'injected failure'");
    // Members 1 and 2 come before 3 in the list, so there is finished work to undo when the
    // refusal comes.
    exec("create trigger TEST_FAIL_THIRD for PLAYRAW active before update position 99 as "
         "begin if (new.PLAYER_ID = 3) then exception TEST_FAILURE; end");
    CancelAfter never(-1);
    db::Transaction tr(conn());
    EXPECT_THROW((void)ArchiveMembers(tr, {1, 2, 3, 4, 5}, "admin", never), db::DbError);
    tr.rollback();
    // All six are active again: the two done before the failure, the refused one and those not
    // reached.
    EXPECT_EQ(count("select count(*) from PLAYRAW where PLAYER_ID > 0 and RECSTATUS = 1"), 6);
    EXPECT_EQ(count("select count(*) from MEMACTIONS"), 0);
}

} // namespace
} // namespace pennant::testing
