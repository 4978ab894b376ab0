/*
 * Turns the XML text of a basketball or baseball game into plain structures. Basketball can be
 * read from a document or streamed straight from the bytes: both ways share the templates that
 * read attributes, fed by DomAttrs or StreamAttrs, but each walks the elements in its own code, so
 * a change to one walk belongs in the other too. A statistic record goes into a LiveRecord first
 * and then into numbered columns chosen by the game's source. The streaming way meets elements in
 * file order, so shots and free-throw subtypes are settled only after the whole text is read.
 * Baseball is read from a document only.
 */
#include "import/XmlGameReaders.h"

#include "core/TextHelpers.h"
#include "import/XmlGameRules.h"

#include "core/TextDecoding.h"
#include "import/XmlGameFile.h"

#include <QDomElement>
#include <QHash>
#include <QXmlStreamReader>

#include <iterator>

namespace pennant::import {

namespace {

// GetXmlAttribute's value by one look-up of the attribute. Name is one of
// the readers' literals: its text is made once.
QString Attr(const QDomNode &node, const char *name, const QString &defaultValue = {})
{
    // The key is the address of the literal, not its text. Two equal literals at different
    // addresses merely make two entries, but a name built in a reused buffer would find the text
    // of an earlier name. One table per thread means no lock is needed.
    thread_local QHash<const char *, QString> names;
    auto it = names.constFind(name);
    if (it == names.constEnd())
        it = names.insert(name, QString::fromLatin1(name));
    // A null node or a node that is no element turns into a null element here, which has no
    // attributes, so the default comes back. That is why callers can chain Child and Attr without
    // checking in between.
    return node.toElement().attribute(*it, defaultValue);
}

int IntAttr(const QDomNode &node, const char *name)
{
    return XmlInt(Attr(node, name));
}

// A null node when there is no such child. Callers test isNull only where the presence itself
// matters, as for "msg" or "boxscore".
QDomNode Child(const QDomNode &node, const char *name)
{
    return FindXmlChild(node, QString::fromLatin1(name));
}

// The child elements of Node, all of them or those named Name.
QList<QDomElement> Elements(const QDomNode &node, const char *name = nullptr)
{
    QList<QDomElement> list;
    // Only direct children are visited, in file order. Text, comments and processing instructions
    // drop out, so a position counted over this list counts elements alone.
    for (QDomNode c = node.firstChild(); !c.isNull(); c = c.nextSibling())
        if (c.isElement() && (!name || c.nodeName() == QLatin1String(name)))
            list << c.toElement();
    return list;
}

// The text must match exactly: " 1" or "01" gives 0, no side. The team and box-score readers take
// 0 as "keep the side before", while an action stores it as it is.
int SideOf(const QString &tno)
{
    return tno == QLatin1String("1") ? 1 : tno == QLatin1String("2") ? 2 : 0;
}

// The attributes of one node, read the same way whether the node is a
// document's or the streaming reader's: a missing attribute (or a node that
// is no element) gives the default.
struct DomAttrs
{
    QDomNode node;
    QString operator()(const char *name, const QString &defaultValue = {}) const
    {
        return Attr(node, name, defaultValue);
    }
};

// Without attributes, as AttrsOf builds it for a processing instruction, every read gives its
// default, just as DomAttrs does over a null node.
struct StreamAttrs
{
    // Taken while the reader stands at the start tag, and to be read before the reader moves on.
    QXmlStreamAttributes attrs;
    QString operator()(const char *name, const QString &defaultValue = {}) const
    {
        const QLatin1StringView wanted(name);
        // The qualified name is compared, prefix included, as the document's attribute look-up by
        // name does. Well-formed XML has no attribute twice in one tag, so the first match is the
        // only one.
        for (const QXmlStreamAttribute &a : attrs)
            if (a.qualifiedName() == wanted)
                return a.value().toString();
        return defaultValue;
    }
};

template<typename A>
int IntOf(const A &a, const char *name)
{
    return XmlInt(a(name));
}

// ------------------------------------------------ basketball statistic records

// The values of one statistic record that the column tables use.
struct LiveRecord
{
    // The zeros matter to the streaming reader, which never calls ReadRecordPart for a part that
    // is not in the file. The document reader calls it for each part, over a null node if need be.
    int no = 0;
    double minutes = 0;
    int pts = 0, ass = 0, tov = 0, stl = 0, eff = 0, pft = 0, pip = 0, scp = 0, fbp = 0;
    int rebDef = 0, rebOff = 0, bl = 0, bo = 0, pf = 0, tf = 0, fo = 0;
    struct Shots
    {
        int m = 0, a = 0;
        double pc = 0;
    } fg, fg2, fg3, ft;
};

// The record's own attributes.
template<typename A>
void ReadRecordOwn(LiveRecord &r, const A &a, const QString &defaultMinutes)
{
    // In a "per" element this is the period's number. For a whole-game record the callers replace
    // the resulting period with 0.
    r.no = IntOf(a, "no");
    r.minutes = MinutesFromText(a("mins", defaultMinutes));
    r.pts = IntOf(a, "pts");
    r.ass = IntOf(a, "ass");
    r.tov = IntOf(a, "tov");
    r.stl = IntOf(a, "stl");
    r.eff = IntOf(a, "eff");
    r.pft = IntOf(a, "pft");
    r.pip = IntOf(a, "pip");
    r.scp = IntOf(a, "scp");
    r.fbp = IntOf(a, "fbp");
}

// The parts of a record, each the first child of its name.
constexpr const char *RecordParts[] = {"reb", "blk", "fou", "fg", "fg2", "fg3", "ft"};
// The place of a name in RecordParts is the case number in ReadRecordPart, so the two must change
// together. A name added at the end needs a case of its own, or it would land in the default
// branch and overwrite the "ft" values.
constexpr int RecordPartCount = int(std::size(RecordParts));

template<typename A>
void ReadRecordPart(LiveRecord &r, int part, const A &a)
{
    // The four shot parts share the same three attributes. The lambda reads them only when a shot
    // case calls it.
    const auto shots = [&a] { return LiveRecord::Shots{IntOf(a, "m"), IntOf(a, "a"), XmlDecimal(a("pc"))}; };
    switch (part) {
    case 0:
        r.rebDef = IntOf(a, "def");
        r.rebOff = IntOf(a, "off");
        break;
    case 1:
        r.bl = IntOf(a, "bl");
        r.bo = IntOf(a, "bo");
        break;
    case 2:
        r.pf = IntOf(a, "pf");
        r.tf = IntOf(a, "tf");
        r.fo = IntOf(a, "fo");
        break;
    case 3:
        r.fg = shots();
        break;
    case 4:
        r.fg2 = shots();
        break;
    case 5:
        r.fg3 = shots();
        break;
    default:
        r.ft = shots();
        break;
    }
}

// Works through the parts by name instead of by file order, so the order of the children does not
// matter and the first child of each name counts.
LiveRecord ReadLiveRecord(const QDomElement &e, const QString &defaultMinutes)
{
    LiveRecord r;
    ReadRecordOwn(r, DomAttrs{e}, defaultMinutes);
    for (int part = 0; part < RecordPartCount; ++part)
        ReadRecordPart(r, part, DomAttrs{Child(e, RecordParts[part])});
    return r;
}

// Builds the map from statistic column number to value. A column left out is absent, not zero, so
// the source and the kind of line decide which columns exist at all.
StatColumns LiveColumns(const LiveRecord &r, LiveSource source, bool team)
{
    StatColumns c;
    if (source == LiveSource::Tallyboard) {
        // Tallyboard fills just these columns, under the same numbers Playtrace uses for them.
        // Percentages, attempts, rebounds and minutes get no column here.
        c = {{2, r.fg2.m}, {5, r.fg3.m}, {7, r.pf}, {16, r.ft.m}, {21, r.pts}, {26, r.fg.m}};
        if (!team)
            c.insert(8, r.tf);
        return c;
    }
    // Column 24 is added up here from the two rebound counts: with "off" 3 and "def" 7, columns
    // 13, 14 and 24 hold 3, 7 and 10.
    c = {{1, r.fg2.a},  {2, r.fg2.m},  {3, r.fg2.pc},          {4, r.fg3.a},   {5, r.fg3.m},
         {6, r.fg3.pc}, {7, r.pf},     {9, r.ass},             {10, r.bl},     {11, r.stl},
         {12, r.tov},   {13, r.rebOff}, {14, r.rebDef},        {15, r.ft.a},   {16, r.ft.m},
         {17, r.ft.pc}, {20, r.minutes}, {21, r.pts},          {22, r.fo},     {23, r.bo},
         {24, r.rebOff + r.rebDef},     {25, r.fg.a},          {26, r.fg.m},   {27, r.fg.pc},
         {28, r.eff}};
    // Column 8 belongs to player lines only, and 19, 32, 33 and 34 to team lines only. A
    // Tallyboard team line leaves out column 8 as well.
    if (team) {
        c.insert(19, r.scp);
        c.insert(32, r.pip);
        c.insert(33, r.pft);
        c.insert(34, r.fbp);
    } else {
        c.insert(8, r.tf);
    }
    return c;
}

const QString PlayerDefaultMinutes = QStringLiteral("00:00");
const QString TeamDefaultMinutes = QStringLiteral("0:00");

// The braces fill BoxStatLine in the order of its fields: period, minutes, columns. The minutes
// are kept on the line even when the source gives them no column.
BoxStatLine StatLine(const LiveRecord &r, LiveSource source, bool team)
{
    return {r.no, r.minutes, LiveColumns(r, source, team)};
}

// Takes the "per" children of the first "periods" child. Without one, Child gives a null node and
// the list stays empty.
QList<BoxStatLine> PeriodLines(const QDomElement &e, LiveSource source, bool team)
{
    QList<BoxStatLine> lines;
    for (const QDomElement &per : Elements(Child(e, "periods"), "per"))
        lines << (team ? TeamStatLine(per, source) : PlayerStatLine(per, source));
    return lines;
}

// ------------------------------------------------ basketball game elements

template<typename A>
LiveTeam ReadTeam(const A &a, int &side)
{
    // Side belongs to the caller and lasts over its teams: one without a usable "tno" takes the
    // side of the team before it. After tno="1", a team with no "tno" is side 1 again; a first
    // team without one is side 0.
    if (const int s = SideOf(a("tno")))
        side = s;
    LiveTeam team;
    team.side = side;
    team.teamId = IntOf(a, "pycid");
    team.onlineId = IntOf(a, "oid");
    team.name = a("name");
    // Only a capital "T" counts as true. A missing attribute, "t" or "1" reads as false.
    team.forfeitWinner = a("forfeitwinner", QStringLiteral("F")) == QLatin1String("T");
    team.defaultWinner = a("defaultwinner", QStringLiteral("F")) == QLatin1String("T");
    return team;
}

// False for a Tallyboard player who is not active (not imported).
template<typename A>
bool ReadPlayer(const A &a, bool tally, LivePlayer &player)
{
    player.active = a("active") == QLatin1String("1");
    // Returns before the other fields are filled, so the caller must drop the player on false. An
    // inactive Playtrace player is kept, with active false.
    if (tally && !player.active)
        return false;
    player.updateNumber = a("updateteamnumber", QStringLiteral("0")) == QLatin1String("1");
    player.fileNo = IntOf(a, "pno");
    player.shirtNo = a("sno");
    player.scoringId = IntOf(a, "pid");
    // For Playtrace a positive "pno" takes the place of "pid": pno="7" with pid="12" gives 7,
    // while a missing or zero "pno" leaves 12. Tallyboard keeps "pid" in either case.
    if (!tally && player.fileNo > 0)
        player.scoringId = player.fileNo;
    player.memberId = IntOf(a, "pycid");
    player.onlineId = IntOf(a, "oid");
    player.firstName = a("fname");
    player.surname = a("sname");
    player.suburb = a("suburb");
    player.postCode = a("pcode");
    player.sex = a("sex");
    player.birthDate = a("dob");
    return true;
}

template<typename A>
void ReadOfficial(const A &a, int position, BasketballGame &game)
{
    LiveOfficial official;
    official.onlineId = IntOf(a, "oid");
    // Position counts from 1 and stands in for a missing "no".
    official.number = XmlInt(a("no", QString::number(position)));
    // An official without a positive online id is dropped, though its place has already been
    // counted.
    if (official.onlineId > 0)
        game.officials << official;
}

template<typename A>
TallyboardAction ReadTallyboardAction(const A &a)
{
    TallyboardAction action;
    action.actionNo = IntOf(a, "no");
    action.type = a("typ");
    action.period = IntOf(a, "per");
    action.periodTime = TimeOfDayOrMidnight(a("gt"));
    action.description = a("desc");
    action.report = a("report");
    action.scoringId = IntOf(a, "pid");
    action.playerNo = a("pno");
    // 0 for an action that names neither side.
    action.side = SideOf(a("tno"));
    action.score1 = IntOf(a, "s1");
    action.score2 = IntOf(a, "s2");
    return action;
}

// Clock carries the game clock from one action to the next.
template<typename A>
PlaytraceAction ReadPlaytraceAction(const A &a, GameClock &clock, const QDateTime &now)
{
    PlaytraceAction action;
    action.actionNo = IntOf(a, "no");
    action.periodNo = IntOf(a, "per");
    // A "gt" that cannot be parsed leaves the clock as it was, so an action without a time after
    // one at 4:30 is stored at 4:30 too. This holds only if the actions are read in file order
    // with one clock for the whole game.
    if (const auto read = ParseGameClock(a("gt")))
        clock = *read;
    action.periodTime = clock.asTime();
    action.actualTime = ActionTimeToUtc(a("at"), now);
    const ActionDescription d = DescribeAction(a("desc"));
    // The three texts are cut to 30 characters. SetFreeThrowSubtypes later compares the cut type,
    // which does no harm as "freethrow" is shorter than that.
    action.actionType = d.actionType.left(30);
    action.subtype = d.subtype.left(30);
    action.qualifier = d.qualifier.left(30);
    action.success = d.success;
    action.side = SideOf(a("tno"));
    action.playerNo = a("pno");
    action.score1 = IntOf(a, "s1");
    action.score2 = IntOf(a, "s2");
    return action;
}

// A shot of the shot chart: the position of the action it numbers.
struct ShotPosition
{
    int actionNo = 0, xpos = 0, ypos = 0, end = 0, area = 0;
};

template<typename A>
ShotPosition ReadShot(const A &a)
{
    // A missing "end" counts as "L" and gives 1; any other text gives 2. A missing "actno" gives
    // 0, which PlaceShot ignores.
    return {XmlInt(a("actno", QStringLiteral("0"))), IntOf(a, "x"), IntOf(a, "y"),
            a("end", QStringLiteral("L")) == QLatin1String("L") ? 1 : 2, XmlInt(a("area", QStringLiteral("0")))};
}

// The actions must already be in the game when this runs. A shot whose number matches no action is
// ignored without notice.
void PlaceShot(BasketballGame &game, const ShotPosition &shot)
{
    if (shot.actionNo <= 0)
        return;
    for (PlaytraceAction &action : game.playtraceActions) {
        // The search stops at the first action with the number, so a repeated number leaves the
        // later action without a position. Two shots for one action overwrite each other, and the
        // last one stays.
        if (action.actionNo != shot.actionNo)
            continue;
        action.xpos = shot.xpos;
        action.ypos = shot.ypos;
        action.end = shot.end;
        action.area = shot.area;
        return;
    }
}

// FreeThrowSubtypes is given the types of the whole game in order, so this may run only when the
// list of actions is complete.
void SetFreeThrowSubtypes(BasketballGame &game)
{
    QStringList types;
    types.reserve(game.playtraceActions.size());
    for (const PlaytraceAction &action : game.playtraceActions)
        types << action.actionType;
    const QStringList subtypes = FreeThrowSubtypes(types);
    // The subtypes are matched to the actions by index. Only free throws are written, replacing
    // the subtype taken from their description; other actions keep theirs.
    for (qsizetype i = 0; i < subtypes.size(); ++i)
        if (types[i] == QLatin1String("freethrow"))
            game.playtraceActions[i].subtype = subtypes[i];
}

template<typename A>
void ReadScoreboardPeriod(const A &a, int side, BasketballGame &game)
{
    // The default of -1 tells a missing value from a real zero: score="0" is stored, while a
    // period without "score" is left out.
    const int period = XmlInt(a("per", QStringLiteral("-1")), -1);
    const int score = XmlInt(a("score", QStringLiteral("-1")), -1);
    if (period >= 0 && score >= 0)
        game.scoreboard << ScoreboardPeriod{side, period, score};
}

template<typename A>
LiveSource SourceOf(const A &msg)
{
    // Any other value, or no "app" at all, is read as Playtrace.
    return msg("app", QStringLiteral("PTX")) == QLatin1String("TYX") ? LiveSource::Tallyboard : LiveSource::Playtrace;
}

const QString NoMsgError = QStringLiteral("The game file has no \"msg\" element");

// ------------------------------------------------ basketball, streaming

// The streaming reader stands at a start tag; each child element or
// processing instruction of it is handed to F (its name, whether it is an
// element) in file order, and the reader is left at the end tag. F reads
// what it wants of an element's content; whatever it leaves is passed over.
template<typename F>
void ForChildren(QXmlStreamReader &r, F f)
{
    // After a parse error atEnd is true, so nested loops all end by themselves. The error stays in
    // the reader for ReadBasketballGameText to find.
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            // The name is a view into the reader's text, so F has to compare it before it moves
            // the reader.
            f(r.qualifiedName(), true);
            // If F read the element's content, the reader now stands at its end tag and nothing is
            // skipped. If F left it alone, the rest must be passed over here, or its grandchildren
            // would be taken for children and its end tag would finish this loop too early.
            if (r.isStartElement())
                r.skipCurrentElement();
            break;
        case QXmlStreamReader::ProcessingInstruction:
            f(r.processingInstructionTarget(), false);
            break;
        case QXmlStreamReader::EndElement:
            return;
        default:
            break;
        }
    }
}

