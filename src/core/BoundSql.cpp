/*
 * Keeps a piece of SQL and its named values in step while pieces are built, joined and run. bind
 * stores a value under an unused name, which the caller puts into Text; append joins another piece
 * and renames what clashes. bindTo then hands the values to a query, while literalText writes them
 * into the text for reading. append and literalText find the parameters through the same scanner,
 * so both leave quoted text alone.
 */
#include "core/BoundSql.h"

#include "platform/db/Query.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace pennant {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Calls Visit(start, length, name) for every :Name outside quoted text.
template <class Visit>
void forEachParam(const QString &text, Visit visit)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A doubled quote needs no case of its own: in 'O''BR' the scan closes at the second quote
        // and opens again at the third. An unclosed quote ends the scan.
        if (c == u'\'' || c == u'"') {
            const int close = text.indexOf(c, i + 1);
            if (close < 0)
                return;
            i = close;
            continue;
        }
        // A digit after the colon does not start a name, so 12:30 outside quotes is passed over.
        if (c != u':' || i + 1 >= text.size() || !(text.at(i + 1).isLetter() || text.at(i + 1) == u'_'))
            continue;
        int end = i + 1;
        while (end < text.size() && isNameChar(text.at(end)))
            ++end;
        visit(i, end - i, text.mid(i + 1, end - i - 1));
        i = end - 1;
    }
}

QString freeName(const QVariantMap &params, const QString &prefix)
{
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!params.contains(name))
            return name;
    }
}

// SR1 gives SR, so a renamed parameter keeps its stem; a name of digits alone gives P.
QString splitPrefix(const QString &name)
{
    int end = name.size();
    while (end > 0 && name.at(end - 1).isDigit())
        --end;
    return end > 0 ? name.left(end) : QStringLiteral("P");
}

} // namespace

QString TBoundSql::bind(const QString &prefix, const QVariant &value)
{
    const QString name = freeName(Params, prefix);
    Params.insert(name, value);
    return QLatin1Char(':') + name;
}

void TBoundSql::append(const TBoundSql &other, const QString &joiner)
{
    QString text = other.Text;
    QVariantMap renamed;
    QMap<QString, QString> newNames;
    for (auto it = other.Params.cbegin(); it != other.Params.cend(); ++it) {
        QString name = it.key();
        if (Params.contains(name) || renamed.contains(name)) {
            // The new name must also avoid names in Other that the loop has not reached. With SR1
            // here and SR1 and SR2 in Other, SR1 becomes SR3 and SR2 stays.
            QVariantMap taken = Params;
            taken.insert(renamed);
            for (auto jt = other.Params.cbegin(); jt != other.Params.cend(); ++jt)
                taken.insert(jt.key(), {});
            name = freeName(taken, splitPrefix(name));
            newNames.insert(it.key(), name);
        }
        renamed.insert(name, it.value());
    }
    if (!newNames.isEmpty()) {
        QString out;
        int from = 0;
        // Replaces in one pass over the old text, so a name just written is not looked up again.
        forEachParam(text, [&](int start, int length, const QString &name) {
            out += text.mid(from, start - from);
            out += QLatin1Char(':') + newNames.value(name, name);
            from = start + length;
        });
        out += text.mid(from);
        text = out;
    }
    // The joiner goes in even when Text is empty.
    Text += joiner + text;
    Params.insert(renamed);
}

void TBoundSql::wrap(const QString &before, const QString &after)
{
    Text = before + Text + after;
}

QString SqlLiteral(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::QDate:
        return QLatin1Char('\'') + value.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    case QMetaType::QDateTime:
        return QLatin1Char('\'') + value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
               QLatin1Char('\'');
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // Not a number nor an infinity has no literal: no value at all.
        return std::isfinite(value.toDouble()) ? QString::number(value.toDouble(), 'g', 15) : QStringLiteral("NULL");
    default:
        return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    }
}

QString TBoundSql::literalText() const
{
    QString out;
    int from = 0;
    forEachParam(Text, [&](int start, int length, const QString &name) {
        // Without a value, from stays where it is, so the :Name is copied unchanged with the next
        // stretch.
        if (!Params.contains(name))
            return;
        out += Text.mid(from, start - from) + SqlLiteral(Params.value(name));
        from = start + length;
    });
    return out + Text.mid(from);
}

void TBoundSql::bindTo(db::Query &query) const
{
    // The query may use fewer names than this piece holds; those it lacks are skipped.
    for (auto it = Params.cbegin(); it != Params.cend(); ++it)
        if (query.paramIndex(it.key()) >= 0)
            query.setParam(it.key(), it.value());
}

} // namespace pennant
