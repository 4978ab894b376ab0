#pragma once
// What the statistics windows share: the guarded command, grid helpers,
// clipboard copies and the printed list.
#include <platform/db/DataSet.h>

#include <QString>

#include <functional>

class QTableView;
class QWidget;

namespace pennant::statforms {

// Runs a command; a refusal or a database error is shown in an error box.
void guarded(const std::function<void()> &command);
// A read-only grid with whole-row selection.
QTableView *makeGrid(QWidget *parent);
// The rows of a grid as tab-separated lines (captions first), all or the selected ones.
QString gridText(QTableView *grid, bool selectionOnly);
void copyGrid(QTableView *grid, bool selectionOnly);
// The print preview of a grid's rows under Title.
void printPreview(QWidget *parent, QTableView *grid, const QString &title);
// The data set's current row follows the grid's current row.
void followGrid(QTableView *grid, db::DataSet &ds, const std::function<void()> &after = {});
// Decimals of a statistic display format ("0.00" 2, "0" 0; others -1).
int formatDecimals(const QString &format);
// The window the not-yet-built neighbours report.
void notAvailable(const QString &caption);

} // namespace pennant::statforms
