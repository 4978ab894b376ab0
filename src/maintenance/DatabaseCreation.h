#pragma once
// New databases of the Data Manager: the blank template they are copied from,
// the whole-or-nothing copy, and the client configuration's defaults they get.

#include <QString>

namespace pennant {

// The client configuration's defaults for a new database.
struct NewDatabaseDefaults {
    bool useTeamsAsUmpires = false;
    bool useClubsAsUmpires = false;
    bool useUmpirePayments = false;
    QString defaultState;
    QString defaultCountry;
    QString catchPhrase;
    QString reportFooterText;
};

// The blank template new databases are copied from ("pennant.fdb" beside the
// program; "pennant.gdb" of older installations where allowed).
QString TemplateDatabase(bool allowGdb);

// Copies Source to Target through a temporary file in Target's folder that is
// renamed only when the copy is complete: Target is either the old file or a
// whole copy, never part of one. An existing Target is replaced. Returns an
// empty text or what went wrong.
QString CopyFileWhole(const QString &source, const QString &target);

} // namespace pennant
