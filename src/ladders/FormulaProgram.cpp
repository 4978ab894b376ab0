/*
 * Compiles formula texts and evaluates them against a list of variables. compileData trims the
 * text, has bracketArguments wrap the arguments of calls, and lets Parser build a node tree; a
 * tree of pure arithmetic is also flattened into steps. evaluate first tries those steps on
 * doubles and falls back to FormulaEvaluation, which walks the tree and reports errors.
 * Assignments and eval run further formulas on copies of the variables, sharing one RunState so
 * that the limits on work and depth hold for the whole run. Compile errors are stored in the
 * compiled data and come out on evaluation.
 */
#include "ladders/FormulaProgram.h"

#include "ladders/FormulaDateTime.h"
#include "ladders/FormulaVariables.h"

#include <QCollator>
#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <climits>
#include <limits>
#include <cmath>
#include <numbers>

namespace pennant {

namespace {

// Messages, word for word as users of the formulas know them.
const QString GeneralError = QStringLiteral("invalid formule");
const QString InvalidFormula = QStringLiteral("Invalid formula (..)");
const QString ConvertError = QStringLiteral("Error, convert to numeric value:");
const QString UnknownVariable = QStringLiteral("Unknown variable:");
const QString NotEnoughParams = QStringLiteral("Not enough params");
const QString NoParams = QStringLiteral("Error, not enough params");
const QString InvalidInSet = QStringLiteral("Invalid parameter for operation in [..]");
const QString WrongNumber = QStringLiteral("Wrong number in ");
const QString StringEnd = QStringLiteral("String value end error");
const QString InvalidSet = QStringLiteral("Invalid set parameter [..]");
const QString InvalidFunction = QStringLiteral("Invalid function ");
const QString OperandExpected = QStringLiteral("? operand ");
const QString InvalidValues = QStringLiteral("Invalid values");
const QString InvalidExpression = QStringLiteral("Invalid expression");
const QString InternalParams = QStringLiteral("Internal error, function with params");
const QString InternalCode = QStringLiteral("Internal error oper code ");
// Limits of this implementation
const QString NestedTooDeeply = QStringLiteral("Formula nested too deeply");
// Raised by spend() and eval() when the work counted in RunState passes MaxWork.
const QString TooComplex = QStringLiteral("Formula too complex");
const QString FormulaTooLong = QStringLiteral("Formula too long");
const QString TextTooLong = QStringLiteral("Text too long");

// Token and node codes. Operators and functions keep the numbers the language
// has always used (they appear in "Internal error oper code" messages).
enum Code : int {
    End = 0,
    Open = 1,
    Close = 2,
    Plus = 3,
    Minus = 4,
    Times = 5,
    Divide = 6,
    Number = 7,
    String = 8,
    Name = 9,
    Negate = 10,
    Power = 31,
    Eval = 42,
    Copy = 60,
    BaseNum = 72,
    Div = 200,
    Mod = 201,
    Concat = 202,
    In = 203,
    And = 210,
    Or = 211,
    Equal = 220,
    Less = 221,
    LessEqual = 222,
    Greater = 223,
    GreaterEqual = 224,
    NotEqual = 225,
    Like = 230,
    Wildcard = 231,
    Comma = 250,
    Semicolon = 251,
    // nodes only
    SetLiteral = 300,
    // The scanner delivers sets and assignments as tokens of kind Name; leaf() turns them into
    // these two codes by the setLiteral and assignment members.
    Assignment = 301,
};

// The name includes the opening bracket and is in lower case, the form in which functionCode()
// looks it up.
struct FunctionName
{
    const char16_t *name;
    int code;
};

const FunctionName Functions[] = {
    {u"cos(", 11}, {u"sin(", 12}, {u"tg(", 13}, {u"ctg(", 14}, {u"abs(", 15}, {u"sign(", 16},
    {u"sqrt(", 17}, {u"ln(", 18}, {u"exp(", 19}, {u"arcsin(", 20}, {u"arccos(", 21}, {u"arctg(", 22},
    {u"arcctg(", 23}, {u"sh(", 24}, {u"ch(", 25}, {u"th(", 26}, {u"cth(", 27}, {u"heaviside(", 28},
    {u"h(", 28}, {u"existvar(", 29}, {u"freevar(", 30}, {u"lastday(", 32}, {u"frac(", 33},
    {u"trunc(", 34}, {u"length(", 35}, {u"trimleft(", 38}, {u"trimright(", 39}, {u"trim(", 41},
    {u"eval(", 42}, {u"char(", 43}, {u"ascii(", 44}, {u"upper(", 45}, {u"lower(", 46}, {u"not(", 47},
    {u"weekday(", 48}, {u"month(", 49}, {u"year(", 50}, {u"day(", 51}, {u"hour(", 52},
    {u"minute(", 53}, {u"sec(", 54}, {u"strtostamp(", 55}, {u"stamptodatestr(", 56},
    {u"stamptotimestr(", 57}, {u"stamptostr(", 58}, {u"copy(", 60}, {u"copyto(", 61}, {u"pos(", 62},
    {u"delete(", 63}, {u"replace(", 64}, {u"maxval(", 65}, {u"minval(", 66}, {u"sumval(", 67},
    {u"avgval(", 68}, {u"iff(", 69}, {u"insert(", 70}, {u"numbase(", 71}, {u"basenum(", 72},
    {u"string(", 196}, {u"numeric(", 197}, {u"logic(", 198},
};

// Expects a lower-case name with its "(" and gives 0 for an unknown one. The table is built on the
// first call and shared from then on.
int functionCode(const QString &lowerName)
{
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        for (const FunctionName &f : Functions)
            t.insert(QString::fromUtf16(f.name), f.code);
        return t;
    }();
    return table.value(lowerName, 0);
}

// 31 lies inside the range of functions but is the "^" operator, which the parser treats on its
// own.
bool isFunction(int code)
{
    return (code >= 11 && code <= 72 && code != Power) || (code >= 196 && code <= 198);
}

// Relies on the functions with several arguments forming the unbroken run 60 to 72; a new one
// outside it would be evaluated with a single argument.
bool takesArgumentList(int code)
{
    return code >= Copy && code <= BaseNum;
}

// The fewest arguments a function with an argument list accepts.
int minimumArguments(int code)
{
    // 64, 69 and 70 are replace, iff and insert, which cannot do without their third argument.
    // call() handles 65 to 68 itself before it asks here.
    switch (code) {
    case 64: case 69: case 70: return 3;
    case 65: case 66: case 67: case 68: return 1;
    default: return 2;
    }
}

// What an operation makes of its result: 1 number, 2 text, 0 not decided by it.
int kindOfCode(int code)
{
    if ((code >= 3 && code <= 6) || (code >= 10 && code <= 35) || code == 44 || (code >= 47 && code <= 55)
        || code == 62 || (code >= 65 && code <= 68) || code == 72 || code == 197 || code == 198 || code == Div
        || code == Mod || code == In || code == And || code == Or || (code >= Equal && code <= NotEqual))
        return 1;
    if (code == 38 || code == 39 || code == 41 || code == 43 || code == 45 || code == 46 || (code >= 56 && code <= 58)
        || code == 60 || code == 61 || code == 64 || (code >= 69 && code <= 71) || code == 196 || code == Concat)
        return 2;
    // Literals, names, assignments, eval, like, wildcard, "," and ";" end here. rootKind() then
    // takes the kind from the value last read or from the formula's default.
    return 0;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Letters are those of ASCII and the underscore; other alphabets end the expression in next().
bool isLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

// A point may stand inside a name but cannot begin one, since next() asks isLetter() for the first
// character.
bool isNameChar(QChar c)
{
    return isLetter(c) || isDigit(c) || c == u'.';
}

// A literal becomes a plain number just when its text is the one toText() would write. "1.50"
// reads as 1.5 but would be written "1.5", so its own spelling is handed over beside the number.
FormulaValue constantOf(const QString &text)
{
    const auto number = FormulaNumber::parse(text);
    if (number && FormulaNumber::toText(*number) == text)
        return FormulaValue::fromNumber(*number);
    return FormulaValue::fromReadText(text, number);
}

} // namespace

// The compiled form of one formula. It is filled during compilation and shared as const
// afterwards, so several programs and runs can use it. Nodes, constants, names and assignments
// refer to each other by index, with -1 for none.
struct FormulaProgram::Data
{
    struct Node
    {
        int code = 0;
        int a = -1;    // left operand, or the argument of a function
        int b = -1;    // right operand
        int aux = -1;  // constant, variable or assignment number
        int height = 1;
        // Arithmetic over numbers and variables only: evaluated on doubles
        // (see Arithmetic below); size counts its nodes.
        bool arithmetic = false;
        // Charged in one go when the subtree is evaluated as arithmetic, so the fast route costs
        // work as well.
        int size = 1;
        double value = 0; // a literal read as a number, NaN when it is not one
    };
    struct Assign
    {
        QString name;
        QString text;
        // Null when the nesting limit is reached; inner() compiles the text at run time if it gets
        // that far.
        std::shared_ptr<const Data> program; // compiled text, when not nested too deeply
    };

