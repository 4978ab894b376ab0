/*
 * Runs a query and writes its rows as lines of separated text, optionally between a start and an
 * end mark naming the section, and builds larger files by appending lines or whole files. For an
 * export, each column's type and name are turned into a ColumnWriter once, after the query is
 * open; each row then passes through cell() into a byte buffer that is flushed to a QSaveFile.
 * Appending reads the existing target, adds to it in memory and writes it all back. Both ways the
 * target is replaced only by a successful commit, so a failure leaves the previous file as it was.
 */
#include "reports/SectionFiles.h"

#include "core/CountQueryRows.h"
#include "core/EPYCException.h"
#include "core/DateHelpers.h"
#include "core/GlobalState.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <cfenv>
#include <cmath>
#include <stdexcept>

namespace pennant::reports {

namespace {

const QByteArray CrLf = QByteArrayLiteral("\r\n");

// Works on its own copy and swaps characters one for one, so a line break, tab or separator inside
// a value cannot start a new row or column.
QString blankControls(QString text, QChar separator)
{
    for (QChar &c : text)
        if (c.unicode() < 32 || c == separator)
            c = u' ';
    return text;
}

// The caller's date format: runs of y, m and d are the year, month and day;
// every other character is written as it stands.
QString sectionDate(const QDate &date, const QString &format)
{
    // Letters match in either case and the length of the run picks the width: for 5 March 2024,
    // "dd/mm/yyyy" gives 05/03/2024 and "d.m.yy" gives 5.3.24. Three or more y's give the
    // four-digit year.
    QString out;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i].toLower();
        int n = 1;
        while (i + n < format.size() && format[i + n].toLower() == c)
            ++n;
        if (c == u'y')
            out += n <= 2 ? QString::number(date.year() % 100).rightJustified(2, u'0')
                          : QString::number(date.year()).rightJustified(4, u'0');
        else if (c == u'm')
            out += n == 1 ? QString::number(date.month()) : QString::number(date.month()).rightJustified(2, u'0');
        else if (c == u'd')
            out += n == 1 ? QString::number(date.day()) : QString::number(date.day()).rightJustified(2, u'0');
        else
            out += format.mid(i, n);
        i += n;
    }
    return out;
}

// The decimal places a STAT.../LADDER... name carries after its underscore,
// -1 when the name carries none.
int decimalsOf(const QString &upperName)
{
    // Expects the name in upper case. STAT5_2 gives 2, and so does STAT5__2; STAT5 has no
    // underscore and gives -1.
    if (!(upperName.startsWith(QLatin1String("STAT")) || upperName.startsWith(QLatin1String("LADDER"))))
        return -1;
    int at = int(upperName.indexOf(u'_'));
    if (at < 0)
        return -1;
    ++at;
    if (at < upperName.size() && upperName[at] == u'_')
        ++at;
    // Letters between the underscore and the first digit are skipped. If no digit follows, or
    // something other than digits comes after them, the conversion fails and the result is 0, not
    // -1: the column still counts as fixed, with no decimals.
    while (at < upperName.size() && !upperName[at].isDigit())
        ++at;
    bool ok = false;
    const int d = upperName.mid(at).toInt(&ok);
    return ok && d >= 0 ? d : 0;
}

// How one column is written, decided once from its type and name.
struct ColumnWriter {
    enum Kind { Text, Memo, Integer, MatchTime, Time, LastUpdated, DateTime, Date, Minutes, Fixed, Float, Boolean, Other };
    Kind kind = Other;
    // Read by cell() for Fixed only; a Float column is left holding the -1 from decimalsOf().
    int decimals = 0;
};

// The type is looked at first and the name only refines it, so MATCH_TIME has its special form
// only on a time column and LASTUPDATED only on a date or timestamp.
ColumnWriter writerFor(const db::FieldInfo &field)
{
    const QString name = field.name.toUpper();
    ColumnWriter w;
    switch (field.type) {
    case db::FieldType::Char:
    case db::FieldType::VarChar: w.kind = ColumnWriter::Text; break;
    case db::FieldType::TextBlob: w.kind = ColumnWriter::Memo; break;
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::BigInt: w.kind = ColumnWriter::Integer; break;
    case db::FieldType::Time: w.kind = name == QLatin1String("MATCH_TIME") ? ColumnWriter::MatchTime : ColumnWriter::Time; break;
    case db::FieldType::Date:
    case db::FieldType::Timestamp:
        w.kind = name == QLatin1String("LASTUPDATED")
                     ? ColumnWriter::LastUpdated
                     : (field.type == db::FieldType::Date ? ColumnWriter::Date : ColumnWriter::DateTime);
        break;
    case db::FieldType::Numeric:
    case db::FieldType::Float:
    case db::FieldType::Double:
        // Only the exact name STAT20 is written as minutes and seconds; a name such as STAT20_1
        // goes on to decimalsOf() and becomes Fixed with one decimal.
        if (name == QLatin1String("STAT20")) {
            w.kind = ColumnWriter::Minutes;
        } else if ((w.decimals = decimalsOf(name)) >= 0) {
            w.kind = ColumnWriter::Fixed;
        } else {
            w.kind = ColumnWriter::Float;
        }
        break;
    case db::FieldType::Boolean: w.kind = ColumnWriter::Boolean; break;
    default: w.kind = ColumnWriter::Other; break;
    }
    return w;
}

