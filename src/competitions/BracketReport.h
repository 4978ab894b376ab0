#pragma once
// The knockout tree: a printed bracket for draws of 4, 8, 16 or 32 teams,
// from the report template "Knockout<N>_O.rpt" of the report folder. The
// template's formulas "Game<n>", "Result<n>" and "Desc<n>" receive the texts
// of the bracket's match cells (n counts the cells in build order: round 1
// by match number, then round 2, ...) and the round names of its columns.

#include "competitions/Bracket.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace pennant {
class TCrpeReportItem;
}

namespace pennant::competitions {

// True for draws of 4, 8, 16 and 32 teams, the sizes a tree template exists for.
bool HasKnockoutTree(int numTeams);
// "Knockout" + NumTeams + "_O.rpt".
QString KnockoutTreeFileName(int numTeams);

// The lines of a match cell, split at its line breaks: the match, its result
// description and, when it has one, the match type.
QStringList MatchCellTexts(const QString &cellText);

// The formula text for match cell N: its first line as a quoted text, and
// its third line after a line feed when it has one. Empty text when the
// bracket has no cell N.
QString KnockoutGameFormula(const TBracket &bracket, int n);
// The second line of match cell N as a quoted text.
QString KnockoutResultFormula(const TBracket &bracket, int n);
// The round name of bracket column N as a quoted text.
QString KnockoutDescFormula(const TBracket &bracket, int n);

// Fills the "game", "result" and "desc" formulas of an opened tree template
// from the bracket; other formulas are left as they are.
void ApplyKnockoutTreeFormulas(TCrpeReportItem &report, const TBracket &bracket);

// "Knockout Tree for <competition> (Winners)" or "(Losers)".
QString KnockoutTreeTitle(const QString &compName, bool losers);

// The tree of the bracket in the report preview. Needs the reports right;
// does nothing for a draw of another size; refuses (EPYCException) when the
// template is missing from the report folder.
void ShowKnockoutTree(const TBracket &bracket, int compId, const QString &compName, bool losers);

} // namespace pennant::competitions