    // A formula that is arithmetic over numbers and variables alone, flattened
    // into steps (see runFlat below): evaluating it reads each variable by its
    // place and allocates nothing. The value being worked on is kept apart
    // from the stack, and an operation whose right operand is a variable or a
    // constant reads it itself, so "a*6+b" is three steps: load a, times the
    // constant 6, plus the variable b.
    enum StepCode : quint8 { Load, Negated, Add, Subtract, Multiply, Quotient, Raise };
    enum Operand : quint8 { FromStack, FromVariable, FromConstant };
    // Gives a distinct number per combination, as left and from are 0 to 2: Multiply with a
    // variable on the left and a constant on the right is 4*9 + 1*3 + 2 = 41. The largest is 62,
    // so it fits a byte. Being constexpr, it can serve as a case label in runFlat.
    static constexpr quint8 operation(StepCode code, Operand left, Operand from)
    {
        return quint8(code * 9 + left * 3 + from);
    }
    struct Step
    {
        quint8 operation = 0;     // operation(code, left, from)
        StepCode code = Load;
        // Where the left operand comes from: FromStack for the value worked
        // on, else a leaf read by the step itself (the value worked on then
        // goes onto the stack first), so that "a*6" is one step.
        Operand left = FromStack;
        Operand from = FromStack; // where the loaded value or the right operand comes from
        bool normalise = true;    // every step but the last is normalised as an operand
        int index = -1;           // the variable's number
        int leftIndex = -1;       // the left variable's number
        double value = 0;         // the constant
        double leftValue = 0;     // the left constant
    };

    QString formula;
    // The text the parser reads: trailing blanks and semicolons removed, brackets put around
    // arguments. The parser keeps a reference to it, so it must be set before the parser is made
    // and left alone while it runs.
    QString scanned;
    // Empty unless the whole formula is arithmetic; evaluate() takes that as the sign to walk the
    // tree.
    std::vector<Step> flat;
    int flatDepth = 0;     // the most values the flat steps put on the stack
    std::vector<Node> nodes;
    std::vector<FormulaValue> constants;
    // Distinct names as spelled. A Name node holds its position here, and the program's places run
    // parallel to this list.
    std::vector<QString> names;
    std::vector<Assign> assignments;
    // Stays -1 when compilation failed, also where no message was set.
    int root = -1;
    // The kind used when the root does not decide it: 2 (text) if the formula contains a double
    // quote, else 1 (number).
    int kind = 1;
    QString error;
};

// Counters for one outermost evaluation. Inner formulas receive the same object, so splitting work
// over assignments or eval does not get more of it.
struct FormulaProgram::RunState
{
    int depth = 0;
    int nesting = 0;
    long long work = 0;
    std::optional<QDateTime> clock;

    // The clock is read at the first request and then held, so the inner formulas of one run see
    // the same moment.
    const QDateTime &now()
    {
        if (!clock)
            clock = QDateTime::currentDateTime();
        return *clock;
    }
};

namespace {

using Data = FormulaProgram::Data;

// Declared ahead because the parser compiles the text of assignments through it, while it in turn
// creates a parser.
std::shared_ptr<const Data> compileData(const QString &formula, int nesting);

// Scanner and recursive-descent parser. Everything binds to the left; the
// term level holds "*", "/" and every operator from "div" on, all equally, so
// 1+3>2 is 1+(3>2). The first error stops the compilation.
class Parser
{
public:
    Parser(Data &data, int nesting)
        : d(data), s(data.scanned), nesting(nesting)
    {
    }

    void run()
    {
        try {
            next();
            const int root = expression();
            // Brackets that do not pair leave the root at -1 with no message, as in "(1+2" with
            // balance 1 and "1+2)" with balance -1. Evaluation then reports InvalidFormula.
            if (balance == 0)
                d.root = root;
        } catch (const Stop &) {
            d.root = -1;
        }
    }

private:
    struct Stop
    {
    };

    // Keeps the first message and unwinds the whole descent to run(), so callers need no checks
    // after a failed step.
    [[noreturn]] void fail(const QString &message)
    {
        if (d.error.isEmpty())
            d.error = message.isEmpty() ? GeneralError : message;
        throw Stop{};
    }

    // Past the end this gives a null character, which matches none of the characters looked for,
    // so the scanner can look ahead without checking bounds.
    QChar at(qsizetype i) const { return i < s.size() ? s[i] : QChar(); }

    void next()
    {
        prevKind = kind;
        text.clear();
        assignment = -1;
        setLiteral = false;
        while (pos < s.size()) {
            const char16_t c = s[pos].unicode();
            // Control characters up to carriage return and curly braces count as blanks between
            // tokens.
            if (c <= 13 || c == u' ' || c == u'{' || c == u'}')
                ++pos;
            else
                break;
        }
        if (pos >= s.size()) {
            kind = End;
            return;
        }
        const QChar c = s[pos];
        switch (c.unicode()) {
        case u'(': kind = Open; ++pos; return;
        case u')': kind = Close; ++pos; return;
        case u'+': kind = Plus; ++pos; return;
        case u'*': kind = Times; ++pos; return;
        case u'/': kind = Divide; ++pos; return;
        case u'^': kind = Power; ++pos; return;
        case u',': kind = Comma; ++pos; return;
        case u';': kind = Semicolon; ++pos; return;
        case u'=': kind = Equal; ++pos; return;
        case u'-':
            // a minus at the start or after "(" joins the number that follows
            if ((prevKind == End || prevKind == Open) && isDigit(at(pos + 1))) {
                // The sign then belongs to the literal and binds tighter than "^": "-2^2" is
                // (-2)^2 = 4, while "-a^2" with a = 2 negates the power and gives -4. In "3-2" the
                // previous token is a number, so the minus stays an operator.
                scanNumber();
                return;
            }
            kind = Minus;
            ++pos;
            return;
        case u'|':
            kind = Concat;
            pos += at(pos + 1) == u'|' ? 2 : 1;
            return;
        case u'<':
            ++pos;
            if (at(pos) == u'=') {
                kind = LessEqual;
                ++pos;
            } else if (at(pos) == u'>') {
                kind = NotEqual;
                ++pos;
            } else {
                kind = Less;
            }
            return;
        case u'>':
            ++pos;
            if (at(pos) == u'=') {
                kind = GreaterEqual;
                ++pos;
            } else {
                kind = Greater;
            }
            return;
        case u'"': scanString(); return;
        case u'[': scanSet(); return;
        case u'\'': fail(GeneralError);
        default: break;
        }
        if (isDigit(c)) {
            scanNumber();
            return;
        }
        if (isLetter(c)) {
            scanName();
            return;
        }
        // The position is not moved on, so later calls meet the same character and give End again.
        kind = End; // any other character ends the expression being read
    }

    void scanNumber()
    {
        const qsizetype start = pos;
        if (s[pos] == u'-')
            ++pos;
        while (isDigit(at(pos)))
            ++pos;
        if (at(pos) == u'.') {
            ++pos;
            // A point must be followed by a digit, so "5." is an error and not the number 5. The
            // message carries the whole scanned text.
            if (!isDigit(at(pos)))
                fail(WrongNumber + s);
            while (isDigit(at(pos)))
                ++pos;
        }
        if (at(pos) == u'e' || at(pos) == u'E') {
            ++pos;
            if (at(pos) == u'+' || at(pos) == u'-')
                ++pos;
            if (!isDigit(at(pos)))
                fail(WrongNumber + s);
            while (isDigit(at(pos)))
                ++pos;
        }
        kind = Number;
        text = s.mid(start, pos - start);
    }

