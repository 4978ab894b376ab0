#pragma once
// The box-score export files (".exp") a basketball game arrives in, read into
// the rows an import writes. Three layouts, one reader each; every reader is a
// pure function of the file's text and never touches the database.
//
// Name-keyed (the statistics product's own exporter, "courttally", and the
// older courthist's export button):
//   team line    pass,side,99,<team name>,<values 1..25>,<time not read>
//   player line  pass,side,<playing no>,<first name> <surname>,<values 1..25>,<minutes>:<seconds>
//   A pass is side 1's team line and its players, then side 2's; pass 0 is the
//   whole game, passes 1 and up one period each.
// Key-carrying (courtdump): as above with the team's or the player's key
//   after the side, every team block ended by an empty line, and after the
//   last pass the two closing lines  side,<team key>,<not read>,<final score>.
// Live statistics: the name-keyed shape with its own order of values.
//
// A team line gives the TeamStat columns of its pass; a player line of pass 0
// the GamePlayers columns (player lines of periods are not read). Bad input
// (no second team, a pass, key, value or time that is not a number, a short
// line, a broken block) throws ExportFileError naming the file and the line.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace pennant::gameimport {

enum class ExportLayout { NameKeyed, KeyCarrying, LiveStatistics };

class ExportFileError : public std::runtime_error
{
public:
    // Line is counted from 1; 0 when the fault is the file as a whole, -1 when
    // the file does not exist (or cannot be read).
    ExportFileError(const QString &fileName, int line, const QString &what);
    QString message() const { return message_; }
    QString fileName() const { return fileName_; }
    int line() const { return line_; }

private:
    QString fileName_, message_;
    int line_;
};

// STAT column number -> value. A column absent from the map is not written.
using TStatValues = QMap<int, double>;

struct TExportTeamLine
{
    int line = 0;        // from 1
    int pass = 0;
    int side = 0;        // 1 or 2, by position in the pass
    int key = 0;         // the team's Team_ID (key-carrying layout), else 0
    QString name;
    int points = 0;      // free throws + 2 x field goals + 3 x three-pointers
    TStatValues stats;   // read and derived columns; STAT21 = points
    // STAT28 before STAT22 and STAT23 enter it. The live-statistics layout
    // carries both (STAT28 is in Stats); the name-keyed layout has neither and
    // the stored ones enter it.
    double stat28Base = 0;
};

struct TExportPlayerLine
{
    int line = 0;
    int side = 0;
    int key = 0;         // Player_ID (key-carrying layout), else 0
    QString playNo;
    QString fullName, firstName, surname;  // first name: before the first blank; surname: after it
    double minutes = 0;  // time played, minutes + seconds / 60 (= STAT20)
    TStatValues stats;
    double stat28Base = 0;  // as on the team line
};

struct TGameExport
{
    QString fileName;
    ExportLayout layout = ExportLayout::NameKeyed;
    QList<TExportTeamLine> teams;          // pass by pass: side 1, side 2
    QList<TExportPlayerLine> players;      // pass 0 only, side 1's first
    // The key-carrying layout's closing lines: keys and final scores.
    int closingKey[2] = {0, 0};
    int closingScore[2] = {0, 0};

    const TExportTeamLine &team(int side) const { return teams.at(side - 1); }  // pass 0
    int passCount() const { return int(teams.size() / 2); }
};

// Splits a file's text into lines (CR LF, LF or CR); UTF-8, or Windows-1252
// when the bytes are not UTF-8.
QStringList ExportFileLines(const QByteArray &bytes);

TGameExport ReadNameKeyedExport(const QString &fileName, const QStringList &lines);
TGameExport ReadKeyCarryingExport(const QString &fileName, const QStringList &lines);
TGameExport ReadLiveStatisticsExport(const QString &fileName, const QStringList &lines);
TGameExport ReadGameExport(ExportLayout layout, const QString &fileName, const QStringList &lines);

// Reads the file from disk: "The import file <name> does not exist." when it
// is missing or cannot be read.
TGameExport ReadGameExportFile(ExportLayout layout, const QString &fileName);

// The match number a live-statistics file's name carries ("ptxg123.exp" ->
// 123): the base name, lower-cased, with every "ptxg" removed; -100 when that
// is not a whole number.
int MatchNumberInFileName(const QString &fileName);

} // namespace pennant::gameimport
