#pragma once
// A statement whose failure the user has always been shown in words of its
// own (the update error, a failed script statement): the failure raises as a
// refusal with those words, and the command wrapper (RunCommand) shows it in
// its box, once; its icon is CommandFailures::refusalIcon.
//
//     FailureShownAs(UpdateErrorText, [&] { db::inAction(conn, [&](db::Transaction &tr) { ... }); });

#include "core/EPYCException.h"
#include "core/ErrorBox.h"

#include <platform/db/DbError.h>

#include <QString>

namespace pennant {

// Runs Work; a database failure raises as EPYCException(Text(message)).
template <typename Text, typename Work>
auto FailureShownAs(Text &&text, Work &&work)
{
    try {
        return work();
    } catch (const db::DbError &e) {
        throw EPYCException(text(e.message()));
    }
}

// "An error has occurred running the script(<Sql>). The message is <Message>".
inline QString ScriptErrorText(const QString &sql, const QString &message)
{
    return QStringLiteral("An error has occurred running the script(") + sql + QStringLiteral("). The message is ") +
           message;
}

} // namespace pennant
