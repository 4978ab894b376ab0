#pragma once
// Data-section files: the rows of one query as delimited lines between
// "###<Section>_START###" and "###<Section>_END###", the pieces the upload
// file, the game-definition export and the game importer's log are built of.
//
// A section (lines ended by CR LF, UTF-8 without byte-order mark):
//   the start marker (only with a section name), the header exactly as given
//   (only when given), one line per row with the columns joined by the
//   separator, the end marker (only with a section name).
//
// A column becomes text by its type, the same on every locale:
//   text        qualifier, the value with control characters and the
//               separator as blanks, qualifier
//   memo        LF as "<BR>", CR dropped, the separator as a blank; no qualifier
//   integer     decimal; empty when null
//   time        MATCH_TIME: "TBA" when null or midnight, else "hh:mm";
//               other times "hh:mm", empty when null
//   date        the caller's date format ("yyyy-mm-dd", "dd/mm/yyyy": y, m, d
//               letters, anything else written as it stands); a date-time
//               adds " hh:mm:ss"; LASTUPDATED is written as its UTC time
//               "yyyymmddhhmmss"; empty when null
//   float       STAT20 as minutes "m:ss" (null "0:00"); STAT.../LADDER...
//               with "_<d>" at the end with d decimals ("." always; null 0;
//               d 0 rounds halves to even); any other the shortest form with
//               "."; empty when null
//   other       the value's text with control characters as blanks
// A query holding ":LANGABBREV" gets the interface language's two letters.

#include <platform/db/Connection.h>

#include <QChar>
#include <QString>
#include <QVariantMap>

namespace pennant::reports {

// Where the export shows how far it is (the calling form's grid cell and
// its pie). Percent runs 0..100; Text is "  <p> % (<n> of <total> records)",
// or "  0 records" with 100 for a query without rows.
class SectionProgress {
public:
    virtual ~SectionProgress() = default;
    virtual void show(int percent, const QString &text) = 0;
};

// Writes the section as a file of its own, replacing the file only once the
// section is complete; answers true. A file that cannot be created throws
// std::runtime_error; any other failure (a bad query, a database or write
// error) leaves the file as it was and raises EPYCException "An error has
// occurred during export of section <name>. The error message is <text>",
// for the window to show. Rows are read forward and written as they come; the
// total for the progress is counted only when progress is asked for.
// Params binds further named parameters of the query (name without ':').
bool ExportSectionFile(db::Connection &conn, const QString &sql, const QString &fileName, const QString &section,
                       QChar separator, const QString &dateFormat, const QString &header,
                       SectionProgress *progress, const QString &qualifier, const QVariantMap &params = {});

// Appends to FileName (created empty when missing): with Mode "file" every
// line of the file named by Text, then one empty line; with any other mode
// Text as one line, followed by an empty line when it holds "_END". Lines end
// in CR LF; the file is replaced whole. A missing source or a write error
// throws std::runtime_error.
void AppendTextToFile(const QString &fileName, const QString &text, const QString &mode);
// What the "file" mode appends: every line of the file named Source, each
// ended by CR LF, then one empty line. A missing source throws std::runtime_error.
QByteArray FileTextToAppend(const QString &source);

} // namespace pennant::reports
