#pragma once
// The language-dependent lookups of the shared data sets. Before a lookup data
// set opens, its select text is chosen by its component name: the names of
// the interface language's columns ("Name_FR") are read first, the base
// column where they are empty. Code lookups over CODES may end with one empty
// row (no id, empty names, sport -1) so that a lookup editor can be cleared.
//
// The language is one of "EN", "FR", "ES" (anything else is taken as "EN");
// it is the only text put into the statements.

#include <QString>

namespace pennant {

// The select text of a code lookup.
QString BuildCodeLookupSQL(int codeType, bool withEmptyRow, const QString &language);

// The select text for a data set of this component name (case ignored);
// empty when the name is not one of the lookups (the data set keeps its own).
// ClientSportFilter (the customer edition's "where ..." on the sports table)
// is appended to the sports lookup; one that is not a single where clause
// (see ClientSportFilterProblem) throws EPYCException instead.
QString LookupSelectText(const QString &componentName, const QString &language,
                         const QString &clientSportFilter = {});

// What is wrong with a ClientSportFilter, empty when it is fit to follow
// "from Sports": empty, or one where clause. Outside quoted text it may hold
// no ";", no comment, no unbalanced parenthesis and, outside parentheses, none
// of the words that would end the where clause or extend the statement
// (UNION, ORDER, GROUP, HAVING, PLAN, ROWS, FETCH, OFFSET, FOR, INTO, WITH,
// WINDOW, RETURNING, a second WHERE). The filter comes from the customer's
// configuration file, not from the user, but it is still text pasted into SQL.
QString ClientSportFilterProblem(const QString &filter);
// The filter as it goes into a statement (trimmed); throws EPYCException with
// the problem when it is not fit.
QString CheckedClientSportFilter(const QString &filter);

// The shown value of a security level's rights column at a LevelStr position:
// the letter there, 'F' when the text is null or shorter.
QChar LevelRightColumn(const QString &levelStr, int position);

} // namespace pennant
