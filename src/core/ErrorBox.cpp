/*
 * Turns failures into texts, boxes and log lines. RunCommand runs a command, sorts what it throws
 * by type and shows it, keeps it for a window that is being opened, or lets it leave, as its
 * CommandFailures says. RethrowNamed makes a like choice without a box, turning the failure into a
 * NamedFailure that a RunCommand further out shows under the Where it carries. The statement in a
 * database message is cut where the text for a box is built, so message() still holds it for the
 * log.
 */
#include "core/ErrorBox.h"

#include "core/EPYCException.h"
#include "core/Logs.h"

#include "platform/db/DbError.h"
#include "platform/db/RecordChangedError.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/StatementText.h"
#include "platform/dialogs/WindowOpening.h"
#include "platform/sys/CrashReport.h"

#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcErrors, "pennant.errors")

namespace pennant {

// A database failure's message names the statement that failed (for the log
// and the developer); the person reading the text gets the engine's words and
// where the work was, never the statement (ui::MessageWithoutStatement).
using ui::MessageWithoutStatement;

QString ErrorMessageText(const QString &msg, const QString &where)
{
    if (where.isEmpty())
        return MessageWithoutStatement(msg);
    return QStringLiteral("An error has occurred in ") + where + QStringLiteral(". The error message was") +
           QLatin1Char('\n') + MessageWithoutStatement(msg);
}

// EPYCException and NamedFailure fill what() with UTF-8, which the last line would misread under
// another local encoding, so the known types are asked for their own message first.
QString FailureMessage(const std::exception &e)
{
    if (const auto *d = dynamic_cast<const db::DbError *>(&e))
        return d->message();
    if (const auto *p = dynamic_cast<const EPYCException *>(&e))
        return p->message();
    if (const auto *n = dynamic_cast<const NamedFailure *>(&e))
        return ErrorMessageText(n->message(), n->where());
    return QString::fromLocal8Bit(e.what());
}

// what() holds the whole sentence with Where, while message_ keeps the bare message, so a box that
// adds Where itself does not name the work twice.
NamedFailure::NamedFailure(const QString &where, const QString &message)
    : std::runtime_error(ErrorMessageText(message, where).toStdString()), where_(where), message_(message)
{
}

NamedFailure::NamedFailure(const QString &where, const db::DbError &failure)
    : NamedFailure(where, failure.message())
{
    // A copy, because the caught exception ends with its handler; copies of this NamedFailure
    // share it.
    databaseFailure_ = std::make_shared<const db::DbError>(failure);
}

// Call it only while a handler is running: the bare throw below raises the current exception again
// to sort it by type, and with none it would end the program. Named failures and refusals are
// caught first because they are std::exceptions too, and the last handler could wrap them. What is
// not a std::exception passes through.
void RethrowNamed(const CommandFailures &failures)
{
    try {
        throw;
    } catch (const NamedFailure &) {
        throw;
    } catch (const EPYCException &) {
        throw;
    } catch (const db::DbError &e) {
        if (failures.shows == CommandShows::Refusals)
            throw;
        throw NamedFailure(failures.where, e);
    } catch (const std::exception &e) {
        if (failures.shows != CommandShows::Everything)
            throw;
        throw NamedFailure(failures.whereForOthers ? failures.where : QString(), FailureMessage(e));
    }
}

void ShowErrorMessage(const QString &msg, const QString &where)
{
    ui::dialogs().message(ErrorMessageText(msg, where), ui::Icon::Error);
}

// The one wrapper that runs a window's command and shows its failures. It
// lives here, beside the refusal it shows, rather than in the form
// foundation: logic throws its refusals (CheckWrite), and the dialogs service
// it shows them through needs no widget.
bool RunCommand(const QString &where, const std::function<void()> &command)
{
    return RunCommand(CommandFailures{.where = where}, command);
}

bool RunCommand(const std::function<void()> &command) { return RunCommand(CommandFailures{}, command); }

namespace {

// A failure met while a command's window opens is kept for the command's
// runner, which shows it once under the command's caption
// (platform/dialogs/WindowOpening.h); a refusal is shown where it happens.
bool keptForTheOpening() { return ui::keepOpeningFailure(std::current_exception()); }

} // namespace

// A refusal is shown on the spot, whatever failures.shows says, and is not offered to
// keptForTheOpening.
bool RunCommand(const CommandFailures &failures, const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const EPYCException &e) {
        ui::dialogs().message(ErrorMessageText(e.message(), {}), failures.refusalIcon);
    } catch (const NamedFailure &e) {
        // A failure kept for the opening gets no box here, but the command still counts as failed
        // and false is returned.
        if (!keptForTheOpening())
            ShowErrorMessage(e.message(), e.where());
    } catch (const db::DbError &e) {
        // This throw leaves RunCommand: the handlers after it belong to the same try and do not
        // see it.
        if (failures.shows == CommandShows::Refusals)
            throw;
        if (!keptForTheOpening())
            ShowErrorMessage(e.message(), failures.where);
    } catch (const std::exception &e) {
        if (failures.shows != CommandShows::Everything)
            throw;
        if (!keptForTheOpening())
            ShowErrorMessage(FailureMessage(e), failures.whereForOthers ? failures.where : QString());
    }
    return false;
}

