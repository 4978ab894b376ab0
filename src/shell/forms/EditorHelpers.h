#pragma once
// Helpers for grids and editors shared by many forms.

#include <QString>

class QAbstractItemView;
class QComboBox;
class QMenu;
class QObject;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace pennant {

// The index of the first item of the combo box equal to S without regard to
// case, -1 when none.
int IndexInComboItems(const QComboBox *comboBox, const QString &s);

// Grids and editors ---------------------------------------------------------

// Every cell of the grid set to the empty text (the header labels, which are
// not cells, are left alone).
void ClearStringGrid(QTableWidget *grid);

// On: whole rows are selected, several at once (ranges with Shift, single rows
// with Ctrl) and all with the corner button, and cells are not edited. Off: one
// cell at a time, edited in place, no select-all.
void SetGridMultiSelect(QAbstractItemView *grid, bool on);

// Hides every text editor of Form bound to FieldName of DataSource (compared
// without regard to case), the labels that are their buddies, and every check
// box bound to that field.
void HideFieldControls(QWidget *form, const QObject *dataSource, const QString &fieldName);

// Shows or hides every top-level item of a popup menu (the items of its
// sub-menus keep their own state).
void SetMenuItemsVisible(QMenu *menu, bool visible);

// The page of Tabs named Name (its object name, given when it was built),
// null when none (or no Tabs). A page is found by its name, never by the
// words its tab shows: those are the customer's.
QWidget *TabPage(const QTabWidget *tabs, const QString &name);

// True when Tabs has a page named Name and its tab is shown.
bool TabPageShown(const QTabWidget *tabs, const QString &name);

} // namespace pennant
