#pragma once
// The string-list container of "config.sll": a signature, a count, the item
// positions and the items (flags, name, identifier, text), little-endian.
// The reader accepts any bytes and refuses what is not a whole container with
// a message that says what and where.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace pennant {

// One item of the container.
struct TSllItem {
    QString Name;
    qint32 Identifier = 0;
    bool Compressed = false; // its text is stored compressed (not read)
    QByteArray Text;
};

// Reads every item of a container. Throws EPYCException naming the fault and
// its byte offset for a wrong signature, a negative or impossible count, or an
// item that runs past the end of the data. Reading stops at the first
// compressed item (its layout is not read), which is the last one returned.
QList<TSllItem> ReadSllContainer(const QByteArray &bytes);

// Writes a container of Items (used by the tests and tools that prepare an
// edition). Compressed items are written with only their flag and name.
QByteArray WriteSllContainer(const QList<TSllItem> &items);

// The text of the first item named ClientId (case-sensitive), decoded from
// UTF-8 or Windows-1252; nothing when there is no such item. An item of that
// name whose text is compressed is refused (EPYCException) by name.
std::optional<QString> ClientTextFromContainer(const QByteArray &bytes, const QString &clientId);

// Text from outside in UTF-8 or Windows-1252.
QString DecodeConfigText(const QByteArray &bytes);

} // namespace pennant
