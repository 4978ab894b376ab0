#pragma once
// The standard error box that every database failure ends in.

#include "platform/db/DbError.h"
#include "platform/db/Statements.h"
#include "platform/dialogs/Dialogs.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

namespace pennant {

// With Where not empty shows "An error has occurred in " + Where + ". The
// error message was", a line break, then Msg; with Where empty Msg alone.
// The text passes through the terminology; error icon, one OK button; returns
// when the user has closed the box. The statement a database failure's message
// ends in ("\nSQL: ...") is not shown.
void ShowErrorMessage(const QString &msg, const QString &where = {});

// The text ShowErrorMessage shows (before terminology).
QString ErrorMessageText(const QString &msg, const QString &where);

// The text to show for a failure caught as std::exception: the message of a
// refusal or a database error, otherwise what() in the local encoding.
QString FailureMessage(const std::exception &e);

// Which failures of a command RunCommand shows; the others leave the command
// (and end in the application's box for what escapes an event handler).
enum class CommandShows {
    Refusals,            // EPYCException alone
    RefusalsAndDatabase, // and db::DbError
    Everything,          // and any other std::exception, by FailureMessage
};

// How RunCommand shows a command's failures. With designated initializers:
// RunCommand({.where = "updating match data", .shows = CommandShows::Everything}, ...).
struct CommandFailures {
    // Names the work in the error "in <Where>" of a database failure; empty:
    // the message alone.
    QString where{};
    CommandShows shows = CommandShows::RefusalsAndDatabase;
    // With Everything: any other failure is named with Where too.
    bool whereForOthers = false;
    // The icon of a refusal's box.
    ui::Icon refusalIcon = ui::Icon::Error;
};

// Every failure of a command shown as the error "in <Where>": a refusal in its
// own words, a database or any other failure naming the work.
inline CommandFailures EveryFailureIn(const QString &where)
{
    return {.where = where, .shows = CommandShows::Everything, .whereForOthers = true};
}

// A failure that the logic which met it has already named: every RunCommand
// it reaches shows it as the error "in <Where>" (Where empty: the message
// alone), whatever that RunCommand's own Where. Logic throws it where only
// it knows what the work was ("deleting round 3"); the window that called it
// still shows the box.
class NamedFailure : public std::runtime_error {
public:
    NamedFailure(const QString &where, const QString &message);
    // The same for a database failure, which it keeps (databaseFailure()).
    NamedFailure(const QString &where, const db::DbError &failure);
    QString where() const { return where_; }
    QString message() const { return message_; }
    // The database failure it names; null when it is another kind.
    const db::DbError *databaseFailure() const { return databaseFailure_.get(); }

private:
    QString where_, message_;
    std::shared_ptr<const db::DbError> databaseFailure_;
};

// Rethrows the failure Failures would show as a NamedFailure naming its
// Where (a refusal and the failures it would not show leave as they are).
[[noreturn]] void RethrowNamed(const CommandFailures &failures);

// Runs Work (logic, no box): its failures leave as RunCommand(Failures)
// would show them, named NamedFailures that the window's RunCommand shows.
template <typename Work>
decltype(auto) NamingFailures(const CommandFailures &failures, Work &&work)
{
    try {
        return std::forward<Work>(work)();
    } catch (...) {
        RethrowNamed(failures);
    }
}
template <typename Work>
decltype(auto) NamingFailures(const QString &where, Work &&work)
{
    return NamingFailures(CommandFailures{.where = where}, std::forward<Work>(work));
}

// The same as one action in a transaction of its own (db::inAction): Work(tr)
// commits once when it returns and keeps nothing when it throws.
template <typename Work>
decltype(auto) NamedAction(const CommandFailures &failures, db::Connection &conn, Work &&work)
{
    return NamingFailures(failures, [&]() -> decltype(auto) { return db::inAction(conn, work); });
}
template <typename Work>
decltype(auto) NamedAction(const QString &where, db::Connection &conn, Work &&work)
{
    return NamedAction(CommandFailures{.where = where}, conn, std::forward<Work>(work));
}

// Runs a command of a window: a refusal (EPYCException) is shown as the error
// box with its message, a database failure as the error "in <Where>". False
// when it failed.
bool RunCommand(const QString &where, const std::function<void()> &command);
// The same with no Where: a database failure shows its message alone.
bool RunCommand(const std::function<void()> &command);
// The same, showing the failures Failures names.
bool RunCommand(const CommandFailures &failures, const std::function<void()> &command);

// A window's action that writes: Work(tr) runs in a transaction of its own
// that commits once when it returns (db::inAction) and keeps nothing when it
// throws; the failure is shown as RunCommand shows it. False when it failed.
//
//     if (!RunAction("saving the grade", conn, [&](db::Transaction &tr) { SaveGrade(tr, grade); }))
//         return;
template <typename Work>
bool RunAction(const CommandFailures &failures, db::Connection &conn, Work &&work)
{
    return RunCommand(failures, [&] { db::inAction(conn, work); });
}
template <typename Work>
bool RunAction(const QString &where, db::Connection &conn, Work &&work)
{
    return RunAction(CommandFailures{.where = where}, conn, std::forward<Work>(work));
}
template <typename Work>
bool RunAction(db::Connection &conn, Work &&work)
{
    return RunAction(CommandFailures{}, conn, std::forward<Work>(work));
}

// "An error has occurred during the update of your data, the error message
// is <Message>": the text, and the error box showing it.
QString UpdateErrorText(const QString &message);
void ShowUpdateError(const QString &message);

// Shows a refusal as every refusal is shown.
void ShowRefusal(const QString &refusal);

// A database failure in plain words, one sentence on what went wrong (a
// table or column the program reads is missing, a stored value cannot be
// worked out, the connection was lost, another user holds the data, access
// was refused); empty when the engine's report tells none of these. Never
// the engine's own text.
QString DatabaseFailureReason(const db::DbError &failure);

// Keeps a failure's whole text (the engine's words and the statement) in the
// program's log: the "pennant.errors" log category, and, when the program's
// crash reporter has a folder ("Error Logs" of the user's data folder), one
// dated line in "Errors.txt" there. Where names the work or the window. A log
// that cannot be written is reported in the log category alone.
void LogFailure(const QString &where, const QString &message);

// The box of a command whose window failed to open, or whose work failed
// after it, on a database failure: what could not be done in plain words,
// the reason (DatabaseFailureReason) and where the engine's words went, which
// LogFailure keeps. Caption: the command's (the window's); Work: the work the
// logic named, if any (then the box names it instead); WindowShown: the
// window had opened before the failure.
QString OpeningFailureText(const QString &caption, const QString &work, const db::DbError &failure,
                           bool windowShown);

// Runs Work, a run that goes on past what it refuses and gathers those
// refusals in Refusals (a run's own list, read when Work ends), then shows
// each refusal, however Work ended: returned or raised.
template <typename Work>
void RunShowingRefusals(const QStringList &refusals, Work &&work)
{
    const auto showRefusals = [&refusals] {
        for (const QString &refusal : refusals)
            ShowRefusal(refusal);
    };
    try {
        std::forward<Work>(work)();
    } catch (...) {
        showRefusals();
        throw;
    }
    showRefusals();
}

} // namespace pennant
