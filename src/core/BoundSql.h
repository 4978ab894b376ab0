#pragma once
// A piece of SQL (a where clause, a condition, a join) with the values of its
// :Name parameters. Filters built from what a person typed or picked carry
// their values here instead of pasting them into the text; the text and its
// values travel together from the window that builds them to the query,
// report or export that runs them.
//
//     TBoundSql c;
//     c.Text = "UPPER(p.Surname) like " + c.bind("SR", "O'BR%");   // ":SR1"
//     where.append(c, " and ");                  // names that clash are renamed
//     query.setSql(where.Text); where.bindTo(query);

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace pennant {

namespace db {
class Query;
}

struct TBoundSql {
    QString Text;
    QVariantMap Params; // parameter name (without ':') -> value

    TBoundSql() = default;
    TBoundSql(QString text, QVariantMap params = {}) : Text(std::move(text)), Params(std::move(params)) {}

    bool isEmpty() const { return Text.isEmpty(); }
    void clear()
    {
        Text.clear();
        Params.clear();
    }
    // Adds Value under a new name Prefix + n (the first n not in use) and
    // returns ":" + that name, for the caller to put into Text.
    QString bind(const QString &prefix, const QVariant &value);
    // Text += Joiner + Other's text; Other's parameters come along, renamed
    // where their names are already in use here.
    void append(const TBoundSql &other, const QString &joiner = {});
    // Text becomes Before + Text + After.
    void wrap(const QString &before, const QString &after);
    // The text with each parameter written as an SQL literal ('text' with
    // inner quotes doubled, 'yyyy-mm-dd' dates, numbers as they are, NULL):
    // for a person to read and edit (the filter editor), never to run.
    QString literalText() const;
    // Sets every parameter of Query that this piece names.
    void bindTo(db::Query &query) const;

    bool operator==(const TBoundSql &o) const { return Text == o.Text && Params == o.Params; }
};

// One SQL literal for Value (as literalText writes it).
QString SqlLiteral(const QVariant &value);

} // namespace pennant
