#pragma once
// The list of uploader profiles ("Uploader Profiles") without its window: the
// select it shows, which types it lists, and the deletion of a profile.
//
//   ds.setSelectSql(UploaderProfileListSql(InterfaceLanguageCode(), Globals().DefaultSport));
//   DeleteUploaderProfile(conn, 4);   // the row, its items and its stored secrets
//
// The live-scoring, 3x3 and warehouse profiles (types 3 to 6) are listed only
// in netball and basketball databases (default sport 5 or 6).

#include <QString>

namespace pennant::db {
class Connection;
class Transaction;
} // namespace pennant::db

namespace pennant::sync {

// True when the list shows the types 3 to 6 for a database of DefaultSport.
bool ListsLiveScoringProfiles(int defaultSport);

// The list's select: PROFILE (the description in the language, else
// DESCRIPTION), LASTTIME and every column of the profile, in id order.
// Language is a column suffix code ("EN", "FR", "ES"; anything else: "EN").
QString UploaderProfileListSql(const QString &language, int defaultSport);

// Profiles 1 to 3 are the program's own and are never deleted.
bool IsEssentialUploaderProfile(int profileId);
inline const QString EssentialProfileMessage = QStringLiteral("This profile is essential and may not be deleted.");

// Deletes the profile row and its items (KBYUPLOADER) in Tr. EPYCException
// with EssentialProfileMessage for profiles 1 to 3.
void DeleteUploaderProfileRows(db::Transaction &tr, int profileId);
// The whole deletion as one action: the rows in one transaction, committed,
// then the profile's password and API key forgotten on this workstation.
// Errors roll back and pass to the caller.
void DeleteUploaderProfile(db::Connection &connection, int profileId);

} // namespace pennant::sync
