/*
 * Swaps words in both directions through one substitution routine and keeps the program-wide list
 * that the one-argument forms and the dialog hook use.
 */
#include "core/Terminology.h"

#include <platform/dialogs/Hooks.h>

namespace pennant {

namespace {

// Replaces, line by line in list order, every case-sensitive occurrence of one
// side of a "from=to" line by the other side.
QString substitute(const QString &text, const QStringList &terminologyList, bool revert)
{
    QString result = text;
    for (const QString &line : terminologyList) {
        const int eq = line.indexOf(QLatin1Char('='));
        // Covers both a missing '=' (-1) and an empty left side (0).
        if (eq <= 0)
            continue;
        // Only the first '=' separates: "a=b=c" replaces "a" by "b=c".
        const QString from = line.left(eq), to = line.mid(eq + 1);
        const QString &find = revert ? to : from;
        // An empty right side deletes the word when applied and is skipped when reverting, as
        // there is nothing to search for.
        if (!find.isEmpty() && result.contains(find, Qt::CaseSensitive))
            result.replace(find, revert ? from : to, Qt::CaseSensitive);
    }
    return result;
}

} // namespace

QString ApplyTerminology(const QString &text, const QStringList &terminologyList)
{
    return substitute(text, terminologyList, false);
}

QString RevertTerminology(const QString &text, const QStringList &terminologyList)
{
    return substitute(text, terminologyList, true);
}

QStringList &TerminologyList()
{
    static QStringList list;
    return list;
}

QString ApplyTerminology(const QString &text) { return ApplyTerminology(text, TerminologyList()); }
QString RevertTerminology(const QString &text) { return RevertTerminology(text, TerminologyList()); }

void InstallTerminology(const QStringList &lines)
{
    TerminologyList() = lines;
    // The hook looks the list up at each call, so later changes to TerminologyList() take effect
    // without reinstalling.
    ui::setTerminologyHook([](const QString &text) { return ApplyTerminology(text); });
}

} // namespace pennant
