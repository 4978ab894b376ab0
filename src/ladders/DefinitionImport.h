#pragma once
// The importer of definition files (".cfg", written by DefinitionFiles.h):
// reports of the catalogue, ladder templates, fixture templates and
// statistics profiles reach every database when it is opened.
//
// Each file is applied once per version: a processed file is recorded in
// REPORTIMPORTS under its history name with its last-modified time, and it
// is processed again only once it is newer than its latest record. A file is
// one action: its rows and its REPORTIMPORTS row are committed together, or,
// when anything in it fails, nothing of it is kept and it is not recorded
// (so the next opening tries it again); the failure is shown as "An error has
// occurred importing file <name>. The error message is <text>". A file that
// cannot be read is reported the same way and skipped; the run goes on.
//
// Values are never pasted into SQL: ladder columns ("[Fields]") are read as
// the literals the writer writes (numbers, quoted texts with doubled quotes,
// nothing for null) under the current or the older header only.

#include "core/WaitProgress.h"

#include <platform/db/Connection.h>

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace pennant::reports {

struct [[nodiscard]] DefinitionImportResult {
    QStringList applied;   // full names of the files processed and recorded
    QStringList failed;    // full names of the files that failed (not recorded)
    // What went wrong, in the words the user is shown, one error box each: a
    // fixture counter that could not be raised (the engine's message) and each
    // failed file ("An error has occurred importing file <name>. The error
    // message is <text>"). The run shows nothing itself.
    QStringList errors;
};

// The history name of a file: HistoryPrefix + its name without folder, upper
// case, cut to 50 characters, blanks at both ends removed. The report folder
// passes no prefix (the names older databases hold); the language subfolder
// and the custom folder pass their own ("FR\", "CUSTOM\"), so that a file of
// the same name there keeps a history of its own.
QString DefinitionHistoryName(const QString &historyPrefix, const QString &fileName);

// Applies the files matching PathMask ("<folder>/*.cfg") in name order.
// Before the files, the IDCTRL counter Fixtures is raised past the highest
// fixture template key (never lowered). Progress gets line 0 "Processing
// update config files, please wait" once a file needs processing and line 1
// what is being added or updated. A file that fails is left unrecorded and
// the run goes on with the next; its failure is in the result's errors.
DefinitionImportResult ImportDefinitions(db::Connection &conn, const QString &pathMask,
                                         const QString &historyPrefix, WaitProgress &progress);

// One file's definition applied and recorded in one transaction (throws on
// any failure, nothing kept then). For the run above and for tests.
void ImportDefinitionFile(db::Connection &conn, const QString &fileName, const QString &historyName,
                          const QDateTime &fileDate, WaitProgress &progress);

} // namespace pennant::reports
