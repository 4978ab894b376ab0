/*
 * Allocates members, teams and clubs as officials of a match, supplies the selects for the
 * allocation lists and keeps the table of pay rates. An allocation runs in three stages: the match
 * is read, CheckOfficialAllocation asks or refuses, and AddMatchOfficial writes the row and
 * recounts. Allocations live in MatchUmpires, identified by match, kind and number within the
 * kind. The pay table is loaded and saved as a grid of grades by official types, and both
 * directions rely on the same order of ids.
 */
#include "organisation/MatchOfficials.h"

#include "organisation/SportAdministration.h"
#include "organisation/SystemCodes.h"

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "fixtures/RegistrationMoves.h"
#include "fixtures/VenueClashes.h"
#include "ladders/PlayerTeams.h"
#include "members/MemberServices.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>

#include <algorithm>

namespace pennant::organisation {

namespace {

// Callers treat a false answer as the user declining the allocation.
bool warnedYes(const QString &text) { return ui::dialogs().confirm(text, ui::Icon::Warning); }

// Sunday must stay first: OfficialCandidatesSql pairs index 0 with weekday 1, and so on up to
// Saturday with 7.
const char *const kDayColumns[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

} // namespace

OfficialMatch ReadOfficialMatch(db::Connection &conn, int matchId)
{
    OfficialMatch m;
    return db::readOnly(conn, [&](db::Transaction &tr) {
        // EXTRACT(WEEKDAY) counts from Sunday = 0; the allocation counts from Sunday = 1.
        db::Query q(tr, QStringLiteral("Select Match_ID, Comp_ID, Match_Date, Match_Time, EndTime, "
                                       "Extract(Weekday from Match_Date)+1 from Matches where Match_ID=:MID"));
        q.setParams({matchId});
        q.open();
        // A missing match returns the record as it was created; AllocateMatchOfficial recognises
        // it by a matchId of 0.
        if (q.eof())
            return m;
        m.matchId = q.asInt(0);
        m.compId = q.asInt(1);
        m.date = q.asVariant(2).toDate();
        m.time = q.asVariant(3).toTime();
        m.endTime = q.asVariant(4).toTime();
        // A match without a date has no weekday and gets 0, which IsOfficialAvailable rejects as
        // outside 1 to 7. A Saturday match is extracted as 6 and stored as 7.
        m.weekday = q.isNull(5) ? 0 : q.asInt(5);
        return m;
    });
}

int MatchSportID(db::Connection &conn, int matchId)
{
    return db::scalar(conn,
                      QStringLiteral("Select c.Sport_ID from Comp c join Matches m on m.Comp_ID=c.Comp_ID where "
                                     "m.Match_ID=:MID"),
                      {matchId})
        .toInt();
}

int OfficialsRequired(db::Connection &conn, int compId)
{
    // NULL counts as 0, and a required number of 0 makes CheckOfficialAllocation answer Full even
    // for a match without officials.
    return db::scalar(conn, QStringLiteral("Select Coalesce(UmpiresRequired,0) from Comp where Comp_ID=:C"), {compId})
        .toInt();
}

void SaveOfficialsRequired(db::Transaction &tr, int compId, const QVariant &required)
{
    // A blank entry is stored as NULL, not 0, so "not set" stays distinct in the table although
    // OfficialsRequired reads both as 0.
    db::exec(tr, QStringLiteral("Update Comp set UmpiresRequired=:R where Comp_ID=:C"),
             {required.isNull() || required.toString().trimmed().isEmpty() ? QVariant() : QVariant(required.toInt()),
              compId});
}

int CountMatchOfficials(db::Connection &conn, int matchId)
{
    // Members, teams and clubs are counted together, because the required number covers all kinds.
    return db::scalar(conn, QStringLiteral("Select Count(*) from MatchUmpires where MatchID=:M"), {matchId}).toInt();
}

bool IsOfficialAvailable(db::Connection &conn, int memberId, int weekday)
{
    if (weekday < 1 || weekday > 7)
        return false;
    return db::readOnly(conn, [&](db::Transaction &tr) {
        // All columns are selected because the availability test asks for them by name through the
        // lambda. The query must stay open until that test returns.
        db::Query q(tr, QStringLiteral("Select * from UmpireDetails where UmpireID=:U"));
        q.setParams({memberId});
        q.open();
        // A member without a details row counts as not available, so the allocation asks before
        // going on.
        if (q.eof())
            return false;
        return fixtures::IsUmpireAvailableOnDay([&q](const QString &column) { return q.asVariant(column); }, weekday);
    });
}

QString OfficialWeekdayName(int weekday) { return fixtures::GetDayName(weekday); }

// Decides whether an allocation may go ahead, without writing anything. An unusable candidate or a
// duplicate member throws, a question answered with no gives Declined, and a full match gives
// Full. Clash, duplicate and availability tests apply to members; teams and clubs go straight to
// the number check.
AllocationCheck CheckOfficialAllocation(db::Connection &conn, const OfficialMatch &match,
                                        const OfficialCandidate &candidate, int required)
{
    if (candidate.id == 0 || candidate.kind < OfficialMember || candidate.kind > OfficialClub)
        throw EPYCException(QStringLiteral("Please select a match official"));
    if (candidate.kind == OfficialMember) {
        if (fixtures::CountUmpireClashes(conn, match.matchId, candidate.id, OfficialMember, match.time, match.endTime,
                                         match.date, true) > 0 &&
            !warnedYes(QStringLiteral("This will create a match official clash, would you like to assign this match "
                                      "official anyway?")))
            return AllocationCheck::Declined;
        // This one throws instead of asking, since the same member may not be confirmed onto a
        // match twice. Style 1 is the member kind, whose id is kept in UmpireID.
        if (db::scalar(conn,
                       QStringLiteral("Select Count(*) from MatchUmpires where MatchID=:M and UmpireStyle=1 and "
                                      "UmpireID=:U"),
                       {match.matchId, candidate.id})
                .toInt() > 0)
            throw EPYCException(QStringLiteral("This match official is already assigned to this match."));
        if (fixtures::FindUmpirePlayingClash(conn, candidate.id, match.time, match.endTime, match.date) > 0 &&
            !warnedYes(QStringLiteral("This match official may be playing in a match at this time. Do you still wish "
                                      "to assign them as a Match Official?")))
            return AllocationCheck::Declined;
        if (!IsOfficialAvailable(conn, candidate.id, match.weekday) &&
            !warnedYes(QStringLiteral("This match official is not flagged as available on %1. Do you still wish to add "
                                      "them to the match?")
                           .arg(OfficialWeekdayName(match.weekday))))
            return AllocationCheck::Declined;
    }
    // With 2 required, one existing allocation lets the next through and two give Full. This comes
    // after the questions, so a user may confirm a clash and still be told that the match is full.
    if (CountMatchOfficials(conn, match.matchId) >= required) {
        ui::dialogs().message(
            required > 0 ? QStringLiteral("You have already allocated the required number of match officials.\nYou "
                                          "must increase the match official number in order to allocate another match "
                                          "official.")
                         : QStringLiteral("You have specified that no match officials are required for this "
                                          "competition.\nYou must increase the match official number in order to "
                                          "allocate a match official."),
            ui::Icon::Warning);
        return AllocationCheck::Full;
    }
    return AllocationCheck::Allowed;
}

// Writes one allocation in the caller's transaction and returns its number. The clash, duplicate
// and number checks belong to CheckOfficialAllocation and are not repeated here; only the kind is
// tested again, because it decides which id column is filled.
int AddMatchOfficial(db::Transaction &tr, int matchId, const OfficialCandidate &candidate)
{
    if (candidate.kind < OfficialMember || candidate.kind > OfficialClub)
        throw EPYCException(QStringLiteral("Please select a match official"));
    db::Connection &conn = *tr.connection();
    // The smallest number of the kind not yet used, read in the action's own
    // transaction: fixtures::NextFreeUmpireNo reads committed rows only, so
    // allocations written earlier in this transaction would get its number twice.
    int number = 1;
    {
        db::Query used(tr, QStringLiteral("Select UmpireNo from MatchUmpires where MatchID=:M and UmpireStyle=:S "
                                          "order by 1"));
        used.setParams({matchId, candidate.kind});
        // Finds the first gap, which works only on ascending numbers. With 1, 2 and 4 in use,
        // number goes to 2, then 3, and the loop stops at 4, giving 3. Without rows it stays 1.
        for (used.open(); !used.eof() && used.asInt(0) <= number; used.next())
            if (used.asInt(0) == number)
                ++number;
    }
    // Teams and clubs carry no type and no pay.
    QVariant type = 0, pay = 0;
    if (candidate.kind == OfficialMember) {
        OfficialPayRecord rate;
        LookupOfficialPayRate(conn, candidate.defaultType, candidate.id, matchId, rate);
        db::Query q(tr, QStringLiteral("Select Coalesce(UmpireType,0) from UmpireDetails where UmpireID=:U"));
        q.setParams({candidate.id});
        q.open();
        // No details row means type 0, which the allocation list shows as "None" when no code has
        // that id.
        type = q.eof() ? 0 : q.asInt(0);
        pay = rate.PayRate;
    }
    // The candidate's id goes into the column of its kind and the other two get -99: team 12 is
    // stored as UmpireID -99, TeamID 12, ClubID -99.
    db::exec(tr,
             QStringLiteral("Insert into MatchUmpires (MatchID, UmpireStyle, UmpireNo, UmpireID, TeamID, ClubID, "
                            "UmpireType, PayRate) values (:M, :S, :N, :U, :T, :C, :UT, :P)"),
             {matchId, candidate.kind, number, candidate.kind == OfficialMember ? candidate.id : -99,
              candidate.kind == OfficialTeam ? candidate.id : -99, candidate.kind == OfficialClub ? candidate.id : -99,
              type, pay});
    // The recount follows the insert in the same transaction, so it includes the new row and both
    // are committed or rolled back together.
    RecountMatchUmpires(tr, matchId);
    return number;
}

// Runs the whole allocation for a caller without a transaction. The questions are asked before the
// writing transaction begins, so none is held open while a dialog waits. The result's umpireNo is
// set only when the outcome is Allowed.
AllocationResult AllocateMatchOfficial(db::Connection &conn, int matchId, const OfficialCandidate &candidate,
                                       int required)
{
    AllocationResult result;
    const OfficialMatch match = ReadOfficialMatch(conn, matchId);
    if (match.matchId == 0)
        throw EPYCException(QStringLiteral("There is no match %1.").arg(matchId));
    result.outcome = CheckOfficialAllocation(conn, match, candidate, required);
    if (result.outcome != AllocationCheck::Allowed)
        return result;
    result.umpireNo = db::inAction(conn, [&](db::Transaction &tr) { return AddMatchOfficial(tr, matchId, candidate); });
    return result;
}

// Style and number are both needed, as each kind numbers its officials from 1. The remaining
// officials keep their numbers, and AddMatchOfficial fills the gap with the next allocation of
// that kind.
void RemoveMatchOfficial(db::Transaction &tr, int matchId, int umpireStyle, int umpireNo)
{
    db::exec(tr, QStringLiteral("Delete from MatchUmpires where MatchID=:M and UmpireStyle=:S and UmpireNo=:N"),
             {matchId, umpireStyle, umpireNo});
    RecountMatchUmpires(tr, matchId);
}

void RemoveMatchOfficial(db::Connection &conn, int matchId, int umpireStyle, int umpireNo)
{
    db::inAction(conn, [&](db::Transaction &tr) { RemoveMatchOfficial(tr, matchId, umpireStyle, umpireNo); });
}

double MatchOfficialPay(db::Connection &conn, int umpireStyle, int umpireType, int matchId)
{
    // Teams and clubs earn nothing, in line with the pay of 0 that AddMatchOfficial stores for
    // them.
    if (umpireStyle != OfficialMember)
        return 0;
    OfficialPayRecord rate;
    // Member 0 is passed because the caller gives only a type and a match, no person.
    LookupOfficialPayRate(conn, umpireType, 0, matchId, rate);
    return rate.PayRate;
}

// The inner join is what validates: a type whose code is no longer current, or is not of code type
// -17, finds no row, so an outdated default is not offered.
int ValidDefaultOfficialType(db::Connection &conn, int memberId)
{
    return db::scalar(
               conn,
               QStringLiteral("Select Coalesce(u.UmpireType,0) from UmpireDetails u join Codes c on "
                              "c.UniqueID=u.UmpireType and c.CodeType=-17 and c.RecStatus=1 where u.UmpireID=:U"),
               {memberId})
        .toInt();
}

// For a member who already has details only UmpireType changes, since the statement names no other
// column besides the key.
void SetDefaultOfficialType(db::Transaction &tr, int memberId, int umpireType)
{
    // A member without details gets them, with the defaults of the table.
    db::exec(tr,
             QStringLiteral("Update or Insert into UmpireDetails (UmpireID, UmpireType) values (:U, :T) matching "
                            "(UmpireID)"),
             {memberId, umpireType});
}

// ---------------------------------------------------------------- the statements

QString AllocationCompetitionsSql()
{
    // :CompID keeps the chosen competition in the list when its RecStatus differs from :Status. It
    // must still be started and have RecStatus 0 or 1.
    return QStringLiteral("Select Comp_ID, Name, Abbreviation, Sport_ID, Season_ID_New, Grade, UmpiresRequired, "
                          "CompStyle, CompetitorType, SinglesorDoubles, RecStatus from Comp "
                          "where Started='T' and (RecStatus=:Status or Comp_ID=:CompID) and RecStatus in (0,1) "
                          "order by Name");
}

// Side1 and Side2 come from players or teams, as CompetitionHasPlayerSides tells. The inner joins
// leave out a match whose side has no matching row. :MatchID exists in the text only when
// singleMatch is true, so it may be bound only then.
QString AllocationMatchesSql(bool playerSides, bool singleMatch)
{
    const QString sides =
        playerSides ? QStringLiteral("p1.Surname || ', ' || p1.First_Name as Side1, p2.Surname || ', ' || p2.First_Name "
                                     "as Side2 from Matches m join Playraw p1 on p1.Player_ID=m.Team_1 join Playraw p2 "
                                     "on p2.Player_ID=m.Team_2")
                    : QStringLiteral("t1.Name as Side1, t2.Name as Side2 from Matches m join Teams t1 on "
                                     "t1.Team_ID=m.Team_1 join Teams t2 on t2.Team_ID=m.Team_2");
    // The sides text finishes the select list and also brings the from clause and joins, so it has
    // to stand between this part and the where.
    return QStringLiteral("Select m.Match_ID, m.GroupNo, m.RoundNo, m.Match_Date, m.Match_Time, m.EndTime, "
                          "m.UmpiresAllocated, m.Played, m.Team_1, m.Team_2, ") +
           sides + QStringLiteral(" where m.Comp_ID=:CompID and m.Team_1>=0 and m.Team_2>=0") +
           (singleMatch ? QStringLiteral(" and m.Match_ID=:MatchID") : QString()) +
           QStringLiteral(" order by m.GroupNo, m.RoundNo, m.Match_Date, m.Match_Time");
}

bool CompetitionHasPlayerSides(db::Connection &conn, int compId)
{
    // All three conditions must hold together; any other competition has its sides looked up in
    // Teams.
    return db::scalar(conn,
                      QStringLiteral("Select Count(*) from Comp where Comp_ID=:C and CompStyle=2 and CompetitorType=2 "
                                     "and SinglesorDoubles='S'"),
                      {compId})
               .toInt() > 0;
}

QString MatchAllocationsSql(const QString &language)
{
    // Each name join is tied to its own UmpireStyle, so the -99 in the unused id columns is never
    // looked up. The type falls back from the language's name to the base name to "None". Code
    // status is not tested, so an allocation keeps showing a type that has since been withdrawn.
    return QStringLiteral("Select Case mu.UmpireStyle when 1 then p.First_Name || ' ' || p.Surname when 2 then t.Name "
                          "else c.Name end as OfficialName, Coalesce(Coalesce(cd.%1, cd.Name), 'None') as TypeName, "
                          "mu.* from MatchUmpires mu "
                          "left join Playraw p on mu.UmpireStyle=1 and p.Player_ID=mu.UmpireID "
                          "left join Teams t on mu.UmpireStyle=2 and t.Team_ID=mu.TeamID "
                          "left join Clubs c on mu.UmpireStyle=3 and c.Club_ID=mu.ClubID "
                          "left join Codes cd on cd.UniqueID=mu.UmpireType and cd.CodeType=-17 "
                          "where mu.MatchID=:MatchID order by mu.UmpireStyle, mu.UmpireNo")
        .arg(CodeNameColumn(language));
}

// Every kind returns CandidateID, CandidateName and DefaultType, but the parameters differ:
// members need :SportID and :SeasonID, plus :Weekday when filtered by availability, teams need
// :Current, and clubs need none.
QString OfficialCandidatesSql(int kind, bool byAvailability, const QString &language)
{
    switch (kind) {
    case OfficialMember: {
        // The sport is tested in the join, not in the where, so a member whose type belongs to
        // another sport stays listed with "None". Using exists keeps a member to one row however
        // many season rows match.
        QString sql = QStringLiteral(
                          "Select p.Player_ID as CandidateID, p.Surname || ', ' || p.First_Name as CandidateName, "
                          "Coalesce(u.UmpireType,0) as DefaultType, Coalesce(Coalesce(cd.%1, cd.Name), 'None') as "
                          "TypeName, p.First_Name, p.Surname, u.Monday, u.Tuesday, u.Wednesday, u.Thursday, u.Friday, "
                          "u.Saturday, u.Sunday, u.Owing, u.Paid, u.Balance, u.UmpiredGames, u.UmpireNotes "
                          "from Playraw p left join UmpireDetails u on u.UmpireID=p.Player_ID "
                          "left join Codes cd on cd.UniqueID=u.UmpireType and cd.CodeType=-17 and cd.RecStatus=1 "
                          "and cd.SportID=:SportID "
                          "where p.RecStatus in (0,1) and exists (Select 1 from MemberSeasons s where "
                          "s.Player_ID=p.Player_ID and s.Season_ID=:SeasonID and s.Umpire='T' and s.Club_ID=0 and "
                          "s.RecStatus=1)")
                          .arg(CodeNameColumn(language));
        // Weekday 1 selects u.Sunday and 7 u.Saturday. The outer Coalesce lets through members
        // whose day is NULL or who have no details row; for the latter IsOfficialAvailable answers
        // false, so they are listed but the allocation asks first.
        if (byAvailability) {
            QString day = QStringLiteral("Case Cast(:Weekday as Integer)");
            for (int d = 0; d < 7; ++d)
                day += QStringLiteral(" when %1 then u.%2").arg(d + 1).arg(QString::fromLatin1(kDayColumns[d]));
            sql += QStringLiteral(" and Coalesce(") + day + QStringLiteral(" end, 'T')='T'");
        }
        return sql + QStringLiteral(" order by 2");
    }
    case OfficialTeam:
        // A team in several competitions appears once for each different abbreviation. :Current=0
        // adds competitions with RecStatus 0 to those with 1.
        return QStringLiteral("Select t.Team_ID as CandidateID, t.Name as CandidateName, 0 as DefaultType, "
                              "c.Abbreviation as CompAbbrev from Teams t join Competitors k on k.CompetitorID=t.Team_ID "
                              "join Comp c on c.Comp_ID=k.CompID and c.CompetitorType=1 "
                              "where t.Team_ID>0 and (c.RecStatus=1 or (:Current=0 and c.RecStatus=0)) "
                              "group by t.Team_ID, t.Name, c.Abbreviation order by 2, 4");
    default:
        return QStringLiteral("Select Club_ID as CandidateID, Name as CandidateName, 0 as DefaultType from Clubs "
                              "where Club_ID>0 and RecStatus=1 order by 2");
    }
}

QString OfficialTypesSql(const QString &language)
{
    return QStringLiteral("Select UniqueID, Coalesce(%1, Name) as DisplayName from Codes where CodeType=-17 and "
                          "RecStatus=1 and SportID=:SportID order by 2")
        .arg(CodeNameColumn(language));
}

// ---------------------------------------------------------------- the pay table

OfficialPayTable LoadOfficialPayTable(db::Connection &conn, int sportId, const QString &language)
{
    // Rows are grades and columns are types: rates[r][c] belongs to gradeIds[r] and typeIds[c]. A
    // pair without a stored rate stays a null value, while a stored NULL is read as 0.
    OfficialPayTable t;
    return db::readOnly(conn, [&](db::Transaction &tr) {
        {
            // A sport of -1 loads the types of all sports, matching the first entry of
            // PayTableSports.
            db::Query q(tr, QStringLiteral("Select UniqueID, Coalesce(%1, Name) from Codes where CodeType=-17 and "
                                           "RecStatus=1 and (SportID=:S or Cast(:S as Integer)=-1) order by 2")
                                .arg(CodeNameColumn(language)));
            q.setParam(QStringLiteral("S"), sportId);
            for (q.open(); !q.eof(); q.next()) {
                t.typeIds << q.asInt(0);
                t.typeNames << q.asString(1);
            }
        }
        {
            // RDB$Database is Firebird's one-row system table, used here to add grade 0 for rates
            // that belong to no grade.
            db::Query q(tr, QStringLiteral("Select Grade_ID, Name from Grades where RecStatus=1 union all "
                                           "Select 0, Cast(:Undefined as Varchar(60)) from RDB$Database order by 2"));
            q.setParam(QStringLiteral("Undefined"), QStringLiteral(" Undefined Grade"));
            for (q.open(); !q.eof(); q.next()) {
                t.gradeIds << q.asInt(0);
                t.gradeNames << q.asString(1);
            }
        }
        // The grid takes its size from both lists, so they must be complete before this line.
        t.rates.fill(QVector<QVariant>(t.typeIds.size()), t.gradeIds.size());
        db::Query q(tr, QStringLiteral("Select UmpireType, GradeID, Coalesce(PayRate,0) from OfficialPay"));
        for (q.open(); !q.eof(); q.next()) {
            const qsizetype c = t.typeIds.indexOf(q.asInt(0));
            const qsizetype r = t.gradeIds.indexOf(q.asInt(1));
            // Rates of types or grades outside the two lists, such as those of another sport, are
            // passed over.
            if (c >= 0 && r >= 0)
                t.rates[r][c] = q.asVariant(2).toDouble();
        }
        return t;
    });
}

// Saves the grid in the layout of LoadOfficialPayTable, so cells must be in the order of the ids
// given. Rows or columns missing from cells are not written, and their stored rates stay as they
// are.
void SaveOfficialPayTable(db::Transaction &tr, const QVector<int> &typeIds, const QVector<int> &gradeIds,
                          const QVector<QVector<QString>> &cells)
{
    db::Query write(tr, QStringLiteral("Update or Insert into OfficialPay (UmpireType, GradeID, PayRate) values "
                                       "(:T, :G, :P) matching (UmpireType, GradeID)"));
    for (qsizetype r = 0; r < gradeIds.size() && r < cells.size(); ++r) {
        // Grade 0 is kept because it is the undefined grade's row; for types 0 is skipped as well,
        // since a rate needs a real type.
        if (gradeIds[r] < 0)
            continue;
        for (qsizetype c = 0; c < typeIds.size() && c < cells[r].size(); ++c) {
            if (typeIds[c] <= 0)
                continue;
            bool ok = false;
            const double rate = cells[r][c].trimmed().toDouble(&ok);
            // "12.50" is stored as 12.5, while a blank or unreadable cell is stored as 0, so a
            // cell that was blank comes back as 0 on the next load.
            write.setParams({typeIds[c], gradeIds[r], ok ? rate : 0.0});
            write.execute();
        }
    }
}

QList<QPair<int, QString>> PayTableSports(db::Connection &conn, const QString &language)
{
    QList<QPair<int, QString>> sports{{-1, QStringLiteral(" All Sports")}};
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, SportListSql(language, Globals().ClientSportFilter));
        for (q.open(); !q.eof(); q.next())
            sports.append(
                {q.asVariant(QStringLiteral("ID")).toInt(), q.asVariant(QStringLiteral("SPORTNAME")).toString()});
        // The sort covers the " All Sports" entry too; its leading space compares lower than any
        // letter and keeps it in front. Sports with equal names keep the order of the query.
        std::stable_sort(sports.begin(), sports.end(),
                         [](const auto &a, const auto &b) { return a.second < b.second; });
        return sports;
    });
}

// Returns the first complaint, the date before the amount, or an empty text when both are present.
// The amount is tested only for being filled in, not for being a number.
QString CheckOfficialPayment(const QVariant &paymentDate, const QString &amountText)
{
    if (paymentDate.isNull() || !paymentDate.toDate().isValid())
        return QStringLiteral("You must enter a date for the payment");
    if (amountText.trimmed().isEmpty())
        return QStringLiteral("You must enter the amount of the payment");
    return {};
}

} // namespace pennant::organisation
