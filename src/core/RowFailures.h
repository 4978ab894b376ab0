#pragma once
// The failures of a run that goes on past a failing row (a member, a team, a
// competition): each row's failure is noted as one line naming the row, and
// the run raises them together at its end, as one failure the window shows.

#include "core/ErrorBox.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <utility>

namespace pennant {

class RowFailures
{
public:
    // Where names the run's work, as the error box shows it ("updating stats").
    explicit RowFailures(QString where) : where_(std::move(where)) {}

    // Row's failure as one line "Row: what failed" (Row empty: what failed
    // alone). A failure that another run named keeps its Where in the line
    // when it is not this run's; the statement of a database failure is left
    // out.
    void add(const QString &row, const std::exception &e)
    {
        QString text;
        if (const auto *named = dynamic_cast<const NamedFailure *>(&e))
            text = (named->where().isEmpty() || named->where() == where_ ? QString() : named->where() + QStringLiteral(": ")) +
                   ErrorMessageText(named->message(), {});
        else
            text = ErrorMessageText(FailureMessage(e), {});
        lines_ << (row.isEmpty() ? QString() : row + QStringLiteral(": ")) + oneLine(text);
    }

    // The rows a nested run raised, each line as it named it (with that
    // run's Where when it is not this run's).
    void addRows(const NamedFailure &nested)
    {
        const bool same = nested.where().isEmpty() || nested.where() == where_;
        for (const QString &line : nested.message().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines_ << (same ? line : nested.where() + QStringLiteral(": ") + line);
    }

    bool empty() const { return lines_.isEmpty(); }
    QStringList lines() const { return lines_; }

    // Raises the rows' failures as one NamedFailure, a line per failed row;
    // does nothing when every row succeeded.
    void raise() const
    {
        if (!lines_.isEmpty())
            throw NamedFailure(where_, lines_.join(QLatin1Char('\n')));
    }

private:
    // The engine words over several lines, as one.
    static QString oneLine(const QString &text)
    {
        QStringList parts;
        for (const QString &part : text.split(QLatin1Char('\n')))
            if (!part.trimmed().isEmpty())
                parts << part.trimmed();
        return parts.join(QLatin1Char(' '));
    }

    QString where_;
    QStringList lines_;
};

} // namespace pennant
