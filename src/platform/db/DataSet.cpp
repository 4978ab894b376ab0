/*
 * Reads the whole result of a select into memory, lets a caller move through it and edit it, and
 * writes changes back through SQL. Opening fills the field list and the rows; editing works on a
 * separate buffer that post either writes at once or, with cached updates, leaves in a log for
 * applyUpdates. A write uses the given statement if there is one and otherwise one generated from
 * the update table and its keys. Each row keeps its shown values beside those last known from the
 * database, which is how changed columns and other users' changes are found. Followers are told
 * after each step, and the transaction reports its end so that a rollback can make applied changes
 * pending again.
 */
#include "DataSet.h"

#include "FbApi.h"
#include "RecordChangedError.h"
#include "SqlParams.h"
#include "UpperCase.h"

#include <QHash>
#include <QRegularExpression>


#include <algorithm>
#include <map>
#include <utility>

namespace pennant::db {

namespace {

struct Row
{
    // In cached mode the status says which statement applyUpdates runs for the row. A new row is
    // Inserted from the moment it is made, before it is posted.
    enum Status { Unchanged, Modified, Inserted, Deleted };
    QVector<QVariant> values;    // as shown
    QVector<QVariant> original;  // as the database holds it (as read or last written)
    Status status = Unchanged;
    int deletedAt = -1;          // row index when it was deleted (cached mode)
    bool read = false;           // read from the database (not a new row of this data set)
};
using RowPtr = std::shared_ptr<Row>;

bool isNullValue(const QVariant &v)
{
    // An invalid QVariant and a typed null both stand for the database's NULL.
    return !v.isValid() || v.isNull();
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // Two NULLs count as equal, and NULL differs from a real value such as 0. SQL's own "=" treats
    // NULL otherwise, which is why the generated statements use IS NULL for it.
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn)
        return an == bn;
    return a == b;
}

QString quoted(const QString &identifier)
{
    // Quotes inside the name are doubled, so a"b becomes "a""b". A quoted name is case-sensitive
    // to the engine, so callers must pass it as the engine stores it.
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// A statement cut at its top level (outside brackets, string literals and
// quoted names): the positions of the commas and of the words asked for.
struct TopLevel
{
    QList<int> commas;
    int where = -1;  // the first top-level WHERE
    int set = -1;    // the first top-level SET
};

// Walks the text once, tracking bracket depth and the open quote. In "UPDATE T SET A = F(:X, 1), B
// = :B WHERE ID = :ID" the comma inside F(...) is at depth 1 and is passed over, so only the one
// before B is recorded. A position of -1 means that the word was not found.
TopLevel scanTopLevel(const QString &sql)
{
    TopLevel t;
    int depth = 0;
    QChar quote;
    const auto isWordChar = [&](int i) {
        return i >= 0 && i < sql.size() && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_') || sql[i] == QLatin1Char('$'));
    };
    // The characters on both sides must not belong to a word, so neither OFFSET nor SET_ID counts
    // as SET. Positions before the start or past the end are not word characters.
    const auto wordAt = [&](int i, QLatin1StringView word) {
        return !isWordChar(i - 1) && QStringView(sql).mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0
               && !isWordChar(i + int(word.size()));
    };
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            // A doubled quote needs no case of its own: the first one closes the literal and the
            // second opens it again at once, so the text after it is still taken as quoted.
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && c == QLatin1Char(','))
            t.commas << i;
        else if (depth == 0 && t.set < 0 && wordAt(i, QLatin1StringView("SET")))
            t.set = i;
        else if (depth == 0 && t.where < 0 && wordAt(i, QLatin1StringView("WHERE")))
            t.where = i;
    }
    return t;
}

// An identifier as the engine stores it: a quoted one as written, any other upper-cased.
QString storedName(const QString &identifier)
{
    // The size check keeps a lone quote character, which both starts and ends with itself, from
    // being cut as if it were a pair.
    if (identifier.size() >= 2 && identifier.startsWith(QLatin1Char('"')) && identifier.endsWith(QLatin1Char('"')))
        return identifier.mid(1, identifier.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return identifier.toUpper();
}

// Gives the one type that edited values of a column are converted to. Numeric columns are held as
// double, and character columns of set OCTETS as bytes. A field type not listed gives an invalid
// type, which coerce takes as leave to store the value unconverted.
QMetaType naturalType(const FieldInfo &f)
{
    switch (f.type) {
    case FieldType::SmallInt:
    case FieldType::Integer: return QMetaType::fromType<int>();
    case FieldType::BigInt: return QMetaType::fromType<qlonglong>();
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Double: return QMetaType::fromType<double>();
    case FieldType::Char:
    case FieldType::VarChar: return f.octets ? QMetaType::fromType<QByteArray>() : QMetaType::fromType<QString>();
    case FieldType::Date: return QMetaType::fromType<QDate>();
    case FieldType::Time: return QMetaType::fromType<QTime>();
    case FieldType::Timestamp: return QMetaType::fromType<QDateTime>();
    case FieldType::Boolean: return QMetaType::fromType<bool>();
    case FieldType::TextBlob: return QMetaType::fromType<QString>();
    case FieldType::BinaryBlob: return QMetaType::fromType<QByteArray>();
    default: return {};
    }
}

// Converts a value to the field's own type, so that rows hold one type per
// column. Empty text in a non-text field is NULL. False when it does not convert.
bool coerce(const FieldInfo &f, const QVariant &in, QVariant *out)
{
    if (isNullValue(in)) {
        *out = QVariant();
        return true;
    }
    const QMetaType target = naturalType(f);
    if (!target.isValid() || in.metaType() == target) {
        *out = in;
        return true;
    }
    // Exact numbers go through text for a text column, which keeps their digits, and through
    // double for the others. The value passed on is no longer a Numeric, so the recursion is one
    // level deep.
    if (in.typeId() == qMetaTypeId<Numeric>()) {
        const Numeric n = in.value<Numeric>();
        return coerce(f, target == QMetaType::fromType<QString>() ? QVariant(n.toString()) : QVariant(n.toDouble()), out);
    }
    // Only text and byte columns can hold an empty string; "  " typed into an integer or date
    // field clears it.
    if (in.typeId() == QMetaType::QString && target != QMetaType::fromType<QString>()
        && target != QMetaType::fromType<QByteArray>() && in.toString().trimmed().isEmpty()) {
        *out = QVariant();
        return true;
    }
    QVariant v = in;
    // Qt converts text to a date and time in ISO form, so "2024-05-01 10:30" is first made
    // "2024-05-01T10:30".
    if (in.typeId() == QMetaType::QString && target == QMetaType::fromType<QDateTime>()) {
        QString t = in.toString().trimmed();
        t.replace(QLatin1Char(' '), QLatin1Char('T'));
        v = QVariant(t);
    }
    if (!v.convert(target))
        return false;
    *out = v;
    return true;
}

} // namespace

// Shared between the data set, which owns it, and the subscriptions, which hold it weakly. Numbers
// start at 1, so that 0 in a subscription means none.
struct DataSetListeners
{
    std::vector<std::pair<int, std::function<void(const DataSetChange &)>>> list;
    int next = 1;
};

DataSetSubscription::~DataSetSubscription() { reset(); }

DataSetSubscription::DataSetSubscription(DataSetSubscription &&other) noexcept
    : list_(std::move(other.list_)), id_(std::exchange(other.id_, 0))
{
}

