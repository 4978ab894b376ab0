/*
 * Prepares the database for tests that put officials on matches, with people and matches chosen to
 * meet or fail particular conditions. SetUp signs in and writes the whole season through the small
 * insert helpers, so each test starts from the same rows. A test then builds a candidate with
 * candidate(), runs the code under test, and checks the stored result with allocated() and rows()
 * and the dialogs with asked().
 */
#pragma once
// A small season of match officials: a competition of sport 1 in "A Grade"
// needing two officials, its match on Saturday 07/03/2026 10:00-12:00, a match
// of another competition (no grade) that runs from 09:00 to 13:00 around it,
// and a later match on Sunday. Ann is a field umpire available on Saturdays,
// Ben has no details row, Cal plays for a side of the long match, Dee is not
// available on Saturdays. Pay: field umpires 55.50 in A Grade, 40 without one.

#include "OrganisationFixture.h"

#include "organisation/MatchOfficials.h"

#include <QDate>
#include <QTime>

namespace pennant::organisation::test {

class MatchOfficialsTest : public OrganisationTest {
protected:
    // Several statements in SetUp spell these ids out as literals, such as 801, 31, 91701 and
    // 7103, and member() writes season 5 itself. Change an id here and there together.
    static constexpr int kComp = 801, kOtherComp = 802;
    static constexpr int kMatch = 9001, kLongMatch = 9002, kSundayMatch = 9003;
    static constexpr int kAnn = 7101, kBen = 7102, kCal = 7103, kDee = 7104;
    static constexpr int kFieldUmpire = 91701, kBoundaryUmpire = 91702, kReferee = 91703, kOldType = 91704;
    static constexpr int kGradeA = 31, kGradeB = 32;
    static constexpr int kSeason = 5;

    void SetUp() override
    {
        signInAsAdmin();
        exec("insert into Grades (Grade_ID, Name, RecStatus) values (31, 'A Grade', 1)");
        exec("insert into Grades (Grade_ID, Name, RecStatus) values (32, 'B Grade', 1)");
        // Only this season's types are current.
        exec("update Codes set RecStatus=-1 where CodeType=-17");
        // These inserts must follow the update above, which would otherwise mark them as no longer
        // current too. Two types test the filtering: the referee belongs to sport 2 while both
        // competitions are sport 1, and the old type is stored with status -1.
        code(kFieldUmpire, 1, "Field Umpire", 1);
        code(kBoundaryUmpire, 1, "Boundary Umpire", 1);
        code(kReferee, 2, "Referee", 1);
        code(kOldType, 1, "Old Type", -1);
        exec("insert into Comp (Comp_ID, Name, Abbreviation, Sport_ID, Season_ID_New, Grade, UmpiresRequired, "
             "Started, RecStatus, CompStyle, CompetitorType) values (801, 'Saturday Pennant', 'SP', 1, 5, 31, 2, 'T', 1, "
             "1, 1)");
        exec("insert into Comp (Comp_ID, Name, Abbreviation, Sport_ID, Season_ID_New, Grade, UmpiresRequired, "
             "Started, RecStatus, CompStyle, CompetitorType) values (802, 'Open Cup', 'OC', 1, 5, null, 2, 'T', 1, 1, 1)");
        for (int t = 11; t <= 14; ++t) {
            // Teams 11 to 14 become "Team A" to "Team D"; 11 and 12 enter competition 801, 13 and
            // 14 enter 802.
            exec("insert into Teams (Team_ID, Name, RecStatus) values (?, ?, 1)",
                 {t, QStringLiteral("Team %1").arg(QChar(u'A' + (t - 11)))});
            exec("insert into Competitors (CompID, CompetitorID, GroupNo) values (?, ?, 1)", {t <= 12 ? 801 : 802, t});
        }
        exec("insert into Clubs (Club_ID, Name, RecStatus) values (61, 'North Club', 1)");
        match(kMatch, kComp, 11, 12, QDate(2026, 3, 7), QTime(10, 0), QTime(12, 0), 1);
        match(kLongMatch, kOtherComp, 13, 14, QDate(2026, 3, 7), QTime(9, 0), QTime(13, 0), 1);
        match(kSundayMatch, kComp, 12, 11, QDate(2026, 3, 8), QTime(10, 0), QTime(12, 0), 2);
        member(kAnn, "Umpire", "Ann");
        member(kBen, "Nodetail", "Ben");
        member(kCal, "Player", "Cal");
        member(kDee, "Weekday", "Dee");
        // Ben is left out on purpose, to give a member without details. Dee's row has type 0, so
        // she has details but no default type.
        details(kAnn, kFieldUmpire, "T");
        details(kCal, kBoundaryUmpire, "T");
        details(kDee, 0, "F");
        // Member 7103 is Cal. Team 13 plays in the long match, not in match 9001, so he meets the
        // latter only through the overlapping hours.
        exec("insert into Regplay (RegPlay_ID, Player_ID, Team_ID, Comp_ID, RecStatus, Is_Active) values "
             "(1, 7103, 13, 802, 1, 'T')");
        exec("insert into OfficialPay (UmpireType, GradeID, PayRate) values (91701, 31, 55.5)");
        // The rate without a grade is stored under grade 0, whereas the Open Cup itself has a null
        // grade; a lookup has to bring the two together.
        exec("insert into OfficialPay (UmpireType, GradeID, PayRate) values (91701, 0, 40)");
    }

