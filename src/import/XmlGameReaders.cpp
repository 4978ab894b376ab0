#include "import/XmlGameReaders.h"

#include "core/TextHelpers.h"
#include "import/XmlGameRules.h"

#include <QDomElement>
#include <QHash>

namespace pennant::import {

namespace {

// GetXmlAttribute's value by one look-up of the attribute. Name is one of
// the readers' literals: its text is made once.
QString Attr(const QDomNode &node, const char *name, const QString &defaultValue = {})
{
    thread_local QHash<const char *, QString> names;
    auto it = names.constFind(name);
    if (it == names.constEnd())
        it = names.insert(name, QString::fromLatin1(name));
    return node.toElement().attribute(*it, defaultValue);
}

int IntAttr(const QDomNode &node, const char *name)
{
    return XmlInt(Attr(node, name));
}

QDomNode Child(const QDomNode &node, const char *name)
{
    return FindXmlChild(node, QString::fromLatin1(name));
}

// The child elements of Node, all of them or those named Name.
QList<QDomElement> Elements(const QDomNode &node, const char *name = nullptr)
{
    QList<QDomElement> list;
    for (QDomNode c = node.firstChild(); !c.isNull(); c = c.nextSibling())
        if (c.isElement() && (!name || c.nodeName() == QLatin1String(name)))
            list << c.toElement();
    return list;
}

int SideOf(const QString &tno)
{
    return tno == QLatin1String("1") ? 1 : tno == QLatin1String("2") ? 2 : 0;
}

// ------------------------------------------------ basketball statistic records

// The values of one statistic record that the column tables use.
struct LiveRecord
{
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

LiveRecord ReadLiveRecord(const QDomElement &e, const QString &defaultMinutes)
{
    LiveRecord r;
    r.no = IntAttr(e, "no");
    r.minutes = MinutesFromText(Attr(e, "mins", defaultMinutes));
    r.pts = IntAttr(e, "pts");
    r.ass = IntAttr(e, "ass");
    r.tov = IntAttr(e, "tov");
    r.stl = IntAttr(e, "stl");
    r.eff = IntAttr(e, "eff");
    r.pft = IntAttr(e, "pft");
    r.pip = IntAttr(e, "pip");
    r.scp = IntAttr(e, "scp");
    r.fbp = IntAttr(e, "fbp");
    const QDomNode reb = Child(e, "reb"), blk = Child(e, "blk"), fou = Child(e, "fou");
    r.rebDef = IntAttr(reb, "def");
    r.rebOff = IntAttr(reb, "off");
    r.bl = IntAttr(blk, "bl");
    r.bo = IntAttr(blk, "bo");
    r.pf = IntAttr(fou, "pf");
    r.tf = IntAttr(fou, "tf");
    r.fo = IntAttr(fou, "fo");
    const auto shots = [&e](const char *name) {
        const QDomNode n = Child(e, name);
        return LiveRecord::Shots{IntAttr(n, "m"), IntAttr(n, "a"), XmlDecimal(Attr(n, "pc"))};
    };
    r.fg = shots("fg");
    r.fg2 = shots("fg2");
    r.fg3 = shots("fg3");
    r.ft = shots("ft");
    return r;
}

StatColumns LiveColumns(const LiveRecord &r, LiveSource source, bool team)
{
    StatColumns c;
    if (source == LiveSource::Tallyboard) {
        c = {{2, r.fg2.m}, {5, r.fg3.m}, {7, r.pf}, {16, r.ft.m}, {21, r.pts}, {26, r.fg.m}};
        if (!team)
            c.insert(8, r.tf);
        return c;
    }
    c = {{1, r.fg2.a},  {2, r.fg2.m},  {3, r.fg2.pc},          {4, r.fg3.a},   {5, r.fg3.m},
         {6, r.fg3.pc}, {7, r.pf},     {9, r.ass},             {10, r.bl},     {11, r.stl},
         {12, r.tov},   {13, r.rebOff}, {14, r.rebDef},        {15, r.ft.a},   {16, r.ft.m},
         {17, r.ft.pc}, {20, r.minutes}, {21, r.pts},          {22, r.fo},     {23, r.bo},
         {24, r.rebOff + r.rebDef},     {25, r.fg.a},          {26, r.fg.m},   {27, r.fg.pc},
         {28, r.eff}};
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

QList<BoxStatLine> PeriodLines(const QDomElement &e, LiveSource source, bool team)
{
    QList<BoxStatLine> lines;
    for (const QDomElement &per : Elements(Child(e, "periods"), "per"))
        lines << (team ? TeamStatLine(per, source) : PlayerStatLine(per, source));
    return lines;
}

} // namespace

BoxStatLine PlayerStatLine(const QDomElement &record, LiveSource source)
{
    const LiveRecord r = ReadLiveRecord(record, QStringLiteral("00:00"));
    return {r.no, r.minutes, LiveColumns(r, source, false)};
}

BoxStatLine TeamStatLine(const QDomElement &record, LiveSource source)
{
    const LiveRecord r = ReadLiveRecord(record, QStringLiteral("0:00"));
    return {r.no, r.minutes, LiveColumns(r, source, true)};
}

bool ReadBasketballGame(const QDomDocument &doc, BasketballGame &game, QString &error, const QDateTime &now)
{
    game = {};
    const QDomNode msg = Child(doc.documentElement(), "msg");
    if (msg.isNull()) {
        error = QStringLiteral("The game file has no \"msg\" element");
        return false;
    }
    game.source = Attr(msg, "app", QStringLiteral("PTX")) == QLatin1String("TYX") ? LiveSource::Tallyboard
                                                                                  : LiveSource::Playtrace;
    const bool tally = game.source == LiveSource::Tallyboard;

    const QDomNode info = Child(msg, "gameinfo");
    game.matchId = IntAttr(Child(info, "game"), "no");
    const QDomNode comp = Child(info, "comp");
    game.compOnlineId = IntAttr(comp, "id");
    game.compName = Attr(comp, "name");
    game.matchDate = Attr(Child(info, "sched"), "date");

    int side = 0;
    for (const QDomElement &t : Elements(info, "team")) {
        if (const int s = SideOf(Attr(t, "tno")))
            side = s;
        LiveTeam team;
        team.side = side;
        team.teamId = IntAttr(t, "pycid");
        team.onlineId = IntAttr(t, "oid");
        team.name = Attr(t, "name");
        team.forfeitWinner = Attr(t, "forfeitwinner", QStringLiteral("F")) == QLatin1String("T");
        team.defaultWinner = Attr(t, "defaultwinner", QStringLiteral("F")) == QLatin1String("T");
        for (const QDomElement &p : Elements(t)) {
            LivePlayer player;
            player.active = Attr(p, "active") == QLatin1String("1");
            if (tally && !player.active)
                continue;
            player.updateNumber = Attr(p, "updateteamnumber", QStringLiteral("0")) == QLatin1String("1");
            player.fileNo = IntAttr(p, "pno");
            player.shirtNo = Attr(p, "sno");
            player.scoringId = IntAttr(p, "pid");
            if (!tally && player.fileNo > 0)
                player.scoringId = player.fileNo;
            player.memberId = IntAttr(p, "pycid");
            player.onlineId = IntAttr(p, "oid");
            player.firstName = Attr(p, "fname");
            player.surname = Attr(p, "sname");
            player.suburb = Attr(p, "suburb");
            player.postCode = Attr(p, "pcode");
            player.sex = Attr(p, "sex");
            player.birthDate = Attr(p, "dob");
            team.players << player;
        }
        game.teams << team;
    }

    int position = 0;
    for (const QDomElement &c : Elements(Child(info, "officials"))) {
        ++position;
        if (c.nodeName() != QLatin1String("ref"))
            continue;
        LiveOfficial official;
        official.onlineId = IntAttr(c, "oid");
        official.number = XmlInt(Attr(c, "no", QString::number(position)));
        if (official.onlineId > 0)
            game.officials << official;
    }

    game.clockStatus = Attr(Child(msg, "clock"), "status", QStringLiteral("Game Over")).toUpper();

    const QDomNode playByPlay = Child(msg, "playbyplay");
    game.hasPlayByPlay = !playByPlay.isNull();
    if (tally) {
        for (const QDomElement &a : Elements(playByPlay, "action")) {
            TallyboardAction action;
            action.actionNo = IntAttr(a, "no");
            action.type = Attr(a, "typ");
            action.period = IntAttr(a, "per");
            action.periodTime = TimeOfDayOrMidnight(Attr(a, "gt"));
            action.description = Attr(a, "desc");
            action.report = Attr(a, "report");
            action.scoringId = IntAttr(a, "pid");
            action.playerNo = Attr(a, "pno");
            action.side = SideOf(Attr(a, "tno"));
            action.score1 = IntAttr(a, "s1");
            action.score2 = IntAttr(a, "s2");
            game.tallyboardActions << action;
        }
    } else {
        GameClock clock;
        QStringList types;
        for (const QDomElement &a : Elements(playByPlay, "action")) {
            PlaytraceAction action;
            action.actionNo = IntAttr(a, "no");
            action.periodNo = IntAttr(a, "per");
            if (const auto read = ParseGameClock(Attr(a, "gt")))
                clock = *read;
            action.periodTime = clock.asTime();
            action.actualTime = ActionTimeToUtc(Attr(a, "at"), now);
            const ActionDescription d = DescribeAction(Attr(a, "desc"));
            action.actionType = d.actionType.left(30);
            action.subtype = d.subtype.left(30);
            action.qualifier = d.qualifier.left(30);
            action.success = d.success;
            action.side = SideOf(Attr(a, "tno"));
            action.playerNo = Attr(a, "pno");
            action.score1 = IntAttr(a, "s1");
            action.score2 = IntAttr(a, "s2");
            game.playtraceActions << action;
            types << action.actionType;
        }
        // The shot chart: positions of the actions it numbers.
        for (const QDomElement &team : Elements(Child(msg, "shotchart"), "team")) {
            for (const QDomElement &shot : Elements(team)) {
                const int actionNo = XmlInt(Attr(shot, "actno", QStringLiteral("0")));
                if (actionNo <= 0)
                    continue;
                for (PlaytraceAction &action : game.playtraceActions) {
                    if (action.actionNo != actionNo)
                        continue;
                    action.xpos = IntAttr(shot, "x");
                    action.ypos = IntAttr(shot, "y");
                    action.end = Attr(shot, "end", QStringLiteral("L")) == QLatin1String("L") ? 1 : 2;
                    action.area = XmlInt(Attr(shot, "area", QStringLiteral("0")));
                    break;
                }
            }
        }
        const QStringList subtypes = FreeThrowSubtypes(types);
        for (qsizetype i = 0; i < subtypes.size(); ++i)
            if (types[i] == QLatin1String("freethrow"))
                game.playtraceActions[i].subtype = subtypes[i];
    }

    const QDomNode scoreboard = Child(msg, "scoreboard");
    game.hasScoreboard = !scoreboard.isNull();
    for (const QDomElement &t : Elements(scoreboard, "team")) {
        const int s = IntAttr(t, "tno");
        if (s != 1 && s != 2)
            continue;
        for (const QDomElement &p : Elements(t, "period")) {
            const int period = XmlInt(Attr(p, "per", QStringLiteral("-1")), -1);
            const int score = XmlInt(Attr(p, "score", QStringLiteral("-1")), -1);
            if (period >= 0 && score >= 0)
                game.scoreboard << ScoreboardPeriod{s, period, score};
        }
    }

    const QDomNode boxScore = Child(msg, "boxscore");
    game.hasBoxScore = !boxScore.isNull();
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
            if (Elements(e).isEmpty())
                continue;
            BaseballPlayer player;
            player.name = Attr(e, "name");
            player.uni = Attr(e, "uni");
            const Section h{Child(e, "hitting")}, f{Child(e, "fielding")}, p{Child(e, "pitching")};
            const int ab = h.i("ab");
            const auto [wins, losses] = WinsLosses(Attr(p.node, "win"));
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
        for (const QDomElement &s : Elements(Child(t, "starters"), "starter"))
            team.starters << BaseballPosition{Attr(s, "uni"), Attr(s, "pos")};
        for (const QDomElement &b : Elements(Child(t, "batords"), "batord"))
            team.battingOrder << BaseballPosition{Attr(b, "uni"), Attr(b, "pos")};
        game.teams << team;
    }
    return game;
}

} // namespace pennant::import
