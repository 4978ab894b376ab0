/*
 * Splits an SQL script into statements, runs them in order on a connection, and tells which
 * database object a CREATE statement makes and whether it exists. The text or file is parsed to
 * its end first, so a syntax error anywhere stops the script before its first statement runs. The
 * parser passes each finished piece to a classifier, which makes it a statement for the engine, a
 * commit or rollback, a switch of AUTODDL, a new terminator, or nothing. The runner holds commits
 * back so that the last one also covers the caller's last step. Failures in parsing and in the
 * database leave the script routines as EPYCException, with the place in the script where one is
 * known.
 */
#include "maintenance/SqlScript.h"

#include "maintenance/UpdateDownloadFormat.h"
#include "core/EPYCException.h"
#include "core/MaindataModule.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace pennant::maintenance {

// The text and the line are kept apart from the what() string, so message() can build its QString
// without converting back from std::string.
ScriptSyntaxError::ScriptSyntaxError(const QString &what, int line)
    : std::runtime_error(QStringLiteral("%1 (line %2)").arg(what).arg(line).toStdString()), m_what(what), m_line(line)
{
}

QString ScriptSyntaxError::message() const
{
    return QStringLiteral("%1 (line %2)").arg(m_what).arg(m_line);
}

ScriptRunError::ScriptRunError(const QString &message, int line, const QString &statement)
    : std::runtime_error(message.toStdString()), m_message(message), m_line(line), m_statement(statement)
{
}

