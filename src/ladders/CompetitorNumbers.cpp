/*
 * Finds and hands out competitor numbers and makes room in a competition for a new team. The
 * number searches read the current competitors (Recstatus 1) and look for gaps; where a choice is
 * left to the user, they go through the pick-number window. Preparing for a new team asks its
 * questions before its first write, so a refusal leaves the data as it was. The connection
 * overloads open a transaction and pass the work to the transaction versions.
 */
#include "ladders/CompetitorNumbers.h"

#include "ladders/BookkeepingSql.h"
#include "ladders/CompetitionDialogs.h"

#include "fixtures/FixtureQueries.h"
#include "core/Terminology.h"

#include <platform/dialogs/Dialogs.h>

#include <QStringList>

#include <array>

namespace pennant {

using namespace bookkeeping;

namespace {

// Bounds both the table of taken numbers and the length of the lists offered to the user.
constexpr int kMaxNumber = 1000;

// The array is indexed by the competitor number itself, so it has one extra element and slot 0
// stays unused.
std::array<bool, kMaxNumber + 1> takenNumbers(db::Transaction &tr, int compId)
{
    std::array<bool, kMaxNumber + 1> taken{};
    db::Query q(tr, QStringLiteral("Select CompetitorNo from Competitors where Recstatus=1 and CompID=:C "
                                   "Order by CompetitorNo"));
    q.setParam(0, compId);
    for (q.open(); !q.eof(); q.next()) {
        if (q.isNull(0))
            continue;
        const int n = q.asInt(0);
        // Keeps the index inside the array; a stored number outside 1 to 1000 is ignored.
        if (n >= 1 && n <= kMaxNumber)
            taken[n] = true;
    }
    return taken;
}

} // namespace

int NextFreeCompetitorNo(db::Connection &conn, int compId, int groupNo)
{
    db::Transaction tr(conn, db::TransactionOptions::readOnlyCommitted());
    return NextFreeCompetitorNo(tr, compId, groupNo);
}

// Group -1 searches CompetitorNo over the whole competition, while another group searches
// GroupCompetitorNo within that group alone.
int NextFreeCompetitorNo(db::Transaction &tr, int compId, int groupNo)
{
    db::Query q(tr);
    if (groupNo == -1) {
        q.setSql(QStringLiteral("Select CompetitorNo from Competitors where Recstatus=1 and CompID=:C "
                                "and CompetitorNo is not null Order by CompetitorNo"));
        q.setParam(0, compId);
    } else {
        q.setSql(QStringLiteral("Select GroupCompetitorNo from Competitors where Recstatus=1 and CompID=:C "
                                "and GroupNo=:G and GroupCompetitorNo is not null Order by GroupCompetitorNo"));
        q.setParams({compId, groupNo});
    }
    int i = 1;
    // Relies on the ascending order: i moves up on a match, smaller values and duplicates pass
    // without effect, and the first value above i proves a gap. Numbers 1, 2, 2, 4 take i to 3,
    // and 4 ends the loop, giving 3. Without rows the result is 1.
    for (q.open(); !q.eof() && q.asInt(0) <= i; q.next())
        if (q.asInt(0) == i)
            ++i;
    return i;
}

int CountGroupCompetitors(db::Connection &conn, int compId, int groupNo)
{
    db::Transaction tr(conn, db::TransactionOptions::readOnlyCommitted());
    return CountGroupCompetitors(tr, compId, groupNo);
}

// Counting the column rather than the rows leaves out competitors that have no number yet. Here -1
// is matched like any other group number and does not mean the whole competition.
int CountGroupCompetitors(db::Transaction &tr, int compId, int groupNo)
{
    return intValue(tr,
                    QStringLiteral("Select Count(CompetitorNo) from Competitors where Recstatus=1 and CompID=:C "
                                   "and GroupNo=:G"),
                    {compId, groupNo});
}

int ChooseFreeCompetitorNumber(db::Connection &conn, int compId, int numCompetitors, int wanted, bool check)
{
    std::array<bool, kMaxNumber + 1> taken{};
    {
        // The inner block ends the read transaction before a window can open, so it is not held
        // while the user decides.
        db::Transaction tr(conn, db::TransactionOptions::readOnlyCommitted());
        taken = takenNumbers(tr, compId);
    }
    QList<int> free;
    for (int n = 1; n <= qMin(numCompetitors, kMaxNumber); ++n)
        if (!taken[n])
            free << n;
    // With check, the wanted number is tried first. For 4 competitors with 1, 2 and 4 taken,
    // wanting 3 returns 3, while wanting 4 shows the message and then offers the list with 3.
    // Without check, a single free number is returned with no window, so the same case gives 3
    // directly.
    if (check) {
        const bool refused = wanted > numCompetitors || (wanted >= 1 && wanted <= kMaxNumber && taken[wanted]);
        if (!refused)
            return wanted;
        ui::dialogs().message(QStringLiteral("Your competitor number is already taken or there are not that many "
                                             "competitors in this competition.") +
                                  QLatin1Char('\n') + QStringLiteral("You will be asked to choose a new one"),
                              ui::Icon::Error);
    } else if (free.size() == 1) {
        return free.first();
    }
    TPickNumberRequest request;
    request.Numbers = free;
    // The tag is returned without looking at Ok, so callers get 0 when no window is installed.
    return ShowPickNumberDialog(request).Tag;
}

int PickCompetitorNumber(int first, int last, const QString &prompt)
{
    TPickNumberRequest request;
    // An empty range (first above last) gives an empty list, and a long one is cut after 1000
    // entries.
    for (int n = first; n <= last && request.Numbers.size() < kMaxNumber; ++n)
        request.Numbers << n;
    request.Prompt = prompt;
    request.Caption = QStringLiteral("Please select a value");
    const TPickNumberResult r = ShowPickNumberDialog(request);
    // Cancelling gives -1 here, unlike the tag returned by ChooseFreeCompetitorNumber.
    return r.Ok ? r.Tag : -1;
}

void ShowSwapCompetitorNumbers(int compId, int number, int mode, const QString &sourceTable, bool flag, QChar stage)
{
    // The values fill the request by position, so their order must follow the fields of
    // TSwapNumbersRequest.
    ShowSwapNumbersDialog({compId, number, mode, sourceTable, flag, stage});
}

TNewTeamPreparation PrepareCompForNewTeam(db::Transaction &tr, int compId, int teamId, bool ask, bool assignNumber,
                                          bool suppressPrompts)
{
    TNewTeamPreparation result;
    // The steps below may need the user's answer, so without permission to ask the run stops
    // before it reads anything.
    if (!ask || suppressPrompts) {
        result.Stopped = true;
        return result;
    }
    struct Comp
    {
        bool started = false;
        int numTeams = 0, registered = 0, style = 0, numGroups = 0, teamsPerGroup = 0;
    } c;
    {
        db::Query q(tr, QStringLiteral("Select Started,Num_Teams,Teams_Registered,CompStyle,NumGroups,TeamsPerGroup "
                                       "from Comp where Comp_ID=:C"));
        q.setParam(0, compId);
        q.open();
        if (q.eof()) {
            result.Stopped = true;
            return result;
        }
        // Follows both the field order of Comp and the column order of the select. Trimming
        // removes padding that would make the comparison with "T" fail.
        c = {q.asString(0).trimmed() == QLatin1String("T"), q.asInt(1), q.asInt(2), q.asInt(3), q.asInt(4), q.asInt(5)};
    }
    if (c.started && !ui::dialogs().confirm(QStringLiteral("This competition has a fixture drawn up.") +
                                                QLatin1Char('\n') +
                                                QStringLiteral("Are you sure you want to add a team to it?"),
                                            ui::Icon::Question)) {
        result.Stopped = true;
        return result;
    }
    // Full means at least as many registered as places: 8 of 8 asks to expand, 7 of 8 does not.
    if (c.numTeams <= c.registered) {
        if (!ui::dialogs().confirm(QStringLiteral("There are no vacancies in this competition.") + QLatin1Char('\n') +
                                       QStringLiteral("Do you want to expand it? ") + QLatin1Char('\n') +
                                       QStringLiteral("(This means the fixture will need to be re-drawn)"),
                                   ui::Icon::Warning)) {
            result.Stopped = true;
            return result;
        }
        if (c.style == 1)
            c.numTeams += 1;
        // Style 3 grows by a whole group, keeping the groups equal: 4 groups of 4 become 5 groups,
        // so 16 places become 20. Style 1 grows by a single place.
        if (c.style == 3) {
            c.numGroups += 1;
            c.numTeams = c.numGroups * c.teamsPerGroup;
        }
        exec(tr, QStringLiteral("Update Comp set Num_Teams=:N,NumGroups=:G,NeedsRedraw='T' where Comp_ID=:C"),
             {c.numTeams, c.numGroups, compId});
        result.Expanded = true;
    }
    if (c.style == 1) {
        // Coalesce is needed because null plus 1 stays null in SQL, and the count would never
        // start.
        exec(tr, QStringLiteral("Update Comp set Teams_Registered=Coalesce(Teams_Registered,0)+1 where Comp_ID=:C"),
             {compId});
    }
    if (assignNumber) {
        // Uses the team count after any expansion, so that a place added just above is within the
        // range passed to the search.
        result.TeamNumber = fixtures::FirstFreeCompetitorNo(tr, compId, c.numTeams, QLatin1Char('N'), 0);
        exec(tr, QStringLiteral("Update Teams set Team_Number=:N where Team_ID=:T"), {result.TeamNumber, teamId});
    }
    return result;
}

TNewTeamPreparation PrepareCompForNewTeam(db::Connection &conn, int compId, int teamId, bool ask, bool assignNumber,
                                          bool suppressPrompts)
{
    db::Transaction tr(conn);
    db::TransactionGuard guard(tr);
    const TNewTeamPreparation result = PrepareCompForNewTeam(tr, compId, teamId, ask, assignNumber, suppressPrompts);
    // A stopped run leaves without a commit; the result tells the caller which of the two
    // happened.
    if (!result.Stopped)
        guard.commit();
    return result;
}

QString StripOrderLines(const QString &sql)
{
    QStringList lines = sql.split(QLatin1Char('\n'));
    // Blanks the whole line, so the order clause must stand on lines of its own. The match is
    // case-sensitive: "order by" goes, "Order by" stays. The emptied line and its carriage return
    // remain, which keeps the line count and line endings: "select a\r\norder by a\r\n" becomes
    // "select a\r\n\r\n".
    for (QString &line : lines)
        if (line.contains(QLatin1String("order")))
            line = line.endsWith(QLatin1Char('\r')) ? QStringLiteral("\r") : QString();
    return lines.join(QLatin1Char('\n'));
}

} // namespace pennant
