/*
 * Reads formula text into a tree and then uses the tree in one of two ways: as an SQL condition
 * with bound parameters, or as a value worked out directly. Lexer cuts the text into tokens,
 * Parser builds FormulaNode objects from them, and SqlWriter or eval walks the result, asking the
 * caller's context for fields, parameters and other formulas. Parser stores operators, function
 * names and range names in one fixed spelling, which both walkers compare exactly. Errors are
 * thrown as FormulaError with a position counted from 1. SqlWriter accepts a smaller part of the
 * language than eval does.
 */
#include "platform/report/Formula.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace pennant::report {

// what() carries the position and the message together, while message_ keeps the bare message.
// SqlWriter needs the two apart when it wraps an error found inside a referenced formula.
FormulaError::FormulaError(int position, const QString &what)
    : std::runtime_error(QStringLiteral("position %1: %2").arg(position).arg(what).toStdString()),
      position_(position), message_(what)
{
}

namespace {

// Which members are filled depends on the type: literals use value, a field uses text for the
// table and field for the column, and references keep their name in text without the '@' or '?'. A
// token left as constructed is the End token.
struct Token {
    enum Type { End, Number, String, Date, Field, FormulaRef, ParamRef, Ident, Op } type = End;
    QString text;  // identifier, operator, string value, table
    QString field; // field of {t.f}
    QVariant value;
    int pos = 1;   // from 1
};

bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// The formats are tried in order, so day comes before month: "03/04/2024" is 3 April. A time is
// accepted but dropped, so "2024-03-05 14:30:00" gives 5 March 2024. Nothing is returned when no
// format fits, and the lexer turns that into an error.
std::optional<QDate> parseHashDate(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *f : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "yyyy/MM/dd", "dd/MM/yyyy hh:mm:ss",
                          "d/M/yyyy h:mm:ss", "yyyy-MM-dd hh:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid())
            return dt.date();
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

class Lexer {
public:
    explicit Lexer(const QString &text) : s_(text) {}

    // Cuts the whole text into tokens in one pass. The list always ends with an End token, placed
    // one past the last character, and Parser relies on it to look at the current token without a
    // bounds check.
    QList<Token> run()
    {
        QList<Token> out;
        for (;;) {
            skipSpace();
            Token t;
            t.pos = i_ + 1;
            if (i_ >= s_.size()) {
                out.append(t);
                return out;
            }
            const QChar c = s_[i_];
            // A dot starts a number only when a digit follows, so ".5" is 0.5. A sign is not part
            // of the number; Parser handles it as a unary operator.
            if (c.isDigit() || (c == u'.' && i_ + 1 < s_.size() && s_[i_ + 1].isDigit())) {
                int j = i_;
                while (j < s_.size() && s_[j].isDigit())
                    ++j;
                bool real = false;
                // The dot is taken only with a digit after it. In "5." the number ends at 5 and
                // the lone dot is then refused as a character that is not allowed.
                if (j < s_.size() && s_[j] == u'.' && j + 1 < s_.size() && s_[j + 1].isDigit()) {
                    real = true;
                    ++j;
                    while (j < s_.size() && s_[j].isDigit())
                        ++j;
                }
                const QString num = s_.mid(i_, j - i_);
                t.type = Token::Number;
                bool ok = false;
                if (!real) {
                    // Digits without a fraction become a whole number. When they exceed its range,
                    // as 9223372036854775808 does, the conversion fails and the value is kept as a
                    // decimal instead.
                    const qlonglong v = num.toLongLong(&ok);
                    t.value = ok ? QVariant(v) : QVariant(num.toDouble());
                } else
                    t.value = num.toDouble();
                i_ = j;
            } else if (c == u'\'' || c == u'"') {
                QString v;
                int j = i_ + 1;
                for (;;) {
                    if (j >= s_.size())
                        throw FormulaError(t.pos, QStringLiteral("the text is not closed by %1").arg(c));
                    if (s_[j] == c) {
                        // A doubled quote stands for one, so 'O''Brien' reads as O'Brien. The
                        // other kind of quote needs no doubling, because only the opening
                        // character can close the text.
                        if (j + 1 < s_.size() && s_[j + 1] == c) {
                            v += c;
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    v += s_[j++];
                }
                t.type = Token::String;
                t.value = v;
                i_ = j + 1;
            } else if (c == u'#') {
                const int end = s_.indexOf(u'#', i_ + 1);
                if (end < 0)
                    throw FormulaError(t.pos, QStringLiteral("the date is not closed by #"));
                const auto d = parseHashDate(s_.mid(i_ + 1, end - i_ - 1));
                if (!d)
                    throw FormulaError(t.pos, QStringLiteral("\"%1\" is not a date").arg(s_.mid(i_ + 1, end - i_ - 1)));
                t.type = Token::Date;
                t.value = *d;
                i_ = end + 1;
            } else if (c == u'{') {
                const int end = s_.indexOf(u'}', i_ + 1);
                if (end < 0)
                    throw FormulaError(t.pos, QStringLiteral("the field is not closed by }"));
                const QString inner = s_.mid(i_ + 1, end - i_ - 1).trimmed();
                // Names of formulas and parameters may hold spaces or other signs, since only
                // emptiness is checked. Table and field names below have to be plain identifiers.
                if (inner.startsWith(u'@') || inner.startsWith(u'?')) {
                    t.type = inner.startsWith(u'@') ? Token::FormulaRef : Token::ParamRef;
                    t.text = inner.mid(1).trimmed();
                    if (t.text.isEmpty())
                        throw FormulaError(t.pos, QStringLiteral("a name is expected after %1").arg(inner.left(1)));
                } else {
                    // The split is at the first dot. Without a dot, or with one in first place,
                    // both names stay empty and are refused; a second dot lands in the field name
                    // and is refused there as well.
                    const int dot = inner.indexOf(u'.');
                    const QString table = dot > 0 ? inner.left(dot).trimmed() : QString();
                    const QString field = dot > 0 ? inner.mid(dot + 1).trimmed() : QString();
                    const auto plain = [](const QString &n) {
                        if (n.isEmpty() || !isIdentStart(n[0]))
                            return false;
                        for (QChar ch : n)
                            if (!isIdentChar(ch))
                                return false;
                        return true;
                    };
                    if (!plain(table) || !plain(field))
                        throw FormulaError(t.pos, QStringLiteral("a field is written {Table.Field}"));
                    t.type = Token::Field;
                    t.text = table;
                    t.field = field;
                }
                i_ = end + 1;
            } else if (isIdentStart(c)) {
                // Words such as "and", "if" or "in" come out as plain identifiers too. Parser
                // decides by place whether one is a keyword.
                int j = i_;
                while (j < s_.size() && isIdentChar(s_[j]))
                    ++j;
                t.type = Token::Ident;
                t.text = s_.mid(i_, j - i_);
                i_ = j;
            } else {
                // The two-character operators stand first because the first match wins. With "<"
                // ahead of "<=", the text "<=" would be cut into two tokens.
                static const QStringList ops{"<>", "<=", ">=", "=", "<", ">", "+", "-", "*", "/", "&", "(", ")",
                                             "[", "]", ","};
                bool found = false;
                for (const QString &op : ops)
                    if (s_.mid(i_, op.size()) == op) {
                        t.type = Token::Op;
                        t.text = op;
                        i_ += int(op.size());
                        found = true;
                        break;
                    }
                if (!found)
                    throw FormulaError(t.pos, QStringLiteral("\"%1\" is not allowed here").arg(c));
            }
            out.append(t);
        }
    }

private:
    void skipSpace()
    {
        while (i_ < s_.size() && s_[i_].isSpace())
            ++i_;
    }
    QString s_;
    int i_ = 0;
};

std::shared_ptr<FormulaNode> node(FormulaNode::Kind kind, int pos)
{
    auto n = std::make_shared<FormulaNode>();
    n->kind = kind;
    n->position = pos;
    return n;
}

// These spellings are the ones namedDateRange compares against, so a new range needs an entry here
// and a branch there.
const QStringList &rangeNames()
{
    static const QStringList names{"Next30Days",      "AllDatesToYesterday", "AllDatesToToday", "AllDatesFromToday",
                                   "AllDatesFromTomorrow", "Calendar1stHalf", "Calendar2ndHalf", "Last7Days",
                                   "LastFullMonth",   "LastFullWeek"};
    return names;
}

// Gives the listed spelling for a name written in any case, or an empty text for an unknown name,
// which callers take as "not a range".
QString canonicalRange(const QString &name)
{
    for (const QString &n : rangeNames())
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

// Recursive descent with one method per level of binding, loosest first: or, and, not, comparison,
// additive, multiplicative, unary, primary. Each method reads its operands through the next
// tighter one, so "1 + 2 * 3" groups as 1 + (2 * 3) without a precedence table. Each returns a
// finished subtree and leaves the position on the first token it did not use.
class Parser {
public:
    explicit Parser(QList<Token> tokens) : t_(std::move(tokens)) {}

    FormulaPtr run()
    {
        if (peek().type == Token::End)
            throw FormulaError(1, QStringLiteral("the formula is empty"));
        FormulaPtr n = orExpr();
        // The grammar stops quietly at a token it cannot continue with, so anything left over is
        // refused here. "a = b = c" fails this way, as a comparison takes one operator only.
        if (peek().type != Token::End)
            throw FormulaError(peek().pos, QStringLiteral("\"%1\" is not expected here").arg(tokenText(peek())));
        return n;
    }

private:
    const Token &peek() const { return t_[i_]; }
    // The position does not move past the last token. Taking End repeatedly is therefore harmless
    // and peek stays within the list.
    Token take() { return t_[i_ < t_.size() - 1 ? i_++ : i_]; }
    bool isWord(const char *w) const
    {
        // Keywords match in any case, but only as identifiers: a quoted 'and' is a String token
        // and does not count.
        return peek().type == Token::Ident && peek().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char *op) const { return peek().type == Token::Op && peek().text == QLatin1String(op); }
    static QString tokenText(const Token &t)
    {
        switch (t.type) {
        case Token::End: return QStringLiteral("end of formula");
        case Token::String: return t.value.toString();
        case Token::Number: return t.value.toString();
        case Token::Date: return t.value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        case Token::Field: return u'{' + t.text + u'.' + t.field + u'}';
        default: return t.text;
        }
    }
    void expectOp(const char *op)
    {
        if (!isOp(op))
            throw FormulaError(peek().pos, QStringLiteral("\"%1\" is expected, not \"%2\"")
                                               .arg(QLatin1String(op), tokenText(peek())));
        take();
    }

    // Brackets, "not", signs and "if" nest at most this deep.
    struct Nesting {
        // Counts the levels open at once and refuses the 101st, which bounds the parser's
        // recursion. The outermost orExpr already counts as one, leaving room for 99 brackets
        // inside it. The destructor gives the level back, so brackets side by side do not add up.
        Nesting(Parser &p, int pos) : p_(p)
        {
            if (++p_.nesting_ > 100)
                throw FormulaError(pos, QStringLiteral("the formula nests too deep"));
        }
        ~Nesting() { --p_.nesting_; }
        Parser &p_;
    };
    int nesting_ = 0;

    FormulaPtr orExpr()
    {
        const Nesting nest(*this, peek().pos);
        FormulaPtr l = andExpr();
        while (isWord("or")) {
            const Token op = take();
            auto n = node(FormulaNode::Binary, op.pos);
            n->name = QStringLiteral("or");
            // The tree so far becomes the left operand, so "a or b or c" groups as (a or b) or c.
            // The order of the operands matters to eval, which may skip the right one.
            n->args = {l, andExpr()};
            l = n;
        }
        return l;
    }
    FormulaPtr andExpr()
    {
        FormulaPtr l = notExpr();
        while (isWord("and")) {
            const Token op = take();
            auto n = node(FormulaNode::Binary, op.pos);
            n->name = QStringLiteral("and");
            n->args = {l, notExpr()};
            l = n;
        }
        return l;
    }
    FormulaPtr notExpr()
    {
        // "not" binds looser than a comparison, so "not a = b" means not (a = b). Calling itself
        // allows "not not a".
        if (isWord("not")) {
            const Nesting nest(*this, peek().pos);
            const Token op = take();
            auto n = node(FormulaNode::Unary, op.pos);
            n->name = QStringLiteral("not");
            n->args = {notExpr()};
            return n;
        }
        return comparison();
    }
    FormulaPtr comparison()
    {
        FormulaPtr l = additive();
        if (peek().type == Token::Op) {
            for (const char *op : {"=", "<>", "<", ">", "<=", ">="})
                if (isOp(op)) {
                    const Token t = take();
                    auto n = node(FormulaNode::Binary, t.pos);
                    n->name = t.text;
                    n->args = {l, additive()};
                    return n;
                }
        }
        if (isWord("startswith") || isWord("like")) {
            const Token t = take();
            auto n = node(FormulaNode::Binary, t.pos);
            // Stored in lower case because SqlWriter and eval compare the operator name exactly.
            n->name = t.text.toLower();
            n->args = {l, additive()};
            return n;
        }
        // After "in" come three forms: a bracketed range with "to", a list in square or round
        // brackets, or the bare name of a date range. The tested value is args[0] in each of them,
        // and list items start at index 1.
        if (isWord("in")) {
            const Token in = take();
            if (isOp("[")) {
                take();
                // The first value is read before it is known whether this is a range or a list;
                // the word "to" after it decides.
                FormulaPtr first = additive();
                if (isWord("to")) {
                    take();
                    auto n = node(FormulaNode::InRange, in.pos);
                    n->args = {l, first, additive()};
                    expectOp("]");
                    return n;
                }
                auto n = node(FormulaNode::InList, in.pos);
                n->args = {l, first};
                while (isOp(",")) {
                    take();
                    n->args.append(additive());
                }
                expectOp("]");
                return n;
            }
            if (isOp("(")) {
                take();
                auto n = node(FormulaNode::InList, in.pos);
                n->args = {l, additive()};
                while (isOp(",")) {
                    take();
                    n->args.append(additive());
                }
                expectOp(")");
                return n;
            }
            if (peek().type == Token::Ident) {
                const Token name = take();
                const QString range = canonicalRange(name.text);
                if (range.isEmpty())
                    throw FormulaError(name.pos, QStringLiteral("\"%1\" is not a date range").arg(name.text));
                auto n = node(FormulaNode::InNamedRange, in.pos);
                n->name = range;
                n->args = {l};
                return n;
            }
            throw FormulaError(peek().pos, QStringLiteral("a list or range is expected after \"in\""));
        }
        return l;
    }
    FormulaPtr additive()
    {
        FormulaPtr l = multiplicative();
        // "&" shares the level of "+" and "-". Grouping runs from the left, so 10 - 3 - 2 is (10 -
        // 3) - 2 = 5.
        while (isOp("+") || isOp("-") || isOp("&")) {
            const Token t = take();
            auto n = node(FormulaNode::Binary, t.pos);
            n->name = t.text;
            n->args = {l, multiplicative()};
            l = n;
        }
        return l;
    }
    FormulaPtr multiplicative()
    {
        FormulaPtr l = unary();
        while (isOp("*") || isOp("/")) {
            const Token t = take();
            auto n = node(FormulaNode::Binary, t.pos);
            n->name = t.text;
            n->args = {l, unary()};
            l = n;
        }
        return l;
    }
    FormulaPtr unary()
    {
        // A sign binds tighter than "*", and "2 * -3" works because multiplicative reads its right
        // side here. The number stays positive below a Unary node, so a negative number is not a
        // Literal; literalDate refuses one for that reason.
        if (isOp("-")) {
            const Nesting nest(*this, peek().pos);
            const Token t = take();
            auto n = node(FormulaNode::Unary, t.pos);
            n->name = QStringLiteral("-");
            n->args = {unary()};
            return n;
        }
        return primary();
    }
    FormulaPtr primary()
    {
        // The token is taken before it is judged, so the error at the end uses t rather than
        // peek(), which has already moved on.
        const Token t = take();
        switch (t.type) {
        case Token::Number:
        case Token::String:
        case Token::Date: {
            auto n = node(FormulaNode::Literal, t.pos);
            n->value = t.value;
            return n;
        }
        case Token::Field: {
            auto n = node(FormulaNode::Field, t.pos);
            n->name = t.text;
            n->field = t.field;
            return n;
        }
        case Token::FormulaRef:
        case Token::ParamRef: {
            auto n = node(t.type == Token::FormulaRef ? FormulaNode::FormulaRef : FormulaNode::ParamRef, t.pos);
            n->name = t.text;
            return n;
        }
        case Token::Op:
            if (t.text == u"(") {
                // Brackets leave no node of their own; the shape of the tree keeps the grouping.
                FormulaPtr inner = orExpr();
                expectOp(")");
                return inner;
            }
            break;
        case Token::Ident: {
            static const QStringList names{"CurrentDate", "PageNumber", "TotalPageCount", "True", "False"};
            // Checked before the function call below, because "if (a) then b" would otherwise look
            // like a call to a function named "if". Without an else part the node has two args
            // instead of three.
            if (t.text.compare(QLatin1String("if"), Qt::CaseInsensitive) == 0) {
                auto n = node(FormulaNode::Conditional, t.pos);
                n->args.append(orExpr());
                if (!isWord("then"))
                    throw FormulaError(peek().pos, QStringLiteral("\"then\" is expected, not \"%1\"").arg(tokenText(peek())));
                take();
                n->args.append(orExpr());
                if (isWord("else")) {
                    take();
                    n->args.append(orExpr());
                }
                return n;
            }
            if (isOp("(")) {
                const FunctionInfo *fn = nullptr;
                for (const FunctionInfo &f : formulaFunctions())
                    if (t.text.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
                        fn = &f;
                if (!fn)
                    throw FormulaError(t.pos, QStringLiteral("\"%1\" is not a known function").arg(t.text));
                take();
                auto n = node(FormulaNode::Call, t.pos);
                // The table's spelling replaces the one typed, as the walkers compare function
                // names exactly.
                n->name = QLatin1String(fn->name);
                if (!isOp(")")) {
                    n->args.append(orExpr());
                    while (isOp(",")) {
                        take();
                        n->args.append(orExpr());
                    }
                }
                expectOp(")");
                const int count = int(n->args.size());
                // This check lets the walkers index the required args without testing the count
                // again. Optional ones still need a test: Mid, for example, may arrive with two
                // args or three.
                if (count < fn->minArgs || count > fn->maxArgs)
                    throw FormulaError(t.pos, QStringLiteral("%1 is given the wrong number of values").arg(n->name));
                return n;
            }
            // Of the bare words, only the five names listed above are accepted, and they are
            // stored in that spelling. eval counts on this when it treats the last ones as True or
            // False.
            for (const QString &nm : names)
                if (nm.compare(t.text, Qt::CaseInsensitive) == 0) {
                    auto n = node(FormulaNode::Name, t.pos);
                    n->name = nm;
                    return n;
                }
            throw FormulaError(t.pos, QStringLiteral("\"%1\" is not known").arg(t.text));
        }
        default:
            break;
        }
        throw FormulaError(t.pos, t.type == Token::End ? QStringLiteral("the formula ends too early")
                                                       : QStringLiteral("\"%1\" is not expected here").arg(tokenText(t)));
    }

    QList<Token> t_;
    int i_ = 0;
};

// ---------------------------------------------------------------- SQL
class SqlWriter {
public:
    SqlWriter(const SqlContext &ctx) : ctx_(ctx) {}

    // A fragment together with its kind. The kind tells conditions from values and chooses between
    // adding and joining.
    struct Out {
        QString sql;
        ValueKind kind = ValueKind::Unknown;
    };

    // Appends the value and returns a placeholder whose cast states its type. A text of 3
    // characters gives VARCHAR(3); an empty one gives VARCHAR(1), since a length of 0 is not
    // valid. A Bool is replaced in params by "T" or "F" and counts as Text, so True is a value to
    // compare with and not a condition by itself.
    Out param(const QVariant &v)
    {
        params.append(v);
        switch (v.typeId()) {
        case QMetaType::QString: {
            const qsizetype len = std::max<qsizetype>(1, v.toString().size());
            return {QStringLiteral("CAST(? AS VARCHAR(%1))").arg(len), ValueKind::Text};
        }
        case QMetaType::QDate: return {QStringLiteral("CAST(? AS DATE)"), ValueKind::Date};
        case QMetaType::Double: return {QStringLiteral("CAST(? AS DOUBLE PRECISION)"), ValueKind::Number};
        case QMetaType::Bool:
            params.last() = v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
            return {QStringLiteral("CAST(? AS CHAR(1))"), ValueKind::Text};
        default: return {QStringLiteral("CAST(? AS BIGINT)"), ValueKind::Number};
        }
    }

    // Needs three whole-number literals, because the date is built while the tree is walked and
    // not by the database. CDATE(2024,2,30) is an error rather than an empty value. It is static
    // so that eval can use the same rules without a writer.
    static QDate literalDate(const FormulaPtr &call)
    {
        int parts[3];
        for (int i = 0; i < 3; ++i) {
            const FormulaPtr &a = call->args[i];
            bool ok = a->kind == FormulaNode::Literal && a->value.typeId() == QMetaType::LongLong;
            parts[i] = ok ? int(a->value.toLongLong()) : 0;
            if (!ok)
                throw FormulaError(a->position, QStringLiteral("CDATE takes whole numbers for year, month and day"));
        }
        const QDate d(parts[0], parts[1], parts[2]);
        if (!d.isValid())
            throw FormulaError(call->position, QStringLiteral("CDATE(%1,%2,%3) is not a date")
                                                   .arg(parts[0]).arg(parts[1]).arg(parts[2]));
        return d;
    }

    // Wraps write for places that need a value; condition does the same for places that need a
    // true or false result. A column of Unknown kind passes as a value but not as a condition.
    Out value(const FormulaPtr &n)
    {
        Out o = write(n);
        if (o.kind == ValueKind::Bool)
            throw FormulaError(n->position, QStringLiteral("a value is expected here, not a condition"));
        return o;
    }
    Out condition(const FormulaPtr &n)
    {
        Out o = write(n);
        if (o.kind != ValueKind::Bool)
            throw FormulaError(n->position, QStringLiteral("a condition is expected here"));
        return o;
    }

    Out write(const FormulaPtr &n)
    {
        switch (n->kind) {
        case FormulaNode::Literal: return param(n->value);
        case FormulaNode::Field: {
            // A callback that is not set counts the same as an unknown field. The SQL it returns
            // goes into the text unchanged, so it has to be a complete expression.
            const auto col = ctx_.field ? ctx_.field(n->name, n->field) : std::nullopt;
            if (!col)
                throw FormulaError(n->position, QStringLiteral("the field {%1.%2} is not known").arg(n->name, n->field));
            return {col->sql, col->kind};
        }
        case FormulaNode::FormulaRef: {
            const auto text = ctx_.formula ? ctx_.formula(n->name) : std::nullopt;
            if (!text)
                throw FormulaError(n->position, QStringLiteral("the formula {@%1} is not known").arg(n->name));
            // A formula that leads back to itself would be expanded for ever, so expansion stops
            // at the 17th level. A chain of that many different formulas is refused with the same
            // message.
            if (++depth_ > 16)
                throw FormulaError(n->position, QStringLiteral("the formula {@%1} refers to itself").arg(n->name));
            FormulaPtr inner;
            try {
                // The referenced formula is parsed and written in place, adding its constants to
                // the same params. A parse error is thrown again with the position of the
                // reference, because the inner position belongs to another text and is only quoted
                // in the message.
                inner = parseFormula(*text);
            } catch (const FormulaError &e) {
                throw FormulaError(n->position, QStringLiteral("the formula {@%1} has an error at its position %2: %3")
                                                    .arg(n->name).arg(e.position()).arg(e.message()));
            }
            Out o = write(inner);
            --depth_;
            return o;
        }
        case FormulaNode::ParamRef: {
            const auto v = ctx_.parameter ? ctx_.parameter(n->name) : std::nullopt;
            if (!v)
                throw FormulaError(n->position, QStringLiteral("the parameter {?%1} is not known").arg(n->name));
            // A parameter the caller knows but has not filled gets its own message, apart from an
            // unknown name.
            if (!v->isValid())
                throw FormulaError(n->position, QStringLiteral("the parameter {?%1} has no value").arg(n->name));
            return param(*v);
        }
        case FormulaNode::Name:
            if (n->name == u"CurrentDate")
                return param(ctx_.today);
            if (n->name == u"True" || n->name == u"False")
                return param(n->name == u"True");
            throw FormulaError(n->position, QStringLiteral("%1 cannot be used in a selection formula").arg(n->name));
        case FormulaNode::Unary:
            if (n->name == u"not")
                return {QStringLiteral("(NOT %1)").arg(condition(n->args[0]).sql), ValueKind::Bool};
            {
                Out a = value(n->args[0]);
                return {QStringLiteral("(-%1)").arg(a.sql), ValueKind::Number};
            }
        case FormulaNode::Binary: return binary(n);
        case FormulaNode::Call: return call(n);
        case FormulaNode::Conditional:
            throw FormulaError(n->position, QStringLiteral("if ... then ... else cannot be used in a selection formula"));
        case FormulaNode::InList: {
            Out a = value(n->args[0]);
            QStringList items;
            for (int i = 1; i < n->args.size(); ++i)
                items.append(value(n->args[i]).sql);
            return {QStringLiteral("(%1 IN (%2))").arg(a.sql, items.join(QStringLiteral(", "))), ValueKind::Bool};
        }
        case FormulaNode::InRange: {
            Out a = value(n->args[0]);
            Out from = value(n->args[1]);
            Out to = value(n->args[2]);
            return {QStringLiteral("(%1 BETWEEN %2 AND %3)").arg(a.sql, from.sql, to.sql), ValueKind::Bool};
        }
        case FormulaNode::InNamedRange: {
            Out a = value(n->args[0]);
            QDate from, to;
            // An end that comes back invalid is open. Each range name sets at least one end, which
            // is why the last return can use "to" without a test.
            namedDateRange(n->name, ctx_.today, &from, &to);
            if (from.isValid() && to.isValid()) {
                // Two separate statements fix the order in which the values are appended. As
                // arguments of one call they could be evaluated in either order, and the
                // parameters might then be swapped.
                const QString f = param(from).sql;
                const QString t = param(to).sql;
                return {QStringLiteral("(%1 BETWEEN %2 AND %3)").arg(a.sql, f, t), ValueKind::Bool};
            }
            if (from.isValid())
                return {QStringLiteral("(%1 >= %2)").arg(a.sql, param(from).sql), ValueKind::Bool};
            return {QStringLiteral("(%1 <= %2)").arg(a.sql, param(to).sql), ValueKind::Bool};
        }
        }
        throw FormulaError(n->position, QStringLiteral("not understood"));
    }

    Out binary(const FormulaPtr &n)
    {
        const QString &op = n->name;
        if (op == u"and" || op == u"or") {
            const Out a = condition(n->args[0]);
            const Out b = condition(n->args[1]);
            return {QStringLiteral("(%1 %2 %3)").arg(a.sql, op.toUpper(), b.sql), ValueKind::Bool};
        }
        if (op == u"like") {
            const Out a = value(n->args[0]);
            const FormulaPtr &pat = n->args[1];
            // The pattern has to be a literal because its wildcards are translated here, before
            // the database sees it.
            if (pat->kind != FormulaNode::Literal || pat->value.typeId() != QMetaType::QString)
                throw FormulaError(pat->position, QStringLiteral("like takes a quoted pattern"));
            QString sqlPattern;
            // '*' becomes '%' and '?' becomes '_'. Characters that SQL would treat as special are
            // escaped first, so "a_b*" turns into "a\_b%" and the underscore matches only itself.
            for (QChar c : pat->value.toString()) {
                if (c == u'*')
                    sqlPattern += u'%';
                else if (c == u'?')
                    sqlPattern += u'_';
                else if (c == u'%' || c == u'_' || c == u'\\')
                    sqlPattern += u'\\' + QString(c);
                else
                    sqlPattern += c;
            }
            const Out p = param(sqlPattern);
            return {QStringLiteral("(%1 LIKE %2 ESCAPE '\\')").arg(a.sql, p.sql), ValueKind::Bool};
        }
        const Out a = value(n->args[0]);
        const Out b = value(n->args[1]);
        if (op == u"startswith")
            return {QStringLiteral("(%1 STARTING WITH %2)").arg(a.sql, b.sql), ValueKind::Bool};
        static const QStringList compare{"=", "<>", "<", ">", "<=", ">="};
        if (compare.contains(op))
            return {QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql), ValueKind::Bool};
        // "+" joins as soon as one side is known to be Text, while "&" joins whatever the kinds
        // are. With an Unknown side and no Text, "+" stays arithmetic.
        if (op == u"&" || (op == u"+" && (a.kind == ValueKind::Text || b.kind == ValueKind::Text)))
            return {QStringLiteral("(%1 || %2)").arg(a.sql, b.sql), ValueKind::Text};
        const ValueKind kind =
            (op == u"+" || op == u"-") && (a.kind == ValueKind::Date || b.kind == ValueKind::Date)
                ? ValueKind::Date
                : ValueKind::Number;
        return {QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql), kind};
    }

    // Only functions with a translation here can be used in a selection formula. The parser
    // accepts the others, and they are refused at this point with their position.
    Out call(const FormulaPtr &n)
    {
        if (n->name == u"CDATE")
            return param(literalDate(n));
        if (n->name == u"UpperCase" || n->name == u"LowerCase") {
            const Out a = value(n->args[0]);
            return {QStringLiteral("%1(%2)").arg(n->name == u"UpperCase" ? "UPPER" : "LOWER", a.sql), ValueKind::Text};
        }
        if (n->name == u"IsNull") {
            const Out a = value(n->args[0]);
            return {QStringLiteral("(%1 IS NULL)").arg(a.sql), ValueKind::Bool};
        }
        throw FormulaError(n->position, QStringLiteral("%1 cannot be used in a selection formula").arg(n->name));
    }

    QVariantList params;

private:
    const SqlContext &ctx_;
    int depth_ = 0;
};

// ---------------------------------------------------------------- evaluation
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

// Two numbers compare as decimals. If a date is involved, both sides are read as dates and a time
// of day is ignored. Anything else compares as case-sensitive text, so 10 against the text "9"
// comes out lower. Callers should use only the sign of the result.
int compareValues(const QVariant &a, const QVariant &b)
{
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime) {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return QString::compare(a.toString(), b.toString());
}

QVariant eval(const FormulaPtr &n, const EvalContext &ctx, int depth);

// A whole number negated; the one whose negative does not fit a whole number
// becomes a decimal.
QVariant negated(qlonglong x)
{
    // The lowest whole number has no positive counterpart, so -x would overflow; it comes back as
    // the decimal 9223372036854775808.
    return x == std::numeric_limits<qlonglong>::min() ? QVariant(-double(x)) : QVariant(-x);
}

// The text, date and number functions (nothing for the older ones worked out in eval).
std::optional<QVariant> callFunction(const FormulaPtr &n, const EvalContext &ctx, int depth)
{
    const QString &f = n->name;
    QVariantList a;
    for (const FormulaPtr &arg : n->args)
        a.append(eval(arg, ctx, depth));
    // Reading past the given arguments yields an invalid value, which then converts to 0 or an
    // empty text.
    const auto arg = [&](int i) { return i < a.size() ? a[i] : QVariant(); };
    const auto text = [&](int i) { return displayText(arg(i)); };
    const auto whole = [&](int i) { return arg(i).toLongLong(); };
    const auto date = [&](int i) {
        const QVariant &v = arg(i);
        return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    };
    // Limits a length to 0 up to the text's size. Left("abc", 10) gives "abc" and Left("abc", -1)
    // gives an empty text; passed on directly, a negative length would make QString return the
    // whole text.
    const auto clampLen = [](qlonglong n, qsizetype size) { return qsizetype(std::clamp<qlonglong>(n, 0, size)); };
    if (f == u"Left")
        return QVariant(text(0).left(clampLen(whole(1), text(0).size())));
    if (f == u"Right")
        return QVariant(text(0).right(clampLen(whole(1), text(0).size())));
    if (f == u"Mid") {
        // Mid("Parkside", 5, 4) starts at index 4 and gives "side". A start beyond the end is held
        // at the size and gives an empty text.
        const QString s = text(0);
        const qlonglong from = whole(1); // 1 for the first character; 0 and below read as 1
        const qsizetype start = from <= 1 ? 0 : clampLen(from - 1, s.size());
        return QVariant(a.size() > 2 ? s.mid(start, clampLen(whole(2), s.size())) : s.mid(start));
    }
    if (f == u"Length")
        return QVariant(qlonglong(text(0).size()));
    if (f == u"Trim")
        return QVariant(text(0).trimmed());
    if (f == u"ProperCase") {
        QString s = text(0).toLower();
        // A letter is raised when the character before it is neither a letter nor an apostrophe,
        // so "it's mary-ann" becomes "It's Mary-Ann".
        bool start = true;
        for (QChar &c : s) {
            if (start && c.isLetter())
                c = c.toUpper();
            start = !c.isLetter() && c != u'\'';
        }
        return QVariant(s);
    }
    if (f == u"Replace") {
        const QString find = text(1);
        // An empty search text leaves the text unchanged; QString would otherwise match it between
        // the characters and insert the replacement there.
        return QVariant(find.isEmpty() ? text(0) : QString(text(0)).replace(find, text(2)));
    }
    // indexOf counts from 0 and gives -1 for no match, so adding 1 yields 5 for "side" in
    // "Parkside" and 0 when it is not found.
    if (f == u"InStr")
        return QVariant(qlonglong(text(0).indexOf(text(1), 0, Qt::CaseInsensitive) + 1));
    // Text is trimmed and read with '.' as the decimal sign, whatever the system's locale. A
    // missing value gives 0, but an empty text is an error. The result is a decimal even for a
    // whole number.
    if (f == u"ToNumber") {
        bool ok = false;
        const double d = arg(0).toString().trimmed().toDouble(&ok);
        if (!ok && arg(0).isValid() && !isNumber(arg(0)))
            throw FormulaError(n->position, QStringLiteral("\"%1\" is not a number").arg(text(0)));
        return QVariant(isNumber(arg(0)) ? arg(0).toDouble() : d);
    }
    if (f == u"Year" || f == u"Month" || f == u"Day" || f == u"DayOfWeek") {
        const QDate d = date(0);
        if (!d.isValid())
            return QVariant();
        // Qt numbers Monday 1 to Sunday 7. The remainder by 7 plus 1 turns that into Sunday 1,
        // Monday 2 and Saturday 7.
        return QVariant(qlonglong(f == u"Year" ? d.year() : f == u"Month" ? d.month() : f == u"Day" ? d.day()
                                                                                           : d.dayOfWeek() % 7 + 1));
    }
    if (f == u"MonthName" || f == u"WeekdayName") {
        const qlonglong k = whole(0);
        const bool shortName = a.size() > 1 && arg(1).toBool();
        // Names are in English whatever the system's locale. For weekdays the number is turned
        // back into Qt's: 1 gives (1 + 5) % 7 + 1 = 7, Sunday, and 2 gives 1, Monday. Numbers out
        // of range give an empty text.
        const QLocale c(QLocale::English);
        if (f == u"MonthName")
            return QVariant(k >= 1 && k <= 12 ? c.monthName(int(k), shortName ? QLocale::ShortFormat : QLocale::LongFormat)
                                              : QString());
        // 1 Sunday to 7 Saturday
        return QVariant(k >= 1 && k <= 7 ? c.dayName(int((k + 5) % 7 + 1), shortName ? QLocale::ShortFormat : QLocale::LongFormat)
                                         : QString());
    }
    if (f == u"DateAdd" || f == u"DateDiff") {
        // The unit is the first argument of both functions. DateAdd then takes the count and the
        // date, DateDiff the two dates from and to.
        const QString unit = text(0).toLower();
        if (unit != u"d" && unit != u"m" && unit != u"yyyy" && unit != u"ww")
            throw FormulaError(n->position, QStringLiteral("%1 takes the unit \"d\", \"ww\", \"m\" or \"yyyy\"").arg(f));
        if (f == u"DateAdd") {
            const QDate d = date(2);
            const qlonglong k = whole(1);
            // The limit is tested before the count is narrowed to int for months and years, so a
            // huge count gives no value instead of a wrapped one.
            if (!d.isValid() || k < -1000000 || k > 1000000)
                return QVariant();
            // Adding months or years keeps to the end of a shorter month: 31 January 2024 plus one
            // month is 29 February 2024.
            return QVariant(unit == u"d" ? d.addDays(k) : unit == u"ww" ? d.addDays(7 * k)
                            : unit == u"m" ? d.addMonths(int(k)) : d.addYears(int(k)));
        }
        const QDate from = date(1), to = date(2);
        if (!from.isValid() || !to.isValid())
            return QVariant();
        if (unit == u"d")
            return QVariant(qlonglong(from.daysTo(to)));
        // Counts full spans of seven days, rounding towards zero: 13 days are 1 week and -13 days
        // are -1.
        if (unit == u"ww")
            return QVariant(qlonglong(from.daysTo(to) / 7));
        // Months and years count calendar changes and ignore the day, so 31 January to 1 February
        // is 1 month and 31 December to 1 January is 1 year.
        const qlonglong months = qlonglong(to.year() - from.year()) * 12 + (to.month() - from.month());
        return QVariant(unit == u"m" ? months : qlonglong(to.year() - from.year()));
    }
    if (f == u"Date") {
        // Limiting month and day before the narrowing keeps a huge number from wrapping round to a
        // possible one; 4294967297 becomes 99 and not 1. A date that does not exist gives no value
        // here, whereas CDATE throws.
        const QDate d(int(std::clamp<qlonglong>(whole(0), -9999, 9999)), int(std::clamp<qlonglong>(whole(1), 0, 99)),
                      int(std::clamp<qlonglong>(whole(2), 0, 99)));
        return d.isValid() ? QVariant(d) : QVariant();
    }
    if (f == u"Round" || f == u"Truncate") {
        if (!arg(0).isValid() || arg(0).isNull())
            return QVariant();
        // Without a second argument the places are 0; given ones are held between 0 and 10.
        const int places = int(std::clamp<qlonglong>(a.size() > 1 ? whole(1) : 0, 0, 10));
        const double scale = std::pow(10.0, places);
        const double x = arg(0).toDouble() * scale;
        // Halves round away from zero, so Round(-2.5) is -3, while Truncate(-2.7) is -2.
        const double r = (f == u"Round" ? std::round(x) : std::trunc(x)) / scale;
        // With no decimal places the result is a whole number, as long as it is below 1e15 in
        // size. Larger ones stay decimal, which keeps the conversion within range.
        return places == 0 && std::fabs(r) < 1e15 ? QVariant(qlonglong(r)) : QVariant(r);
    }
    if (f == u"Abs") {
        if (!isNumber(arg(0)))
            return QVariant();
        return arg(0).typeId() == QMetaType::Double ? QVariant(std::fabs(arg(0).toDouble()))
               : arg(0).toLongLong() < 0                ? negated(arg(0).toLongLong())
                                                        : QVariant(arg(0).toLongLong());
    }
    // The sign follows the first value: -7 and 3 give -1. A divisor of -1 also takes the floating
    // way, because the lowest whole number % -1 overflows.
    if (f == u"Remainder") {
        if (arg(1).toDouble() == 0)
            throw FormulaError(n->position, QStringLiteral("division by zero"));
        // Whole numbers by integer division; a divisor that does not fit a
        // whole number (text of a huge number) goes the floating way.
        if (arg(0).typeId() != QMetaType::Double && arg(1).typeId() != QMetaType::Double && whole(1) != -1 &&
            whole(1) != 0)
            return QVariant(whole(0) % whole(1));
        return QVariant(std::fmod(arg(0).toDouble(), arg(1).toDouble()));
    }
    // Only a date with a format is handled here. ToText of a number, or with a single argument,
    // goes back to eval.
    if (f == u"ToText" && a.size() == 2 && (arg(0).typeId() == QMetaType::QDate || arg(0).typeId() == QMetaType::QDateTime))
        return QVariant(displayText(arg(0), text(1)));
    return std::nullopt;
}

// Works a tree out to a value. A callback that is not set gives an invalid QVariant, where
// SqlWriter would throw, so a missing field reads as "no value". Children are evaluated only when
// needed for operators, conditions and lists, but callFunction evaluates all its arguments first.
QVariant eval(const FormulaPtr &n, const EvalContext &ctx, int depth)
{
    switch (n->kind) {
    case FormulaNode::Literal: return n->value;
    case FormulaNode::Field: return ctx.field ? ctx.field(n->name, n->field) : QVariant();
    case FormulaNode::FormulaRef:
        if (depth > 16)
            throw FormulaError(n->position, QStringLiteral("the formula {@%1} refers to itself").arg(n->name));
        return ctx.formula ? ctx.formula(n->name) : QVariant();
    case FormulaNode::ParamRef: return ctx.parameter ? ctx.parameter(n->name) : QVariant();
    case FormulaNode::Name:
        if (n->name == u"CurrentDate")
            return ctx.today;
        if (n->name == u"PageNumber")
            return qlonglong(ctx.pageNumber);
        if (n->name == u"TotalPageCount")
            return qlonglong(ctx.totalPageCount);
        // Only True and False are left, as the parser lets no other names through.
        return n->name == u"True";
    case FormulaNode::Unary: {
        const QVariant a = eval(n->args[0], ctx, depth);
        if (n->name == u"not")
            return !a.toBool();
        // A whole number stays whole when negated. Text and decimals go through a decimal.
        return isNumber(a) && a.typeId() != QMetaType::Double ? negated(a.toLongLong()) : QVariant(-a.toDouble());
    }
    case FormulaNode::Binary: {
        const QString &op = n->name;
        // The right side is evaluated only if the left one is true. "{T.N} <> 0 and 10 / {T.N} >
        // 1" therefore does not fail with a division by zero.
        if (op == u"and")
            return eval(n->args[0], ctx, depth).toBool() && eval(n->args[1], ctx, depth).toBool();
        if (op == u"or")
            return eval(n->args[0], ctx, depth).toBool() || eval(n->args[1], ctx, depth).toBool();
        const QVariant a = eval(n->args[0], ctx, depth);
        const QVariant b = eval(n->args[1], ctx, depth);
        if (op == u"=")
            return compareValues(a, b) == 0;
        if (op == u"<>")
            return compareValues(a, b) != 0;
        if (op == u"<")
            return compareValues(a, b) < 0;
        if (op == u">")
            return compareValues(a, b) > 0;
        if (op == u"<=")
            return compareValues(a, b) <= 0;
        if (op == u">=")
            return compareValues(a, b) >= 0;
        if (op == u"startswith")
            return a.toString().startsWith(b.toString());
        if (op == u"like") {
            // Unlike "startswith", this ignores case. The expression is anchored at both ends, so
            // the pattern has to cover the whole text.
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(b.toString()),
                                        QRegularExpression::CaseInsensitiveOption);
            return re.match(a.toString()).hasMatch();
        }
        // "+" adds only when both sides are numbers or the left one is a date; otherwise both are
        // joined as shown text, so "Age " + 12 gives "Age 12" and 3 + "4" gives "34".
        if (op == u"&" || (op == u"+" && !(isNumber(a) && isNumber(b)) && a.typeId() != QMetaType::QDate))
            return displayText(a) + displayText(b);
        if (a.typeId() == QMetaType::QDate && isNumber(b)) {
            // A move of more days than any calendar holds gives no date, as
            // DateAdd does past its own (smaller) limit.
            const qlonglong days = b.toLongLong();
            if (days < -100000000 || days > 100000000)
                return QVariant();
            return a.toDate().addDays(op == u"-" ? -days : days);
        }
        // Whole numbers stay whole unless the result leaves their range; then
        // it is worked out as a decimal.
        const bool whole = a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double;
        // The builtins store the result and return true on overflow, so it is used only when it
        // fits. 9223372036854775807 + 1 takes the decimal way instead.
        qlonglong result = 0;
        if (op == u"+")
            return whole && !__builtin_add_overflow(a.toLongLong(), b.toLongLong(), &result)
                       ? QVariant(result)
                       : QVariant(a.toDouble() + b.toDouble());
        if (op == u"-")
            return whole && !__builtin_sub_overflow(a.toLongLong(), b.toLongLong(), &result)
                       ? QVariant(result)
                       : QVariant(a.toDouble() - b.toDouble());
        if (op == u"*")
            return whole && !__builtin_mul_overflow(a.toLongLong(), b.toLongLong(), &result)
                       ? QVariant(result)
                       : QVariant(a.toDouble() * b.toDouble());
        // Only "/" is left here. Division gives a decimal even for whole numbers: 7 / 2 is 3.5,
        // and 6 / 2 is 3.0, which displayText shows as "3".
        if (b.toDouble() == 0)
            throw FormulaError(n->position, QStringLiteral("division by zero"));
        return a.toDouble() / b.toDouble();
    }
    case FormulaNode::Conditional:
        // Only the chosen branch is worked out, so an error in the other one does not show.
        // Without an else part a false condition gives no value.
        if (eval(n->args[0], ctx, depth).toBool())
            return eval(n->args[1], ctx, depth);
        return n->args.size() > 2 ? eval(n->args[2], ctx, depth) : QVariant();
    case FormulaNode::Call: {
        // Handled ahead of callFunction because it reads the literal nodes themselves and not
        // their evaluated values.
        if (n->name == u"CDATE")
            return SqlWriter::literalDate(n);
        if (auto v = callFunction(n, ctx, depth))
            return *v;
        // What remains takes at least one argument, so args[0] exists. The arguments were already
        // evaluated once inside callFunction and are evaluated again here.
        const QVariant a = eval(n->args[0], ctx, depth);
        if (n->name == u"UpperCase")
            return displayText(a).toUpper();
        if (n->name == u"LowerCase")
            return displayText(a).toLower();
        if (n->name == u"IsNull")
            return !a.isValid() || a.isNull();
        // chr(code): the character of that code (13 breaks a line).
        if (n->name == u"chr") {
            const qlonglong code = a.toLongLong();
            const char32_t c = char32_t(code);
            // The test is on the full number and not on the narrowed c, so 4294967361 gives an
            // empty text although its low 32 bits are 65. 0x10FFFF is the last Unicode code point.
            return code > 0 && code < 0x110000 ? QString::fromUcs4(&c, 1) : QString();
        }
        // ToText(value[, decimals[, thousands separator]])
        if (n->args.size() >= 2 && isNumber(a)) {
            const int decimals = std::clamp(int(eval(n->args[1], ctx, depth).toLongLong()), 0, 10);
            QString text = QString::number(a.toDouble(), 'f', decimals);
            if (n->args.size() == 3) {
                const QString separator = displayText(eval(n->args[2], ctx, depth));
                if (!separator.isEmpty()) {
                    const int sign = text.startsWith(u'-') ? 1 : 0;
                    int end = int(text.indexOf(u'.'));
                    if (end < 0)
                        end = int(text.size());
                    // Works from right to left, so the places still to come do not shift. For
                    // "1234567.89" the decimal point is at 7 and separators go in at 4 and then 1,
                    // giving "1,234,567.89". Stopping at the sign keeps "-123" from becoming
                    // "-,123".
                    for (int i = end - 3; i > sign; i -= 3)
                        text.insert(i, separator);
                }
            }
            return text;
        }
        return displayText(a);
    }
    case FormulaNode::InList: {
        const QVariant a = eval(n->args[0], ctx, depth);
        for (int i = 1; i < n->args.size(); ++i)
            if (compareValues(a, eval(n->args[i], ctx, depth)) == 0)
                return true;
        return false;
    }
    case FormulaNode::InRange: {
        const QVariant a = eval(n->args[0], ctx, depth);
        // Both ends belong to the range, as with BETWEEN in the SQL form.
        return compareValues(a, eval(n->args[1], ctx, depth)) >= 0 && compareValues(a, eval(n->args[2], ctx, depth)) <= 0;
    }
    case FormulaNode::InNamedRange: {
        const QDate d = eval(n->args[0], ctx, depth).toDate();
        QDate from, to;
        namedDateRange(n->name, ctx.today, &from, &to);
        // A missing date lies in no range, and an invalid end puts no limit on that side.
        return d.isValid() && (!from.isValid() || d >= from) && (!to.isValid() || d <= to);
    }
    }
    return {};
}

} // namespace

// The names the parser accepts, with the least and greatest number of arguments. A new entry also
// needs its code in callFunction or eval, because an unhandled name would just show its first
// argument, and in SqlWriter::call if selection formulas are to use it.
const QList<FunctionInfo> &formulaFunctions()
{
    static const QList<FunctionInfo> all{
        {"CDATE", 3, 3},     {"Date", 3, 3},       {"UpperCase", 1, 1}, {"LowerCase", 1, 1}, {"IsNull", 1, 1},
        {"ToText", 1, 3},    {"chr", 1, 1},        {"Left", 2, 2},      {"Right", 2, 2},     {"Mid", 2, 3},
        {"Length", 1, 1},    {"Trim", 1, 1},       {"ProperCase", 1, 1}, {"Replace", 3, 3},  {"InStr", 2, 2},
        {"ToNumber", 1, 1},  {"Year", 1, 1},       {"Month", 1, 1},     {"Day", 1, 1},       {"DayOfWeek", 1, 1},
        {"MonthName", 1, 2}, {"WeekdayName", 1, 2}, {"DateAdd", 3, 3},  {"DateDiff", 3, 3},  {"Round", 1, 2},
        {"Truncate", 1, 2},  {"Abs", 1, 1},        {"Remainder", 2, 2},
    };
    return all;
}

// All tokens are cut before parsing starts, so an unclosed quote late in the text is reported
// ahead of a grammar error near the start.
FormulaPtr parseFormula(const QString &text)
{
    Parser p(Lexer(text).run());
    return p.run();
}

// Both ends are cleared first, and one left invalid means the range is open on that side.
// Next30Days covers 31 days, today and the 30 after it, while Last7Days counts today as one of its
// seven. For LastFullWeek on Wednesday 13 March 2024, three days have passed since Sunday, so it
// ends on Saturday 9 March and starts on Sunday 3 March. Returns false for an unknown name.
bool namedDateRange(const QString &name, const QDate &today, QDate *from, QDate *to)
{
    *from = QDate();
    *to = QDate();
    const QString n = canonicalRange(name);
    if (n == u"Next30Days") {
        *from = today;
        *to = today.addDays(30);
    } else if (n == u"AllDatesToYesterday")
        *to = today.addDays(-1);
    else if (n == u"AllDatesToToday")
        *to = today;
    else if (n == u"AllDatesFromToday")
        *from = today;
    else if (n == u"AllDatesFromTomorrow")
        *from = today.addDays(1);
    else if (n == u"Calendar1stHalf") {
        *from = QDate(today.year(), 1, 1);
        *to = QDate(today.year(), 6, 30);
    } else if (n == u"Calendar2ndHalf") {
        *from = QDate(today.year(), 7, 1);
        *to = QDate(today.year(), 12, 31);
    } else if (n == u"Last7Days") {
        *from = today.addDays(-6);
        *to = today;
    } else if (n == u"LastFullMonth") {
        // Both ends are taken from the first of this month, so month lengths need no care: from 15
        // March 2024 it gives 1 to 29 February.
        const QDate first(today.year(), today.month(), 1);
        *from = first.addMonths(-1);
        *to = first.addDays(-1);
    } else if (n == u"LastFullWeek") {
        // Sunday to Saturday of the week before this one
        const int sinceSunday = today.dayOfWeek() % 7;
        *to = today.addDays(-sinceSunday - 1);
        *from = to->addDays(-6);
    } else
        return false;
    return true;
}

// A blank formula gives an empty condition instead of the parser's error. Otherwise the tree as a
// whole has to be a condition, and the values in params match the '?' marks from left to right.
SqlCondition selectionToSql(const QString &formula, const SqlContext &context)
{
    if (formula.trimmed().isEmpty())
        return {};
    const FormulaPtr tree = parseFormula(formula);
    SqlWriter w(context);
    const auto out = w.condition(tree);
    return {out.sql, w.params};
}

// The tree must not be null, as eval reads its kind at once. FormulaError comes through to the
// caller, for example on a division by zero.
QVariant evaluate(const FormulaPtr &formula, const EvalContext &context)
{
    return eval(formula, context, 0);
}

// Adds to the list without clearing it and keeps duplicates, in the order of the tree. Fields used
// inside a referenced formula are not found here; collectFormulaRefs gives the names needed to
// look into those.
void collectFields(const FormulaPtr &formula, QList<QPair<QString, QString>> &fields)
{
    if (!formula)
        return;
    if (formula->kind == FormulaNode::Field)
        fields.append({formula->name, formula->field});
    for (const FormulaPtr &a : formula->args)
        collectFields(a, fields);
}

void collectFormulaRefs(const FormulaPtr &formula, QStringList &names)
{
    if (!formula)
        return;
    if (formula->kind == FormulaNode::FormulaRef)
        names.append(formula->name);
    for (const FormulaPtr &a : formula->args)
        collectFormulaRefs(a, names);
}

int compareReportValues(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    // Missing values sort before all others and equal each other. Without this step a missing
    // number would be compared as an empty text.
    if (an || bn)
        return int(bn) - int(an) == 0 ? 0 : (an ? -1 : 1);
    return compareValues(a, b);
}

QString displayText(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : format);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(format.isEmpty() ? QStringLiteral("dd/MM/yyyy hh:mm") : format);
    case QMetaType::QTime:
        return value.toTime().toString(format.isEmpty() ? QStringLiteral("hh:mm") : format);
    case QMetaType::Double:
    case QMetaType::Float: {
        if (!format.isEmpty()) {
            const int dot = format.indexOf(u'.');
            // Only the count of characters after the dot matters: "0.00" gives two decimals and
            // "0" gives none.
            return QString::number(value.toDouble(), 'f', dot < 0 ? 0 : int(format.size() - dot - 1));
        }
        const double d = value.toDouble();
        // Decimals without a fraction are shown as whole numbers, so 3.0 reads "3". The limit of
        // 1e15 keeps the conversion within range; beyond it the 15-digit form below takes over,
        // which also shows 0.1 + 0.2 as "0.3".
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qlonglong(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return {};
    default:
        // Whole numbers take the format in the same way as decimals, so 5 with "0.00" gives
        // "5.00". For text a format has no effect.
        if (!format.isEmpty() && isNumber(value)) {
            const int dot = format.indexOf(u'.');
            return QString::number(value.toDouble(), 'f', dot < 0 ? 0 : int(format.size() - dot - 1));
        }
        return value.toString();
    }
}

} // namespace pennant::report
