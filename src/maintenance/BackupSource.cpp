#include "maintenance/BackupSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace pennant::maintenance {

namespace {

// The header's layout: a record type byte (0, the backup program's record),
// then attributes, each a type byte, a length byte and that many bytes, up to
// the end attribute (0).
constexpr char kHeaderRecord = 0;
constexpr unsigned char kEndAttribute = 0;
constexpr unsigned char kFormatAttribute = 2;   // the backup format's number
constexpr unsigned char kDatabaseAttribute = 7; // the database backed up
constexpr qint64 kHeaderLimit = 16384;           // far more than a header with the longest path
// The byte after an attribute's value is the next attribute's type, always
// below this; a path's own bytes never are.
constexpr unsigned char kFirstTextByte = 0x20;

} // namespace

QString NormalDatabasePath(const QString &path)
{
    QString p = QDir::cleanPath(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/"));
    if (drive.match(p).hasMatch())
        p = p.toLower();
    return p;
}

QString BackupSourceDatabase(const QString &backupFile)
{
    QFile file(backupFile);
    if (backupFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = file.read(kHeaderLimit);
    if (header.isEmpty() || header.at(0) != kHeaderRecord)
        return {};
    bool hasFormat = false;
    QByteArray database;
    qsizetype at = 1;
    while (at + 1 < header.size()) {
        const auto attribute = static_cast<unsigned char>(header.at(at));
        if (attribute == kEndAttribute)
            return hasFormat ? QString::fromUtf8(database) : QString();
        qsizetype length = static_cast<unsigned char>(header.at(at + 1));
        // The engine writes a value's length in one byte but the value whole:
        // a database path of 256 bytes or more follows its length taken
        // modulo 256. Where the next type byte should be, the path goes on.
        if (attribute == kDatabaseAttribute)
            while (at + 2 + length < header.size()
                   && static_cast<unsigned char>(header.at(at + 2 + length)) >= kFirstTextByte)
                length += 256;
        if (at + 2 + length > header.size())
            return {};
        if (attribute == kFormatAttribute)
            hasFormat = true;
        else if (attribute == kDatabaseAttribute)
            database = header.mid(at + 2, length);
        at += 2 + length;
    }
    return {};
}

bool SameDatabaseFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (NormalDatabasePath(a) == NormalDatabasePath(b))
        return true;
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

} // namespace pennant::maintenance
