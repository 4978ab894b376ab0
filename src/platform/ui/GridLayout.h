#pragma once
// Column layouts of grids (a QTableView and its horizontal header), kept in
// the user store under the grid's key (such as
// "Software\Kestrelby\Pennantry\v7\PickCompFormGrid") and a layout name (such
// as "Pick Comp Grid Layout"):
//
//   [<key>\<layout name>\]              Columns, SortColumn, SortOrder (0 ascending, 1 descending)
//   [<key>\<layout name>\<column>\]     Position (visual index), Width, Hidden
//
// A column is known by its header's Qt::UserRole value (the field name) when
// the model gives one, else by its header text; a backslash in it becomes
// "/", and a second column of the same name gets "#2" appended.
//
// Both do nothing while "Remember Form Sizes" is off (ui::rememberFormSizes).

#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QTableView;

namespace pennant {

// Stores the layout anew (the layout stored before is erased first). A store
// that cannot be written is reported through the settings store's error
// reporter (the caller is a close handler).
void SaveGridLayout(QTableView *view, const QString &key, const QString &layoutName);
// Applies the stored layout to the columns the view has: order, widths,
// hidden columns and sorting. Columns are neither created nor removed; stored
// columns the view does not have are ignored.
void RestoreGridLayout(QTableView *view, const QString &key, const QString &layoutName);

namespace ui {
// The names under which the columns of a model are stored, by logical index.
QStringList gridColumnNames(const QAbstractItemModel *model);
} // namespace ui

} // namespace pennant
