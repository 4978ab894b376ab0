#pragma once
// The searches and filters of "Members Administration": the search panel (the
// search box with its typing pause, the Locate/Filter choice, the operator and
// date menus), the locate and filter searches, the cell, date, tag, selection
// and custom filters, and the grid's filter row. Each changes the list's
// filter state and reads the list again through the window's runListCommand:
// on failure the filters and rows are as they were. The conditions they add
// are built by members/MemberList.h.

#include "members/MemberFilterBuilder.h"
#include "members/MemberList.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace pennant::members {

class TEditPlayerForm;

class TMemberListSearch : public QObject
{
    Q_OBJECT
public:
    explicit TMemberListSearch(TEditPlayerForm &list);

    // Makes the search panel's widgets (the window's) and connects them.
    void buildPanel();
    // The operator a new list starts with ("Starts with").
    void ResetOperator();

    // --- searches
    void ApplyFilterSearch();
    void ApplyLocateSearch();
    void UpdateSearchPrompt();
    void SearchTypeChanged(bool filter);
    void SetSearchOperator(int op);
    void DateSearchChosen(DateSearch kind);
    void DateSearchRemoved();
    // Shows the date boxes the search field needs, filled from the current row.
    void applyDateDefaults(bool bothForDates);
    // Runs the search the typing pause still waits for.
    void applyPendingSearch();

    // --- filters
    void FilterByClick();
    void FilterByDateClick(const QString &op);
    void TagFilterAddClick();
    void TagFilterRemoveClick();
    void FilterBySelectedClick();
    void RemoveFilterClick();
    void ShowEditFilterClick();
    // "Add/Edit member filters": the filter builder on the list's columns; its
    // filter is kept as the list's custom filter over the where line in force
    // when it was first applied, until "Remove Filter" or the selection filter.
    void EditMemberFiltersClick();
    // The list's columns as the builder offers them (shown columns with a caption).
    QList<TFilterColumn> FilterColumns() const;
    // The grid's filter row changed: the grid hides the rows that do not
    // pass; while rows come on demand (grid mode) the filter becomes a custom
    // clause over the where line then in force.
    void GridFilterChanged();
    // The filter row's cells that hold a text.
    QList<TGridFilterCell> GridFilterCells() const;
    // The where line in force, with the filter row's condition when the grid
    // filters its rows itself.
    TBoundSql GridFilterWhere(bool withGridFilter) const;
    // Hides the rows the filter row does not pass (none in grid mode).
    void applyGridFilterRows();
    void clearGridFilter();

private:
    void typingTimeout();

    TEditPlayerForm &list_;
    QDate startDate_, endDate_;
    QString lastSearchText_;
    int searchOperator_ = StartsWith;
    QTimer typing_;
    // While the filter row is a custom clause: the filters and the where line before it.
    std::optional<TMemberFilterState> beforeGridFilter_;
    TBoundSql gridFilterBase_;
    // The builder's filter, the where line it was applied over and the custom clause it made.
    TMemberFilter builtFilter_;
    TBoundSql builderBase_, builtWhere_;
};

} // namespace pennant::members
