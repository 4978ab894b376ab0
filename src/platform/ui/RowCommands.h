#pragma once
// The commands of a list window that act on its grid's current row (Edit,
// Delete, a report or card of the row ...): enabled only while the grid shows
// a current row, and while each command's own rule (a right, the kind of
// row) allows it. A row the grid hides (its filter row let it through not)
// is not current for them, so a filter that leaves no rows leaves them
// disabled.
//
//     rowCommands_ = new RowCommands(grid);
//     rowCommands_->add(btnEdit, [this] { return rights.CanEdit; });
//     rowCommands_->add(btnIdCards);
//
// The state follows the grid's current row and its rows (a reload, rows added
// or removed, a sort); a window that hides rows itself calls update().

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QItemSelectionModel;
class QTableView;
class QWidget;

namespace pennant::ui {

// Whether Grid has a current row that it shows.
bool HasShownCurrentRow(const QTableView *grid);

// Keeps the grid's selection to rows it shows: hidden rows leave the
// selection, and a hidden (or missing) current row gives way to the first row
// shown (in the current column), or to none when no row is shown.
void KeepSelectionShown(QTableView *grid);

class RowCommands : public QObject
{
    Q_OBJECT
public:
    // Follows Grid's current row; owned by Grid.
    explicit RowCommands(QTableView *grid);

    // A command that needs a current row; Allowed, when given, is its own rule.
    void add(QWidget *command, std::function<bool()> allowed = {});
    void add(QAction *command, std::function<bool()> allowed = {});

    bool hasRow() const { return HasShownCurrentRow(grid_); }
    // Enables or disables every command now.
    void update();

private:
    struct Command
    {
        QPointer<QObject> target;
        std::function<bool()> allowed;
    };
    void watch();

    QTableView *grid_;
    QPointer<QItemSelectionModel> watchedSelection_;
    QPointer<QObject> watchedModel_;
    QList<Command> commands_;
};

} // namespace pennant::ui
