#pragma once
// The XML game files of the live-scoring and box-score imports, as files:
// reading one into a document, the missing declaration fix, and appending a
// node in front of one of the closing tags without rewriting the rest.
//
// Everything here is QtCore/QtXml only; nothing touches the database.

#include <QByteArray>
#include <QDateTime>
#include <QDomDocument>
#include <QString>

#include <stdexcept>

namespace pennant::import {

// A game file that cannot be read, or an append that cannot be made. The
// message names the file and, where the parser gives one, the line.
class XmlGameError : public std::runtime_error
{
public:
    explicit XmlGameError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The declaration given to a game file that has none.
inline constexpr char XmlGameDeclaration[] = R"(<?xml version="1.0" encoding="WINDOWS-1252"?>)";

// Bytes with the Windows-1252 declaration as a new first line when their
// first line neither is that declaration nor contains "<?xml version";
// the lines are then ended by CR LF, their bytes otherwise kept (a leading
// byte-order mark stays first). Empty bytes and bytes that already declare
// themselves come back unchanged; Changed tells which.
QByteArray WithXmlDeclaration(const QByteArray &bytes, bool *changed = nullptr);

// The file given the declaration above when it lacks one (written back only
// then). XmlGameError when it cannot be read or written.
void FixXmlDeclaration(const QString &fileName);

// The document of a game file's bytes: decoded by the one UTF-8 /
// Windows-1252 decoder (whatever the declaration says), then parsed.
// XmlGameError "<file>: line L, column C: <reason>" when not well-formed.
QDomDocument ParseXmlGameText(const QByteArray &bytes, const QString &fileName);

// The declaration fix, then the file read and parsed as above.
QDomDocument ReadXmlGameFile(const QString &fileName);

// The declaration fix, then the file's bytes as read (for the readers that
// parse them as they stream). XmlGameError when the file cannot be read or
// the fix cannot be written.
QByteArray ReadXmlGameBytes(const QString &fileName);

// The error of a game file that is not well-formed: "<file>: line L,
// column C: <reason>", "<file>: <reason>" when the parser gives no line.
XmlGameError XmlGameParseError(const QString &fileName, const QString &reason, qint64 line, qint64 column);

// The byte offset in front of the Level-th closing tag counted from the end
// of the bytes, comments, processing instructions and character data
// sections passed over. XmlGameError "Level cannot be found" when another
// tag comes first, "Reverse read past beginning of stream" when the scan
// reaches the start.
qsizetype FindXmlLevelPosition(const QByteArray &bytes, int level);

// Inserts Text (Node's XML text, on one line) in front of the Level-th
// closing tag from the end of the file; level 1 makes it the last child of
// the document element. Every other byte of the file is kept. Nothing is
// written when the position cannot be found or the file not opened
// (XmlGameError).
void XmlAppend(const QString &fileName, const QByteArray &text, int level);
void XmlAppend(const QString &fileName, const QDomNode &node, int level);

// The import stamp: <imported importdate="dd/mm/yyyy hh:nn:ss" importtype="..."/>
// (without importtype when Type is empty).
QByteArray ImportStampText(const QDateTime &when, const QString &type);

} // namespace pennant::import