namespace {

// Decides whether a q before a quote stands alone or is the end of a longer word; only the former
// opens a q'...' string.
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The closing delimiter of a q'...' string. Brackets close with their partner, and any other
// character closes itself, as in q'!text!'.
QChar closingOf(QChar open)
{
    switch (open.unicode()) {
    case '(': return QLatin1Char(')');
    case '[': return QLatin1Char(']');
    case '{': return QLatin1Char('}');
    case '<': return QLatin1Char('>');
    default: return open;
    }
}

// Patterns ignore case because keywords may be written either way. They are matched against
// trimmed text, so ^ stands at the statement's first word.
QRegularExpression rx(const char *pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

// Sorts one statement (without its terminator) into what the runner does with
// it. Returns false for a statement that is only a setting of the interactive
// tool (skipped); changes Term for SET TERM.
bool classify(const QString &text, int line, QString &term, ScriptStatement &out)
{
    // SET TERM must be tried before the refused list, whose bare SET would otherwise reject it.
    // The new terminator is one run of characters without blanks: "SET TERM ^" makes it "^".
    static const QRegularExpression setTerm = rx("^SET\\s+TERM\\s+(\\S+)$");
    static const QRegularExpression commit = rx("^COMMIT(\\s+WORK)?$");
    static const QRegularExpression rollback = rx("^ROLLBACK(\\s+WORK)?$");
    static const QRegularExpression autoDdl = rx("^SET\\s+AUTO(DDL)?(\\s+(ON|OFF))?$");
    // These SET forms belong to the engine's own SQL and go to it unchanged. The test stands
    // before the other two lists because the refused list would take them for unknown settings.
    static const QRegularExpression sqlSet = rx("^SET\\s+(GENERATOR|STATISTICS|TRANSACTION|DEFAULT|ROLE)\\b");
    static const QRegularExpression toolSet =
        rx("^SET\\s+(NAMES|SQL\\s+DIALECT|ECHO|BAIL|LIST|STATS|COUNT|PLAN|PLANONLY|TIME|WARNINGS|WNG|HEADING|"
           "BLOBDISPLAY|BLOB|ROWCOUNT|MAXROWS|KEEP_TRAN_PARAMS|EXEC_PATH_DISPLAY|PER_TABLE_STATS|SQLDA_DISPLAY)\\b");
    // The closing SET is a catch-all: a SET found neither among the engine's forms nor among the
    // skipped tool settings is refused, not silently ignored.
    static const QRegularExpression refused =
        rx("^((CREATE|DROP)\\s+(DATABASE|SCHEMA)|CONNECT|INPUT|OUTPUT|SHOW|QUIT|EXIT|EDIT|SHELL|SET)\\b");

    out = {};
    out.line = line;
    QRegularExpressionMatch m = setTerm.match(text);
    if (m.hasMatch()) {
        term = m.captured(1);
        return false;
    }
    if (commit.match(text).hasMatch()) {
        out.kind = ScriptStatement::Kind::Commit;
        return true;
    }
    if (rollback.match(text).hasMatch()) {
        out.kind = ScriptStatement::Kind::Rollback;
        return true;
    }
    m = autoDdl.match(text);
    if (m.hasMatch()) {
        // Group 3 is empty when neither ON nor OFF is given, so a plain "SET AUTODDL" counts as
        // ON.
        out.kind = m.captured(3).compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0
                       ? ScriptStatement::Kind::AutoDdlOff
                       : ScriptStatement::Kind::AutoDdlOn;
        return true;
    }
    if (!sqlSet.match(text).hasMatch()) {
        if (toolSet.match(text).hasMatch())
            return false;
        m = refused.match(text);
        if (m.hasMatch())
            throw ScriptSyntaxError(QStringLiteral("\"%1\" cannot be run from a script here")
                                        .arg(text.section(QRegularExpression(QStringLiteral("\\s")), 0, 1,
                                                          QString::SectionSkipEmpty)),
                                    line);
    }
    // Only this kind carries its text. Commit, Rollback and the AUTODDL kinds have just a line, so
    // an error raised at one of them is reported without a statement.
    out.kind = ScriptStatement::Kind::Sql;
    out.text = text;
    return true;
}

} // namespace

// Walks the script once. Comments, strings and quoted names are passed over whole, so a terminator
// inside them does not end a statement. A statement begins at its first character that is neither
// blank nor comment, and startLine keeps that line for error messages.
QList<ScriptStatement> ParseSqlScript(const QString &script)
{
    QList<ScriptStatement> result;
    QString term = QStringLiteral(";");
    const qsizetype n = script.size();
    qsizetype i = 0;
    int line = 1;
    qsizetype start = -1;  // where the statement being read begins; -1 between statements
    int startLine = 0;

    auto begin = [&]() {
        // Does nothing once a statement has begun, so the branches below may call it freely
        // without moving the start.
        if (start < 0) {
            start = i;
            startLine = line;
        }
    };
    // Moves i to End, counting the line breaks passed over.
    auto advanceTo = [&](qsizetype end) {
        for (; i < end; ++i)
            if (script.at(i) == QLatin1Char('\n'))
                ++line;
    };

    while (i < n) {
        const QChar c = script.at(i);
        // At the last character this is a null QChar, so the two-character tests below fail
        // without reading past the end.
        const QChar next = i + 1 < n ? script.at(i + 1) : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // Stops on the line break itself, which the next round passes and counts. A comment
            // that ends the script simply runs to the end.
            qsizetype end = script.indexOf(QLatin1Char('\n'), i);
            advanceTo(end < 0 ? n : end);
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                throw ScriptSyntaxError(QStringLiteral("A comment (/*) is never closed"), line);
            advanceTo(end + 2);
            continue;
        }
        if (script.mid(i, term.size()) == term) {
            // With no statement begun, as between the two marks of ";;", the terminator is just
            // passed over.
            if (start >= 0) {
                // The text is cut straight from the script, so a comment inside a statement stays
                // in it, while one before its first word is left out.
                const QString text = script.mid(start, i - start).trimmed();
                ScriptStatement st;
                if (classify(text, startLine, term, st))
                    result.append(st);
            }
            start = -1;
            advanceTo(i + term.size());
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            begin();
            const int at = line;
            qsizetype j = i + 1;
            // Looks for a quote that is not doubled. In 'it''s' the quote at 3 is followed by
            // another at 4, so the search goes on from 5 and ends at 6.
            for (;;) {
                j = script.indexOf(c, j);
                if (j < 0)
                    throw ScriptSyntaxError(c == QLatin1Char('\'') ? QStringLiteral("A string (') is never closed")
                                                                   : QStringLiteral("A quoted name (\") is never closed"),
                                            at);
                if (j + 1 < n && script.at(j + 1) == c) {
                    j += 2;  // doubled quote inside
                    continue;
                }
                break;
            }
            advanceTo(j + 1);
            continue;
        }
        // Such a string ends only at its closing delimiter followed by a quote, so single quotes
        // may stand inside. In q'{a'b}' the search starts at 3, passes the quote at 4 and finds
        // the end at 6. The test of the character before keeps a word that merely ends in q from
        // opening one.
        if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'') && i + 2 < n &&
            (i == 0 || !isIdentChar(script.at(i - 1)))) {
            begin();
            const int at = line;
            const QChar close = closingOf(script.at(i + 2));
            const qsizetype end = script.indexOf(QString(close) + QLatin1Char('\''), i + 3);
            if (end < 0)
                throw ScriptSyntaxError(QStringLiteral("A string (q') is never closed"), at);
            advanceTo(end + 2);
            continue;
        }
        if (!c.isSpace())
            begin();
        advanceTo(i + 1);
    }
    // Blanks and comments after the last terminator never set start, so they are allowed. Any
    // other text there is an error, even a complete statement that lacks its terminator.
    if (start >= 0) {
        const QString rest = script.mid(start).trimmed();
        // "SET TERM ; ^" style leftovers are not statements; anything else is unfinished.
        throw ScriptSyntaxError(QStringLiteral("The script ends inside a statement that is not ended by \"%1\": %2")
                                    .arg(term, rest.left(60)),
                                startLine);
    }
    return result;
}

