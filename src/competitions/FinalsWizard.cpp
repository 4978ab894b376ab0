/*
 * Reads a competition, its draw templates and its finals candidates, decides the wizard's page
 * order and buttons, and takes the chosen finalists as far as the draw. The choice passes through
 * two tables: StoreSelectedCandidates numbers it in TEMPCOMPETITORS, WriteFinalists copies it into
 * group 1001 of Competitors, and DrawFinals hands that group to the generator, so the three run in
 * that order. The page and check functions touch no data and depend on their arguments alone.
 * Overloads taking a Transaction join the caller's work, while those taking a Connection run their
 * own.
 */
#include "competitions/FinalsWizard.h"

#include "fixtures/DrawDriver.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/dialogs/Hooks.h>

namespace pennant::competitions {

std::optional<TFinalsComp> ReadFinalsComp(db::Connection &conn, int compId)
{
    return db::readOnly(conn, [&](db::Transaction &t) -> std::optional<TFinalsComp> {
        db::Query q(t, QStringLiteral("Select Name,CompStyle,CompetitorType,Num_Rounds,Finals_System,"
                                      "Coalesce(FinalsCompType,2) from Comp where Comp_ID=?"));
        q.setParams({compId});
        q.open();
        if (q.eof())
            return std::nullopt;
        TFinalsComp c;
        c.name = q.asString(0);
        c.compStyle = q.asInt(1);
        c.competitorType = q.asInt(2);
        c.numRounds = q.asInt(3);
        c.finalsSystem = q.asInt(4);
        c.finalsType = q.asInt(5);
        return c;
    });
}

// Language becomes part of a column name, such as Name_EN, which a bound parameter could not do,
// so Fixtures must have a column for it. A template without a name in that language falls back to
// its plain Name.
QList<TFinalsTemplate> FinalsTemplates(db::Connection &conn, int finalsType, const QString &language)
{
    const QString where = finalsType == 2   ? QStringLiteral("where (CompStyle=2 or CompStyle=4)")
                          : finalsType == 3 ? QStringLiteral("where CompStyle=1 ")
                                            : QStringLiteral("where CompStyle in (1,2,4) ");
    return db::readOnly(conn, [&](db::Transaction &t) -> QList<TFinalsTemplate> {
        db::Query q(t, QStringLiteral("Select Coalesce(f.Name_%1,f.Name) as FixtureName,f.FixtureID,f.CompetitorNumber,"
                                      "f.Method from Fixtures f ")
                           .arg(language)
                       + where + QStringLiteral(" order by CompetitorNumber"));
        QList<TFinalsTemplate> out;
        for (q.open(); !q.eof(); q.next())
            out.append({q.asInt(1), q.asString(0), q.asInt(2), q.asString(3)});
        return out;
    });
}

void SetFinalsSystem(db::Transaction &tr, int compId, const QVariant &finalsSystem, int finalsType)
{
    db::Query q(tr, QStringLiteral("Update Comp set Finals_System=?,FinalsCompType=? where Comp_ID=?"));
    q.setParams({finalsSystem, finalsType, compId});
    q.execute();
}

// Starts from the struct's defaults and changes what differs, so the competitor page and unknown
// page numbers keep Back and Next on and Finish off. On the pages where Finish depends on the
// choice, Next is its opposite.
TFinalsButtons FinalsPageButtons(int page, int finalsState, int action)
{
    TFinalsButtons b;
    switch (page) {
    case fpInformation:
        b.back = false;
        b.finish = action == 1 || action == 3 || action == 6;
        b.next = !b.finish;
        break;
    case fpTemplate:
        // With the competitor page in play, actions 0 and 1 finish here and the others go on:
        // state 2 with action 1 gives Finish, with action 3 Next. In a state that skips that page,
        // Finish is offered whatever the action.
        b.finish = FinalsCompetitorPageShown(finalsState) ? (action == 0 || action == 1) : true;
        b.next = !b.finish;
        break;
    case fpCompetitors:
        break;
    case fpConfirm:
        b.next = false;
        b.finish = true;
        break;
    default:
        break;
    }
    return b;
}

bool FinalsCompetitorPageShown(int finalsState) { return finalsState == 2 || finalsState == 5; }

// Moves by one, then jumps over the competitor page in the direction of travel: in state 0,
// forward from page 1 gives 2 and becomes 3, and back from page 3 gives 2 and becomes 1. The bound
// at the end keeps Back on page 0 and Next on page 3 where they are.
int FinalsNextPage(int page, bool forward, int finalsState)
{
    int next = forward ? page + 1 : page - 1;
    if (next == fpCompetitors && !FinalsCompetitorPageShown(finalsState))
        next = forward ? fpConfirm : fpTemplate;
    return qBound(int(fpInformation), next, int(fpConfirm));
}

// Integer division puts the lower limit just above half. For 8 required it is 5, so 4 selected
// gives 1, 5 to 8 give 0 and 9 gives 2; for 7 required it is 4.
int FinalistsCheck(int selected, int required)
{
    if (selected < required / 2 + 1)
        return 1;
    if (selected > required)
        return 2;
    return 0;
}

QString FinalistsWarning(int selected, int required)
{
    return QStringLiteral("You have selected %1 competitors for the finals fixture when the number required is "
                          "%2.\nWould you like to proceed with this number?")
        .arg(selected)
        .arg(required);
}

QString FinalistsError(int selected, int required)
{
    return ui::applyTerminology(
        QStringLiteral("You have selected %1 competitors for the finals fixture when only %2 are required.")
            .arg(selected)
            .arg(required));
}

QStringList FinalsCompletionOptions(int templateStyle)
{
    if (templateStyle == 2)
        return {ui::applyTerminology(QStringLiteral("Draw the finals fixtures with teams as they are")),
                ui::applyTerminology(QStringLiteral("Run the Knockout Fixture editor to finish the fixture"))};
    return {ui::applyTerminology(QStringLiteral("Draw the finals fixtures using this template")),
            ui::applyTerminology(QStringLiteral("Renumber the teams before drawing the fixture"))};
}

// Both statements begin with CompetitorID, TeamName, GroupNo and Posn, which ReadFinalsCandidates
// reads by index, while it finds the other columns by name. The sort goes by column number too,
// position first and then group. Params must follow the order of the question marks, so a moved
// condition needs its value moved as well.
QString FinalsCandidatesSql(int compStyle, QChar stage, int numRounds, int compId, QVariantList &params)
{
    if (compStyle == 1) {
        params << numRounds << compId;
        return QStringLiteral(
            "Select c.CompetitorID,t.Name as TeamName,c.GroupNo,l.Posn,l.RoundNo,l.Won,l.Lost,l.Drawn,l.Percentage,"
            "l.Points from Competitors c join Teams t on c.CompetitorID=t.Team_ID left outer join Ladders2 l on "
            "c.CompetitorID=L.TeamID and l.CompID=c.CompID  where (l.RoundNo is Null or l.RoundNo=?) and "
            "c.Recstatus=1 and c.CompID=? and c.GroupNo=l.GroupNo and c.GroupNo=-1 order by 4,3");
    }
    // Other styles and stages get an empty string and leave params untouched; ReadFinalsCandidates
    // takes that as no candidates.
    if (compStyle != 3 || (stage != QLatin1Char('I') && stage != QLatin1Char('P')))
        return {};
    // Refers to the outer row's c, so pools that stand at different rounds are each read at their
    // own highest one. A pool without active matches gives null here, and its ladder figures then
    // come out null as well.
    const QString lastRound = QStringLiteral(
        "(Select max(m.RoundNo) from Matches m where m.Comp_ID=c.CompID and m.GroupNo=c.GroupNo and m.RecStatus=1)");
    // A scalar subquery may not find two rows, so this relies on Ladders2 holding at most one for
    // a team in a group and round. Finding none gives null and keeps the competitor in the list.
    const auto ladder = [&](const char *column) {
        return QStringLiteral("(Select l.%1 from Ladders2 l where l.CompID=c.CompID and l.GroupNo=c.GroupNo and "
                              "l.TeamID=c.CompetitorID and l.RoundNo=")
                   .arg(QLatin1String(column))
            + lastRound + QLatin1Char(')');
    };
    QString sql = QStringLiteral("Select  c.CompetitorID ,t.Name as TeamName,c.GroupNo,") + ladder("Posn")
        + QStringLiteral(" as Posn,") + lastRound + QStringLiteral(" as RoundNo,") + ladder("GroupPosition")
        + QStringLiteral(" as GroupPosition,") + ladder("Won") + QStringLiteral(" as Won,") + ladder("Lost")
        + QStringLiteral(" as Lost,") + ladder("Drawn") + QStringLiteral(" as Drawn,") + ladder("Percentage")
        + QStringLiteral(" as Percentage,") + ladder("Points")
        + QStringLiteral(" as Points from competitors c  join teams t on t.team_id=c.competitorid  where c.CompID=? "
                         "and c.RecStatus=1");
    params << compId;
    // The group number tells the stage: 1 to 100 are first-phase pools, 101 to 199 intermediate
    // pools, and numbers above 1000 come after those. A competitor can have a row in more than one
    // stage, so someone in group 3 who also has an active row in group 102 is left out of the 'I'
    // list.
    if (stage == QLatin1Char('I'))
        sql += QStringLiteral(" and c.GroupNo between 1 and 100 and  c.CompetitorID not in (Select c2.CompetitorID "
                              "from Competitors c2 where c2.Recstatus=1 and c2.CompID=? and c2.GroupNo between 101 "
                              "and 199)");
    else
        sql += QStringLiteral(" and c.GroupNo between 101 and 199 and  c.CompetitorID not in (Select c2.CompetitorID "
                              "from Competitors c2 where c2.Recstatus=1 and c2.CompID=? and c2.GroupNo>1000)");
    params << compId;
    return sql + QStringLiteral(" order by 4,3");
}

QList<TFinalsCandidate> ReadFinalsCandidates(db::Connection &conn, int compId)
{
    QList<TFinalsCandidate> out;
    return db::readOnly(conn, [&](db::Transaction &t) -> QList<TFinalsCandidate> {
        int style = 1, rounds = 0, levels = 0;
        {
            db::Query q(t, QStringLiteral("Select CompStyle,Num_Rounds,Coalesce(IntermediateLevels,0) from Comp where "
                                          "Comp_ID=?"));
            q.setParams({compId});
            q.open();
            if (q.eof())
                return out;
            style = q.asInt(0);
            rounds = q.asInt(1);
            levels = q.asInt(2);
        }
        QChar stage = QLatin1Char('N');
        if (style == 3) {
            const auto groups = [&](int low, int high) {
                db::Query q(t, QStringLiteral("Select count(*) from CompGroups where CompID=? and GroupNo between ? "
                                              "and ?"));
                q.setParams({compId, low, high});
                q.open();
                return q.asInt(0);
            };
            // First-phase pools are used when there are no intermediate levels; otherwise the
            // candidates must come from groups 101 to 199. With levels set but none of those
            // groups made, the list is empty even though first-phase pools may exist.
            if (levels == 0 && groups(1, 100) > 0)
                stage = QLatin1Char('I');
            else if (groups(101, 199) > 0)
                stage = QLatin1Char('P');
            else
                return out;
        }
        QVariantList params;
        const QString sql = FinalsCandidatesSql(style, stage, rounds, compId, params);
        if (sql.isEmpty())
            return out;
        db::Query q(t, sql);
        q.setParams(params);
        // Gives an empty QVariant both for a null and for a column the statement lacks: the style
        // 1 statement has no GroupPosition, so that field stays empty there. Percentage and points
        // are read as doubles to keep their fractions.
        const auto value = [&q](const char *name, bool real = false) -> QVariant {
            const int i = q.fieldIndex(QString::fromLatin1(name));
            if (i < 0 || q.isNull(i))
                return {};
            return real ? QVariant(q.asDouble(i)) : QVariant(q.asInt(i));
        };
        for (q.open(); !q.eof(); q.next()) {
            TFinalsCandidate c{q.asInt(0), q.asString(1), q.asInt(2), q.asInt(3)};
            c.roundNo = value("ROUNDNO");
            c.groupPosition = value("GROUPPOSITION");
            c.won = value("WON");
            c.lost = value("LOST");
            c.drawn = value("DRAWN");
            c.percentage = value("PERCENTAGE", true);
            c.points = value("POINTS", true);
            out << c;
        }
        return out;
    });
}

// The delete has no CompID condition, so a list left from another competition goes too. The order
// of the ids is the numbering: 42 followed by 17 stores 42 as number 1 and 17 as number 2. An
// empty list just clears the table.
void StoreSelectedCandidates(db::Transaction &t, int compId, const QList<int> &competitorIds)
{
    db::Query(t, QStringLiteral("Delete from TEMPCOMPETITORS")).execute();
    db::Query ins(t, QStringLiteral("Insert into TEMPCOMPETITORS (CompID,CompetitorID,GroupNo,CompetitorNo,"
                                    "GroupCompetitorNo,Alternate_ID,TournFinPos,SeedNo) Values (?,?,1001,?,?,Null,"
                                    "Null,Null)"));
    int k = 0;
    for (int id : competitorIds) {
        ++k;
        ins.setParams({compId, id, k, k});
        ins.execute();
    }
}

void StoreSelectedCandidates(db::Connection &conn, int compId, const QList<int> &competitorIds)
{
    db::inAction(conn, [&](db::Transaction &t) { StoreSelectedCandidates(t, compId, competitorIds); });
}

QList<QPair<int, int>> TemporaryFinalists(db::Connection &conn, int compId)
{
    QList<QPair<int, int>> out;
    return db::readOnly(conn, [&](db::Transaction &t) -> QList<QPair<int, int>> {
        db::Query q(t, QStringLiteral("Select CompetitorNo,CompetitorID from TEMPCOMPETITORS where CompID=? and "
                                      "GroupNo=1001 order by CompetitorNo"));
        q.setParams({compId});
        for (q.open(); !q.eof(); q.next())
            out << qMakePair(q.asInt(0), q.asInt(1));
        return out;
    });
}

// The inner join drops an id that has no Teams row, so this list can be shorter than
// TemporaryFinalists and its numbers can have gaps.
QList<TFinalistTeam> TemporaryFinalistTeams(db::Connection &conn, int compId)
{
    QList<TFinalistTeam> out;
    return db::readOnly(conn, [&](db::Transaction &t) -> QList<TFinalistTeam> {
        db::Query q(t, QStringLiteral("Select t.Name as TeamName,c.CompetitorNo,c.CompetitorID from TEMPCOMPETITORS c "
                                      "join teams t on c.CompetitorID=t.Team_ID where c.GroupNo=1001 and c.CompID=? "
                                      "order by c.CompetitorNo"));
        q.setParams({compId});
        for (q.open(); !q.eof(); q.next())
            out.append({q.asInt(1), q.asInt(2), q.asString(0)});
        return out;
    });
}

void ClearTemporaryFinalists(db::Transaction &tr)
{
    db::Query(tr, QStringLiteral("Delete from TEMPCOMPETITORS")).execute();
}

// Goes the opposite way to WriteFinalists. Active rows come back with the numbers they hold in
// Competitors, which are 0 if WriteFinalists reset them and nothing has numbered them since.
// Choices stored but not yet written are lost.
void ReloadTemporaryFinalists(db::Transaction &t, int compId)
{
    db::Query(t, QStringLiteral("Delete from TEMPCOMPETITORS")).execute();
    db::Query ins(t, QStringLiteral("Insert into TEMPCOMPETITORS (CompID,CompetitorID,GroupNo,CompetitorNo,"
                                    "GroupCompetitorNo,Alternate_ID,TournFinPos,SeedNo) Select CompID,CompetitorID,"
                                    "GroupNo,CompetitorNo,GroupCompetitorNo,Alternate_ID,TournFinPos,SeedNo from "
                                    "Competitors where CompID=? and GroupNo=1001 and RecStatus=1"));
    ins.setParams({compId});
    ins.execute();
}

void ReloadTemporaryFinalists(db::Connection &conn, int compId)
{
    db::inAction(conn, [&](db::Transaction &t) { ReloadTemporaryFinalists(t, compId); });
}

// The old rows go first, whatever their RecStatus, so finalists of an earlier try do not stay
// beside the new ones. With nothing stored for the competition the group ends up empty. The insert
// takes GroupNo as it finds it, relying on the functions that fill the table to have stored 1001.
void WriteFinalists(db::Transaction &tr, int compId, bool resetNumbers)
{
    db::Query del(tr, QStringLiteral("Delete from Competitors where CompID=? and GroupNo=1001"));
    del.setParams({compId});
    del.execute();
    db::Query ins(tr, QStringLiteral("Insert into Competitors (CompID,CompetitorID,GroupNo,CompetitorNo,"
                                     "GroupCompetitorNo,Alternate_ID,TournFinPos,SeedNo,RecStatus) Select CompID,"
                                     "CompetitorID,GroupNo,CompetitorNo,GroupCompetitorNo,Alternate_ID,TournFinPos,"
                                     "SeedNo,1 from TEMPCOMPETITORS where CompID=?"));
    ins.setParams({compId});
    ins.execute();
    if (resetNumbers) {
        db::Query reset(tr, QStringLiteral("Update Competitors Set CompetitorNo=0 where CompID=? and GroupNo=1001"));
        reset.setParams({compId});
        reset.execute();
    }
}

void WriteFinalists(db::Connection &conn, int compId, bool resetNumbers)
{
    db::inAction(conn, [&](db::Transaction &t) { WriteFinalists(t, compId, resetNumbers); });
}

// Leaves TEMPCOMPETITORS alone, so after a cancelled draw the same choice can be written again.
void DeleteFinalists(db::Transaction &t, int compId)
{
    db::Query del(t, QStringLiteral("Delete from Competitors where CompID=? and GroupNo=1001"));
    del.setParams({compId});
    del.execute();
}

void DeleteFinalists(db::Connection &conn, int compId)
{
    db::inAction(conn, [&](db::Transaction &t) { DeleteFinalists(t, compId); });
}

int DrawFinals(db::Connection &conn, int compId, int competitorType, const TCreateFixture &createFixture)
{
    int result = 2;
    try {
        result = createFixture(compId, FinalsGroupNo, 2, competitorType);
    } catch (...) {
        // The cleanup goes through the connection in an action of its own, not in a transaction of
        // the caller. The bare throw then passes on the original exception with its type
        // unchanged.
        DeleteFinalists(conn, compId);
        throw;
    }
    if (result != 1)
        DeleteFinalists(conn, compId);
    return result;
}

} // namespace pennant::competitions
