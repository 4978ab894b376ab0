#pragma once
// The grid and sorting of "Members Administration": the columns (their
// captions, custom-field names, hidden fields, the stored and the default
// column layout), the sort order (a heading clicked, "Edit Sort Order") and
// reading the rows the grid shows.

#include <QObject>
#include <QString>
#include <QVariant>

namespace pennant::members {

class TEditPlayerForm;

class TMemberListGrid : public QObject
{
    Q_OBJECT
public:
    explicit TMemberListGrid(TEditPlayerForm &list);

    // --- columns
    // The search-field list: the caption of every member field the list offers.
    void fillSearchFields();
    QString fieldCaption(int fieldNo) const;
    // The alternate ID, career games and extra ID captions, on the headings too.
    void setCaptions();
    void ApplyCustomFieldCaptions();
    void ApplyGridMode();
    // Hides the columns no one is to see (settings, undefined extra IDs).
    void applyHidingRules();
    // Records the field of the column last clicked (a model column; a cell or its heading).
    void ColumnClicked(int column);
    void RestoreGridFromRegistry();
    void SaveGridToRegistry();
    void ResetGridColumnsToDefault();

    // --- sort
    void HeaderClicked(int column);
    void EditSortOrderClick();
    // Index of the search field in the search-field list, -1 none.
    int searchFieldEntry() const;
    QString searchFieldCaption() const;

    // --- rows
    // Rows the grid shows (those passing its own filter).
    int shownRowCount() const;
    // -1 when the filter row hides every row.
    int firstShownRow() const;
    void selectRow(int row);
    QVariant rowValue(int row, const QString &field) const;
    QString displayValue(int row, int fieldNo) const;

private:
    TEditPlayerForm &list_;
};

} // namespace pennant::members