    void scanString()
    {
        ++pos;
        for (;;) {
            if (pos >= s.size())
                fail(StringEnd);
            if (s[pos] == u'"') {
                // A doubled quote stands for one quote in the text: "a""b" reads as a"b.
                if (at(pos + 1) == u'"') {
                    text.append(u'"');
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            text.append(s[pos++]);
        }
        kind = String;
    }

    // A set runs from "[" to the first "] " after it, else the first "]; ",
    // else to the end of the formula when that is "]"; the character after the
    // "]" goes with it.
    void scanSet()
    {
        // The two closing forms are tried in this order over the rest of the formula, so an
        // earlier "];" gives way to a later "] ".
        qsizetype end = findAfter(u"] ", blankEnd);
        if (end < 0)
            end = findAfter(u"];", semicolonEnd);
        if (end >= 0) {
            text = s.mid(pos, end - pos + 1);
            pos = end + 2;
        } else if (s.endsWith(u']')) {
            text = s.mid(pos);
            pos = s.size();
        } else {
            fail(InvalidSet);
        }
        // A set passes as a Name so that factor() accepts it as an operand; the flag tells leaf()
        // what it really is.
        kind = Name;
        setLiteral = true;
    }

    // Position of the next occurrence of what at or after pos; the last answer
    // is kept, so many sets cost one pass over the text.
    qsizetype findAfter(QStringView what, qsizetype &cache)
    {
        // -2 means not searched yet and -1 that nothing was found, which stays true because pos
        // only moves forward. A remembered position at or after pos is still the next one.
        if (cache == -1 || (cache >= 0 && cache >= pos))
            return cache;
        cache = s.indexOf(what, pos);
        return cache;
    }

    void scanName()
    {
        const qsizetype start = pos;
        while (pos < s.size() && isNameChar(s[pos]))
            ++pos;
        const QString name = s.mid(start, pos - start);
        if (at(pos) == u'(') {
            // The bracket must follow the name directly. With a blank between them, "abs (x)" is a
            // variable followed by a bracket, which expression() rejects.
            const int code = functionCode(name.toLower() + u'(');
            if (code == 0)
                fail(InvalidFunction + name + QStringLiteral("(...)"));
            // The "(" is left unread, so the next token is Open and factor() counts it in the
            // balance like other brackets.
            kind = code;
            text = name + u'(';
            return;
        }
        if (at(pos) == u':' && at(pos + 1) == u'=') {
            // name:=text up to the next ";" outside quotes
            qsizetype end = pos + 2;
            // A ";" inside quotes belongs to the assigned text. A doubled quote flips the flag
            // twice and so changes nothing.
            bool quoted = false;
            for (; end < s.size(); ++end) {
                if (s[end] == u'"')
                    quoted = !quoted;
                else if (s[end] == u';' && !quoted)
                    break;
            }
            Data::Assign assign;
            assign.name = name;
            assign.text = s.mid(pos + 2, end - pos - 2);
            // Compiled ahead so that repeated runs need not compile it again. The nesting count
            // stops assignments within assignments from recursing without end.
            if (nesting + 1 < FormulaProgram::MaxInnerFormulas)
                assign.program = compileData(assign.text, nesting + 1);
            d.assignments.push_back(std::move(assign));
            assignment = int(d.assignments.size()) - 1;
            // Stands on the ";" or at the end, so the operator after the assignment is scanned as
            // the next token.
            pos = end;
            kind = Name;
            text = QStringLiteral("@@") + name;
            return;
        }
        const QString lower = name.toLower();
        if (lower == u"and")
            kind = And;
        else if (lower == u"or")
            kind = Or;
        else if (lower == u"div")
            kind = Div;
        else if (lower == u"mod")
            kind = Mod;
        else if (lower == u"in")
            kind = In;
        else if (lower == u"like")
            kind = Like;
        else if (lower == u"wildcard")
            kind = Wildcard;
        else
            kind = Name;
        // Word operators are matched without case, but a variable keeps its spelling for the
        // lookup.
        text = name;
    }

    // Adds a node and returns its index. Operands exist before their operator, so an index refers
    // to an earlier node and the tree cannot loop.
    int make(int code, int a, int b, int aux = -1)
    {
        int height = 0;
        if (a >= 0)
            height = d.nodes[size_t(a)].height;
        if (b >= 0)
            height = std::max(height, d.nodes[size_t(b)].height);
        // The walks over the tree recurse once per level, so this limit also bounds their use of
        // the call stack.
        if (height + 1 > FormulaProgram::MaxTreeHeight)
            fail(NestedTooDeeply);
        Data::Node node{code, a, b, aux, height + 1};
        // NaN marks a literal that is not a number. A quoted text that reads as one, such as "5",
        // gets its value as well.
        if (code == Number || code == String)
            node.value = d.constants[size_t(aux)].number().value_or(std::numeric_limits<double>::quiet_NaN());
        // Tells whether an operand can be worked on as a double: a variable, whose value is
        // checked at run time, a literal that reads as a number, or a subtree that is itself
        // arithmetic.
        const auto plain = [&](int child) {
            if (child < 0)
                return false;
            const Data::Node &c = d.nodes[size_t(child)];
            if (c.code == Name)
                return true;
            if (c.code == Number || c.code == String)
                return d.constants[size_t(c.aux)].number().has_value();
            return c.arithmetic;
        };
        if (code == Plus || code == Minus || code == Times || code == Divide || code == Power)
            node.arithmetic = plain(a) && plain(b);
        else if (code == Negate)
            node.arithmetic = plain(a);
        if (node.arithmetic)
            node.size = 1 + d.nodes[size_t(a)].size + (b >= 0 ? d.nodes[size_t(b)].size : 0);
        d.nodes.push_back(node);
        return int(d.nodes.size()) - 1;
    }

    int leaf()
    {
        if (kind == Number || kind == String) {
            d.constants.push_back(constantOf(text));
            return make(kind, -1, -1, int(d.constants.size()) - 1);
        }
        if (setLiteral) {
            d.constants.push_back(constantOf(FormulaValue::trimmed(text)));
            return make(SetLiteral, -1, -1, int(d.constants.size()) - 1);
        }
        if (assignment >= 0)
            return make(Assignment, -1, -1, assignment);
        // A name used several times gets one entry, so it is looked up once per binding.
        auto found = std::find(d.names.begin(), d.names.end(), text);
        if (found == d.names.end()) {
            d.names.push_back(text);
            found = d.names.end() - 1;
        }
        return make(Name, -1, -1, int(found - d.names.begin()));
    }

    // expression: term { ("+" | "-") term }, ending at the end or at ")"
    int expression()
    {
        // The outermost expression has no bracket of its own, hence the one extra level.
        if (++depth > FormulaProgram::MaxBracketDepth + 1)
            fail(NestedTooDeeply);
        int node = term();
        for (;;) {
            if (kind == Plus || kind == Minus) {
                const int op = kind;
                next();
                node = make(op, node, term());
            } else if (kind == End) {
                break;
            } else if (kind == Close) {
                // The expression takes its own closing bracket, matching the count that factor()
                // raised for the opening one.
                --balance;
                next();
                break;
            } else {
                fail(InvalidExpression);
            }
        }
        --depth;
        return node;
    }

    // term: [sign] factor { operator factor }, the sign applying to the whole term
    int term()
    {
        bool negate = false;
        // A sign is taken at the start of a term alone, so "a--b" adds b, while "a*-b" fails with
        // OperandExpected.
        if ((kind == Minus || kind == Plus)
            && (prevKind == End || prevKind == Open || prevKind == Plus || prevKind == Minus)) {
            negate = kind == Minus;
            next();
        }
        int node = factor();
        // Comparisons, "," and ";" sit at this level too. "x:=5;x+1" is therefore (x:=5;x)+1 and
        // gives 6. It is also why arguments must be bracketed first: a bare "a+1,b" would group as
        // a+(1,b).
        while (kind == Times || kind == Divide || (kind >= Div && kind <= 255)) {
            const int op = kind;
            next();
            node = make(op, node, factor());
        }
        // The sign is applied after the whole product is built, so "-a*b" is -(a*b).
        return negate ? make(Negate, node, -1) : node;
    }

    // factor: "(" expression | literal | name | function "(" expression, then any "^" operand
    int factor()
    {
        int node = -1;
        if (kind == Open) {
            ++balance;
            next();
            node = expression();
        } else if (kind == Number || kind == String || kind == Name) {
            // leaf() uses the text of the current token, which next() clears, so the two calls
            // cannot change places.
            node = leaf();
            next();
        } else if (isFunction(kind)) {
            const int code = kind;
            next();
            if (kind != Open)
                fail(GeneralError);
            ++balance;
            next();
            // For other functions an empty pair of brackets runs into expression() and fails there
            // with OperandExpected.
            if (kind == Close && takesArgumentList(code)) {
                // an empty argument list: the call reports the missing arguments
                --balance;
                next();
                node = make(code, -1, -1);
            } else {
                node = make(code, expression(), -1);
            }
        } else {
            fail(OperandExpected);
        }
        // Powers group from the left: 2^3^2 is (2^3)^2 = 64.
        while (kind == Power) {
            next();
            int exponent;
            // The brackets of an exponent hold one literal or name: "a^(-2)" works because the
            // minus after "(" joins the number, but "a^(b+1)" fails. They open and close right
            // here, so the balance is not touched.
            if (kind == Open) {
                next();
                exponent = powerOperand();
                next();
                if (kind != Close)
                    fail(GeneralError);
                next();
            } else {
                exponent = powerOperand();
                next();
            }
            node = make(Power, node, exponent);
        }
        return node;
    }

    // Leaves the operand's token current; the caller moves on.
    int powerOperand()
    {
        if (kind != Number && kind != String && kind != Name)
            fail(InvalidValues);
        return leaf();
    }

    Data &d;
    const QString &s;
    const int nesting;
    qsizetype pos = 0;
    int prevKind = End;
    int kind = End;
    QString text;
    // Index of the assignment the current token stands for, or -1; next() resets it.
    int assignment = -1;
    bool setLiteral = false;
    int balance = 0;
    int depth = 0;
    // Remembered answers of findAfter(), one for each way a set can end.
    qsizetype blankEnd = -2;
    qsizetype semicolonEnd = -2;
};

// The arithmetic tree under the root as steps in evaluation order (operands
// first), each operation's result normalised as an operand except the
// root's. The tree's height is bounded, and so is the stack.
void flatten(Data &d)
{
    struct Walk
    {
        Data &d;
        int depth = 0;
        int deepest = 0;
        // a leaf's operand: a variable or a constant that reads as a number
        bool leaf(const Data::Node &n, Data::Step &step) const
        {
            if (n.code == Name) {
                step.from = Data::FromVariable;
                step.index = n.aux;
                return true;
            }
            // Children of an arithmetic node are variables, readable literals or arithmetic
            // themselves, so what is neither a name nor arithmetic must be a literal with a usable
            // value.
            if (!n.arithmetic) {
                step.from = Data::FromConstant;
                step.value = n.value;
                return true;
            }
            return false;
        }
        // steps that leave the node's value as the one worked on
        void node(int index)
        {
            const Data::Node &n = d.nodes[size_t(index)];
            Data::Step step;
            if (leaf(n, step)) {
                // the value worked on so far goes onto the stack
                step.code = Data::Load;
                // A load pushes even when nothing has been worked on yet, because runFlat starts
                // with a 0 in hand. That push needs room too.
                deepest = std::max(deepest, ++depth);
                d.flat.push_back(step);
                return;
            }
            Data::Step left;
            // Negate has no right operand, so it is kept away from the lookup of n.b.
            const bool leafs = n.code != Negate && leaf(d.nodes[size_t(n.a)], left)
                               && leaf(d.nodes[size_t(n.b)], step);
            if (leafs) {
                // both operands read by the one step
                step.left = left.from;
                step.leftIndex = left.index;
                step.leftValue = left.value;
                deepest = std::max(deepest, ++depth);
            } else {
                step = Data::Step();
                node(n.a);
            }
            if (n.code == Negate) {
                step.code = Data::Negated;
                d.flat.push_back(step);
                return;
            }
            // A right operand that is a leaf is read by the operator's own step. Otherwise it is
            // worked out on top of the left value, which the operator then takes off the stack,
            // hence the lower depth.
            if (!leafs && !leaf(d.nodes[size_t(n.b)], step)) {
                node(n.b);
                step.from = Data::FromStack;
                --depth;
            }
            switch (n.code) {
            case Plus: step.code = Data::Add; break;
            case Minus: step.code = Data::Subtract; break;
            case Times: step.code = Data::Multiply; break;
            case Divide: step.code = Data::Quotient; break;
            default: step.code = Data::Raise; break;
            }
            d.flat.push_back(step);
        }
    } walk{d};
    // For (a+1)*(b-2) this gives three steps: a plus 1, then b minus 2 with the first result
    // pushed, then a multiply that pops it. The deepest stack is 2.
    walk.node(d.root);
    for (Data::Step &step : d.flat)
        step.operation = Data::operation(step.code, step.left, step.from);
    d.flat.back().normalise = false;
    d.flatDepth = walk.deepest;
}

// The result is not null even on failure; the error inside it tells. Nesting says how many
// formulas this text lies within and is handed to the parser for its assignments.
std::shared_ptr<const Data> compileData(const QString &formula, int nesting)
{
    auto d = std::make_shared<Data>();
    d->formula = formula;
    d->kind = formula.contains(u'"') ? 2 : 1;
    if (formula.size() > FormulaProgram::MaxFormulaLength) {
        d->error = FormulaTooLong;
        return d;
    }
    QString text = formula;
    qsizetype end = text.size();
    // A ";" at the end would leave the parser waiting for an operand, so "a;" is read as "a".
    while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u';'))
        --end;
    text.truncate(end);
    const auto bracketed = FormulaProgram::bracketArguments(text);
    // Nothing comes back when the argument lists nest too deeply; the unbracketed text is then
    // kept for scannedText().
    if (!bracketed) {
        d->scanned = text;
        d->error = GeneralError;
        return d;
    }
    d->scanned = *bracketed;
    Parser(*d, nesting).run();
    // Assignments must first be put into the variable list by FormulaEvaluation::run(), which the
    // flat route skips.
    if (d->root >= 0 && d->nodes[size_t(d->root)].arithmetic && d->assignments.empty())
        flatten(*d);
    return d;
}

int collate(const QString &a, const QString &b)
{
    // A fixed collation, so that comparisons give the same answer on every
    // workstation whatever its locale.
    thread_local QCollator collator = [] {
        // One collator is built per thread, on first use, with upper and lower case kept apart.
        QCollator c{QLocale(QLocale::English, QLocale::UnitedStates)};
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return collator.compare(a, b);
}

} // namespace

// ---------------------------------------------------------------------------
// Evaluation

namespace {

// Thrown where evaluation cannot go on; run() catches it and records the message unless an earlier
// error is already held.
struct Fault
{
    QString message;
};

// Work counted for each formula evaluated inside another (assignments, eval).
constexpr long long InnerFormulaCost = 1000;

// An arithmetic subtree on doubles: the result of the node's own step, not
// yet normalised (so that the caller can keep its text); the steps below it
// are normalised as the general way normalises them. NaN when an operand is
// not a number or a step leaves the range of a double; such a subtree has no
// side effects, so the caller can then evaluate it the general way, which
// repeats the steps and reports the first fault.
struct Arithmetic
{
    const Data &d;
    // Filled by bind() and valid for one layout of the variable list, so the caller must bring it
    // up to date before using this.
    const std::vector<int> &places;
    const FormulaVariables &vars;

