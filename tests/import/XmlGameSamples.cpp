/*
 * Builds the bytes of sample basketball and baseball game files by appending elements to one
 * string in document order. Most figures are constants or simple formulas of side, player index
 * and period, so a test can work out what an import must store. The points formulas are shared by
 * the box score written here and by the tests that check it. In the basketball file the
 * play-by-play comes first and gathers the shots that the shot chart then refers to by action
 * number.
 */
#include "XmlGameSamples.h"

namespace pennant::import::test {

namespace {

// Escapes the characters <, >, & and the double quote, which is enough for an attribute in double
// quotes. Names go through here; dates, shirt numbers and the status are inserted as given, so
// they must hold no markup.
QString Esc(const QString &s)
{
    return s.toHtmlEscaped();
}

} // namespace

// With count 10 and prefix "Hawk" this gives Hawk1 to Hawk10 with shirt numbers 4 to 13 and
// scoring ids 500 to 509, the first five active. Two teams built this way share the same scoring
// ids.
QList<SamplePlayer> SamplePlayers(int count, const QString &prefix)
{
    QList<SamplePlayer> players;
    for (int i = 0; i < count; ++i) {
        SamplePlayer p;
        p.fname = prefix + QString::number(i + 1);
        p.sname = QStringLiteral("Player");
        p.sno = QString::number(i + 4);
        p.active = i < 5;
        p.pid = 500 + i;
        players << p;
    }
    return players;
}

int SamplePoints(int side, int index)
{
    return index + side * 2;
}

// Sums the players' points: ten players give 45 + 10 * 2 = 65 for side 1 and 45 + 10 * 4 = 85 for
// side 2. A team without players has 0.
int SampleTeamPoints(const LiveSample &sample, int side)
{
    int sum = 0;
    for (int i = 0; i < sample.teams[side - 1].players.size(); ++i)
        sum += SamplePoints(side, i);
    return sum;
}

QByteArray LiveSampleXml(const LiveSample &s)
{
    // This flag switches the file's flavour: how actions and box score lines refer to players,
    // which extra attributes an action has, and whether a shot chart is written.
    const bool tally = s.app == QLatin1String("TYX");
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<livegame>\n<msg");
    if (!s.app.isEmpty())
        x += QStringLiteral(" app=\"%1\"").arg(s.app);
    x += QStringLiteral(">\n<gameinfo>\n<game no=\"%1\"/>\n<comp id=\"%2\" name=\"%3\"/>\n<sched date=\"%4\"/>\n")
             .arg(s.matchNo).arg(s.compId).arg(Esc(s.compName), s.date);
    for (int side = 1; side <= 2; ++side) {
        const SampleTeam &t = s.teams[side - 1];
        x += QStringLiteral("<team tno=\"%1\" pycid=\"%2\" oid=\"%3\" name=\"%4\" forfeitwinner=\"%5\" defaultwinner=\"%6\">\n")
                 .arg(side).arg(t.pycid).arg(t.oid).arg(Esc(t.name), t.forfeitWinner ? "T" : "F",
                                                         t.defaultWinner ? "T" : "F");
        for (int i = 0; i < t.players.size(); ++i) {
            const SamplePlayer &p = t.players[i];
            x += QStringLiteral("<p active=\"%1\" updateteamnumber=\"%2\" pno=\"%3\" sno=\"%4\" pid=\"%5\" pycid=\"%6\""
                                " oid=\"%7\" fname=\"%8\" sname=\"%9\"")
                     .arg(p.active ? "1" : "0", p.updateNumber ? "1" : "0")
                     .arg(i + 1)
                     .arg(p.sno)
                     .arg(p.pid)
                     .arg(p.pycid)
                     .arg(p.oid)
                     .arg(Esc(p.fname), Esc(p.sname));
            x += QStringLiteral(" suburb=\"Northside\" pcode=\"3000\" sex=\"%1\" dob=\"%2\"/>\n").arg(p.sex, p.dob);
        }
        x += QStringLiteral("</team>\n");
    }
    x += QStringLiteral("<officials>\n");
    for (const auto &[oid, no] : s.officials)
        x += no.isEmpty() ? QStringLiteral("<ref oid=\"%1\"/>\n").arg(oid)
                          : QStringLiteral("<ref oid=\"%1\" no=\"%2\"/>\n").arg(oid).arg(no);
    x += QStringLiteral("</officials>\n</gameinfo>\n<clock status=\"%1\"/>\n").arg(s.status);

    // The play-by-play: per period a start, a made two from each side, a run
    // of two free throws, a foul, a run of three and the end.
    const auto pno = [&](int side, int index) {
        // One flavour names a player by shirt number, the other by position from 1. value() gives
        // a default player for an index past the end, so a team without players still gets its
        // actions written.
        return tally ? s.teams[side - 1].players.value(index).sno : QString::number(index + 1);
    };
    // Shots are collected while the actions are written, because a shot needs the number its
    // action was given.
    QString shots;
    if (s.playByPlay) {
        x += QStringLiteral("<playbyplay>\n");
        // The action number runs on through the periods. The running score grows with the
        // two-point shots alone, so after four periods it is 8-8 and does not agree with the box
        // score.
        int no = 0, s1 = 0, s2 = 0;
        const auto action = [&](int per, const QString &gt, const QString &desc, int side, int index) {
            ++no;
            // The action number serves as seconds after 19:00 at +10 hours: action 1 is 19:00:01,
            // which is 09:00:01 in universal time, and action 61 would be 19:01:01.
            const QString at = QStringLiteral("2024-03-09 19:%1:%2.000 +1000")
                                   .arg(no / 60, 2, 10, QLatin1Char('0'))
                                   .arg(no % 60, 2, 10, QLatin1Char('0'));
            QString a = QStringLiteral("<action no=\"%1\" per=\"%2\" gt=\"%3\" desc=\"%4\" tno=\"%5\" s1=\"%6\" s2=\"%7\"")
                            .arg(no).arg(per).arg(gt, desc).arg(side).arg(s1).arg(s2);
            // Side 0 marks an action of neither team, such as a period start; it gets no player.
            if (side > 0)
                a += QStringLiteral(" pno=\"%1\"").arg(pno(side, index));
            if (tally) {
                // The type is the first word of the description, so "shot 2pt made" gives "shot".
                a += QStringLiteral(" typ=\"%1\"").arg(desc.section(QLatin1Char(' '), 0, 0));
                if (side > 0)
                    a += QStringLiteral(" pid=\"%1\"").arg(s.teams[side - 1].players.value(index).pid);
                if (desc.startsWith(QLatin1String("foul")))
                    a += QStringLiteral(" report=\"Reported for striking\"");
            } else {
                a += QStringLiteral(" at=\"%1\"").arg(at);
            }
            x += a + QStringLiteral("/>\n");
            return no;
        };
        // A period writes ten actions: start 1, shots 2 and 3, free throws 4 and 5, foul 6, free
        // throws 7 to 9, end 10. Tests rely on these numbers, and four periods make 40 actions.
        for (int per = 1; per <= s.periods; ++per) {
            action(per, QStringLiteral("10:00"), QStringLiteral("period start"), 0, 0);
            // The two points are added before the action is written, so a made shot already shows
            // its own score: 2-0 and then 2-2 in period 1.
            for (int side = 1; side <= 2; ++side) {
                (side == 1 ? s1 : s2) += 2;
                const int shot = action(per, QStringLiteral("9:%1").arg(40 - side * 10), QStringLiteral("shot 2pt made"), side, 0);
                shots += QStringLiteral("<shot actno=\"%1\" x=\"%2\" y=\"%3\" end=\"%4\" area=\"%5\"/>\n")
                             .arg(shot).arg(10 * per).arg(20 + side).arg(side == 1 ? "L" : "R").arg(per);
            }
            action(per, QStringLiteral("8:00"), QStringLiteral("freethrow made"), 1, 1);
            action(per, QStringLiteral("8:00"), QStringLiteral("freethrow missed"), 1, 1);
            action(per, QStringLiteral("7:40"), QStringLiteral("foul personal 2fta"), 2, 3);
            // This run writes its clock with a dot instead of a colon, and its last throw carries
            // an extra "3" in the description. It is still expected to be read as one run of
            // three.
            action(per, QStringLiteral("7.10"), QStringLiteral("freethrow made"), 2, 2);
            action(per, QStringLiteral("7.10"), QStringLiteral("freethrow made"), 2, 2);
            action(per, QStringLiteral("7.10"), QStringLiteral("freethrow 3 made"), 2, 2);
            action(per, QStringLiteral("0:00"),
                   per == s.periods ? QStringLiteral("period end game") : QStringLiteral("period end"), 0, 0);
        }
        x += QStringLiteral("</playbyplay>\n");
        // The shots of both sides go under team 1 and differ by their "end". The last shot names
        // action 9999, which a four-period game does not have.
        if (!tally)
            x += QStringLiteral("<shotchart>\n<team tno=\"1\">\n%1<shot actno=\"9999\" x=\"1\" y=\"1\"/>\n</team>\n</shotchart>\n")
                     .arg(shots);
    }

    if (s.scoreboard) {
        x += QStringLiteral("<scoreboard>\n");
        for (int side = 1; side <= 2; ++side) {
            x += QStringLiteral("<team tno=\"%1\">\n").arg(side);
            // Period 3 of side 2 scores 3 * 10 + 2 = 32. The period 9 entry after the loop has no
            // score at all.
            for (int per = 1; per <= s.periods; ++per)
                x += QStringLiteral("<period per=\"%1\" score=\"%2\"/>\n").arg(per).arg(per * 10 + side);
            x += QStringLiteral("<period per=\"9\"/>\n</team>\n");
        }
        x += QStringLiteral("</scoreboard>\n");
    }

    if (s.boxScore) {
        x += QStringLiteral("<boxscore>\n");
        // A negative count means as many periods as the play-by-play has; 0 writes empty period
        // lists.
        const int boxPeriods = s.boxPeriods < 0 ? s.periods : s.boxPeriods;
        for (int side = 1; side <= 2; ++side) {
            const SampleTeam &t = s.teams[side - 1];
            x += QStringLiteral("<team tno=\"%1\">\n").arg(side);
            // The text begins with attributes and closes the start tag itself, so the caller must
            // have left its element open and must end it afterwards.
            const auto record = [](int pts, const QString &mins) {
                return QStringLiteral(" pts=\"%1\" ass=\"2\" tov=\"1\" stl=\"3\" eff=\"7\" mins=\"%2\">"
                                      "<reb def=\"4\" off=\"2\"/><blk bl=\"1\" bo=\"0\"/><fg m=\"5\" a=\"10\" pc=\"50.0\"/>"
                                      "<fg2 m=\"4\" a=\"7\" pc=\"57.1\"/><fg3 m=\"1\" a=\"3\" pc=\"33.3\"/>"
                                      "<ft m=\"2\" a=\"4\" pc=\"50\"/><fou pf=\"3\" tf=\"1\" fo=\"2\"/>")
                    .arg(pts)
                    .arg(mins);
            };
            for (int i = 0; i < t.players.size(); ++i) {
                const int pid = tally ? t.players[i].pid : i + 1;
                x += QStringLiteral("<player pid=\"%1\" pno=\"%2\"").arg(pid).arg(pno(side, i));
                x += record(SamplePoints(side, i), t.players[i].mins) + QStringLiteral("<periods>");
                for (int per = 1; per <= boxPeriods; ++per)
                    x += QStringLiteral("<per no=\"%1\"").arg(per) + record(per, QStringLiteral("2:30")) +
                         QStringLiteral("</per>");
                x += QStringLiteral("</periods></player>\n");
            }
            // The "fbp" figure stands in the game totals and not in the period lines, so it tells
            // the two apart. Period points are per * 10, so they do not add up to the total.
            x += QStringLiteral("<totals scp=\"6\" pip=\"20\" pft=\"4\" fbp=\"8\"") +
                 record(SampleTeamPoints(s, side), QStringLiteral("200:00")) + QStringLiteral("<periods>");
            for (int per = 1; per <= boxPeriods; ++per)
                x += QStringLiteral("<per no=\"%1\" scp=\"1\"").arg(per) + record(per * 10, QStringLiteral("50:00")) +
                     QStringLiteral("</per>");
            x += QStringLiteral("</periods></totals>\n</team>\n");
        }
        x += QStringLiteral("</boxscore>\n");
    }
    x += QStringLiteral("</msg>\n</livegame>\n");
    return x.toUtf8();
}

QByteArray BaseballSampleXml(const QString &homeId, const QString &visId, const QString &date,
                             const BaseballSampleTeam &home, const BaseballSampleTeam &visitors)
{
    QString x = QStringLiteral("<bsgame>\n<venue homeid=\"%1\" visid=\"%2\" date=\"%3\"/>\n").arg(homeId, visId, date);
    for (const BaseballSampleTeam *t : {&home, &visitors}) {
        // One argument fills both places marked %2, so 5 runs give r="5" and rbi="5".
        x += QStringLiteral("<team code=\"%1\">\n<totals><hitting ab=\"30\" r=\"%2\" h=\"8\" rbi=\"%2\" double=\"2\" hr=\"1\""
                            " bb=\"3\" hbp=\"1\" sh=\"0\" gdp=\"1\" hitdp=\"0\" ground=\"7\" fly=\"9\"/>"
                            "<fielding po=\"27\" a=\"10\" e=\"1\" sba=\"2\" csb=\"1\" indp=\"1\"/>"
                            "<pitching gs=\"1\" ip=\"9.0\" h=\"6\" hr=\"1\" r=\"3\" er=\"2\" bb=\"4\" so=\"11\""
                            " double=\"1\" ibb=\"0\" wp=\"1\" gdp=\"1\" hbp=\"0\" ground=\"8\"/></totals>\n")
                 .arg(t->code)
                 .arg(t->runs);
        for (int i = 0; i < t->players.size(); ++i) {
            const auto &[name, uni] = t->players[i];
            // The second player has a hit but no at-bats, which tests an average with a zero
            // divisor; the others have 1 hit in 4.
            x += QStringLiteral("<player name=\"%1\" uni=\"%2\"><hitting ab=\"%3\" r=\"1\" h=\"1\" hr=\"0\" rbi=\"1\" bb=\"0\""
                                " ground=\"1\" fly=\"2\"/><fielding po=\"3\" a=\"1\" e=\"0\"/>")
                     .arg(Esc(name), uni)
                     .arg(i == 1 ? 0 : 4);
            if (i == 0)
                x += QStringLiteral("<pitching appear=\"1\" gs=\"1\" ip=\"6.5\" h=\"4\" hr=\"1\" r=\"2\" er=\"2\" bb=\"3\""
                                    " so=\"8\" bf=\"25\" ab=\"22\" win=\"2-1\"/>");
            x += QStringLiteral("</player>\n");
        }
        // This player has no statistics at all and is missing from the starters and the batting
        // order. Starter 77 below is the reverse: a number that no player line carries unless the
        // caller supplies it.
        x += QStringLiteral("<player name=\"Empty Line\" uni=\"99\"/>\n");
        x += QStringLiteral("<linescore line=\"0,1,0,2,0,0,1,0,x\"/>\n<starters>");
        for (int i = 0; i < t->players.size(); ++i)
            x += QStringLiteral("<starter uni=\"%1\" pos=\"%2\"/>").arg(t->players[i].second, i == 0 ? "P" : "");
        x += QStringLiteral("<starter uni=\"77\" pos=\"C\"/></starters>\n<batords>");
        for (int i = 0; i < t->players.size(); ++i)
            x += QStringLiteral("<batord uni=\"%1\" pos=\"%2\"/>").arg(t->players[i].second, i == 1 ? "SS" : "");
        x += QStringLiteral("</batords>\n</team>\n");
    }
    return (x + QStringLiteral("</bsgame>\n")).toUtf8();
}

} // namespace pennant::import::test
