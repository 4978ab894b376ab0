#pragma once
// A fixture from a spreadsheet: one match per row, grouped by competition.
// Each competition's block of rows is checked as a whole (rounds, teams,
// venues, dates, times, pools, match descriptions), its competition found or
// created with its teams, venues and groups, and its matches written with
// their round descriptions and pool names, the round counts, end times and
// match numbers brought up to date. One block is one action: it is written in
// one transaction, and a block that is refused or fails leaves nothing (not
// even its new competition) while the next block still runs.

#include "import/SheetImport.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace pennant {

class WaitProgress;

namespace db {
class Connection;
class Transaction;
}

// The columns of a fixture file, counted from 1.
namespace FixtureColumn {
enum : int {
    Competition = 1,
    Round = 2,
    MatchNumber = 3,
    Team1 = 4,
    Team2 = 5,
    Venue = 6,
    Date = 7,
    Time = 8,
    Pool = 9,
    MatchDesc = 10,
    RoundDesc = 11,
    PoolName = 12,
};
}

// The connection-private work table the run lists its competitions from.
inline const QString FixtureWorkTable = QStringLiteral("TEMPEDITFIXTURE");

// Cell readings shared by the checks and the import.
// A whole number (spaces around allowed); Fallback when the cell is no number.
int FixtureCellNumber(const QString &cell, int fallback);
// A match date (dd/mm/yyyy, yyyy-mm-dd and the other layouts ParseDateText
// reads; a time after the date is ignored); a null date when it does not read.
QDate FixtureCellDate(const QString &cell);
// A match time ("18:00", "6:30 pm", "18:00:00", a date and a time); an invalid
// time when the cell holds none.
QTime FixtureCellTime(const QString &cell);
// The pool of a row: the number of column 9, -1 when empty, not a number or
// absent.
int FixtureRowPool(const QStringList &cells);

// What the importer does to a fixture file's data rows once it is loaded: a
// time cell holding a day fraction ("0.75", as spreadsheets store 18:00) is
// rewritten as "hh:mm" (read locale-free); then the rows are sorted by
// competition, round, match number, date and time (numbers, dates and times
// compared as such).
void PrepareFixtureRows(office::SheetRows &rows);

// The teams of a block for a new competition: one line per distinct team of
// columns 4 and 5 ("Bye" and "Undecided" left out) as "name~pool"; and its
// venues, one line per distinct non-empty venue. Repeats are dropped without
// regard to case, first-seen order kept, lines separated by CR LF. Rows are
// indexes into Rows (from 0).
QString CollectTeamList(const office::SheetRows &rows, const QList<int> &block);
QString CollectVenueList(const office::SheetRows &rows, const QList<int> &block);

// A round description of the file: "abbreviation,name" or a plain name, whose
// abbreviation is then the round number.
struct RoundDescriptionText
{
    QString Abbrev; // at most 4 characters
    QString Name;   // at most 30
};
RoundDescriptionText SplitRoundDescription(const QString &text, int roundNo);

// Writes (adds or replaces) the description of a round of a group, and the name
// of a pool (adding its COMPGROUPS row when missing), in Tr.
void SetRoundDescription(db::Transaction &tr, int compId, int groupNo, const QString &text, int roundNo);
void SetPoolName(db::Transaction &tr, int compId, int groupNo, const QString &name);

// The cell pickers of the fixture grid. The competition a row names
// (Upper(Name) equal to the upper-cased cell), 0 when none; the select of its
// current teams (parameter CID) with a "Bye" row of key -1; the current venues
// with an empty row -1; the match types in the language with an empty row -1.
int FixtureCompetitionByName(db::Transaction &tr, const QString &name);
QString FixtureTeamPickSql();
QString FixtureVenuePickSql();
QString FixtureMatchDescPickSql(const QString &languageCode);

// The checks of one block.
struct FixtureBlockCheck
{
    bool Passed = false;
    int CompId = 0;           // the competition found or created
    bool NewCompetition = false;
    int Row = 0;              // the refused cell: its data row (from 1) ...
    int Column = 0;           // ... and column (from 1)
    QStringList LogLines;     // the identification and the refusal, for the log
};

// Checks the block (indexes into Rows) and, when its competition is new and
// the block passes, creates it in Tr with its teams, venues and groups.
// Columns is the grid's column count; LanguageCode picks the match-type names.
// A database failure is thrown.
FixtureBlockCheck CheckCompetitionRows(db::Transaction &tr, const office::SheetRows &rows, const QList<int> &block,
                                       int columns, const QString &languageCode);

// How one block ended.
struct FixtureBlockOutcome
{
    QString Name;
    QList<int> Rows;          // indexes into the data rows
    bool Imported = false;
    bool Refused = false;     // by its checks (the log says why)
    int Row = 0, Column = 0;  // the refused cell (data row and column from 1)
    QString Error;            // a failure while writing
    int CompId = 0;
};

struct FixtureImportOutcome
{
    int Imported = 0;         // games written
    int Total = 0;            // data rows
    QList<FixtureBlockOutcome> Blocks;
};

struct FixtureImportHooks
{
    QString LogFile;                 // "FixtureImportLog.txt", appended to
    WaitProgress *Progress = nullptr; // the please-wait window
    QString LanguageCode;            // EN, FR or ES
};

// Imports the data rows (the grid's rows without its headings): the work
// table is filled, then each competition's block is checked and written,
// all in one transaction on Conn committed once at the end, each block under
// a savepoint. A block that fails while writing is rolled back to its
// savepoint and its failure kept in the block's Error (the window shows it as
// the error "in updating match data"); the other blocks still run. A run cut off before its end keeps no block. The log gets a line per competition and game and
// the closing count.
FixtureImportOutcome RunFixtureImport(db::Connection &conn, const QString &filePath, const office::SheetRows &rows,
                                      const FixtureImportHooks &hooks);

} // namespace pennant
