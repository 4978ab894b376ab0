/*
 * Decides whether a player may be registered, finds the players who could be, and writes the
 * registration. ReadCompetitionRules and ReadMemberFacts load plain values that EligibilityChecks
 * turns into a list of questions or a refusal, without touching the database or the user.
 * CandidateQuery builds the search SQL together with exactly the parameters it names.
 * RegisterPlayer does not run the eligibility checks itself, so a caller must act on their steps
 * before calling it. Throughout, a competition number below 1 means no competition, and
 * registrations store it as 0.
 */
#include "results/PlayerRegistration.h"

#include "results/Lineups.h"

#include "core/DateHelpers.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <QStringList>

namespace pennant::results {

namespace {

// A null column becomes an invalid QDate, which is what the isValid tests in the age and
// suspension checks rely on to skip a missing date.
QDate dateOf(const db::Query &q, const char *field)
{
    return q.isNull(QString::fromLatin1(field)) ? QDate() : q.asDate(QString::fromLatin1(field));
}

// Whole years from the birth date to AsAt; Empty when there is no such date.
int yearsTo(const QDate &birth, const QDate &asAt, int empty)
{
    // The caller picks the value of empty so that a missing date passes its test: 100 for a
    // minimum age, 0 for a maximum.
    return asAt.isValid() ? WholeYearsBetween(birth, asAt) : empty;
}

bool isNonCompulsory(const QString &flag)
{
    // Only F, in either case and with spaces around it, makes a limit non-compulsory. An empty
    // flag therefore counts as compulsory.
    return flag.trimmed().toUpper() == QLatin1String("F");
}

} // namespace

// Collects the steps in the order the user should meet them. Confirm and Ask steps add up and
// checking goes on, while a refusal is appended last and ends the list. An empty list means
// nothing stands in the way, and a refused player may still have earlier questions ahead of the
// refusal.
QList<TEligibilityStep> EligibilityChecks(const TCompetitionRules &rules, const TMemberFacts &member, int context,
                                          const QDate &matchDate)
{
    QList<TEligibilityStep> steps;
    const QString name = member.name();
    // Appends the refusal and returns the whole list, so that a check can end the function with
    // one return statement and keep the steps collected before it.
    const auto refuse = [&](const QString &text) {
        steps.append({TEligibilityStep::Refuse, text});
        return steps;
    };

    // Tested before the competition rules because a suspension also matters without a competition.
    // Invalid dates are passed on as null values, not as invalid QDates.
    if (IsMatchContext(context) &&
        IsSuspendedOn(member.suspendedFrom.isValid() ? QVariant(member.suspendedFrom) : QVariant(),
                      member.suspendedUntil.isValid() ? QVariant(member.suspendedUntil) : QVariant(), matchDate))
        steps.append({TEligibilityStep::Confirm,
                      QStringLiteral("%1 is currently suspended until %2. Do you still want to place this player in "
                                     "the match?")
                          .arg(name, member.suspendedUntil.toString(QStringLiteral("dd/MM/yyyy")))});
    if (!rules.hasCompetition)
        return steps;

    const bool born = member.dateOfBirth.isValid();
    // A minimum of 0 means no limit, and a player without a birth date is not tested. With a
    // minimum of 16, a player aged 15 on the rule's date is caught and one aged 16 passes. Without
    // a rule date the age counts as 100, so an ordinary minimum is met.
    if (rules.minAge != 0 && born && yearsTo(member.dateOfBirth, rules.minAgeDate, 100) < rules.minAge) {
        if (!isNonCompulsory(rules.minAgeCompulsory))
            return refuse(QStringLiteral("There is a compulsory minimum age on this competition and %1 is below it. "
                                         "You cannot register this player in this competition.")
                              .arg(name));
        steps.append({TEligibilityStep::Ask,
                      QStringLiteral("There is a non-compulsory minimum age on this competition and %1 is below it. "
                                     "Do you still want to register this player?")
                          .arg(name)});
    }
    // The limit itself is allowed: with a maximum of 18, a player aged 18 passes and one aged 19
    // is caught. Without a rule date the age counts as 0 and passes.
    if (rules.maxAge != 0 && born && yearsTo(member.dateOfBirth, rules.maxAgeDate, 0) > rules.maxAge) {
        if (!isNonCompulsory(rules.maxAgeCompulsory))
            return refuse(QStringLiteral("There is a compulsory maximum age on this competition and %1 is above it. "
                                         "You cannot register this player in this competition")
                              .arg(name));
        steps.append({TEligibilityStep::Ask,
                      QStringLiteral("There is a non-compulsory maximum age on this competition and %1 is above it. "
                                     "Do you still want to register this player?")
                          .arg(name)});
    }
    // Unlike the two limits above, this one has no non-compulsory form, so it goes straight to a
    // refusal.
    if (rules.juniorAge != 0 && born && yearsTo(member.dateOfBirth, rules.juniorDate, 0) > rules.juniorAge)
        return refuse(QStringLiteral("This is a junior age competition restricted to players under %1 and %2 is too "
                                     "old to play in it. You cannot register this player in this competition")
                          .arg(rules.juniorAge)
                          .arg(name));

    // The competition's sex is compared whatever its case ("MEN" is "Men").
    const QString compSex = rules.sex.trimmed().toUpper();
    const QString sex = member.sex.trimmed().toUpper();
    // Only a recorded opposite sex refuses. A blank sex, or a competition whose sex is neither MEN
    // nor WOMEN, passes both tests.
    if (compSex == QLatin1String("MEN") && sex == QLatin1String("F"))
        return refuse(QStringLiteral("%1 is a female player and cannot be registered in a male competition").arg(name));
    if (compSex == QLatin1String("WOMEN") && sex == QLatin1String("M"))
        return refuse(QStringLiteral("%1 is a male player and cannot be registered in a female competition").arg(name));
    return steps;
}

// Returns the default rules, with hasCompetition false, both for a number below 1 and for a
// competition that is not found. EligibilityChecks then stops after the suspension test.
TCompetitionRules ReadCompetitionRules(db::Connection &conn, int compId)
{
    TCompetitionRules rules;
    if (compId < 1)
        return rules;
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select Min_Age, Min_Age_Date, Min_Age_Compulsory, Max_Age, Max_Age_Date,"
                                       " Max_Age_Compulsory, Junior_Age, Junior_Date, Sex from Comp where Comp_ID=:CompID"));
        q.setParam(QStringLiteral("CompID"), compId);
        q.open();
        if (q.eof())
            return rules;
        rules.hasCompetition = true;
        rules.minAge = q.asInt("MIN_AGE");
        rules.minAgeDate = dateOf(q, "MIN_AGE_DATE");
        rules.minAgeCompulsory = q.asString("MIN_AGE_COMPULSORY");
        rules.maxAge = q.asInt("MAX_AGE");
        rules.maxAgeDate = dateOf(q, "MAX_AGE_DATE");
        rules.maxAgeCompulsory = q.asString("MAX_AGE_COMPULSORY");
        rules.juniorAge = q.asInt("JUNIOR_AGE");
        rules.juniorDate = dateOf(q, "JUNIOR_DATE");
        rules.sex = q.asString("SEX");
        return rules;
    });
}

