#pragma once
// What the role pages of the Member Details window read and change: the
// member's positions held, accreditations and Teams Coached, the games
// coached and officiated, a match official's matches, fees and payments.
// The statements take the language code of the translated code names.

#include <platform/db/Transaction.h>

#include <QString>
#include <QVariant>

namespace pennant {

// The member's positions of one code type (parameters CT, MemberID), with
// the position's name, its kind (League, Club, Team, Competition, Venue) and
// the name of what it is held at.
QString OfficialPositionsSql(const QString &languageCode);
// Every team position of the member (parameter MemberID), whatever its code
// type and status, with the team and the position's name.
QString CoachTeamsSql(const QString &languageCode);
// The member's accreditations of one person type (parameters MemberID, PT).
QString AccreditationsSql(const QString &languageCode);
// The match official types, an empty choice first.
QString UmpireTypesSql(const QString &languageCode);
// A match official's payments (parameter UmpireID), oldest first; the rows
// are written back to UMPIREPAYMENTS by RECEIPTID.
QString UmpirePaymentsSql();

// The member's matches as a match official (parameter MemberID), current
// competitions first, newest first; deleted competitions left out.
QString UmpireGamesSql(const QString &languageCode);
// The member's game-official entries (parameter PlayerID); Coaching: only
// coaching positions.
QString GamesOfficialsSql(const QString &languageCode, bool coaching);
// Fees of current (1) or historical (0) competitions, payments, balance.
struct UmpireMoney {
    double Current = 0, Historical = 0, Payments = 0;
    double Balance() const { return Current + Historical - Payments; }
};
UmpireMoney ReadUmpireMoney(db::Transaction &tr, int memberId);

// A coaching position goes for good; a position held and an accreditation
// are marked deleted; a payment goes for good. Each in the caller's
// transaction.
void DeleteCoachingPosition(db::Transaction &tr, int officialId);
void DeleteOfficialPosition(db::Transaction &tr, int officialId);
void DeleteAccreditation(db::Transaction &tr, int accreditationId);
void DeleteUmpirePayment(db::Transaction &tr, int receiptId);

// The accreditation dialog's row (parameter AID), written back to
// ACCREDITATIONS by ACCREDITATIONID.
QString AccreditationRecordSql();
// The member an accreditation is given to: "first name surname" (empty when
// the member or a name is missing) and the ONLINEID (null when none).
struct AccreditedMember {
    QString Name;
    QVariant OnlineID;
};
AccreditedMember ReadAccreditedMember(db::Transaction &tr, int playerId);

} // namespace pennant
