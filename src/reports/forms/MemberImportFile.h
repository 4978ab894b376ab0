#pragma once
// "Make member import file" of the member list: the member export (the
// member import spreadsheet's columns) of the members Where selects, written
// as an Excel workbook named "Member Import" through the list export.

#include "core/BoundSql.h"

namespace pennant {

namespace db {
class Connection;
}

// Needs the export right (area 41; its refusal before anything is asked).
// The member list's joins come from the global state; dates are written
// yyyy-mm-dd, date-times "yyyy-mm-dd hh:mm AM". True when a file was written.
bool ExportMemberImportFile(db::Connection &conn, const TBoundSql &where);

} // namespace pennant
