#include "sync/OnlineResults.h"

#include "core/TextDecoding.h"
#include "core/UploaderSecrets.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>
#include <limits>

namespace pennant::sync {

// ------------------------------------------------------------------ download

QByteArray OnlineResultsRequestBody(const QString &userName, const QString &password)
{
    return (QStringLiteral("\nUsername:") + userName + QStringLiteral("\nPassword:") + password).toUtf8();
}

namespace {

QStringList replyLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void status(UploaderStatusSink *sink, bool span, bool icon, const QString &text)
{
    if (sink)
        sink->AddStatusLine(span, icon, text);
}

} // namespace

bool DownloadOnlineResults(const OLRProfileRecord &profile, QStringList &reply, const net::HttpProxy &proxy,
                           UploaderStatusSink *statusSink, const net::HttpOptions &options)
{
    net::HttpPost request;
    request.contentType = OnlineResultsContentType;
    request.body = OnlineResultsRequestBody(profile.UserName, profile.Password);
    request.proxy = proxy;
    request.maxAuthRetries = OnlineResultsAuthRetries;
    status(statusSink, true, false, QStringLiteral("Connecting to Kestrelby..."));
    status(statusSink, false, true, QStringLiteral("Data uploaded"));

    QByteArray body;
    const net::TransferResult result = net::post(profile.URL, request, &body, options);
    if (!result.ok) {
        QString message = result.error;
        if (!profile.Password.isEmpty())
            message.replace(profile.Password, QStringLiteral("****"));
        reply << QString() << OnlineResultsConnectError << message;
        return false;
    }
    const QString text = DecodeText(body);
    reply = replyLines(text);
    if (text.contains(OnlineResultsEndMarker)) {
        status(statusSink, true, false, QStringLiteral("Online Results file has been downloaded.."));
        return true;
    }
    status(statusSink, true, false, QStringLiteral("Unable to download Online Results file.."));
    return false;
}

namespace {

void readProfile3(db::Connection &connection, OLRProfileRecord &record)
{
    record.URL.clear();
    record.UserName.clear();
    {
        db::Transaction tr(connection, db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, QStringLiteral("Select UploaderAddress, KBYUserName from KBYUploaderProfiles where ProfileID=:PID"));
        q.setParam(QStringLiteral("PID"), OnlineResultsProfileId);
        q.open();
        if (!q.eof()) {
            record.URL = q.asString(0).trimmed();
            record.UserName = q.asString(1).trimmed();
        }
        q.close();
        tr.commit();
    }
    record.Password = ReadUploaderCredentials(connection, OnlineResultsProfileId, false).Password;
}

bool saveLines(const QString &fileName, const QStringList &lines)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString &line : lines)
        file.write((line + QStringLiteral("\r\n")).toUtf8());
    return file.commit();
}

} // namespace

bool FetchOnlineResultsFile(db::Connection &connection, const QString &fileName, const OnlineFetchHooks &hooks)
{
    OLRProfileRecord &profile = OLRProfile();
    readProfile3(connection, profile);
    while (profile.URL.isEmpty() || profile.UserName.isEmpty() || profile.Password.isEmpty()) {
        if (!ui::dialogs().confirm(QStringLiteral("You must enter the username,password and URL details for Online "
                                                  "Results file download. Would you like to set this up now?"),
                                   ui::Icon::Warning))
            return false;
        if (!hooks.setup)
            return false; // nothing to set it up with
        hooks.setup(OnlineResultsProfileId);
        readProfile3(connection, profile);
    }
    QStringList reply;
    if (DownloadOnlineResults(profile, reply, hooks.proxy, hooks.status, hooks.http)) {
        if (saveLines(fileName, reply))
            return true;
        ui::dialogs().message(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(fileName)),
                              ui::Icon::Error);
    } else if (!reply.join(QLatin1Char('\n')).contains(OnlineResultsConnectError)) {
        ui::dialogs().message(QStringLiteral("There appears to be no online results data available at the moment"),
                              ui::Icon::Warning);
    } else {
        ui::dialogs().message(reply.join(QLatin1Char('\n')), ui::Icon::Error);
    }
    if (hooks.stopped)
        hooks.stopped();
    return false;
}

