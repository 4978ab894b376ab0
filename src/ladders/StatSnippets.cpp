#include "ladders/StatSnippets.h"

#include <platform/db/DbError.h>

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace pennant::statsnippets {

ValueKind KindOfStatColumn(int statId)
{
    if (statId >= 25 && statId <= 28)
        return ValueKind::Text;
    if (statId == 29 || statId == 30)
        return ValueKind::DateTime;
    return ValueKind::Number;
}

QVariant FailureValue(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Text: return QString();
    case ValueKind::Number: return 0.0;
    case ValueKind::DateTime: return QVariant();
    }
    return QVariant();
}

QVariant ReadValue(const db::Query &q, ValueKind kind, int column)
{
    if (q.eof() || q.fieldCount() <= column || q.isNull(column))
        return kind == ValueKind::Text ? QVariant(QString()) : QVariant();
    switch (kind) {
    case ValueKind::Text: return q.asString(column).left(50);
    case ValueKind::Number: {
        bool ok = false;
        const double d = q.asVariant(column).toDouble(&ok);
        return ok ? d : 0.0;
    }
    case ValueKind::DateTime: {
        const QVariant v = q.asVariant(column);
        const QDateTime dt =
            v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : q.asDateTime(column);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    }
    return QVariant();
}

QString ReplaceNoCase(const QString &text, const QString &word, const QString &by)
{
    QString out = text;
    out.replace(word, by, Qt::CaseInsensitive);
    return out;
}

QList<int> ParamSlots(const db::Query &q, const QString &name)
{
    QList<int> at;
    for (int i = 0; i < q.paramCount(); ++i)
        if (q.paramName(i).compare(name, Qt::CaseInsensitive) == 0)
            at << i;
    if (at.isEmpty())
        throw db::DbError(QStringLiteral("The statement has no parameter named :%1.").arg(name));
    return at;
}

QList<QList<int>> ParamSlots(const db::Query &q, const QStringList &names)
{
    QList<QList<int>> all;
    for (const QString &name : names)
        all << ParamSlots(q, name);
    return all;
}

void SetSlots(db::Query &q, const QList<int> &at, const QVariant &value)
{
    for (int i : at)
        q.setParam(i, value);
}

namespace {

// The engine refused the snippet's own text or values (see the header), or
// found it more than it takes at once (an implementation limit, a feature it
// lacks; a statement combining several snippets meets these first): the
// snippet's fallback, or its snippets read apart.
bool SnippetMayFallBack(const db::DbError &e)
{
    const QString cls = e.sqlState().left(2);
    return db::isStatementFault(e) ||
           (e.isFromEngine() && (cls == QLatin1String("54") || cls == QLatin1String("0A")));
}

} // namespace

Snippet::Snippet(db::Transaction &tr, const QString &sql, ValueKind kind, bool guarded)
    : tr_(tr), kind_(kind), guarded_(guarded), sql_(sql)
{
}

void Snippet::prepare() const
{
    if (prepared_)
        return;
    if (sql_.trimmed().isEmpty()) {
        sql_.clear();
        prepared_ = true;
        return;
    }
    // A failure that is not the snippet's own (a lock, a lost connection)
    // passes to the caller and the next use tries again.
    try {
        if (guarded_) {
            savepoint_ = std::make_unique<db::Savepoint>(tr_, QStringLiteral("STAT_SNIPPET"));
        }
        q_ = std::make_unique<db::Query>(tr_, sql_);
        q_->prepare();
        usable_ = q_->kind() == db::StatementKind::Select;
        columns_ = usable_ ? q_->fieldCount() : 0;
    } catch (const db::DbError &e) {
        // A snippet the engine cannot read is the user's text: its fallback.
        if (!SnippetMayFallBack(e))
            throw;
        usable_ = false;
    }
    prepared_ = true;
}

Snippet::~Snippet() = default;

bool Snippet::usable() const
{
    prepare();
    return usable_;
}

const QString &Snippet::sql() const
{
    prepare();
    return sql_;
}

int Snippet::columns() const
{
    prepare();
    return columns_;
}

QVariant Snippet::Eval(const QVariantMap &params)
{
    if (!usable())
        return FailureValue(kind_);
    QVariant value = FailureValue(kind_);
    bool saved = false;
    try {
        q_->close();
        q_->clearParams();
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            if (q_->paramIndex(it.key()) >= 0)
                q_->setParam(it.key(), it.value());
        if (guarded_) {
            tr_.ensureStarted();
            savepoint_->set();
            saved = true;
        }
        q_->open();
        value = ReadValue(*q_, kind_);
        q_->close();
    } catch (const db::DbError &e) {
        // A snippet that fails on this row's values gives its fallback; a
        // lock or a lost connection fails the caller's action.
        if (!SnippetMayFallBack(e))
            throw;
        value = FailureValue(kind_);
    }
    if (saved) {
        q_->close();
        savepoint_->undo();
    }
    return value;
}

namespace {

// The expressions of a snippet of the plain form "Select <expressions> from
// <Table>", nothing before or after; empty for any other form. Expressions
// that hold a query, a comment or a statement end, or that start with a
// word that changes the rows (Distinct, First, Skip, All), do not count.
QString PlainExpressions(const QString &text, const QString &table)
{
    if (table.isEmpty())
        return {};
    static const QRegularExpression words(QStringLiteral("\\b(select|from)\\b|;|--|/\\*|^\\s*(distinct|first|skip|all)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Compiled once for the table the rebuilds keep asking about.
    thread_local QString plainTable;
    thread_local QRegularExpression plain;
    if (plainTable != table || plain.pattern().isEmpty()) {
        plain = QRegularExpression(QStringLiteral("^\\s*select\\s+(.+)\\s+from\\s+") +
                                       QRegularExpression::escape(table) + QStringLiteral("\\s*$"),
                                   QRegularExpression::CaseInsensitiveOption |
                                       QRegularExpression::DotMatchesEverythingOption);
        plainTable = table;
    }
    const QRegularExpressionMatch m = plain.match(text);
    if (!m.hasMatch())
        return {};
    const QString expressions = m.captured(1).trimmed();
    return words.match(expressions).hasMatch() ? QString() : expressions;
}

void Bind(db::Query &q, const QVariantMap &params)
{
    q.close();
    q.clearParams();
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        if (q.paramIndex(it.key()) >= 0)
            q.setParam(it.key(), it.value());
}

} // namespace

SnippetBatch::SnippetBatch(db::Transaction &tr, const std::vector<std::unique_ptr<Snippet>> &snippets,
                           const QStringList &texts, const QString &table, const QString &source,
                           const QStringList &head, bool deferPass)
    : snippets_(snippets), tr_(tr), texts_(texts), headItems_(head), table_(table), source_(source),
      head_(int(head.size()))
{
    // The plain snippets first, without preparing each alone: where the
    // engine takes their one pass, each of them is a select of one column
    // over the lines on its own as well, and is prepared alone only if a
    // row ever reads it so.
    QStringList plainExpressions;
    for (int i = 0; i < int(snippets.size()); ++i) {
        const QString expressions =
            !snippets[i]->guarded() && i < texts.size() ? PlainExpressions(texts[i], table) : QString();
        if (!expressions.isEmpty()) {
            plain_.push_back(i);
            plainExpressions << expressions;
        }
    }
    if (!plain_.empty() && deferPass) {
        const QStringList passItems = head + plainExpressions;
        pass_ = std::make_unique<db::Query>(tr, QStringLiteral("Select ") +
                                                    (passItems + QStringList{QStringLiteral("Count(*)")})
                                                        .join(QStringLiteral(",\n")) +
                                                    QStringLiteral("\nfrom ") + source);
        onePass_ = plain_;
        passItems_ = passItems;
        passPending_ = true;
        layOut(true);
        return;
    }
    layOut(!plain_.empty() && tryPass(plain_, plainExpressions));
}

bool SnippetBatch::tryPass(const std::vector<int> &pass, const QStringList &expressions)
{
    // The count of the lines ends the pass: over no lines an aggregate
    // query still gives a row, where a snippet alone may give none.
    const QStringList passItems = headItems_ + expressions + QStringList{QStringLiteral("Count(*)")};
    try {
        auto q = std::make_unique<db::Query>(tr_, QStringLiteral("Select ") + passItems.join(QStringLiteral(",\n")) +
                                                      QStringLiteral("\nfrom ") + source_);
        q->prepare();
        if (q->kind() == db::StatementKind::Select && q->fieldCount() == passItems.size()) {
            pass_ = std::move(q);
            onePass_ = pass;
            passItems_ = passItems.mid(0, passItems.size() - 1);
            return true;
        }
    } catch (const db::DbError &e) {
        if (!SnippetMayFallBack(e))
            throw;
        // read as subqueries or one by one
    }
    return false;
}

void SnippetBatch::layOut(bool plainPassTaken)
{
    const std::vector<std::unique_ptr<Snippet>> &snippets = snippets_;
    if (plainPassTaken) {
        for (int i = 0; i < int(snippets.size()); ++i)
            if (!snippets[i]->guarded() && std::find(plain_.cbegin(), plain_.cend(), i) == plain_.cend() &&
                snippets[i]->usable())
                together_.push_back(i);
    } else {
        // Some plain snippet is not what it looks like: each is read alone
        // first, the one pass taking those that are selects of one column.
        QStringList expressionsOfPass;
        std::vector<int> pass;
        for (int i = 0; i < int(snippets.size()); ++i) {
            const Snippet &s = *snippets[i];
            if (!s.usable() || s.guarded())
                continue;
            const QString expressions = i < texts_.size() ? PlainExpressions(texts_[i], table_) : QString();
            if (!expressions.isEmpty() && s.columns() == 1) {
                expressionsOfPass << expressions;
                pass.push_back(i);
            } else {
                together_.push_back(i);
            }
        }
        if (!pass.empty() && (pass == plain_ || !tryPass(pass, expressionsOfPass))) {
            together_.insert(together_.end(), pass.begin(), pass.end());
            std::sort(together_.begin(), together_.end());
        }
    }
    // The others as scalar subqueries of one select.
    QStringList items;
    for (int i : together_)
        items << QStringLiteral("(\n%1\n)").arg(snippets[i]->sql());
    if (together_.size() < 2) {
        together_.clear();
        return;
    }
    try {
        auto q = std::make_unique<db::Query>(tr_, QStringLiteral("Select ") + items.join(QStringLiteral(",\n")) +
                                                      QStringLiteral("\nfrom RDB$DATABASE"));
        q->prepare();
        if (q->kind() == db::StatementKind::Select && q->fieldCount() == int(together_.size()))
            q_ = std::move(q);
        else
            together_.clear();
    } catch (const db::DbError &e) {
        if (!SnippetMayFallBack(e))
            throw;
        together_.clear();  // read one by one
    }
}

void SnippetBatch::settlePass()
{
    if (!passPending_)
        return;
    passPending_ = false;
    bool taken = false;
    try {
        pass_->prepare();
        taken = pass_->kind() == db::StatementKind::Select && pass_->fieldCount() == passItems_.size() + 1;
    } catch (const db::DbError &e) {
        if (!SnippetMayFallBack(e))
            throw;
    }
    if (taken)
        return;
    pass_.reset();
    onePass_.clear();
    passItems_.clear();
    together_.clear();
    q_.reset();
    layOut(false);
}

QVariantList SnippetBatch::ReadPass(const QVariantMap &params)
{
    passValues_.clear();
    passRead_ = true;
    passParams_ = params;
    QVariantList head;
    settlePass();
    if (!pass_)
        return head;
    try {
        Bind(*pass_, params);
        pass_->open();
        if (!pass_->eof()) {
            for (int c = 0; c < head_; ++c)
                head << pass_->asVariant(c);
            QVariantList values;
            for (int c = 0; c < int(onePass_.size()); ++c)
                values << ReadValue(*pass_, snippets_[onePass_[c]]->kind(), head_ + c);
            const int lines = pass_->asInt(head_ + int(onePass_.size()));
            if (pass_->next())
                head.clear();  // more than one row: nothing of it holds
            else if (lines > 0)
                passValues_ = values;
        }
        pass_->close();
    } catch (const db::DbError &e) {
        // The pass fails on these values: the snippets are read one by one.
        if (!SnippetMayFallBack(e))
            throw;
        pass_->close();
        head.clear();
    }
    return head;
}

QVariantList SnippetBatch::Eval(const QVariantMap &params)
{
    if (!passRead_ || passParams_ != params)
        ReadPass(params);
    passRead_ = false;
    std::vector<std::optional<QVariant>> read(snippets_.size());
    for (int c = 0; c < int(passValues_.size()); ++c)
        read[onePass_[c]] = passValues_[c];
    // The others as subqueries of one statement.
    if (q_) {
        try {
            Bind(*q_, params);
            q_->open();
            QVariantList values;
            for (int c = 0; c < int(together_.size()); ++c)
                values << ReadValue(*q_, snippets_[together_[c]]->kind(), c);
            q_->close();
            for (int c = 0; c < int(together_.size()); ++c)
                read[together_[c]] = values[c];
        } catch (const db::DbError &e) {
            // One of them fails on these values: each is read on its own.
            if (!SnippetMayFallBack(e))
                throw;
            q_->close();
        }
    }
    QVariantList values;
    values.reserve(int(snippets_.size()));
    for (int i = 0; i < int(snippets_.size()); ++i)
        values << (read[i] ? *read[i] : snippets_[i]->Eval(params));
    return values;
}

std::optional<SnippetBatch::GroupedPass> SnippetBatch::ReadGrouped(db::Transaction &tr, const QString &groupedSource,
                                                                   const QString &key1, const QString &key2)
{
    static const QRegularExpression ordered(QStringLiteral("\\blist\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    if (!pass_ || passItems_.isEmpty() || ordered.match(passItems_.join(QLatin1Char(','))).hasMatch())
        return std::nullopt;
    const QString keys = key1 + QLatin1Char(',') + key2;
    db::Query q(tr, QStringLiteral("Select ") + keys + QStringLiteral(",\n") + passItems_.join(QStringLiteral(",\n")) +
                        QStringLiteral(",\nCount(*)\nfrom ") + groupedSource + QStringLiteral("\ngroup by ") + keys);
    GroupedPass rows;
    try {
        q.prepare();
        // Every row's values come from the lines alone: an expression that
        // takes a parameter of its own is read row by row.
        if (q.kind() != db::StatementKind::Select || q.fieldCount() != passItems_.size() + 3 || q.paramCount() != 0)
            return std::nullopt;
        for (q.open(); !q.eof(); q.next()) {
            QVariantList values;
            for (int c = 0; c < head_; ++c)
                values << q.asVariant(2 + c);
            for (int c = 0; c < int(onePass_.size()); ++c)
                values << ReadValue(q, snippets_[onePass_[c]]->kind(), 2 + head_ + c);
            rows.insert({q.asInt(0), q.asInt(1)}, values);
        }
        q.close();
    } catch (const db::DbError &e) {
        if (!SnippetMayFallBack(e))
            throw;
        return std::nullopt;
    }
    return rows;
}

QVariantList SnippetBatch::UsePass(const QVariantMap &params, const QVariantList &groupedValues)
{
    passRead_ = true;
    passParams_ = params;
    passValues_ = groupedValues.mid(head_);
    return groupedValues.mid(0, head_);
}

} // namespace pennant::statsnippets