QString UpdateErrorText(const QString &message)
{
    return QStringLiteral("An error has occurred during the update of your data, the error message is ") +
           MessageWithoutStatement(message);
}

void ShowUpdateError(const QString &message) { ui::dialogs().message(UpdateErrorText(message), ui::Icon::Error); }

void ShowRefusal(const QString &refusal) { ShowErrorMessage(refusal); }

namespace {

// 42S02 and 42S22 are the SQLSTATE forms of the same: table not found, column not found.
bool isMissingObject(const db::DbError &e)
{
    // -204 a table, view or procedure unknown, -205/-206 a column unknown.
    return e.sqlCode() == -204 || e.sqlCode() == -205 || e.sqlCode() == -206 ||
           e.sqlState() == QLatin1String("42S02") || e.sqlState() == QLatin1String("42S22");
}

bool isLostConnection(const db::DbError &e)
{
    switch (e.gdsCode()) {
    case 335544528: // isc_shutdown
    case 335544648: // isc_conn_lost
    case 335544721: // isc_network_error
    case 335544726: // isc_net_read_err
    case 335544727: // isc_net_write_err
    case 335544741: // isc_lost_db_connection
    case 335544856: // isc_att_shutdown
        return true;
    default:
        // SQLSTATE class 08 is the connection exceptions, so this finds losses reported under
        // engine codes that are not listed above.
        return e.sqlState().startsWith(QLatin1String("08"));
    }
}

} // namespace

QString DatabaseFailureReason(const db::DbError &failure)
{
    if (!failure.isFromEngine())
        return {};
    if (isLostConnection(failure))
        return QStringLiteral("The connection to the database was lost.");
    if (isMissingObject(failure))
        return QStringLiteral("The database lacks a table or column that this version of the program reads; it may "
                              "belong to another version of the program.");
    // The tests run in order and the first match gives the sentence. Class 22 is the data
    // exceptions: a division by zero, 22012, ends here.
    if (failure.sqlState().startsWith(QLatin1String("22")) || failure.sqlCode() == -802)
        return QStringLiteral("A value stored in the database cannot be worked out (a division by zero, or a number or "
                              "text too large for its column).");
    if (db::isConcurrentChange(failure.gdsCode()) || failure.sqlState() == QLatin1String("40001"))
        return QStringLiteral("Another user is changing the same data; please try again shortly.");
    if (failure.sqlCode() == -551 || failure.sqlState() == QLatin1String("28000"))
        return QStringLiteral("The database refused the program access to it.");
    return {};
}

void LogFailure(const QString &where, const QString &message)
{
    // Line breaks become " | " so that one failure stays one line of the log: "a\nSQL: b" is
    // written as "a | SQL: b".
    const QString line = (where.isEmpty() ? QString() : where + QStringLiteral(": ")) +
                         QString(message).replace(QLatin1Char('\n'), QStringLiteral(" | "));
    qCWarning(lcErrors).noquote() << line;
    const sys::CrashReporter *reporter = sys::CrashReporter::instance();
    if (!reporter || reporter->folder().isEmpty())
        return;
    // Failing to write the file must not replace the failure being logged, so it ends here as a
    // warning.
    try {
        QDir().mkpath(reporter->folder());
        AppendToLog(QDir(reporter->folder()).filePath(QStringLiteral("Errors.txt")), line, true);
    } catch (const std::exception &e) {
        qCWarning(lcErrors).noquote() << "The error log was not written:" << e.what();
    }
}

// Builds the text and writes no log itself: its last sentence holds when the caller also passes
// the failure to LogFailure. A named work wins over Caption and windowShown.
QString OpeningFailureText(const QString &caption, const QString &work, const db::DbError &failure, bool windowShown)
{
    QString text;
    if (!work.isEmpty())
        text = QStringLiteral("An error has occurred in %1.").arg(work);
    else if (windowShown)
        text = QStringLiteral("%1 could not finish: its data could not be read from or written to the database.")
                   .arg(caption);
    else
        text = QStringLiteral("%1 could not be opened: its data could not be read from the database.").arg(caption);
    if (const QString reason = DatabaseFailureReason(failure); !reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    return text + QStringLiteral("\nThe database's own report was written to the error log.");
}

} // namespace pennant
