/*
 * Builds the template lists for the main draw and the finals, checks that a stage is ready, runs
 * the generator for it and works out which fixture buttons are on. GenerateFixture and
 * FixtureButtonStates both start from readComp and then branch on stage and competition style. The
 * group number carries the stage to the generator: -1 for a competition without pools, 0 for pools
 * drawn together, 1 upwards for first-phase pools, level times 100 plus the pool for intermediate
 * ones, and 1001 for the finals. The drawing itself is left to the CreateFixture callback.
 */
#include "competitions/FixtureGeneration.h"

#include <core/EPYCException.h>
#include <core/SqlHelpers.h>
#include <fixtures/DrawReset.h>
#include <fixtures/FixtureQueries.h>
#include <platform/db/Statements.h>
#include <platform/dialogs/Dialogs.h>

namespace pennant::competitions {

namespace {

// Ends with a space so that a from clause can follow directly. The FixtureName alias is what
// ApplyTemplateList selects, so it must stay in step with that function.
QString head(const QString &language)
{
    return QStringLiteral("Select Coalesce(f.Name_%1,f.Name) as FixtureName,f.* ").arg(language);
}

// The competition values the generation reads.
struct TDrawComp
{
    int style = 1, competitorType = 1, numGroups = 0, teamsPerGroup = 0, numTeams = 0, registered = 0;
    int fixtureId = 0, lastRound = 0, numRounds = 0, levels = 0;
    QChar poolStyle = QLatin1Char('S');
    QString started;
};

// A competition that does not exist gives the struct's defaults, not an error. PoolFixtureStyle is
// cut to its first letter in upper case, with 'S' for a blank, and Started is trimmed and put in
// upper case, so later code can compare them directly.
TDrawComp readComp(db::Connection &conn, int compId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select CompStyle,CompetitorType,NumGroups,TeamsPerGroup,Num_Teams,"
                                       "Teams_Registered,Fixture_ID,Last_Round_Played,Num_Rounds,IntermediateLevels,"
                                       "PoolFixtureStyle,Started from Comp where Comp_ID=:C"));
        q.setParam(0, compId);
        q.open();
        TDrawComp c;
        if (q.eof())
            return c;
        c.style = q.asInt(0);
        c.competitorType = q.asInt(1);
        c.numGroups = q.asInt(2);
        c.teamsPerGroup = q.asInt(3);
        c.numTeams = q.asInt(4);
        c.registered = q.asInt(5);
        c.fixtureId = q.asInt(6);
        c.lastRound = q.asInt(7);
        c.numRounds = q.asInt(8);
        c.levels = q.asInt(9);
        const QString pool = q.asString(10).trimmed().toUpper();
        c.poolStyle = pool.isEmpty() ? QLatin1Char('S') : pool.at(0);
        c.started = q.asString(11).trimmed().toUpper();
        return c;
    });
}

// Pools and teams per pool of intermediate level Level.
std::pair<int, int> levelPools(db::Connection &conn, int compId, int level)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select NumGroups,NumTeams from CompGroupLevels where CompID=:C and LevelNo=:L"));
        q.setParams({compId, level});
        q.open();
        return q.eof() ? std::pair<int, int>{0, 0} : std::pair<int, int>{q.asInt(0), q.asInt(1)};
    });
}

bool continueWithFewer(int listed, int required)
{
    if (listed >= required)
        return true;
    return ui::dialogs().confirm(
        QStringLiteral("You have only assigned %1 of a possible %2 teams.\nDo you wish to continue with this number?")
            .arg(listed)
            .arg(required),
        ui::Icon::Question);
}