    static constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

    double step(const Data::Node &n) const
    {
        double x;
        if (n.code == Divide) {
            // The divisor is read first, as in the general route: below 1e-8 in size it makes the
            // result 0 whatever the left side holds, even something that is not a number.
            const double y = operand(n.b);
            if (std::fabs(y) < 1e-8)
                return 0.0;
            x = operand(n.a) / y;
        } else if (n.code == Negate) {
            x = -operand(n.a);
        } else {
            const double a = operand(n.a);
            const double b = operand(n.b);
            switch (n.code) {
            case Plus: x = a + b; break;
            case Minus: x = a - b; break;
            case Times: x = a * b; break;
            // pow(NaN, 0) and pow(1, NaN) are both 1, which would hide an operand that is not a
            // number.
            default: x = std::isnan(a) || std::isnan(b) ? NotANumber : std::pow(a, b); break;
            }
        }
        // An overflow becomes NaN at once. Left as infinity, it could vanish again in a later
        // division and pass for a proper result.
        return std::isfinite(x) ? x : NotANumber;
    }

    double operand(int index) const
    {
        const Data::Node &c = d.nodes[size_t(index)];
        if (c.arithmetic)
            return FormulaNumber::normalise(step(c));
        if (c.code == Name) {
            // A negative place means the variable is unknown. NaN sends the formula to the general
            // route, which names the variable in its message.
            const int place = places[size_t(c.aux)];
            return place < 0 ? NotANumber : vars.numberOr(place, NotANumber);
        }
        return c.value;
    }
};

// The flat steps of an arithmetic formula: the same steps and the same
// normalising as Arithmetic, NaN where it gives NaN. The stack needs room for
// d.flatDepth values.
inline double runFlat(const Data &d, const std::vector<int> &places, const FormulaVariables &vars,
                      double *stack)
{
    constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();
    // Reads a variable the way Arithmetic::operand() does: NaN for an unknown one or one that is
    // not a number.
    const auto variable = [&](int index) {
        const int place = places[size_t(index)];
        return place < 0 ? NotANumber : vars.numberOr(place, NotANumber);
    };
    double x = 0;   // the value worked on
    int top = 0;
    for (const Data::Step &s : d.flat) {
        // one branch per step on the operation and where its operand comes from
        // a left leaf pushes the value worked on before it is read
#define PENNANT_FLAT_LEAVES(code, leftFrom, leftOperand, rightFrom, rightOperand, expression)     \
    case Data::operation(Data::code, Data::leftFrom, Data::rightFrom): {                          \
        if (Data::leftFrom != Data::FromStack)                                                    \
            stack[top++] = x;                                                                     \
        const double a = (leftOperand);                                                           \
        const double b = (rightOperand);                                                          \
        x = (expression);                                                                         \
        break;                                                                                    \
    }
// With both operands computed, the right one was finished last and is in x, while the left one
// lies on top of the stack. The order matters for subtraction, division and powers. The other six
// forms read one or both operands as leaves.
#define PENNANT_FLAT_OPERATION(code, expression)                                                   \
    case Data::operation(Data::code, Data::FromStack, Data::FromStack): {                         \
        const double b = x;                                                                       \
        const double a = stack[--top];                                                            \
        x = (expression);                                                                         \
        break;                                                                                    \
    }                                                                                             \
    PENNANT_FLAT_LEAVES(code, FromStack, x, FromVariable, variable(s.index), expression)          \
    PENNANT_FLAT_LEAVES(code, FromStack, x, FromConstant, s.value, expression)                    \
    PENNANT_FLAT_LEAVES(code, FromVariable, variable(s.leftIndex), FromVariable, variable(s.index), expression) \
    PENNANT_FLAT_LEAVES(code, FromVariable, variable(s.leftIndex), FromConstant, s.value, expression) \
    PENNANT_FLAT_LEAVES(code, FromConstant, s.leftValue, FromVariable, variable(s.index), expression) \
    PENNANT_FLAT_LEAVES(code, FromConstant, s.leftValue, FromConstant, s.value, expression)
        switch (s.operation) {
        case Data::operation(Data::Load, Data::FromStack, Data::FromVariable):
            // Loads skip the check and the normalising below, since a variable or constant is an
            // operand as it stands; a NaN travels on into the next operation.
            stack[top++] = x;
            x = variable(s.index);
            continue;
        case Data::operation(Data::Load, Data::FromStack, Data::FromConstant):
            stack[top++] = x;
            x = s.value;
            continue;
        case Data::operation(Data::Negated, Data::FromStack, Data::FromStack):
            x = -x;
            break;
        PENNANT_FLAT_OPERATION(Add, a + b)
        PENNANT_FLAT_OPERATION(Subtract, a - b)
        PENNANT_FLAT_OPERATION(Multiply, a * b)
        PENNANT_FLAT_OPERATION(Quotient, std::fabs(b) < 1e-8 ? 0.0 : a / b)
        PENNANT_FLAT_OPERATION(Raise, std::isnan(a) || std::isnan(b) ? NotANumber : std::pow(a, b))
        default:
            break;
        }
#undef PENNANT_FLAT_OPERATION
#undef PENNANT_FLAT_LEAVES
        // Treats an overflow like Arithmetic::step() does, so both routes give up on the same
        // formulas.
        if (!std::isfinite(x))
            x = NotANumber;
        else if (s.normalise)
            x = FormulaNumber::normalise(x);
    }
    return x;
}

} // namespace

// Evaluates one compiled formula once by walking its tree. There are two ways to fail: setError()
// records the first error and lets the walk go on with a substitute value, while fault() ends it
// at once by throwing to run(). The program, the variables and the run state are held by reference
// and must outlive it.
class FormulaEvaluation
{
    friend class FormulaProgram;

public:
    using Data = FormulaProgram::Data;

