#pragma once
// The two files written for one match in the game definition layout
// (GameDefinitionFile.h): the match import file, which another database that
// holds the same match imports with the game importer, and the match details
// file (the match and both teams' registered players) for scoring outside the
// program. Each section is written with the section file writer into its work
// file ("<Section>.txt" in WorkFolder) and appended to the target file.
//
// The file is named "<id> - <team 1> vs <team 2> (<competition>).txt" with
// the characters a file name may not hold removed; the import file goes to
// the import folder, the details file to the export folder.

#include <platform/db/Connection.h>

#include <QString>

namespace pennant::gameimport {

// "<id> - <team 1> vs <team 2> (<competition>)" without " ' * / : < > ? \ |.
QString MatchFileBaseName(db::Connection &conn, int matchId);

// The match's complete result data into TargetFolder. True with the file's
// path in FileName, or false with the error's text there.
bool ExportMatchImportFile(db::Connection &conn, int matchId, QString &fileName, const QString &targetFolder,
                           const QString &workFolder);

// The match's details and the current, active registrations of its teams:
// one section "Team_Players", or with SeparateTeams "Team1_Players" and
// "Team2_Players". Quote goes around character values (empty: none).
bool ExportMatchDetailsFile(db::Connection &conn, int matchId, QString &fileName, bool separateTeams,
                            const QString &quote, const QString &targetFolder, const QString &workFolder);

// The statistic columns of a code type for the match's sport (CodeID above
// 0, StatID order): in header mode the abbreviations joined by TAB, else
// "," + each code's StatName (or STAT<StatID>) for the select.
QString StatColumns(db::Connection &conn, int matchId, int codeType, bool headerMode);
// "GAMEVOTES\t" / "SPONVOTES\t" (header mode) or the votes sub-select, when
// the table (Votes or SponVote) has rows for the match; else empty.
QString VotesColumn(db::Connection &conn, int matchId, const QString &table, bool headerMode);

} // namespace pennant::gameimport