QString fixed(double v, int decimals)
{
    if (decimals > 0)
        return QString::number(v, 'f', decimals);
    // Without decimals, halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    // nearbyint() follows the thread's current rounding mode, so that mode is set for the call and
    // then put back for other code. Going through qint64 also writes -0.4 as 0 instead of -0.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(saved);
    return QString::number(qint64(r));
}

// The writer must be the one made for column i, as its kind decides which typed getter is called.
// Null is not the same for every kind: Text gives an empty pair of qualifiers, MatchTime gives
// TBA, Minutes gives 0:00, Fixed gives zero with its decimals, and the rest give an empty cell.
QString cell(const db::Query &q, int i, const ColumnWriter &w, QChar separator, const QString &qualifier,
             const QString &dateFormat)
{
    const bool null = q.isNull(i);
    switch (w.kind) {
    case ColumnWriter::Text:
        return qualifier + (null ? QString() : blankControls(q.asString(i), separator)) + qualifier;
    case ColumnWriter::Memo: {
        if (null)
            return {};
        QString t = q.asString(i);
        // Carriage returns go first so that a CR LF pair yields a single <BR>. The memo stays on
        // one line this way and is written without the qualifier.
        t.remove(u'\r');
        t.replace(u'\n', QStringLiteral("<BR>"));
        t.replace(separator, u' ');
        return t;
    }
    case ColumnWriter::Integer: return null ? QString() : QString::number(q.asInt64(i));
    case ColumnWriter::MatchTime: {
        // Midnight counts as a time not yet set, just like null.
        if (null || q.asTime(i) == QTime(0, 0))
            return QStringLiteral("TBA");
        return q.asTime(i).toString(QStringLiteral("hh:mm"));
    }
    case ColumnWriter::Time: return null ? QString() : q.asTime(i).toString(QStringLiteral("hh:mm"));
    case ColumnWriter::LastUpdated: return null ? QString() : UtcStampText(q.asDateTime(i));
    case ColumnWriter::DateTime: {
        if (null)
            return {};
        const QDateTime t = q.asDateTime(i);
        return sectionDate(t.date(), dateFormat) + t.time().toString(QStringLiteral(" hh:mm:ss"));
    }
    case ColumnWriter::Date: return null ? QString() : sectionDate(q.asDate(i), dateFormat);
    case ColumnWriter::Minutes: {
        if (null)
            return QStringLiteral("0:00");
        const double v = q.asDouble(i);
        const double whole = std::trunc(v);
        // The small addition makes up for binary fractions: 2.3 minutes leaves slightly less than
        // 18 seconds after the multiplication, which would be cut to 17; with it the cell reads
        // 2:18.
        const int seconds = int(std::trunc((v - whole) * 60 + 1e-9));
        return QString::number(qint64(whole)) + u':' + QString::number(seconds).rightJustified(2, u'0');
    }
    case ColumnWriter::Fixed: return fixed(null ? 0.0 : q.asDouble(i), w.decimals);
    case ColumnWriter::Float: return null ? QString() : QString::number(q.asDouble(i), 'g', 15);
    case ColumnWriter::Boolean: return null ? QString() : (q.asBool(i) ? QStringLiteral("True") : QStringLiteral("False"));
    case ColumnWriter::Other: return null ? QString() : blankControls(q.asString(i), QChar());
    }
    return {};
}

} // namespace

