/*
 * Appends single lines to text logs. The two public functions only compose the line and its stamp;
 * appendLine does the file work and turns a failed open, write or flush into EInOutError.
 */
#include "core/Logs.h"

#include "platform/sys/Errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace pennant {

namespace {

void appendLine(const QString &fileName, const QString &line)
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw EInOutError(QStringLiteral("Cannot open the log file %1: %2")
                              .arg(QDir::toNativeSeparators(fileName), f.errorString()));
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    // write() returns bytes, hence the comparison with the encoded size. QFile buffers, so a full
    // disk may show only at the flush.
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw EInOutError(QStringLiteral("Cannot write to the log file %1: %2")
                              .arg(QDir::toNativeSeparators(fileName), f.errorString()));
    f.close();
}

} // namespace

void AppendToLog(const QString &fileName, const QString &line, bool stamp)
{
    if (stamp)
        appendLine(fileName,
                   QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QLatin1Char(' ') + line);
    else
        appendLine(fileName, line);
}

void AppendStampedLogLine(const QString &fileName, const QString &text)
{
    // Read once, so time and date cannot fall on different sides of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    appendLine(fileName, now.toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(' ') +
                             now.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + text);
}

} // namespace pennant
