/*
 * Saves data sets, builds SQL statements from the columns the engine reports, and converts values
 * to the texts the program stores or shows. PostAndCommit turns a failed save into a NamedFailure
 * or an offer to reload. The statement builders share one scratch data set of the main data module
 * and leave it closed. Errors while rolling back are logged by rollbackQuietly, so the first
 * failure is the one reported.
 */
#include "core/SqlHelpers.h"

#include "core/EPYCException.h"
#include "core/KeyAllocation.h"
#include "core/MaindataModule.h"
#include "core/ErrorBox.h"
#include "core/RecordChanged.h"

#include <platform/db/DataSet.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/dialogs/Dialogs.h>

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace pennant {

bool IsNumericFieldType(db::FieldType t)
{
    switch (t) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::BigInt:
    case db::FieldType::Numeric:
    case db::FieldType::Float:
    case db::FieldType::Double:
        return true;
    default:
        return false;
    }
}

namespace {

// Another failure may be under way when this runs, so its own error is logged and not thrown;
// otherwise it would take the place of the first.
void rollbackQuietly(db::Transaction &tr, bool hard = true)
{
    if (!tr.isActive())
        return;
    try {
        if (hard)
            tr.rollback();
        else
            tr.rollbackRetaining();
    } catch (const std::exception &e) {
        qWarning("Rolling back failed: %s", e.what());
    }
}

// The column names a select yields, in order, as the engine describes them;
// the statement is prepared, never run.
QStringList describeColumns(db::DataSet &dataSet, const QString &select)
{
    dataSet.setSelectSql(select);
    db::Query q(dataSet.transaction(), select);
    return q.fieldNames();
}

QString joined(const QStringList &names, const QString &prefix = {})
{
    QStringList out;
    for (const QString &n : names)
        out << prefix + n;
    return out.join(QLatin1Char(','));
}

} // namespace

bool IsPlainIdentifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return plain.match(name).hasMatch();
}

bool TableExists(const QString &name)
{
    if (!IsPlainIdentifier(name))
        return false;
    // Firebird stores unquoted names in capitals, so the name is raised before it is compared. A
    // view also has a row in RDB$RELATIONS; the test for a null view source leaves it out.
    return db::scalarInt(MaindataModule().MainFIBDatabase,
                         QStringLiteral("SELECT COUNT(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE (RDB$RELATION_NAME = "
                                        ":Name) AND  RDB$VIEW_SOURCE IS NULL"),
                         {name.toUpper()})
           == 1;
}

// ---------------------------------------------------------------- data sets

bool PostAndCommit(db::DataSet &dataSet, const QString &what, bool hard)
{
    try {
        // The order counts: an open edit is posted, then cached rows are sent, and the commit
        // comes last so that it covers both. A failure in any step leads to the handler below.
        if (dataSet.state() == db::DataSetState::Edit || dataSet.state() == db::DataSetState::Insert)
            dataSet.post();
        if (dataSet.cachedUpdates() && dataSet.hasPendingUpdates())
            dataSet.applyUpdates();
        db::Transaction &tr = dataSet.transaction();
        if (tr.isActive()) {
            if (hard)
                tr.commit();
            else
                tr.commitRetaining();
        }
        return true;
    } catch (const std::exception &e) {
        // Rolled back before the question below, so the transaction does not stay open while the
        // user thinks.
        rollbackQuietly(dataSet.transaction(), hard);
        if (IsRecordChanged(e)) {
            // Another user saved the row since it was read: nothing was
            // written; the user may read it again (their typing is dropped).
            if (AskReloadChangedRecord()) {
                try {
                    // The typing and the cached changes are given up before the data is read
                    // again, or the refresh would meet an edit still open.
                    if (dataSet.state() != db::DataSetState::Browse)
                        dataSet.cancel();
                    if (dataSet.cachedUpdates())
                        dataSet.cancelUpdates();
                    RefreshDataSet(dataSet, hard);
                } catch (const std::exception &again) {
                    throw NamedFailure(what, FailureMessage(again));
                }
            }
            // False means that nothing was saved, whether or not the user chose to reload.
            return false;
        }
        // A refusal too is named by the work: "in updating club data".
        throw NamedFailure(what, FailureMessage(e));
    }
}