// One call for each of Groups not under way; after the second cancelled pool
// the user may stop the rest. Created: whether any pool was drawn.
TGenerateOutcome poolsOneAtATime(db::Connection &conn, int compId, const QList<int> &groups, int competitorType,
                                 int mode, const TCreateFixture &createFixture)
{
    // Pools under way are sorted out before the first draw, so the question about remaining pools
    // counts just those still to do. The cancelled count is not reset: with five waiting pools and
    // the first two cancelled, the user is asked after pool 2 and, on refusing, again after 3 and
    // 4, but not after the last.
    TGenerateOutcome out;
    int cancelled = 0;
    bool stopped = false;
    QList<int> waiting;
    for (int g : groups)
        if (!fixtures::IsGroupStarted(conn, compId, g))
            waiting << g;
    for (qsizetype i = 0; i < waiting.size(); ++i) {
        const int result = createFixture(compId, waiting.at(i), mode, competitorType);
        if (result == 1)
            out.created = true;
        else if (result == 2)
            ++cancelled;
        if (cancelled >= 2 && i + 1 < waiting.size() &&
            ui::dialogs().confirm(QStringLiteral("Would you like to cancel the generation of the remaining pools?"),
                                  ui::Icon::Question)) {
            stopped = true;
            break;
        }
    }
    // One drawn pool is enough to open the match picker, but generated also needs that the user
    // did not stop the run. With one pool drawn, two cancelled and the rest stopped, created is
    // true and generated false. setGenerated is on even when nothing was drawn, whereas a single
    // draw sets it on success.
    out.openMatchPicker = out.created;
    out.setGenerated = true;
    out.generated = out.created && !stopped;
    return out;
}

} // namespace

void ApplyTemplateList(db::DataSet &choices, const TTemplateList &list)
{
    choices.setSelectSql(QStringLiteral("Select t.FixtureID, t.FixtureName as DisplayName from (") + list.sql +
                         QStringLiteral(") t"));
    // The marker's name is found in the SQL text, so a new list must use :CompNo or :N. Taking the
    // first value is enough because FixtureTemplates lists the same number twice.
    if (!list.params.isEmpty()) {
        const QString name = list.sql.contains(QLatin1String(":CompNo")) ? QStringLiteral("CompNo") : QStringLiteral("N");
        choices.setParam(name, list.params.value(0));
    }
    OpenDataSet(choices);
}

// Gives the lower end of the range FixtureTemplates searches. For style 'M' with 12 teams it is 8,
// and templates for 8 to 14 are offered; for separate pools of 6 it is 6, and those for 6 to 9 are
// offered.
int FixtureTemplateCompNo(int compStyle, QChar poolStyle, int numTeams, int teamsPerGroup)
{
    if (compStyle == 3)
        return poolStyle.toUpper() == QLatin1Char('M') ? numTeams - 4 : teamsPerGroup;
    return numTeams;
}

TTemplateList FixtureTemplates(int compStyle, QChar poolStyle, int compNo, const QString &language)
{
    TTemplateList list;
    if (compStyle == 2) {
        list.sql = head(language) + QStringLiteral("from Fixtures f where (f.CompStyle=2 or f.CompStyle=4)\n"
                                                   "order by f.CompetitorNumber");
        return list;
    }
    const bool together = compStyle == 3 && poolStyle.toUpper() == QLatin1Char('M');
    list.sql = head(language) +
               QStringLiteral("from Fixtures f where (f.CompStyle=1 and f.CompetitorNumber<=(:CompNo)+%1\n"
                              "and f.CompetitorNumber>=:CompNo)\n"
                              "order by f.CompetitorNumber,f.Name")
                   .arg(together ? 6 : 3);
    list.params = {compNo, compNo};
    return list;
}

// Builds SQL for a data set, unlike the overload in FinalsWizard.cpp, which reads the rows itself.
// Knockouts accept templates for the progressing number or more, while round robins need that
// exact number, since the count is compared with equality. Without a usable number the size
// condition is dropped.
TTemplateList FinalsTemplates(int finalsType, int progressing, bool teamsToProgressSet, const QString &language)
{
    TTemplateList list;
    list.sql = head(language) + QStringLiteral("from Fixtures f ");
    if (finalsType < 3) {
        if (teamsToProgressSet) {
            list.sql += QStringLiteral("where (f.CompStyle=2 or f.CompStyle=4) and f.CompetitorNumber>=:N "
                                       "order by f.CompetitorNumber ASC");
            list.params = {progressing};
        } else {
            list.sql += QStringLiteral("where (f.CompStyle=2 or f.CompStyle=4)");
        }
    } else if (finalsType == 3) {
        if (progressing > 0) {
            list.sql += QStringLiteral("where f.CompStyle=1 and f.CompetitorNumber=:N");
            list.params = {progressing};
        } else {
            list.sql += QStringLiteral("where f.CompStyle=1");
        }
    } else {
        list.sql += QStringLiteral("where (f.CompStyle=2 or f.CompStyle=4)");
    }
    return list;
}

