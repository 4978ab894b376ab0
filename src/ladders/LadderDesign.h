#pragma once
// Ladder templates without windows: the designer's working lists (columns in
// use, fields still available, sort columns) with their editing rules, the
// designer's save, and the template list's commands (new template as a copy,
// delete, sports, competition assignment).
//
// Every command that writes is one transaction: it is either kept whole or
// rolled back, and a refusal comes before anything is written.

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QList>
#include <QString>

namespace pennant {

// A template column, or a catalogue field that may become one.
struct TLadderDesignField
{
    QString name;     // the field's name as the user sees it
    int fieldId = 0;
    QString caption;  // the column caption (display name)
    QString decPts;   // decimal places as typed
};

// A sort column: the used field it sorts by and its direction, 'A' or 'D'.
struct TLadderSortField
{
    QString name;
    int fieldId = 0;
    QChar direction = QLatin1Char('D');
};

// The designer's working state: nothing is stored until SaveLadderDesign.
// Indexes are 0-based; -1 means "none selected". Every change sets Modified.
class TLadderDesignLists
{
public:
    QList<TLadderDesignField> Used;       // in display order
    QList<TLadderDesignField> Available;  // active catalogue fields not in use, by field id
    QList<TLadderSortField> Sorts;        // in ranking order
    bool Modified = false;

    // The place of a field (by name) in Used or Sorts, -1 when absent.
    int UsedIndexOf(const QString &name) const;
    int SortIndexOf(const QString &name) const;

    // Moves Available[index] into Used before BeforeUsed (at the end when -1)
    // with its default caption and decimal places. Returns its new place in
    // Used, -1 when Index is no available field.
    int Add(int availableIndex, int beforeUsed = -1);
    // Moves Used[index] back into Available before BeforeAvailable (at the end
    // when -1) with its current caption and decimal places; a sort column of
    // it goes too. Returns its new place in Available, -1 when none.
    int Remove(int usedIndex, int beforeAvailable = -1);
    // One place up (Delta -1) or down (+1); nothing at either end. Returns the
    // new place (the old one when it did not move).
    int MoveUsed(int index, int delta);
    int MoveSort(int index, int delta);
    // Appends Used[index] to the sort columns with direction 'D' unless it is
    // one already; returns its place in Sorts (-1: no such used field).
    int AddToSort(int usedIndex);
    void RemoveFromSort(int sortIndex);
    // Direction 'A' or 'D'; true when it changed.
    bool SetDirection(int sortIndex, QChar direction);
    // True when the value changed.
    bool SetCaption(int usedIndex, const QString &caption);
    bool SetDecPts(int usedIndex, const QString &decPts);
};

// The report file of a template with Count columns: "CustomLadderLdsc_O.rpt"
// above 13, else "CustomLadderPtrt_O.rpt".
QString LadderReportName(int count);

// Reads a template's columns, sort columns and the active catalogue fields
// not in use (Lang: "EN", "FR" or "ES"); Modified is false.
TLadderDesignLists LoadLadderDesign(db::Transaction &tr, int ladderId, const QString &lang);

// What the designer saves besides the columns.
struct TLadderTemplateText
{
    QString name;          // Description_<lang>; an empty Description takes it too
    QString abbreviation;
};

// The designer's OK as one transaction: the template row (name, abbreviation,
// report file), the template's LADDERSTRUCT rows replaced by Lists, and its
// LADDERSETUP row rebuilt. Refused with EPYCException before anything is
// written: an empty name ("Please enter a name for the ladder template"),
// decimal places that are no whole number (empty ones are stored as NULL: the
// field's default applies), a template that no longer exists.
// A database failure rolls everything back and reaches the caller.
void SaveLadderDesign(db::Connection &conn, int ladderId, const TLadderTemplateText &text,
                      const TLadderDesignLists &lists, const QString &lang);

// "Please enter a name for the ladder template" etc. as above, empty when the
// design can be saved.
QString LadderDesignProblem(const TLadderTemplateText &text, const TLadderDesignLists &lists);

// Gives competition CompId the template (one statement, committed).
void AssignLadderTemplate(db::Connection &conn, int ladderId, int compId);

// Offers the template for Sport, or stops offering it (committed at once).
void AddLadderSport(db::Connection &conn, int ladderId, int sportId);
void RemoveLadderSport(db::Connection &conn, int ladderId, int sportId);

// A new template as a copy of Source (0 or a missing template: no columns):
// "New Ladder Template" / "New", not locked, the portrait report, Source's
// columns without their language captions, offered for DefaultSport only.
// One transaction; returns the new key.
int NewLadderTemplate(db::Connection &conn, int sourceLadderId, int defaultSport, const QString &lang);

// Deletes a template with its columns and sports in one transaction. False, with nothing changed, for a standard (locked) template.
// A template that a competition (not deleted) or a LADDERSETUP row still uses
// is refused with an EPYCException saying so; nothing changes.
[[nodiscard]] bool DeleteLadderTemplate(db::Connection &conn, int ladderId);

// The file name proposed for a template's definition: "/" and "\" become
// blanks, then ".cfg".
QString ProposedLadderDefinitionFileName(const QString &ladderType);

// The template list's selects (Lang: the interface language code; Filter:
// the edition's sport filter, a where clause or empty).
QString LadderSportFilterSql(const QString &lang, const QString &filter);
QString LadderTemplateListSql(const QString &lang, bool bySport);
// The designer's data sets: the template row (parameter :laddid), the
// competitions using it (parameter :ladder), and the sports it is offered
// for and not offered for (parameter :LadderID; SportName in Lang; Condition:
// the edition's sport filter as "and ..." after the where clause, or empty).
QString LadderTemplateRowSelect();
QString LadderTemplateCompsSelect();
QString LadderActiveSportsSelect(const QString &lang, const QString &condition);
QString LadderInactiveSportsSelect(const QString &lang, const QString &condition);
// The competitions a template may be assigned to, with the template in use.
QString LadderAssignableCompsSql();
// A catalogue field's description in Lang ("" when there is none).
QString LadderFieldDescription(db::Transaction &tr, int fieldId, const QString &lang);
// The names of the sports a template is offered for, ordered, joined by ",".
QString LadderTemplateSports(db::Transaction &tr, int ladderId, const QString &lang, const QString &filter);

} // namespace pennant
