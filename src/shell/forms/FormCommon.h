#pragma once
// What the grid windows (statistics, fixture grids, ...) share: how a command shows its failures, grid helpers,
// clipboard copies and the printed list.
#include "core/ErrorBox.h"
#include "core/WaitProgress.h"

#include <platform/db/DataSet.h>
#include <platform/ui/GridPrint.h>

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QTableView;
class QWidget;

namespace pennant {
class TWaitForm;
}

namespace pennant::statforms {

// The wait window of a long command, shown when the operation first reports
// (a command that is declined or refused shows none).
class TShownWait : public WaitProgress
{
public:
    explicit TShownWait(QWidget *parent);
    ~TShownWait() override;
    void setLine(int line, const QString &text) override;
    void setRange(int maximum) override;
    void setPosition(int position) override;
    void setCancellable(const QString &question) override;
    bool cancelled() const override;
    void processEvents() override;

private:
    TWaitForm &form();
    QWidget *parent_;
    std::unique_ptr<TWaitForm> form_;
};

// How a command of a statistics window shows its failures: a refusal, a
// database error or any other failure (a file, a template) in an error box.
inline const CommandFailures ShowFailures{.shows = CommandShows::Everything};
// A read-only grid with whole-row selection.
QTableView *makeGrid(QWidget *parent);
// The rows of a grid as tab-separated lines (captions first), all or the selected ones.
QString gridText(QTableView *grid, bool selectionOnly);
void copyGrid(QTableView *grid, bool selectionOnly);
// The printed grid (platform/ui/GridPrint.h).
using ui::fitColumnWidths;
using ui::pageSetup;
using ui::printGrid;
using ui::printPreview;
using ui::printWithDialog;
// The data set's current row follows the grid's current row.
void followGrid(QTableView *grid, db::DataSet &ds, const std::function<void()> &after = {});
// Decimals of a statistic display format ("0.00" 2, "0" 0; others -1).
int formatDecimals(const QString &format);

} // namespace pennant::statforms
