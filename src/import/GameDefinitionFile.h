#pragma once
// The game definition text: one match's result data in TAB-separated
// sections, written by the match import file and read back by the game
// importer. This part reads it and nothing else: sections, values, the kind
// of a game file, the match identity and the import stamps. QtCore only; no
// database.
//
// A section is a start line holding "###<Name>_START###", a header line,
// record lines and an end line holding "###<Name>_END###"; markers are found
// anywhere in a line, in any letter case. The header's column names are found
// in any case and order; a value comes from its column's position in the
// record (missing trailing fields: absent).
//
//   TGameDefinitionText file(lines);
//   TSection def = file.section("GAME_DEFINITION");
//   int gameId = def.value(0, "GAMEID", 0, 'I').toInt();

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

namespace pennant::gameimport {

// What a game file is, from its content.
enum class GameFileKind { Definition = 0, Federation = 1, BasketballXml = 2, BaseballXml = 3 };

// In this order: "[TAVRIXGAMERESULTS]" in any case -> Federation; the exact
// "###Game_Definition_START###" -> Definition; "<webcasting" ->
// BasketballXml; "<bsgame source" -> BaseballXml; anything else Definition.
GameFileKind DetectGameFileKind(const QString &text);

// A file's bytes as lines: decoded as UTF-8, or Windows-1252 when they are
// not valid UTF-8, split at LF with a CR before it dropped.
QStringList GameFileLines(const QByteArray &bytes);

// The value a file leaves out, and the lookups' "nothing found".
inline constexpr int NotGiven = -100;

// "12:30" -> 12.5, "12:05" and "12:5" -> 12 + 5/60, "45" and "" -> 0: the
// minutes before ":" and the seconds after it (a "0" after ":" makes the next
// single character the seconds), each 0 when not a number.
double MinutesTextToNumber(const QString &text);
// A playing time: empty 0; with "." a number; with ":" minutes and seconds as
// above; otherwise a number, 0 when it is none.
double PlayingTimeValue(const QString &text);

// One field read with a type letter: B flag ("T" when the text starts with T
// or Y in any case, else "F"), D date "yyyy-mm-dd", I integer, M memo
// (control characters as blanks, trimmed, "<br>"/"<BR>" as LF), N number
// ("." decimals), S text (one pair of enclosing double quotes removed,
// control characters as blanks, trimmed), T time of day. Default when the
// field is absent, and for B, D, I, N and T when it is empty or does not
// convert. B, M and S give QString, D QDate, I int, N double, T QTime.
QVariant ReadFieldValue(const QStringList &fields, int index, const QVariant &defaultValue, char type);

// One section: the header's column names (upper-cased, trimmed; a trailing
// separator adds no column) and the records split at the separator.
class TSection
{
public:
    TSection() = default;
    // Text: the lines between the markers that are not blank, joined by LF.
    static TSection parse(const QString &text, QChar separator = QLatin1Char('\t'));

    bool isEmpty() const { return m_empty; }          // no line at all
    bool hasRecords() const { return !m_records.isEmpty(); }
    int recordCount() const { return int(m_records.size()); }
    const QStringList &columns() const { return m_columns; }
    const QStringList &record(int i) const { return m_records.at(i); }
    // The record as it stood in the file (its fields joined again).
    QString recordText(int i) const { return m_records.at(i).join(m_separator); }

    int columnIndex(const QString &name) const;        // any case; -1 when none
    bool has(const QString &name) const { return columnIndex(name) >= 0; }
    QVariant value(int record, const QString &column, const QVariant &defaultValue, char type) const;

private:
    bool m_empty = true;
    QChar m_separator = QLatin1Char('\t');
    QStringList m_columns;
    QList<QStringList> m_records;
};

// A section start without its end, found when a file is checked.
struct TSectionProblem
{
    QString name;  // as written in the file
    int line = 0;  // 1-based line of the start marker
};

// The file's lines with the section search of the importer.
class TGameDefinitionText
{
public:
    TGameDefinitionText() = default;
    explicit TGameDefinitionText(QStringList lines) : m_lines(std::move(lines)) {}

    const QStringList &lines() const { return m_lines; }
    // The first section of that name from the top: the lines strictly
    // between its start and the first end line after it that are not blank,
    // joined by LF (kept untrimmed). Empty when there is no start line, or no
    // end line after it. With Remove the section (start to end line) leaves
    // this copy of the lines, so that the next search finds the next one.
    QString readSection(const QString &name, bool remove = false);
    TSection section(const QString &name, QChar separator = QLatin1Char('\t'));
    // The first section start (any name) that has no end line after it.
    bool firstUnclosedSection(TSectionProblem &problem) const;

private:
    QStringList m_lines;
};

// The match a GAME_DEFINITION record names. Team1, Team2 and CompID stay
// NotGiven when their column is absent (0 when present but not a number).
struct TGameIdentity
{
    int gameId = 0;
    int team1 = NotGiven, team2 = NotGiven, compId = NotGiven;
    QDate gameDate;  // invalid: none
    QString team1Name, team2Name, compName;  // up to 50 characters
};
TGameIdentity ReadGameIdentity(const TSection &definition);

// One GAME_IMPORT stamp.
struct TImportStamp
{
    QDate date;
    QTime time;
    int gameId = 0;
    QString computerName, databaseName;
};
// Every stamp of the file, each section read and removed in turn, until a
// section without lines.
QList<TImportStamp> ReadImportStamps(TGameDefinitionText file);
// "Imported at hh:mm:ss on dd/mm/yyyy into database "D"  on computer "C"".
QString ImportStampLine(const TImportStamp &stamp);

} // namespace pennant::gameimport
