#pragma once
// "Make member import file" of the member list: the member export
// (reports/MemberExport.h: the member import spreadsheet's columns) of the
// members Where selects, put into a grid and written as an Excel workbook
// named "Member Import" by the grid export.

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
