#pragma once
// The team export for the basketball statistics product
// (competitions/CourtwiseExport.h) with its windows: the wait window while
// the files are written and the message editor the team files are mailed
// with. The competition picker, the match picker and the main menu run it.

class QWidget;

namespace pennant::db {
class Connection;
}

namespace pennant::competitions {

// Match MatchID (-1: the whole competition) of competition CompID; the
// windows open over Parent. The refusals and failures pass to the caller.
void ExportCourtwiseTeamsShown(db::Connection &conn, int matchId, int compId, QWidget *parent);

} // namespace pennant::competitions
