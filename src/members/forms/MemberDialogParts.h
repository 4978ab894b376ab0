#pragma once
// What the member record dialogs share: the row of OK, Cancel and Help
// buttons, and the box that shows a refusal or a database failure.

#include <QString>

#include <exception>
#include <optional>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace pennant {

namespace db {
class Transaction;
}

struct DialogButtons {
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *help = nullptr;
};
// "OK", "Cancel" and "Help" at the right of a new row at the end of Layout.
DialogButtons AddDialogButtons(QWidget *dialog, QBoxLayout *layout);

// A refusal (EPYCException) shows its message alone; a database error the
// standard error box with Where.
void ShowDialogFailure(const std::exception &e, const QString &where);

// The current codes of a code type with their names in the interface
// language (the base name where that is empty), in name order: columns
// UNIQUEID and DISPLAYNAME, parameter TYPE.
QString CodeChoicesSql();

// A modal pick over the first column of a select (no parameters): the
// chosen text, or nothing when cancelled or there were no rows.
std::optional<QString> PickName(db::Transaction &tr, const QString &sql, const QString &caption,
                                const QString &prompt);

} // namespace pennant
