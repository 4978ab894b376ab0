/*
 * Turns a command line into the updater's arguments. A raw line goes through splitCommandLine and
 * an already split one through normaliseArguments; the resulting list is then read by position, or
 * searched for a language code.
 */
#include "updater/CommandLine.h"

#include <QLocale>
#include <QRegularExpression>

namespace pennant::updater {

QStringList splitCommandLine(const QString &commandLine)
{
    QStringList out;
    const QString &s = commandLine;
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto isBlank = [&](qsizetype at) { return s.at(at).unicode() <= u' '; };
    while (i < n) {
        while (i < n && isBlank(i))
            ++i;
        if (i >= n)
            break;
        while (i + 1 < n && s.at(i) == u'"' && s.at(i + 1) == u'"')
            i += 2;
        if (i >= n || isBlank(i))
            continue; // an empty quoted argument does not count
        QString arg;
        bool quoted = false;
        for (; i < n; ++i) {
            const QChar c = s.at(i);
            if (c == u'"') {
                quoted = !quoted;
                continue;
            }
            if (!quoted && c.unicode() <= u' ')
                break;
            arg.append(c);
        }
        out.append(arg.left(kMaxArgumentLength));
    }
    return out;
}

QStringList normaliseArguments(const QStringList &arguments)
{
    QStringList out;
    for (const QString &a : arguments)
        if (!a.isEmpty())
            out.append(a.left(kMaxArgumentLength));
    return out;
}

UpdaterArguments readArguments(const QStringList &arguments)
{
    auto at = [&](int i) { return i < arguments.size() ? arguments.at(i) : QString(); };
    UpdaterArguments a;
    a.processIdText = at(0);
    // At most 18 digits keeps the number within qint64. The text "0" matches but leaves processId
    // unset.
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,18}$"));
    if (decimal.match(a.processIdText).hasMatch()) {
        const qint64 pid = a.processIdText.toLongLong();
        if (pid > 0)
            a.processId = pid;
    }
    a.archiveList = at(1);
    const QString target = at(2);
    const qsizetype cut = std::max(target.lastIndexOf(u'/'), target.lastIndexOf(u'\\')) + 1;
    a.targetFolder = target.left(cut);
    a.installName = target.mid(cut);
    a.applicationName = at(3);
    a.pictureFile = at(4);
    a.program = at(5);
    a.programArgument = at(6);
    return a;
}

QString pickResourceLocale(const QStringList &arguments)
{
    static const QRegularExpression code(QStringLiteral("^[a-z]{2}(_[a-z]{2})?$"));
    for (const QString &arg : arguments) {
        if (arg.startsWith(u'/') || arg.startsWith(u'-'))
            continue;
        const QString lower = arg.toLower();
        if (!code.match(lower).hasMatch())
            continue;
        // QLocale falls back to the C locale for a code it does not know, so two letters that
        // merely look like a language are passed over.
        const QLocale locale(lower);
        if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage)
            return lower;
    }
    return {};
}

} // namespace pennant::updater