// The outer join keeps a player who has no Playerdetails row; his suspension dates are then
// invalid. An unknown player gives empty facts, so the age tests are skipped for him.
TMemberFacts ReadMemberFacts(db::Connection &conn, int playerId)
{
    TMemberFacts m;
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select p.First_Name, p.Surname, p.Date_of_Birth, p.Sex, d.Suspended_From,"
                                       " d.Suspended_Until from Playraw p left outer join Playerdetails d"
                                       " on d.Player_ID=p.Player_ID where p.Player_ID=:PlayerID"));
        q.setParam(QStringLiteral("PlayerID"), playerId);
        q.open();
        if (q.eof())
            return m;
        m.firstName = q.asString("FIRST_NAME");
        m.surname = q.asString("SURNAME");
        m.dateOfBirth = dateOf(q, "DATE_OF_BIRTH");
        m.sex = q.asString("SEX");
        m.suspendedFrom = dateOf(q, "SUSPENDED_FROM");
        m.suspendedUntil = dateOf(q, "SUSPENDED_UNTIL");
        return m;
    });
}

// Turns an age limit into a birth date: 18 at 30 June 2024 gives 30 June 2006. From 29 February
// 2024 the same age gives an invalid date, and CandidateQuery leaves out an age condition whose
// date is invalid.
QDate AgeFilterBirthDate(int age, const QDate &ageDate)
{
    if (!ageDate.isValid())
        return {};
    return QDate(ageDate.year() - age, ageDate.month(), ageDate.day());  // invalid for a 29 February that is not
}