// ------------------------------------------------------------------ reading

QStringList SectionLines(const QStringList &fileLines, const QString &name)
{
    const QString start = QStringLiteral("###") + name + QStringLiteral("_START###");
    const QString end = QStringLiteral("###") + name + QStringLiteral("_END###");
    qsizetype first = -1;
    for (qsizetype i = 0; i < fileLines.size(); ++i)
        if (fileLines.at(i).contains(start)) {
            first = i + 1;
            break;
        }
    if (first < 0)
        return {};
    for (qsizetype i = first; i < fileLines.size(); ++i)
        if (fileLines.at(i).contains(end))
            return fileLines.mid(first, i - first);
    return {};
}

QString ExtractFileSection(const QStringList &fileLines, const QString &name)
{
    QString out;
    for (const QString &line : SectionLines(fileLines, name))
        out += line + QStringLiteral("\r\n");
    return out;
}

QStringList SplitSectionText(const QString &text)
{
    return replyLines(text);
}

OnlineLine::OnlineLine(const QString &line, Split split)
{
    fields_ = line.split(QLatin1Char('\t'));
    // Only a field that a TAB follows counts: the text after the last TAB does not.
    if (split == Split::TabAfterField)
        fields_.removeLast();
}

QString OnlineLine::text(int index) const
{
    return index >= 0 && index < fields_.size() ? fields_.at(index) : QString();
}

int OnlineLine::whole(int index, bool *ok) const
{
    bool good = false;
    const qlonglong v = text(index).trimmed().toLongLong(&good);
    good = good && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    if (ok)
        *ok = good;
    return good ? int(v) : 0;
}

qint64 OnlineLine::id(int index) const
{
    bool ok = false;
    const qint64 v = text(index).trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

double OnlineLine::decimal(int index) const
{
    const QString t = text(index).trimmed();
    bool ok = false;
    double v = QLocale::system().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

int OnlineProgressPercent(int line, int lines)
{
    if (lines <= 0)
        return 0;
    const qint64 n = qint64(line) * 100;
    qint64 q = n / lines;
    const qint64 r2 = (n % lines) * 2;
    if (r2 > lines || (r2 == lines && (q % 2) == 1))
        ++q;
    return int(q);
}

namespace {

QString clockText(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString OnlineSectionProgressText(const QString &section, int line, int lines, qint64 elapsedMs)
{
    // The spacing around the two times differs by section.
    struct Spacing {
        QString before, afterElapsed, between, afterRemaining;
    };
    Spacing s{QStringLiteral(" "), QStringLiteral(": "), QStringLiteral("  "), QStringLiteral(": ")};
    if (section == QLatin1String("SELECTED_PLAYERS"))
        s.between = QStringLiteral(" ");
    else if (section == QLatin1String("DETAILED_PLAYERS") || section == QLatin1String("FINAL_INNING"))
        s.before.clear();
    else if (section == QLatin1String("PLAYER_ROLES")) {
        s.before.clear();
        s.afterElapsed.clear();
    }
    const qint64 remaining = line > 0 ? (qint64(lines) - line) * elapsedMs / line : 0;
    return QStringLiteral("  %1%  %2 of %3").arg(OnlineProgressPercent(line, lines)).arg(line).arg(lines) +
           QStringLiteral("\r\n") + s.before + QStringLiteral("Elapsed Time") + s.afterElapsed +
           clockText(elapsedMs) + s.between + QStringLiteral("Time Remaining") + s.afterRemaining +
           clockText(remaining);
}

// ------------------------------------------------------------------ archive

QString NextProcessedFileName(const QString &folder, const QDate &day)
{
    const QString date = day.toString(QStringLiteral("dd-MM-yyyy"));
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString path = dir.filePath(QStringLiteral("%1(%2)OnlineResults.txt").arg(date).arg(n));
        if (!QFile::exists(path))
            return path;
    }
}

} // namespace pennant::sync