DataSetSubscription &DataSetSubscription::operator=(DataSetSubscription &&other) noexcept
{
    // The subscription held so far is ended before the other one is taken over. Without the check,
    // assigning an object to itself would end its own subscription.
    if (this != &other) {
        reset();
        list_ = std::move(other.list_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void DataSetSubscription::reset()
{
    // The lock fails when the data set is already gone, and then there is nothing to remove.
    // Calling this a second time does nothing, since the list is let go below.
    if (const auto listeners = list_.lock()) {
        auto &l = listeners->list;
        l.erase(std::remove_if(l.begin(), l.end(), [this](const auto &e) { return e.first == id_; }), l.end());
    }
    list_.reset();
    id_ = 0;
}

bool DataSetSubscription::dataSetAlive() const { return !list_.expired(); }

struct DataSet::Private : fb::TransactionUser
{
    // What a row looked like before applyUpdates counted it as written: its status and its
    // database values. A rollback puts both back.
    struct Logged
    {
        RowPtr row;
        Row::Status status;
        QVector<QVariant> original;
    };

    DataSet *q = nullptr;
    Connection *conn = nullptr;
    std::shared_ptr<DataSetListeners> listeners = std::make_shared<DataSetListeners>();
    QString name;
    UpdateMode mode = UpdateMode::All;

    // Calculated fields: they follow the storedCount fields of the select.
    QStringList calcNames;
    // Run for each row read, for each new row and after each value set, so it should depend on the
    // row's fields alone.
    CalcFunction calculate;
    FieldType calcType = FieldType::VarChar;
    int calcLength = 0;
    // Fields below this index come from the select; those from it on are calculated. With 5
    // columns selected and 2 calculated fields, indexes 5 and 6 are the calculated ones.
    int storedCount = 0;
    // Empty when the caller shares a transaction. The code works through the pointer below, which
    // refers either to this one or to the shared one.
    std::unique_ptr<Transaction> own;
    Transaction *tr = nullptr;

    QString selectSql, updateSql, insertSql, deleteSql;
    QString table;
    QStringList keys;
    // Parameter values are kept here and not just in the query, because the query can be dropped
    // and made anew. They are handed over at each open.
    std::vector<std::pair<QString, QVariant>> namedParams;
    std::vector<std::pair<int, QVariant>> indexParams;
    std::function<QString(const QString &)> beforeOpen;

    std::unique_ptr<Query> select;
    // Write queries by their SQL text. A generated UPDATE names only the changed columns, so each
    // combination of columns gets an entry of its own.
    std::map<QString, std::unique_ptr<Query>> writers;
    std::vector<FieldInfo> fields;
    QHash<QString, int> fieldByName;  // upper-cased name -> first field of that name

    std::vector<RowPtr> rows;
    // Index into the rows, or -1 when there is no current row. The two flags below are kept apart
    // from it: next() on the last row sets the end flag and leaves this index where it is.
    int cur = -1;
    bool atEof = true;
    bool atBof = true;
    bool open = false;
    DataSetState state = DataSetState::Inactive;
    // A full copy of the current row's values while it is edited or inserted. The row itself stays
    // untouched until post, so cancelling an edit only has to drop the copy.
    QVector<QVariant> editBuffer;

    bool cached = false;
    // Rows with posted changes that are not applied yet, each once, in the order of their first
    // change. The shared pointer keeps a deleted row alive here after it has left the visible
    // rows.
    std::vector<RowPtr> log;
    // Changes applied in the running transaction but not committed yet.
    std::vector<Logged> unconfirmed;

    ~Private() override { detachTransaction(); }

    void attachTransaction(Transaction &t)
    {
        tr = &t;
        t.d_func()->users.push_back(this);
    }
    void detachTransaction()
    {
        // The transaction holds a plain pointer to this object, so it must be taken out of the
        // list before either this object goes or another transaction is used.
        if (tr)
            eraseValue(tr->d_func()->users, static_cast<fb::TransactionUser *>(this));
        tr = nullptr;
    }

    // fb::TransactionUser
    void transactionEnding(bool, bool) override {}
    void transactionEnded(bool commit, bool retaining) override
    {
        (void)retaining;
        // A commit makes the applied changes final. A rollback undoes them in the database, so
        // they become pending again and can be applied once more. It makes no difference whether
        // the transaction is retained.
        if (commit)
            unconfirmed.clear();
        else
            restoreUnconfirmed();
    }
    void transactionDestroyed() override
    {
        // The queries belong to the transaction and go with it. Clearing the pointer keeps
        // detachTransaction from reaching into the destroyed object later, and makes a further use
        // of the data set throw.
        select.reset();
        writers.clear();
        tr = nullptr;
    }

    Transaction &transaction()
    {
        if (!tr)
            throw DbError(QStringLiteral("The data set has no transaction (it was destroyed)."));
        return *tr;
    }

    void notify(DataSetChange::Kind kind, int row = -1, int field = -1)
    {
        const DataSetChange change{kind, row, field};
        if (q->changed)
            q->changed(change);
        if (listeners->list.empty())
            return;
        // A follower may end its own or another's subscription while called.
        std::vector<int> ids;
        // The numbers are collected first and looked up again before each call. A follower removed
        // meanwhile is skipped, and one added meanwhile is first called for the next change.
        for (const auto &e : listeners->list)
            ids.push_back(e.first);
        for (int id : ids) {
            const auto it = std::find_if(listeners->list.begin(), listeners->list.end(),
                                         [id](const auto &e) { return e.first == id; });
            if (it != listeners->list.end()) {
                // Called through a copy, since a listener that ends its own subscription destroys
                // the stored function while it is running.
                const auto listener = it->second;
                listener(change);
            }
        }
    }
    void setState(DataSetState s)
    {
        // Followers hear of real changes only. open() and close() set the state themselves,
        // because they report it after the Reset.
        if (state == s)
            return;
        state = s;
        notify(DataSetChange::StateChanged, cur);
    }
    void scrolled()
    {
        // To be called once the index and both flags are set, since followers and afterScroll read
        // them. The followers come first.
        notify(DataSetChange::CurrentChanged, cur);
        if (q->afterScroll)
            q->afterScroll(*q);
    }

    QString label() const
    {
        return name.isEmpty() ? QStringLiteral("The data set") : QStringLiteral("The data set ") + name;
    }
    // Throws when the update mode does not allow the change.
    void allow(bool ok, const char *what) const
    {
        if (!ok)
            throw DbError(QStringLiteral("%1 %2.").arg(label(), QLatin1String(what)));
    }
    void allowEdit() const { allow(mode != UpdateMode::ReadOnly, "is read-only: it accepts no changes"); }
    void allowInsert() const
    {
        allowEdit();
        allow(mode == UpdateMode::EditInsert || mode == UpdateMode::All, "accepts changes to its rows but no new rows");
    }
    void allowDelete() const
    {
        allowEdit();
        allow(mode == UpdateMode::All, "does not allow its rows to be deleted");
    }

    // Fills the calculated fields of a row from its stored fields.
    void calculateRow(QVector<QVariant> &values) const
    {
        if (calcNames.isEmpty() || !calculate)
            return;
        // Earlier results are cleared first, so a field that the function does not set this time
        // becomes NULL instead of keeping a stale value.
        for (int i = storedCount; i < values.size(); ++i)
            values[i] = QVariant();
        CalcRow row(fields, storedCount, values);
        calculate(row);
    }

    void requireOpen() const
    {
        if (!open)
            throw DbError(QStringLiteral("The data set is not open."));
    }
    int fieldIndexOrThrow(const QString &name) const
    {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        throw DbError(QStringLiteral("The data set has no field named %1.").arg(name));
    }

    // Finds the query for this exact text or makes one on the current transaction. The map must
    // therefore be emptied when the transaction changes.
    Query &writer(const QString &sql)
    {
        auto it = writers.find(sql);
        if (it == writers.end())
            it = writers.emplace(sql, std::make_unique<Query>(transaction(), sql)).first;
        return *it->second;
    }

    // "now" holds the values to store, "before" those the database is taken to hold, and "wasRead"
    // says whether "before" was really read from it.
    void write(Row::Status op, const QVector<QVariant> &now, const QVector<QVariant> &before, bool wasRead);
    void writeExplicit(const QString &sql, const QVector<QVariant> &now, const QVector<QVariant> &before);
    // Binds the :Name and :OLD_Name parameters of a given statement.
    void bindExplicit(Query &q, const QString &sql, const QVector<QVariant> &now, const QVector<QVariant> &before);
    // A given UPDATE of a row that was read: see writeGuardedUpdate. False when
    // the statement's shape is not one it can guard (it then runs as given).
    bool writeGuardedUpdate(const QString &sql, const QVector<QVariant> &now, const QVector<QVariant> &before);
    void writeGenerated(Row::Status op, const QVector<QVariant> &now, const QVector<QVariant> &before, bool wasRead);
    // Runs a write statement; another transaction's change of the row becomes RecordChangedError.
    qint64 executeWrite(Query &w, const QString &table);
    std::vector<int> keyIndexes() const;
    void restoreUnconfirmed();
    void fetchAll();
    // Runs `work`; when it fails and the transaction was not active before, rolls
    // back what it started, so a failed write leaves no transaction behind.
    template<class F>
    void writing(F &&work)
    {
        Transaction &t = transaction();
        // A transaction that the caller had already started is left alone on failure: what was
        // written in it before is the caller's to keep or undo.
        const bool wasActive = t.isActive();
        try {
            work();
        } catch (...) {
            if (!wasActive && t.isActive()) {
                try {
                    t.rollback();
                } catch (const DbError &e) {
                    // Only logged, so that the error that reaches the caller is the one that made
                    // the write fail.
                    qWarning("Rolling back after a failed write failed too: %s", qPrintable(e.message()));
                }
            }
            throw;
        }
    }
    void logChange(const RowPtr &row)
    {
        // Rows are compared by identity, not by value. A row changed several times keeps its first
        // place, and its status alone tells what is to be written.
        for (const RowPtr &r : log)
            if (r == row)
                return;
        log.push_back(row);
    }
};

void DataSet::Private::write(Row::Status op, const QVector<QVariant> &now, const QVector<QVariant> &before,
                             bool wasRead)
{
    // A given statement takes precedence over the update table, separately for each operation. A
    // data set may thus have its own UPDATE and still generate its DELETE.
    const QString &sql = op == Row::Modified ? updateSql : op == Row::Inserted ? insertSql : deleteSql;
    if (!sql.isEmpty()) {
        // Only a row read from the database has values worth comparing with it. If the statement
        // cannot be guarded, it runs below as given.
        if (op == Row::Modified && wasRead && writeGuardedUpdate(sql, now, before))
            return;
        writeExplicit(sql, now, before);
    }
    else if (!table.isEmpty())
        writeGenerated(op, now, before, wasRead);
    else
        throw DbError(QStringLiteral("The data set cannot write changes: it has no %1 statement and no update table.")
                          .arg(op == Row::Modified ? QStringLiteral("update")
                               : op == Row::Inserted ? QStringLiteral("insert") : QStringLiteral("delete")));
}

void DataSet::Private::writeExplicit(const QString &sql, const QVector<QVariant> &now, const QVector<QVariant> &before)
{
    Query &w = writer(sql);
    bindExplicit(w, sql, now, before);
    executeWrite(w, table);
}

bool DataSet::Private::writeGuardedUpdate(const QString &sql, const QVector<QVariant> &now,
                                          const QVector<QVariant> &before)
{
    // UPDATE <table> SET <column> = :<field>, ... WHERE <condition>: each
    // column set from a field read from that very column must still hold the
    // value read, or another user's change would be overwritten unseen. The
    // condition gains "AND <column> IS NOT DISTINCT FROM :OLD_<field>" for
    // each (blobs are compared by content); a set value that is an expression
    // or comes from another column is written as given.
    static const QRegularExpression head(QStringLiteral(R"(^\s*UPDATE\s+("(?:[^"]|"")+"|[A-Za-z_$][\w$]*)\s+$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression item(
        QStringLiteral(R"(^\s*("(?:[^"]|"")+"|[A-Za-z_$][\w$]*)\s*=\s*:([A-Za-z_$][\w$]*)\s*$)"));
    const TopLevel top = scanTopLevel(sql);
    // The second test also covers a statement without WHERE, whose position is -1.
    if (top.set < 0 || top.where < top.set)
        return false;
    const QRegularExpressionMatch h = head.match(sql.left(top.set));
    if (!h.hasMatch())
        return false;
    const QString tableName = storedName(h.captured(1));
    // The 5 is the length of WHERE, as the 3 further down is that of SET.
    const QString condition = sql.mid(top.where + 5).trimmed();
    if (condition.isEmpty() || condition.contains(QLatin1Char(';')))
        return false;
    QString unchanged;
    int from = top.set + 3;
    QList<int> ends;
    for (int comma : top.commas)
        if (comma > top.set && comma < top.where)
            ends << comma;
    // The commas between SET and WHERE end the assignments, and WHERE itself ends the last one.
    ends << top.where;
    for (int end : ends) {
        const QRegularExpressionMatch m = item.match(sql.mid(from, end - from));
        from = end + 1;
        // An assignment passed over here gets no comparison, but it is still written: the guarded
        // text takes over the whole SET part unchanged.
        if (!m.hasMatch())
            continue;
        const QString param = m.captured(2);
        if (param.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive))
            continue;
        const QString column = storedName(m.captured(1));
        for (const FieldInfo &f : fields)
            if (f.name.compare(param, Qt::CaseInsensitive) == 0) {
                // The field must come from this very table and column. A field that merely shares
                // the parameter's name, such as an alias for a joined column, would compare the
                // wrong value.
                if (f.table == tableName && f.column == column)
                    unchanged += QStringLiteral(" AND ") + m.captured(1) + QStringLiteral(" IS NOT DISTINCT FROM :OLD_")
                                 + param;
                break;
            }
    }
    if (unchanged.isEmpty())
        return false;
    // The brackets keep an OR together: without them, "A = 1 OR B = 2" would tie the added
    // comparisons to its second half only.
    const QString guarded = sql.left(top.where) + QStringLiteral("WHERE (") + condition + QLatin1Char(')') + unchanged;
    Query &w = writer(guarded);
    bindExplicit(w, guarded, now, before);
    if (executeWrite(w, tableName) > 0)
        return true;
    // Nothing written: the statement's own condition tells a row that
    // changed since it was read from one that was never there.
    Query count(transaction(), QStringLiteral("SELECT COUNT(*) FROM ") + h.captured(1) + QStringLiteral(" WHERE ")
                                   + condition);
    // The count has the same condition without the comparisons. The SQL passed along serves only
    // as the text of an error message.
    bindExplicit(count, sql, now, before);
    count.open();
    if (!count.eof() && count.asInt(0) > 0)
        throw RecordChangedError(tableName);
    // No row meets the statement's own condition, so there was nothing to write. Returning true
    // keeps write() from running the statement a second time.
    return true;
}

void DataSet::Private::bindExplicit(Query &w, const QString &sql, const QVector<QVariant> &now,
                                    const QVector<QVariant> &before)
{
    const int n = w.paramCount();
    for (int i = 0; i < n; ++i) {
        const QString name = w.paramName(i);
        int field = -1;
        bool old = false;
        // The prefix is tried first: :OLD_NAME takes the earlier value of the field NAME. Only if
        // there is no such field is one called OLD_NAME itself looked for, and it then gives its
        // new value.
        for (size_t f = 0; f < fields.size() && field < 0; ++f)
            if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)
                && fields[f].name.compare(QStringView(name).mid(4), Qt::CaseInsensitive) == 0) {
                field = int(f);
                old = true;
            }
        for (size_t f = 0; f < fields.size() && field < 0; ++f)
            if (fields[f].name.compare(name, Qt::CaseInsensitive) == 0)
                field = int(f);
        if (field < 0)
            throw DbError(QStringLiteral("The parameter :%1 names no field of the data set.\nSQL: %2")
                              .arg(name.isEmpty() ? QStringLiteral("?") : name, sql));
        w.setParam(i, old ? before[field] : now[field]);
    }
}

qint64 DataSet::Private::executeWrite(Query &w, const QString &table)
{
    // The namespace is needed: a plain call would find this member function again and recurse.
    return db::executeWrite(w, table);
}

std::vector<int> DataSet::Private::keyIndexes() const
{
    std::vector<int> idx;
    for (const QString &k : keys) {
        int found = -1;
        for (size_t f = 0; f < fields.size(); ++f)
            if (fields[f].name.compare(k, Qt::CaseInsensitive) == 0)
                found = int(f);
        // Checked when the keys are needed and not when they are declared, because the fields are
        // known only once the select has been opened.
        if (found < 0)
            throw DbError(QStringLiteral("The key field %1 is not in the select of the data set.").arg(k));
        idx.push_back(found);
    }
    return idx;
}

void DataSet::Private::writeGenerated(Row::Status op, const QVector<QVariant> &now, const QVector<QVariant> &before,
                                      bool wasRead)
{
    // Columns of the update table, as the engine describes the select's fields.
    QString realTable;
    // Indexes of the fields that belong to the update table. Calculated fields and expressions
    // have no column and are left out, so a joined select writes back only its own table's part.
    std::vector<int> own;
    for (size_t f = 0; f < fields.size(); ++f) {
        if (!fields[f].column.isEmpty() && fields[f].table.compare(table, Qt::CaseInsensitive) == 0) {
            own.push_back(int(f));
            // The engine's spelling replaces the caller's, which was compared without regard to
            // case. The statements quote the name, so "person" would not find a table stored as
            // PERSON.
            realTable = fields[f].table;
        }
    }
    if (realTable.isEmpty())
        throw DbError(QStringLiteral("No field of the data set comes from table %1.").arg(table));
    // An insert has no earlier row to find and so needs no key.
    const std::vector<int> keyIdx = op == Row::Inserted ? std::vector<int>{} : keyIndexes();
    if (op != Row::Inserted && keyIdx.empty())
        throw DbError(QStringLiteral("The data set has no key fields for table %1.").arg(table));

    // A key value read as NULL is matched with IS NULL (a single-row table such
    // as the settings row may be keyed by a column that is still empty).
    QString where;
    // Kept apart from the other values because the condition's marks come after those of the SET
    // part.
    QVariantList keyParams;
    // The key is matched by its earlier values, so a row whose key column itself was edited is
    // still found.
    for (int k : keyIdx) {
        where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
                 + quoted(fields[size_t(k)].column);
        if (isNullValue(before[k])) {
            where += QStringLiteral(" IS NULL");
        } else {
            where += QStringLiteral(" = ?");
            keyParams << before[k];
        }
    }

    QString sql;
    QVariantList params;
    if (op == Row::Modified) {
        QString set;
        // A row read from the database is written only while it still holds,
        // in each column written, the value this data set read: a change
        // another user saved meanwhile is never overwritten unseen. Blobs are
        // compared by content.
        QString unchanged;
        QVariantList unchangedParams;
        for (int f : own) {
            // Only columns whose value differs are written, so two users who change different
            // columns of one row do not get in each other's way.
            if (sameValue(now[f], before[f]))
                continue;
            const QString column = quoted(fields[size_t(f)].column);
            set += (set.isEmpty() ? QString() : QStringLiteral(", ")) + column + QStringLiteral(" = ?");
            params << now[f];
            // A row inserted by this data set is not read back. Its empty fields were left to the
            // columns' defaults, so the database may hold other values than the ones kept here,
            // and comparing them would refuse a valid change.
            if (!wasRead)
                continue;
            if (isNullValue(before[f])) {
                unchanged += QStringLiteral(" AND ") + column + QStringLiteral(" IS NULL");
            } else {
                unchanged += QStringLiteral(" AND ") + column + QStringLiteral(" = ?");
                unchangedParams << before[f];
            }
        }
        if (set.isEmpty())
            return;  // nothing of this table changed
        sql = QStringLiteral("UPDATE ") + quoted(realTable) + QStringLiteral(" SET ") + set + where + unchanged;
        // The order must follow the marks in the text. Changing NAME from A to B in the row with
        // ID 7 gives SET "NAME" = ? WHERE "ID" = ? AND "NAME" = ? with the values B, 7, A.
        params << keyParams << unchangedParams;
    } else if (op == Row::Inserted) {
        QString cols, marks;
        for (int f : own) {
            if (isNullValue(now[f]))
                continue;  // left to the column's default
            cols += (cols.isEmpty() ? QString() : QStringLiteral(", ")) + quoted(fields[size_t(f)].column);
            marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
            params << now[f];
        }
        // A new row with no value set has no columns to list, and the engine has its own form for
        // that.
        sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(realTable))
                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(realTable), cols, marks);
    } else {
        // A delete looks for the key alone; changes to the row's other columns do not stop it.
        sql = QStringLiteral("DELETE FROM ") + quoted(realTable) + where;
        params << keyParams;
    }
    Query &w = writer(sql);
    w.setParams(params);
    const qint64 affected = executeWrite(w, realTable);
    // The key or one of the compared values no longer matches, so the row was changed or deleted
    // since. An insert has no such condition to miss.
    if (op != Row::Inserted && affected == 0)
        throw RecordChangedError(realTable);
}

void DataSet::Private::restoreUnconfirmed()
{
    if (unconfirmed.empty())
        return;
    std::vector<RowPtr> restored;
    for (Logged &l : unconfirmed) {
        // The shown values stay as the user left them. Only the database's side goes back, so the
        // row differs from it again and the next applyUpdates has something to write.
        l.row->original = l.original;
        // A row applied as Modified and deleted since then keeps its newer status, as the delete
        // is what remains to be done.
        if (l.status == Row::Inserted || l.status == Row::Deleted || l.row->status == Row::Unchanged)
            l.row->status = l.status;
        restored.push_back(l.row);
    }
    // Changes made after the apply follow the restored ones, so the earlier work is written first
    // again. Rows already taken over are not added twice.
    for (const RowPtr &r : log)
        if (std::find(restored.begin(), restored.end(), r) == restored.end())
            restored.push_back(r);
    log = std::move(restored);
    unconfirmed.clear();
}

// Rebuilds the field list, the name index and the rows from the select. It changes neither the
// current row nor the open flag; open() sets those once this has succeeded and clears the rows if
// it throws.
void DataSet::Private::fetchAll()
{
    Query &s = *select;
    const int n = s.fieldCount();
    fields.clear();
    for (int i = 0; i < n; ++i)
        fields.push_back(s.field(i));
    storedCount = n;
    for (const QString &c : calcNames) {
        // Names are compared without regard to case, since lookups work that way and the
        // calculated field would be hidden behind the stored one.
        for (int i = 0; i < n; ++i)
            if (fields[size_t(i)].name.compare(c, Qt::CaseInsensitive) == 0)
                throw DbError(QStringLiteral("%1 has a calculated field %2 that is also a field of its select.")
                                  .arg(label(), c));
        // No table or column is set, which is what keeps calculated fields out of generated
        // statements.
        FieldInfo f;
        f.name = c;
        f.type = calcType;
        f.length = calcLength;
        fields.push_back(f);
    }
    const int total = int(fields.size());
    fieldByName.clear();
    for (int i = total - 1; i >= 0; --i)  // backwards: a name given twice finds its first field
        fieldByName.insert(fields[size_t(i)].name.toUpper(), i);
    rows.clear();
    for (s.open(); !s.eof(); s.next()) {
        auto row = std::make_shared<Row>();
        row->values.resize(total);
        for (int i = 0; i < n; ++i)
            row->values[i] = s.asVariant(i);
        calculateRow(row->values);
        // Copied after the calculation, so that a fresh row shows no difference in its calculated
        // fields either.
        row->original = row->values;
        row->read = true;
        rows.push_back(std::move(row));
    }
    // The cursor is not needed once the rows are in memory, and the query can be opened again by
    // the next refresh.
    s.close();
}

// ---------------------------------------------------------------- CalcRow

int CalcRow::indexOf(const QString &name) const
{
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    throw DbError(QStringLiteral("The data set has no field named %1.").arg(name));
}

QVariant CalcRow::value(const QString &field) const
{
    return values_[indexOf(field)];
}

void CalcRow::setValue(const QString &calculatedField, const QVariant &value)
{
    const int i = indexOf(calculatedField);
    // Stored fields come first, so an index below the count is a column of the select. Changing
    // one here would bypass the edit buffer's checks and mark the row as changed.
    if (i < storedCount_)
        throw DbError(QStringLiteral("%1 is a stored field; a calculation sets only calculated fields.")
                          .arg(calculatedField));
    QVariant v;
    if (!coerce(fields_[size_t(i)], value, &v))
        throw DbError(QStringLiteral("'%1' is not a valid value for field %2.").arg(value.toString(), calculatedField));
    values_[i] = v;
}

// ---------------------------------------------------------------- DataSet

DataSet::DataSet(Connection &connection, const TransactionOptions &options) : d(std::make_unique<Private>())
{
    d->q = this;
    d->conn = &connection;
    // The data set joins its own transaction's users just as it would a shared one's, so both
    // kinds report their end in the same way.
    d->own = std::make_unique<Transaction>(connection, options);
    d->attachTransaction(*d->own);
}

DataSet::DataSet(Transaction &shared) : d(std::make_unique<Private>())
{
    d->q = this;
    d->conn = shared.connection();
    // The shared transaction may be destroyed first: it then reports this, and the data set drops
    // its queries and the pointer.
    d->attachTransaction(shared);
}

DataSet::~DataSet()
{
    // The queries go first, while the transaction they run on still exists; the own transaction is
    // destroyed last, with the private part.
    d->select.reset();
    d->writers.clear();
    d->detachTransaction();
}

DataSetSubscription DataSet::subscribe(std::function<void(const DataSetChange &)> listener)
{
    const int id = d->listeners->next++;
    d->listeners->list.emplace_back(id, std::move(listener));
    // The listener lasts as long as the returned object. A caller that does not keep it ends the
    // subscription at once.
    return DataSetSubscription(d->listeners, id);
}

void DataSet::setName(const QString &name)
{
    d->name = name;
}

QString DataSet::name() const
{
    return d->name;
}

void DataSet::setUpdateMode(UpdateMode mode)
{
    // The mode is checked when an edit, insert or delete begins. A row already being edited can
    // still be posted after a change to read-only.
    d->mode = mode;
}

UpdateMode DataSet::updateMode() const
{
    return d->mode;
}

void DataSet::setCalculatedFields(const QStringList &names, CalcFunction calculate, FieldType type, int length)
{
    // The field list and the length of each row are laid out at opening, so the number of
    // calculated fields must not change while rows exist.
    if (d->open)
        throw DbError(QStringLiteral("%1: calculated fields can only be declared while it is closed.").arg(d->label()));
    for (qsizetype i = 0; i < names.size(); ++i)
        for (qsizetype j = 0; j < i; ++j)
            if (names[i].compare(names[j], Qt::CaseInsensitive) == 0)
                throw DbError(QStringLiteral("The calculated field %1 is declared twice.").arg(names[i]));
    d->calcNames = names;
    d->calculate = std::move(calculate);
    d->calcType = type;
    d->calcLength = length;
}

bool DataSet::isCalculated(int field) const
{
    return d->open && field >= d->storedCount && size_t(field) < d->fields.size();
}

Transaction &DataSet::transaction()
{
    return d->transaction();
}

void DataSet::setTransaction(Transaction &shared)
{
    // Closing drops unposted and cached changes without writing them. The queries must go as well,
    // because they are bound to the earlier transaction.
    close();
    d->select.reset();
    d->writers.clear();
    d->detachTransaction();
    d->attachTransaction(shared);
}

void DataSet::setSelectSql(const QString &sql)
{
    close();
    d->selectSql = sql;
    d->select.reset();
    // A new statement keeps only the parameter values it has a place for: a
    // name it does not hold, or a position beyond its last, was the earlier
    // statement's and would be refused when it opens.
    const QStringList names = parseSqlParams(sql).names;
    // With two parameters in the new statement, positions 0 and 1 stay and position 2 is dropped.
    std::erase_if(d->namedParams, [&](const auto &p) { return !names.contains(p.first, Qt::CaseInsensitive); });
    std::erase_if(d->indexParams, [&](const auto &p) { return p.first < 0 || p.first >= names.size(); });
}

QString DataSet::selectSql() const { return d->selectSql; }
void DataSet::setUpdateSql(const QString &sql) { d->updateSql = sql; }
void DataSet::setInsertSql(const QString &sql) { d->insertSql = sql; }
void DataSet::setDeleteSql(const QString &sql) { d->deleteSql = sql; }

void DataSet::setUpdateTable(const QString &table, const QStringList &keyFields)
{
    // The key fields serve two purposes: they find the row for generated updates and deletes, and
    // they let refresh() return to the same record.
    d->table = table;
    d->keys = keyFields;
}

void DataSet::setParam(const QString &name, const QVariant &value)
{
    for (auto &p : d->namedParams)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            // A later value for the same name, in whatever case, replaces the earlier one. An open
            // data set shows the effect only when it is opened again.
            p.second = value;
            return;
        }
    d->namedParams.emplace_back(name, value);
}

void DataSet::setParam(int index, const QVariant &value)
{
    for (auto &p : d->indexParams)
        if (p.first == index) {
            p.second = value;
            return;
        }
    d->indexParams.emplace_back(index, value);
}

QVariant DataSet::param(const QString &name) const
{
    for (const auto &p : d->namedParams)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    return {};
}

void DataSet::clearParams()
{
    d->namedParams.clear();
    d->indexParams.clear();
}

void DataSet::setBeforeOpen(std::function<QString(const QString &)> rewrite)
{
    // The function gets the select as set and returns the text to run. The stored select stays as
    // it was, so each open starts from the same text, and an empty function switches this off.
    d->beforeOpen = std::move(rewrite);
}

void DataSet::open()
{
    if (d->open)
        return;
    if (d->selectSql.trimmed().isEmpty())
        throw DbError(QStringLiteral("The data set has no select statement."));
    const QString text = d->beforeOpen ? d->beforeOpen(d->selectSql) : d->selectSql;
    // The query is kept over closing and made or changed only when the text differs, for example
    // because the rewriting function gave another result.
    if (!d->select)
        d->select = std::make_unique<Query>(d->transaction(), text);
    else if (d->select->sql() != text)
        d->select->setSql(text);
    for (const auto &p : d->namedParams)
        d->select->setParam(p.first, p.second);
    // Applied after the named values, so a value given by position wins where both mean the same
    // parameter.
    for (const auto &p : d->indexParams)
        d->select->setParam(p.first, p.second);
    try {
        d->fetchAll();
    } catch (...) {
        // A read that breaks off halfway must not leave some of the rows behind. The data set is
        // still marked closed at this point.
        d->rows.clear();
        throw;
    }
    d->log.clear();
    d->unconfirmed.clear();
    d->open = true;
    d->cur = d->rows.empty() ? -1 : 0;
    d->atBof = true;
    d->atEof = d->rows.empty();
    d->state = DataSetState::Browse;
    // Sent only after the rows, index, flags and state all agree, because a follower may read the
    // data set from within the call.
    d->notify(DataSetChange::Reset);
    d->notify(DataSetChange::StateChanged, d->cur);
    d->scrolled();
}

void DataSet::close()
{
    if (!d->open)
        return;
    // Unposted edits and cached changes are dropped here without being written, and the
    // transaction is not ended. The field list stays, so the fields can still be looked up after
    // closing.
    d->open = false;
    d->rows.clear();
    d->log.clear();
    d->unconfirmed.clear();
    d->editBuffer.clear();
    d->cur = -1;
    d->atBof = d->atEof = true;
    d->state = DataSetState::Inactive;
    d->notify(DataSetChange::Reset);
    d->notify(DataSetChange::StateChanged);
}

bool DataSet::isOpen() const
{
    return d->open;
}

void DataSet::refresh()
{
    d->requireOpen();
    // Posting comes first, so that with cached updates the change just typed is also counted as
    // pending and stops the refresh.
    if (d->state != DataSetState::Browse)
        post();
    if (d->cached && hasPendingUpdates())
        throw DbError(QStringLiteral("Apply or cancel the cached changes before refreshing the data set."));
    QVariantList keyValues;
    std::vector<int> keyIdx;
    // The key values must be taken before close(), which throws the rows away.
    if (!d->keys.isEmpty() && d->cur >= 0) {
        keyIdx = d->keyIndexes();
        for (int k : keyIdx)
            keyValues << d->rows[size_t(d->cur)]->values[k];
    }
    const int oldRecNo = recNo();
    close();
    open();
    if (!keyValues.isEmpty() && locate(d->keys, keyValues))
        return;
    // Used when there are no keys or the record is gone. The old number is limited to the new
    // count: record 10 of a set that now has 8 becomes record 8.
    if (oldRecNo > 0 && recordCount() > 0)
        setRecNo(qMin(oldRecNo, recordCount()));
}

DataSetState DataSet::state() const
{
    return d->state;
}

int DataSet::fieldCount() const
{
    return int(d->fields.size());
}

const FieldInfo &DataSet::field(int index) const
{
    if (index < 0 || size_t(index) >= d->fields.size())
        throw DbError(QStringLiteral("Field index %1 is out of range (%2 fields).").arg(index).arg(d->fields.size()));
    return d->fields[size_t(index)];
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (const FieldInfo &f : d->fields)
        names << f.name;
    return names;
}

int DataSet::fieldIndex(const QString &name) const
{
    // Gives -1 for an unknown name, where access by name throws instead.
    return d->fieldByName.value(name.toUpper(), -1);
}

int DataSet::recordCount() const
{
    // Counts a row still being inserted. Rows deleted in cached mode are not counted, although
    // their deletion is pending.
    return int(d->rows.size());
}

int DataSet::recNo() const
{
    // Record numbers start at 1, and 0 means that there is no current record.
    return d->cur + 1;
}

void DataSet::setRecNo(int recNo)
{
    d->requireOpen();
    if (recNo < 1 || recNo > recordCount())
        throw DbError(QStringLiteral("Record %1 does not exist (%2 records).").arg(recNo).arg(recordCount()));
    // Leaving a row posts it. If that throws, the index has not moved and the user is still in the
    // row with the values typed. The other moves do the same.
    if (d->state != DataSetState::Browse)
        post();
    d->cur = recNo - 1;
    d->atBof = d->atEof = false;
    d->scrolled();
}

void DataSet::first()
{
    d->requireOpen();
    if (d->state != DataSetState::Browse)
        post();
    d->cur = d->rows.empty() ? -1 : 0;
    d->atBof = true;
    d->atEof = d->rows.empty();
    d->scrolled();
}

void DataSet::last()
{
    d->requireOpen();
    if (d->state != DataSetState::Browse)
        post();
    d->cur = int(d->rows.size()) - 1;
    // Set even though the current row is a real one, so a loop that runs until eof() has to start
    // from first().
    d->atEof = true;
    d->atBof = d->rows.empty();
    d->scrolled();
}

void DataSet::next()
{
    d->requireOpen();
    if (d->state != DataSetState::Browse)
        post();
    // On the last of 3 rows the index stays 2 and only the end flag is set, without telling
    // followers. A loop of next() until eof() therefore visits that row once, and its values can
    // still be read afterwards.
    if (d->cur + 1 < int(d->rows.size())) {
        ++d->cur;
        d->atBof = false;
        d->atEof = false;
        d->scrolled();
    } else {
        d->atEof = true;
    }
}

void DataSet::prior()
{
    d->requireOpen();
    if (d->state != DataSetState::Browse)
        post();
    // The mirror of next(): on the first row only the flag changes.
    if (d->cur > 0) {
        --d->cur;
        d->atBof = false;
        d->atEof = false;
        d->scrolled();
    } else {
        d->atBof = true;
    }
}

bool DataSet::eof() const
{
    return d->atEof;
}

bool DataSet::bof() const
{
    return d->atBof;
}

QVariant DataSet::value(int field) const
{
    d->requireOpen();
    if (field < 0 || size_t(field) >= d->fields.size())
        throw DbError(QStringLiteral("Field index %1 is out of range (%2 fields).").arg(field).arg(d->fields.size()));
    // (While post and cancel tell their followers, the edit buffer is already gone.)
    if ((d->state == DataSetState::Edit || d->state == DataSetState::Insert) && field < d->editBuffer.size())
        return d->editBuffer[field];
    // This is the case in an empty data set, and also while remove() reports a removed last row,
    // when the index still points just past the end.
    if (d->cur < 0 || size_t(d->cur) >= d->rows.size())
        return {};
    return d->rows[size_t(d->cur)]->values[field];
}

QVariant DataSet::value(const QString &name) const
{
    return value(d->fieldIndexOrThrow(name));
}

QVariant DataSet::oldValue(const QString &name) const
{
    d->requireOpen();
    const int f = d->fieldIndexOrThrow(name);
    if (d->cur < 0)
        return {};
    // What the database is taken to hold, not what was shown before the last edit. With cached
    // updates it stays the same over several posts until the changes are applied.
    return d->rows[size_t(d->cur)]->original[f];
}

QVariant DataSet::value(int row, int field) const
{
    d->requireOpen();
    // The row is counted from 0 here, unlike the record number, and it need not be the current
    // one.
    if (row < 0 || size_t(row) >= d->rows.size() || field < 0 || size_t(field) >= d->fields.size())
        throw DbError(QStringLiteral("Row %1, field %2 is out of range.").arg(row).arg(field));
    if (row == d->cur && (d->state == DataSetState::Edit || d->state == DataSetState::Insert)
        && field < d->editBuffer.size())
        return d->editBuffer[field];
    return d->rows[size_t(row)]->values[field];
}

void DataSet::setValue(int field, const QVariant &value)
{
    d->requireOpen();
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        throw DbError(QStringLiteral("The data set is not in edit or insert mode."));
    if (field < 0 || size_t(field) >= d->fields.size())
        throw DbError(QStringLiteral("Field index %1 is out of range (%2 fields).").arg(field).arg(d->fields.size()));
    // The result would be overwritten by the next calculation, and there is no column to write it
    // to.
    if (field >= d->storedCount)
        throw DbError(QStringLiteral("The field %1 is calculated and cannot be changed.").arg(d->fields[size_t(field)].name));
    QVariant v;
    // Converted into a separate value, so that the buffer keeps its old content when the text is
    // not valid.
    if (!coerce(d->fields[size_t(field)], value, &v))
        throw DbError(QStringLiteral("'%1' is not a valid value for field %2.")
                          .arg(value.toString(), d->fields[size_t(field)].name));
    d->editBuffer[field] = v;
    d->calculateRow(d->editBuffer);
    // Only the field that was set is named. Calculated fields may have changed with it and have to
    // be read again by a follower that shows them.
    d->notify(DataSetChange::FieldChanged, d->cur, field);
}

void DataSet::setValue(const QString &name, const QVariant &value)
{
    setValue(d->fieldIndexOrThrow(name), value);
}

void DataSet::edit()
{
    d->requireOpen();
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert)
        return;
    if (d->cur < 0)
        throw DbError(QStringLiteral("There is no record to edit."));
    d->allowEdit();
    d->editBuffer = d->rows[size_t(d->cur)]->values;
    d->setState(DataSetState::Edit);
}

void DataSet::insert()
{
    d->requireOpen();
    // Checked before the current row is posted, so a refused insert leaves an edit in progress as
    // it is.
    d->allowInsert();
    if (d->state != DataSetState::Browse)
        post();
    auto row = std::make_shared<Row>();
    row->values.resize(int(d->fields.size()));
    d->calculateRow(row->values);
    row->original = row->values;
    row->status = Row::Inserted;
    // The new row goes in front of the current one and takes its index; in an empty data set it
    // gets index 0.
    const int at = d->cur < 0 ? 0 : d->cur;
    d->notify(DataSetChange::RowAboutToBeInserted, at);
    d->rows.insert(d->rows.begin() + at, row);
    d->cur = at;
    d->atBof = d->atEof = false;
    // Filled before the row is announced, so that it is ready when the Insert state is set.
    d->editBuffer = row->values;
    d->notify(DataSetChange::RowInserted, at);
    d->setState(DataSetState::Insert);
    d->scrolled();
    // Runs last, when the state is Insert and setValue() works, so it can give the new row its
    // first values.
    if (onNewRecord)
        onNewRecord(*this);
}

void DataSet::append()
{
    d->requireOpen();
    d->allowInsert();
    if (d->state != DataSetState::Browse)
        post();
    auto row = std::make_shared<Row>();
    row->values.resize(int(d->fields.size()));
    d->calculateRow(row->values);
    row->original = row->values;
    row->status = Row::Inserted;
    // The announcement goes out before the rows change and names the index that the new row is
    // about to get, here the one past the last.
    d->notify(DataSetChange::RowAboutToBeInserted, int(d->rows.size()));
    d->rows.push_back(row);
    d->cur = int(d->rows.size()) - 1;
    d->atBof = d->atEof = false;
    d->editBuffer = row->values;
    d->notify(DataSetChange::RowInserted, d->cur);
    d->setState(DataSetState::Insert);
    d->scrolled();
    if (onNewRecord)
        onNewRecord(*this);
}

void DataSet::post()
{
    d->requireOpen();
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        return;
    // Runs before the values are compared, so what it sets is written too. If it throws, the row
    // stays in edit or insert.
    if (beforePost)
        beforePost(*this);
    const RowPtr row = d->rows[size_t(d->cur)];
    const bool inserting = d->state == DataSetState::Insert;
    if (!inserting) {
        bool changed = false;
        // An edit that changed nothing ends without a write, a RowChanged or a call of afterPost.
        // A new row is written even if it is empty.
        for (int i = 0; i < d->editBuffer.size() && !changed; ++i)
            changed = !sameValue(d->editBuffer[i], row->values[i]);
        if (!changed) {
            d->editBuffer.clear();
            d->setState(DataSetState::Browse);
            return;
        }
    }
    if (!d->cached) {
        // Written at once; on failure the row stays in edit/insert with the values typed.
        d->writing([&] {
            d->write(inserting ? Row::Inserted : Row::Modified, d->editBuffer, row->original, row->read);
        });
        // Reached only when the write has succeeded. From here on these values are what the next
        // update compares against.
        row->values = d->editBuffer;
        row->original = d->editBuffer;
        row->status = Row::Unchanged;
    } else {
        row->values = d->editBuffer;
        // A new row edited again before it was applied stays Inserted, so one INSERT with its
        // latest values is enough. The database values are left alone until applyUpdates.
        if (row->status == Row::Unchanged)
            row->status = Row::Modified;
        d->logChange(row);
    }
    // Cleared before followers are told, so that they read the row's new values.
    d->editBuffer.clear();
    d->notify(DataSetChange::RowChanged, d->cur);
    d->setState(DataSetState::Browse);
    if (afterPost)
        afterPost(*this);
}

void DataSet::cancel()
{
    d->requireOpen();
    if (d->state == DataSetState::Insert) {
        const int at = d->cur;
        d->notify(DataSetChange::RowAboutToBeRemoved, at);
        d->rows.erase(d->rows.begin() + at);
        d->editBuffer.clear();
        // The index stays on the row that moved into the gap. When an appended fourth row at index
        // 3 is cancelled, 3 rows remain and the index becomes 2; if none remain, it is -1.
        d->cur = qMin(at, int(d->rows.size()) - 1);
        d->atBof = d->cur <= 0;
        d->atEof = d->rows.empty();
        d->notify(DataSetChange::RowRemoved, at);
        d->setState(DataSetState::Browse);
        d->scrolled();
    } else if (d->state == DataSetState::Edit) {
        d->editBuffer.clear();
        d->notify(DataSetChange::RowChanged, d->cur);
        d->setState(DataSetState::Browse);
    }
}

void DataSet::remove()
{
    d->requireOpen();
    // An unposted new row is not in the database, so removing it is just a cancel: neither the
    // right to delete nor beforeDelete comes into it.
    if (d->state == DataSetState::Insert) {
        cancel();
        return;
    }
    d->allowDelete();  // before anything is thrown away
    if (d->state == DataSetState::Edit)
        cancel();
    if (d->cur < 0)
        throw DbError(QStringLiteral("There is no record to delete."));
    if (beforeDelete)
        beforeDelete(*this);
    const int at = d->cur;
    const RowPtr row = d->rows[size_t(at)];
    if (!d->cached) {
        // Written before the row is taken out, so a failure leaves it in its place.
        d->writing([&] { d->write(Row::Deleted, row->values, row->original, row->read); });
    } else if (row->status == Row::Inserted) {
        eraseValue(d->log, row);  // never reached the database
    } else {
        row->status = Row::Deleted;
        // The position is remembered so that cancelUpdates can put the row back there.
        row->deletedAt = at;
        d->logChange(row);
    }
    d->notify(DataSetChange::RowAboutToBeRemoved, at);
    d->rows.erase(d->rows.begin() + at);
    d->notify(DataSetChange::RowRemoved, at);
    d->cur = qMin(at, int(d->rows.size()) - 1);
    d->atBof = d->cur <= 0;
    d->atEof = d->rows.empty();
    d->scrolled();
}

void DataSet::setCachedUpdates(bool on)
{
    // Rows posted in one mode are tracked differently from those of the other, so the mode has to
    // stay the same while there are rows.
    if (d->open)
        throw DbError(QStringLiteral("Cached updates can only be switched while the data set is closed."));
    d->cached = on;
}

bool DataSet::cachedUpdates() const
{
    return d->cached;
}

bool DataSet::hasPendingUpdates() const
{
    // Counts posted changes only: values still in the edit buffer are not included, nor are
    // changes applied but not yet committed.
    return !d->log.empty();
}

void DataSet::applyUpdates()
{
    d->requireOpen();
    if (d->state != DataSetState::Browse)
        post();
    if (d->log.empty())
        return;
    // Runs every change; only when all succeeded do the rows count as written.
    d->writing([&] {
        // Written in the order of the first change. A failure stops at that row and keeps the
        // whole log. If the caller's transaction was already active, the rows written so far stay
        // in it, and the caller should roll it back before trying again.
        for (const RowPtr &row : d->log)
            d->write(row->status, row->values, row->original, row->read);
    });
    for (const RowPtr &row : d->log) {
        // Status and database values must be saved before the next lines overwrite them.
        d->unconfirmed.push_back({row, row->status, row->original});
        row->original = row->values;
        // A deleted row keeps its status, since it is no longer among the visible rows.
        if (row->status != Row::Deleted)
            row->status = Row::Unchanged;
    }
    d->log.clear();
}

void DataSet::cancelUpdates()
{
    d->requireOpen();
    cancel();
    // Backwards, because each position was noted after the earlier deletions. With rows A, B and
    // C, deleting B and then C notes index 1 twice; putting C back first and then B at 1 gives A,
    // B, C again.
    for (auto it = d->log.rbegin(); it != d->log.rend(); ++it) {
        const RowPtr &row = *it;
        switch (row->status) {
        case Row::Inserted: {
            auto pos = std::find(d->rows.begin(), d->rows.end(), row);
            if (pos != d->rows.end())
                d->rows.erase(pos);
            break;
        }
        case Row::Modified:
            row->values = row->original;
            row->status = Row::Unchanged;
            break;
        case Row::Deleted:
            row->values = row->original;
            row->status = Row::Unchanged;
            // Limited to the end of the list, in case fewer rows are left than when the row was
            // deleted.
            d->rows.insert(d->rows.begin() + qMin<qsizetype>(row->deletedAt, qsizetype(d->rows.size())), row);
            break;
        case Row::Unchanged:
            break;
        }
    }
    d->log.clear();
    // Brings the index back into range after rows came and went. If the data set was empty and has
    // rows again, -1 becomes 0.
    d->cur = d->rows.empty() ? -1 : qBound(0, d->cur, int(d->rows.size()) - 1);
    d->atBof = d->cur <= 0;
    d->atEof = d->rows.empty();
    // One Reset stands for all the single changes made above, which were not announced.
    d->notify(DataSetChange::Reset);
    d->scrolled();
}

bool DataSet::locate(const QStringList &names, const QVariantList &values, LocateOptions options)
{
    d->requireOpen();
    if (names.size() != values.size())
        throw DbError(QStringLiteral("locate: %1 fields but %2 values.").arg(names.size()).arg(values.size()));
    std::vector<int> idx;
    QVariantList wanted;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const int f = d->fieldIndexOrThrow(names[i]);
        idx.push_back(f);
        QVariant v;
        // Converted once before the search, so the text "5" finds the integer 5, and empty text
        // finds NULL in a number field. This comes before the post, so a value that does not fit
        // leaves an edit in progress as it is.
        if (!coerce(d->fields[size_t(f)], values[i], &v))
            return false;  // the value cannot occur in this field
        wanted << v;
    }
    // Case is ignored as the database's Upper() ignores it ("yil" finds "Yılmaz").
    const bool folded = options & int(LocateOption::CaseInsensitive);
    const auto fold = [folded](const QString &text) { return folded ? upperCase(text) : text; };
    const bool partial = options & int(LocateOption::PartialKey);
    if (d->state != DataSetState::Browse)
        post();
    // Searches from the first row, not from the current one, and stops at the first match. With no
    // field names given, the first row matches.
    for (size_t r = 0; r < d->rows.size(); ++r) {
        const QVector<QVariant> &vals = d->rows[r]->values;
        bool match = true;
        for (size_t k = 0; k < idx.size() && match; ++k) {
            const QVariant &cell = vals[idx[k]];
            const QVariant &want = wanted[qsizetype(k)];
            // NULL matches only NULL and is settled first, so a partial search for text does not
            // reach an empty cell.
            if (isNullValue(cell) || isNullValue(want))
                match = isNullValue(cell) && isNullValue(want);
            else if (cell.typeId() == QMetaType::QString && want.typeId() == QMetaType::QString)
                match = partial ? fold(cell.toString()).startsWith(fold(want.toString()))
                                : fold(cell.toString()) == fold(want.toString());
            else
                match = sameValue(cell, want);
        }
        if (match) {
            d->cur = int(r);
            d->atBof = d->atEof = false;
            d->scrolled();
            return true;
        }
    }
    // Nothing was found: the current row stays where it was, though an edit in progress has been
    // posted.
    return false;
}

} // namespace pennant::db
