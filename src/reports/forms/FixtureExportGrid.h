#pragma once
// "Create Fixture Export": the fixture export (reports/FixtureExport.h) put
// into a grid and written by the grid export to the file the user chooses.

#include <QString>

namespace pennant {

namespace db {
class Connection;
}

// Exports competition CompID's matches (-1: every competition) under
// BaseName in Format (1 Excel, 2 HTML, 3 comma-separated, 4 XML, as the
// grid export takes it). True when the file was written.
bool ExportFixtures(db::Connection &conn, int compId, const QString &baseName, int format);

} // namespace pennant
