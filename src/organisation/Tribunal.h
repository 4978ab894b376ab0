#pragma once
// Tribunal cases: a charge against a member, its hearing, result and penalty
// (one TRIBUNAL row), and the member's suspension that follows from the cases
// (PLAYERDETAILS.SUSPENDED_UNTIL). The case window and the tribunal list
// collect input; what they read, what is checked before a save, the
// suspension and the list's filters live here, callable without a window.
// Every value travels as an SQL parameter.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace pennant::db {
class Connection;
class Transaction;
}

namespace pennant::organisation {

// The code list of tribunal offences (CODES.CodeType).
constexpr int TribunalOffenceCodeType = -13;

// TRIBUNAL.RECSTATUS.
enum TribunalRecStatus { TribunalDeleted = -1, TribunalArchived = 0, TribunalCurrent = 1 };

// The stored penalty types with the words shown for them:
// 'Match' "Matches", 'Weeks' "Weeks", 'Point' "Points", 'Fine' "Fine".
QList<std::pair<QVariant, QString>> TribunalPenaltyTypes();
// The shown word of a stored type; other text as it is.
QString TribunalPenaltyTypeText(const QString &stored);

// The results offered for a case (stored untranslated).
QStringList TribunalResults();

// The penalty type an offence code sets (its CNVCODE): "Week" and "Weeks"
// give 'Weeks'; 'Match', 'Point' and 'Fine' stay; anything else leaves the
// case's type as it is (nothing). Case is ignored.
std::optional<QString> OffencePenaltyType(const QString &cnvCode);

// The case window's record: the TRIBUNAL row :TribunalID (every column).
QString TribunalCaseSql();

// The lists of the case window. Offences (DISPLAYNAME, CNVCODE, FIELDSIZE):
// the active offences in the language's name (EN, FR or ES column, else
// NAME), and the case :TribID's own offence when it is no longer a code.
QString TribunalOffencesSql(const QString &language);
// Competitions with played matches (COMP_ID, NAME).
QString TribunalCompetitionsSql();
// Teams that played (TEAM_ID, NAME), in competition :CompID unless it is 0.
QString TribunalTeamsSql();
// The match box of :Match_ID (MATCHINFO, MATCH_DATE, MATCH_TIME).
QString TribunalMatchInfoSql();
// Tribunal venues (every GROUNDS column).
QString TribunalVenuesSql();
// The member pick: current and historical members with a current club.
QString TribunalMemberPickSql();
// The match pick: the played matches of competition :CompID with team :TeamID
// (positions: the competition, then the team twice).
QString TribunalMatchPickSql();

// What the case window shows of a member: "First Surname" and the name of
// the member's club (PLAYRAW.CLUB_ID); empty where the member, the club or a
// name is missing.
struct TTribunalMemberShown
{
    QString name, club;
};
TTribunalMemberShown TribunalMemberShown(db::Transaction &tr, const QVariant &playerId);
// The date of match MatchID; null when there is no such match.
QVariant TribunalMatchDate(db::Transaction &tr, int matchId);

// What the save checks look at.
struct TTribunalCaseValues
{
    QVariant playerId, offence, matchId, penalty, penaltyType, expiryDate;
    QString result;           // the result as shown (translated)
    QString sendOffShown;     // the translated "SEND OFF"
    QString sendOffRefusal;   // the translated send-off refusal
};
// Steps 1 and 2 of OK: no player; no offence (the send-off text when the
// result is a send-off). Empty when the case may go on.
QString TribunalCaseRefusal(const TTribunalCaseValues &values);
// Steps 3 and 4 of OK, in order: the Yes/No warnings to ask (no match; a
// match or week penalty without expiry date). A No keeps the case unsaved.
QStringList TribunalCaseQuestions(const TTribunalCaseValues &values);

// The member's suspension from the cases: the latest EXPIRY_DATE of the
// member's cases that are not deleted (archived ones count), written to
// PLAYERDETAILS.SUSPENDED_UNTIL in Tr; null when there is none. Returns
// what was written (an invalid date for null).
QDate UpdateMemberSuspension(db::Transaction &tr, int playerId);
// The member of a case; 0 when the case or its member is missing.
int TribunalCaseMember(db::Transaction &tr, int tribunalId);
// Deletes a case from the list (RECSTATUS -1) and recomputes its member's
// suspension, in Tr. Failures pass to the caller.
void DeleteTribunalCase(db::Transaction &tr, int tribunalId);

// The tribunal list's preset filters, in the order of the "Filter by:" box.
enum TribunalFilter {
    FilterShowAll,
    FilterSendOffs,
    FilterGuiltyOrAutomatic,
    FilterExpiryPassed,
    FilterHearingToday,
    FilterChargedLast7Days,
    FilterChargedLast30Days,
};
// The box's captions, in that order.
QStringList TribunalFilterCaptions();
// The filter clause of a choice ("where ..." or empty) and its reverse.
QString TribunalFilterClause(int filter, bool reversed);
// The current cases' select with a filter clause (ordered by charge date,
// newest first), and the parameters it needs on Today.
QString TribunalListSql(const QString &filterClause);
QVariantMap TribunalListParams(const QString &filterClause, const QDate &today);
// The archived cases' select.
QString ArchivedTribunalSql();

} // namespace pennant::organisation
