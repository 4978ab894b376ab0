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

// The length of the value of the attribute at At. The engine writes a
// value's length in one byte but the value whole: a database path of 256
// bytes or more follows its length taken modulo 256. Where the next type
// byte should be, the path goes on.
qsizetype valueLength(const QByteArray &header, qsizetype at)
{
    qsizetype length = static_cast<unsigned char>(header.at(at + 1));
    if (static_cast<unsigned char>(header.at(at)) == kDatabaseAttribute)
        while (at + 2 + length < header.size()
               && static_cast<unsigned char>(header.at(at + 2 + length)) >= kFirstTextByte)
            length += 256;
    return length;
}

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
        const qsizetype length = valueLength(header, at);
        if (at + 2 + length > header.size())
            return {};
        if (attribute == kFormatAttribute)
            hasFormat = true;
        else if (attribute == kDatabaseAttribute)
            database += header.mid(at + 2, length); // a long path is written in pieces (MendBackupHeader)
        at += 2 + length;
    }
    return {};
}

namespace {

// Where the header's database path lies: its attribute's position, and the
// length of the path (the real one, for a length written modulo 256).
struct PathInHeader
{
    qsizetype at = -1;
    qsizetype length = 0;
};

PathInHeader findDatabasePath(const QByteArray &header)
{
    if (header.isEmpty() || header.at(0) != kHeaderRecord)
        return {};
    qsizetype at = 1;
    while (at + 1 < header.size()) {
        const auto attribute = static_cast<unsigned char>(header.at(at));
        if (attribute == kEndAttribute)
            return {};
        const qsizetype length = valueLength(header, at);
        if (at + 2 + length > header.size())
            return {};
        if (attribute == kDatabaseAttribute)
            return {at, length};
        at += 2 + length;
    }
    return {};
}

} // namespace

HeaderMend MendBackupHeader(const QString &backupFile, const QString &mendedFile)
{
    QFile in(backupFile);
    if (!in.open(QIODevice::ReadOnly))
        return HeaderMend::NotNeeded;
    const QByteArray header = in.read(kHeaderLimit);
    const PathInHeader path = findDatabasePath(header);
    if (path.at < 0 || path.length <= 255)
        return HeaderMend::NotNeeded;
    // The same path in pieces of at most 255 bytes, each an attribute of its
    // own: the engine's restore reads each, and the reader above joins them.
    const QByteArray whole = header.mid(path.at + 2, path.length);
    QByteArray pieces;
    for (qsizetype from = 0; from < whole.size(); from += 255) {
        const QByteArray piece = whole.mid(from, 255);
        pieces += char(kDatabaseAttribute);
        pieces += char(piece.size());
        pieces += piece;
    }
    QFile out(mendedFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return HeaderMend::Failed;
    bool written = out.write(header.left(path.at)) == path.at && out.write(pieces) == pieces.size();
    in.seek(path.at + 2 + path.length);
    while (written && !in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        written = !block.isEmpty() && out.write(block) == block.size();
    }
    written = written && out.flush();
    out.close();
    if (!written || out.error() != QFileDevice::NoError) {
        out.remove();
        return HeaderMend::Failed;
    }
    return HeaderMend::Mended;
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
