#pragma once
// Registering members of a club as players of a team: the members who may be
// registered (the candidate list), the eligibility checks against the
// competition, and the registration itself.
//
// Contexts (who asks): 1 and 2 the full match entry (side 1 or 2), 3 and 4 the
// cricket scorecard (side 1 or 2), 11 the team window (no match).
//
// The checks are plain rules over values: EligibilityChecks gives the
// questions and refusals for one member in the order they are put, up to the
// first outright refusal; the window asks them and stops at the first No.
//
// The candidate list is one select built from the filters; every id, date and
// filter value travels as a parameter.
//
// RegisterPlayer writes one registration as one action: the REGPLAY row (a
// new one, or the existing row of the player, team and competition made
// active again), for the full match entry also the player's empty season
// statistics row, for the scorecard also his two innings rows in the match.

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace pennant::results {

inline constexpr int RegisterFromEntrySide1 = 1, RegisterFromEntrySide2 = 2, RegisterFromScorecard1 = 3,
                     RegisterFromScorecard2 = 4, RegisterFromTeam = 11;

inline bool IsEntryContext(int context) { return context == 1 || context == 2; }
inline bool IsScorecardContext(int context) { return context == 3 || context == 4; }
inline bool IsMatchContext(int context) { return context >= 1 && context <= 4; }

// The competition's rules a registration is checked against (the COMP row).
struct TCompetitionRules
{
    bool hasCompetition = false;   // a competition is given
    int minAge = 0, maxAge = 0, juniorAge = 0;
    QDate minAgeDate, maxAgeDate, juniorDate;   // invalid: none
    QString minAgeCompulsory, maxAgeCompulsory; // 'F' asks; anything else refuses
    QString sex;                                // "Men", "Women", ...
};

// What the checks need of a member.
struct TMemberFacts
{
    QString firstName, surname;
    QDate dateOfBirth;                          // invalid: unknown
    QString sex;                                // 'M' or 'F'
    QDate suspendedFrom, suspendedUntil;        // invalid: none
    QString name() const { return firstName.trimmed() + QLatin1Char(' ') + surname.trimmed(); }
};

struct TEligibilityStep
{
    enum Kind {
        Confirm,   // the suspension question (Yes/No); No refuses
        Ask,       // a warning question (Yes/No); No refuses
        Refuse     // a warning with OK, and the member is refused
    };
    Kind kind = Refuse;
    QString text;   // in the program's words (the caller applies the terminology)
    bool operator==(const TEligibilityStep &o) const { return kind == o.kind && text == o.text; }
};

// The questions and refusals for Member in the order they are put; the list
// ends at the first refusal. Empty: the member may be registered without a
// question. The suspension is asked only in a match (contexts 1 to 4). The
// competition's sex is compared without regard to case.
QList<TEligibilityStep> EligibilityChecks(const TCompetitionRules &rules, const TMemberFacts &member, int context,
                                          const QDate &matchDate);

// Reads the rules of a competition (hasCompetition false for CompID < 1 or a
// competition that does not exist).
TCompetitionRules ReadCompetitionRules(db::Connection &conn, int compId);
// Reads a member's facts (names, birth date, sex, suspension).
TMemberFacts ReadMemberFacts(db::Connection &conn, int playerId);

// The filters of the candidate list.
struct TCandidateFilter
{
    enum Status { Both = 0, ActiveOnly = 1, InactiveOnly = 2 };
    enum Sex { AnySex = 0, Male = 1, Female = 2 };
    int clubId = 0;                 // 0 or less: members of any club
    int compId = 0;                 // 0 or less: no competition
    int teamId = 0;
    QDate matchDate;                // permits current on it; invalid: today
    bool anyMembershipStatus = false;   // memberships of status 0 too (an archived competition)
    int recordStatus = ActiveOnly;
    int playerStatus = ActiveOnly;
    int sex = AnySex;
    int seasonId = -1;              // -1: no season filter
    int ageGroupId = -1;            // -1: no age group filter
    QDate bornOnOrBefore;           // the minimum-age filter (invalid: none)
    QDate bornOnOrAfter;            // the maximum-age filter (invalid: none)
};

struct TSqlWithParams
{
    QString sql;
    QVariantMap params;
};

// The candidate select: the club's members (and members on a permit to the
// club current on the match date) not yet registered in the team, with the
// filters; ordered by upper-case surname, first name and date of birth.
// Fields: PLAYER_ID, TITLE, FIRST_NAME, SURNAME, UPPERSURNAME,
// UPPERFIRST_NAME, DATE_OF_BIRTH, AGE, SEX, CLUB_ID, IS_ACTIVE,
// PERMITCLUBNAME, LAST_RECD_GAME, ON_PERMIT, PERMIT_CLUB, SUSPENDED_UNTIL,
// SUSPENDED_FROM, PLAYER_ACTIVE, RECSTATUS.
TSqlWithParams CandidateQuery(const TCandidateFilter &filter);

// The age filter's birth-date limit: AgeDate moved back Age years (same day
// and month); invalid when there is no date or the day does not exist then.
QDate AgeFilterBirthDate(int age, const QDate &ageDate);

enum class RegistrationOutcome { Registered, AlreadyRegistered, Failed };

struct TRegistrationRequest
{
    int context = RegisterFromTeam;
    int playerId = 0;
    int compId = 0;     // 0 or less: no competition (the row gets 0)
    int teamId = 0;
    int matchId = 0;    // contexts 1 to 4
};

struct [[nodiscard]] TRegistrationResult
{
    RegistrationOutcome outcome = RegistrationOutcome::Failed;
    int regPlayId = 0;
    QString error;      // the failure's message (nothing was written)
};

// One registration as one action (see above). From the team window an
// existing row of status 0 or -1 is made active again; any other existing
// row means the member is already registered (nothing written). New rows:
// PLAYNO empty, PLAYPOS 0, STATUS 0, IS_ACTIVE 'T', FINALS 'T' when the
// competition's Finals_Quals is 0 (else, and without a competition, 'F'),
// FINALSQUAL 0, RECSTATUS 1. In the caller's transaction database failures
// are thrown; over a connection the registration is an action of its own and
// a failure gives the outcome Failed with its message (nothing written).
TRegistrationResult RegisterPlayer(db::Transaction &tr, const TRegistrationRequest &request);
TRegistrationResult RegisterPlayer(db::Connection &conn, const TRegistrationRequest &request);

// The registration window's filters: current seasons and age groups, each
// with its "no filter" row (id -1) first by name; and the team's
// registrations, of one competition (parameters :CompID, :TeamID) or of any
// (parameter :TeamID).
QString RegistrationSeasonsSelect();
QString RegistrationAgeGroupsSelect();
QString TeamRegistrationsSelect(bool oneComp);

// What the registration window's filters start from for a competition and,
// when MatchId is above 0, its match: the competition's new-registration
// season (-1 none), its age group (-1 none), the match date (invalid when
// none), whether the competition is current (RecStatus not 0) and its sport.
struct TRegistrationStart
{
    int seasonId = -1;
    int ageGroupId = -1;
    QDate matchDate;
    bool current = false;
    int sportId = 0;
};
TRegistrationStart ReadRegistrationStart(db::Connection &conn, int compId, int matchId);

} // namespace pennant::results
