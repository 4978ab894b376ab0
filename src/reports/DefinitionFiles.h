#pragma once
// Definition exchange files (".cfg"): one definition between markers, each
// key a "[Name]" line followed by its value (a single line, or a count line
// and that many lines for a text block), lines ended by CR LF, one empty line
// after the end marker.

#include <platform/db/Connection.h>

#include <QString>

namespace pennant::reports {

// Writes the fixture template as a "###Fixture_Start###" section: Name,
// Name_EN, Name_FR, Name_ES, CompetitorNumber, CompStyle, RoundInc, Byes
// (single values), Method and the four notes (text blocks). An existing file
// is replaced only after the user agrees ("This file already exists, do you
// wish to overwrite it?"); the file is written whole or not at all. False when
// nothing was written (declined, no such template, or the file could not be
// written: said to the user).
[[nodiscard]] bool ExportFixtureDefinition(db::Connection &conn, int fixtureId, const QString &fileName);

// Writes the ladder template as a "###Ladder_Start###" section: Description
// and its language companions, Abbreviation (single values), FieldHeaders,
// Fields (its LADDERSTRUCT rows by field id as SQL value literals) and
// LadderSports (its sport ids). The descriptive values come from the template
// row itself, so a template without columns keeps its name. Replacing a file
// and the result as for ExportFixtureDefinition ("Ladder definition file has
// not been replaced.").
[[nodiscard]] bool ExportLadderDefinition(db::Connection &conn, int ladderId, const QString &fileName);

} // namespace pennant::reports