// "The first child named N" as a document sees it (element or processing
// instruction): true once, for the first.
struct FirstOf
{
    bool seen = false;
    bool take(QStringView name, const char *wanted)
    {
        // A match uses up the place even if the caller then finds that the node is no element.
        // Callers therefore test take before the element flag; the other way round, a later
        // element would be read that a document search would not reach.
        if (seen || name != QLatin1StringView(wanted))
            return false;
        return seen = true;
    }
};

// A processing instruction has no attributes, so what it would give reads as defaults.
StreamAttrs AttrsOf(const QXmlStreamReader &r, bool element)
{
    return element ? StreamAttrs{r.attributes()} : StreamAttrs{};
}

// A statistic record at the reader; its "per" periods too when Periods is given.
LiveRecord StreamRecord(QXmlStreamReader &r, const QString &defaultMinutes, QList<LiveRecord> *periods)
{
    LiveRecord rec;
    // The record's own attributes come first, because ForChildren moves the reader off the start
    // tag.
    ReadRecordOwn(rec, StreamAttrs{r.attributes()}, defaultMinutes);
    bool seen[RecordPartCount] = {};
    FirstOf periodsChild;
    ForChildren(r, [&](QStringView name, bool element) {
        for (int part = 0; part < RecordPartCount; ++part) {
            if (name != QLatin1StringView(RecordParts[part]))
                continue;
            // A second child of the same name is ignored. A processing instruction that comes
            // first takes the place and leaves the part at zero.
            if (!seen[part]) {
                seen[part] = true;
                if (element)
                    ReadRecordPart(rec, part, StreamAttrs{r.attributes()});
            }
            return;
        }
        if (periods && periodsChild.take(name, "periods") && element) {
            ForChildren(r, [&](QStringView perName, bool perElement) {
                // The null pointer keeps the recursion to one level: a "periods" inside a period
                // is passed over.
                if (perElement && perName == u"per")
                    *periods << StreamRecord(r, defaultMinutes, nullptr);
            });
        }
    });
    return rec;
}

