/*
 * Works out from the match and competition tables how far a competition is from its finals, and
 * turns that into a state number, a description and a list of offered actions. FinalsStatus first
 * judges the season by competition style, then looks at the finals matches; the second half relies
 * on the Ready flag and the description begun by the first, so the two cannot change places. The
 * customer's wording is applied to the description at the very end, while the action captions are
 * handed out unchanged. FinalsActionIndex goes the other way, from a caption in the customer's
 * wording back to its number.
 */
#include "ladders/FinalsState.h"

#include "core/GlobalState.h"
#include "core/Terminology.h"

#include <platform/db/Statements.h>

#include <QStringList>

namespace pennant {

namespace {

// Current matches of the competition under a further condition.
int countMatches(db::Transaction &tr, int compId, const QString &condition)
{
    // The condition is pasted straight behind the where clause, so it must begin with " and" and
    // use the alias m. :C is the only value bound, which means a condition can bring no parameters
    // of its own.
    return db::scalarInt(
        tr, QStringLiteral("Select count(Match_ID) from Matches m where m.Recstatus=1 and m.Comp_ID=:C") + condition,
        {compId});
}

void append(QString &description, const QString &text)
{
    // The line feed goes in front, so the first line of a description has to be assigned, not
    // appended.
    description += QLatin1Char('\n') + text;
}

} // namespace

int FinalsStatus(db::Connection &conn, int compId, TFinalsStatus &status)
{
    // The action is needed even though this mostly reads, because the pools branch may update
    // Comp.
    return db::inAction(conn, [&](db::Transaction &tr) { return FinalsStatus(tr, compId, status); });
}

int FinalsStatus(db::Transaction &tr, int compId, TFinalsStatus &status)
{
    // Style 3 and style 1 each have a branch; any other style goes straight on to the finals with
    // the values the caller supplied.
    const int style = db::scalarInt(tr, QStringLiteral("Select CompStyle from Comp where Comp_ID=:C"), {compId});
    QString &d = status.Description;
    if (style == 3) {
        d = QStringLiteral("The competition is a round robin with %1 pools")
                .arg(db::scalarInt(tr, QStringLiteral("Select NumGroups from Comp where Comp_ID=:C"), {compId}));
        const int levels =
            db::scalarInt(tr, QStringLiteral("Select IntermediateLevels from Comp where Comp_ID=:C"), {compId});
        append(d, levels != 0 ? QStringLiteral("There is 1 intermediate level.")
                              : QStringLiteral("There are no intermediate levels."));
        if (levels == 0) {
            // This has to run before the select below, which reads back the number just taken from
            // the finals template.
            db::exec(tr,
                     QStringLiteral("Update Comp c set c.TeamstoProgress=(Select Coalesce(f.CompetitorNumber,0) From "
                                    "Fixtures f where f.FixtureID=c.Finals_System) where c.Comp_ID=:C"),
                     {compId});
            status.TeamsToProgress =
                db::scalarInt(tr, QStringLiteral("Select TeamstoProgress from Comp where Comp_ID=:C"), {compId});
            const int total = countMatches(tr, compId, QStringLiteral(" and m.GroupNo Between 1 and 99"));
            const int unplayed =
                countMatches(tr, compId, QStringLiteral(" and m.GroupNo Between 1 and 99 and m.Played='F'"));
            // At least one match is required because a fixture not yet drawn has no unplayed
            // matches either. 12 matches with 0 unplayed are ready, 0 matches with 0 unplayed are
            // not.
            status.Ready = total >= 1 && unplayed == 0;
            if (total == 0)
                append(d, QStringLiteral("The fixture has not been drawn up yet."));
            else if (unplayed > 0)
                append(d, QStringLiteral("There are %1 fixtured matches of which %2 are still unplayed.")
                              .arg(total)
                              .arg(unplayed));
            else
                append(d, QStringLiteral("There are %1 fixtured matches all of which have been played").arg(total));
            status.Stage = QLatin1Char('I');
        } else {
            // With an intermediate level only groups 100 to 199 decide whether the season is
            // complete; the pool matches in groups 1 to 99 are not looked at.
            const int levelTotal = countMatches(tr, compId, QStringLiteral(" and m.GroupNo Between 100 and 199"));
            status.TeamsToProgress = db::scalarInt(
                tr, QStringLiteral("Select TeamstoProgress from CompGroupLevels where CompID=:C and LevelNo=1"), {compId});
            const int levelUnplayed =
                countMatches(tr, compId, QStringLiteral(" and m.GroupNo Between 100 and 199 and m.Played='F'"));
            status.Ready = levelTotal >= 1 && levelUnplayed == 0;
            if (levelTotal > 0)
                append(d, QStringLiteral("There are %1 matches in the intermediate level").arg(levelTotal) +
                              QLatin1Char('\n') + QStringLiteral("of which %1 are unplayed").arg(levelUnplayed));
            else
                append(d, QStringLiteral("The intermediate level has not been fixtured yet."));
            // The stage moves from 'I' to 'P' as soon as the intermediate level has a match,
            // played or not.
            status.Stage = levelTotal > 0 ? QLatin1Char('P') : QLatin1Char('I');
        }
    } else if (style == 1) {
        d = QStringLiteral("The competition is a normal competition.");
        const int total = countMatches(tr, compId, QStringLiteral(" and m.GroupNo=-1"));
        const int unplayed = countMatches(tr, compId, QStringLiteral(" and m.GroupNo=-1 and m.Played='F'"));
        // The count is 1 only when both columns hold the same number; a null in either one
        // compares as unknown and gives false.
        const bool lastRoundDone =
            db::scalarInt(tr,
                          QStringLiteral("Select Count(*) from Comp where Comp_ID=:C and Num_Rounds=Last_Round_Played"),
                          {compId}) == 1;
        // A completed last round is enough by itself: with 3 matches unplayed but
        // Last_Round_Played equal to Num_Rounds, the competition is ready.
        status.Ready = lastRoundDone || unplayed == 0;
        if (total == 0) {
            append(d, QStringLiteral("The fixture has not been drawn up yet."));
        } else if (unplayed == 0) {
            append(d, QStringLiteral("All matches have been completed."));
        } else {
            append(d, unplayed == 1 ? QStringLiteral("There is 1 unplayed match.")
                                    : QStringLiteral("There are %1 unplayed matches.").arg(unplayed));
            append(d, lastRoundDone ? QStringLiteral("The last scheduled round has been completed")
                                    : QStringLiteral("Not all rounds have been completed"));
        }
        status.TeamsToProgress =
            db::scalarInt(tr, QStringLiteral("Select TeamstoProgress from Comp where Comp_ID=:C"), {compId});
        status.Stage = QLatin1Char('N');
    }

    // The finals.
    const int finals = countMatches(tr, compId, QStringLiteral(" and m.GroupNo=1001"));
    // The tests below run from no finals, through all finals without teams and at least one final
    // played, to the remaining case. Their order matters, as each later branch assumes that the
    // earlier ones did not apply.
    int state = 0;
    // Positions in FinalsActionCaptions; the order here becomes the order of the lines in Actions.
    QList<int> actions;
    if (finals == 0) {
        if (status.Ready) {
            state = 5;
            actions = {4, 0};
            append(d, QStringLiteral("The finals are ready to be fixtured."));
        } else {
            state = 0;
            actions = {0};
            append(d, QStringLiteral("The finals are not ready to be fixtured but may be pre-fixtured."));
        }
    } else if (countMatches(tr, compId, QStringLiteral(" and m.GroupNo=1001 and m.Team_1=0 and m.Team_2=0")) == finals) {
        // Reached only when every final has 0 on both sides. With 4 finals of which 3 are still
        // without teams, the counts differ and the finals are treated as drawn.
        if (status.Ready) {
            state = 2;
            actions = {1, 5};
            append(d, QStringLiteral("The finals have already been pre-fixtured and are now ready to be drawn."));
        } else {
            state = 1;
            actions = {1, 0};
            append(d, QStringLiteral("The finals have already been pre-fixtured but are not yet ready to be drawn."));
        }
    } else if (countMatches(tr, compId, QStringLiteral(" and m.GroupNo=1001 and m.Played='T'")) > 0) {
        // One played final is enough for this state. From here on Ready no longer affects the
        // state or the actions.
        state = 4;
        actions = {6};
        append(d, QStringLiteral("The finals have already been fixtured and some matches have been played."));
    } else {
        state = 3;
        actions = {3, 2};
        append(d, QStringLiteral("The finals have already been fixtured but no matches have been played."));
    }
    QStringList captions;
    for (int a : actions)
        captions << FinalsActionCaptions().at(a);
    status.Actions = captions.join(QLatin1Char('\n'));
    // Done once on the finished text, so each line appended above can be written in the standard
    // words.
    d = ApplyTerminology(d);
    return state;
}

// Translates each standard caption before comparing, so the caption must be in the customer's
// wording and not as it stands in Actions. A result of 6 can mean the caption at that position or
// no match at all.
int FinalsActionIndex(const QString &caption)
{
    const QStringList &captions = FinalsActionCaptions();
    for (int i = 0; i < captions.size(); ++i)
        if (ApplyTerminology(captions.at(i)) == caption)
            return i;
    return 6;
}

} // namespace pennant
