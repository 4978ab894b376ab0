#pragma once
// Change sections of the membership synchronisation: one section per area,
//   ###<area>_START###
//   ##Format:<name>,<name>,...
//   one line per row, the values tab-separated
//   ###<area>_END###
// and the outgoing change file written from the synchronisation areas
// (SYNCDATA) and their columns (SYNCFIELDS) of a profile.

#include "sync/SyncText.h"

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace pennant::sync {

// The format line and the statement that reads an area's rows for upload. The
// statement keeps the placeholder ":LUD" of the area's where part for the
// caller to bind; it is empty when the area has no active column, when the
// area is not set up for the profile, or when its table or alias is not a
// table and an alias of this database. A column without upload formula that
// the table does not have is left out of both.
struct SyncSelect
{
    QString formatLine;
    QString selectSql;
};
SyncSelect BuildSyncSelect(db::Transaction &tr, int profileId, int areaId,
                           const QString &languageCode = QString());

// Evaluates a field formula with the formula evaluator, the variables (lines
// name=value) behind "x=1". resultType 'N' gives a number (double), any other
// a text; a formula that cannot be evaluated gives 0 or the empty text. The
// same on every locale.
QVariant EvaluateStatFormula(const QString &formula, const QString &variables, QChar resultType);

// Where the outgoing file is written and what it reports.
struct SyncFileTarget
{
    QString exportFolder;
    QString attachFileName;    // the outgoing change file in the export folder
    std::function<void(const QString &)> status{}; // status lines; may be empty
    std::function<void(const QString &)> progress{}; // the progress cell of the last status line; may be empty
};

// Writes the outgoing change file: the section of every area of the profile in
// process order (area 18 never), each with the rows its where part selects for
// the last synchronisation time (bound as :LUD). Each area goes to a file of
// its own (area name + ".txt") first; an area that fails is left out, the
// others are still written, and the failed areas raise at the end as one
// NamedFailure ("generating the sync file") naming each, with its error. The
// outgoing file is deleted first and exists only when some area was written.
void GenerateSyncFile(db::Connection &conn, int profileId, const QDateTime &lastSync, const SyncFileTarget &target);

} // namespace pennant::sync
