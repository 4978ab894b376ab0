#pragma once
// Definition exchange files (".cfg"): one definition between markers, each
// key a "[Name]" line followed by its value, lines ended by CR LF, UTF-8,
// one empty line after the end marker. A value is a single line, a text
// block (a count line and that many lines: the text split at its line
// breaks) or a list (a count line and one item a line).
//
// Readers end a value at the next line that begins with "[" or "###" and keep
// only the first line of a single value; so a value that would be cut that
// way is refused: the user is told which key holds it and no file is written.

#include <platform/db/Connection.h>

#include <QString>

namespace pennant::reports {

// Writes the fixture template as a "###Fixture_Start###" section: Name,
// Name_EN, Name_FR, Name_ES, CompetitorNumber, CompStyle, RoundInc, Byes
// (single values), Method and the four notes (text blocks). An existing file
// is replaced only after the user agrees ("This file already exists, do you
// wish to overwrite it?"); the file is written whole or not at all. False when
// nothing was written (declined, said to the user, or no such template); a
// value refused or a file that could not be written raises (EPYCException, the
// words the user is shown) and writes nothing.
[[nodiscard]] bool ExportFixtureDefinition(db::Connection &conn, int fixtureId, const QString &fileName);

// Writes the ladder template as a "###Ladder_Start###" section: Description
// and its language companions, Abbreviation (single values), FieldHeaders,
// Fields (its LADDERSTRUCT rows by field id as SQL value literals) and
// LadderSports (its sport ids). The descriptive values come from the template
// row itself, so a template without columns keeps its name. Replacing a file
// and the result as for ExportFixtureDefinition ("Ladder definition file has
// not been replaced.").
[[nodiscard]] bool ExportLadderDefinition(db::Connection &conn, int ladderId, const QString &fileName);

// Writes the report catalogue row as a "###Report_Start###" section: FileName,
// the names and titles, Security_Level, Category, the flags, Param_Details,
// Preset_Filters and Export_Options (text blocks), "MemberReport,GameReport",
// the four notes, Sports (sport ids) and, with IncludeViews, Views: their
// count and per view (n from 1 in view-number order) ViewName<n>,
// ViewDescription<n>, ParamsReqd<n> and ReportFilter<n>. The passwords of the
// export options (lines 10 and 15) are never written: those lines are left
// empty. Replacing a file and the result as for ExportFixtureDefinition
// ("Report definition file has not been replaced.").
bool ExportReportDefinition(db::Connection &conn, int reportId, const QString &fileName, bool includeViews);

// Writes the statistics profile as a "###StatProfile_Start###" section: its
// names, Sport (0 when none) and the five lists of its statistics ("CodeID,
// DisplayNo,Calc,UploadtoWeb" in display order) for code types -4 to -8. It
// replaces an existing file without asking: the caller asks. False when no
// such profile exists; a refused value or a file that could not be written
// raises as for ExportFixtureDefinition.
bool ExportStatProfileDefinition(db::Connection &conn, int profileId, const QString &fileName);

} // namespace pennant::reports