// Builds one of two selects: every club's members when no club is given, or one club's members
// together with the players on permit to it. The condition lambdas return an empty string when a
// filter is off, and where drops those. A parameter is added only on a path whose SQL names it,
// and this must hold for new filters too.
TSqlWithParams CandidateQuery(const TCandidateFilter &f)
{
    TSqlWithParams out;
    const bool hasComp = f.compId >= 1;
    const QString recordStatus[] = {QStringLiteral("p.RecStatus in (0,1)"), QStringLiteral("p.RecStatus=1"),
                                    QStringLiteral("p.RecStatus=0")};
    // The value is clamped to the array: 0 takes both statuses, 1 only status 1, 2 only status 0,
    // and a value such as 7 is read as 2.
    const auto recordCondition = [&] { return recordStatus[qBound(0, f.recordStatus, 2)]; };
    const auto playerCondition = [&]() -> QString {
        if (f.playerStatus == TCandidateFilter::ActiveOnly)
            return QStringLiteral("d.Player_Active='T'");
        if (f.playerStatus == TCandidateFilter::InactiveOnly)
            return QStringLiteral("d.Player_Active='F'");
        return {};
    };
    const auto sexCondition = [&]() -> QString {
        if (f.sex == TCandidateFilter::Male)
            return QStringLiteral("p.Sex='M'");
        if (f.sex == TCandidateFilter::Female)
            return QStringLiteral("p.Sex='F'");
        return {};
    };
    // Besides returning conditions this adds their parameters, so it must be called only where its
    // result goes into the SQL. The select without a club does not use it.
    const auto ageConditions = [&] {
        QStringList c;
        if (f.bornOnOrBefore.isValid()) {
            c << QStringLiteral("p.Date_of_Birth<=:MinAgeBirthDate");
            out.params.insert(QStringLiteral("MinAgeBirthDate"), f.bornOnOrBefore);
        }
        if (f.bornOnOrAfter.isValid()) {
            c << QStringLiteral("p.Date_of_Birth>=:MaxAgeBirthDate");
            out.params.insert(QStringLiteral("MaxAgeBirthDate"), f.bornOnOrAfter);
        }
        return c;
    };
    // Leaves out players already registered with the team. With a competition, only an active
    // registration there counts, so a player made inactive is offered again. Without one, the row
    // is looked for under competition 0, the number RegisterPlayer stores.
    const QString notRegistered =
        hasComp ? QStringLiteral("not Exists(Select r.Player_ID from Regplay r where r.Recstatus=1 and "
                                 "r.Player_ID=p.Player_ID and r.Comp_ID=:CompID and r.Team_ID=:TeamID and "
                                 "r.Is_Active='T')")
                : QStringLiteral("not Exists (Select r.Player_ID from RegPlay r where r.Recstatus=1 and "
                                 "r.Player_ID=p.Player_ID and r.Comp_ID=0 and r.Team_ID=:TeamID)");
    out.params.insert(QStringLiteral("TeamID"), f.teamId);
    if (hasComp)
        out.params.insert(QStringLiteral("CompID"), f.compId);
    // Takes the list by value so that the empty conditions can be removed without changing the
    // caller's list. If none remain, the word "where" is left out as well.
    const auto where = [](QStringList conditions) {
        conditions.removeAll(QString());
        return conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    };

    // Without a club, the season, age group, age and permit filters are not applied. The join
    // gives a row per club membership, so a player with two clubs is listed twice with different
    // Club_ID values.
    if (f.clubId <= 0) {
        out.sql = QStringLiteral(
                      "Select p.Player_ID, p.Title, p.First_Name, p.Surname,p.UpperSurname, p.UpperFirst_Name,"
                      "p.Date_of_Birth,p.Age, p.Sex, m.Club_ID,"
                      " p.Is_Active, Cast('' as Varchar(50)) PermitClubName,d.Last_recd_Game,"
                      "Cast('F' as Varchar(1)) On_Permit,Cast('0' as Integer) Permit_Club,d.Suspended_Until,"
                      "d.Suspended_From,d.Player_Active,p.Recstatus"
                      " FROM Playraw P"
                      " join Memberclubs m on m.Player_ID=p.Player_ID and m.RecStatus in (0,1)"
                      " join Playerdetails d on d.Player_ID=p.Player_ID") +
                  where({recordCondition(), playerCondition(), sexCondition(), notRegistered}) +
                  QStringLiteral(" ORDER BY 5, 6, 7");
        return out;
    }

    out.params.insert(QStringLiteral("ClubID"), f.clubId);
    // Members of the club with a current season row as the filters ask.
    QString season = QStringLiteral("p.Player_ID in (Select Player_ID from MemberSeasons where Club_ID=:ClubID");
    // -1 means no season filter, the same number that RegistrationSeasonsSelect gives its first
    // entry. The age group below works alike.
    if (f.seasonId != -1) {
        season += QStringLiteral(" and Season_ID=:SeasonID");
        out.params.insert(QStringLiteral("SeasonID"), f.seasonId);
    }
    // For club members the player status is tested on the season row, not on Playerdetails. That
    // is why the members list further down does without playerCondition while the permits list has
    // it.
    if (f.playerStatus == TCandidateFilter::ActiveOnly)
        season += QStringLiteral(" and Player='T'");
    else if (f.playerStatus == TCandidateFilter::InactiveOnly)
        season += QStringLiteral(" and Player='F'");
    season += QStringLiteral(" and Recstatus=1");
    if (f.ageGroupId != -1) {
        season += QStringLiteral(" and Age_Group_ID=:AgeGroupID");
        out.params.insert(QStringLiteral("AgeGroupID"), f.ageGroupId);
    }
    season += QLatin1Char(')');

    const QStringList ages = ageConditions();
    QStringList members{recordCondition(), sexCondition()};
    // The season condition goes only to the members half, so players on permit are found whatever
    // their seasons or age group.
    members << ages << season << notRegistered;
    QStringList permits{recordCondition(), playerCondition(), sexCondition()};
    permits << ages << notRegistered;

    // A permit must cover the day of the match, or today when no match date is given. The
    // parameter is added only in the first case, since otherwise the SQL does not name it.
    const QString permitDate = f.matchDate.isValid() ? QStringLiteral(":MDate") : QStringLiteral("Current_Date");
    if (f.matchDate.isValid())
        out.params.insert(QStringLiteral("MDate"), f.matchDate);

    // Both halves must keep the same columns in the same order, because union pairs them by
    // position and the final order uses positions 5, 6 and 7 (surname, first name, birth date).
    // On_Permit is F in the first half and T in the second, so a player found by both is listed
    // twice and not merged.
    out.sql =
        QStringLiteral("SELECT p.Player_ID, p.Title, p.First_Name, p.Surname,p.UpperSurname,p.UpperFirst_Name,"
                       "p.Date_of_Birth,p.Age,p.Sex, m.Club_ID,"
                       " p.Is_Active, Cast('' as Varchar(50)) PermitClubName,d.Last_recd_Game,"
                       "Cast('F' as Varchar(1)) as On_Permit,0 as Permit_Club,d.Suspended_Until,d.suspended_From,"
                       "d.Player_Active,p.Recstatus"
                       " FROM Playraw P"
                       " join Memberclubs m on p.Player_ID=m.Player_ID and m.Club_ID=:ClubID") +
        (f.anyMembershipStatus ? QStringLiteral(" and m.Recstatus in (0,1)") : QStringLiteral(" and m.Recstatus=1")) +
        QStringLiteral(" left outer join Playerdetails d on d.Player_ID=p.Player_ID") + where(members) +
        QStringLiteral(" union "
                       "SELECT p.Player_ID, p.Title, p.First_Name, p.Surname,p.UpperSurname,p.UpperFirst_Name,"
                       "p.Date_of_Birth,p.Age,p.Sex, m.Club_ID,"
                       " p.Is_Active, c2.Name as PermitClubName,d.Last_recd_Game,"
                       "Cast('T' as Varchar(1)) as On_Permit,m.Club_ID as Permit_Club,d.Suspended_Until,"
                       "d.suspended_From,d.Player_Active,p.Recstatus"
                       " FROM Playraw P"
                       " join MemberClubs m on m.Player_ID=p.Player_ID and m.RecStatus in (0,1)"
                       " join Permits t on p.Player_ID=t.PlayerID and t.clubid=:ClubID and t.RecStatus=1 and "
                       "t.StartDate<=") +
        permitDate + QStringLiteral(" and t.EndDate>=") + permitDate +
        QStringLiteral(" join Clubs c on t.clubid=c.club_id"
                       " left outer join Playerdetails d on d.Player_ID=p.Player_ID"
                       " left outer join clubs c2 on m.Club_ID=c2.Club_ID") +
        where(permits) + QStringLiteral(" ORDER BY 5, 6, 7");
    return out;
}