// The highest intermediate level decides how many go through. The IntermediateLevels test inside
// the query keeps level rows from counting when the competition has no levels in use; the number
// in Comp then applies.
int FinalsProgressing(db::Connection &conn, int compId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        const QVariant fromLevel = db::scalar(
            tr,
            QStringLiteral("Select l.TeamsToProgress from CompGroupLevels l where l.CompID=:C and l.LevelNo=("
                           "Select max(LevelNo) from CompGroupLevels where CompID=:C2) and "
                           "(Select IntermediateLevels from Comp where Comp_ID=:C3)>0"),
            {compId, compId, compId});
        if (fromLevel.isValid())
            return fromLevel.toInt();
        return db::scalarInt(tr, QStringLiteral("Select TeamsToProgress from Comp where Comp_ID=:C"), {compId});
    });
}

TGenerateOutcome GenerateFixture(db::Connection &conn, int compId, QChar stage, int level,
                                 const TCreateFixture &createFixture)
{
    const TDrawComp c = readComp(conn, compId);
    stage = stage.toUpper();
    // Any value of Started other than blank or F counts as drawn here, while FixtureButtonStates
    // asks for T. A main draw then runs in mode 1 if drawn and 0 if not; the other stages use mode
    // 2 for style 1 and 0 otherwise.
    const bool drawn = !c.started.isEmpty() && c.started != QLatin1String("F");
    int mode = 0;
    if (stage == QLatin1Char('I') || stage == QLatin1Char('N'))
        mode = drawn ? 1 : 0;
    else
        mode = c.style == 1 ? 2 : 0;

    TGenerateOutcome out;
    // A result other than 1 leaves the outcome as it was constructed, so callers see no flag set
    // by a cancelled draw.
    auto once = [&](int group, int competitorType) {
        if (createFixture(compId, group, mode, competitorType) == 1) {
            out.created = out.generated = out.setGenerated = out.openMatchPicker = true;
        }
        return out;
    };

    if (c.style != 3)
        return once(stage == QLatin1Char('F') ? 1001 : -1, c.competitorType);

    // Pools: player competitors take part as player-teams.
    const int competitorType = c.competitorType == 2 ? 1 : c.competitorType;
    if (stage == QLatin1Char('I') || stage == QLatin1Char('N')) {
        if (!continueWithFewer(c.registered, c.numTeams))
            return out;
        if (!fixtures::AllCompetitorsGrouped(conn, compId, 0, c.numGroups, c.teamsPerGroup)) {
            // The wording depends on whether the pools can hold everyone: 4 pools of 5 have 20
            // places, so with 22 teams the message asks for at least 20, and with 18 teams it asks
            // for all of them.
            throw EPYCException(c.numGroups * c.teamsPerGroup < c.numTeams
                                    ? QStringLiteral("At least %1 teams must be assigned to pools before the fixture "
                                                     "is drawn up")
                                          .arg(c.numGroups * c.teamsPerGroup)
                                    : QStringLiteral("You must assign all teams at this level to pools before drawing "
                                                     "up a fixture"));
        }
        if (c.poolStyle == QLatin1Char('M')) {
            // One template serves the pools together in this style, so it must have room for the
            // registered teams; group 0 then asks for a single draw.
            const int templateSize = db::scalarInt(
                conn, QStringLiteral("Select CompetitorNumber from Fixtures where FixtureID=:F"), {c.fixtureId});
            if (templateSize < c.registered) {
                throw EPYCException(QStringLiteral("The fixture template you have chosen has less teams than the "
                                                   "competition. Please choose another template."));
            }
            return once(0, competitorType);
        }
        QList<int> groups;
        for (int k = 1; k <= c.numGroups; ++k)
            groups << k;
        return poolsOneAtATime(conn, compId, groups, competitorType, mode, createFixture);
    }
    if (stage == QLatin1Char('P')) {
        const auto [pools, perPool] = levelPools(conn, compId, level);
        // Level 1 has base 100 and pools from 101, level 2 has base 200 and pools from 201. The
        // count below covers the hundred numbers from the base, so a level's pools must stay below
        // the next base.
        const int base = level * 100;
        const int listed =
            db::scalarInt(conn,
                          QStringLiteral("Select count(*) from Competitors where CompID=:C and Recstatus=1 and "
                                         "GroupNo>=:Lo and GroupNo<=:Hi"),
                          {compId, base, base + 99});
        if (!continueWithFewer(listed, pools * perPool))
            return out;
        if (!fixtures::AllCompetitorsGrouped(conn, compId, base, pools, c.teamsPerGroup)) {
            throw EPYCException(
                QStringLiteral("You must assign all teams at this level to pools before drawing up a fixture"));
        }
        QList<int> groups;
        for (int k = 1; k <= pools; ++k)
            groups << base + k;
        return poolsOneAtATime(conn, compId, groups, competitorType, mode, createFixture);
    }
    // The finals of a pool competition.
    const int listed = db::scalarInt(
        conn, QStringLiteral("Select count(*) from Competitors where CompID=:C and Recstatus=1 and GroupNo=1001"),
        {compId});
    if (!continueWithFewer(listed, FinalsProgressing(conn, compId)))
        return out;
    return once(1001, competitorType);
}