    FormulaEvaluation(const FormulaProgram &program, FormulaVariables &variables, FormulaProgram::RunState &state)
        : program(program), d(*program.d_), vars(variables), rs(state)
    {
    }

    FormulaResult run()
    {
        // what scanning the assignments adds to the list
        for (const Data::Assign &assign : d.assignments)
            vars.append(QStringLiteral("@@") + assign.name, u'[' + assign.text + u']');
        // Recorded before the check of the root, so a message from compilation wins over the
        // general InvalidFormula.
        if (!d.error.isEmpty())
            setError(d.error);
        FormulaValue value;
        try {
            if (d.root < 0)
                setError(InvalidFormula);
            else
                value = eval(d.root);
        } catch (const Fault &fault) {
            setError(fault.message);
        }
        FormulaResult result;
        result.ok_ = !hasError;
        if (hasError) {
            result.errorText_ = errorText;
            // A failed formula reports its default kind, as its root may be missing or may have
            // read nothing.
            result.kind_ = d.kind;
        } else {
            result.kind_ = rootKind();
            result.value_ = std::move(value);
        }
        return result;
    }

private:
    using Node = Data::Node;

    // Later errors are dropped, so the message belongs to the first thing that went wrong in
    // evaluation order.
    void setError(const QString &message)
    {
        if (hasError)
            return;
        hasError = true;
        errorText = message.isEmpty() ? GeneralError : message;
    }

    // The operator at the root decides where it can. For a name, an assignment or eval it is the
    // kind of the value last read; what is still open falls to the default kind.
    int rootKind() const
    {
        const int code = d.nodes[size_t(d.root)].code;
        if (const int kind = kindOfCode(code))
            return kind;
        if ((code == Name || code == Assignment || code == Eval) && dynamicKind)
            return dynamicKind;
        return d.kind;
    }

    // Without a message the error reads GeneralError, filled in by setError().
    [[noreturn]] static void fault(const QString &message = QString()) { throw Fault{message}; }

    // Adds to the count shared with the outer formulas and stops the run once it passes MaxWork.
    // Calls belong before the costly step they pay for.
    void spend(long long amount)
    {
        rs.work += amount;
        if (rs.work > FormulaProgram::MaxWork)
            fault(TooComplex);
    }

    // Reading a text as a number is charged by its length, but just while the value has not been
    // read before. A text that is no number records an error and counts as 0, and evaluation goes
    // on.
    double num(const FormulaValue &v)
    {
        if (!v.numberRead())
            spend(v.textSize());
        if (const auto x = v.number())
            return *x;
        setError(ConvertError + v.text());
        return 0;
    }

    int integer(const FormulaValue &v)
    {
        // After an error no further conversion is attempted; the caller gets 0.
        if (hasError)
            return 0;
        double x = num(v);
        // Nudged away from zero before cutting, so a result that fell just short still counts:
        // 2.99999995 becomes 3, not 2.
        if (x > 0)
            x += 1e-7;
        else if (x < 0)
            x -= 1e-7;
        x = std::trunc(x);
        // Checked while still a double, since converting one beyond the range of int is undefined.
        if (x < double(INT_MIN) || x > double(INT_MAX))
            fault();
        return int(x);
    }

    // The way for computed numbers into a value: infinities and NaN, as from sqrt(-1) or ln(0),
    // end the evaluation, and the rest is normalised as if written and read back. The text comes
    // along when it differs from that of the number.
    static FormulaValue number(double x)
    {
        if (!std::isfinite(x))
            fault();
        QString text;
        const double n = FormulaNumber::normalise(x, &text);
        return FormulaValue::fromNumber(n, std::move(text));
    }

    static FormulaValue truth(bool b) { return FormulaValue::fromNumber(b ? 1.0 : 0.0); }

    // Wraps a computed text, enforcing the length limit and charging its size as work.
    FormulaValue text(QString t)
    {
        if (t.size() > FormulaProgram::MaxTextLength)
            fault(TextTooLong);
        spend(t.size());
        return FormulaValue::fromText(std::move(t));
    }

    // For use before a text is put together, so that an oversized one is not built first; text()
    // checks again afterwards.
    void checkLength(qsizetype length)
    {
        if (length > FormulaProgram::MaxTextLength)
            fault(TextTooLong);
    }

    FormulaValue eval(int index)
    {
        if (index < 0) {
            setError(InvalidFormula);
            return {};
        }
        // Each visited node costs one unit, on top of what its operation charges.
        if (++rs.work > FormulaProgram::MaxWork)
            fault(TooComplex);
        if (rs.depth >= FormulaProgram::MaxEvaluationDepth)
            fault(NestedTooDeeply);
        // The destructor lowers the depth on every way out, including a thrown Fault. The count
        // runs on through inner formulas, which share the state.
        struct Level
        {
            int &depth;
            explicit Level(int &d) : depth(++d) {}
            ~Level() { --depth; }
        } level(rs.depth);

        const Node &n = d.nodes[size_t(index)];
        if (n.arithmetic) {
            // The subtree is worked out without visiting its nodes through eval(), so its size is
            // charged here.
            spend(n.size);
            if (program.placesLayout_ != vars.layout())
                bind();
            const double x = Arithmetic{d, program.places_, vars}.step(n);
            if (!std::isnan(x))
                return number(x);
            // not all numbers, or a result out of range: the general way
            // below repeats the steps and reports the first fault
        }
        switch (n.code) {
        case Number:
        case String:
        case SetLiteral:
            return d.constants[size_t(n.aux)];
        case Name:
            return variable(n);
        case Assignment:
            return assignment(n);
        case Plus: {
            const double x = num(eval(n.a));
            return number(x + num(eval(n.b)));
        }
        case Minus: {
            const double x = num(eval(n.a));
            return number(x - num(eval(n.b)));
        }
        case Times: {
            const double x = num(eval(n.a));
            return number(x * num(eval(n.b)));
        }
        case Divide: {
            // The divisor comes first: when it is below 1e-8 in size the result is 0 and the left
            // side is not evaluated, nor are errors in it reported.
            const double y = num(eval(n.b));
            if (std::fabs(y) < 1e-8)
                return number(0);
            return number(num(eval(n.a)) / y);
        }
        case Negate:
            return number(-num(eval(n.a)));
        case Power: {
            const double x = num(eval(n.a));
            return number(std::pow(x, num(eval(n.b))));
        }
        case Div: {
            // Division by 0 gives 0 here as well. The operands are widened to long long because
            // the lowest int divided by -1 does not fit an int. The quotient is cut towards zero:
            // -7 div 2 is -3.
            const long long j = integer(eval(n.b));
            if (j == 0)
                return number(0);
            const long long i = integer(eval(n.a));
            return number(double(i / j));
        }
        case Mod: {
            const long long i = integer(eval(n.a));
            const long long j = integer(eval(n.b));
            // Unlike div, a zero on the right is an error. The result takes the sign of the left
            // side: -7 mod 2 is -1.
            if (j == 0)
                fault();
            return number(double(i % j));
        }
        case Concat: {
            // The right side is evaluated before the left, which shows when the operands contain
            // assignments or when both fail.
            const QString b = eval(n.b).text();
            const QString a = eval(n.a).text();
            checkLength(a.size() + b.size());
            return text(a + b);
        }
        case In:
            return inSet(n);
        case And: {
            // Truth means at least 1, so 0.5 counts as false. The right side is left alone when
            // the left one settles the answer, and Or does likewise.
            if (!(num(eval(n.a)) >= 1))
                return truth(false);
            return truth(num(eval(n.b)) >= 1);
        }
        case Or: {
            if (num(eval(n.a)) >= 1)
                return truth(true);
            return truth(num(eval(n.b)) >= 1);
        }
        case Equal:
        case NotEqual: {
            // Equality goes by the exact texts, case included, whereas the ordering operators in
            // compare() use numbers or the collation.
            const QString a = eval(n.a).text();
            const QString b = eval(n.b).text();
            spend(std::min(a.size(), b.size()));
            const bool same = a == b;
            return truth(n.code == Equal ? same : !same);
        }
        case Less:
        case LessEqual:
        case Greater:
        case GreaterEqual:
            return compare(n);
        case Like: {
            QString pattern = eval(n.b).text();
            // The SQL wildcards are translated to those of matches(). A "*" or "?" already in the
            // pattern therefore acts as a wildcard too.
            pattern.replace(u'%', u'*').replace(u'_', u'?');
            return truth(matches(eval(n.a).text(), pattern));
        }
        case Wildcard: {
            const QString a = eval(n.a).text();
            return truth(matches(a, eval(n.b).text()));
        }
        case Comma: {
            // A comma has a meaning inside a function with an argument list alone; elsewhere there
            // is no list to receive the argument.
            if (calls.empty())
                fault();
            FormulaValue b = eval(n.b);
            calls.back()->push_back(std::move(b));
            return eval(n.a);
        }
        case Semicolon:
            // Evaluated for its effects, such as an assignment; its value is dropped and the right
            // side is the result.
            eval(n.a);
            return eval(n.b);
        default:
            break;
        }
        if (takesArgumentList(n.code))
            return call(n);
        if (isFunction(n.code))
            return function(n);
        setError(InternalCode + QString::number(n.code));
        return {};
    }

