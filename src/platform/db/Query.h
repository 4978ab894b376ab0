#pragma once
// A statement: SQL text with :Name parameters, prepared once and executed many
// times, with typed access to the columns of the current row.
//
//     Query q(tr, "select Team_ID, Name from TEAMS where Club_ID = :ClubID");
//     q.setParam("ClubID", 12);
//     for (q.open(); !q.eof(); q.next())
//         use(q.asInt("TEAM_ID"), q.asString("Name"));
//
//     Query ins(tr, "insert into T (A, B) values (:A, :B)");
//     ins.prepare();                       // optional; execute() prepares when needed
//     for (...) { ins.setParam(0, a); ins.setParam(1, b); ins.execute(); }
//
// Parameters (see SqlParams.h for the scanner): by name (case-insensitive; every
// appearance of the name is set) or by position (index i is the i-th parameter
// in the text, whatever its name). Values are QVariants; an invalid QVariant()
// binds SQL NULL, and so do an invalid QDate/QTime/QDateTime (an empty date);
// an empty QString binds ''. Parameters keep their values between executions;
// clearParams() sets them all to NULL.
//
// Conversions when binding: numbers, dates and times are written in the
// parameter's own type (NUMERIC/DECIMAL are scaled exactly: a double is rounded
// half away from zero to the column's scale; a Numeric keeps its digits).
// A QString bound to a non-text parameter is handed to the engine as text and
// converted by it (e.g. '2024-03-01' to a DATE, '12.50' to a NUMERIC), with the
// engine's own error for bad text. QByteArray and QString go into BLOBs of any
// size. A QDateTime is stored as its wall-clock date and time, no zone
// conversion.
//
// Conversions when reading (asVariant, and the row values of DataSet):
//   SMALLINT, INTEGER -> int; BIGINT -> qlonglong; NUMERIC/DECIMAL -> double
//   (exact digits through asNumeric() and asString()); FLOAT, DOUBLE -> double;
//   CHAR -> QString with trailing blanks removed (Firebird pads CHAR columns);
//   VARCHAR -> QString; CHAR/VARCHAR of character set OCTETS -> QByteArray;
//   DATE -> QDate; TIME -> QTime; TIMESTAMP -> QDateTime (Qt::LocalTime,
//   the stored wall-clock value); BOOLEAN -> bool; BLOB SUB_TYPE TEXT -> QString;
//   other BLOBs -> QByteArray; NULL -> an invalid QVariant().
//   Times keep milliseconds; the engine stores 1/10000 s and the last digit is
//   dropped when read.
// The typed getters give 0, "", an invalid date and so on for NULL; isNull()
// tells NULL apart. asString() gives dates as yyyy-MM-dd, times as hh:mm:ss
// (with .zzz when there are milliseconds), numerics with exactly their scale.
//
// Rows: open() runs a select and positions on the first row (eof() when none);
// next() moves on and returns false at the end. execute() on a select does the
// same as open(). EXECUTE PROCEDURE and INSERT ... RETURNING give their single
// output row the same way. Fields are named by their alias as selected,
// case-insensitively.
//
// Transactions: execute() and open() start the query's transaction when it is
// not active. When the statement then fails, the transaction it started is
// rolled back before the DbError is thrown, so a failing statement never leaves
// behind a transaction the caller did not start. Nothing is committed here.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace pennant::db {

class Connection;
class Transaction;

enum class FieldType {
    Unknown,
    SmallInt, Integer, BigInt,      // scale 0
    Numeric,                        // NUMERIC/DECIMAL: an integer type with scale > 0
    Float, Double,
    Char, VarChar,
    Date, Time, Timestamp,
    Boolean,
    TextBlob, BinaryBlob,
    Null,                           // a parameter of unknown type (e.g. "? IS NULL")
};

// Exact fixed-point value: units / 10^scale, e.g. {123456, 2} is 1234.56.
struct Numeric
{
    qint64 units = 0;
    int scale = 0;

    double toDouble() const;
    QString toString() const;                 // "1234.56", "-0.05", "7" (always `scale` decimals)
    static Numeric fromString(const QString &text, bool *ok = nullptr);  // "1234.56", "-0.05", "7"
    bool operator==(const Numeric &o) const;  // same value (scales may differ)
};

struct FieldInfo
{
    QString name;        // alias as selected (what getters and DataSet use)
    QString column;      // underlying column name, empty for expressions
    QString table;       // underlying table, empty for expressions
    FieldType type = FieldType::Unknown;
    int scale = 0;       // decimal places of Numeric
    int length = 0;      // characters of Char/VarChar (bytes for OCTETS)
    bool nullable = true;
    bool octets = false; // character set OCTETS: binary text
};

enum class StatementKind { Unknown, Select, Insert, Update, Delete, ExecProcedure, Ddl, Other };