// Carries the state of one streamed game, used for a single text. Each method expects the reader
// at the start tag of its element and leaves it at the end tag, as ForChildren requires.
struct StreamGame
{
    QXmlStreamReader &r;
    BasketballGame &game;
    const QDateTime &now;
    bool tally = false;
    GameClock clock;
    // Kept aside because the shot chart may come before the play-by-play in the file, when there
    // are no actions yet to place the shots on.
    QList<ShotPosition> shots;

    void msg()
    {
        // Has to be known before any child is read: it decides which players are kept, which kind
        // of action is built and which columns are filled.
        game.source = SourceOf(StreamAttrs{r.attributes()});
        tally = game.source == LiveSource::Tallyboard;
        // Stays when there is no "clock" child, and equals what a "clock" without a "status" gives
        // after toUpper.
        game.clockStatus = QStringLiteral("GAME OVER");
        FirstOf info, clockChild, playByPlay, shotChart, scoreboard, boxScore;
        ForChildren(r, [&](QStringView name, bool element) {
            if (info.take(name, "gameinfo")) {
                if (element)
                    gameInfo();
            } else if (clockChild.take(name, "clock")) {
                game.clockStatus = AttrsOf(r, element)("status", QStringLiteral("Game Over")).toUpper();
            } else if (playByPlay.take(name, "playbyplay")) {
                // Tells that the node is there, not that it holds anything: an empty "playbyplay"
                // sets it too. The scoreboard and box-score flags work the same way.
                game.hasPlayByPlay = true;
                if (element)
                    actions();
            } else if (shotChart.take(name, "shotchart")) {
                if (element)
                    shotChartTeams();
            } else if (scoreboard.take(name, "scoreboard")) {
                game.hasScoreboard = true;
                if (element)
                    scoreboardTeams();
            } else if (boxScore.take(name, "boxscore")) {
                game.hasBoxScore = true;
                if (element)
                    boxScoreGroups();
            }
        });
    }

