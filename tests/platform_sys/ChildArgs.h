#pragma once
// A real child program for process tests: /bin/sh writes each argument it
// receives, NUL-terminated, into a file, so a test sees exactly what arrived.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace pennant::test {

// "sh" arguments that make the shell write its remaining arguments to OutFile.
inline QStringList echoArgsScript(const QString &outFile)
{
    return {"-c", "out=\"$1\"; shift; for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out\"", "sh", outFile};
}

inline QStringList readArgs(const QString &outFile)
{
    QFile f(outFile);
    if (!f.open(QIODevice::ReadOnly))
        return {"<no output file>"};
    QStringList args;
    const QList<QByteArray> parts = f.readAll().split('\0');
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        args << QString::fromUtf8(parts.at(i));
    return args;
}

} // namespace pennant::test