// Runs the registration in a transaction of its own and turns a database error into the Failed
// outcome with its message and no registration number. Exceptions of other types still reach the
// caller.
TRegistrationResult RegisterPlayer(db::Connection &conn, const TRegistrationRequest &r)
{
    TRegistrationResult result;
    try {
        result = db::inAction(conn, [&](db::Transaction &tr) { return RegisterPlayer(tr, r); });
    } catch (const db::DbError &e) {
        result.outcome = RegistrationOutcome::Failed;
        result.regPlayId = 0;
        result.error = e.message();
    }
    return result;
}

// Works inside the caller's transaction and lets database errors through, so the caller decides
// what is kept. It brings an existing registration back or inserts a new one, then adds the season
// statistics or batting rows that the context needs.
TRegistrationResult RegisterPlayer(db::Transaction &tr, const TRegistrationRequest &r)
{
    TRegistrationResult result;
    // Numbers below 1 are made 0 so that the search, the insert and CandidateQuery all look under
    // the same key.
    const int compId = r.compId >= 1 ? r.compId : 0;
    db::Query find(tr, QStringLiteral("Select RegPlay_ID, RecStatus from RegPlay where Player_ID=:PlayerID and"
                                      " Team_ID=:TeamID and Comp_ID=:CompID"));
    find.setParams({r.playerId, r.teamId, compId});
    find.open();
    const bool found = !find.eof();
    const int existing = found ? find.asInt(0) : 0;
    // A null status counts as 0, so such a row is brought back below and not reported as already
    // registered.
    const int status = found && !find.isNull(1) ? find.asInt(1) : 0;
    find.close();
    // Only registering from the team stops here. With status 1 it reports the existing number,
    // while 0 or -1 goes on to the update. Other contexts go on whatever the status, because their
    // statistics or innings rows may still have to be added.
    if (found && r.context == RegisterFromTeam && status != 0 && status != -1) {
        result.outcome = RegistrationOutcome::AlreadyRegistered;
        result.regPlayId = existing;
        return result;
    }
    if (found) {
        // The old row is made active again instead of adding a second one, so its RegPlay_ID stays
        // the same.
        db::Query up(tr, QStringLiteral("Update RegPlay set Is_Active='T', RecStatus=1 where RegPlay_ID=:ID"));
        up.setParams({existing});
        up.execute();
        result.regPlayId = existing;
    } else {
        // Becomes T only when the competition is found and its Finals_Quals reads as 0. A
        // registration without a competition keeps F.
        QString finals = QStringLiteral("F");
        if (compId >= 1) {
            db::Query q(tr, QStringLiteral("Select Finals_Quals from Comp where Comp_ID=:CompID"));
            q.setParams({compId});
            q.open();
            if (!q.eof() && q.asInt(0) == 0)
                finals = QStringLiteral("T");
        }
        // Drawn before the insert so that the same number can be stored and returned to the
        // caller.
        result.regPlayId = int(db::nextGeneratorValue(tr, QStringLiteral("GEN_REGPLAY_ID")));
        db::Query ins(tr, QStringLiteral("Insert into RegPlay (RegPlay_ID, Player_ID, Comp_ID, Team_ID, PlayNo,"
                                         " PlayPos, Status, Is_Active, Finals, FinalsQual, RecStatus)"
                                         " values (:ID, :PlayerID, :CompID, :TeamID, Null, 0, 0, 'T', :Finals,"
                                         " 0, 1)"));
        ins.setParams({result.regPlayId, r.playerId, compId, r.teamId, finals});
        ins.execute();
    }
    if (IsEntryContext(r.context)) {
        db::Query c(tr, QStringLiteral("Select count(PlayerID) from Seasonstats where PlayerID=:PlayerID and"
                                       " TeamID=:TeamID and CompID=:CompID"));
        c.setParams({r.playerId, r.teamId, compId});
        c.open();
        // Inserted only when there is no row yet, so the games already counted for the player in
        // this team and competition are left as they are.
        if (c.asInt(0) == 0) {
            c.close();
            db::Query ins(tr, QStringLiteral("Insert into Seasonstats (PlayerID,TeamID,CompID,GamesPlayed)"
                                             " Values(:PlayerID,:TeamID,:CompID,0)"));
            ins.setParams({r.playerId, r.teamId, compId});
            ins.execute();
        }
    } else if (IsScorecardContext(r.context)) {
        // His batting entries of both innings, unless he is in the match already.
        db::Query c(tr, QStringLiteral("Select count(*) from PlayerInnings where Match_ID=:MatchID and"
                                       " Player_ID=:PlayerID and Team_ID=:TeamID and Innings_Num=:Innings"));
        db::Query ins(tr, QStringLiteral("Insert into PlayerInnings (Match_ID, Player_ID, Team_ID, Innings_Num,"
                                         " How_Out_ID, Not_Out) values (:MatchID, :PlayerID, :TeamID, :Innings,"
                                         " 'D', 'F')"));
        c.setParams({r.matchId, r.playerId, r.teamId, 1});
        c.open();
        // A row for the first innings is taken as being in the match, and then neither innings is
        // touched.
        const bool inMatch = c.asInt(0) > 0;
        c.close();
        // Each innings is checked again before its insert. A player with only a second innings row
        // thus gets the first one added and no duplicate of the second.
        for (int innings = 1; innings <= 2 && !inMatch; ++innings) {
            c.setParams({r.matchId, r.playerId, r.teamId, innings});
            c.open();
            const bool has = c.asInt(0) > 0;
            c.close();
            if (!has) {
                ins.setParams({r.matchId, r.playerId, r.teamId, innings});
                ins.execute();
            }
        }
    }
    result.outcome = RegistrationOutcome::Registered;
    return result;
}