    void gameInfo()
    {
        FirstOf gameChild, comp, sched, officials;
        int side = 0;
        ForChildren(r, [&](QStringView name, bool element) {
            // Every "team" is read, unlike the other children, of which only the first counts.
            if (element && name == u"team") {
                LiveTeam team = ReadTeam(StreamAttrs{r.attributes()}, side);
                // Each child element of a team is read as a player, whatever its name.
                ForChildren(r, [&](QStringView, bool playerElement) {
                    LivePlayer player;
                    if (playerElement && ReadPlayer(StreamAttrs{r.attributes()}, tally, player))
                        team.players << player;
                });
                game.teams << team;
            } else if (gameChild.take(name, "game")) {
                game.matchId = IntOf(AttrsOf(r, element), "no");
            } else if (comp.take(name, "comp")) {
                const StreamAttrs a = AttrsOf(r, element);
                game.compOnlineId = IntOf(a, "id");
                game.compName = a("name");
            } else if (sched.take(name, "sched")) {
                game.matchDate = AttrsOf(r, element)("date");
            } else if (officials.take(name, "officials") && element) {
                int position = 0;
                ForChildren(r, [&](QStringView childName, bool childElement) {
                    if (!childElement)
                        return;
                    // Counted before the name is tested, so other elements take up numbers: a
                    // "ref" without "no" that comes second, after an element of another name,
                    // becomes number 2.
                    ++position;
                    if (childName == u"ref")
                        ReadOfficial(StreamAttrs{r.attributes()}, position, game);
                });
            }
        });
    }

