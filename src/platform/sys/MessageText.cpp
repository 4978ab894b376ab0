#include "platform/sys/MessageText.h"

namespace pennant::sys {

QString fillPlaces(const QString &pattern, const QStringList &values)
{
    QString out;
    qsizetype from = 0;
    int next = 0;
    for (;;) {
        const qsizetype at = pattern.indexOf(QLatin1String("%s"), from);
        if (at < 0 || next >= values.size())
            break;
        out += pattern.mid(from, at - from) + values.at(next++);
        from = at + 2;
    }
    return out + pattern.mid(from);
}

} // namespace pennant::sys
