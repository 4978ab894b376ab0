#pragma once
// Conversion of SQL text with :Name parameters into the engine's positional '?' form.
//
// A parameter is a ':' followed by a name of letters, digits, '_' and '$' (the
// name starts with a letter or '_'), e.g. :CompID, :OLD_Team_ID. The scanner
// leaves alone everything inside '...' literals (with '' as an escaped quote),
// q'{...}' literals (any delimiter; (), [], {} and <> pair up),
// "..." quoted identifiers, -- line comments and /* */ block comments.
// A bare '?' is kept as an unnamed positional parameter (its name is empty).
// The same name may appear several times; each appearance is its own '?' and
// setting the name sets all of them.
//
// PSQL bodies use :name for local variables, so the text of CREATE / ALTER /
// RECREATE / CREATE OR ALTER of PROCEDURE, TRIGGER, FUNCTION and PACKAGE is not
// scanned at all, and in EXECUTE BLOCK only the part before the first AS (the
// input parameter list) is scanned.

#include <QString>
#include <QStringList>

namespace pennant::db {

struct ParsedSql
{
    QString sql;          // the text with each parameter replaced by '?'
    QStringList names;    // one entry per '?', in text order; empty for a bare '?'
};

// Converts `sql`. With convertNames false the text is kept as it is and only bare
// '?' are counted (for callers that switch named parameters off).
ParsedSql parseSqlParams(const QString &sql, bool convertNames = true);

} // namespace pennant::db
