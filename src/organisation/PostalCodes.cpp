/*
 * Builds the postal-code list's select and search pattern, decides whether a search needs to run
 * again, and writes the bulk changes. A search passes through TPostcodeSearch::take, which records
 * text and mode; the pattern made from them is bound to the filtered select. The writes run in the
 * caller's transaction and leave the commit to it.
 */
#include "organisation/PostalCodes.h"

#include "core/EPYCException.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

namespace pennant::organisation {

QString PostcodeSearchModeCaption(PostcodeSearchMode mode)
{
    switch (mode) {
    case PostcodeSearchMode::Contains: return QStringLiteral("Contains...");
    case PostcodeSearchMode::EndsWith: return QStringLiteral("Ends with...");
    default: return QStringLiteral("Starts with...");
    }
}

QString PostcodeListSql(bool filtered)
{
    // The C++ literal '\\' reaches the database as a single backslash, the same character
    // PostcodeSearchPattern puts before special characters; the two must stay the same.
    return QStringLiteral("SELECT NO_, NAME, POSTCODE, STATE, REGION, ABBREV FROM POSTCODE")
           + (filtered ? QStringLiteral(" WHERE UPPER(NAME) LIKE :Pattern ESCAPE '\\'") : QString())
           + QStringLiteral(" ORDER BY NAME ASC");
}

QString PostcodeSearchPattern(PostcodeSearchMode mode, const QString &text)
{
    QString escaped;
    // Upper-casing matches the UPPER(NAME) in the select. For example, "st_k" with StartsWith
    // becomes "ST\_K%", and the underscore matches only itself.
    for (const QChar c : text.toUpper()) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    switch (mode) {
    case PostcodeSearchMode::Contains: return QLatin1Char('%') + escaped + QLatin1Char('%');
    case PostcodeSearchMode::EndsWith: return QLatin1Char('%') + escaped;
    default: return escaped + QLatin1Char('%');
    }
}

bool TPostcodeSearch::take(const QString &text)
{
    // With an empty text a change of mode alone does not run the search, since every mode would
    // show all rows.
    if (ran_ && text == last_ && (text.isEmpty() || mode_ == lastMode_))
        return false;
    last_ = text;
    lastMode_ = mode_;
    ran_ = true;
    return true;
}

QString PostcodeCountriesSql() { return QStringLiteral("SELECT NAME FROM COUNTRIES ORDER BY NAME"); }

int NewPostcodeKey(db::Transaction &tr)
{
    // A drawn generator value is not given back on rollback, so the keys can have gaps.
    db::Query gen(tr, QStringLiteral("SELECT NEXT VALUE FOR GEN_POSTCODE_ID FROM RDB$DATABASE"));
    gen.open();
    return gen.asVariant(0).toInt();
}

void SetPostcodeColumn(db::Transaction &tr, const QList<int> &keys, const QString &column, const QString &value)
{
    // The column name goes into the statement as text, so only these two exact, upper-case names
    // are accepted. The refusal is an EPYCException, thrown before any row is changed.
    if (column != QLatin1String("STATE") && column != QLatin1String("REGION"))
        throw EPYCException(QStringLiteral("The column %1 cannot be set here.").arg(column));
    db::Query q(tr, QStringLiteral("UPDATE POSTCODE SET %1 = :V WHERE NO_ = :K").arg(column));
    for (const int key : keys) {
        q.setParam(QStringLiteral("V"), value);
        q.setParam(QStringLiteral("K"), key);
        q.execute();
    }
}

void DeletePostcodes(db::Transaction &tr, const QList<int> &keys)
{
    db::Query q(tr, QStringLiteral("DELETE FROM POSTCODE WHERE NO_ = :K"));
    for (const int key : keys) {
        q.setParam(QStringLiteral("K"), key);
        q.execute();
    }
}

} // namespace pennant::organisation
