#pragma once
// The federation's game file: the result and box score of one game as a small
// sectioned text, guarded by a checksum trailer. Pure functions of the text
// (QtCore only): line splitting, fields, the checksum, the rounding of written
// statistics, and a reader and a writer that agree with each other.
//
//   [TavrixGameContext]
//   2010/03/07                      the match date, year/month/day
//   <alternate id>;<name>           team A (the match's Team_1)
//   <alternate id>;<name>           team B (Team_2)
//
//   [TavrixGameResults]
//   sA;sB;p1A;p1B;..;p4B;E;p5A;p5B;p6A;p6B;p7A;p7B;attendance;;
//
//   [TavrixStatisticTeamA]
//   id;no;surname;first name;minutes;2pm;2pa;3pm;3pa;ftm;fta;..;fouls;..    one per player
//   (two empty lines)
//   [TavrixStatisticTeamB]
//   ...
//   (two empty lines)
//   <CRC-16/ARC of every line before, each followed by CR LF, in decimal>
//
// Lines end with CR LF except the trailer, which has no line break. A reader
// splits at CR LF, a lone CR or a lone LF. A zero or empty value is written
// as an empty field; a missing field reads as 0.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <stdexcept>

namespace pennant::import {

// A file refused: the message shown to the user and the line it is about
// (from 1; 0 for the file as a whole).
class TavrixFileError : public std::runtime_error
{
public:
    TavrixFileError(const QString &message, int line);
    QString message() const { return message_; }
    int line() const { return line_; }

private:
    QString message_;
    int line_;
};

// ------------------------------------------------------------------ lines and fields

// The lines of a text split at CR LF, a lone CR or a lone LF; a line break
// after the last line makes no extra line (an empty text has no lines).
QList<QByteArray> SplitGameFileLines(const QByteArray &bytes);
QStringList SplitGameFileLines(const QString &text);

// CRC-16/ARC: polynomial 0x8005 bit-reflected (0xA001), initial value 0, no
// final exclusive-or. "123456789" gives 0xBB3D (47933).
quint16 Crc16Arc(const QByteArray &bytes);

// The bytes of the lines, each followed by CR LF.
QByteArray JoinGameFileLines(const QList<QByteArray> &lines);
// The trailer of those lines: the decimal text of the CRC of their join.
QString GameFileChecksum(const QList<QByteArray> &lines);

// A field of a results, statistic or roster line (GetGameFileField): fields
// are separated by ";" (no quoting); consecutive separators give empty
// fields, separators at the end of the line give no fields. Counted from 1.
// A field beyond the last reads as 0 (whole number) or "Error" (text); a
// whole number that is empty or not a decimal whole number (an optional sign
// is accepted; 23.5 is not) reads as 0; a text is the field unchanged.
enum class GameFileFieldKind { WholeNumber, Text };
QVariant GetGameFileField(const QString &line, int fieldNo, GameFileFieldKind kind);
int GameFileNumber(const QString &line, int fieldNo);
QString GameFileText(const QString &line, int fieldNo);
// The number of fields of a line under the same rules.
int GameFileFieldCount(const QString &line);
// A decimal whole number with an optional sign and nothing else; false when
// the text is not one (or does not fit an int).
bool ReadWholeNumber(const QString &text, int &value);

// The nearest whole number, halves going to the even neighbour.
qint64 RoundHalfEven(double value);
// A statistic as written (StatFieldText): a null or empty value gives
// DefaultText; otherwise the value rounded half to even in decimal, and
// DefaultText instead when that is "0".
QString StatFieldText(const QVariant &value, const QString &defaultText = {});

// ------------------------------------------------------------------ the game file

inline constexpr char TavrixGameContextHeader[] = "[TavrixGameContext]";
inline constexpr char TavrixGameResultsHeader[] = "[TavrixGameResults]";
inline constexpr char TavrixTeamAHeader[] = "[TavrixStatisticTeamA]";
inline constexpr char TavrixTeamBHeader[] = "[TavrixStatisticTeamB]";

// The identifier of a team-total row in a statistic line (the GamePlayers row
// whose PlayerID is -999).
inline constexpr int TavrixTeamTotalId = 5;

// The GamePlayers column each of the statistic line's fields 5 to 18 is
// written from and read into. Field 15 (fouls) is written as Stat7 + Stat8
// and read into Stat7 alone.
inline constexpr std::array<int, 14> TavrixStatColumns = {20, 2, 1, 5, 4, 16, 15, 13, 14, 9, 7, 12, 11, 10};

// STAT column number -> value.
using TavrixStats = QMap<int, double>;

// The counted columns (those of TavrixStatColumns) with the figures derived
// from them: Stat3, Stat6, Stat17 (percentages, full real values), Stat21
// (points), Stat24, Stat25, Stat26, Stat27 and Stat28 (efficiency).
TavrixStats WithDerivedTavrixStats(TavrixStats counted);

// One statistic line as read.
struct TavrixStatLine
{
    int line = 0;             // from 1
    int identifier = 0;       // field 1 as a whole number
    bool teamTotal = false;   // identifier 5
    QString playNo;           // team A: the text as it stands; team B: its whole number's text
    QString playNoText;       // field 2 as it stands, on either side (empty when the line has none)
    QString surname, firstName;   // fields 3 and 4, up to 50 characters (empty when missing)
    bool started = false;     // minutes above 0
    TavrixStats stats;        // the counted columns and the derived ones
};

struct TavrixGame
{
    QString dateText;         // the context's date line
    QDate date;               // null when it does not read as a date
    int dateLine = 0;
    QString teamA, teamB;     // the alternate identifiers (trimmed; empty when the line has no ";")
    int teamALine = 0, teamBLine = 0;
    int resultsLine = 0;
    int resultsFields = 0;    // the number of fields of the results line
    int scoreA = 0, scoreB = 0;   // -999: the file carries no valid score
    int extraPeriods = 0;     // as the file says (0 to 4 accepted, see TavrixResultsProblem)
    // Points of period p (1 to 4 + extra periods, when that is accepted) at
    // index p - 1: team A, team B. A fourth extra period (period 8) has no
    // field of its own and reads as 0.
    QList<std::array<int, 2>> periodPoints;
    int attendance = 0;       // field 18
    QList<TavrixStatLine> teamALines, teamBLines;
};

// Proves the checksum (an empty file, or any trailer that is not exactly the
// decimal text of the CRC, is "Invalid Checksum, file cannot be imported"),
// finds the sections ("Invalid file, missing <name> section" for the first one
// missing, in the order results, team A, team B, context) and reads them.
// Throws TavrixFileError. The text may be UTF-8 or Windows-1252.
TavrixGame ReadTavrixGameFile(const QByteArray &bytes);

// The refusal a results line earns before anything is written: a score of
// -999 ("Valid team scores are not present for this game") or a number of
// extra periods outside 0 to 4 ("Invalid number of extra periods."). Empty
// when the results can be imported.
QString TavrixResultsProblem(const TavrixGame &game);

// ------------------------------------------------------------------ writing

// One box-score row to write: the member's federation number ("5" for a
// team-total row), playing number, names, and the statistics by column
// (a missing or null value counts as empty).
struct TavrixExportRow
{
    QString identifier, playNo, surname, firstName;
    QMap<int, QVariant> stats;
};

struct TavrixExportGame
{
    QDate date;
    QString teamAId, teamAName, teamBId, teamBName;
    QVariant scoreA, scoreB;          // null: written empty
    int extraPeriods = 0;
    // Period -> points (Stat21) per team; a period without a key has no row.
    QMap<int, QVariant> periodPointsA, periodPointsB;
    QVariant attendance;              // null: "0"
    QList<TavrixExportRow> rowsA, rowsB;   // in any order; written by playing number
};

// The lines of the file, trailer not included.
QStringList TavrixGameFileLines(const TavrixExportGame &game);
// The file's bytes: every line in UTF-8 followed by CR LF, then the trailer
// with no line break.
QByteArray WriteTavrixGameFile(const TavrixExportGame &game);

// ------------------------------------------------------------------ the roster file

// One player line of a team section.
struct TavrixRosterPlayer
{
    int line = 0;
    QString number, birthDateText, surname, firstName;
};

// One "[TavrixClub]" section: its code line ("key=code") and name line
// ("key=name", cut to 50 characters), then its player lines.
struct TavrixRosterTeam
{
    int headerLine = 0;
    QString code, name;
    QList<TavrixRosterPlayer> players;
    // Its player lines of fewer than four fields, passed over (with the line).
    QStringList skipped;
};

struct TavrixRoster
{
    bool hasContext = false;          // a "[TavrixCompetitionContext]" line (any case)
    int contextLine = 0;              // the line after it
    QString contextText;              // that line as it stands
    QString season, abbreviation;     // split at its first ";"
    bool contextValid = false;        // both parts present and not empty
    QList<TavrixRosterTeam> teams;
    // The sections the reader passed over, with their line: a header followed
    // by a blank line or by nothing, a section without a name line.
    QStringList skipped;
};

// Reads a roster file (UTF-8 or Windows-1252). Never throws.
TavrixRoster ReadTavrixRoster(const QByteArray &bytes);

} // namespace pennant::import