// Returns how many SQL statements ran, without COMMIT, ROLLBACK and the switches; ones rolled back
// later still count. Commits, when given, receives the number of commits made, also when a
// database error ends the run, so the caller can tell whether part of the script stays done.
int RunScriptStatements(db::Connection &connection, const QList<ScriptStatement> &statements,
                        const ScriptLastStep &lastStep, int *commits)
{
    // Hand-built: the script commits part-way, where it asks to.
    db::Transaction tr(connection);
    db::Query q(tr);
    // Nothing here binds parameters, and the body of a trigger or procedure may hold names such as
    // :ID, which must reach the engine as written.
    q.setParamCheck(false);
    bool autoDdl = true;
    // A commit the script asked for (COMMIT, or DDL while AUTODDL is on) is
    // made when the next statement is about to run: the last one is made at
    // the end, together with the caller's last step.
    bool commitDue = false;
    int count = 0;
    int committed = 0;
    auto commitNow = [&] {
        // The statement is released before its transaction ends. With no active transaction
        // nothing is committed or counted, so a COMMIT without work before it has no effect.
        q.unprepare();
        if (tr.isActive()) {
            tr.commit();
            ++committed;
        }
        commitDue = false;
    };
    const ScriptStatement *current = nullptr;
    try {
        for (const ScriptStatement &st : statements) {
            current = &st;
            switch (st.kind) {
            case ScriptStatement::Kind::Commit:
                commitDue = true;
                break;
            case ScriptStatement::Kind::Rollback:
                // A commit still due must be made first, or the rollback would also take back work
                // the script had already asked to keep.
                if (commitDue)
                    commitNow();
                q.unprepare();
                if (tr.isActive())
                    tr.rollback();
                break;
            case ScriptStatement::Kind::AutoDdlOn:
                autoDdl = true;
                break;
            case ScriptStatement::Kind::AutoDdlOff:
                autoDdl = false;
                break;
            case ScriptStatement::Kind::Sql:
                if (commitDue)
                    commitNow();
                q.setSql(st.text);
                q.prepare();
                q.run();
                ++count;
                // The engine completes DDL at commit, so later statements can rely on a new table
                // only after it. The commit waits for the next SQL statement, a ROLLBACK or the
                // end.
                if (autoDdl && q.kind() == db::StatementKind::Ddl)
                    commitDue = true;
                break;
            }
        }
        current = nullptr;
        q.unprepare();
        if (lastStep) {
            // A script that is empty or ends in ROLLBACK leaves no active transaction, but the
            // last step needs one to work in.
            tr.ensureStarted();
            lastStep(tr);
        }
        // Commits even when the script does not end in COMMIT. For INSERT, COMMIT, INSERT the
        // first commit is made just before the second INSERT and this one is the second. If the
        // last step fails, only the second INSERT is undone with it.
        commitNow();
    } catch (const db::DbError &e) {
        q.unprepare();
        if (tr.isActive()) {
            try {
                // Takes back only the work since the last commit. An error of the rollback itself
                // is swallowed so that the original one reaches the caller.
                tr.rollback();
            } catch (...) {
            }
        }
        if (commits)
            *commits = committed;
        throw ScriptRunError(e.message(), current ? current->line : 0, current ? current->text : QString());
    }
    if (commits)
        *commits = committed;
    return count;
}

