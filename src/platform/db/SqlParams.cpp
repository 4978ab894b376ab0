/*
 * Turns SQL with :names into the same text with '?' marks, and lists the name behind each mark.
 * The first words of the statement decide how much of it is scanned; after that one pass moves an
 * index from left to right. At each position a branch recognises one piece (literal, comment,
 * parameter, word or single character), copies or replaces it whole, and sets the index just past
 * it. Text and names grow together in that pass, which keeps the n-th name matched to the n-th '?'
 * it wrote.
 */
#include "SqlParams.h"

namespace pennant::db {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// Digits and '$' count only after the first character, so ':1' stays ordinary text while ':A1$' is
// a parameter.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Reads the words of the statement, skipping blanks and comments; used to tell
// PSQL definitions (whose :names are variables) from plain statements.
QStringList leadingWords(const QString &s, int count)
{
    // Stops early at the first character that is no blank, comment or word, such as '(', so the
    // list may be shorter than count, or empty. Words come back in upper case, which lets the
    // caller compare them without regard to case.
    QStringList words;
    int i = 0;
    const int n = s.size();
    while (i < n && words.size() < count) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (isNameStart(c)) {
            const int start = i;
            while (i < n && isNameChar(s[i]))
                ++i;
            words << s.mid(start, i - start).toUpper();
        } else {
            break;
        }
    }
    return words;
}

// How much of the text is scanned for parameters: the whole, nothing, or only what precedes the
// first AS.
enum class Mode { All, None, UntilAs };

Mode scanMode(const QString &sql)
{
    const QStringList w = leadingWords(sql, 5);
    if (w.isEmpty())
        return Mode::All;
    static const QStringList psqlObjects = {QStringLiteral("PROCEDURE"), QStringLiteral("TRIGGER"),
                                            QStringLiteral("FUNCTION"), QStringLiteral("PACKAGE")};
    if (w[0] == QLatin1String("EXECUTE") && w.size() > 1 && w[1] == QLatin1String("BLOCK"))
        return Mode::UntilAs;
    // Index of the word that names the kind of object: 1 after CREATE, ALTER or RECREATE, 3 after
    // CREATE OR ALTER. "create or alter trigger T" finds TRIGGER at 3 and gives None; "create
    // table T" finds TABLE at 1 and gives All.
    int i = 0;
    if (w[0] == QLatin1String("CREATE") || w[0] == QLatin1String("ALTER") || w[0] == QLatin1String("RECREATE"))
        i = 1;
    else
        return Mode::All;
    // CREATE OR ALTER ...
    if (w[0] == QLatin1String("CREATE") && w.size() > 2 && w[1] == QLatin1String("OR") && w[2] == QLatin1String("ALTER"))
        i = 3;
    if (i < w.size() && psqlObjects.contains(w[i]))
        return Mode::None;
    return Mode::All;
}

} // namespace

ParsedSql parseSqlParams(const QString &sql, bool convertNames)
{
    ParsedSql out;
    const Mode mode = convertNames ? scanMode(sql) : Mode::None;
    const int n = sql.size();
    if (mode == Mode::None) {
        out.sql = sql;
        // Bare '?' still count; in a PSQL body there are none outside literals.
        return out;
    }
    // The result is never longer than the input, since a parameter of two or more characters
    // shrinks to one '?'.
    out.sql.reserve(n);
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Literal or quoted identifier; a doubled quote is an escaped one.
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        // Steps over both quotes of a pair, so 'it''s' is one literal and a ':'
                        // after the pair is still inside it.
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Moves past the closing quote; with no closing quote the rest of the text is taken as
            // the literal.
            j = qMin(j + 1, n);
            out.sql.append(QStringView(sql).mid(i, j - i));
            i = j;
        } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && i + 2 < n && sql[i + 1] == QLatin1Char('\'')
                   && (i == 0 || !isNameChar(sql[i - 1]))) {
            // Q-string literal: q'{...}' with a closing delimiter of choice.
            const QChar open = sql[i + 2];
            const QChar close = open == QLatin1Char('(') ? QLatin1Char(')')
                                : open == QLatin1Char('[') ? QLatin1Char(']')
                                : open == QLatin1Char('{') ? QLatin1Char('}')
                                : open == QLatin1Char('<') ? QLatin1Char('>')
                                                           : open;
            // Starts after q, the quote and the opening delimiter. Only the closing delimiter
            // directly followed by a quote ends it, so in q'{it's}' the inner quote is plain text.
            // This branch must come before the word branches, which would take the q as a word.
            int j = i + 3;
            while (j + 1 < n && !(sql[j] == close && sql[j + 1] == QLatin1Char('\'')))
                ++j;
            j = qMin(j + 2, n);
            out.sql.append(QStringView(sql).mid(i, j - i));
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // The line break is left for the next round, which copies it as an ordinary character.
            int j = sql.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n : j;
            out.sql.append(QStringView(sql).mid(i, j - i));
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.sql.append(QStringView(sql).mid(i, j - i));
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql[i + 1])) {
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            // Stored without the colon and in the case it was written. "A=:ID or B=:ID" becomes
            // "A=? or B=?" with the names ID, ID.
            out.names << sql.mid(i + 1, j - i - 1);
            out.sql.append(QLatin1Char('?'));
            i = j;
        } else if (c == QLatin1Char('?')) {
            out.names << QString();
            out.sql.append(c);
            ++i;
        } else if (mode == Mode::UntilAs && isNameStart(c)) {
            // Whole words are compared, so ALIAS does not end the scan, and an AS in a literal,
            // quoted name or comment was consumed by an earlier branch. "execute block (X int =
            // :Start) as begin Y = :X; end" yields one name, Start, and keeps :X.
            int j = i;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            if (word.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0) {
                // The body of the block: its :names are variables.
                out.sql.append(QStringView(sql).mid(i));
                return out;
            }
            out.sql.append(word);
            i = j;
        } else if (isNameStart(c) || c.isDigit()) {
            // Copy whole words so that a ':' never follows inside one by accident.
            int j = i;
            while (j < n && isNameChar(sql[j]))
                ++j;
            out.sql.append(QStringView(sql).mid(i, j - i));
            i = j;
        } else {
            out.sql.append(c);
            ++i;
        }
    }
    return out;
}

} // namespace pennant::db