    // Looks up the place of each name and notes the layout it holds for. It writes to the program
    // although that is const, so one program object must not be evaluated by two threads at a
    // time. It is static because evaluate() also calls it without an evaluator.
    static void bind(const FormulaProgram &program, const FormulaVariables &vars)
    {
        const Data &d = *program.d_;
        program.places_.resize(d.names.size());
        for (size_t i = 0; i < d.names.size(); ++i)
            program.places_[i] = vars.indexOf(d.names[i]);
        program.placesLayout_ = vars.layout();
    }

    void bind() { bind(program, vars); }

    FormulaValue variable(const Node &n)
    {
        // Checked at each read, because an assignment or freevar earlier in the same formula may
        // have changed the list.
        if (program.placesLayout_ != vars.layout())
            bind();
        const int place = program.places_[size_t(n.aux)];
        if (place < 0) {
            // Evaluation goes on with an empty text, and the recorded error makes the result fail
            // in the end.
            setError(UnknownVariable + d.names[size_t(n.aux)]);
            dynamicKind = 0;
            return FormulaValue::fromText(QString());
        }
        dynamicKind = vars.kind(place);
        return vars.operand(place);
    }

    // A formula evaluated inside this one, on a copy of the variables.
    FormulaResult inner(const QString &formula, const std::shared_ptr<const Data> &compiled)
    {
        if (rs.nesting + 1 >= FormulaProgram::MaxInnerFormulas)
            fault(NestedTooDeeply);
        // Restores the nesting count also when a Fault passes through.
        struct Nest
        {
            int &nesting;
            explicit Nest(int &n) : nesting(++n) {}
            ~Nest() { --nesting; }
        } nest(rs.nesting);
        // a formula inside a formula copies the variables and compiles: count it
        spend(InnerFormulaCost + vars.count());
        std::shared_ptr<const Data> data = compiled;
        if (!data) {
            spend(formula.size());
            data = compileData(formula, rs.nesting);
        }
        // What the inner formula assigns or frees stays in this copy; an assignment reaches the
        // outer list through assignment(), which sets the result itself.
        FormulaVariables copy = vars;
        // The held time of the run is used, so inner formulas agree on the current moment.
        copy.refreshClock(rs.now());
        return FormulaProgram(data).evaluate(copy, rs);
    }

    FormulaValue innerValue(const FormulaResult &r)
    {
        // Remembered for rootKind(), so a formula that is just an eval or an assignment takes on
        // the kind of the inner result. A text goes on in the quoted form that
        // FormulaResult::text() writes.
        dynamicKind = r.kind();
        return r.kind() == 2 ? FormulaValue::fromText(r.text()) : r.operand();
    }

    // Takes off one pair of square brackets, the form in which run() stores the text of an
    // assignment.
    static QString unbracketed(const QString &t)
    {
        if (t.size() >= 2 && t.startsWith(u'[') && t.endsWith(u']'))
            return t.mid(1, t.size() - 2);
        return t;
    }

    FormulaValue assignment(const Node &n)
    {
        const Data::Assign &assign = d.assignments[size_t(n.aux)];
        const QString key = QStringLiteral("@@") + assign.name;
        // run() has put the formula text into the variable list under "@@" and the name. It is
        // read from there and not from the compiled data, since the list is what counts.
        const int place = vars.indexOf(key);
        if (place < 0) {
            setError(UnknownVariable + key);
            return FormulaValue::fromText(QString());
        }
        const QString formula = unbracketed(vars.value(place));
        // The program compiled ahead fits just as long as the listed text is still the same;
        // otherwise inner() compiles what stands there now.
        const FormulaResult r = inner(formula, formula == assign.text ? assign.program : nullptr);
        // The "@@" entry goes whether the formula worked or not. The assigned variable is set on
        // success alone.
        vars.removeAt(place);
        if (!r.ok()) {
            setError(r.errorText());
            return FormulaValue::fromText(QString());
        }
        vars.set(assign.name, r.text());
        return innerValue(r);
    }

    FormulaValue compare(const Node &n)
    {
        // Noted before the operands are evaluated, to tell an error from earlier in the formula
        // from one that arises here.
        const bool errorBefore = hasError;
        const FormulaValue a = eval(n.a);
        const auto x = a.number();
        const FormulaValue b = eval(n.b);
        const auto y = b.number();
        int order;
        if (x && y) {
            // For "abc" < "abd" neither side is a number, so the collation decides and the answer
            // is 1, without a conversion error.
            order = *x < *y ? -1 : (*x > *y ? 1 : 0);
        } else if (!errorBefore) {
            // Not both numbers: compare the texts. Only a failed conversion is
            // forgiven; an error the operands raised stays.
            const QString ta = a.text();
            const QString tb = b.text();
            spend(ta.size() + tb.size());
            order = collate(ta, tb);
        } else {
            num(a);
            num(b);
            // An unreadable operand counts as 0 here. An error is already recorded, so the outcome
            // no longer reaches the result.
            const double xv = x.value_or(0.0);
            const double yv = y.value_or(0.0);
            order = xv < yv ? -1 : (xv > yv ? 1 : 0);
        }
        switch (n.code) {
        case Less: return truth(order < 0);
        case LessEqual: return truth(order <= 0);
        case Greater: return truth(order > 0);
        default: return truth(order >= 0);
        }
    }

    FormulaValue inSet(const Node &n)
    {
        QString item = eval(n.a).text();
        // A trailing ".00" or ".0" is dropped here and from the elements below, so 5.0 is found in
        // [5] and 5 in [5.0].
        if (item.endsWith(QStringLiteral(".00")))
            item.chop(3);
        else if (item.endsWith(QStringLiteral(".0")))
            item.chop(2);
        QString set = FormulaValue::trimmed(eval(n.b).text());
        if (set.size() < 2 || !set.startsWith(u'[') || !set.endsWith(u']')) {
            setError(InvalidInSet);
            return truth(false);
        }
        spend(set.size());
        // The brackets become commas, so that each element stands between two of them: [1, 2,"x"]
        // ends as ,1,2,x, and the item 2 is sought as ,2, which cannot match inside 12. The end
        // replacements for ".0," and ".00," need the closing comma as well.
        set[0] = u',';
        set[set.size() - 1] = u',';
        set.replace(QStringLiteral(" ,"), QStringLiteral(","));
        set.replace(QStringLiteral(", "), QStringLiteral(","));
        set.replace(QStringLiteral(",\""), QStringLiteral(","));
        set.replace(QStringLiteral("\","), QStringLiteral(","));
        set.replace(QStringLiteral(".0,"), QStringLiteral(","));
        set.replace(QStringLiteral(".00,"), QStringLiteral(","));
        return truth(set.contains(u',' + item + u','));
    }

    // File-name mask: "*" any run, "?" one character, case ignored.
    bool matches(const QString &s, const QString &mask)
    {
        // star is the place of the last "*" in the mask and mark the text position up to which it
        // has swallowed characters. On a mismatch the star takes one more character and the rest
        // is tried again. For the mask a*c and the text abcac, the first c ends the mask too
        // early, so the star grows until the last c fits.
        qsizetype si = 0, mi = 0, star = -1, mark = 0;
        long long steps = 0;
        while (si < s.size()) {
            // Going back can repeat many steps, so they are charged in blocks of 4096.
            if ((++steps & 0xfff) == 0)
                spend(0x1000);
            if (mi < mask.size() && mask[mi] == u'*') {
                star = mi++;
                mark = si;
            } else if (mi < mask.size()
                       && (mask[mi] == u'?' || mask[mi].toCaseFolded() == s[si].toCaseFolded())) {
                ++si;
                ++mi;
            } else if (star >= 0) {
                mi = star + 1;
                si = ++mark;
            } else {
                return false;
            }
        }
        // Stars left at the end of the mask match the empty rest.
        while (mi < mask.size() && mask[mi] == u'*')
            ++mi;
        return mi == mask.size();
    }