    void actions()
    {
        ForChildren(r, [&](QStringView name, bool element) {
            if (!element || name != u"action")
                return;
            if (tally)
                game.tallyboardActions << ReadTallyboardAction(StreamAttrs{r.attributes()});
            else
                game.playtraceActions << ReadPlaytraceAction(StreamAttrs{r.attributes()}, clock, now);
        });
    }

    void shotChartTeams()
    {
        ForChildren(r, [&](QStringView name, bool element) {
            if (!element || name != u"team")
                return;
            // Each child element counts as a shot, whatever its name. The team is not recorded,
            // since a shot finds its action by number alone.
            ForChildren(r, [&](QStringView, bool shotElement) {
                if (shotElement)
                    shots << ReadShot(StreamAttrs{r.attributes()});
            });
        });
    }

    void scoreboardTeams()
    {
        ForChildren(r, [&](QStringView name, bool element) {
            if (!element || name != u"team")
                return;
            const int side = IntOf(StreamAttrs{r.attributes()}, "tno");
            // A team without a valid number is left out whole. The side before it is not carried
            // on, as it is in the box score.
            if (side != 1 && side != 2)
                return;
            ForChildren(r, [&](QStringView periodName, bool periodElement) {
                if (periodElement && periodName == u"period")
                    ReadScoreboardPeriod(StreamAttrs{r.attributes()}, side, game);
            });
        });
    }

