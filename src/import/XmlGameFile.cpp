/*
 * Reads XML game files and inserts text near their end by patching bytes instead of saving a
 * document. Reading goes through ReadWithXmlDeclaration, which may first rewrite the file on disk,
 * so even a read can need write access. Appending leaves the declaration alone:
 * FindXmlLevelPosition scans the raw bytes backwards for the place, and XmlAppend writes from
 * there to the end under a lock file. File errors are raised as XmlGameError with the path in the
 * platform's own form.
 */
#include "import/XmlGameFile.h"

#include "core/TextDecoding.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>
#include <QTextStream>

namespace pennant::import {

namespace {

QString FileText(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

QByteArray ReadWholeFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw XmlGameError(QStringLiteral("%1: cannot be read: %2").arg(FileText(fileName), file.errorString()));
    return file.readAll();
}

// Blanks and control characters at both ends removed.
QByteArray TrimControl(const QByteArray &line)
{
    qsizetype from = 0, to = line.size();
    // The cast is needed where char is signed: a byte such as 0xE9 would be negative there and be
    // cut off as if it were a control character.
    while (from < to && static_cast<unsigned char>(line[from]) <= ' ')
        ++from;
    while (to > from && static_cast<unsigned char>(line[to - 1]) <= ' ')
        --to;
    return line.mid(from, to - from);
}

} // namespace

QByteArray WithXmlDeclaration(const QByteArray &bytes, bool *changed)
{
    if (changed)
        *changed = false;
    if (bytes.isEmpty())
        return bytes;
    static const QByteArray bom("\xEF\xBB\xBF");
    // The byte-order mark is set aside so that it does not hide a declaration in the first line;
    // it goes back in front of everything at the end.
    const bool hasBom = bytes.startsWith(bom);
    const QByteArray body = hasBom ? bytes.mid(bom.size()) : bytes;
    // A file that has its declaration is left as it is, whatever follows.
    qsizetype firstEnd = 0;
    while (firstEnd < body.size() && body[firstEnd] != '\r' && body[firstEnd] != '\n')
        ++firstEnd;
    const QByteArray first = body.left(firstEnd);
    if (TrimControl(first) == XmlGameDeclaration || first.contains("<?xml version"))
        return bytes;
    // The lines as a text list sees them: ended by CR LF, LF or CR.
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] == '\r' || body[i] == '\n') {
            lines << body.mid(start, i - start);
            // CR LF counts as one line end; taken as two, it would put an empty line after each
            // line. In "a\r\nb" the CR closes "a", the LF is skipped and "b" starts at index 3.
            if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    // Adds a last line that has no line end. A file that does end with one gets no extra empty
    // line.
    if (start < body.size())
        lines << body.mid(start);
    // Happens only when the file holds nothing but the byte-order mark.
    if (lines.isEmpty())
        lines << QByteArray();
    lines.prepend(QByteArray(XmlGameDeclaration));
    QByteArray out = hasBom ? bom : QByteArray();
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    if (changed)
        *changed = true;
    return out;
}

namespace {

// The file's text with its declaration, the file given it first when it
// lacked one: written beside the file and put in its place whole, so that a
// failure or a kill leaves the file as it was.
QByteArray ReadWithXmlDeclaration(const QString &fileName)
{
    bool changed = false;
    const QByteArray fixed = WithXmlDeclaration(ReadWholeFile(fileName), &changed);
    if (!changed)
        return fixed;
    QSaveFile file(fileName);
    // The order counts: commit runs only after all bytes were accepted, and without it QSaveFile
    // drops its temporary file and the original stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(fixed) != fixed.size() || !file.commit())
        throw XmlGameError(QStringLiteral("%1: cannot be written: %2").arg(FileText(fileName), file.errorString()));
    return fixed;
}

} // namespace

void FixXmlDeclaration(const QString &fileName)
{
    (void)ReadWithXmlDeclaration(fileName);
}

QDomDocument ParseXmlGameText(const QByteArray &bytes, const QString &fileName)
{
    QDomDocument doc;
    QString reason;
    int line = 0, column = 0;
    // Line and column refer to the decoded text, after any declaration line was added.
    if (!doc.setContent(DecodeText(bytes), &reason, &line, &column))
        throw XmlGameParseError(fileName, reason, line, column);
    return doc;
}

XmlGameError XmlGameParseError(const QString &fileName, const QString &reason, qint64 line, qint64 column)
{
    if (line > 0)
        return XmlGameError(QStringLiteral("%1: line %2, column %3: %4")
                                .arg(FileText(fileName)).arg(line).arg(column).arg(reason));
    return XmlGameError(QStringLiteral("%1: %2").arg(FileText(fileName), reason));
}

QByteArray ReadXmlGameBytes(const QString &fileName)
{
    return ReadWithXmlDeclaration(fileName);
}

QDomDocument ReadXmlGameFile(const QString &fileName)
{
    return ParseXmlGameText(ReadWithXmlDeclaration(fileName), fileName);
}

