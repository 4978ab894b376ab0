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
bool ExportFixtureDefinition(db::Connection &conn, int fixtureId, const QString &fileName);

} // namespace pennant::reports