// Returns true or throws. A file that cannot be opened raises std::runtime_error directly, while a
// std::exception from any later step reaches the caller as an EPYCException naming the section.
// With a progress object, sql must also be valid inside a "Select Count(*) from (...)".
bool ExportSectionFile(db::Connection &conn, const QString &sql, const QString &fileName, const QString &section,
                       QChar separator, const QString &dateFormat, const QString &header,
                       SectionProgress *progress, const QString &qualifier, const QVariantMap &params)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("The file %1 cannot be created: %2")
                                     .arg(fileName, file.errorString())
                                     .toStdString());
    try {
        return db::readOnly(conn, [&](db::Transaction &tr) {
            db::Query q(tr, sql);
            if (sql.toUpper().contains(QLatin1String(":LANGABBREV")))
                q.setParam(QStringLiteral("LangAbbrev"), Globals().InterfaceLanguage.left(2));
            for (auto p = params.cbegin(); p != params.cend(); ++p)
                q.setParam(p.key(), p.value());
            int total = 0;
            if (progress) {
                // The count wraps the same statement, so it needs the same parameters set again.
                // It costs a second run of the query and is skipped when nobody watches the
                // progress.
                db::Query count(tr, QStringLiteral("Select Count(*) from (") + sql + QStringLiteral(")"));
                if (sql.toUpper().contains(QLatin1String(":LANGABBREV")))
                    count.setParam(QStringLiteral("LangAbbrev"), Globals().InterfaceLanguage.left(2));
                for (auto p = params.cbegin(); p != params.cend(); ++p)
                    count.setParam(p.key(), p.value());
                count.open();
                total = count.eof() ? 0 : count.asInt(0);
            }
            q.open();
            // With no rows the loop below never runs, so the progress is brought to 100 here.
            if (progress && q.eof())
                progress->show(100, QStringLiteral("  0 records"));

            QByteArray buffer;
            // Throws on a short write, so that a full disk ends the export before the commit.
            const auto flush = [&] {
                if (file.write(buffer) != buffer.size())
                    throw std::runtime_error(file.errorString().toStdString());
                buffer.clear();
            };
            if (!section.isEmpty())
                buffer += "###" + section.toUtf8() + "_START###" + CrLf;
            if (!header.isEmpty())
                buffer += header.toUtf8() + CrLf;

            // Kept in column order, so that one index serves both the writer and the query's field
            // in the row loop.
            QList<ColumnWriter> writers;
            for (int c = 0; c < q.fieldCount(); ++c)
                writers << writerFor(q.field(c));
            QString line;
            for (int n = 1; !q.eof(); q.next(), ++n) {
                if (progress) {
                    // Rounded to the nearest whole percent: row 1 of 3 shows 33 and row 2 shows
                    // 67. A total of 0 shows 100 and avoids dividing by zero.
                    const int p = total > 0 ? int(std::lround(double(n) / total * 100)) : 100;
                    progress->show(p, QStringLiteral("  %1 % (%2 of %3 records)").arg(p).arg(n).arg(total));
                }
                line.clear();
                for (int c = 0; c < writers.size(); ++c) {
                    if (c > 0)
                        line += separator;
                    line += cell(q, c, writers[c], separator, qualifier, dateFormat);
                }
                buffer += line.toUtf8();
                buffer += CrLf;
                // Writing out after a row once the buffer passes 65536 bytes keeps memory use low
                // for long results.
                if (buffer.size() > (1 << 16))
                    flush();
            }
            if (!section.isEmpty())
                buffer += "###" + section.toUtf8() + "_END###" + CrLf;
            // Writes the remaining rows and the end mark; it has to come before the commit, which
            // puts the finished file in place.
            flush();
            if (!file.commit())
                throw std::runtime_error(file.errorString().toStdString());
            return true;
        });
    } catch (const std::exception &e) {
        // Discards what was written so far, leaving an earlier file of that name untouched.
        file.cancelWriting();
        const auto *dbError = dynamic_cast<const db::DbError *>(&e);
        throw EPYCException(QStringLiteral("An error has occurred during export of section %1. The error message is %2")
                                 .arg(section, dbError ? dbError->message() : QString::fromStdString(e.what())));
    }
}

// Returns the source's lines, each ended by CR LF, plus one empty line: "a\nb" and "a\nb\n" both
// give a, b and a blank line. The bytes are not decoded, so the source's encoding is carried over.
QByteArray FileTextToAppend(const QString &source)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("The file %1 cannot be read: %2").arg(source, file.errorString()).toStdString());
    QByteArray bytes = file.readAll();
    QByteArray content;
    // Pairs must be reduced before single carriage returns, or each CR LF would turn into two line
    // ends.
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    // The size tells an empty source, which adds only the closing blank line, from one holding a
    // single line break, whose empty line is kept.
    if (!bytes.isEmpty() || file.size() > 0)
        for (const QByteArray &l : bytes.split('\n'))
            content += l + CrLf;
    content += CrLf;
    return content;
}

// With mode "file", text is the path of a file whose lines are added; with any other mode, text
// itself is the line to add. A target that does not exist yet starts out empty.
void AppendTextToFile(const QString &fileName, const QString &text, const QString &mode)
{
    QByteArray content;
    {
        // The inner block closes the existing file before it is replaced, since Windows does not
        // let an open file be replaced this way.
        QFile existing(fileName);
        if (existing.exists()) {
            if (!existing.open(QIODevice::ReadOnly))
                throw std::runtime_error(QStringLiteral("The file %1 cannot be read: %2")
                                             .arg(fileName, existing.errorString())
                                             .toStdString());
            content = existing.readAll();
        }
    }
    if (mode == QLatin1String("file")) {
        content += FileTextToAppend(text);
    } else {
        content += text.toUtf8() + CrLf;
        // A line containing _END, such as a section's end mark, is followed by a blank line that
        // sets it apart from the next section.
        if (text.contains(QLatin1String("_END")))
            content += CrLf;
    }
    QSaveFile out(fileName);
    // The order matters: the commit is reached only when the open and the full write have
    // succeeded.
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        throw std::runtime_error(
            QStringLiteral("The file %1 cannot be written: %2").arg(fileName, out.errorString()).toStdString());
}

} // namespace pennant::reports
