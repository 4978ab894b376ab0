/*
 * Saves, extends and loads the viewer's text files and checks a filter against the database. Text
 * is turned into a small RTF document on saving and back into plain text on appending, so
 * PlainTextToRtf and RtfToPlainText have to agree on escapes and line breaks. File errors leave as
 * EPYCException, while the filter check returns its errors as text.
 */
#include "reports/InfoViewer.h"

#include "core/EPYCException.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "reports/ReportRunOuterWindows.h"
#include "reports/ReportSupport.h"

#include <QFile>
#include <QSaveFile>
#include "core/TextDecoding.h"

namespace pennant {

namespace {

// The target is replaced at commit() only, so a failed or short write leaves an existing file as
// it was.
void writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EPYCException(QStringLiteral("Cannot write the file %1: %2").arg(path, f.errorString()));
}

QByteArray readWhole(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EPYCException(QStringLiteral("Cannot open the file %1: %2").arg(path, f.errorString()));
    return f.readAll();
}

QString decode(const QByteArray &bytes)
{
    return DecodeText(bytes);  // UTF-8, else Windows-1252
}

} // namespace

// Returned by reference to one static string, so callers set the value by assigning to the result.
QString &LastInfoFile()
{
    static QString file;
    return file;
}

// The path is lower-cased for the test only and comes back in its own case: "List.QRY" is kept in
// query mode, and "list" becomes "list.qry".
QString InfoFileName(const QString &path, bool queryMode)
{
    const QString ext = queryMode ? QStringLiteral(".qry") : QStringLiteral(".rtf");
    return path.toLower().contains(ext) ? path : path + ext;
}

QByteArray PlainTextToRtf(const QString &text)
{
    // The line break at the end closes the control word \fs20; without it, text that begins with a
    // digit would run into the 20.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\\f0\\fs20\n";
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = t.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        for (const QChar c : lines.at(i)) {
            const ushort u = c.unicode();
            if (c == u'\\' || c == u'{' || c == u'}') {
                out += '\\';
                out += char(u);
            }
            else if (u == '\t')
                out += "\\tab ";
            else if (u < 0x80)
                out += char(u);
            else
                out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
        // \par stands between lines and not after the last, so reading the text back does not add
        // a line. Its line break keeps the next line's first letters out of the control word.
        if (i + 1 < lines.size())
            out += "\\par\n";
    }
    out += "}\n";
    return out;
}

// Walks the bytes once, tracking group depth, and adds to the result only outside skipped groups.
// Input that does not start as RTF is decoded and returned whole.
QString RtfToPlainText(const QByteArray &rtf)
{
    if (!rtf.startsWith("{\\rtf"))
        return decode(rtf);
    QString out;
    int depth = 0;
    int skipDepth = -1; // inside a destination group that holds no text ({\fonttbl ...}, {\* ...})
    int skipChars = 0;  // the replacement character after \uN
    for (int i = 0; i < rtf.size(); ++i) {
        const char c = rtf.at(i);
        if (c == '{') {
            ++depth;
            // Looks ahead at the group's first control word. Groups nested in a skipped one are
            // not examined, so skipDepth keeps the outermost level.
            if (skipDepth < 0 && i + 1 < rtf.size() && rtf.at(i + 1) == '\\') {
                int j = i + 2;
                QByteArray word;
                while (j < rtf.size() && (std::isalpha(uchar(rtf.at(j))) || rtf.at(j) == '*'))
                    word += rtf.at(j++);
                if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info"
                    || word.startsWith('*'))
                    skipDepth = depth;
            }
            continue;
        }
        if (c == '}') {
            // Compared before depth is lowered, so skipping ends at the brace that closes the
            // group where it began.
            if (depth == skipDepth)
                skipDepth = -1;
            --depth;
            continue;
        }
        // Raw line breaks in RTF are layout of the file; line breaks in the text come from \par
        // and \line.
        if (c == '\r' || c == '\n')
            continue;
        if (c == '\\') {
            if (i + 1 >= rtf.size())
                break;
            const char n = rtf.at(i + 1);
            if (n == '\\' || n == '{' || n == '}') {
                if (skipDepth < 0)
                    out += QChar(n);
                ++i;
                continue;
            }
            // The two hex digits are used directly as the character code: \'e9 gives U+00E9. The
            // step of 3 and the loop's own ++i pass all four characters.
            if (n == '\'') { // \'hh
                if (skipDepth < 0)
                    out += QChar(uchar(rtf.mid(i + 2, 2).toInt(nullptr, 16)));
                i += 3;
                continue;
            }
            // Reads letters, then an optional minus and digits, then one optional space, which
            // belongs to the control word; a second space is text.
            int j = i + 1;
            QByteArray word;
            while (j < rtf.size() && std::isalpha(uchar(rtf.at(j))))
                word += rtf.at(j++);
            QByteArray number;
            if (j < rtf.size() && (rtf.at(j) == '-' || std::isdigit(uchar(rtf.at(j)))))
                number += rtf.at(j++);
            while (j < rtf.size() && std::isdigit(uchar(rtf.at(j))))
                number += rtf.at(j++);
            if (j < rtf.size() && rtf.at(j) == ' ')
                ++j;
            // One less than the next position, because the loop adds one.
            i = j - 1;
            if (skipDepth >= 0)
                continue;
            if (word == "par" || word == "line")
                out += u'\n';
            else if (word == "tab")
                out += u'\t';
            else if (word == "u") {
                // Undoes the signed form: -4096 becomes 61440, which is U+F000. The "?" that
                // follows is then dropped through skipChars.
                out += QChar(ushort(qint16(number.toInt())));
                skipChars = 1;
            }
            continue;
        }
        if (skipDepth >= 0)
            continue;
        if (skipChars > 0) {
            --skipChars;
            continue;
        }
        out += QChar(uchar(c));
    }
    return out;
}

void SaveInfoFile(const QString &path, const QString &text, bool queryMode)
{
    writeWhole(path, queryMode ? text.toUtf8() : PlainTextToRtf(text));
}

// Rebuilds the document from its plain text and does not insert into it, so formatting the file
// had is not kept. The file is read in full before it is written, so a read error leaves it
// untouched.
void AppendInfoFile(const QString &path, const QString &text)
{
    QString kept = RtfToPlainText(readWhole(path));
    // Makes the new text start on a line of its own; an empty document gets no blank line in
    // front.
    if (!kept.isEmpty() && !kept.endsWith(u'\n'))
        kept += u'\n';
    writeWhole(path, PlainTextToRtf(kept + text));
}

QString LoadQueryFile(const QString &path)
{
    return decode(readWhole(path));
}

// The kind is read between prepare and unprepare, and the statement is not opened. A statement
// that prepares without error but is no select is still refused.
QString CheckMemberFilter(db::Connection &connection, const QString &queryText, const QString &filter)
{
    try {
        const bool select = db::readOnly(connection, [&](db::Transaction &tr) {
            db::Query q(tr);
            q.setParamCheck(false);
            q.setSql(queryText + u'\n' + filter);
            q.prepare();
            const bool isSelect = q.kind() == db::StatementKind::Select;
            q.unprepare();
            return isSelect;
        });
        if (!select)
            return QStringLiteral("Only a select can be checked.");
        return {};
    } catch (const db::DbError &e) {
        // Database errors are caught first for the server's own message; other standard exceptions
        // give their what() text. An empty result therefore means the filter was accepted.
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace pennant