void RunSQLScript(const QString &scriptOrFile, bool isFile)
{
    RunSQLScript(MaindataModule().MainFIBDatabase, scriptOrFile, isFile);
}

// --- objects a script makes -----------------------------------------------------------

std::optional<ScriptObject> ObjectMadeBy(const QString &statement)
{
    using Kind = ScriptObject::Kind;
    // Group 1 may hold several words, such as UNIQUE DESC INDEX or GLOBAL TEMPORARY TABLE, which
    // is why tables and indices are told by the end of the word below. Group 2 is the name, still
    // with its quotes if it has them.
    static const QRegularExpression create = rx(
        "^CREATE\\s+(DOMAIN|(?:GLOBAL\\s+TEMPORARY\\s+)?TABLE|VIEW|(?:UNIQUE\\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\\s+)?INDEX|"
        "GENERATOR|SEQUENCE|TRIGGER|PROCEDURE|FUNCTION|EXCEPTION|ROLE)\\s+(\"(?:[^\"]|\"\")+\"|[A-Z][A-Z0-9_$]*)");
    const QRegularExpressionMatch m = create.match(statement);
    if (!m.hasMatch())
        return std::nullopt;
    const QString word = m.captured(1).toUpper();
    ScriptObject object;
    if (word == QLatin1String("DOMAIN"))
        object.kind = Kind::Domain;
    else if (word.endsWith(QLatin1String("TABLE")) || word == QLatin1String("VIEW"))
        object.kind = Kind::Relation;
    else if (word.endsWith(QLatin1String("INDEX")))
        object.kind = Kind::Index;
    else if (word == QLatin1String("GENERATOR") || word == QLatin1String("SEQUENCE"))
        object.kind = Kind::Generator;
    else if (word == QLatin1String("TRIGGER"))
        object.kind = Kind::Trigger;
    else if (word == QLatin1String("PROCEDURE"))
        object.kind = Kind::Procedure;
    else if (word == QLatin1String("FUNCTION"))
        object.kind = Kind::Function;
    else if (word == QLatin1String("EXCEPTION"))
        object.kind = Kind::Exception;
    else
        object.kind = Kind::Role;
    const QString name = m.captured(2);
    // Gives the name as the engine stores it: an unquoted Clubs becomes CLUBS, while a quoted name
    // keeps its case and loses the outer quotes and the doubling of inner ones.
    object.name = name.startsWith(QLatin1Char('"')) ? name.mid(1, name.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""))
                                                    : name.toUpper();
    return object;
}