void OpenDataSet(db::DataSet &dataSet)
{
    dataSet.close();
    dataSet.transaction().ensureStarted();
    dataSet.open();
}

void ZeroNullNumericFields(db::DataSet &dataSet)
{
    for (int i = 0; i < dataSet.fieldCount(); ++i)
        if (IsNumericFieldType(dataSet.field(i).type) && dataSet.value(i).isNull())
            dataSet.setValue(i, 0);
}

// ---------------------------------------------------------------- values

QVariant NullDefault(const QVariant &value, const QString &defaultText)
{
    if (!value.isValid() || value.isNull())
        return defaultText;
    // Numbers, dates and booleans count as present whatever their value, so 0 and false are kept;
    // text and bytes also count as missing when they are empty.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::Bool:
        return value;
    case QMetaType::QString:
        return value.toString().isEmpty() ? QVariant(defaultText) : value;
    case QMetaType::QByteArray:
        return value.toByteArray().isEmpty() ? QVariant(defaultText) : value;
    default:
        // The type id of db::Numeric is assigned at run time, so it cannot be a case label. Types
        // not named here become "0", not the default text.
        if (value.typeId() == qMetaTypeId<db::Numeric>())
            return value;
        return QStringLiteral("0");
    }
}

// ---------------------------------------------------------------- statement builders

namespace {

// The column names of "Select <Columns> from <Table>" through the scratch data
// set; its transaction is ended afterwards, also on failure.
QStringList scratchColumns(const QString &select)
{
    TMaindataModule &m = MaindataModule();
    QStringList names;
    try {
        names = describeColumns(m.FIBGeneralDataSet, select);
    } catch (...) {
        // The scratch data set is shared, so it is closed and its transaction ended on both paths.
        // rollbackQuietly handles its own error, so the bare throw still passes on the original
        // one.
        m.FIBGeneralDataSet.close();
        rollbackQuietly(m.FIBGeneralDataSet.transaction());
        throw;
    }
    m.FIBGeneralDataSet.close();
    rollbackQuietly(m.FIBGeneralDataSet.transaction());
    return names;
}

} // namespace

// Columns may be a list or *, since the names come from the engine. CLUB with ID and NAME gives
// "Update CLUB Set ID = :ID,NAME = :NAME" and then the where text, which must bring its own
// keyword; left empty, the statement changes every row.
QString BuildUpdateStatement(const QString &table, const QString &columns, const QString &where)
{
    const QStringList names =
        scratchColumns(QStringLiteral("Select ") + columns + QStringLiteral(" from ") + table);
    QStringList sets;
    for (const QString &n : names)
        sets << n + QStringLiteral(" = :") + n;
    return QStringLiteral("Update ") + table + QStringLiteral(" Set ") + sets.join(QLatin1Char(','))
           + QLatin1Char(' ') + where;
}

QString BuildInsertStatement(const QString &table, const QString &columns)
{
    const QStringList names =
        scratchColumns(QStringLiteral("Select ") + columns + QStringLiteral(" from ") + table);
    return QStringLiteral("Insert into ") + table + QStringLiteral(" (") + joined(names)
           + QStringLiteral(") Values (") + joined(names, QStringLiteral(":")) + QLatin1Char(')');
}