    FormulaValue function(const Node &n)
    {
        // The argument is evaluated before the function is chosen, so its errors come first.
        const FormulaValue v = eval(n.a);
        switch (n.code) {
        case 11: return number(std::cos(num(v)));
        case 12: return number(std::sin(num(v)));
        case 13: return number(std::tan(num(v)));
        case 14: {
            // The cotangent is given as 0 where the tangent is below 1e-8 in size, instead of
            // growing without limit.
            const double t = std::tan(num(v));
            return number(std::fabs(t) < 1e-8 ? 0.0 : 1.0 / t);
        }
        case 15: return number(std::fabs(num(v)));
        case 16: {
            const double x = num(v);
            // Values from -1e-7 up to 1e-8 count as zero, so small rounding leftovers do not get a
            // sign.
            return number(x < -1e-7 ? -1.0 : (x <= 1e-8 ? 0.0 : 1.0));
        }
        case 17: return number(std::sqrt(num(v)));
        case 18: return number(std::log(num(v)));
        case 19: return number(std::exp(num(v)));
        case 20: return number(std::asin(num(v)));
        case 21: return number(std::acos(num(v)));
        case 22: return number(std::atan(num(v)));
        case 23: return number(std::numbers::pi / 2 - std::atan(num(v)));
        case 24: return number(std::sinh(num(v)));
        case 25: return number(std::cosh(num(v)));
        case 26: return number(std::tanh(num(v)));
        case 27: return number(1.0 / std::tanh(num(v)));
        case 28: return truth(num(v) >= 0);
        case 29:
            spend(vars.count());
            // The argument's value is the name to look for, so the name is given as a text:
            // existvar("a").
            return truth(vars.indexOf(v.text()) >= 0);
        case 30:
            spend(vars.count());
            return truth(vars.remove(v.text()));
        case 32: {
            const auto days = FormulaDateTime::daysInMonth(num(v));
            if (!days)
                fault();
            return number(*days);
        }
        case 33: {
            const double x = num(v);
            // The fraction keeps its sign: frac(-2.5) is -0.5.
            return number(x - std::trunc(x));
        }
        case 34: return number(std::trunc(num(v)));
        case 35: return number(double(v.text().size()));
        case 38: {
            const QString t = v.text();
            qsizetype i = 0;
            while (i < t.size() && t[i].unicode() <= ' ')
                ++i;
            return text(t.mid(i));
        }
        case 39: {
            const QString t = v.text();
            qsizetype i = t.size();
            while (i > 0 && t[i - 1].unicode() <= ' ')
                --i;
            return text(t.left(i));
        }
        case 41: return text(FormulaValue::trimmed(v.text()));
        case Eval: {
            // The text is known at run time only, so it is compiled afresh on each evaluation;
            // inner() charges for that.
            const FormulaResult r = inner(unbracketed(v.text()), nullptr);
            if (!r.ok()) {
                setError(r.errorText());
                dynamicKind = 0;
                return FormulaValue::fromText(QString());
            }
            return innerValue(r);
        }
        case 43: {
            const int code = integer(v);
            if (code < 0 || code > 0x10FFFF)
                fault();
            // Characters beyond 0xFFFF take two UTF-16 units, so they go through the UCS-4
            // conversion. Case 44 joins such a pair again.
            if (code > 0xFFFF) {
                const char32_t c = char32_t(code);
                return text(QString::fromUcs4(&c, 1));
            }
            return text(QString(QChar(char16_t(code))));
        }
        case 44: {
            const QString t = v.text();
            // There is no first character to give a code for, so the result is an empty text and
            // not a number.
            if (t.isEmpty())
                return FormulaValue::fromText(QString());
            if (t.size() >= 2 && t[0].isHighSurrogate() && t[1].isLowSurrogate())
                return number(QChar::surrogateToUcs4(t[0], t[1]));
            return number(t[0].unicode());
        }
        case 45: return text(v.text().toUpper());
        case 46: return text(v.text().toLower());
        case 47: return truth(!(num(v) >= 1));
        case 48: case 49: case 50: case 51: case 52: case 53: case 54: {
            // These functions read a date text, not a stamp: weekday("2024/05/06") is 1, a Monday.
            // A bare number such as 45000 is taken as a year beyond 9999 and is an error, so a
            // stamp has to be turned into a text first.
            const auto stamp = FormulaDateTime::textToStamp(v.text());
            const auto parts = stamp ? FormulaDateTime::decode(*stamp) : std::nullopt;
            if (!parts)
                fault();
            switch (n.code) {
            case 48: return number(parts->weekday);
            case 49: return number(parts->month);
            case 50: return number(parts->year);
            case 51: return number(parts->day);
            case 52: return number(parts->hour);
            case 53: return number(parts->minute);
            default: return number(parts->second);
            }
        }
        case 55: {
            const auto stamp = FormulaDateTime::textToStamp(v.text());
            if (!stamp)
                fault();
            return number(*stamp);
        }
        // The opposite direction: the argument is a stamp number, and one outside the years 1 to
        // 9999 ends the evaluation.
        case 56: case 57: case 58: {
            const double x = num(v);
            const auto t = n.code == 56 ? FormulaDateTime::dateText(x)
                         : n.code == 57 ? FormulaDateTime::timeText(x)
                                        : FormulaDateTime::dateTimeText(x);
            if (!t)
                fault();
            return text(*t);
        }
        case 196: return text(v.text());
        case 197: {
            QString t = v.text();
            // Blanks are removed inside the text as well, and parse() takes a comma as the decimal
            // point, so "1 234,5" gives 1234.5.
            t.remove(u' ');
            const auto x = FormulaNumber::parse(t);
            if (!x)
                setError(ConvertError + t);
            return number(x.value_or(0.0));
        }
        case 198: return truth(integer(v) >= 1);
        default:
            setError(InternalCode + QString::number(n.code));
            return {};
        }
    }

    // Functions with an argument list: the "," operators of the list hand
    // every argument but the first to the innermost call being evaluated.
    FormulaValue call(const Node &n)
    {
        std::vector<FormulaValue> args;
        if (n.a >= 0) {
            calls.push_back(&args);
            FormulaValue first = eval(n.a);
            calls.pop_back();
            args.push_back(std::move(first));
            // The list f(a,b,c) is the tree (a,b),c. Evaluating it stores c, then b, and hands
            // back a, which is added last; reversing c, b, a restores the written order. The
            // arguments are thus evaluated from right to left.
            std::reverse(args.begin(), args.end());
        }
        const int code = n.code;
        if (code >= 65 && code <= 68) {
            if (args.empty()) {
                setError(NoParams);
                return FormulaValue::fromText(QString());
            }
            // The largest and smallest start from the first argument, the sum and the average from
            // 0. These four take as many arguments as are given.
            double result = code == 67 || code == 68 ? 0.0 : num(args[0]);
            for (size_t i = code == 67 || code == 68 ? 0 : 1; i < args.size(); ++i) {
                const double x = num(args[i]);
                if (code == 65)
                    result = std::max(result, x);
                else if (code == 66)
                    result = std::min(result, x);
                else
                    result += x;
            }
            if (code == 68)
                result /= double(args.size());
            return number(result);
        }
        // Arguments after the fifth are dropped, although they have been evaluated and any effects
        // or errors of theirs remain.
        if (args.size() > 5)
            args.resize(5);
        if (int(args.size()) < minimumArguments(code)) {
            setError(NotEnoughParams);
            return FormulaValue::fromText(QString());
        }
        // Text arguments lose the blanks around them, so positions count from the first visible
        // character.
        auto textArg = [&](size_t i) { return FormulaValue::trimmed(args[i].text()); };
        const size_t count = args.size();
        switch (code) {
        case 60: { // copy(text, from, count)
            const QString s = textArg(0);
            int from = integer(args[1]);
            // Positions count from 1 and a start below that is moved to 1. copy("abcdef",2,3)
            // gives "bcd"; without a count the rest of the text is taken.
            const int length = count > 2 ? integer(args[2]) : int(s.size());
            if (from < 1)
                from = 1;
            if (from > s.size() || length < 1)
                return text(QString());
            return text(s.mid(from - 1, length));
        }
        case 61: { // copyto(text, from, to)
            const QString s = textArg(0);
            int from = integer(args[1]);
            // The third argument is the last position here, not a count: copyto("abcdef",2,4)
            // gives "bcd".
            int to = count > 2 ? integer(args[2]) : int(s.size());
            if (from < 1)
                from = 1;
            if (from > s.size() || to < from)
                return text(QString());
            to = std::min(to, int(s.size()));
            return text(s.mid(from - 1, to - from + 1));
        }
        case 62: { // pos(part, text)
            const QString part = textArg(0);
            const QString s = textArg(1);
            spend(s.size());
            // Counted from 1: indexOf gives -1 when the part is absent, which becomes 0. An empty
            // part counts as absent.
            return number(part.isEmpty() ? 0.0 : double(s.indexOf(part) + 1));
        }
        case 63: { // delete(text, from, count)
            QString s = textArg(0);
            const int from = integer(args[1]);
            const int length = count > 2 ? integer(args[2]) : int(s.size());
            // A start outside the text or a count below 1 leaves the text unchanged; a count past
            // the end removes the rest.
            if (from >= 1 && from <= s.size() && length >= 1)
                s.remove(from - 1, length);
            return text(s);
        }
        case 64: { // replace(text, old, new, all, nocase)
            QString s = textArg(0);
            const QString before = textArg(1);
            const QString after = textArg(2);
            // The last two arguments default to 1: all occurrences are replaced, and case is
            // ignored. Another value, such as 0, limits it to the first occurrence or makes case
            // count.
            const bool all = count > 3 ? integer(args[3]) == 1 : true;
            const Qt::CaseSensitivity cs =
                (count > 4 ? integer(args[4]) == 1 : true) ? Qt::CaseInsensitive : Qt::CaseSensitive;
            // Nothing to look for means nothing to replace; an empty search text would otherwise
            // match between all characters.
            if (before.isEmpty())
                return text(s);
            spend(s.size());
            if (all) {
                const qsizetype hits = s.count(before, cs);
                // The new length is estimated from the number of hits before replacing, as many
                // short hits can grow the text a lot.
                checkLength(s.size() + hits * (after.size() - before.size()));
                s.replace(before, after, cs);
            } else {
                const qsizetype at = s.indexOf(before, 0, cs);
                if (at >= 0) {
                    checkLength(s.size() + after.size() - before.size());
                    s.replace(at, before.size(), after);
                }
            }
            return text(s);
        }
        case 69: // iff(condition, a, b)
            // All three arguments have been evaluated by now, so an error in the branch not taken
            // still counts. The condition must come to exactly 1; 2 picks the last argument. The
            // result is a text even when it looks like a number.
            return text(integer(args[0]) == 1 ? textArg(1) : textArg(2));
        case 70: { // insert(text, part, at)
            QString s = textArg(0);
            const QString part = textArg(1);
            int at = integer(args[2]);
            if (s.isEmpty())
                return text(part);
            // A position below 1 inserts at the front and one past the end appends.
            at = std::clamp(at, 1, int(s.size()) + 1);
            checkLength(s.size() + part.size());
            s.insert(at - 1, part);
            return text(s);
        }
        case 71: { // numbase(n, base)
            // A negative number is taken by its 32-bit pattern: -1 in base 16 gives FFFFFFFF.
            quint32 value = quint32(integer(args[0]));
            const int base = std::clamp(integer(args[1]), 2, 16);
            QString digits;
            // Digits come out lowest first and are put in front: 10 in base 2 gives 0, 1, 0, 1 and
            // so "1010". The loop runs once even for 0, which gives "0".
            do {
                digits.prepend(QChar(u"0123456789ABCDEF"[value % quint32(base)]));
                value /= quint32(base);
            } while (value != 0);
            return text(digits);
        }
        case 72: { // basenum(text, base)
            const QString s = textArg(0);
            // The base is brought into 2..16, the range the sixteen digit characters can serve.
            // For "FF" and 16 the value builds up as 15 and then 15*16 + 15 = 255.
            const int base = std::clamp(integer(args[1]), 2, 16);
            spend(s.size());
            double value = 0;
            for (const QChar c : s) {
                int digit;
                if (c >= u'0' && c <= u'9')
                    digit = c.unicode() - u'0';
                else if (c >= u'A' && c <= u'F')
                    digit = c.unicode() - u'A' + 10;
                else if (c >= u'a' && c <= u'f')
                    digit = c.unicode() - u'a' + 10;
                else
                    return FormulaValue::fromText(QString());
                value = value * base + digit;
            }
            if (!(value > 0))
                return FormulaValue::fromText(QString());
            return number(value);
        }
        default:
            setError(InternalParams);
            return {};
        }
    }

