// Every place a failure is named by reads right after "An error has occurred
// in": the error box joins them ("An error has occurred in " + where + ". The
// error message was"). The places are found in the program's sources: the
// texts handed to the routines that name a failure's place, and the
// constants and variables handed to them.

#include "core/ErrorBox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "BuildPaths.h"

namespace {

// Why Where does not read after "An error has occurred in"; empty when it does.
// Whole: Where is the whole place (not only the start of one made with .arg or +).
QString placeProblem(const QString &where, bool whole)
{
    if (where.isEmpty())
        return {}; // no place: the message alone
    if (where.at(0).isSpace() || (whole && where.back().isSpace()))
        return QStringLiteral("blank at an end");
    if (where.contains(QLatin1Char('\n')))
        return QStringLiteral("a line break");
    // The joining says "in": a place that says it again, or says when, does not read.
    static const QSet<QString> linking = {
        QStringLiteral("in"),     QStringLiteral("into"),  QStringLiteral("during"), QStringLiteral("while"),
        QStringLiteral("whilst"), QStringLiteral("when"),  QStringLiteral("on"),     QStringLiteral("at"),
        QStringLiteral("of"),     QStringLiteral("for"),   QStringLiteral("from"),   QStringLiteral("with"),
        QStringLiteral("by"),     QStringLiteral("after"), QStringLiteral("before"), QStringLiteral("to"),
        QStringLiteral("error"),  QStringLiteral("an error")};
    static const QRegularExpression firstWord(QStringLiteral("^([A-Za-z]+)\\b"));
    const QString word = firstWord.match(where).captured(1);
    if (linking.contains(word.toLower()))
        return QStringLiteral("begins with \"%1\"").arg(word);
    if (where.startsWith(QLatin1String("an error"), Qt::CaseInsensitive))
        return QStringLiteral("begins with \"an error\"");
    // "in Updating ..." reads as a title; a name in capitals ("XML export") is kept.
    if (word.size() >= 2 && word.at(0).isUpper() && word.at(1).isLower())
        return QStringLiteral("begins with a capital");
    if (whole && QStringLiteral(".:;!?,").contains(where.back()))
        return QStringLiteral("ends in a stop (the joining adds one)");
    return {};
}

TEST(PlaceTexts, ThePlaceRuleTellsTheTextsThatDoNotRead)
{
    struct Case
    {
        const char *where;
        bool reads;
    };
    const Case cases[] = {
        {"updating match data", true},
        {"backing up the database", true},
        {"the Data Manager", true},
        {"XML export", true},
        {"courtwise import", true},
        {"", true},
        {"during the backup process", false},
        {"while generating data", false},
        {"in updating stats", false},
        {"when saving the grade", false},
        {"Updating match data", false},
        {"updating match data.", false},
        {"updating match data ", false},
        {" updating match data", false},
        {"an error in the import", false},
        {"updating\nmatch data", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(placeProblem(QString::fromUtf8(c.where), true).isEmpty(), c.reads) << c.where;
}

// The source without its comments (string and character literals kept).
QString withoutComments(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('/')) {
            while (i < n && text.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('R') && i + 1 < n && text.at(i + 1) == QLatin1Char('"')
                   && (i == 0 || !(text.at(i - 1).isLetterOrNumber() || text.at(i - 1) == QLatin1Char('_')))) {
            const qsizetype open = text.indexOf(QLatin1Char('('), i);
            const QString delimiter = text.mid(i + 2, open - i - 2);
            const qsizetype end = text.indexOf(QLatin1Char(')') + delimiter + QLatin1Char('"'), open);
            const qsizetype stop = end < 0 ? n : end + delimiter.size() + 2;
            out += text.mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            out += c;
            ++i;
            while (i < n && text.at(i) != c) {
                if (text.at(i) == QLatin1Char('\\') && i + 1 < n)
                    out += text.at(i++);
                out += text.at(i++);
            }
            if (i < n)
                out += text.at(i++);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The arguments of the call whose "(" (or "{") is at Open, split at the
// commas of its own level; End gets the position after its closing bracket.
QStringList callArguments(const QString &text, qsizetype open, qsizetype *end = nullptr)
{
    QStringList args;
    QString current;
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            current += c;
            for (++i; i < text.size() && text.at(i) != c; ++i) {
                if (text.at(i) == QLatin1Char('\\'))
                    current += text.at(i++);
                current += text.at(i);
            }
            current += c;
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            if (depth++ == 0)
                continue;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (--depth == 0) {
                args << current.trimmed();
                if (end)
                    *end = i + 1;
                return args;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            args << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    return {};
}

// The text of a C++ string literal's body ("a\"b" gives a"b).
QString unescaped(const QString &body)
{
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body.at(i) == QLatin1Char('\\') && i + 1 < body.size()) {
            const QChar e = body.at(++i);
            out += e == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : e == QLatin1Char('t') ? QChar(QLatin1Char('\t')) : e;
        } else {
            out += body.at(i);
        }
    }
    return out;
}

// An argument that begins with a text: the text (adjacent literals joined),
// and whether the argument is that text alone.
struct Literal
{
    bool found = false;
    QString text;
    bool whole = false;
};

Literal leadingLiteral(const QString &argument)
{
    static const QRegularExpression head(
        QStringLiteral(R"(^(?:(?:QStringLiteral|QLatin1String|QString|QString::fromUtf8|tr|QObject::tr)\s*\(\s*)?((?:"(?:[^"\\]|\\.)*"\s*)+)(\)?)(.*)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = head.match(argument);
    Literal literal;
    if (!m.hasMatch())
        return literal;
    static const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    for (QRegularExpressionMatchIterator it = piece.globalMatch(m.captured(1)); it.hasNext();)
        literal.text += unescaped(it.next().captured(1));
    literal.found = true;
    literal.whole = m.captured(3).trimmed().isEmpty();
    return literal;
}

// The routines that name a failure's place, and which argument is the place.
const QHash<QString, int> PlaceArgument = {
    {QStringLiteral("RunCommand"), 0},
    {QStringLiteral("RunAction"), 0},
    {QStringLiteral("NamingFailures"), 0},
    {QStringLiteral("NamedAction"), 0},
    {QStringLiteral("NamedFailure"), 0},
    {QStringLiteral("EveryFailureIn"), 0},
    {QStringLiteral("CommandFailures"), 0},
    {QStringLiteral("ShowErrorMessage"), 1},
    {QStringLiteral("ErrorMessageText"), 1},
    // The windows' and subsystems' own helpers that hand their place on.
    {QStringLiteral("ShowFailure"), 1},
    {QStringLiteral("shownAll"), 0},
    {QStringLiteral("runGuarded"), 1},
    {QStringLiteral("commitRegistrationEdits"), 0},
};

struct Place
{
    QString file;
    QString text;
    bool whole = true;
};

struct Scan
{
    int files = 0;
    QList<Place> places;
    QSet<QString> namesResolved; // the constants and variables whose texts were found
};

// The texts assigned to Name in Text ("Name = QStringLiteral(...)", "Name(...)", "Name{...}").
QList<Literal> assignedTexts(const QString &text, const QString &name)
{
    QList<Literal> found;
    const QRegularExpression assignment(QStringLiteral(R"(\b%1\s*(?:=\s*|(?=[({])))").arg(QRegularExpression::escape(name)));
    for (QRegularExpressionMatchIterator it = assignment.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        qsizetype at = m.capturedEnd();
        QString value;
        if (at < text.size() && (text.at(at) == QLatin1Char('(') || text.at(at) == QLatin1Char('{'))) {
            const QStringList args = callArguments(text, at);
            if (args.size() != 1)
                continue;
            value = args.first();
        } else {
            const qsizetype stop = text.indexOf(QLatin1Char(';'), at);
            value = text.mid(at, stop < 0 ? -1 : stop - at).trimmed();
        }
        const Literal literal = leadingLiteral(value);
        if (literal.found)
            found << literal;
    }
    return found;
}

Scan scanSources(const QString &root)
{
    Scan scan;
    QHash<QString, QString> sources; // relative path -> text without comments
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        sources.insert(QDir(root).relativeFilePath(path), withoutComments(QString::fromUtf8(f.readAll())));
        ++scan.files;
    }
    static const QRegularExpression identifier(QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_:]*$)"));
    const auto take = [&](const QString &file, const QString &text, const QString &argument) {
        const Literal literal = leadingLiteral(argument);
        if (literal.found) {
            scan.places << Place{file, literal.text, literal.whole};
            return;
        }
        if (!identifier.match(argument).hasMatch())
            return; // a nested call (found by itself) or an expression made at run time
        const QString name = argument.section(QLatin1String("::"), -1);
        QList<Literal> texts = assignedTexts(text, name);
        // A constant may be another file's; a variable ("step") is the file's own.
        const bool constant = name.at(0).isUpper()
                              || (name.size() > 1 && name.at(0) == QLatin1Char('k') && name.at(1).isUpper());
        if (texts.isEmpty() && constant)
            for (auto other = sources.cbegin(); other != sources.cend() && texts.isEmpty(); ++other)
                if (other.key() != file)
                    texts = assignedTexts(other.value(), name);
        if (!texts.isEmpty())
            scan.namesResolved.insert(name);
        for (const Literal &literal : std::as_const(texts))
            scan.places << Place{file, literal.text, literal.whole};
    };
    static const QRegularExpression call(QStringLiteral(R"(\b([A-Za-z_][A-Za-z0-9_]*)\s*[({])"));
    static const QRegularExpression whereMember(QStringLiteral(R"(\.where\s*=\s*)"));
    for (auto source = sources.cbegin(); source != sources.cend(); ++source) {
        const QString &text = source.value();
        for (QRegularExpressionMatchIterator m = call.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            const auto index = PlaceArgument.constFind(match.captured(1));
            if (index == PlaceArgument.cend())
                continue;
            const QStringList args = callArguments(text, match.capturedEnd() - 1);
            if (args.size() > *index && !args.at(*index).startsWith(QLatin1Char('.')))
                take(source.key(), text, args.at(*index));
        }
        for (QRegularExpressionMatchIterator m = whereMember.globalMatch(text); m.hasNext();) {
            const qsizetype at = m.next().capturedEnd();
            // Up to the member's end: the next comma or closing brace of its level.
            int depth = 0;
            qsizetype stop = at;
            for (; stop < text.size(); ++stop) {
                const QChar c = text.at(stop);
                if (c == QLatin1Char('"')) {
                    for (++stop; stop < text.size() && text.at(stop) != c; ++stop)
                        if (text.at(stop) == QLatin1Char('\\'))
                            ++stop;
                    continue;
                }
                if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('['))
                    ++depth;
                else if ((c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) && depth-- == 0)
                    break;
                else if ((c == QLatin1Char(',') || c == QLatin1Char(';')) && depth == 0)
                    break;
            }
            take(source.key(), text, text.mid(at, stop - at).trimmed());
        }
    }
    return scan;
}

TEST(PlaceTexts, EveryPlaceInTheProgramReadsAfterAnErrorHasOccurredIn)
{
    const QString root = QStringLiteral(PENNANT_SOURCE_DIR);
    ASSERT_TRUE(QDir(root).exists()) << PENNANT_SOURCE_DIR;
    const Scan scan = scanSources(root);
    EXPECT_GT(scan.files, 500);
    // The scan sees the program's places: hundreds of them, in every form.
    EXPECT_GT(scan.places.size(), 500);
    for (const char *name : {"BackupPlace", "RestorePlace", "GeneratingPlace", "UpdatingOfficials"})
        EXPECT_TRUE(scan.namesResolved.contains(QString::fromLatin1(name))) << name;
    const auto seen = [&](const QString &text) {
        return std::any_of(scan.places.cbegin(), scan.places.cend(), [&](const Place &p) { return p.text == text; });
    };
    EXPECT_TRUE(seen(QStringLiteral("backing up the database")));
    EXPECT_TRUE(seen(QStringLiteral("generating data")));
    EXPECT_TRUE(seen(QStringLiteral("restoring database")));

    QSet<QString> reported;
    for (const Place &place : scan.places) {
        if (reported.contains(place.file + QLatin1Char('\n') + place.text))
            continue;
        reported.insert(place.file + QLatin1Char('\n') + place.text);
        const QString problem = placeProblem(place.text, place.whole);
        EXPECT_TRUE(problem.isEmpty()) << place.file.toStdString() << ": \"" << place.text.toStdString() << "\" "
                                       << problem.toStdString() << " (\"An error has occurred in "
                                       << place.text.toStdString() << ". The error message was\")";
    }
    // What the box shows for one of them.
    EXPECT_EQ(pennant::ErrorMessageText(QStringLiteral("disk full"), QStringLiteral("backing up the database")),
              QStringLiteral("An error has occurred in backing up the database. The error message was\ndisk full"));
}

} // namespace