// Nothing is changed until the user has agreed and beforeUndo, if given, has returned true. A no
// from either ends quietly with false, while a refusal by UndoDraw itself is reported to the user.
bool UndoFixture(db::Connection &conn, int compId, QChar stage, int level, const std::function<bool()> &beforeUndo)
{
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to undo this fixture?"), ui::Icon::Warning))
        return false;
    if (beforeUndo && !beforeUndo())
        return false;
    const bool undone = fixtures::UndoDraw(conn, compId, stage.toUpper(), level);
    ui::dialogs().message(undone ? QStringLiteral("Fixture has been undone.")
                                 : QStringLiteral("Undoing Fixture has been cancelled"),
                          ui::Icon::Information);
    return undone;
}

TFixtureButtons FixtureButtonStates(db::Connection &conn, int compId, QChar stage, int level)
{
    const TDrawComp c = readComp(conn, compId);
    stage = stage.toUpper();
    TFixtureButtons b;
    const bool drawn = c.started == QLatin1String("T");
    if (stage == QLatin1Char('F')) {
        b.generate = true;
        const bool underWay = fixtures::IsGroupStarted(conn, compId, 1001);
        // A pool competition's finals can be undone until a round of group 1001 has been played;
        // for the other styles it is enough that the group has started.
        if (c.style == 3)
            b.undo = underWay && fixtures::GetGroupLastPlayedRound(conn, compId, 1001) <= 0;
        else
            b.undo = underWay;
        return b;
    }
    if (stage == QLatin1Char('P')) {
        const int pools = levelPools(conn, compId, level).first;
        const int listed =
            db::scalarInt(conn,
                          QStringLiteral("Select count(*) from Competitors where CompID=:C and Recstatus=1 and "
                                         "GroupNo>=:Lo and GroupNo<=:Hi"),
                          {compId, level * 100, level * 100 + 99});
        b.generate = !fixtures::AllGroupsStarted(conn, compId, pools, level, QLatin1Char('P')) && listed > 0;
        b.undo = fixtures::GetGroupLastPlayedRound(conn, compId, level * 100 + 1) <= 0;
        return b;
    }
    // Style 1 needs the exact number of teams registered and rounds left to play; style 2 needs
    // two competitors and stays on before the draw. Pools stay on until the last one has started,
    // so those cancelled in poolsOneAtATime can still be drawn later.
    if (c.style == 1)
        b.generate = c.numTeams == c.registered && c.lastRound < c.numRounds;
    else if (c.style == 2)
        b.generate = c.registered >= 2 && (!drawn || c.lastRound < c.numRounds);
    else
        b.generate = !(drawn && fixtures::AllGroupsStarted(conn, compId, c.numGroups, 0, QLatin1Char('I')));
    // The main draw can be undone until its first round has been played.
    b.undo = drawn && c.lastRound == 0;
    return b;
}

} // namespace pennant::competitions
