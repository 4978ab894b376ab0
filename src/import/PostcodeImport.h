#pragma once
// Postal codes from a spreadsheet: every data row becomes a new POSTCODE row
// (name, postal code, state, region, abbreviation); nothing is matched. The
// file is one action and the log names the key each row was stored under.

#include "import/SheetImport.h"

#include <functional>

namespace pennant {

namespace db {
class Connection;
class Transaction;
}

// Adds one postal code in Tr and returns its key (from GEN_POSTCODE_ID).
// Cells: name, postal code, state, region, abbreviation; missing ones are
// empty, texts are cut to their columns (30, 15, 30, 30, 10).
int AddImportedPostcode(db::Transaction &tr, const QStringList &cells);

struct PostcodeImportOutcome
{
    int Added = 0;
    int Failed = 0;        // rows lost because the run's commit failed (then Added is 0)
    bool Stopped = false;  // a row could not be written: the run ended there
    QString Error;         // the message of the row that stopped the run
};

struct PostcodeImportHooks
{
    QString LogFile;                               // "PostcodeImportLog.txt", appended to
    std::function<void(const QString &)> Progress; // the progress panel
};

// Imports the data rows one by one in one transaction, each row under a
// savepoint, committed once at the end. A row that cannot be written is
// rolled back to its savepoint and ends the run (rows before it are kept); a
// run cut off before its end keeps none. The log is written once committed.
PostcodeImportOutcome RunPostcodeImport(db::Connection &conn, const QString &filePath, const office::SheetRows &rows,
                                        const PostcodeImportHooks &hooks);

} // namespace pennant