    void boxScoreGroups()
    {
        // Starts again from 0, apart from the sides read in "gameinfo".
        int side = 0;
        ForChildren(r, [&](QStringView name, bool element) {
            if (!element)
                return;
            // Only a "team" element can change the side. Any other child of the box score still
            // makes a group, with the side of the last team before it.
            if (name == u"team") {
                if (const int s = SideOf(StreamAttrs{r.attributes()}("tno")))
                    side = s;
            }
            BoxGroup group;
            group.side = side;
            ForChildren(r, [&](QStringView childName, bool childElement) {
                if (!childElement)
                    return;
                // Settled now, because childName is no longer valid once StreamRecord has moved
                // the reader.
                const bool player = childName == u"player";
                if (!player && childName != u"totals")
                    return;
                QList<LiveRecord> periods;
                BoxStatLine line;
                QList<BoxStatLine> periodLines;
                if (player) {
                    BoxPlayer p;
                    // "pid" and "pno" are read before StreamRecord leaves the start tag that holds
                    // them.
                    const StreamAttrs a{r.attributes()};
                    p.scoringId = IntOf(a, "pid");
                    p.playerNo = a("pno");
                    p.game = StatLine(StreamRecord(r, PlayerDefaultMinutes, &periods), game.source, false);
                    // Period 0 marks the whole game. It replaces whatever "no" the element
                    // carried, so the line cannot pass for one of the periods.
                    p.game.period = 0;
                    for (const LiveRecord &per : periods)
                        p.periods << StatLine(per, game.source, false);
                    group.players << p;
                } else {
                    BoxTotals t;
                    t.game = StatLine(StreamRecord(r, TeamDefaultMinutes, &periods), game.source, true);
                    t.game.period = 0;
                    for (const LiveRecord &per : periods)
                        t.periods << StatLine(per, game.source, true);
                    group.totals << t;
                }
            });
            game.boxScore << group;
        });
    }
};

} // namespace

BoxStatLine PlayerStatLine(const QDomElement &record, LiveSource source)
{
    return StatLine(ReadLiveRecord(record, PlayerDefaultMinutes), source, false);
}

BoxStatLine TeamStatLine(const QDomElement &record, LiveSource source)
{
    return StatLine(ReadLiveRecord(record, TeamDefaultMinutes), source, true);
}

