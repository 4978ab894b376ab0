#pragma once
// The basketball federation's 3x3 files, written into the export folder:
//
// - the four event documents of one match: "DT_BRACKETS_<match>.xml",
//   "DT_PARTIC_TEAMS_<match>.xml", "DT_PARTIC_ATHLETES_<match>.xml" and
//   "DT_RESULTS_<match>.xml" (root OdfBody);
// - the season document "Tavrix3on3Simple_<season>.xml" (root ImportData):
//   athletes, team officials, teams, courts and the tour with its leagues,
//   competitions, rounds, groups and games.
//
// Every file holds two lines, each ended by CR LF: the declaration
// <?xml version="1.0" encoding="utf-8"?> and all elements on one line. Values
// are attributes only, every attribute written even when empty, in the
// federation's order; text is UTF-8 as declared, without a byte order mark.
// Files are written whole or not at all (QSaveFile).
//
// Reading happens in one read-only snapshot transaction per document. A
// match that is unknown, or whose court has no parent venue, is refused with
// an EPYCException naming the match before any file is written; a database
// error leaves as db::DbError, a file that cannot be written as EInOutError.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace pennant::db { class Connection; }

namespace pennant::sync {

// What a document takes from the workstation: the moment written as its Date
// and Time (invalid: the clock when the document is built) and the UTC offset
// text of its dates (empty: UtcOffsetText()).
struct TavrixClock
{
    QDateTime now;
    QString utcOffset;
};

// The match documents, in the order they are written.
enum Tavrix3x3Kind { TavrixBrackets = 0, TavrixParticipantTeams = 1, TavrixParticipantAthletes = 2, TavrixResults = 3 };

// "DT_BRACKETS_" ... "DT_RESULTS_" + the match key + ".xml"; empty for another kind.
QString Tavrix3x3FileName(int kind, int matchID);

// The document of one kind as text (the declaration, CR LF, the elements).
// Another kind gives the bare root element.
QString BuildTavrix3x3Document(db::Connection &connection, int matchID, int kind, const TavrixClock &clock = {});

// Builds the four documents of the match, then writes them in kind order into
// Globals().ExportFolder, each replacing a file of its name. Returns the paths.
QStringList ExportTavrix3x3MatchFiles(db::Connection &connection, int matchID, const TavrixClock &clock = {});

// "Tavrix3on3Simple_" + the season key + ".xml".
QString Tavrix3on3SimpleFileName(int seasonID);

// The season document as text. A season key that does not exist gives empty
// athlete, official and team lists, the court list and a bare Tour.
QString BuildTavrix3on3SimpleDocument(db::Connection &connection, int seasonID, const TavrixClock &clock = {});

// Writes the season document into Globals().ExportFolder; returns its path.
QString ExportTavrix3on3Simple(db::Connection &connection, int seasonID, const TavrixClock &clock = {});

// The statements the documents are read with (parameters by name).
QString Tavrix3x3MatchSql();                 // :MID
QString Tavrix3x3RegisteredPlayersSql();     // :CID, :TID
QString Tavrix3x3GamePlayersSql();           // :MID, :TID
QString Tavrix3on3PlayersSql();              // :SID
QString Tavrix3on3OfficialsSql();            // :SID
QString Tavrix3on3TeamsSql();                // :SID
QString Tavrix3on3TeamPlayersSql();          // :TID, :SID
QString Tavrix3on3TeamOfficialsSql();        // :TID
QString Tavrix3on3CourtsSql();
QString Tavrix3on3SeasonSql();               // :SID
QString Tavrix3on3SeasonMatchDateSql(bool first);  // :SID; the first (min) or last (max) match date
QString Tavrix3on3LeaguesSql();              // :SID
QString Tavrix3on3CompetitionsSql();         // :LID, :SID
QString Tavrix3on3RoundsSql();               // :CID, :CID2
// A pool's games (every round of the group) or one round's games.
// Language: the interface language code of the match type's name.
QString Tavrix3on3GamesSql(const QString &language, bool wholePool);  // :C, :g (and :r for one round)
QString Tavrix3on3GamePlayersSql();          // :M, :T

// The season pick list of the simple file's export: Season_ID, SeasonName.
QString Tavrix3on3SeasonChoicesSelect();

} // namespace pennant::sync
