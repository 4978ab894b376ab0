/*
 * Supplies the profile list's select and deletes profiles. Deletion has two layers:
 * DeleteUploaderProfileRows works inside a transaction the caller owns, and DeleteUploaderProfile
 * wraps it in one of its own and then clears the stored secrets.
 */
#include "sync/UploaderProfileList.h"

#include "core/EPYCException.h"
#include "core/Language.h"
#include "core/UploaderSecrets.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"

namespace pennant::sync {

bool ListsLiveScoringProfiles(int defaultSport)
{
    return defaultSport == 5 || defaultSport == 6;
}

// For "FR" the name is Coalesce(s.Description_FR,s.Description), so a NULL translation shows the
// plain description.
QString UploaderProfileListSql(const QString &language, int defaultSport)
{
    // The column suffix comes from a fixed list, never from the caller's text.
    QString sql = QStringLiteral("Select Coalesce(s.Description_%1,s.Description) as Profile,"
                                 "Case s.UploaderType when 0 then s.LastUploadDate else s.LastSyncTime end LastTime,s.* "
                                 "From KBYUploaderProfiles s ")
                      .arg(LanguageCode(language));
    if (!ListsLiveScoringProfiles(defaultSport))
        sql += QStringLiteral("where s.UploaderType in (0,1,2) ");
    return sql + QStringLiteral("Order By s.ProfileID");
}

bool IsEssentialUploaderProfile(int profileId)
{
    return profileId >= 1 && profileId <= 3;
}

void DeleteUploaderProfileRows(db::Transaction &tr, int profileId)
{
    // Checked before the first delete, so a refusal leaves the transaction's data untouched.
    if (IsEssentialUploaderProfile(profileId))
        throw EPYCException(EssentialProfileMessage);
    for (const char *sql : {"Delete from KBYUploaderProfiles where ProfileID=:PID",
                            "Delete from KBYUploader where ProfileID=:PID"})
        db::exec(tr, QString::fromLatin1(sql), {profileId});
}

void DeleteUploaderProfile(db::Connection &connection, int profileId)
{
    db::inAction(connection, [&](db::Transaction &tr) { DeleteUploaderProfileRows(tr, profileId); });
    // Reached only once the rows are gone: a refused or failed deletion throws above and the
    // profile keeps its password and key.
    StoreUploaderPassword(connection.database(), profileId, QString());
    StoreUploaderApiKey(connection.database(), profileId, QString());
}

} // namespace pennant::sync
