#pragma once
// The live-statistics game set-up document of one match: the competition's
// playing rules, schedule slot and venue, match officials, standings,
// statistical leaders, the games around the same date, and both teams with
// their coaches, officials and registered players with their season and
// career statistics, optionally with the association logo, club logos and
// member photos embedded as pictures.
//
// The document is read in one read-only snapshot transaction, so that every
// section sees one state of the database. Pictures, when asked for, are
// exported into a private temporary folder of the build and removed again.
//
// Failures: a match without its match row (an unknown key, or a match whose
// ground has no parent venue) is refused with an EPYCException naming the
// match; a database error ends the build with its db::DbError. Nothing is
// written then.

#include <QString>
#include <QStringList>

namespace pennant::db { class Connection; }

namespace pennant::sync {

// "ptxg" + the match key + ".xml".
QString PlaytraceGameFileName(int matchID);

// Builds the document of the match as text (an XML declaration with encoding
// "utf-8", the root "ptxg<key>" and its elements; line breaks are LF).
// XmlText is cleared first. With WithPictures false no picture is read and no
// "picture" attribute is written.
void ExportPlaytraceGameXml(db::Connection &connection, int matchID, bool withPictures, QString &xmlText);

// Writes the document of the match into the export folder (Globals().ExportFolder),
// each line ended by CR LF, replacing a file of that name only once the new
// one is complete. Returns the file's path. Throws as ExportPlaytraceGameXml
// does, and EInOutError when the file cannot be written; an older file then
// stays as it was.
QString ExportPlaytraceGame(db::Connection &connection, int matchID, bool withPictures);

// The statements the document is read with (parameters by name).
QString PlaytraceMatchRowSql();           // :MID
QString PlaytraceRefereesSql();           // :MID
QString PlaytraceCommissionerSql();       // :MID
QString PlaytraceStandingsSql();          // :MID
// Which: "points" (stat23, at least half of the team's games), "assists"
// (stat24) or "rebounds" (stat31).
QString PlaytraceLeadersSql(const QString &which);  // :MID
QString PlaytraceScheduleSql();           // :MID1, :MID2, :MID3
QString PlaytraceTeamLadderRoundSql();    // :TID, :CID, :GNo
QString PlaytraceTeamLadderSql();         // :TID, :CID, :GNo, :RNo
QString PlaytraceTeamSeasonStatsSql();    // :TID, :CID
QString PlaytraceCaptainSql();            // :CID, :TID
QString PlaytraceHeadCoachSql();          // :TeamID
// Number 1 or 2: the first or the second assistant coach.
QString PlaytraceAssistantCoachSql(int number);  // :TeamID
// Language: the interface language code ("EN", "FR", "ES") of the position's abbreviation.
QString PlaytracePlayersSql(const QString &language);  // :TID, :CID
QString PlaytraceTeamOfficialsSql();      // :TID

} // namespace pennant::sync
