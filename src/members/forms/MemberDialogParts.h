#pragma once
// What the member record dialogs share: the row of OK, Cancel and Help
// buttons, and the box that shows a refusal or a database failure.

#include "core/ErrorBox.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace pennant {

namespace db {
class DataSet;
class Transaction;
}

struct DialogButtons {
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *help = nullptr;
};
// "OK" (the default button) , "Cancel" and "Help" at the right of a new row
// at the end of Layout; OK and Cancel run the handlers given.
DialogButtons AddDialogButtons(QWidget *dialog, QBoxLayout *layout, const std::function<void()> &onOk,
                               const std::function<void()> &onCancel);

// True while the data set inserts or edits a row.
bool IsEditing(const db::DataSet &ds);
// Throws away the row being inserted or edited, if any; never throws.
void CancelEditing(db::DataSet &ds) noexcept;

// A modal pick over the first column of a select (no parameters): the
// chosen text, or nothing when cancelled or there were no rows.
std::optional<QString> PickName(db::Transaction &tr, const QString &sql, const QString &caption,
                                const QString &prompt);

} // namespace pennant
