#include "ladders/StatSnippets.h"

#include <platform/db/DbError.h>

#include <QDateTime>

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

QVariant ReadValue(const db::Query &q, ValueKind kind)
{
    if (q.eof() || q.fieldCount() < 1 || q.isNull(0))
        return kind == ValueKind::Text ? QVariant(QString()) : QVariant();
    switch (kind) {
    case ValueKind::Text: return q.asString(0).left(50);
    case ValueKind::Number: {
        bool ok = false;
        const double d = q.asVariant(0).toDouble(&ok);
        return ok ? d : 0.0;
    }
    case ValueKind::DateTime: {
        const QVariant v = q.asVariant(0);
        const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : q.asDateTime(0);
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

Snippet::Snippet(db::Transaction &tr, const QString &sql, ValueKind kind, bool guarded)
    : tr_(tr), kind_(kind), guarded_(guarded)
{
    if (sql.trimmed().isEmpty())
        return;
    try {
        if (guarded_) {
            save_ = std::make_unique<db::Query>(tr_, "SAVEPOINT STAT_SNIPPET");
            undo_ = std::make_unique<db::Query>(tr_, "ROLLBACK TO SAVEPOINT STAT_SNIPPET");
            release_ = std::make_unique<db::Query>(tr_, "RELEASE SAVEPOINT STAT_SNIPPET ONLY");
        }
        q_ = std::make_unique<db::Query>(tr_, sql);
        q_->prepare();
        usable_ = q_->kind() == db::StatementKind::Select;
    } catch (const db::DbError &) {
        usable_ = false;
    }
}

Snippet::~Snippet() = default;

QVariant Snippet::Eval(const QVariantMap &params)
{
    if (!usable_)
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
            save_->execute();
            saved = true;
        }
        q_->open();
        value = ReadValue(*q_, kind_);
        q_->close();
    } catch (const db::DbError &) {
        value = FailureValue(kind_);
    }
    if (saved) {
        q_->close();
        undo_->execute();
        release_->execute();
    }
    return value;
}

} // namespace pennant::statsnippets