class Query
{
public:
    explicit Query(Transaction &transaction);
    Query(Transaction &transaction, const QString &sql);
    ~Query();  // closes the cursor and releases the statement; never throws
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    void setTransaction(Transaction &transaction);  // closes an open cursor
    Transaction *transaction() const;               // null once that transaction was destroyed
    Connection *connection() const;

    // --- text and preparation
    void setSql(const QString &sql);       // unprepares; parameter values are cleared
    QString sql() const;                   // as given
    QString engineSql() const;             // as sent to the engine (with '?')
    // Named parameters are converted by default. Switch off for text that the
    // scanner must not touch (it is sent to the engine unchanged).
    void setParamCheck(bool on);
    void prepare();                        // throws DbError with the engine's message (and the SQL)
    void unprepare();
    bool isPrepared() const;
    StatementKind kind() const;            // prepares when needed

    // --- parameters (prepare when needed)
    int paramCount() const;
    QString paramName(int index) const;    // as written, without ':'; empty for '?'
    // The characters a text parameter holds as the engine declared it (the
    // column it is compared with or written to); 0 for other types.
    int paramCharacters(int index) const;
    int paramIndex(const QString &name) const;  // first appearance, -1 when none
    void setParam(int index, const QVariant &value);          // throws DbError for a bad index
    void setParam(const QString &name, const QVariant &value);// all appearances; throws when the name is unknown
    void setParams(const QVariantList &values);               // by position from 0; fewer values leave the rest
    void clearParams();
    QVariant param(int index) const;

    // --- running
    // Runs the statement. INSERT/UPDATE/DELETE/MERGE/UPDATE OR INSERT: returns
    // the number of rows affected. SELECT: opens the cursor like open(), returns 0.
    // Other statements: 0.
    qint64 execute();
    // Runs the statement without asking the engine for the count of rows
    // affected (one request fewer to a server): for tight loops.
    void run();
    void open();                           // select: runs and positions on the first row
    bool next();                           // to the next row; false (and eof()) at the end
    bool eof() const;                      // no current row
    bool isOpen() const;                   // a cursor is open
    void close();                          // closes the cursor; the statement stays prepared

    // --- fields of the current row (prepare when needed for metadata)
    int fieldCount() const;
    const FieldInfo &field(int index) const;
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const;  // case-insensitive; -1 when none
    int fieldIndexOrThrow(const QString &name) const;

    bool isNull(int index) const;
    QVariant asVariant(int index) const;
    QString asString(int index) const;
    int asInt(int index) const;            // numbers round half away from zero; text is parsed
    qint64 asInt64(int index) const;
    double asDouble(int index) const;
    Numeric asNumeric(int index) const;    // exact for integer and NUMERIC fields
    bool asBool(int index) const;          // BOOLEAN; numbers != 0; text starting T, Y or 1
    QDate asDate(int index) const;
    QTime asTime(int index) const;
    QDateTime asDateTime(int index) const;
    QByteArray asBytes(int index) const;   // blobs and OCTETS; text as UTF-8

    bool isNull(const QString &name) const { return isNull(fieldIndexOrThrow(name)); }
    QVariant asVariant(const QString &name) const { return asVariant(fieldIndexOrThrow(name)); }
    QString asString(const QString &name) const { return asString(fieldIndexOrThrow(name)); }
    int asInt(const QString &name) const { return asInt(fieldIndexOrThrow(name)); }
    qint64 asInt64(const QString &name) const { return asInt64(fieldIndexOrThrow(name)); }
    double asDouble(const QString &name) const { return asDouble(fieldIndexOrThrow(name)); }
    Numeric asNumeric(const QString &name) const { return asNumeric(fieldIndexOrThrow(name)); }
    bool asBool(const QString &name) const { return asBool(fieldIndexOrThrow(name)); }
    QDate asDate(const QString &name) const { return asDate(fieldIndexOrThrow(name)); }
    QTime asTime(const QString &name) const { return asTime(fieldIndexOrThrow(name)); }
    QDateTime asDateTime(const QString &name) const { return asDateTime(fieldIndexOrThrow(name)); }
    QByteArray asBytes(const QString &name) const { return asBytes(fieldIndexOrThrow(name)); }

    struct Private;
    Private *d_func() const { return d.get(); }

private:
    std::unique_ptr<Private> d;
};

// Next value of a generator (sequence): "select gen_id(<name>, increment) from rdb$database".
// The name must be a plain identifier (letters, digits, '_', '$'); it is checked, never
// pasted from outside unchecked. With increment 0 the current value is read.
// Starts `transaction` when needed; commits nothing.
qint64 nextGeneratorValue(Transaction &transaction, const QString &generator, qint64 increment = 1);

} // namespace pennant::db

Q_DECLARE_METATYPE(pennant::db::Numeric)