    const FormulaProgram &program;
    const Data &d;
    FormulaVariables &vars;
    FormulaProgram::RunState &rs;
    bool hasError = false;
    QString errorText;
    // The argument lists of the calls being evaluated, innermost last; "," adds to the last one.
    // The lists are locals of call(), so an entry must be taken off before its call returns.
    std::vector<std::vector<FormulaValue> *> calls;
    // Kind of the variable, assignment or eval last read, 0 when there was none or it failed.
    int dynamicKind = 0;
};

// ---------------------------------------------------------------------------

QString FormulaResult::text() const
{
    const QString v = value_.text();
    if (kind_ != 2)
        return v;
    // A text result is given in double quotes, unless it already begins and ends with one once
    // outer blanks are set aside. Numbers are given bare.
    const QString t = FormulaValue::trimmed(v);
    if (!t.isEmpty() && t.front() == u'"' && t.back() == u'"')
        return v;
    return u'"' + v + u'"';
}

// A program made without a formula evaluates to 0, so d_ is set here as well.
FormulaProgram::FormulaProgram()
    : FormulaProgram(compileData(QStringLiteral("0"), 0))
{
}

// The starting layout number is meant to match no real one, so that the first evaluation binds the
// variables.
FormulaProgram::FormulaProgram(std::shared_ptr<const Data> data)
    : d_(std::move(data)), placesLayout_(~quint64(0))
{
}

// Does not throw for a bad formula: compiled() tells whether there is a tree to run and
// compileError() why not.
FormulaProgram FormulaProgram::compile(const QString &formula)
{
    return FormulaProgram(compileData(formula, 0));
}

const QString &FormulaProgram::formula() const
{
    return d_->formula;
}

const QString &FormulaProgram::scannedText() const
{
    return d_->scanned;
}

// Can be false while compileError() is empty, as with brackets that do not pair.
bool FormulaProgram::compiled() const
{
    return d_->root >= 0;
}

const QString &FormulaProgram::compileError() const
{
    return d_->error;
}

int FormulaProgram::defaultKind() const
{
    return d_->kind;
}

FormulaResult FormulaProgram::evaluate(FormulaVariables &variables) const
{
    const Data &d = *d_;
    // Steps exist just for formulas that are arithmetic throughout.
    if (!d.flat.empty()) {
        // plain arithmetic over numbers: no evaluator state needed
        if (placesLayout_ != variables.layout())
            FormulaEvaluation::bind(*this, variables);
        constexpr int LocalDepth = 32;
        double local[LocalDepth];
        double *stack = local;
        // Shallow formulas use the array on the call stack. Deeper ones use a buffer kept in the
        // program, which grows and is reused, so repeated runs do not allocate.
        if (d.flatDepth > LocalDepth) {
            if (stack_.size() < size_t(d.flatDepth))
                stack_.resize(size_t(d.flatDepth));
            stack = stack_.data();
        }
        const double x = runFlat(d, places_, variables, stack);
        // NaN means a variable is missing, is not a number, or a step left the range. The steps
        // have no effects, so the full evaluation can start over and find the proper result or
        // message.
        if (!std::isnan(x))
            return FormulaResult(x);
    }
    return evaluateInFull(variables);
}

// Kept out of line, so that plain arithmetic does not set up what the full
// evaluation needs.
Q_NEVER_INLINE FormulaResult FormulaProgram::evaluateInFull(FormulaVariables &variables) const
{
    // A fresh state per outermost call: the work and depth limits and the held clock start anew.
    RunState state;
    return evaluate(variables, state);
}

// Inner formulas come in here with the state of the outer one. They skip the flat steps, but their
// arithmetic nodes still take the route over doubles.
FormulaResult FormulaProgram::evaluate(FormulaVariables &variables, RunState &state) const
{
    return FormulaEvaluation(*this, variables, state).run();
}

// Puts each argument of a call in brackets of its own, so "copy(a,1,2)" becomes
// "copy((a),(1),(2))". The parser needs this because it treats "," like "*". Nothing is returned
// when lists nest beyond 100 levels.
std::optional<QString> FormulaProgram::bracketArguments(const QString &formula)
{
    if (!formula.contains(u','))
        return formula;

    // The text is built in one pass. A "(" put before an earlier character is
    // noted beside that character; the unmatched "(" so far are kept on a
    // stack, so the bracket a call's first comma belongs to is its top.
    QString out;
    out.reserve(formula.size() + formula.size() / 2);
    std::vector<int> extraOpen;
    std::vector<qsizetype> open;
    // Adds a character and keeps the three lists in step: one counter of extra brackets per
    // character, and the positions of the "(" still open.
    auto put = [&](QChar c) {
        out.append(c);
        extraOpen.push_back(0);
        if (c == u'(')
            open.push_back(out.size() - 1);
        else if (c == u')' && !open.empty())
            open.pop_back();
    };

    constexpr int MaxLevels = 100;
    // For each level of argument lists, the brackets opened and not yet closed inside its current
    // argument.
    int counts[MaxLevels + 1] = {};
    int level = 0;
    bool inString = false;
    bool inSet = false;
    for (const QChar c : formula) {
        // Quoted texts and sets are copied as they are, so commas and brackets in them do not
        // count as part of a call.
        if (c == u'"') {
            inString = !inString;
            put(c);
            continue;
        }
        if (inString) {
            put(c);
            continue;
        }
        if (inSet) {
            if (c == u']')
                inSet = false;
            put(c);
            continue;
        }
        if (c == u'[') {
            inSet = true;
            put(c);
            continue;
        }
        if (c == u',') {
            // With no bracket open inside the argument, the comma belongs to the current list. In
            // "copy(a,pos(b,c))" the second comma finds one open, that of pos, and so starts a
            // level of its own.
            if (level > 0 && counts[level] == 0) {
                // a further argument of the current call
                put(u')');
                put(c);
                put(u'(');
                continue;
            }
            // the first comma of a call: its first argument gets a bracket of
            // its own inside the call's bracket, and a new level starts
            if (!open.empty()) {
                // The extra "(" is noted at the call's own bracket and entered below it on the
                // stack. The ")" put next closes one of the two, and the other stays open for the
                // call.
                const qsizetype callBracket = open.back();
                ++extraOpen[size_t(callBracket)];
                open.insert(open.end() - 1, callBracket);
            }
            put(u')');
            put(c);
            put(u'(');
            if (level == MaxLevels)
                return std::nullopt;
            counts[++level] = 0;
            continue;
        }
        if (level > 0) {
            if (c == u'(') {
                // Counted so that the matching ")" is not mistaken for the end of the call.
                ++counts[level];
            } else if (c == u')') {
                // the bracket that ends a call closes its last argument first,
                // and counts as closing a bracket of the enclosing level too
                while (level > 0 && --counts[level] < 0) {
                    // At the end of "copy(a,pos(b,c))" the first ")" takes level 2 to -1 and
                    // closes the argument c, then takes level 1 from 1 to 0 and stops. The second
                    // ")" takes level 1 to -1 and closes the argument holding pos.
                    --level;
                    put(u')');
                }
            }
        }
        put(c);
    }

    QString result;
    result.reserve(out.size() + qsizetype(open.size()) + 16);
    for (qsizetype i = 0; i < out.size(); ++i) {
        // The noted brackets are written now, in front of their character; inserting them earlier
        // would have shifted the positions kept in open.
        for (int k = 0; k < extraOpen[size_t(i)]; ++k)
            result.append(u'(');
        result.append(out[i]);
    }
    return result;
}

} // namespace pennant
