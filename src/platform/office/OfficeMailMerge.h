#pragma once
// Mail merge in the word processor (LibreOffice Writer), driven through its
// automation interface (UNO, from Python): the master document is opened, its
// merge fields are pointed at the data file (a comma-separated text file with
// a heading line), the word processor's own merge runs over every record and
// writes the merged document, and the master document is saved with its new
// data source. With Visible the word processor then stays open showing the
// merged document; without it (tests) it ends.
//
//     if (office::OfficeMergeAvailable()) {
//         const office::OfficeMergeResult r = office::RunOfficeMailMerge(master, data, {}, true);
//         if (!r.done) ... r.error
//     }
//
// Needs the programs "soffice" (Debian: libreoffice-writer-nogui or
// libreoffice-writer) and a Python 3 with the "uno" module (python3-uno).

#include <QString>

namespace pennant::office {

struct [[nodiscard]] OfficeMergeResult {
    bool done = false;
    QString mergedFile; // the merged document
    QString error;      // what went wrong, when not done
};

// Whether the word processor and its automation bridge are installed.
bool OfficeMergeAvailable();

// Merges Data into Master. Output: the merged document's file (".odt"); empty
// for the master's name followed by " - merged.odt", beside it.
OfficeMergeResult RunOfficeMailMerge(const QString &master, const QString &data, const QString &output, bool visible);

} // namespace pennant::office
