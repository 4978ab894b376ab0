/*
 * Turns the program's argument strings into one TCommandLine record, and the same strings into a
 * line fit for a log. Each argument runs through the whole chain of tests, and a repeated switch
 * overwrites its earlier value. Matching is done on a lowercased copy while values are cut from
 * the original, so "/U=Anna" gives "Anna".
 */
#include "core/CommandLine.h"

#include <QRegularExpression>

namespace pennant {

namespace {
// Splits at the first '=' only, so a folder such as "/reportdir=/data/a=b" keeps its own '=' and
// gives "/data/a=b".
QString afterFirstEquals(const QString &arg)
{
    const int i = arg.indexOf(QLatin1Char('='));
    return i < 0 ? QString() : arg.mid(i + 1).trimmed();
}
} // namespace

TCommandLine ParseCommandLine(const QStringList &arguments)
{
    TCommandLine c;
    static const QRegularExpression language(QStringLiteral("^[A-Za-z]{2}(_[A-Za-z]{2})?$"));
    for (const QString &arg : arguments) {
        const QString lower = arg.toLower();
        auto begins = [&](const char *sw) { return lower.startsWith(QLatin1String(sw)); };
        auto contains = [&](const char *sw) { return lower.contains(QLatin1String(sw)); };
        auto rest = [&](const char *sw) { return arg.mid(int(qstrlen(sw))).trimmed(); };
        if (begins("/u="))
            c.CommandLineUser = rest("/u=");
        if (begins("/p="))
            c.CommandLinePassword = rest("/p=");
        if (lower == QLatin1String("/login=system")) {
            c.CredentialsFileName = QStringLiteral("pennantry.ini");
            c.UseAdminCredentials = true;
        }
        if (begins("/beta"))
            c.BetaSwitch = true;
        if (begins("/nobeta"))
            c.NoBetaSwitch = true;
        if (contains("/clientid="))
            c.ClientID = afterFirstEquals(arg);
        // The slash belongs to the match: "/customreportdir=" does not contain "/reportdir=", so
        // it leaves ReportDir alone.
        if (contains("/reportdir="))
            c.ReportDir = afterFirstEquals(arg);
        if (contains("/customreportdir="))
            c.CustomReportDir = afterFirstEquals(arg);
        // The size test guards at(3), as a bare "/b=" has three characters. A later "/b=n" sets
        // the flag back to false.
        if (begins("/b="))
            c.ForceUpgrade = arg.size() >= 4 && QStringLiteral("TYty").contains(arg.at(3));
        if (begins("/testmode"))
            c.TestMode = true;
        if (begins("/db="))
            c.CommandLineDBName = rest("/db=");
        if (begins("/odbc="))
            c.OdbcDataSourceName = rest("/odbc=");
        if (lower == QLatin1String("/hm") || lower == QLatin1String("-hm"))
            c.MemoryDisplay = true;
        // Unlike the switches, the first language argument wins.
        if (c.LanguageCode.isEmpty() && language.match(arg).hasMatch())
            c.LanguageCode = arg;
    }
    return c;
}

QString DescribeCommandLine(const QStringList &arguments)
{
    QStringList shown;
    for (const QString &arg : arguments)
        shown << (arg.toLower().startsWith(QLatin1String("/p=")) ? QStringLiteral("/p=*****") : arg);
    return shown.join(QLatin1Char(' '));
}

} // namespace pennant
