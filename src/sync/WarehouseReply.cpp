/*
 * Turns the bytes of a warehouse reply into a JSON tree and reads values out of it without
 * throwing on a missing member or an unexpected type. A body goes through parse once; success,
 * text and id then find their value with at and convert it with the same helpers that the row
 * readers use. Failure is told by an empty text, 0, false, -1 or a null pointer, so a caller of
 * the number readers cannot tell a missing value from a real 0, except with WarehouseWholeValue.
 * Matching bulk answers to sent documents and masking log text stand apart from this path.
 */
#include "sync/WarehouseReply.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pennant::sync {

namespace {

// Gives 0 for whatever does not fit a qint64 exactly, so 0 serves as "no id" for the callers.
qint64 toId(const WarehouseJson &v)
{
    // Tested first because the JSON library also counts unsigned numbers as integers, and a value
    // above the qint64 maximum would turn negative in the cast.
    if (v.is_number_unsigned()) {
        const auto u = v.get<quint64>();
        return u > quint64(std::numeric_limits<qint64>::max()) ? 0 : qint64(u);
    }
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The range is checked before the cast, as converting a double outside qint64 is
        // undefined. Within it doubles hold whole numbers exactly: 12.0 gives 12, while 12.5 gives
        // 0.
        if (d >= -9.0e15 && d <= 9.0e15 && d == double(qint64(d)))
            return qint64(d);
    }
    return 0;
}

} // namespace

QString MaskedForLog(const QString &text, const QString &apiKey)
{
    QString out = text;
    static const QRegularExpression keyParam(QStringLiteral("([?&]ak=)[^&\\s\"]*"));
    out.replace(keyParam, QStringLiteral("\\1*****"));
    // An empty search text would match at every position and fill the line with asterisks.
    if (!apiKey.isEmpty()) {
        out.replace(apiKey, QStringLiteral("*****"));
        const QString enc = QString::fromLatin1(QUrl::toPercentEncoding(apiKey));
        if (enc != apiKey)
            out.replace(enc, QStringLiteral("*****"));
    }
    return out;
}

// ------------------------------------------------------------------ replies

WarehouseReply WarehouseReply::parse(const QByteArray &body)
{
    WarehouseReply r;
    if (body.trimmed().isEmpty()) {
        r.error_ = QStringLiteral("The warehouse sent an empty reply");
        return r;
    }
    try {
        r.json_ = WarehouseJson::parse(body.constData(), body.constData() + body.size());
        // Set only once the parser has returned, so at never walks a tree left by a failed parse.
        r.parsed_ = true;
    } catch (const nlohmann::json::exception &e) {
        r.json_ = WarehouseJson();
        r.error_ = QStringLiteral("The warehouse's reply is not JSON: %1").arg(QString::fromUtf8(e.what()));
    }
    return r;
}

// The pointer leads into this reply's own tree, so it must not outlive the reply. Array elements
// cannot be reached by a path: any step through something other than an object ends in null.
const WarehouseJson *WarehouseReply::at(const QString &path) const
{
    if (!parsed_)
        return nullptr;
    const WarehouseJson *node = &json_;
    for (const QString &part : path.split(QLatin1Char('.'))) {
        if (!node->is_object())
            return nullptr;
        const auto it = node->find(part.toStdString());
        if (it == node->end())
            return nullptr;
        node = &*it;
    }
    return node;
}

bool WarehouseReply::success() const
{
    return text(QStringLiteral("response.meta.status")) == QLatin1String("success");
}

QString WarehouseReply::text(const QString &path) const
{
    const WarehouseJson *v = at(path);
    return v ? JsonValueText(*v) : QString();
}

qint64 WarehouseReply::id(const QString &path) const
{
    const WarehouseJson *v = at(path);
    return v ? toId(*v) : 0;
}

QString JsonValueText(const WarehouseJson &value)
{
    // Strings are taken out before dump, which would put quotes around them and escape characters.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null() || value.is_object() || value.is_array())
        return QString();
    return QString::fromStdString(value.dump());
}

QString JsonText(const WarehouseJson &object, const char *key)
{
    if (!object.is_object())
        return QString();
    const auto it = object.find(key);
    return it == object.end() ? QString() : JsonValueText(*it);
}

qint64 JsonId(const WarehouseJson &object, const char *key)
{
    if (!object.is_object())
        return 0;
    const auto it = object.find(key);
    return it == object.end() ? 0 : toId(*it);
}

bool WarehouseWholeValue(const WarehouseJson &row, const char *name, int &out)
{
    const auto it = row.find(name);
    if (it == row.end())
        return false;
    if (it->is_number_integer()) {
        const qint64 n = toId(*it);
        // Integers beyond the int range are held at its limits, 3000000000 becoming 2147483647,
        // whereas a float above 2.0e9 is refused below.
        out = int(std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        return true;
    }
    if (it->is_number_float()) {
        const double d = it->get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 2.0e9)
            return false;
        // Rounds halves away from zero, so 2.5 gives 3.
        out = int(std::lround(d));
        return true;
    }
    if (it->is_string()) {
        bool ok = false;
        const int n = QString::fromStdString(it->get<std::string>()).trimmed().toInt(&ok);
        if (ok)
            out = n;
        return ok;
    }
    return false;
}

double WarehouseRealValue(const WarehouseJson &row, const char *name)
{
    const auto it = row.find(name);
    if (it == row.end())
        return 0;
    if (it->is_number())
        return it->get<double>();
    if (it->is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(it->get<std::string>()).trimmed().toDouble(&ok);
        return ok && std::isfinite(d) ? d : 0;
    }
    return 0;
}

int WarehouseStatValue(const WarehouseJson &row, const char *name, const char *otherName)
{
    int v = 0;
    // The other name is tried only when the first is missing or unreadable; a 0 under the first
    // name counts as found.
    if (row.is_object() && (WarehouseWholeValue(row, name, v) || (otherName && WarehouseWholeValue(row, otherName, v))))
        return v;
    return 0;
}

QList<qsizetype> MatchBulkItems(const WarehouseJson &items, const QStringList &sentIds)
{
    QList<qsizetype> itemOf(sentIds.size(), -1);
    if (!items.is_array())
        return itemOf;
    const qsizetype count = qsizetype(items.size());
    const auto idOf = [&](qsizetype j) {
        const WarehouseJson &item = items[size_t(j)];
        const QString id = item.is_object() ? JsonText(item, "externalId") : QString();
        // An externalId of 0 is treated like none, leaving the item to be matched by place.
        return id == QLatin1String("0") ? QString() : id;
    };
    QList<bool> used(count, false);
    // Ids are matched before places. With "7", "" and "9" sent and items carrying 9, none and 7,
    // this pass gives 2, -1, 0 and the next fills the gap with 1.
    for (qsizetype j = 0; j < count; ++j) {
        const QString id = idOf(j);
        if (id.isEmpty())
            continue;
        for (qsizetype i = 0; i < sentIds.size(); ++i)
            if (itemOf.at(i) < 0 && sentIds.at(i) == id) {
                itemOf[i] = j;
                used[j] = true;
                break;
            }
    }
    // With differing counts a place proves nothing. An item whose id matches no document is not
    // placed either.
    if (count == sentIds.size())
        for (qsizetype j = 0; j < count; ++j)
            if (!used.at(j) && idOf(j).isEmpty() && itemOf.at(j) < 0) {
                itemOf[j] = j;
                used[j] = true;
            }
    return itemOf;
}

} // namespace pennant::sync
