#pragma once
// What Services::restore and the restore worker (pennant_restore) say to each
// other.
//
// The worker's arguments: the backup file, the database, then "1" or "0" for
// replace, use all space and verbose, the page size and the user name. The
// password is the first line of its standard input, which then ends. The
// worker writes one line per message on its standard output:
//   "L <text>"                a line of the engine's output
//   "E <gds code> <text>"     the engine's failure (the worker then ends)
//   "OK"                      the restore ran to its end
// each text percent-encoded (UTF-8), so that a line holds no line break.

#include "platform/db/Services.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pennant::db::restoreworker {

inline QStringList arguments(const QString &backupFile, const QString &database, const RestoreOptions &options,
                             const QString &user)
{
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    return {backupFile,           database, flag(options.replace), flag(options.useAllSpace), flag(options.verbose),
            QString::number(options.pageSize), user};
}

struct Request
{
    QString backupFile, database, user;
    RestoreOptions options;
};

// False when Args (without the program's name) are not a worker's.
inline bool readArguments(const QStringList &args, Request *request)
{
    if (args.size() != 7)
        return false;
    bool ok = false;
    request->backupFile = args[0];
    request->database = args[1];
    request->options.replace = args[2] == QLatin1String("1");
    request->options.useAllSpace = args[3] == QLatin1String("1");
    request->options.verbose = args[4] == QLatin1String("1");
    request->options.pageSize = args[5].toInt(&ok);
    request->user = args[6];
    return ok;
}

inline QByteArray encoded(const QString &text)
{
    return text.toUtf8().toPercentEncoding(" ");
}

inline QString decoded(const QByteArray &text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

inline QByteArray lineMessage(const QString &line)
{
    return "L " + encoded(line) + '\n';
}

inline QByteArray failureMessage(long long gdsCode, const QString &message)
{
    return "E " + QByteArray::number(gdsCode) + ' ' + encoded(message) + '\n';
}

inline const QByteArray &endMessage()
{
    static const QByteArray end("OK\n");
    return end;
}

} // namespace pennant::db::restoreworker