    void code(int id, int sport, const char *name, int status)
    {
        exec("insert into Codes (UniqueID, CodeType, SportID, Name, RecStatus) values (?, -17, ?, ?, ?)",
             {id, sport, QString::fromLatin1(name), status});
    }
    void match(int id, int comp, int t1, int t2, const QDate &date, const QTime &time, const QTime &end, int round)
    {
        exec("insert into Matches (Match_ID, Comp_ID, GroupNo, RoundNo, Team_1, Team_2, Match_Date, Match_Time, "
             "EndTime, RecStatus, UmpiresAllocated) values (?, ?, 1, ?, ?, ?, ?, ?, ?, 1, 0)",
             {id, comp, round, t1, t2, date, time, end});
    }
    void member(int id, const char *surname, const char *first)
    {
        exec("insert into Playraw (Player_ID, Surname, First_Name, RecStatus) values (?, ?, ?, 1)",
             {id, QString::fromLatin1(surname), QString::fromLatin1(first)});
        // The member id doubles as the season row's id, which keeps it unique as long as each
        // member is added once.
        exec("insert into MemberSeasons (MemberSeason_ID, Player_ID, Club_ID, Season_ID, Umpire, RecStatus) values "
             "(?, ?, 0, 5, 'T', 1)",
             {id, id});
    }
    void details(int id, int type, const QVariant &saturday)
    {
        // Sunday is set to 'T' for everyone, so Dee is turned down for Saturday but can serve at
        // the Sunday match.
        exec("insert into UmpireDetails (UmpireID, UmpireType, Saturday, Sunday) values (?, ?, ?, 'T')",
             {id, type, saturday});
    }
    OfficialCandidate candidate(int id, int kind = OfficialMember)
    {
        OfficialCandidate c;
        c.id = id;
        c.kind = kind;
        // The default type is looked up for members only; other kinds keep the field's initial
        // value. Coalesce covers a row with a null type, and toInt turns the invalid result of a
        // missing row into 0, so Ben and Dee both get 0.
        if (kind == OfficialMember)
            c.defaultType = scalar("select Coalesce(UmpireType,0) from UmpireDetails where UmpireID=?", {id}).toInt();
        return c;
    }
    // Reads the counter kept on the match, while rows() counts the actual allocation rows.
    // Checking both shows whether the two still agree.
    int allocated(int matchId) { return count("select UmpiresAllocated from Matches where Match_ID=?", {matchId}); }
    int rows(int matchId) { return count("select count(*) from MatchUmpires where MatchID=?", {matchId}); }
    // Searches all questions asked so far for a part of their text, with upper and lower case
    // distinguished.
    bool asked(const QString &words) const
    {
        for (const ui::Question &q : dialogs.asked())
            if (q.text.contains(words))
                return true;
        return false;
    }
};

} // namespace pennant::organisation::test
