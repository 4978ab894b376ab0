#pragma once
// Mail merge in the word processor (LibreOffice Writer), driven through its
// automation interface (UNO, from Python), unseen: a copy of the master
// document (an OpenDocument text, or a Word document ".docx"/".doc" whose
// MERGEFIELDs the office reads as merge fields without a data source) is
// opened, its merge fields are bound to the data file's columns (separated
// values with a heading line, read with the separator and string delimiter
// it was written with, every value as text as it stands in the file (bare
// values too: leading zeros stay), under a name of the merge's own), the word
// processor's own merge runs over every record and writes the merged
// document, and the office ends. The master document itself is only read:
// its bytes stay as they were. Showing the merged document is the caller's.
//
// The word processor runs beside the caller's thread: the caller's events
// keep running (a wait window repaints and answers its Cancel), and
// Cancelled is asked every tick; once it says yes the word processor started
// for the merge is ended and the result says Cancelled.
//
//     if (office::OfficeMergeAvailable()) {
//         const office::OfficeMergeResult r = office::RunOfficeMailMerge(
//             master, {data, u',', QStringLiteral("\"")}, {}, [&] { return wait.cancelled(); });
//         if (!r.done && !r.cancelled) ... r.error
//     }
//
// Needs the programs "soffice" (Debian: libreoffice-writer-nogui or
// libreoffice-writer) and a Python 3 with the "uno" module (python3-uno).

#include <QString>
#include <QStringList>

#include <functional>

namespace pennant::office {

// The data file of a merge and how its records are written.
struct OfficeMergeData {
    QString file;
    QChar separator = u',';
    QString delimiter = QStringLiteral("\""); // around values, one character; empty: values stand bare
};

struct [[nodiscard]] OfficeMergeResult {
    bool done = false;
    bool cancelled = false;
    int records = 0;    // merged
    QString mergedFile; // the merged document
    QString error;      // what went wrong, when neither done nor cancelled
};

// Whether the word processor and its automation bridge are installed.
bool OfficeMergeAvailable();

// The master documents the merge takes (OpenDocument texts and Word
// documents), as a file dialog's filter "Description|patterns|...".
QString MasterDocumentFilter();

// The records of a separated-values file after its heading line (values
// enclosed in Delimiter may hold separators and line breaks; blank lines are
// no records); -1 when the file cannot be read.
int SeparatedRecordCount(const OfficeMergeData &data);

// The merged document's name for Master when none is given: the master's
// name followed by " - merged.odt", beside it; when a file of that name
// exists (the user's, perhaps edited), " - merged (2).odt" and so on.
QString MergedDocumentName(const QString &master);

// Merges Data into Master. Output: the merged document's file (".odt"), which
// must not exist yet (an existing file is never replaced); empty for
// MergedDocumentName(Master). A data file without records is an error found
// before the word processor starts; a master that is no text document, one
// without merge fields, and a merge field that names no column of the data
// file are errors saying which.
OfficeMergeResult RunOfficeMailMerge(const QString &master, const OfficeMergeData &data, const QString &output,
                                     const std::function<bool()> &cancelled = {});

} // namespace pennant::office
