/*
 * Cuts a message at its first line starting "SQL:" and trims the rest; a message starting there
 * becomes empty.
 */
#include "core/FailureText.h"

#include <QStringList>

namespace pennant {

QString MessageWithoutStatement(const QString &message)
{
    QStringList kept;
    for (const QString &line : message.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("SQL:")))
            break;
        kept << line;
    }
    return kept.join(QLatin1Char('\n')).trimmed();
}

} // namespace pennant
