/*
 * Runs one SQL statement against Firebird and converts between Qt values and the engine's raw
 * message buffers. Values set as parameters are kept as QVariants; run() starts the transaction if
 * needed, prepares the statement, encodes the values into the input buffer and then either opens a
 * cursor or executes. Output lands in a single row buffer that next() overwrites, and the as...()
 * readers decode fields from it on demand. The prepared statement belongs to a connection and the
 * cursor to a transaction, so the private object registers with both and drops its handles when
 * either one goes away. Failures reach the caller as DbError.
 */
#include "Query.h"

#include "FbApi.h"
#include "SqlParams.h"

#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Firebird;

namespace pennant::db {

namespace {

constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUtf8 = 4;
constexpr unsigned kMaxSegment = 65535;

// The table stops at 10^18 because 10^19 no longer fits a signed 64-bit integer. Index n holds
// 10^n, and the helpers below check n against 0..18 before they index it.
constexpr qint64 kPow10[19] = {1LL,
                               10LL,
                               100LL,
                               1000LL,
                               10000LL,
                               100000LL,
                               1000000LL,
                               10000000LL,
                               100000000LL,
                               1000000000LL,
                               10000000000LL,
                               100000000000LL,
                               1000000000000LL,
                               10000000000000LL,
                               100000000000000LL,
                               1000000000000000LL,
                               10000000000000000LL,
                               100000000000000000LL,
                               1000000000000000000LL};

// Gives 0 when n lies outside 0..18, so a caller that divides by the result or takes a remainder
// with it has to check the range first.
qint64 pow10(int n)
{
    return (n >= 0 && n <= 18) ? kPow10[n] : 0;
}

// Multiplies by 10^n; false on overflow.
bool scaleUp(qint64 v, int n, qint64 *out)
{
    if (n < 0 || n > 18)
        return false;
    // The builtin reports overflow instead of running into undefined signed arithmetic. For v =
    // 1234 and n = 2 it stores 123400 and the function returns true. On false the content of *out
    // must not be used.
    return !__builtin_mul_overflow(v, kPow10[n], out);
}

// Divides by 10^n rounding half away from zero.
qint64 scaleDownRounded(qint64 v, int n)
{
    if (n <= 0)
        return v;
    if (n > 18)
        return 0;
    const qint64 p = kPow10[n];
    const qint64 q = v / p;
    const qint64 r = v % p;
    // C++ division truncates toward zero and the remainder takes the sign of v, so both signs are
    // tested by magnitude. For v = 1235 and n = 1, q is 123 and r is 5; 5 * 2 >= 10 moves the
    // result to 124. For v = -1235 the same steps give -124. Doubling r cannot overflow, since r
    // stays below 10^18.
    if (r >= 0 ? r * 2 >= p : -r * 2 >= p)
        return v < 0 ? q - 1 : q + 1;
    return q;
}

// Tests the QVariant's stored type, not whether its content could be converted. Bool is left out,
// because encode() gives it a branch of its own.
bool isIntegral(int tid)
{
    switch (tid) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloating(int tid)
{
    return tid == QMetaType::Double || tid == QMetaType::Float;
}

// UTF-8 length of UTF-16 text.
qsizetype utf8Length(QStringView s)
{
    // The branches must match those of utf8Write() one for one, because callers compare this count
    // with the room in the message before they write. A lone surrogate counts 3 bytes, the size of
    // the U+FFFD that utf8Write() puts in its place.
    qsizetype n = 0;
    const qsizetype len = s.size();
    const char16_t *p = s.utf16();
    for (qsizetype i = 0; i < len; ++i) {
        const char16_t c = p[i];
        if (c < 0x80)
            n += 1;
        else if (c < 0x800)
            n += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < len && QChar::isLowSurrogate(p[i + 1])) {
            // A surrogate pair is one character of 4 bytes spread over two UTF-16 units, so the
            // second unit is skipped here.
            n += 4;
            ++i;
        } else
            n += 3;
    }
    return n;
}

// Writes UTF-8; the caller made sure there is room (utf8Length).
char *utf8Write(QStringView s, char *out)
{
    const qsizetype len = s.size();
    const char16_t *p = s.utf16();
    for (qsizetype i = 0; i < len; ++i) {
        char32_t c = p[i];
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < len && QChar::isLowSurrogate(p[i + 1])) {
            // Joins the pair into one code point above U+FFFF. The index moves on because the low
            // half is now used up; without that it would be written again as a lone surrogate.
            c = QChar::surrogateToUcs4(char16_t(c), p[i + 1]);
            ++i;
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            if (QChar::isSurrogate(c))
                c = 0xFFFD;  // a lone surrogate is not valid text
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A message buffer aligned for any field type.
class Buffer
{
public:
    // Replaces the storage and zeroes it, so earlier content is lost and pointers from data() go
    // stale.
    void resize(unsigned size)
    {
        // Rounds the size up to whole alignment units and adds one more. With a 32-byte unit, a
        // size of 40 gives 71 / 32 + 1 = 3 units. A size of 0 still allocates one unit, so data()
        // is not null for a statement without parameters or output.
        m_data.reset(new std::max_align_t[(size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t) + 1]);
        m_size = size;
        std::memset(m_data.get(), 0, size);
    }
    unsigned char *data() { return reinterpret_cast<unsigned char *>(m_data.get()); }
    const unsigned char *data() const { return reinterpret_cast<const unsigned char *>(m_data.get()); }
    unsigned size() const { return m_size; }

private:
    std::unique_ptr<std::max_align_t[]> m_data;
    unsigned m_size = 0;
};

// Describes one field of a message: its type, and where its value and null flag sit in the buffer.
// Offsets belong to the metadata object they were read from and must be read again when the layout
// is rebuilt.
struct Slot
{
    unsigned type = 0;
    int scale = 0;       // engine's scale: negative for NUMERIC
    // Counted in bytes, not characters. For SQL_VARYING it is the room for the text alone, without
    // the length prefix in front of it.
    unsigned length = 0;
    int subType = 0;
    unsigned charSet = 0;
    unsigned offset = 0;
    // Position of a separate short that holds -1 when the value is NULL.
    unsigned nullOffset = 0;
};

Slot readSlot(fb::Status &st, IMessageMetadata *m, unsigned i)
{
    Slot s;
    s.type = m->getType(&st, i);
    s.scale = m->getScale(&st, i);
    s.length = m->getLength(&st, i);
    s.subType = m->getSubType(&st, i);
    s.charSet = m->getCharSet(&st, i);
    s.offset = m->getOffset(&st, i);
    s.nullOffset = m->getNullOffset(&st, i);
    st.check(QStringLiteral("Reading statement metadata:"));
    return s;
}

// A negative scale makes any of the three integer storage types a Numeric, so a NUMERIC column
// reports the same field type whether the engine stores it in 16, 32 or 64 bits.
FieldType fieldTypeOf(const Slot &s)
{
    switch (s.type) {
    case SQL_SHORT: return s.scale < 0 ? FieldType::Numeric : FieldType::SmallInt;
    case SQL_LONG: return s.scale < 0 ? FieldType::Numeric : FieldType::Integer;
    case SQL_INT64: return s.scale < 0 ? FieldType::Numeric : FieldType::BigInt;
    case SQL_FLOAT: return FieldType::Float;
    case SQL_DOUBLE: case SQL_D_FLOAT: return FieldType::Double;
    case SQL_TEXT: return FieldType::Char;
    case SQL_VARYING: return FieldType::VarChar;
    case SQL_TYPE_DATE: return FieldType::Date;
    case SQL_TYPE_TIME: return FieldType::Time;
    case SQL_TIMESTAMP: return FieldType::Timestamp;
    case SQL_BOOLEAN: return FieldType::Boolean;
    case SQL_BLOB: return s.subType == 1 ? FieldType::TextBlob : FieldType::BinaryBlob;
    case SQL_NULL: return FieldType::Null;
    default: return FieldType::Unknown;
    }
}

// Converts the engine's byte lengths to characters: a UTF8 VARCHAR(10) is described as 40 bytes,
// and 40 / 4 gives back 10.
int bytesPerChar(unsigned charSet)
{
    switch (charSet) {
    case kCharsetUtf8: return 4;
    case 3: return 3;  // UNICODE_FSS
    default: return 1;
    }
}

QString fromEngineText(const char *p)
{
    return QString::fromUtf8(p).trimmed();
}

QDate decodeDate(ISC_DATE d)
{
    unsigned y = 0, m = 0, day = 0;
    fb::util()->decodeDate(d, &y, &m, &day);
    return QDate(int(y), int(m), int(day));
}

QTime decodeTime(ISC_TIME t)
{
    unsigned h = 0, m = 0, s = 0, frac = 0;
    fb::util()->decodeTime(t, &h, &m, &s, &frac);
    // The engine counts fractions in ten-thousandths of a second while QTime holds milliseconds,
    // so 1234 becomes 123 ms and the last digit is dropped.
    return QTime(int(h), int(m), int(s), int(frac / 10));
}

// Leaves the fraction out when the milliseconds are zero, so a whole second reads as "10:20:30"
// and not "10:20:30.000".
QString timeText(const QTime &t)
{
    return t.toString(t.msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
}

// Uses the fewest digits that still read back as the same double, so 0.1 is written as "0.1"
// without a tail of binary rounding digits.
QString doubleText(double d)
{
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// ---------------------------------------------------------------- Numeric

double Numeric::toDouble() const
{
    return scale > 0 ? double(units) / double(pow10(scale)) : double(units);
}

QString Numeric::toString() const
{
    const bool negative = units < 0;
    // Magnitude as unsigned, so that the smallest value has one too.
    const quint64 mag = negative ? quint64(0) - quint64(units) : quint64(units);
    QString digits = QString::number(mag);
    // Zeroes are added until at least one digit stands before the point. With units = -5 and scale
    // = 2 the digits "5" become "005", the point goes in at position 1 to give "0.05", and the
    // sign is added last for "-0.05".
    if (scale > 0) {
        if (digits.size() <= scale)
            digits.prepend(QString(scale - digits.size() + 1, QLatin1Char('0')));
        digits.insert(digits.size() - scale, QLatin1Char('.'));
    }
    if (negative)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

Numeric Numeric::fromString(const QString &text, bool *ok)
{
    // Accepts an optional sign, digits and an optional fraction after a point, with blanks around
    // them. Exponents, digit grouping and a decimal comma do not match.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    Numeric n;
    const auto m = re.match(text);
    // Both digit groups may be empty in the pattern, so this check is what refuses "", "-" and
    // ".". Forms such as ".5" and "5." pass, because one side has a digit.
    bool good = m.hasMatch() && (m.capturedLength(2) + m.capturedLength(3) > 0);
    if (good) {
        const QString intPart = m.captured(2);
        QString frac = m.captured(3);
        // The scale is the number of digits written after the point, trailing zeroes included.
        // "-12.50" gives scale 2 and the joined digits "1250", so units becomes -1250.
        n.scale = int(frac.size());
        const QString all = intPart + frac;
        n.units = all.isEmpty() ? 0 : all.toLongLong(&good);
        if (n.scale > 18)
            good = false;
        if (m.captured(1) == QLatin1String("-"))
            n.units = -n.units;
    }
    // A failed parse returns a default Numeric, so callers have to look at ok to tell it from a
    // real value.
    if (!good)
        n = {};
    if (ok)
        *ok = good;
    return n;
}

bool Numeric::operator==(const Numeric &o) const
{
    if (scale == o.scale)
        return units == o.units;
    // Compares by value at the finer of the two scales: 1.5 (15, scale 1) and 1.50 (150, scale 2)
    // both become 150 and are equal. The side that already has the finer scale is multiplied by 1,
    // so overflow can arise on the other side only.
    const int common = qMax(scale, o.scale);
    qint64 a = 0, b = 0;
    if (!scaleUp(units, common - scale, &a) || !scaleUp(o.units, common - o.scale, &b))
        return false;
    return a == b;
}

// ---------------------------------------------------------------- Query::Private

struct Query::Private : fb::TransactionUser, fb::StatementUser
{
    Query *q = nullptr;
    // Not owned. It becomes null when the transaction is destroyed before the query, which is why
    // transaction() checks it before use.
    Transaction *tr = nullptr;
    // The connection that stmt was prepared on and in whose statement list this object is
    // registered. It is set and cleared together with stmt.
    Connection *preparedOn = nullptr;

    QString sql;
    bool paramCheck = true;
    ParsedSql parsed;

    IStatement *stmt = nullptr;
    unsigned stmtType = 0;
    StatementKind kind = StatementKind::Unknown;

    // Input: the engine's description, the layout actually sent, and the values.
    IMessageMetadata *declaredIn = nullptr;
    IMessageMetadata *inMeta = nullptr;
    std::vector<Slot> in;
    std::vector<unsigned> textOverride;  // 0: the parameter's own type; else VARCHAR of this many bytes
    std::vector<QString> paramNames;
    // Kept when the statement is released, so a query that is prepared again after a disconnect
    // still has its parameters. setSql() is what discards them.
    std::vector<QVariant> values;
    Buffer inBuf;

    IMessageMetadata *outMeta = nullptr;
    // Runs parallel to fields: both get one entry per output column, and the same index is used
    // for both.
    std::vector<Slot> out;
    std::vector<FieldInfo> fields;
    Buffer outBuf;

    IResultSet *rs = nullptr;
    // True while outBuf holds a readable row. It can be true with rs null, when a statement that
    // is not a select returned its one output row straight from execute().
    bool hasRow = false;

    // Shared by nearly every engine call of this object. An error that is still needed has to be
    // copied out before a cleanup call reuses it.
    fb::Status st;
    // Qt assigns the id of a custom type at run time, so it cannot be a case label and is compared
    // with == instead.
    int numericTypeId = qMetaTypeId<Numeric>();

    ~Private() override;

    // fb::TransactionUser
    void transactionEnding(bool commit, bool retaining) override
    {
        (void)commit;
        // A retaining commit or rollback keeps the transaction context alive, and the open cursor
        // with it. Otherwise the cursor has to be closed while the transaction still exists.
        if (!retaining)
            dropCursor();
    }
    void transactionDestroyed() override
    {
        // The cursor goes first, while the transaction it was opened in is still known. The
        // prepared statement stays, since it belongs to the connection.
        dropCursor();
        tr = nullptr;
    }
    // fb::StatementUser
    void connectionClosing() override { releaseStatement(); }

    Transaction &transaction()
    {
        if (!tr)
            throw DbError(QStringLiteral("The query has no transaction (it was destroyed)."));
        return *tr;
    }
    IAttachment *attachment()
    {
        Connection *c = transaction().connection();
        if (!c || !c->isConnected())
            throw DbError(QStringLiteral("Not connected to a database."));
        return c->handle();
    }

    void prepare();
    void releaseStatement();
    void buildInput();
    void dropCursor();
    bool encode(size_t i);
    void encodeAll();
    bool needText(size_t i, qsizetype bytes);
    void writeBlob(unsigned char *p, const QByteArray &bytes);
    qint64 run(bool count, bool needRows = false);
    void openCursor();
    void fetch();
    const Slot &slotFor(int index) const;
    const unsigned char *valuePtr(int index) const;
    QByteArray readBlob(const ISC_QUAD &id);
    QString sqlSuffix() const { return QStringLiteral("SQL: ") + sql; }
};

Query::Private::~Private()
{
    // Both calls do nothing when their handles are already gone, so it does no harm that ~Query()
    // has made them before.
    dropCursor();
    releaseStatement();
}

void Query::Private::dropCursor()
{
    hasRow = false;
    if (!rs)
        return;
    rs->close(&st);
    // A successful close() already gives up the interface, so release() is called only when it
    // failed. Calling it in both cases would release the cursor twice. The error is cleared
    // because this runs in destructors and other cleanup paths that have no use for it.
    if (st.failed()) {
        st.clear();
        rs->release();
    }
    rs = nullptr;
}

void Query::Private::releaseStatement()
{
    // An open cursor depends on the statement, so it has to go before the statement is freed.
    dropCursor();
    if (inMeta) { inMeta->release(); inMeta = nullptr; }
    if (declaredIn) { declaredIn->release(); declaredIn = nullptr; }
    if (outMeta) { outMeta->release(); outMeta = nullptr; }
    if (stmt) {
        stmt->free(&st);
        // Follows the same rule as the cursor: free() gives up the interface when it succeeds, and
        // release() is for the failed case.
        if (st.failed()) {
            st.clear();
            stmt->release();
        }
        stmt = nullptr;
    }
    if (preparedOn) {
        // The cast picks the StatementUser base. Private has two bases at different addresses, so
        // the pointer must have the same type as the one that was registered for the comparison to
        // find it.
        eraseValue(preparedOn->d_func()->statements, static_cast<fb::StatementUser *>(this));
        preparedOn = nullptr;
    }
    in.clear();
    out.clear();
    fields.clear();
}

void Query::Private::prepare()
{
    // Makes the call cheap when the statement is already prepared, so the public methods can call
    // prepare() first without tracking state themselves.
    if (stmt)
        return;
    if (sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("The query has no SQL text."));
    IAttachment *att = attachment();
    // Named parameters are turned into the form the engine understands; parsed.names keeps the
    // names by position for paramNames below.
    parsed = parseSqlParams(sql, paramCheck);
    const QByteArray text = parsed.sql.toUtf8();
    // The engine resolves names inside a transaction: the query's own when it is
    // active, else a short read-only one that ends right after.
    ITransaction *t = tr->handle();
    ITransaction *temp = nullptr;
    if (!t) {
        static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                            isc_tpb_rec_version, isc_tpb_nowait};
        temp = att->startTransaction(&st, sizeof tpb, tpb);
        st.check(QStringLiteral("Starting a transaction to prepare a statement:"));
        t = temp;
    }
    IStatement *s = att->prepare(&st, t, unsigned(text.size()), text.constData(), 3,
                                 IStatement::PREPARE_PREFETCH_METADATA);
    // The short transaction ends before the result of the prepare is checked, so it is closed on
    // failure too. It has its own status object, because st may still hold the prepare error that
    // is reported next.
    if (temp) {
        fb::Status ts;
        temp->commit(&ts);
        if (ts.failed())
            temp->release();
    }
    st.check({}, sqlSuffix());
    stmt = s;
    preparedOn = tr->connection();
    // Registered before the metadata is read, so that from here on releaseStatement() can undo
    // everything, whichever of the following steps throws.
    preparedOn->d_func()->statements.push_back(this);

    try {
        stmtType = stmt->getType(&st);
        st.check();
        switch (stmtType) {
        case isc_info_sql_stmt_select:
        case isc_info_sql_stmt_select_for_upd: kind = StatementKind::Select; break;
        case isc_info_sql_stmt_insert: kind = StatementKind::Insert; break;
        case isc_info_sql_stmt_update: kind = StatementKind::Update; break;
        case isc_info_sql_stmt_delete: kind = StatementKind::Delete; break;
        case isc_info_sql_stmt_exec_procedure: kind = StatementKind::ExecProcedure; break;
        case isc_info_sql_stmt_ddl: kind = StatementKind::Ddl; break;
        // Ending or starting a transaction through plain SQL would bypass the Transaction object,
        // which tracks that state and notifies its users.
        case isc_info_sql_stmt_start_trans:
        case isc_info_sql_stmt_commit:
        case isc_info_sql_stmt_rollback:
            throw DbError(QStringLiteral("Transaction statements are not run as queries: use Transaction.\n")
                          + sqlSuffix());
        default: kind = StatementKind::Other; break;
        }

        declaredIn = stmt->getInputMetadata(&st);
        st.check();
        const unsigned inCount = declaredIn->getCount(&st);
        st.check();
        paramNames.assign(inCount, QString());
        // The names are used only when the parser and the engine agree on the number of
        // parameters. Otherwise a name could point to the wrong position, so all stay blank and
        // the parameters are reached by index.
        if (qsizetype(inCount) == parsed.names.size())
            for (unsigned i = 0; i < inCount; ++i)
                paramNames[i] = parsed.names[i];
        // Resizing keeps the values set earlier and adds invalid ones, which are sent as NULL, for
        // new positions.
        values.resize(inCount);
        // Every parameter starts out in its own type. The vector must have its final size here,
        // because buildInput() takes the parameter count from it.
        textOverride.assign(inCount, 0);
        buildInput();

        outMeta = stmt->getOutputMetadata(&st);
        st.check();
        const unsigned outCount = outMeta->getCount(&st);
        st.check();
        out.resize(outCount);
        fields.resize(outCount);
        for (unsigned i = 0; i < outCount; ++i) {
            out[i] = readSlot(st, outMeta, i);
            FieldInfo &f = fields[i];
            f.name = fromEngineText(outMeta->getAlias(&st, i));
            f.column = fromEngineText(outMeta->getField(&st, i));
            f.table = fromEngineText(outMeta->getRelation(&st, i));
            f.nullable = outMeta->isNullable(&st, i);
            st.check();
            f.type = fieldTypeOf(out[i]);
            // The engine gives decimal places as a negative scale; fields carry the positive
            // count, so -2 becomes 2.
            f.scale = out[i].scale < 0 ? -out[i].scale : 0;
            f.octets = out[i].charSet == kCharsetOctets
                       && (out[i].type == SQL_TEXT || out[i].type == SQL_VARYING);
            // Only character columns get a length here, in characters: 40 bytes of UTF8 are
            // reported as 10.
            if (f.type == FieldType::Char || f.type == FieldType::VarChar)
                f.length = int(out[i].length) / bytesPerChar(out[i].charSet);
            // An output column may come without an alias; the underlying column name then stands
            // in for it, so that lookups by name still find the field.
            if (f.name.isEmpty())
                f.name = f.column;
        }
        const unsigned outLen = outMeta->getMessageLength(&st);
        st.check();
        outBuf.resize(outLen);
    } catch (...) {
        // Leaves the query unprepared instead of half described. A later prepare() sees stmt as
        // null and starts from the beginning.
        releaseStatement();
        throw;
    }
}

// Lays out the input message: the engine's description with CHAR sent as
// VARCHAR, SMALLINT/INTEGER as BIGINT of the same scale, FLOAT as DOUBLE, and
// VARCHAR in place of any parameter that was given text it must convert.
void Query::Private::buildInput()
{
    if (inMeta) {
        inMeta->release();
        inMeta = nullptr;
    }
    const unsigned count = unsigned(textOverride.size());
    // The builder starts as a copy of the engine's own description, so parameters that are not
    // touched below keep their declared type.
    IMetadataBuilder *b = declaredIn->getBuilder(&st);
    st.check();
    for (unsigned i = 0; i < count; ++i) {
        const unsigned type = declaredIn->getType(&st, i);
        st.check();
        if (textOverride[i]) {
            b->setType(&st, i, SQL_VARYING);
            b->setScale(&st, i, 0);
            b->setSubType(&st, i, 0);
            b->setCharSet(&st, i, kCharsetUtf8);
            b->setLength(&st, i, textOverride[i]);
        } else if (type == SQL_TEXT) {
            // The length stays as declared. As VARCHAR the text carries its own length, so
            // encode() need not pad a short value with blanks.
            b->setType(&st, i, SQL_VARYING);
        } else if (type == SQL_SHORT || type == SQL_LONG) {
            // One integer width leaves encode() a single whole-number case. The scale is not
            // changed, so a NUMERIC(9,2) still expects its value in hundredths.
            b->setType(&st, i, SQL_INT64);
            b->setLength(&st, i, sizeof(ISC_INT64));
        } else if (type == SQL_FLOAT || type == SQL_D_FLOAT) {
            b->setType(&st, i, SQL_DOUBLE);
            b->setLength(&st, i, sizeof(double));
        }
        if (st.failed()) {
            b->release();
            st.raise(QStringLiteral("Laying out the parameters:"));
        }
    }
    inMeta = b->getMetadata(&st);
    // Released before the status is checked, so the builder is freed whether or not the metadata
    // could be made.
    b->release();
    st.check(QStringLiteral("Laying out the parameters:"));
    in.resize(count);
    // Widening one parameter shifts the ones behind it, so all offsets are read from the new
    // layout. The buffer is then resized to match, which also wipes anything encoded before.
    for (unsigned i = 0; i < count; ++i)
        in[i] = readSlot(st, inMeta, i);
    const unsigned len = inMeta->getMessageLength(&st);
    st.check();
    inBuf.resize(len);
}

bool Query::Private::needText(size_t i, qsizetype bytes)
{
    // Doubles from 64 so that slightly longer texts on later runs fit without another layout: 100
    // bytes asks for 128, and an empty text still gets 64.
    unsigned want = 64;
    while (want < bytes && want < 32000)
        want *= 2;
    if (bytes > 32765)
        throw DbError(QStringLiteral("The text for parameter %1 is too long (%2 bytes).")
                          .arg(i + 1).arg(bytes));
    // Never shrinks an earlier request, so a layout that grew for one execution is kept for the
    // next. The function returns false every time, which lets encode() pass the result straight on
    // as its "retry" answer.
    textOverride[i] = qMax(textOverride[i], want);
    return false;
}

void Query::Private::writeBlob(unsigned char *p, const QByteArray &bytes)
{
    ISC_QUAD id;
    IBlob *blob = attachment()->createBlob(&st, tr->handle(), &id, 0, nullptr);
    st.check(QStringLiteral("Creating a blob:"));
    qsizetype done = 0;
    // Sends the data in pieces no longer than a segment may be: 150000 bytes go out as 65535,
    // 65535 and 18930. An empty array skips the loop and yields an empty blob, which is not the
    // same as NULL.
    while (done < bytes.size()) {
        const unsigned n = unsigned(qMin<qsizetype>(kMaxSegment, bytes.size() - done));
        blob->putSegment(&st, n, bytes.constData() + done);
        if (st.failed()) {
            // The error is copied before st is cleared, because cancel() reports through the same
            // status object and would replace it.
            DbError e = st.error(QStringLiteral("Writing a blob:"));
            st.clear();
            blob->cancel(&st);
            if (st.failed()) {
                st.clear();
                blob->release();
            }
            throw e;
        }
        done += n;
    }
    blob->close(&st);
    if (st.failed()) {
        DbError e = st.error(QStringLiteral("Writing a blob:"));
        st.clear();
        blob->release();
        throw e;
    }
    // The message holds only the blob's id. It is stored after close() succeeded, so the row never
    // refers to a blob that was left incomplete.
    std::memcpy(p, &id, sizeof id);
}

// Writes value i into the input message. Returns false when the value needs a
// text layout for this parameter (the caller rebuilds the layout and retries).
bool Query::Private::encode(size_t i)
{
    const Slot &s = in[i];
    unsigned char *base = inBuf.data();
    short *nullInd = reinterpret_cast<short *>(base + s.nullOffset);
    const QVariant &v = values[i];
    // NULL is carried by the indicator alone, whatever the parameter's type, so the value bytes
    // need not be written.
    if (!v.isValid() || v.isNull()) {
        *nullInd = -1;
        return true;
    }
    *nullInd = 0;
    unsigned char *p = base + s.offset;
    const int tid = v.typeId();
    auto outOfRange = [&]() -> DbError {
        return DbError(QStringLiteral("The value %1 is out of range for parameter %2%3.")
                           .arg(v.toString())
                           .arg(i + 1)
                           .arg(paramNames[i].isEmpty() ? QString() : QStringLiteral(" (:%1)").arg(paramNames[i])));
    };

    // A whole-number parameter takes a value with a fraction as an error, never
    // rounded: a condition or a row would otherwise name another number.
    auto fractionRefused = [&]() -> DbError {
        return DbError(QStringLiteral("The value %1 has a fraction; parameter %2%3 takes whole numbers only.")
                           .arg(v.toString())
                           .arg(i + 1)
                           .arg(paramNames[i].isEmpty() ? QString() : QStringLiteral(" (:%1)").arg(paramNames[i])));
    };

    switch (s.type) {
    case SQL_INT64: {
        // Turns the engine's scale into the number of decimal places: -2 becomes 2, and the
        // integer 5 is then sent as 500.
        const int sc = -s.scale;
        qint64 r = 0;
        if (isIntegral(tid)) {
            if (tid == QMetaType::ULongLong && v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                throw outOfRange();
            if (!scaleUp(v.toLongLong(), sc, &r))
                throw outOfRange();
        } else if (isFloating(tid)) {
            const double d = v.toDouble() * double(pow10(sc));
            // The limit sits just below 2^63 (about 9.223e18), beyond which llround() has no
            // defined result. The finite test catches infinities and NaN, which no integer can
            // hold.
            if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
                throw outOfRange();
            if (sc == 0 && d != std::trunc(d))
                throw fractionRefused();
            r = std::llround(d);
        } else if (tid == QMetaType::Bool) {
            // True has to mean 1 in the parameter's own scale, so it becomes 100 for two decimal
            // places.
            r = v.toBool() ? pow10(sc) : 0;
        } else if (tid == numericTypeId) {
            const Numeric n = v.value<Numeric>();
            if (n.scale <= sc) {
                if (!scaleUp(n.units, sc - n.scale, &r))
                    throw outOfRange();
            } else {
                // A Numeric counts as whole when the digits behind the point are zero: 2.00 is 200
                // % 100 = 0 and passes, 1.50 leaves 50 and is refused. Beyond 18 places pow10()
                // returns 0, so that case is decided without the remainder, which would divide by
                // zero.
                if (sc == 0 && (n.scale > 18 ? n.units != 0 : n.units % pow10(n.scale) != 0))
                    throw fractionRefused();
                // For a parameter with decimal places the surplus digits are rounded: 1.235 sent
                // to two places is 1235 reduced by one digit, giving 124, that is 1.24.
                r = scaleDownRounded(n.units, n.scale - sc);
            }
        } else {
            if (sc == 0 && tid == QMetaType::QString) {
                // The engine would round a text such as "1.5" too.
                bool number = false;
                const double d = v.toString().trimmed().toDouble(&number);
                if (number && std::isfinite(d) && d != std::trunc(d))
                    throw fractionRefused();
            }
            // Types without an exact conversion here, texts and dates among them, are left to the
            // engine to convert from VARCHAR.
            return needText(i, utf8Length(v.toString()));
        }
        std::memcpy(p, &r, sizeof r);
        return true;
    }
    case SQL_DOUBLE: {
        double d = 0;
        if (isIntegral(tid) || isFloating(tid))
            d = v.toDouble();
        else if (tid == QMetaType::Bool)
            d = v.toBool() ? 1 : 0;
        else if (tid == numericTypeId)
            d = v.value<Numeric>().toDouble();
        else
            return needText(i, utf8Length(v.toString()));
        std::memcpy(p, &d, sizeof d);
        return true;
    }
    case SQL_VARYING: {
        // A VARYING value is a 16-bit byte count followed directly by the text.
        char *text = reinterpret_cast<char *>(p) + sizeof(ISC_USHORT);
        qsizetype n = 0;
        if (tid == QMetaType::QString) {
            const QString &str = *static_cast<const QString *>(v.constData());
            // One UTF-16 unit takes at most 3 bytes in UTF-8, as a pair needs 4 for its two units.
            // If three times the size fits, the exact count is not needed, and -1 passes the test
            // below. A 10-unit text in a 40-byte parameter takes this short way.
            n = str.size() * 3 <= qsizetype(s.length) ? -1 : utf8Length(str);
            if (n > qsizetype(s.length))
                return needText(i, n);
            n = utf8Write(str, text) - text;
        } else {
            QByteArray bytes;
            if (tid == QMetaType::QByteArray)
                bytes = v.toByteArray();
            else if (isFloating(tid))
                bytes = doubleText(v.toDouble()).toLatin1();
            else if (tid == QMetaType::Bool)
                bytes = v.toBool() ? "TRUE" : "FALSE";
            else if (tid == numericTypeId)
                bytes = v.value<Numeric>().toString().toLatin1();
            else if (tid == QMetaType::QDate)
                bytes = v.toDate().toString(Qt::ISODate).toLatin1();
            else if (tid == QMetaType::QTime)
                bytes = timeText(v.toTime()).toLatin1();
            else if (tid == QMetaType::QDateTime) {
                const QDateTime dt = v.toDateTime();
                // Date and time are written as the QDateTime holds them, without its time zone,
                // and with a blank between them instead of the ISO "T".
                bytes = (dt.date().toString(Qt::ISODate) + QLatin1Char(' ') + timeText(dt.time())).toLatin1();
            } else
                bytes = v.toString().toUtf8();
            if (bytes.size() > qsizetype(s.length))
                return needText(i, bytes.size());
            n = bytes.size();
            std::memcpy(text, bytes.constData(), size_t(n));
        }
        // The count goes in last, once the number of bytes is known. It is copied with memcpy
        // because the target is a plain byte position in the message.
        const ISC_USHORT len = ISC_USHORT(n);
        std::memcpy(p, &len, sizeof len);
        return true;
    }
    case SQL_TYPE_DATE: {
        QDate date;
        if (tid == QMetaType::QDate)
            date = v.toDate();
        else if (tid == QMetaType::QDateTime)
            date = v.toDateTime().date();
        else
            return needText(i, utf8Length(v.toString()));
        // An invalid date is bound as NULL. A null QDate was already caught at the top; this
        // covers one taken out of a QDateTime.
        if (!date.isValid()) {
            *nullInd = -1;
            return true;
        }
        if (date.year() < 1 || date.year() > 9999)
            throw outOfRange();
        const ISC_DATE d = fb::util()->encodeDate(unsigned(date.year()), unsigned(date.month()), unsigned(date.day()));
        std::memcpy(p, &d, sizeof d);
        return true;
    }
    case SQL_TYPE_TIME: {
        QTime time;
        if (tid == QMetaType::QTime)
            time = v.toTime();
        else if (tid == QMetaType::QDateTime)
            time = v.toDateTime().time();
        else
            return needText(i, utf8Length(v.toString()));
        if (!time.isValid()) {
            *nullInd = -1;
            return true;
        }
        // QTime has milliseconds and the engine takes ten-thousandths of a second, so 123 ms is
        // passed as 1230. decodeTime() divides by 10 on the way back.
        const ISC_TIME t = fb::util()->encodeTime(unsigned(time.hour()), unsigned(time.minute()),
                                                  unsigned(time.second()), unsigned(time.msec()) * 10);
        std::memcpy(p, &t, sizeof t);
        return true;
    }
    case SQL_TIMESTAMP: {
        QDateTime dt;
        if (tid == QMetaType::QDateTime)
            dt = v.toDateTime();
        else if (tid == QMetaType::QDate)
            dt = v.toDate().isValid() ? QDateTime(v.toDate(), QTime(0, 0)) : QDateTime();
        else
            return needText(i, utf8Length(v.toString()));
        if (!dt.isValid()) {
            *nullInd = -1;
            return true;
        }
        const QDate date = dt.date();
        const QTime time = dt.time();
        if (date.year() < 1 || date.year() > 9999)
            throw outOfRange();
        ISC_TIMESTAMP ts;
        ts.timestamp_date = fb::util()->encodeDate(unsigned(date.year()), unsigned(date.month()), unsigned(date.day()));
        ts.timestamp_time = fb::util()->encodeTime(unsigned(time.hour()), unsigned(time.minute()),
                                                   unsigned(time.second()), unsigned(time.msec()) * 10);
        std::memcpy(p, &ts, sizeof ts);
        return true;
    }
    case SQL_BOOLEAN: {
        bool b = false;
        if (tid == QMetaType::Bool)
            b = v.toBool();
        else if (isIntegral(tid))
            b = v.toLongLong() != 0;
        else
            return needText(i, utf8Length(v.toString()));
        *p = b ? FB_TRUE : FB_FALSE;
        return true;
    }
    // Text goes into a blob as UTF-8 bytes, which asString() reads back. Blobs are written right
    // here during encoding, so the transaction must already be active; run() sees to that.
    case SQL_BLOB: {
        if (tid == QMetaType::QByteArray)
            writeBlob(p, v.toByteArray());
        else
            writeBlob(p, v.toString().toUtf8());
        return true;
    }
    // This type carries no value of its own, just whether the parameter is null. A value that is
    // not null therefore needs the text layout to be sent at all.
    case SQL_NULL:
        return needText(i, utf8Length(v.toString()));
    default:
        throw DbError(QStringLiteral("Parameter %1 has a type this layer cannot bind (%2).").arg(i + 1).arg(s.type));
    }
}

void Query::Private::encodeAll()
{
    // The first pass can find parameters that need text, and the second encodes them in the new
    // layout. The VARCHAR case may measure a value differently and ask for more room, which is
    // what the third pass allows for.
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool ok = true;
        for (size_t i = 0; i < in.size(); ++i)
            if (!encode(i))
                ok = false;  // go on: collect every parameter that needs a new layout
        if (ok)
            return;
        // The rebuild zeroes the buffer and may move offsets, so the next pass encodes every
        // parameter again and not just the widened ones.
        buildInput();
    }
    throw DbError(QStringLiteral("Could not lay out the parameters.\n") + sqlSuffix());
}

void Query::Private::openCursor()
{
    IResultSet *r = stmt->openCursor(&st, tr->handle(), inMeta, inBuf.data(), outMeta, 0);
    st.check({}, sqlSuffix());
    // Stored only after the check, so a failed open leaves rs null.
    rs = r;
    // The first row is read at once. After open() the query already stands on it or is at eof(),
    // so a loop reads the row first and calls next() at its end.
    fetch();
}

void Query::Private::fetch()
{
    // Lets next() follow a statement that returned its single row without a cursor: that row is
    // dropped and eof() becomes true.
    if (!rs) {
        hasRow = false;
        return;
    }
    const int r = rs->fetchNext(&st, outBuf.data());
    st.check({}, sqlSuffix());
    hasRow = (r == IStatus::RESULT_OK);
}

qint64 Query::Private::run(bool count, bool needRows)
{
    Transaction &t = transaction();
    // An earlier cursor is closed before the statement runs again, since its rows would share
    // outBuf with the new result.
    dropCursor();
    // Remembers whether this call began the transaction, which decides below whether a failure may
    // roll it back.
    const bool started = t.ensureStarted();
    try {
        prepare();
        // Checked before anything is sent, so calling open() on an update without output does not
        // change data and then complain.
        if (needRows && kind != StatementKind::Select && out.empty())
            throw DbError(QStringLiteral("The statement returns no rows; use execute().\n") + sqlSuffix());
        encodeAll();
        if (kind == StatementKind::Select) {
            openCursor();
            return 0;
        }
        // Statements such as an insert with a returning clause, or a procedure with output,
        // deliver one row directly into outBuf. The field readers treat it like a fetched row.
        const bool hasOutput = !out.empty();
        stmt->execute(&st, t.handle(), inMeta, inBuf.data(), hasOutput ? outMeta : nullptr,
                      hasOutput ? outBuf.data() : nullptr);
        st.check({}, sqlSuffix());
        hasRow = hasOutput;
        qint64 rows = 0;
        if (count && (kind == StatementKind::Insert || kind == StatementKind::Update
                      || kind == StatementKind::Delete || kind == StatementKind::ExecProcedure)) {
            rows = qint64(stmt->getAffectedRecords(&st));
            st.check({}, sqlSuffix());
        }
        return rows;
    } catch (...) {
        // Only a transaction begun by this call is rolled back. One that was already active may
        // hold the caller's earlier work, and what happens to it is left to the caller.
        if (started && t.isActive()) {
            try {
                t.rollback();
            } catch (const DbError &e) {
                qWarning("Rolling back after a failed statement failed too: %s", qPrintable(e.message()));
            }
        }
        // Rethrows the statement's own error. A failing rollback is just logged above, so it does
        // not hide the cause.
        throw;
    }
}

// The common gate for reading a field: it checks the index and then that a row is present. The
// index test comes first because the second message looks up the field's name with it.
const Slot &Query::Private::slotFor(int index) const
{
    if (index < 0 || size_t(index) >= out.size())
        throw DbError(QStringLiteral("Field index %1 is out of range (%2 fields).").arg(index).arg(out.size()));
    if (!hasRow)
        throw DbError(QStringLiteral("The query has no current row (field %1).").arg(fields[size_t(index)].name));
    return out[size_t(index)];
}

// Returns null for SQL NULL, which each reader turns into its own empty value. The pointer aims
// into outBuf and holds the current row until the next fetch or execution.
const unsigned char *Query::Private::valuePtr(int index) const
{
    const Slot &s = slotFor(index);
    const unsigned char *base = outBuf.data();
    if (*reinterpret_cast<const short *>(base + s.nullOffset) == -1)
        return nullptr;
    return base + s.offset;
}

QByteArray Query::Private::readBlob(const ISC_QUAD &idIn)
{
    ISC_QUAD id = idIn;
    IBlob *blob = attachment()->openBlob(&st, transaction().handle(), &id, 0, nullptr);
    st.check(QStringLiteral("Opening a blob:"));
    QByteArray data;
    // Saves the error, frees the blob handle and throws, so the read steps below cannot leave the
    // handle open when they fail.
    auto fail = [&]() {
        DbError e = st.error(QStringLiteral("Reading a blob:"));
        st.clear();
        blob->release();
        throw e;
    };
    const unsigned char items[] = {isc_info_blob_total_length};
    unsigned char info[32] = {};
    blob->getInfo(&st, sizeof items, items, sizeof info, info);
    if (st.failed())
        fail();
    qsizetype total = -1;
    // The answer is a tag byte, a two-byte length and then the value itself, hence the offsets 1
    // and 3. The total is used to reserve memory and nothing else; when it is missing, the loop
    // still reads everything.
    if (info[0] == isc_info_blob_total_length) {
        const short len = short(isc_portable_integer(info + 1, 2));
        total = qsizetype(isc_portable_integer(info + 3, len));
    }
    if (total > 0)
        data.reserve(total);
    char chunk[kMaxSegment];
    for (;;) {
        unsigned got = 0;
        const int r = blob->getSegment(&st, sizeof chunk, chunk, &got);
        if (r == IStatus::RESULT_NO_DATA)
            break;
        // RESULT_SEGMENT means that the segment was longer than the chunk and the rest follows
        // with the next call, so it counts as data and not as an error.
        if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT)
            fail();
        data.append(chunk, qsizetype(got));
    }
    blob->close(&st);
    if (st.failed())
        fail();
    return data;
}

// ---------------------------------------------------------------- Query

Query::Query(Transaction &transaction) : d(std::make_unique<Private>())
{
    d->q = this;
    setTransaction(transaction);
}

Query::Query(Transaction &transaction, const QString &sql) : Query(transaction)
{
    d->sql = sql;
}

Query::~Query()
{
    d->dropCursor();
    d->releaseStatement();
    // The pointer is null when the transaction was destroyed first, and then there is no list left
    // to leave. Otherwise the entry must go, or the transaction would later notify a deleted
    // object.
    if (d->tr)
        eraseValue(d->tr->d_func()->users, static_cast<fb::TransactionUser *>(d.get()));
}

void Query::setTransaction(Transaction &transaction)
{
    if (d->tr == &transaction)
        return;
    // An open cursor belongs to the old transaction and cannot move to another. The prepared
    // statement can be kept as long as the connection is the same.
    d->dropCursor();
    if (d->tr)
        eraseValue(d->tr->d_func()->users, static_cast<fb::TransactionUser *>(d.get()));
    // A statement prepared on another connection cannot run here.
    if (d->preparedOn && d->preparedOn != transaction.connection())
        d->releaseStatement();
    d->tr = &transaction;
    transaction.d_func()->users.push_back(d.get());
}

Transaction *Query::transaction() const
{
    return d->tr;
}

Connection *Query::connection() const
{
    return d->tr ? d->tr->connection() : nullptr;
}

void Query::setSql(const QString &sql)
{
    d->releaseStatement();
    d->sql = sql;
    // Values belong to the parameters of the old text. Leaving them would let prepare() carry them
    // over by position into an unrelated statement.
    d->values.clear();
    d->paramNames.clear();
    d->textOverride.clear();
}

QString Query::sql() const
{
    return d->sql;
}

QString Query::engineSql() const
{
    // Parses the text anew instead of reading the prepared result, so it works without a
    // connection.
    return parseSqlParams(d->sql, d->paramCheck).sql;
}

void Query::setParamCheck(bool on)
{
    if (d->paramCheck == on)
        return;
    // The setting changes how the text is parsed, so a statement prepared under the old one no
    // longer matches.
    d->releaseStatement();
    d->paramCheck = on;
}

void Query::prepare()
{
    d->prepare();
}

void Query::unprepare()
{
    d->releaseStatement();
}

bool Query::isPrepared() const
{
    return d->stmt != nullptr;
}

// Asking for the kind prepares the statement when necessary, so it needs a live connection and can
// throw. The parameter and field queries below that call prepare() behave the same way.
StatementKind Query::kind() const
{
    d->prepare();
    return d->kind;
}

int Query::paramCount() const
{
    d->prepare();
    return int(d->values.size());
}

int Query::paramCharacters(int index) const
{
    d->prepare();
    if (index < 0 || size_t(index) >= d->values.size() || !d->declaredIn)
        throw DbError(QStringLiteral("Parameter index %1 is out of range (%2 parameters).").arg(index).arg(d->values.size()));
    // As the engine declared it, before the layer widened it for a value.
    const Slot s = readSlot(d->st, d->declaredIn, unsigned(index));
    if (s.type != SQL_TEXT && s.type != SQL_VARYING)
        return 0;
    // The engine gives the length in bytes: UTF8 takes up to 4 a character,
    // UNICODE_FSS 3, the single-byte sets 1.
    const unsigned perCharacter = s.charSet == 4 ? 4 : s.charSet == 3 ? 3 : 1;
    // A UTF8 parameter described as 40 bytes therefore takes 10 characters. Other types have
    // returned 0 above, meaning that no character limit applies.
    return int(s.length / perCharacter);
}

QString Query::paramName(int index) const
{
    d->prepare();
    if (index < 0 || size_t(index) >= d->paramNames.size())
        throw DbError(QStringLiteral("Parameter index %1 is out of range (%2 parameters).")
                          .arg(index).arg(d->paramNames.size()));
    return d->paramNames[size_t(index)];
}

// Ignores case and gives the first match. A name used several times in the SQL has several
// positions, and setParam() by name fills them all.
int Query::paramIndex(const QString &name) const
{
    d->prepare();
    for (size_t i = 0; i < d->paramNames.size(); ++i)
        if (d->paramNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void Query::setParam(int index, const QVariant &value)
{
    d->prepare();
    if (index < 0 || size_t(index) >= d->values.size())
        throw DbError(QStringLiteral("Parameter index %1 is out of range (%2 parameters).\n")
                          .arg(index).arg(d->values.size()) + d->sqlSuffix());
    d->values[size_t(index)] = value;
}

void Query::setParam(const QString &name, const QVariant &value)
{
    d->prepare();
    bool found = false;
    // Does not stop at the first match, because each occurrence of a name in the text is a
    // separate parameter for the engine.
    for (size_t i = 0; i < d->paramNames.size(); ++i) {
        if (d->paramNames[i].compare(name, Qt::CaseInsensitive) == 0) {
            d->values[i] = value;
            found = true;
        }
    }
    if (!found)
        throw DbError(QStringLiteral("The statement has no parameter named :%1.\n").arg(name) + d->sqlSuffix());
}

void Query::setParams(const QVariantList &values)
{
    d->prepare();
    // Too many values is an error, but fewer are accepted: the remaining parameters keep what they
    // had before.
    if (size_t(values.size()) > d->values.size())
        throw DbError(QStringLiteral("%1 values given for %2 parameters.\n")
                          .arg(values.size()).arg(d->values.size()) + d->sqlSuffix());
    for (qsizetype i = 0; i < values.size(); ++i)
        d->values[size_t(i)] = values[i];
}

// Sets every value to NULL but keeps the statement prepared and the number of parameters
// unchanged.
void Query::clearParams()
{
    for (QVariant &v : d->values)
        v = QVariant();
}

QVariant Query::param(int index) const
{
    d->prepare();
    if (index < 0 || size_t(index) >= d->values.size())
        throw DbError(QStringLiteral("Parameter index %1 is out of range.").arg(index));
    return d->values[size_t(index)];
}

// Returns the number of affected records for inserts, updates, deletes and procedures, and 0 for
// other kinds. A select run this way opens its cursor just as open() does.
qint64 Query::execute()
{
    return d->run(true);
}

void Query::run()
{
    d->run(false);
}

void Query::open()
{
    d->run(false, true);
}

// Moves on by one row. Since open() has already fetched the first, calling next() before reading
// would skip it.
bool Query::next()
{
    d->fetch();
    return d->hasRow;
}

bool Query::eof() const
{
    return !d->hasRow;
}

bool Query::isOpen() const
{
    return d->rs != nullptr;
}

void Query::close()
{
    d->dropCursor();
}

int Query::fieldCount() const
{
    d->prepare();
    return int(d->fields.size());
}

// The reference points into a list that is cleared when the statement is released, for instance by
// setSql() or a closing connection, so it should not be kept beyond that.
const FieldInfo &Query::field(int index) const
{
    d->prepare();
    if (index < 0 || size_t(index) >= d->fields.size())
        throw DbError(QStringLiteral("Field index %1 is out of range (%2 fields).").arg(index).arg(d->fields.size()));
    return d->fields[size_t(index)];
}

QStringList Query::fieldNames() const
{
    d->prepare();
    QStringList names;
    for (const FieldInfo &f : d->fields)
        names << f.name;
    return names;
}

// Compares without regard to case and returns the first match, so of two output columns with the
// same name the second is reachable by index only.
int Query::fieldIndex(const QString &name) const
{
    d->prepare();
    for (size_t i = 0; i < d->fields.size(); ++i)
        if (d->fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int Query::fieldIndexOrThrow(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("The query has no field named %1.\n").arg(name) + d->sqlSuffix());
    return i;
}

// The numeric and boolean readers return 0 or false for NULL, so this is the way to tell NULL from
// a real zero.
bool Query::isNull(int index) const
{
    return d->valuePtr(index) == nullptr;
}

QVariant Query::asVariant(int index) const
{
    const unsigned char *p = d->valuePtr(index);
    if (!p)
        return {};
    const Slot &s = d->out[size_t(index)];
    switch (s.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // A scaled number is handed out as a double, which holds about 15 to 17 significant
        // digits. asNumeric() keeps the exact value.
        if (s.scale < 0)
            return asNumeric(index).toDouble();
        if (s.type == SQL_INT64)
            return QVariant(qlonglong(asInt64(index)));
        return QVariant(int(asInt64(index)));
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return asDouble(index);
    case SQL_TEXT:
    case SQL_VARYING:
        if (s.charSet == kCharsetOctets)
            return asBytes(index);
        return asString(index);
    case SQL_TYPE_DATE: return asDate(index);
    case SQL_TYPE_TIME: return asTime(index);
    case SQL_TIMESTAMP: return asDateTime(index);
    case SQL_BOOLEAN: return asBool(index);
    case SQL_BLOB:
        if (s.subType == 1)
            return asString(index);
        return asBytes(index);
    default:
        throw DbError(QStringLiteral("Field %1 has a type this layer cannot read (%2).")
                          .arg(d->fields[size_t(index)].name).arg(s.type));
    }
}

QString Query::asString(int index) const
{
    const unsigned char *p = d->valuePtr(index);
    if (!p)
        return {};
    const Slot &s = d->out[size_t(index)];
    switch (s.type) {
    case SQL_TEXT: {
        const char *c = reinterpret_cast<const char *>(p);
        qsizetype n = s.length;
        // Only trailing blanks are cut, and not for OCTETS, where a byte of value 32 at the end is
        // data. The padding counts in bytes, so the loop works on the raw text before decoding.
        if (s.charSet != kCharsetOctets)
            while (n > 0 && c[n - 1] == ' ')
                --n;  // Firebird pads CHAR with blanks
        return QString::fromUtf8(c, n);
    }
    case SQL_VARYING: {
        ISC_USHORT len;
        std::memcpy(&len, p, sizeof len);
        return QString::fromUtf8(reinterpret_cast<const char *>(p) + sizeof len, len);
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return asNumeric(index).toString();
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return doubleText(asDouble(index));
    case SQL_TYPE_DATE: return asDate(index).toString(Qt::ISODate);
    case SQL_TYPE_TIME: return timeText(asTime(index));
    case SQL_TIMESTAMP: {
        const QDateTime dt = asDateTime(index);
        return dt.date().toString(Qt::ISODate) + QLatin1Char(' ') + timeText(dt.time());
    }
    case SQL_BOOLEAN: return *p ? QStringLiteral("true") : QStringLiteral("false");
    // asBytes() reads blobs by itself and falls back to asString() for other types, so the two do
    // not call each other in a circle.
    case SQL_BLOB: return QString::fromUtf8(asBytes(index));
    default: return asVariant(index).toString();
    }
}

Numeric Query::asNumeric(int index) const
{
    const unsigned char *p = d->valuePtr(index);
    if (!p)
        return {};
    const Slot &s = d->out[size_t(index)];
    Numeric n;
    // The stored integer is kept as it is and just paired with its scale: 1234 in a column of
    // scale -2 becomes units 1234, scale 2, which is 12.34.
    n.scale = s.scale < 0 ? -s.scale : 0;
    switch (s.type) {
    // The value is copied out with memcpy into a variable of the exact width and then widened to
    // 64 bits, sign included.
    case SQL_SHORT: { ISC_SHORT v; std::memcpy(&v, p, sizeof v); n.units = v; break; }
    case SQL_LONG: { ISC_LONG v; std::memcpy(&v, p, sizeof v); n.units = v; break; }
    case SQL_INT64: { ISC_INT64 v; std::memcpy(&v, p, sizeof v); n.units = v; break; }
    case SQL_TEXT:
    case SQL_VARYING: {
        bool ok = false;
        // For a text field the scale comes from the text itself, so "1.50" gives scale 2 whatever
        // the column looks like.
        n = Numeric::fromString(asString(index), &ok);
        if (!ok)
            throw DbError(QStringLiteral("'%1' in field %2 is not a number.")
                              .arg(asString(index), d->fields[size_t(index)].name));
        break;
    }
    default:
        throw DbError(QStringLiteral("Field %1 is not an exact number.").arg(d->fields[size_t(index)].name));
    }
    return n;
}

qint64 Query::asInt64(int index) const
{
    const unsigned char *p = d->valuePtr(index);
    if (!p)
        return 0;
    const Slot &s = d->out[size_t(index)];
    switch (s.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const Numeric n = asNumeric(index);
        // A column with decimals is rounded half away from zero: 12.50 is 1250 at scale 2 and
        // gives 13, and -12.50 gives -13.
        return scaleDownRounded(n.units, n.scale);
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        const double v = asDouble(index);
        if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
            throw DbError(QStringLiteral("The value of field %1 does not fit an integer.").arg(d->fields[size_t(index)].name));
        return std::llround(v);
    }
    case SQL_BOOLEAN:
        return *p ? 1 : 0;
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB: {
        const QString t = asString(index).trimmed();
        bool ok = false;
        // A plain integer is tried first. Text with a fraction then goes through Numeric, so
        // "12.5" becomes 125 at scale 1 and is rounded to 13. Text that fits neither form, such as
        // "1e3", raises the error.
        const qint64 v = t.toLongLong(&ok);
        if (ok)
            return v;
        const Numeric n = Numeric::fromString(t, &ok);
        if (ok)
            return scaleDownRounded(n.units, n.scale);
        throw DbError(QStringLiteral("'%1' in field %2 is not an integer.").arg(t, d->fields[size_t(index)].name));
    }
    default:
        throw DbError(QStringLiteral("Field %1 cannot be read as an integer.").arg(d->fields[size_t(index)].name));
    }
}

int Query::asInt(int index) const
{
    const qint64 v = asInt64(index);
    // Checked before narrowing, because a cast of a larger value would silently yield a different
    // number.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw DbError(QStringLiteral("The value %1 of field %2 does not fit a 32-bit integer.")
                          .arg(v).arg(d->fields[size_t(index)].name));
    return int(v);
}

double Query::asDouble(int index) const
{
    const unsigned char *p = d->valuePtr(index);
    if (!p)
        return 0;
    const Slot &s = d->out[size_t(index)];
    switch (s.type) {
    case SQL_FLOAT: { float v; std::memcpy(&v, p, sizeof v); return v; }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: { double v; std::memcpy(&v, p, sizeof v); return v; }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: return asNumeric(index).toDouble();
    case SQL_BOOLEAN: return *p ? 1 : 0;
    case SQL_TEXT:
    case SQL_VARYING: {
        bool ok = false;
        const QString t = asString(index).trimmed();
        const double v = t.toDouble(&ok);
        if (!ok)
            throw DbError(QStringLiteral("'%1' in field %2 is not a number.").arg(t, d->fields[size_t(index)].name));
        return v;
    }
    default:
        throw DbError(QStringLiteral("Field %1 cannot be read as a number.").arg(d->fields[size_t(index)].name));
    }
}

bool Query::asBool(int index) const
{
    const unsigned char *p = d->valuePtr(index);
    if (!p)
        return false;
    const Slot &s = d->out[size_t(index)];
    switch (s.type) {
    case SQL_BOOLEAN: return *p != 0;
    case SQL_TEXT:
    case SQL_VARYING: {
        const QString t = asString(index).trimmed();
        if (t.isEmpty())
            return false;
        // Decides by the first character alone, in either case: "true", "Yes" and "1" are true,
        // while other texts are false and raise no error.
        const QChar c = t[0].toUpper();
        return c == QLatin1Char('T') || c == QLatin1Char('Y') || c == QLatin1Char('1');
    }
    // Numbers are true when they are not zero, fractions such as 0.5 included. Types that
    // asDouble() cannot read throw from there.
    default: return asDouble(index) != 0;
    }
}

QDate Query::asDate(int index) const
{
    const unsigned char *p = d->valuePtr(index);
    if (!p)
        return {};
    const Slot &s = d->out[size_t(index)];
    switch (s.type) {
    case SQL_TYPE_DATE: { ISC_DATE v; std::memcpy(&v, p, sizeof v); return decodeDate(v); }
    case SQL_TIMESTAMP: return asDateTime(index).date();
    case SQL_TEXT:
    case SQL_VARYING: {
        const QString t = asString(index).trimmed();
        QDate date = QDate::fromString(t, Qt::ISODate);
        // The ISO form is tried first, then day before month: "03/04/2024" is read as 3 April.
        if (!date.isValid())
            date = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        if (!date.isValid())
            throw DbError(QStringLiteral("'%1' in field %2 is not a date.").arg(t, d->fields[size_t(index)].name));
        return date;
    }
    default:
        throw DbError(QStringLiteral("Field %1 cannot be read as a date.").arg(d->fields[size_t(index)].name));
    }
}

QTime Query::asTime(int index) const
{
    const unsigned char *p = d->valuePtr(index);
    if (!p)
        return {};
    const Slot &s = d->out[size_t(index)];
    switch (s.type) {
    case SQL_TYPE_TIME: { ISC_TIME v; std::memcpy(&v, p, sizeof v); return decodeTime(v); }
    case SQL_TIMESTAMP: return asDateTime(index).time();
    case SQL_TEXT:
    case SQL_VARYING: {
        const QString t = asString(index).trimmed();
        const QTime time = QTime::fromString(t, Qt::ISODateWithMs);
        if (!time.isValid())
            throw DbError(QStringLiteral("'%1' in field %2 is not a time.").arg(t, d->fields[size_t(index)].name));
        return time;
    }
    default:
        throw DbError(QStringLiteral("Field %1 cannot be read as a time.").arg(d->fields[size_t(index)].name));
    }
}

QDateTime Query::asDateTime(int index) const
{
    const unsigned char *p = d->valuePtr(index);
    if (!p)
        return {};
    const Slot &s = d->out[size_t(index)];
    switch (s.type) {
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, p, sizeof v);
        return QDateTime(decodeDate(v.timestamp_date), decodeTime(v.timestamp_time));
    }
    // A date column has no time, so it is read as midnight, matching what encode() does with a
    // date bound to a timestamp.
    case SQL_TYPE_DATE: return QDateTime(asDate(index), QTime(0, 0));
    case SQL_TEXT:
    case SQL_VARYING: {
        const QString t = asString(index).trimmed();
        QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        // The second attempt puts a "T" between date and time, for the form with a blank that
        // asString() and encode() write, such as "2024-05-01 10:20:30".
        if (!dt.isValid())
            dt = QDateTime::fromString(QString(t).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
        if (!dt.isValid())
            throw DbError(QStringLiteral("'%1' in field %2 is not a date and time.").arg(t, d->fields[size_t(index)].name));
        return dt;
    }
    default:
        throw DbError(QStringLiteral("Field %1 cannot be read as a date and time.").arg(d->fields[size_t(index)].name));
    }
}

// Returns stored bytes without decoding: a CHAR keeps its full length with the padding that
// asString() removes, and a VARCHAR ends at its own length. Numbers, dates and other types come
// back as the UTF-8 of their text form.
QByteArray Query::asBytes(int index) const
{
    const unsigned char *p = d->valuePtr(index);
    if (!p)
        return {};
    const Slot &s = d->out[size_t(index)];
    switch (s.type) {
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        return d->readBlob(id);
    }
    case SQL_TEXT:
        return QByteArray(reinterpret_cast<const char *>(p), qsizetype(s.length));
    case SQL_VARYING: {
        ISC_USHORT len;
        std::memcpy(&len, p, sizeof len);
        return QByteArray(reinterpret_cast<const char *>(p) + sizeof len, len);
    }
    default:
        return asString(index).toUtf8();
    }
}

// ---------------------------------------------------------------- generators

qint64 nextGeneratorValue(Transaction &transaction, const QString &generator, qint64 increment)
{
    // The name is placed into the SQL text, since an identifier cannot be passed as a parameter.
    // The pattern therefore limits it to a plain unquoted identifier of at most 63 characters, and
    // names that would need quotes are refused.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    if (!plain.match(generator).hasMatch())
        throw DbError(QStringLiteral("'%1' is not a valid generator name.").arg(generator));
    // gen_id() adds the increment and returns the new value; an increment of 0 reads the current
    // one. Generators work outside transaction control, so a later rollback does not give the
    // number back. The transaction is started if it was not active, and it stays active
    // afterwards.
    Query q(transaction, QStringLiteral("select gen_id(%1, %2) from rdb$database").arg(generator).arg(increment));
    q.open();
    if (q.eof())
        throw DbError(QStringLiteral("Generator %1 returned no value.").arg(generator));
    const qint64 v = q.asInt64(0);
    q.close();
    return v;
}

} // namespace pennant::db