qsizetype FindXmlLevelPosition(const QByteArray &bytes, int level)
{
    // Closing and opening markers of the kinds met while scanning backwards,
    // the plain tag last: it is what a lone '>' closes.
    struct TagKind
    {
        QByteArray closing, opening;
    };
    static const TagKind kinds[] = {
        {"]]>", "<![CDATA["},
        {"-->", "<!--"},
        {"?>", "<?"},
        {">", "<"},
    };
    constexpr int plainTag = 3;
    const auto pastBeginning = [] { return XmlGameError(QStringLiteral("Reverse read past beginning of stream")); };

    // In "<a><b/></a>" level 1 finds the '>' at 10 and its '<' at 7, sees '/' at 8 and returns 7.
    // Level 2 goes on to "<b/>", which does not start with "</", and raises the level error.
    qsizetype pos = bytes.size();
    qsizetype insertAt = -1;
    for (int passed = 0; passed < level;) {
        do {
            if (pos == 0)
                throw pastBeginning();
            --pos;
        } while (bytes[pos] != '>');
        // The kind: the characters before '>' compared backwards with the
        // closing markers, the plain tag tried first at each place.
        int kind = plainTag;
        // Counts the characters that belong to the closing marker, '>' included. For "-->" both
        // dashes match and matched ends at 3, so innerEnd falls on the first dash.
        qsizetype matched = 1;
        for (;; ++matched) {
            if (pos - matched < 0)
                break;
            const char c = bytes[pos - matched];
            int taken = -1;
            for (int k = plainTag; k >= 0; --k) {
                const QByteArray &m = kinds[k].closing;
                if (m.size() > matched && m[m.size() - 1 - matched] == c) {
                    taken = k;
                    break;
                }
            }
            if (taken < 0)
                break;
            kind = taken;
        }
        const qsizetype innerEnd = pos - matched + 1;
        const QByteArray &opening = kinds[kind].opening;
        if (innerEnd - opening.size() < 0)
            throw pastBeginning();
        // The search starts far enough back for the opening marker to end at or before innerEnd,
        // so it cannot overlap the closing one.
        const qsizetype markerAt = bytes.lastIndexOf(opening, innerEnd - opening.size());
        if (markerAt < 0)
            throw pastBeginning();
        if (kind == plainTag) {
            const qsizetype innerStart = markerAt + opening.size();
            if (innerStart >= innerEnd || bytes[innerStart] != '/')
                throw XmlGameError(QStringLiteral("Level cannot be found"));
            ++passed;
            insertAt = markerAt;
        }
        // Scanning resumes in front of the opening marker, so a '>' inside a comment or character
        // data is not taken for a tag. Only closing tags raise the count.
        pos = markerAt;
    }
    // A level of 0 or less skips the loop and gives the end of the bytes, which makes the
    // insertion a plain append.
    return insertAt < 0 ? bytes.size() : insertAt;
}

void XmlAppend(const QString &fileName, const QByteArray &text, int level)
{
    // Two imports never stamp the same file at once.
    QLockFile lock(fileName + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    // Waits up to five seconds. When the lock is not gained the file is not even opened; once
    // gained, it is held until the function is left, by return or by exception.
    const bool locked = lock.tryLock(5000);
    QFile file(fileName);
    if (!locked || !file.open(QIODevice::ReadWrite))
        throw XmlGameError(QStringLiteral("%1: cannot be opened for writing: %2")
                               .arg(FileText(fileName), locked ? file.errorString() : QStringLiteral("in use")));
    const QByteArray bytes = file.readAll();
    // Done before any write, and also before the test for empty text, so a level that does not
    // exist raises even when there is nothing to insert.
    const qsizetype offset = FindXmlLevelPosition(bytes, level);
    if (text.isEmpty())
        return;
    // The bytes behind the insertion point are written again after the new text. The file can only
    // grow, so no old bytes remain past the end.
    const QByteArray tail = text + bytes.mid(offset);
    // Flush pushes the buffered bytes out while an error can still be reported; closing the file
    // on destruction would not raise one.
    if (!file.seek(offset) || file.write(tail) != tail.size() || !file.flush())
        throw XmlGameError(QStringLiteral("%1: cannot be written: %2").arg(FileText(fileName), file.errorString()));
}

void XmlAppend(const QString &fileName, const QDomNode &node, int level)
{
    QString text;
    QTextStream stream(&text);
    // An indent of -1 keeps QDom from adding line breaks or blanks. The flush must come before
    // text is read, because the stream buffers.
    node.save(stream, -1);
    stream.flush();
    XmlAppend(fileName, text.toUtf8(), level);
}

QByteArray ImportStampText(const QDateTime &when, const QString &type)
{
    QString text = QStringLiteral("<imported importdate=\"%1\"").arg(when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    // Escaping keeps a quote, '&' or '<' in the type from breaking the attribute: A&B is written
    // as A&amp;B.
    if (!type.isEmpty())
        text += QStringLiteral(" importtype=\"%1\"").arg(type.toHtmlEscaped());
    return (text + QStringLiteral("/>")).toUtf8();
}

} // namespace pennant::import