// The -1 entry is selected from IDCtrl only to have a table to read; union merges equal rows, so
// it appears once however many rows that table has. The leading space in its name sorts it ahead
// of the season names.
QString RegistrationSeasonsSelect()
{
    return QStringLiteral("Select Season_ID,SeasonName from Seasons where Recstatus=1 Union Select "
                          "-1,' No Season Filter' from IDCtrl order by 2");
}

// Built like the season list; its -1 entry is the value CandidateQuery takes as no age group
// filter.
QString RegistrationAgeGroupsSelect()
{
    return QStringLiteral("Select AgeGroup_ID,Name from AgeGroups where Recstatus=1 Union Select "
                          "-1,' No Age Group Filter' from IDCtrl order by 2");
}

// The caller must set CompID only when oneComp is true, as the other select does not name it.
// Neither select tests Recstatus, so registrations that are not current are returned too.
QString TeamRegistrationsSelect(bool oneComp)
{
    return oneComp ? QStringLiteral("Select * from Regplay Where Comp_ID=:CompID and Team_ID=:TeamID")
                   : QStringLiteral("Select * from Regplay Where Team_ID=:TeamID");
}

// Reads the values a registration starts with from the competition and, when a match is given,
// from that match. A missing season or an age group of 0 becomes -1, which CandidateQuery reads as
// no filter.
TRegistrationStart ReadRegistrationStart(db::Connection &conn, int compId, int matchId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        const bool withMatch = matchId > 0;
        // The match is joined with an outer join, so a match that does not belong to the
        // competition still leaves the competition's row. Match_Date is then null and the start
        // keeps its default date.
        db::Query q(tr, QStringLiteral("Select c.*") + (withMatch ? QStringLiteral(",m.Match_Date") : QString()) +
                            QStringLiteral(" from comp c") +
                            (withMatch ? QStringLiteral(" left outer join Matches m on m.Comp_ID=c.Comp_ID"
                                                        " and m.Match_ID=:MatchID")
                                       : QString()) +
                            QStringLiteral(" where c.Comp_ID=:CompID"));
        // Set only when the join is in the SQL, since otherwise the select has no such parameter.
        if (withMatch)
            q.setParam(QStringLiteral("MatchID"), matchId);
        q.setParam(QStringLiteral("CompID"), compId);
        q.open();
        TRegistrationStart start;
        start.seasonId = q.isNull("SEASON_ID_NEW") ? -1 : q.asInt("SEASON_ID_NEW");
        start.ageGroupId = q.asInt("AGE_GROUP") == 0 ? -1 : q.asInt("AGE_GROUP");
        if (withMatch && !q.isNull("MATCH_DATE"))
            start.matchDate = q.asDate("MATCH_DATE");
        start.current = q.asInt("RECSTATUS") != 0;
        start.sportId = q.asInt("SPORT_ID");
        return start;
    });
}

} // namespace pennant::results
