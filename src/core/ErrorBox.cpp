#include "core/ErrorBox.h"

#include "core/EPYCException.h"

#include "platform/db/DbError.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/StatementText.h"
#include "platform/dialogs/WindowOpening.h"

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

NamedFailure::NamedFailure(const QString &where, const QString &message)
    : std::runtime_error(ErrorMessageText(message, where).toStdString()), where_(where), message_(message)
{
}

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
        throw NamedFailure(failures.where, e.message());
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

bool RunCommand(const CommandFailures &failures, const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const EPYCException &e) {
        ui::dialogs().message(ErrorMessageText(e.message(), {}), failures.refusalIcon);
    } catch (const NamedFailure &e) {
        if (!keptForTheOpening())
            ShowErrorMessage(e.message(), e.where());
    } catch (const db::DbError &e) {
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

} // namespace pennant