// Looks the name up in the system table for its kind; tables and views share RDB$RELATIONS. The
// comparison respects case, so the name must be in its stored form, as ObjectMadeBy gives it. The
// table and column names come from the fixed list here, and the object's name is bound as a
// parameter.
bool ObjectExists(db::Transaction &transaction, const ScriptObject &object)
{
    using Kind = ScriptObject::Kind;
    QString table, column;
    switch (object.kind) {
    case Kind::Domain: table = QStringLiteral("RDB$FIELDS"), column = QStringLiteral("RDB$FIELD_NAME"); break;
    case Kind::Relation: table = QStringLiteral("RDB$RELATIONS"), column = QStringLiteral("RDB$RELATION_NAME"); break;
    case Kind::Index: table = QStringLiteral("RDB$INDICES"), column = QStringLiteral("RDB$INDEX_NAME"); break;
    case Kind::Generator: table = QStringLiteral("RDB$GENERATORS"), column = QStringLiteral("RDB$GENERATOR_NAME"); break;
    case Kind::Trigger: table = QStringLiteral("RDB$TRIGGERS"), column = QStringLiteral("RDB$TRIGGER_NAME"); break;
    case Kind::Procedure: table = QStringLiteral("RDB$PROCEDURES"), column = QStringLiteral("RDB$PROCEDURE_NAME"); break;
    case Kind::Function: table = QStringLiteral("RDB$FUNCTIONS"), column = QStringLiteral("RDB$FUNCTION_NAME"); break;
    case Kind::Exception: table = QStringLiteral("RDB$EXCEPTIONS"), column = QStringLiteral("RDB$EXCEPTION_NAME"); break;
    case Kind::Role: table = QStringLiteral("RDB$ROLES"), column = QStringLiteral("RDB$ROLE_NAME"); break;
    }
    db::Query q(transaction, QStringLiteral("select 1 from %1 where %2 = ?").arg(table, column));
    q.setParams({object.name});
    q.open();
    return !q.eof();
}

// --- running a script ---------------------------------------------------------------

QList<ScriptStatement> ReadSqlScriptFile(const QString &path)
{
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        throw EPYCException(QStringLiteral("Script file ") + path + QStringLiteral(" is not available"));
    // Parsing is part of reading, so a caller gets either the complete list of statements or an
    // exception naming the file.
    try {
        return ParseSqlScript(decodeText(f.readAll()));
    } catch (const ScriptSyntaxError &e) {
        throw EPYCException(QStringLiteral("Script file ") + path + QStringLiteral(" has not been validated: ") + e.message());
    }
}

void RunSqlScriptStatements(db::Connection &connection, const QList<ScriptStatement> &statements, const QString &name,
                            const ScriptLastStep &lastStep)
{
    // Adds the place to the engine's message, on a line of its own. Commits made before the
    // failure stay in the database.
    try {
        RunScriptStatements(connection, statements, lastStep);
    } catch (const ScriptRunError &e) {
        // A failure at the end (DDL is checked when its transaction commits)
        // has no statement of its own.
        QString where = e.line() > 0 ? QStringLiteral("Line %1 of %2").arg(e.line()).arg(name)
                                     : QStringLiteral("When the work of %1 was committed").arg(name);
        // Line breaks and runs of blanks are folded so the statement fits on one line. One of 250
        // characters is shown as its first 200 followed by "...".
        const QString statement = e.statement().simplified();
        if (!statement.isEmpty())
            where += QStringLiteral(": ") + (statement.size() > 200 ? statement.left(200) + QStringLiteral("...") : statement);
        throw EPYCException(e.message() + QLatin1Char('\n') + where);
    }
}

void RunSQLScript(db::Connection &connection, const QString &scriptOrFile, bool isFile, const ScriptLastStep &lastStep)
{
    // IsFile decides whether the text is a path or the script itself. For a file, run errors name
    // it without its folder, while errors in reading or parsing give the path as passed in.
    if (isFile) {
        RunSqlScriptStatements(connection, ReadSqlScriptFile(scriptOrFile), QFileInfo(scriptOrFile).fileName(), lastStep);
        return;
    }
    QList<ScriptStatement> statements;
    try {
        statements = ParseSqlScript(scriptOrFile);
    } catch (const ScriptSyntaxError &e) {
        throw EPYCException(e.message());
    }
    RunSqlScriptStatements(connection, statements, QStringLiteral("the script"), lastStep);
}

} // namespace pennant::maintenance