// Returns false, with error set, only when the root has no "msg" child. Other missing parts leave
// their fields at defaults or their lists empty.
bool ReadBasketballGame(const QDomDocument &doc, BasketballGame &game, QString &error, const QDateTime &now)
{
    // Cleared first, so that a structure used before keeps nothing of the last game.
    game = {};
    const QDomNode msg = Child(doc.documentElement(), "msg");
    if (msg.isNull()) {
        error = NoMsgError;
        return false;
    }
    game.source = SourceOf(DomAttrs{msg});
    const bool tally = game.source == LiveSource::Tallyboard;

    // May be null; the look-ups below then give null nodes and empty lists, so no check is needed.
    const QDomNode info = Child(msg, "gameinfo");
    game.matchId = IntAttr(Child(info, "game"), "no");
    const QDomNode comp = Child(info, "comp");
    game.compOnlineId = IntAttr(comp, "id");
    game.compName = Attr(comp, "name");
    game.matchDate = Attr(Child(info, "sched"), "date");

    int side = 0;
    for (const QDomElement &t : Elements(info, "team")) {
        LiveTeam team = ReadTeam(DomAttrs{t}, side);
        for (const QDomElement &p : Elements(t)) {
            LivePlayer player;
            if (ReadPlayer(DomAttrs{p}, tally, player))
                team.players << player;
        }
        game.teams << team;
    }

    int position = 0;
    // The position runs over all child elements of "officials", not only the "ref" ones, as in the
    // streaming reader.
    for (const QDomElement &c : Elements(Child(info, "officials"))) {
        ++position;
        if (c.nodeName() == QLatin1String("ref"))
            ReadOfficial(DomAttrs{c}, position, game);
    }

    game.clockStatus = Attr(Child(msg, "clock"), "status", QStringLiteral("Game Over")).toUpper();

    const QDomNode playByPlay = Child(msg, "playbyplay");
    game.hasPlayByPlay = !playByPlay.isNull();
    if (tally) {
        for (const QDomElement &a : Elements(playByPlay, "action"))
            game.tallyboardActions << ReadTallyboardAction(DomAttrs{a});
    } else {
        GameClock clock;
        for (const QDomElement &a : Elements(playByPlay, "action"))
            game.playtraceActions << ReadPlaytraceAction(DomAttrs{a}, clock, now);
        // All actions are in the list by now, so each shot can be placed at once, wherever the
        // chart stands in the file.
        for (const QDomElement &team : Elements(Child(msg, "shotchart"), "team"))
            for (const QDomElement &shot : Elements(team))
                PlaceShot(game, ReadShot(DomAttrs{shot}));
        // Playtrace only, and after the last action has been added.
        SetFreeThrowSubtypes(game);
    }

    const QDomNode scoreboard = Child(msg, "scoreboard");
    game.hasScoreboard = !scoreboard.isNull();
    for (const QDomElement &t : Elements(scoreboard, "team")) {
        const int s = IntAttr(t, "tno");
        if (s != 1 && s != 2)
            continue;
        for (const QDomElement &p : Elements(t, "period"))
            ReadScoreboardPeriod(DomAttrs{p}, s, game);
    }

    const QDomNode boxScore = Child(msg, "boxscore");
    game.hasBoxScore = !boxScore.isNull();
    // The variable still holds the side of the last team in "gameinfo". Without the reset, a first
    // group lacking a usable "tno" would inherit it.
    side = 0;
    for (const QDomElement &e : Elements(boxScore)) {
        if (e.nodeName() == QLatin1String("team")) {
            if (const int s = SideOf(Attr(e, "tno")))
                side = s;
        }
        BoxGroup group;
        group.side = side;
        for (const QDomElement &c : Elements(e)) {
            if (c.nodeName() == QLatin1String("player")) {
                BoxPlayer player;
                player.scoringId = IntAttr(c, "pid");
                player.playerNo = Attr(c, "pno");
                player.game = PlayerStatLine(c, game.source);
                // The game line gets period 0 in place of the element's "no"; the lines from
                // PeriodLines keep their numbers.
                player.game.period = 0;
                player.periods = PeriodLines(c, game.source, false);
                group.players << player;
            } else if (c.nodeName() == QLatin1String("totals")) {
                BoxTotals totals;
                totals.game = TeamStatLine(c, game.source);
                totals.game.period = 0;
                totals.periods = PeriodLines(c, game.source, true);
                group.totals << totals;
            }
        }
        game.boxScore << group;
    }
    return true;
}

// Reads the same game as ReadBasketballGame without building a document. A missing "msg" returns
// false with error set, but text that is not well-formed throws XmlGameParseError, and game may
// then be partly filled.
bool ReadBasketballGameText(const QByteArray &bytes, const QString &fileName, BasketballGame &game, QString &error,
                            const QDateTime &now)
{
    game = {};
    QXmlStreamReader r(DecodeText(bytes));
    // Names with a prefix stay whole, and a prefix that was never declared is not an error.
    r.setNamespaceProcessing(false);
    StreamGame reader{r, game, now, false, {}, {}};
    bool hasMsg = false;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        // One for the root element: only a direct child of the root named "msg" counts, and only
        // the first.
        FirstOf msg;
        ForChildren(r, [&](QStringView name, bool element) {
            if (!msg.take(name, "msg"))
                return;
            hasMsg = true;
            if (element)
                reader.msg();
            else
                game.clockStatus = QStringLiteral("GAME OVER");
        });
    }
    // Checked only after reading to the end of the text, so a break behind a complete "msg" still
    // fails the file. It comes before the "msg" test so that broken text is reported as such and
    // not as a missing element.
    if (r.hasError())
        throw XmlGameParseError(fileName, r.errorString(), r.lineNumber(), r.columnNumber());
    if (!hasMsg) {
        game = {};
        error = NoMsgError;
        return false;
    }
    // The last steps wait until here because only now are all actions known. Shots collected from
    // a Tallyboard file are not used.
    if (game.source == LiveSource::Playtrace) {
        for (const ShotPosition &shot : reader.shots)
            PlaceShot(game, shot);
        SetFreeThrowSubtypes(game);
    }
    return true;
}

// ---------------------------------------------------------------- baseball

namespace {

// The attributes of one section ("hitting", "fielding", "pitching") of a
// player or totals element; a missing section reads as all zeros.
struct Section
{
    QDomNode node;
    int i(const char *name) const { return IntAttr(node, name); }
    double d(const char *name) const { return XmlDecimal(Attr(node, name)); }
};

} // namespace