// Gives the tail of an insert, without the target's name. Target columns ID, NAME, LASTUPDATED and
// source columns NAME, ID, CITY of OLD give " (ID,NAME) Select ID,NAME from OLD": one list serves
// both sides, so the order in the tables does not matter. A table that cannot be read yields an
// error text, not an exception, which the caller has to tell from SQL.
QString BuildCopyColumnsSQL(const QString &target, const QString &source)
{
    QStringList targetNames;
    QStringList sourceNames;
    try {
        targetNames = scratchColumns(QStringLiteral("Select * from ") + target);
    } catch (const std::exception &) {
        return QStringLiteral("Error opening table ") + target;
    }
    try {
        sourceNames = scratchColumns(QStringLiteral("Select * from ") + source);
    } catch (const std::exception &) {
        return QStringLiteral("Error opening table ") + source;
    }
    QStringList kept;
    for (const QString &n : targetNames)
        if (n.toUpper() != QLatin1String("LASTUPDATED") && sourceNames.contains(n, Qt::CaseInsensitive))
            kept << n;
    const QString list = joined(kept);
    return QStringLiteral(" (") + list + QStringLiteral(") Select ") + list + QStringLiteral(" from ") + source;
}

// ---------------------------------------------------------------- member action log

void LogMemberAction(int action, int playerId, const QString &userId)
{
    TMaindataModule &m = MaindataModule();
    db::DataSet &q = m.FIBMemberActionQuery;
    QString failure;
    try {
        q.close();
        qint64 id = NextTableID(QStringLiteral("MEMACTIONS"), true).toLongLong();
        q.setParam(QStringLiteral("ID"), id);
        q.open();
        if (!q.isEmpty()) {
            // A row under the new id means the counter lags behind the table. If it gave 40 while
            // the highest Action_ID is 57, the row gets 58 and IDCtrl is set to 59 for the next
            // one.
            id = db::scalarInt64(q.transaction(), QStringLiteral("Select Max(Action_ID) from Memactions")) + 1;
            db::inAction(m.MainFIBDatabase, [&](db::Transaction &tr) {
                db::exec(tr, QStringLiteral("Update IDCtrl\nSet Memactions=") + QString::number(id + 1));
            });
            q.close();
            q.setParam(QStringLiteral("ID"), id);
            q.open();
        }
        if (!q.isEmpty())
            throw db::DbError(QStringLiteral("The member action id %1 is already taken.").arg(id));
        q.append();
        q.setValue(QStringLiteral("Action_ID"), id);
        q.setValue(QStringLiteral("Player_ID"), playerId);
        q.setValue(QStringLiteral("Action_"), action);
        q.setValue(QStringLiteral("Update_Date"), QDate::currentDate());
        q.setValue(QStringLiteral("Update_Time"), QTime::currentTime());
        q.setValue(QStringLiteral("Logon"), userId);
        q.post();
        q.transaction().commit();
    } catch (const std::exception &e) {
        failure = FailureMessage(e);
    }
    q.close();
    // After a commit the transaction is no longer active and this does nothing; after a failure it
    // drops the half-written row.
    rollbackQuietly(q.transaction());
    if (failure.isEmpty())
        return;
    qCWarning(lcShell).noquote() << "The member action was not recorded:" << failure;
    throw NamedFailure(QStringLiteral("recording the member action"), failure);
}

// ---------------------------------------------------------------- booleans

QString BoolToTF(bool value)
{
    return value ? QStringLiteral("T") : QStringLiteral("F");
}

namespace {

// Only the first letter decides: "true", "Yes" and "t" pass, while "1", null and empty text do
// not. A boolean true passes as well, because QVariant writes it as "true".
bool firstCharTrueLike(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    const QString text = value.toString();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0).toUpper();
    return c == QLatin1Char('T') || c == QLatin1Char('Y');
}

} // namespace

bool VarIsTrue(const QVariant &value)
{
    return firstCharTrueLike(value);
}

// Stricter than VarIsTrue: the whole word must be True, in capitals or not, so "T" and "Yes" both
// give "F".
QString TrueTextToTF(const QString &text)
{
    return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ? QStringLiteral("T") : QStringLiteral("F");
}

QString YesNoText(const QVariant &text)
{
    return firstCharTrueLike(text) ? QStringLiteral("Yes") : QStringLiteral("No");
}

} // namespace pennant
