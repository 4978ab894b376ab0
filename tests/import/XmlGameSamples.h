#pragma once
// Game files for the tests: a live-scored basketball game (players, officials,
// play-by-play with free-throw runs and a shot chart, scoreboard and box
// score) and a baseball box score, written the way the scoring systems do.
#include <QByteArray>
#include <QList>
#include <QString>

namespace pennant::import::test {

struct SamplePlayer
{
    QString fname, sname;
    int pycid = 0, oid = 0;
    QString sno;
    bool active = true;
    QString dob = QStringLiteral("1999-04-05"), sex = QStringLiteral("M");
    bool updateNumber = false;
    int pid = 0;                   // Tallyboard's scoring id
    QString mins = QStringLiteral("10:30");
};

struct SampleTeam
{
    int pycid = 0, oid = 0;
    QString name;
    QList<SamplePlayer> players;
    bool forfeitWinner = false, defaultWinner = false;
};

struct LiveSample
{
    QString app;                   // empty: no "app" (a Playtrace file)
    int matchNo = 0;
    int compId = 0;                // "id" of "comp"
    QString compName = QStringLiteral("Winter League");
    QString date = QStringLiteral("09/03/2024");
    SampleTeam teams[2];
    QString status = QStringLiteral("Game Over");
    QList<std::pair<int, QString>> officials; // online id, "no" (empty: none)
    bool playByPlay = true;
    bool scoreboard = true;
    bool boxScore = true;
    int periods = 4;               // of the play-by-play and the scoreboard
    int boxPeriods = -1;           // of the box score; -1: as many
};

// Players named "<Prefix><n>" "Player", shirt numbers "n".
QList<SamplePlayer> SamplePlayers(int count, const QString &prefix);

QByteArray LiveSampleXml(const LiveSample &sample);

// The points a player of the sample scores (by side 1/2 and index from 0),
// and a team's sum of them.
int SamplePoints(int side, int index);
int SampleTeamPoints(const LiveSample &sample, int side);

struct BaseballSampleTeam
{
    QString code;
    int runs = 0;
    QList<std::pair<QString, QString>> players; // name, uni
};

QByteArray BaseballSampleXml(const QString &homeId, const QString &visId, const QString &date,
                             const BaseballSampleTeam &home, const BaseballSampleTeam &visitors);

} // namespace pennant::import::test
