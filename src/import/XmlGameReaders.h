#pragma once
// The contents of the XML game files, read into plain records: live-scored
// basketball games (with their play-by-play, shot chart, scoreboard and box
// score), from a parsed document or straight from the text as it is parsed,
// and baseball and softball box scores from a parsed document. The importers
// (XmlGameImport.h) write these records into the database.
//
// Names are compared case-sensitively; a missing attribute reads as its
// default, a number that is empty or not a whole number as 0.

#include <QDate>
#include <QDateTime>
#include <QDomDocument>
#include <QList>
#include <QMap>
#include <QString>
#include <QTime>

namespace pennant::import {

// Statistic columns of a line: column number (Stat1..Stat36) to value.
using StatColumns = QMap<int, double>;

// ---------------------------------------------------------------- basketball

enum class LiveSource { Playtrace, Tallyboard };

struct LivePlayer
{
    bool active = false;          // "active" "1": a starter
    bool updateNumber = false;    // "updateteamnumber" "1"
    int fileNo = 0;               // "pno"
    QString shirtNo;              // "sno"
    int scoringId = 0;            // "pid", for Playtrace files the file number when above 0
    int memberId = 0;             // "pycid"
    int onlineId = 0;             // "oid"
    QString firstName, surname, suburb, postCode, sex;
    QString birthDate;            // "dob" as written (read by ParseDateText)
};

struct LiveTeam
{
    int side = 0;                 // 1 or 2; another "tno" keeps the side of the team before
    int teamId = 0;               // "pycid"
    int onlineId = 0;             // "oid"
    QString name;
    bool forfeitWinner = false, defaultWinner = false;
    QList<LivePlayer> players;
};

struct LiveOfficial
{
    int onlineId = 0;
    int number = 0;               // "no", else the position among the children of "officials"
};

// A Playtrace action with its shot-chart position and free-throw subtype.
struct PlaytraceAction
{
    int actionNo = 0, periodNo = 0;
    QTime periodTime;
    QDateTime actualTime;         // universal time
    int side = 0;                 // 1, 2 or 0
    QString playerNo;             // "pno": the scoring id kept on the registration
    int score1 = 0, score2 = 0;
    QString actionType, subtype, qualifier;
    bool success = false;
    int xpos = 0, ypos = 0, end = 0, area = 0;
};

struct TallyboardAction
{
    int actionNo = 0;
    QString type;
    int period = 0;
    QTime periodTime;
    QString description, report;
    int scoringId = 0;
    QString playerNo;
    int side = 0;
    int score1 = 0, score2 = 0;
};

struct ScoreboardPeriod
{
    int side = 0, period = 0, score = 0;
};

struct BoxStatLine
{
    int period = 0;               // 0 the whole game
    double minutes = 0;
    StatColumns columns;
};

struct BoxPlayer
{
    int scoringId = 0;            // "pid"
    QString playerNo;             // "pno"
    BoxStatLine game;
    QList<BoxStatLine> periods;
};

struct BoxTotals
{
    BoxStatLine game;
    QList<BoxStatLine> periods;
};

// One child element of "boxscore": the side it belongs to (a "team" element
// sets it; any other keeps the one before, 0 at the start), its players and
// totals in file order.
struct BoxGroup
{
    int side = 0;
    QList<BoxPlayer> players;
    QList<BoxTotals> totals;
};

struct BasketballGame
{
    LiveSource source = LiveSource::Playtrace;
    int matchId = 0;
    int compOnlineId = 0;
    QString compName;
    QString matchDate;            // "date" of "sched" as written
    QList<LiveTeam> teams;
    QList<LiveOfficial> officials;
    QString clockStatus;          // upper case
    bool hasPlayByPlay = false;
    QList<PlaytraceAction> playtraceActions;
    QList<TallyboardAction> tallyboardActions;
    bool hasScoreboard = false;
    QList<ScoreboardPeriod> scoreboard;
    bool hasBoxScore = false;
    QList<BoxGroup> boxScore;

    bool forfeited() const { return clockStatus == QLatin1String("FORFEIT"); }
    bool byDefault() const { return clockStatus == QLatin1String("DEFAULT"); }
};

// The game of a document. False with Error naming the element when the
// document element has no "msg" child. Now is the time taken for actions
// whose "at" does not read.
bool ReadBasketballGame(const QDomDocument &doc, BasketballGame &game, QString &error,
                        const QDateTime &now = QDateTime::currentDateTimeUtc());

// The game of a game file's bytes (decoded as ParseXmlGameText decodes
// them), read as they are parsed without building a document: the same
// game, the same false and Error as parsing and reading above, and the same
// XmlGameError when the text is not well-formed.
bool ReadBasketballGameText(const QByteArray &bytes, const QString &fileName, BasketballGame &game, QString &error,
                            const QDateTime &now = QDateTime::currentDateTimeUtc());

// The statistic columns of a player record (a "player" or "per" element) and
// of a team record ("totals" or "per"), by source.
BoxStatLine PlayerStatLine(const QDomElement &record, LiveSource source);
BoxStatLine TeamStatLine(const QDomElement &record, LiveSource source);

// ---------------------------------------------------------------- baseball

struct BaseballPlayer
{
    QString name, uni;
    StatColumns columns;          // the GAMEPLAYERS columns
};

struct BaseballPosition
{
    QString uni, pos;
};

struct BaseballTeam
{
    QString code;
    bool hasTotals = false;
    int runs = 0;                 // hitting "r"
    double innings = 0;           // pitching "ip"
    StatColumns columns;          // the TEAMSTAT columns (period 0)
    QList<BaseballPlayer> players; // players with child elements
    QString lineScore;
    QList<BaseballPosition> starters, battingOrder;
};

struct BaseballGame
{
    bool hasVenue = false;
    QString homeCode, visitorCode;
    QString date;                 // "date" as written, mm/dd/yyyy
    QList<BaseballTeam> teams;
};

// The box score of a document (no failure: what is missing reads as empty).
BaseballGame ReadBaseballGame(const QDomDocument &doc);

} // namespace pennant::import