// Has no failure result: a missing part leaves empty text, an empty list or a false flag, and the
// caller has to check hasVenue and hasTotals.
BaseballGame ReadBaseballGame(const QDomDocument &doc)
{
    BaseballGame game;
    const QDomElement root = doc.documentElement();
    const QDomNode venue = Child(root, "venue");
    game.hasVenue = !venue.isNull();
    game.homeCode = Attr(venue, "homeid");
    game.visitorCode = Attr(venue, "visid");
    game.date = Attr(venue, "date");
    for (const QDomElement &t : Elements(root, "team")) {
        BaseballTeam team;
        team.code = Attr(t, "code");
        const QDomNode totals = Child(t, "totals");
        team.hasTotals = !totals.isNull();
        // Without "totals" the runs, innings and columns of the team are not set, so hasTotals has
        // to be asked before they are used.
        if (team.hasTotals) {
            const Section h{Child(totals, "hitting")}, f{Child(totals, "fielding")}, p{Child(totals, "pitching")};
            team.runs = h.i("r");
            team.innings = p.d("ip");
            // The six further pitching counts follow the order the player
            // lines read them in: h, hr, r, er, bb, so.
            team.columns = {{1, h.i("r")},       {2, h.i("h")},       {3, p.i("r")},        {5, h.i("ab")},
                            {6, h.i("rbi")},     {7, h.i("double")},  {8, h.i("hr")},       {9, h.i("bb")},
                            {10, h.i("hbp")},    {11, h.i("sh")},     {12, h.i("gdp")},     {13, h.i("hitdp")},
                            {14, h.i("ground")}, {15, h.i("fly")},    {16, f.i("po")},      {17, f.i("a")},
                            {18, f.i("e")},      {19, f.i("sba")},    {20, f.i("csb")},     {21, f.i("indp")},
                            {22, p.i("gs")},     {23, p.d("ip")},     {24, p.i("h")},       {25, p.i("hr")},
                            {26, p.i("r")},      {27, p.i("er")},     {28, p.i("bb")},      {29, p.i("so")},
                            {30, p.i("double")}, {31, p.i("ibb")},    {32, p.i("wp")},      {33, p.i("gdp")},
                            {34, p.i("hbp")},    {35, p.i("ground")}};
        }
        for (const QDomElement &e : Elements(t, "player")) {
            // A player without child elements has no section to read and gets no line, instead of
            // one full of zeros.
            if (Elements(e).isEmpty())
                continue;
            BaseballPlayer player;
            player.name = Attr(e, "name");
            player.uni = Attr(e, "uni");
            const Section h{Child(e, "hitting")}, f{Child(e, "fielding")}, p{Child(e, "pitching")};
            const int ab = h.i("ab");
            // One "win" text of the pitching section yields both numbers, for columns 35 and 36.
            const auto [wins, losses] = WinsLosses(Attr(p.node, "win"));
            // These numbers belong to the player table and differ from the team's: "ip" of the
            // pitching section is column 7 here but column 23 in the totals. Number 31 has no
            // entry.
            player.columns = {{1, p.i("appear")},   {2, ab},                 {3, h.i("r")},        {4, h.i("h")},
                              {5, h.i("hr")},       {6, h.i("rbi")},         {7, p.d("ip")},       {8, p.i("bf")},
                              {9, p.i("r")},        {10, p.i("h")},          {11, p.i("so")},      {12, p.i("bb")},
                              {13, p.i("er")},      {14, ab == 0 ? 0.0 : double(h.i("r")) / ab},
                              {15, p.i("er") * p.d("ip") / 9.0},             {16, h.i("bb")},      {17, h.i("ground")},
                              {18, h.i("fly")},     {19, f.i("po")},         {20, f.i("a")},       {21, f.i("e")},
                              {22, p.i("gs")},      {23, p.i("ab")},         {24, p.i("double")},  {25, p.i("wp")},
                              {26, p.i("ibb")},     {27, p.i("gdp")},        {28, p.i("pitches")}, {29, p.i("strikes")},
                              {30, p.i("fly")},     {32, p.i("ground")},     {33, p.i("inheritr")},
                              {34, p.i("inherits")}, {35, wins},             {36, losses}};
            team.players << player;
        }
        team.lineScore = Attr(Child(t, "linescore"), "line");
        // Shirt number and position stay text, in file order, for the starters and the batting
        // order alike.
        for (const QDomElement &s : Elements(Child(t, "starters"), "starter"))
            team.starters << BaseballPosition{Attr(s, "uni"), Attr(s, "pos")};
        for (const QDomElement &b : Elements(Child(t, "batords"), "batord"))
            team.battingOrder << BaseballPosition{Attr(b, "uni"), Attr(b, "pos")};
        // Teams are kept in file order. Which is home and which is visitor is not settled here;
        // the codes read from "venue" stand beside them.
        game.teams << team;
    }
    return game;
}

} // namespace pennant::import
