#pragma once
// Members from a spreadsheet: each data row adds a member or updates the one
// it matches (by name, and date of birth when given), with the member's
// details rows, club and season, new look-up values and the member action log
// row. One row is one action: it is written in the caller's transaction and a
// failure anywhere leaves nothing of the row.

#include "import/SheetImport.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

namespace pennant {

namespace db {
class Connection;
class Transaction;
}

// The default member statuses, in the order of the importer's list.
QStringList MemberImportStatusNames(); // "Player", "Match Official", "Coach", "Official", "Miscellaneous", "Volunteer"

struct MemberImportSettings
{
    int DefaultClub = -1;        // the club of members whose club cell is empty
    int DefaultStatus = -1;      // index into MemberImportStatusNames(); -1: none
    int DefaultSeason = 0;       // the season of the member's season rows
    bool ChangeClubOfExisting = false;
    bool ActivateMembers = false;
    bool AddMissingLookups = true;
    QString UserId;              // for the member action log
};

// The member picked among several that match by name: given the import's
// transaction (the list reads in it, so that members added earlier in the
// run are there), the select of the matching members and its parameters
// (first name and surname), the chosen Player_ID, or 0 when the pick is
// cancelled.
using PickMatchingMember = std::function<int(db::Transaction &tr, const QString &sql, const QVariantList &params)>;

// The select the duplicate pick list shows (parameters FirstName, Surname:
// the names in upper case, db::upperCase): the members the import matched.
QString MatchingMembersPickSql();

enum class MemberRowOutcome { Added, Updated, MissingName, Duplicate };

struct [[nodiscard]] MemberRowResult
{
    MemberRowOutcome Outcome = MemberRowOutcome::Added;
    int PlayerId = 0;
    QString Progress; // for the progress panel
    QString LogLine;  // for the import log
};

class MemberImporter
{
public:
    // Reads the member columns of the database and checks the field list:
    // every FldName must be a column of PLAYRAW or PLAYERDETAILS, a look-up
    // must be one select and an insert one statement, each with exactly one
    // parameter (the cell). Throws EPYCException naming the field otherwise.
    MemberImporter(db::Transaction &tr, const QList<ImportField> &fields, const MemberImportSettings &settings);
    ~MemberImporter();

    // The questions about duplicates: ChooseOption through the dialogs
    // service, and this pick (without one, a pick counts as cancelled).
    void setPickMember(PickMatchingMember pick);

    // Imports one data row (Row as the grid counts, from 1) in Tr. Commits
    // nothing; a database error passes to the caller.
    MemberRowResult importRow(db::Transaction &tr, int row, const QStringList &cells);

    // The rows still to come in this run (this importer's calls of
    // importRow): the action log's ids are then taken from their counter
    // once for all of them instead of once per member.
    void expectRows(int count);

private:
    MemberRowResult importOneRow(db::Transaction &tr, int row, const QStringList &cells);
    struct Impl;
    std::unique_ptr<Impl> d;
};

// How a whole member run ended.
struct MemberImportOutcome
{
    int LastRow = 0;        // grid rows reached, rejected ones included
    int Imported = 0;       // members added or updated (and kept)
    bool Failed = false;
    bool Cancelled = false; // by the user
    QString Error;          // the failure's message
    QString Message;        // the closing message the window shows
};

struct MemberImportHooks
{
    QString LogFile;                        // the import log, appended to
    std::function<void(const QString &)> Progress; // the progress panel
    std::function<bool()> Cancelled;        // asked before each row
    PickMatchingMember PickMember;
};

// Imports the data rows of FilePath one by one in one transaction on Conn,
// each row under a savepoint, committed once when the run ends. The first
// failing row is rolled back to its savepoint and ends the run; the rows
// before it are committed, as they are when the run is cancelled. A run cut
// off before its end (the program killed) keeps none of its rows. A text
// longer than its column is cut to it before any statement uses it, and a
// date cell that is no date leaves the date empty; the row's log line says
// so. No message holds a statement's text. The log gets a start line, a line
// per row and the closing lines, written once the run is committed.
MemberImportOutcome RunMemberImport(db::Connection &conn, const QString &filePath, const office::SheetRows &dataRows,
                                    const QList<ImportField> &fields, const MemberImportSettings &settings,
                                    const MemberImportHooks &hooks);

// The log's first and closing lines ("Import of %s started on %s at %s", ...).
QString ImportLogStartLine(const QString &filePath);
QStringList ImportLogEndLines(const QString &filePath);

} // namespace pennant
