#pragma once
// The export files the tests read: courtdump's golden box score of the
// exporters' sample game (key-carrying), and the same game in the name-keyed
// layout (the keys, the empty lines and the closing lines taken out).
#include <QByteArray>
#include <QFile>
#include <QList>
#include "BuildPaths.h"

namespace pennant::testing {

inline QByteArray CourtdumpSample()
{
    QFile f(QStringLiteral(EXPORTERS_GOLDEN_DIR "/courtdump_boxscore.exp"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

inline QByteArray NameKeyedSample()
{
    QByteArray out;
    for (const QByteArray &raw : CourtdumpSample().split('\n')) {
        const QByteArray line = raw.trimmed();
        QList<QByteArray> f = line.split(',');
        if (f.size() < 6)
            continue;  // empty and closing lines
        f.removeAt(2);
        out += f.join(',') + "\r\n";
    }
    return out;
}

} // namespace pennant::testing
