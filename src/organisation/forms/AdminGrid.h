#pragma once
// What the administration windows share: a read-only grid over a data set
// that moves the data set's current row and follows it, the list window's
// frame (the grid over a row of buttons with the count), reloading a list on
// the same key, and the error boxes of a command.

#include "core/Pictures.h"

#include <platform/db/DataSet.h>
#include <platform/ui/DataSetModel.h>

#include <QTableView>
#include <functional>
#include <initializer_list>
#include <utility>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace pennant::organisation {

class TAdminGrid : public QTableView {
    Q_OBJECT
public:
    TAdminGrid(db::DataSet &dataSet, QList<ui::FieldDef> columns, QWidget *parent);
    ui::DataSetModel *dataModel() const { return model_; }
    db::DataSet &dataSet() const { return dataSet_; }
    // Selects the data set's current row.
    void selectCurrentRow();

signals:
    // A row was double-clicked (the data set is on it).
    void rowActivated();

private:
    db::DataSet &dataSet_;
    ui::DataSetModel *model_;
};

// A push button named Name with the caption Text at the end of Row; it is
// never the default button.
QPushButton *AddButton(QWidget *owner, QBoxLayout *row, const char *name, const QString &text);

// True while the data set holds an edit or an insert not yet posted.
bool HasPendingEdits(const db::DataSet &dataSet);

// The row under a list window's grid.
struct TAdminButtonBar {
    QList<QPushButton *> own; // the list's own buttons, in the order asked for
    QLabel *count = nullptr;  // "lblCount"
    QPushButton *help = nullptr;
    QPushButton *close = nullptr;
};

// Lays a list window out: Body (its grid, or a splitter holding it) takes the
// room above one row of buttons: the list's own (object name and caption) on
// the left, then the count, "&Help" and "&Close" on the right.
TAdminButtonBar LayOutAdminList(QWidget *owner, QWidget *body,
                                std::initializer_list<std::pair<const char *, const char *>> own);

// Opens the grid's list again on the row of Key (a failure is shown as the
// error "in <Reading>"), selects that row and, with Count, shows
// "<count> <Noun>".
void ReloadAdminList(TAdminGrid *grid, const QString &keyField, const QVariant &key, const QString &reading,
                     QLabel *count = nullptr, const QString &noun = {});

// "<count> <noun>", e.g. "5 levels".
QString CountText(int count, const QString &noun);

// Opens the data set again (its transaction restarted, so that it sees what
// others committed) and makes the row of Key current when there is one.
void ReloadAndSelect(db::DataSet &dataSet, const QString &keyField, const QVariant &key);

// Runs a command of a window: a refusal (EPYCException) is shown as the error
// box with its message, a database failure with "An error has occurred in
// <Where>". False when it failed.
bool RunCommand(const QString &where, const std::function<void()> &command);

// The logo of a club or team window, kept in its picture slot.
// Shows it in Label, fitted ("No Logo" when there is none); true when there is one.
bool ShowStoredLogo(db::Connection &connection, const TPictureSlot &slot, QLabel *label);
// "Load Logo": the edit right, then a JPEG file chosen, checked (a corrupt
// file is refused with the standard message) and offered to Preview, which
// may hand back another file to store. True when a logo was stored; a
// failed store throws db::DbError.
bool LoadLogoFromFile(db::Connection &connection, const TPictureSlot &slot,
                      const std::function<bool(const QString &file, QString *accepted)> &preview);
// "Clear Logo": the delete right and the question, then the slot emptied.
// True when it was cleared; a failed store throws db::DbError.
bool ClearStoredLogo(db::Connection &connection, const TPictureSlot &slot);
// "Camera": the edit right; the camera is not built, which is said.
void CameraLogoNotAvailable();

} // namespace pennant::organisation
