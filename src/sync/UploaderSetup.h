#pragma once
// The set-up of one uploader profile ("Kestrelby Uploader Configuration")
// without its window: what a new profile starts with, the checks before an
// active profile is saved, the statements of its item pages, and when the
// membership user name is locked.
//
//   db::Transaction tr(conn);                        // the set-up's one transaction
//   int id = NextUploaderProfileId(tr);
//   CopyProfileItems(tr, 1, id);                     // profile 1's items for the new profile
//   QStringList problems = UploaderSetupProblems(values);   // empty: may be saved
//
// Passwords and the warehouse's API key are never kept in the profile row:
// the set-up stores them with StoreUploaderPassword / StoreUploaderApiKey
// (core/UploaderSecrets.h).

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace pennant::db {
class DataSet;
class Transaction;
} // namespace pennant::db

namespace pennant::sync {

// The forms' modes: edit an existing profile, create a new one.
inline constexpr int SetupEditMode = 2;
inline constexpr int SetupNewMode = 3;

inline const QString NewProfileDescription = QStringLiteral("New Competition Uploader");
inline const QString NewProfileSubject = QStringLiteral("Data for Kestrelby");

// "webdata.txt" for a competition profile, "membersync.txt" for every other type.
QString DefaultAttachFileName(int uploaderType);

// The highest PROFILEID + 1 (1 for none).
int NextUploaderProfileId(db::Transaction &tr);
// Replaces the items of profile To by a copy of the items of profile From.
void CopyProfileItems(db::Transaction &tr, int fromProfile, int toProfile);
// Fills the new row of Profile (appended, not posted) with the defaults of a
// new competition profile: id ProfileId, type 0, the descriptions (Language:
// its column too), "webdata.txt", active, the subject, DefaultSport, and the
// mail server, upload address, sender and mail client of profile 1.
void SetNewProfileDefaults(db::Transaction &tr, db::DataSet &profile, int profileId, int defaultSport,
                           const QString &language);

// The uploader type of a profile; -1 when it has no row.
int UploaderProfileType(db::Transaction &tr, int profileId);

// The profile row with its description column in the language:
// "Select s.* From KBYUploaderProfiles s Where ProfileID = :ProfileID".
QString UploaderProfileSql();
// The description column of the language ("DESCRIPTION_EN" ...).
QString ProfileDescriptionColumn(const QString &language);

// The items of a profile: Kind 'L' (all sports) or 'C' (per sport, only the
// active, current item codes, of :SportID). Fields of KBYUPLOADER plus
// ITEMNAME (the item's name in the language). Parameter :ProfileID.
QString UploaderItemsSql(QChar kind, const QString &language);
// The sports of the Sport Specific page: ID and DISPLAYNAME (the language's
// name, else the alternate name, else the name), filtered by the client
// configuration's sport filter when one is set, otherwise with the row -1
// " MultiSports" (unless WithMultiSports is false); ordered by name.
QString SetupSportsSql(const QString &language, const QString &clientSportFilter, bool withMultiSports = true);

// What is checked before saving (values as typed, trimmed here).
struct TUploaderSetupValues {
    int UploaderType = 0;
    bool Active = false;
    QString MailServer, UserName, Password, SenderAddress, SetupKey;
};
// The warnings of an active profile, every check in order; empty when it may
// be saved (always for an inactive profile).
QStringList UploaderSetupProblems(const TUploaderSetupValues &values);

// The service's own mail host (the mail host the program proposes,
// MailHosts().Preset) and a domain (machine setting "Kestrelby Mail Domain",
// none by default): a competition profile should not send through the host
// unless the server named is in that domain.
QString ServiceMailHost();
QString ServiceMailDomain();
bool NamesServiceMailHost(const QString &mailServer);

// True when the membership user name may no longer change: the database has
// a first-sync code, the profile a user name, and one synchronisation was
// completed (all three stages of a SYNCLOG row).
bool MembershipUserNameLocked(db::Transaction &tr, const QVariant &userName);
inline const QString UserNameLockedHint =
    QStringLiteral("The user name may only be changed before the first synchronisation has been done");

// The membership settings test's one pre-stage exchange: its outcome as the
// set-up shows it.
struct [[nodiscard]] TSettingsTestResult {
    bool Replied = false;   // the service answered
    bool Authenticated = false;
    QString Text;           // the message to show
};
// Sends a pre-stage message with User and Password to Url (never
// synchronised) and judges the reply's "Auth".
TSettingsTestResult TestMembershipSettings(const QString &url, const QString &userName, const QString &password);

} // namespace pennant::sync
