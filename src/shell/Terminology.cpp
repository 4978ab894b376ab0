/*
 * Replaces terms in a text by "from=to" lines, and installs this as the UI library's text hook.
 */
#include "shell/Terminology.h"

#include <platform/ui/Hooks.h>

namespace pennant {

QString ApplyTerminology(const QString &text, const QStringList &terminologyList)
{
    QString result = text;
    // Lines work on the result so far: "Club=Team" followed by "Team=Side" turns Club into Side.
    for (const QString &line : terminologyList) {
        const int eq = line.indexOf(QLatin1Char('='));
        // Skips lines without '=' or with nothing before it.
        if (eq <= 0)
            continue;
        const QString from = line.left(eq);
        if (result.contains(from, Qt::CaseSensitive))
            result.replace(from, line.mid(eq + 1), Qt::CaseSensitive);
    }
    return result;
}

QStringList &TerminologyList()
{
    static QStringList list;
    return list;
}

QString ApplyTerminology(const QString &text) { return ApplyTerminology(text, TerminologyList()); }

void InstallTerminology(const QStringList &lines)
{
    TerminologyList() = lines;
    // The list is read at each call, so later changes to it apply without reinstalling.
    ui::setTerminologyHook([](const QString &text) { return ApplyTerminology(text); });
}

} // namespace pennant
