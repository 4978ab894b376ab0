/*
 * Builds what a match picker needs: the competition's settings, the select text for its matches,
 * and the rounds, pools and radio items of each view. A competition is read into TPickerComp
 * first; FirstPickerView then chooses the opening view and ComputePickerView works out its limits
 * and starting round. The match query is kept as a list of lines, in which MatchSelectText fills
 * the filter and the order for each new selection. The rest are small lookups and the statements
 * for maintaining round descriptions.
 */
#include "results/MatchPickerQuery.h"

#include "fixtures/FixtureQueries.h"
#include "ladders/RoundCounts.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>

#include <algorithm>
#include <stdexcept>

namespace pennant::results {

namespace {

bool isT(const QVariant &v)
{
    return v.toString().trimmed().toUpper() == QLatin1String("T");
}

// The field name is written into the SQL text, as a column cannot be a parameter; the callers here
// pass fixed literals only.
int groupField(db::Transaction &tr, int compId, int groupNo, const char *field)
{
    return db::scalarInt(
        tr, QStringLiteral("Select %1 from CompGroups where CompID=? and GroupNo=?").arg(QLatin1String(field)),
        {compId, groupNo});
}

} // namespace

// For callers that cannot go on without the competition: a missing one throws here, where
// FindPickerComp returns an empty optional.
TPickerComp ReadPickerComp(db::Transaction &tr, int compId)
{
    std::optional<TPickerComp> c = FindPickerComp(tr, compId);
    if (!c)
        throw std::runtime_error(QStringLiteral("Competition %1 does not exist").arg(compId).toStdString());
    return *c;
}

std::optional<TPickerComp> FindPickerComp(db::Transaction &tr, int compId)
{
    db::Query q(tr, QStringLiteral("Select Name,Sport_ID,CompetitorType,CompStyle,SinglesOrDoubles,Finals_Drawn_Up,"
                                   "FinalsCompType,Num_Rounds,Last_Round_Played,IntermediateLevels,NumGroups,HasResults "
                                   "from Comp Where comp_ID=:CompID"));
    q.setParam(0, compId);
    q.open();
    if (q.eof())
        return std::nullopt;
    TPickerComp c;
    c.compId = compId;
    c.name = q.asString(0);
    c.sportId = q.asInt(1);
    c.competitorType = q.asInt(2);
    c.compStyle = q.asInt(3);
    // Text columns are trimmed before they are compared, because fixed-width columns come back
    // padded with blanks.
    c.singlesOrDoubles = q.asString(4).trimmed();
    c.finalsDrawnUpText = q.asString(5).trimmed();
    c.finalsDrawnUp = c.finalsDrawnUpText == QLatin1String("T");
    c.finalsCompType = q.asInt(6);
    c.numRounds = q.asInt(7);
    c.lastRoundPlayed = q.asInt(8);
    c.intermediateLevels = q.asInt(9);
    c.numGroups = q.asInt(10);
    // A null HasResults counts as true; only a stored value other than T turns it off.
    c.hasResults = q.isNull(11) || isT(q.asVariant(11));
    return c;
}

// Mode 2 means that Team_1 and Team_2 hold member ids, so the names come from Playraw; in mode 1
// they are team ids. All three conditions must hold for mode 2.
int PickerNameMode(const TPickerComp &comp)
{
    return comp.compStyle == 2 && comp.competitorType == 2 && comp.singlesOrDoubles == QLatin1String("S") ? 2 : 1;
}

// Returns ten lines in either mode, the last two empty. MatchSelectText replaces lines by index,
// so a line added or removed here would shift its targets.
QStringList BuildMatchSelectLines(int nameMode, bool cricket)
{
    QStringList l;
    const QString tail = QStringLiteral(",g.VenueName,c.CompetitorType,c.CompStyle,c.HasResults");
    // Member mode shows a negative id as Bye and has no case for 0: that name comes from the
    // Playraw row that EnsureUndecidedMember adds. Team mode names 0 itself.
    if (nameMode == 2)
        l << QStringLiteral("Select Case when Team_1<0 then 'Bye' else Coalesce(t1.First_Name||' '||t1.Surname,"
                            "t1.Surname) end Team1Name,Case when m.Team_2<0 then 'Bye' else Coalesce(t2.First_Name||' '"
                            "||t2.Surname,t2.Surname) end Team2Name") +
                 tail;
    else
        l << QStringLiteral("Select Case m.Team_1 when 0 then 'Undecided' else t1.Name end Team1Name,case m.Team_2 "
                            "when 0 then 'Undecided' else t2.Name end Team2Name") +
                 tail;
    // The two player counts show how far each line-up is filled. A single competitor is always 1.
    // Cricket counts innings 1 only, so that a player with a row in each innings is not counted
    // twice. Other sports count the GamePlayers rows.
    if (nameMode == 2)
        l << QStringLiteral(",1 as Team1Players,1 as Team2Players,m.*");
    else if (cricket)
        l << QStringLiteral(",(Select Count(Player_ID) from PlayerInnings gp where gp.Match_ID=m.Match_ID and "
                            "gp.Team_ID=m.Team_1 and gp.Innings_Num=1) as Team1Players,(Select Count(Player_ID) from "
                            "PlayerInnings gp where gp.Match_ID=m.Match_ID and gp.Team_ID=m.Team_2 and "
                            "gp.Innings_Num=1) as Team2Players,m.*");
    else
        l << QStringLiteral(",(Select Count(PlayerID) from GamePlayers gp where gp.MatchID=m.Match_ID and "
                            "gp.TeamID=m.Team_1) as Team1Players,(Select Count(PlayerID) from GamePlayers gp where "
                            "gp.MatchID=m.Match_ID and gp.TeamID=m.Team_2) as Team2Players,m.*");
    l << QStringLiteral("from Matches m") << QStringLiteral("join Comp c on c.Comp_ID=m.Comp_ID");
    // Outer joins keep a match in the list when a side is still undecided or a bye and has no row
    // to join.
    if (nameMode == 2)
        l << QStringLiteral("Left outer join Playraw t1 on m.Team_1=t1.Player_ID")
          << QStringLiteral("Left outer join Playraw t2 on m.Team_2=t2.Player_ID");
    else
        l << QStringLiteral("Left outer join Teams t1 on m.Team_1=t1.Team_ID")
          << QStringLiteral("Left outer join Teams t2 on m.Team_2=t2.Team_ID");
    l << QStringLiteral("Left outer join Grounds g on g.Ground_ID=m.Ground_ID")
      << QStringLiteral("where m.Comp_ID=:CompID and m.Recstatus=1") << QString() << QString();
    return l;
}

// Rolling results leave date and time out of the sort, so matches within a round follow their
// match number alone.
QString MatchOrderClause(bool rollingResults)
{
    return rollingResults ? QStringLiteral("order by m.GroupNo,m.RoundNo,m.Match_Number")
                          : QStringLiteral("order by m.GroupNo,m.RoundNo,m.Match_Date,m.Match_Time,m.Match_Number");
}

// Continues the where clause of the select lines, so each part starts with "and". All rounds 1 to
// 5 in pool 2 give RoundNo>=1, RoundNo<=5 and GroupNo=2.
QString MatchFilterClause(const TMatchFilter &f)
{
    // Every value is a number the picker itself holds.
    QString s = f.allRounds ? QStringLiteral("and m.RoundNo>=%1 and m.RoundNo<=%2").arg(f.roundMin).arg(f.roundMax)
                            : QStringLiteral("and m.RoundNo=%1").arg(f.round);
    // All pools becomes a range only for competition style 3. The other styles keep their single
    // group number, such as -1 for initial matches or 1001 for finals, even when allPools is set.
    if (!f.allPools)
        s += QStringLiteral(" and  m.GroupNo=%1").arg(f.pool);
    else if (f.compStyle == 3)
        s += QStringLiteral(" and m.GroupNo>=%1 and m.GroupNo<=%2").arg(f.poolMin).arg(f.poolMax);
    else
        s += QStringLiteral(" and m.GroupNo=%1").arg(f.pool);
    return s;
}

// The lines are taken by value, so the caller's list stays unchanged and can be filled again for
// the next filter.
QString MatchSelectText(QStringList lines, const TMatchFilter &filter, bool rollingResults)
{
    // Padding to ten lines keeps the two indexed writes below within the list.
    while (lines.size() < 10)
        lines << QString();
    lines[MatchFilterLine] = MatchFilterClause(filter);
    lines[MatchOrderLine] = MatchOrderClause(rollingResults);
    return lines.join(QLatin1Char('\n'));
}

PickerView FirstPickerView(db::Transaction &tr, const TPickerComp &comp, int mode)
{
    // Modes 2 and 5 open on the finals, but only outside style 3; a style 3 competition opens by
    // how far it has progressed.
    const bool finalsFirst = mode == 2 || mode == 5;
    if (comp.compStyle != 3)
        return finalsFirst ? PickerView::Finals : PickerView::Initial;
    // The order matters: drawn-up finals win over any earlier stage, and without intermediate
    // levels there is no stage 0 to test.
    if (comp.finalsDrawnUp)
        return PickerView::PoolFinals;
    if (comp.intermediateLevels == 0)
        return PickerView::Pool;
    db::Connection *conn = tr.connection();
    // A transaction without a connection cannot run the stage test and falls back to the pool
    // view.
    return conn && fixtures::IsStageComplete(*conn, comp.compId, 0) ? PickerView::Intermediate : PickerView::Pool;
}

// Each case sets the raw round limit, starting round, pool and radio items of its view; the common
// steps after the switch bring the rounds into range. The pool numbers set here feed
// MatchFilterClause: -1 initial matches, from 0 pools, from 100 intermediate groups, 1001 finals.
TPickerViewState ComputePickerView(db::Transaction &tr, const TPickerComp &comp, PickerView view, int mode,
                                   int presetRound)
{
    TPickerViewState s;
    s.view = view;
    const int id = comp.compId;
    // Once the finals are drawn up the pool selector is hidden, also when the user goes back to
    // the pool or intermediate view.
    const bool poolSelector = comp.compStyle == 3 && !comp.finalsDrawnUp;
    const QStringList twoItems{QStringLiteral("Initial Matches"), QStringLiteral("Finals Matches")};
    const QStringList threeItems{QStringLiteral("Initial"), QStringLiteral("Intermediate"),
                                 QStringLiteral("Finals Matches")};
    switch (view) {
    case PickerView::Initial: {
        const int maxMatchRound = db::scalarInt(
            tr, QStringLiteral("Select Max(RoundNo) from Matches where Recstatus=1 and GroupNo=-1 and Comp_ID=?"), {id});
        // Matches may exist beyond the planned rounds: with 10 planned and a match in round 12 the
        // limit is 12.
        s.roundMax = std::max(comp.numRounds, maxMatchRound);
        // With round 4 the last played, the picker starts at 5 if round 4 is complete and stays at
        // 4 while results are still to come.
        s.startRound = IsRoundComplete(tr, id, comp.lastRoundPlayed, -1) ? comp.lastRoundPlayed + 1
                                                                          : comp.lastRoundPlayed;
        s.pool = -1;
        s.radioVisible = comp.finalsDrawnUp;
        if (s.radioVisible)
            s.radioItems = twoItems;
        else
            s.tallCompLabel = true;
        s.radioValue = 0;
        break;
    }
    case PickerView::Finals: {
        s.roundMax =
            std::max(1,
                     db::scalarInt(tr,
                                   QStringLiteral("Select max(RoundNo) from Matches m where m.Recstatus=1 and  "
                                                  "m.Comp_ID=? and GroupNo=1001"),
                                   {id}));
        s.roundEnabled = s.roundMax > 1;
        // Starts at the round after the last one with a played match, but not beyond the final: 2
        // of 3 rounds played gives 3, and 3 of 3 also gives 3.
        s.startRound = std::min(s.roundMax, 1 + db::scalarInt(tr,
                                                              QStringLiteral("Select max(RoundNo) from Matches m where "
                                                                             "m.Comp_ID=? and m.Played='T' and "
                                                                             "m.GroupNo=1001"),
                                                              {id}));
        s.pool = 1001;
        if (mode == 2) {   // the finals matches of mode 2 come with their radio items
            s.radioVisible = true;
            s.radioItems = twoItems;
            s.radioValue = 1;
        } else {
            s.radioVisible = comp.finalsDrawnUp;
            if (s.radioVisible) {
                s.radioItems = twoItems;
                s.radioValue = 1;
            }
        }
        break;
    }
    case PickerView::Pool:
        // Groups below 100 are the pools, so the longest pool sets the limit for all of them.
        s.roundMax = db::scalarInt(
            tr, QStringLiteral("Select Max(NumRounds) from CompGroups where GroupNo<100 and CompID=?"), {id});
        s.startRound = comp.lastRoundPlayed;
        s.pool = 0;
        s.poolVisible = poolSelector;
        s.poolMin = 0;
        s.poolMax = comp.numGroups;
        s.radioVisible = true;
        s.radioItems = comp.intermediateLevels == 0 ? twoItems : threeItems;
        s.radioValue = 0;
        break;
    case PickerView::Intermediate:
        // Group 101 speaks for the whole intermediate stage: its rounds and last round played are
        // used whichever group is chosen later.
        s.roundMax = groupField(tr, id, 101, "NumRounds");
        s.startRound = groupField(tr, id, 101, "LastRoundPlayed");
        s.pool = 100;
        s.poolVisible = poolSelector;
        s.poolMin = 100;
        // With 4 groups counted the range is 100 to 104; 100 itself is the starting choice.
        s.poolMax = 100 + fixtures::CountCompGroups(tr, id, QLatin1Char('P'), 1);
        s.radioVisible = true;
        s.radioItems = threeItems;
        s.radioValue = 1;
        break;
    case PickerView::PoolFinals:
        s.roundMax = groupField(tr, id, 1001, "NumRounds");
        s.startRound = groupField(tr, id, 1001, "LastRoundPlayed");
        s.pool = 1001;
        s.poolMin = s.poolMax = 1001;
        s.radioVisible = true;
        s.radioItems = comp.intermediateLevels == 0 ? twoItems : threeItems;
        // The finals are the last item: index 1 of two or 2 of three.
        s.radioValue = s.radioItems.size() - 1;
        s.positionColumns = true;
        break;
    }
    // A competition without rounds yet still offers round 1. This also keeps the upper bound of
    // the clamp below from being 0.
    s.roundMax = std::max(s.roundMax, 1);
    const bool plainFinals = view == PickerView::Finals;
    // The finals keep the round worked out above. In other views mode 6 replaces it with the
    // preset round, and this comes before the zero test so that a preset of 0 also becomes 1.
    if (!plainFinals) {
        if (mode == 6)
            s.startRound = presetRound;
        if (s.startRound == 0)
            s.startRound = 1;
    }
    // Round 10 of 10 complete gives a start of 11 above, which is brought back to 10 here. A
    // preset round outside the limits is cut in the same way.
    s.startRound = std::clamp(s.startRound, s.roundMin, s.roundMax);
    return s;
}

// Turns a radio item back into a view. The caption decides, not the index, because index 1 is the
// finals in the two-item list and the intermediate stage in the three-item one. An unknown caption
// falls back to the first view.
PickerView ViewOfRadioItem(const TPickerComp &comp, int index, const QString &caption)
{
    const bool pools = comp.compStyle == 3;
    if (index == 0)
        return pools ? PickerView::Pool : PickerView::Initial;
    const QString lower = caption.toLower();
    if (lower.contains(QLatin1String("intermediate")) && pools)
        return PickerView::Intermediate;
    if (lower.contains(QLatin1String("final")))
        return pools ? PickerView::PoolFinals : PickerView::Finals;
    return pools ? PickerView::Pool : PickerView::Initial;
}

QString RoundDescriptionText(db::Transaction &tr, int compId, int roundNo, int groupNo)
{
    return db::scalar(tr, QStringLiteral("Select RoundName from Rounddesc where CompID=? and RoundNo=? and GroupNo=?"),
                      {compId, roundNo, groupNo})
        .toString();
}

void EnsureUndecidedMember(db::Connection &conn)
{
    // The read comes first, so a write transaction is started only when the row is missing.
    if (db::scalarInt(conn, QStringLiteral("Select Count(*) from Playraw where Player_ID=0")) != 0)
        return;
    db::inAction(conn, [](db::Transaction &tr) {
        db::exec(tr, QStringLiteral("Insert into Playraw (Player_ID,First_Name,Surname) values (0,'','Undecided')"));
    });
}

bool SponsorVotesAfterGame(db::Connection &conn, int compId)
{
    // A null setting becomes an empty text and so counts as no.
    return db::scalar(conn, QStringLiteral("Select SponsorVoteAfterGame from Comp c where c.Comp_ID=?"), {compId})
               .toString()
               .trimmed() == QLatin1String("T");
}

int MatchGameCount(db::Connection &conn, int matchId)
{
    return db::scalarInt(conn, QStringLiteral("Select Count(MatchID) from MatchScores where MatchID=?"), {matchId});
}

// The pool is joined by an outer join, so a round description whose group has no CompGroups row is
// still found, with a null GroupName.
QString RoundDescSelect()
{
    return QStringLiteral("Select r.*,c.Name as CompName,g.GroupName\nfrom RoundDesc r\njoin "
                          "Comp c on r.CompID=c.Comp_ID\nleft outer join CompGroups g on "
                          "r.CompID=g.CompID and r.GroupNo=g.GroupNo\nwhere "
                          "r.CompID=:CompID\nand r.RoundNo=:RoundNo\nand r.GroupNo=:GroupNo");
}

QString RoundDescInsertSql()
{
    return QStringLiteral("INSERT INTO ROUNDDESC(COMPID, ROUNDNO, GROUPNO, ABBREV, ROUNDNAME)\n"
                          "VALUES(:COMPID, :ROUNDNO, :GROUPNO, :ABBREV, :ROUNDNAME)");
}

// The key columns can be edited themselves, so the row is found by the OLD_ values it had before
// the edit and the new ones are only written.
QString RoundDescUpdateSql()
{
    return QStringLiteral("UPDATE ROUNDDESC\nSET COMPID = :COMPID, ROUNDNO = :ROUNDNO, "
                          "GROUPNO = :GROUPNO, ABBREV = :ABBREV, ROUNDNAME = :ROUNDNAME\nWHERE\n"
                          "COMPID = :OLD_COMPID\nand ROUNDNO = :OLD_ROUNDNO\nand GROUPNO = "
                          ":OLD_GROUPNO");
}

// Deletes by the stored key, so changes to the key that were not saved do not matter.
QString RoundDescDeleteSql()
{
    return QStringLiteral("DELETE FROM ROUNDDESC WHERE COMPID = :OLD_COMPID and ROUNDNO = "
                          ":OLD_ROUNDNO and GROUPNO = :OLD_GROUPNO");
}

QString RoundDescCompsSelect() { return QStringLiteral("Select Comp_ID,Name from Comp\nOrder by Name"); }

QString RoundDescPoolsSelect()
{
    return QStringLiteral("Select GroupNo,GroupName \nfrom CompGroups\nwhere CompID=:CompID");
}

} // namespace pennant::results
