#include "core/ErrorBox.h"

#include "platform/dialogs/Dialogs.h"

namespace pennant {

QString ErrorMessageText(const QString &msg, const QString &where)
{
    if (where.isEmpty())
        return msg;
    return QStringLiteral("An error has occurred in ") + where + QStringLiteral(". The error message was") +
           QLatin1Char('\n') + msg;
}

void ShowErrorMessage(const QString &msg, const QString &where)
{
    ui::dialogs().message(ErrorMessageText(msg, where), ui::Icon::Error);
}

} // namespace pennant
