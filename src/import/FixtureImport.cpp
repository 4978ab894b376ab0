/*
 * Reads fixture lists from spreadsheet rows and writes them as matches, one competition at a time.
 * RunFixtureImport copies the rows into a work table to get the distinct competition names,
 * gathers the rows of each name into a block, has CheckCompetitionRows judge the block and then
 * lets FixtureRowWriter insert its matches. The checker and the writer read cells through the same
 * helpers, so a value that passed is written as it was understood. All blocks share one
 * transaction, with a savepoint that is set anew for each block. PrepareFixtureRows sorts and
 * cleans the rows and has to run before any row index is taken.
 */
#include "import/FixtureImport.h"

#include "core/DateHelpers.h"
#include "core/ErrorBox.h"
#include "core/Language.h"
#include "core/Logs.h"
#include "core/WaitProgress.h"
#include "fixtures/FixtureQueries.h"
#include "fixtures/MatchRounds.h"
#include "fixtures/NewCompetition.h"
#include "import/MemberImport.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include <platform/db/Savepoint.h>
#include "platform/db/Transaction.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <platform/db/Statements.h>
#include "platform/db/UpperCase.h"


namespace pennant {

namespace {

// Cells are trimmed and upper-cased before they are compared with these two words, so " bye "
// counts as well.
const QString kBye = QStringLiteral("BYE");
const QString kUndecided = QStringLiteral("UNDECIDED");
const QString kNotImported = QStringLiteral("Competition data not imported because ");

// Columns count from 1, as the FixtureColumn values do. A row that is too short gives an empty
// text instead of failing, so callers may ask for optional columns freely.
QString cell(const QStringList &cells, int column)
{
    return cells.value(column - 1);
}

bool isBye(const QString &team)
{
    return team.trimmed().toUpper() == kBye;
}

// Both words stand for a side without a team record. They are skipped when teams are looked up or
// collected, but only BYE frees a row from needing a venue and a time.
bool isPlaceholder(const QString &team)
{
    const QString t = team.trimmed().toUpper();
    return t == kBye || t == kUndecided;
}

// One bye side is enough to make the whole row a bye.
bool rowIsBye(const QStringList &cells)
{
    return isBye(cell(cells, FixtureColumn::Team1)) || isBye(cell(cells, FixtureColumn::Team2));
}

// The competition's name as the file gives it: column 1 of the block's first row.
QString blockName(const office::SheetRows &rows, const QList<int> &block)
{
    return cell(rows.at(block.first()), FixtureColumn::Competition).left(60);
}

// The select finding a venue by the length of its text (GN.. the upper-cased text).
QString groundSql(const QString &upperVenue)
{
    // The abbreviation is compared only for texts of up to 10 characters: "MAIN ARENA" has exactly
    // 10 and is tried against all three columns, one letter more leaves two.
    return upperVenue.size() <= 10
               ? QStringLiteral("Select Ground_ID from Grounds where (Upper(Name)=:GN or Upper(Abbreviation)=:GN2 or "
                                "Upper(VenueName)=:GN3) and Recstatus=1")
               : QStringLiteral("Select Ground_ID from Grounds where (Upper(Name)=:GN or Upper(VenueName)=:GN2) and "
                                "Recstatus=1");
}

// Gives 0 when no current venue matches. Names are cut to 50 characters here and in
// CollectVenueList, so a longer name is treated alike in both places.
int groundId(db::Transaction &tr, const QString &venue)
{
    const QString upper = db::upperCase(venue.left(50));
    db::Query q(tr, groundSql(upper));
    // The statement has two or three parameters depending on the length of the text, and all of
    // them take the same value, so they are filled by position.
    for (int i = 0; i < q.paramCount(); ++i)
        q.setParam(i, upper);
    q.open();
    return q.eof() ? 0 : q.asInt(0);
}

// The match type (codes of type -20) a description names: by name only when
// it is longer than 20 characters, else by name or abbreviation.
int matchTypeId(db::Transaction &tr, const QString &description, const QString &languageCode)
{
    const QString code = LanguageCode(languageCode); // one of the fixed codes, never outside text
    const QString upper = db::upperCase(description.left(50));
    const QString sql =
        upper.size() > 20
            ? QStringLiteral("Select UniqueID from Codes where Recstatus=1 and Upper(Name_%1)=:UN and CodeType=-20")
                  .arg(code)
            : QStringLiteral("Select UniqueID from Codes where Recstatus=1 and (Upper(Name_%1)=:UN or "
                             "Upper(Abbrev_%1)=:UN) and CodeType=-20")
                  .arg(code);
    db::Query q(tr, sql);
    q.setParam(QStringLiteral("UN"), upper);
    q.open();
    return q.eof() ? 0 : q.asInt(0);
}

// The team of a competition a cell names (name or nickname, any case); 0 when none.
int competitorTeam(db::Transaction &tr, int compId, const QString &team)
{
    // The values follow the order of the parameters in the statement: competition, name, nickname.
    // FixtureRowWriter prepares the same select with the same cuts to 50 and 20 characters; change
    // both together, or a team that passes the check may not be found when its match is written.
    return db::scalarInt(tr,
                         QStringLiteral("Select Team_ID from Teams t join Competitors c on t.Team_ID=c.CompetitorID and "
                                        "c.CompID=:CID and c.Recstatus=1 where (Upper(t.Name)=:TN or Upper(t.NickName)=:TN2)"),
                         {compId, db::upperCase(team.left(50)), db::upperCase(team.left(20))});
}

QString lines(const QStringList &items)
{
    return items.join(QStringLiteral("\r\n"));
}

// Compares two cells of a sort column: numbers, dates or times as such when
// both read, else as text.
int compareCells(int column, const QString &a, const QString &b)
{
    // As numbers, round 9 comes before round 10; as text, "10" would come first.
    if (column == FixtureColumn::Round || column == FixtureColumn::MatchNumber) {
        bool okA = false, okB = false;
        const double x = a.trimmed().toDouble(&okA), y = b.trimmed().toDouble(&okB);
        if (okA && okB)
            return x < y ? -1 : (x > y ? 1 : 0);
    } else if (column == FixtureColumn::Date) {
        const QDate x = FixtureCellDate(a), y = FixtureCellDate(b);
        if (x.isValid() && y.isValid())
            return x < y ? -1 : (x > y ? 1 : 0);
    } else if (column == FixtureColumn::Time) {
        const QTime x = FixtureCellTime(a), y = FixtureCellTime(b);
        if (x.isValid() && y.isValid())
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Reached for the other columns and whenever one of the two cells cannot be read as its type.
    // This comparison is case-sensitive.
    return QString::compare(a, b);
}

} // namespace

// Reads a whole number from a cell and returns the fallback for anything else, blank cells
// included. "3" and "3.0" both give 3, while "3.5" and "three" give the fallback.
int FixtureCellNumber(const QString &text, int fallback)
{
    const QString t = text.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    if (ok)
        return n;
    // The C locale expects a decimal point whatever the regional settings of the computer are.
    const double d = QLocale::c().toDouble(t, &ok);
    // The limit keeps the value within the range of int, since converting a larger double would be
    // undefined. The test against trunc turns fractions away.
    if (ok && std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 2e9)
        return int(d);
    return fallback;
}

// Returns an invalid date for text that cannot be read; callers test isValid() and do not get an
// exception.
QDate FixtureCellDate(const QString &text)
{
    const QString t = text.trimmed();
    QDate date = ParseDateText(t);
    // A cell with a date and a time, such as "2031-05-03 18:00:00", fails as a whole and is tried
    // again with the part before the first blank.
    if (!date.isValid() && t.contains(QLatin1Char(' ')))
        date = ParseDateText(t.section(QLatin1Char(' '), 0, 0));
    // This is day zero of the spreadsheet date count, which is what a cell holding only a time
    // shows as its date, so it counts as no date.
    if (date == QDate(1899, 12, 30))
        return {};
    return date;
}

QTime FixtureCellTime(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // A date in front ("2031-05-03 18:00:00") is passed over.
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    // The front part is dropped only if it really reads as a date. The blank in "6:30 pm" must not
    // cost the hour.
    if (space > 0 && FixtureCellDate(t.left(space)).isValid())
        t = t.mid(space + 1).trimmed();
    const QLocale c = QLocale::c();
    // Each format has to fit the whole text, so the order matters little for plain times: "18:30"
    // fits the first, "18:30:15" the second and "6:30 pm" the third.
    for (const char *format : {"h:mm", "h:mm:ss", "h:mm ap", "h:mmap", "h:mm:ss ap", "h.mm"}) {
        const QTime time = c.toTime(t, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return {};
}

// A blank, missing or unreadable pool cell gives -1, the value that stands for "no pool"
// throughout the import and is stored as the match's GroupNo.
int FixtureRowPool(const QStringList &cells)
{
    const QString text = cell(cells, FixtureColumn::Pool).trimmed();
    return text.isEmpty() ? -1 : FixtureCellNumber(text, -1);
}

// Changes the rows in place: times given as a fraction of a day become "hh:mm", then the rows are
// sorted. Row indexes taken before this call no longer point to the same games afterwards.
void PrepareFixtureRows(office::SheetRows &rows)
{
    for (QStringList &cells : rows) {
        // A row that ends before the time column has no such cell to refer to.
        if (cells.size() < FixtureColumn::Time)
            continue;
        QString &time = cells[FixtureColumn::Time - 1];
        // Only a text with a decimal point can be a day fraction; "18:30" stays as it is.
        if (time.isEmpty() || !time.contains(QLatin1Char('.')))
            continue;
        bool ok = false;
        const double fraction = QLocale::c().toDouble(time.trimmed(), &ok);
        if (!ok || fraction < 0 || !std::isfinite(fraction))
            continue;
        // The whole part counts days and is dropped, so 0.75 and 45000.75 both leave 0.75, which
        // is 64800 seconds or 18:00.
        const double dayPart = fraction - std::floor(fraction);
        // Rounding can reach a full day: 0.999999 gives 86400 seconds, which the remainder turns
        // into 0, because QTime has no 24:00.
        const int seconds = int(std::lround(dayPart * 86400.0)) % 86400;
        time = QTime(0, 0).addSecs(seconds).toString(QStringLiteral("hh:mm"));
    }
    const int sortColumns[] = {FixtureColumn::Competition, FixtureColumn::Round, FixtureColumn::MatchNumber,
                               FixtureColumn::Date, FixtureColumn::Time};
    // Being stable, the sort leaves games that are equal in all five columns in the order of the
    // file.
    std::stable_sort(rows.begin(), rows.end(), [&](const QStringList &a, const QStringList &b) {
        // The first column that differs decides; later columns are looked at only on a tie.
        for (int column : sortColumns) {
            const int c = compareCells(column, cell(a, column), cell(b, column));
            if (c != 0)
                return c < 0;
        }
        return false;
    });
}

// Builds one line per team in the form "Hawks~2", the name and its pool, for the creation of a new
// competition. A team is listed once whatever its case and keeps the pool of the first row that
// names it; without a pool the line ends in "~-1".
QString CollectTeamList(const office::SheetRows &rows, const QList<int> &block)
{
    QStringList out;
    QSet<QString> seen;
    for (const int r : block) {
        const QStringList &cells = rows.at(r);
        for (int column : {int(FixtureColumn::Team1), int(FixtureColumn::Team2)}) {
            const QString team = cell(cells, column);
            if (team.trimmed().isEmpty() || isPlaceholder(team) || seen.contains(db::upperCase(team)))
                continue;
            seen.insert(db::upperCase(team));
            out << team + QLatin1Char('~') + QString::number(FixtureRowPool(cells));
        }
    }
    return lines(out);
}

// Lists each venue once, in the order of first appearance. The cut to 50 characters comes before
// the comparison, so two names that differ only after that are one venue.
QString CollectVenueList(const office::SheetRows &rows, const QList<int> &block)
{
    QStringList out;
    QSet<QString> seen;
    for (const int r : block) {
        const QString venue = cell(rows.at(r), FixtureColumn::Venue).left(50);
        if (venue.trimmed().isEmpty() || seen.contains(db::upperCase(venue)))
            continue;
        seen.insert(db::upperCase(venue));
        out << venue;
    }
    return lines(out);
}

// "QF, Quarter Final" gives the abbreviation "QF" and the name "Quarter Final". Without a comma
// the round number stands in as the abbreviation: "Semi Final" in round 5 gives "5" and "Semi
// Final".
RoundDescriptionText SplitRoundDescription(const QString &text, int roundNo)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        return {text.left(comma).trimmed().left(4), text.mid(comma + 1).trimmed().left(30)};
    return {QString::number(roundNo).left(4), text.trimmed().left(30)};
}

// Writes the description of one round of one pool, replacing an earlier one. Called for each row
// that has such a text, so among rows of the same pool and round the last one wins.
void SetRoundDescription(db::Transaction &tr, int compId, int groupNo, const QString &text, int roundNo)
{
    const RoundDescriptionText d = SplitRoundDescription(text, roundNo);
    const int existing = db::scalar(tr, QStringLiteral("Select Count(CompID) from RoundDesc where CompID=:CID and "
                                                       "GroupNo=:GNO and RoundNo=:RNO"),
                                    {compId, groupNo, roundNo})
                             .toInt();
    // Both statements use the same five parameter names in a different order, so setting them by
    // name serves either one.
    db::Query q(tr, existing > 0 ? QStringLiteral("Update RoundDesc Set Abbrev=:Abb,RoundName=:RName where CompID=:CID "
                                                  "and GroupNo=:GNo and RoundNo=:RNo")
                                 : QStringLiteral("Insert into RoundDesc (CompID,GroupNo,RoundNo,Abbrev,Roundname) "
                                                  "Values(:CID,:GNo,:RNo,:Abb,:RName)"));
    q.setParam(QStringLiteral("CID"), compId);
    q.setParam(QStringLiteral("GNo"), groupNo);
    q.setParam(QStringLiteral("RNo"), roundNo);
    q.setParam(QStringLiteral("Abb"), d.Abbrev);
    q.setParam(QStringLiteral("RName"), d.Name);
    q.execute();
}

// Renames the pool when it has a CompGroups row and adds the row otherwise. An existing row keeps
// its started flag, status and last round; only the name changes.
void SetPoolName(db::Transaction &tr, int compId, int groupNo, const QString &name)
{
    const int existing = db::scalar(tr, QStringLiteral("Select Count(CompID) from CompGroups where CompID=:CID and "
                                                       "GroupNo=:GNo"),
                                    {compId, groupNo})
                             .toInt();
    if (existing > 0) {
        db::Query q(tr, QStringLiteral("Update CompGroups Set GroupName=:GN where CompID=:CID and GroupNo=:GNo"));
        q.setParam(QStringLiteral("GN"), name.left(50));
        q.setParam(QStringLiteral("CID"), compId);
        q.setParam(QStringLiteral("GNo"), groupNo);
        q.execute();
        return;
    }
    // A row made for group -1, where no pool is given, gets the status "N"; a row for any other
    // group gets "I".
    db::exec(tr,
             QStringLiteral("Insert into CompGroups (CompID,GroupNo,GroupName,Started,LastRoundPlayed,Status) "
                            "Values (:CID,:GNo,:GN,'T',0,:ST)"),
             {compId, groupNo, name.left(50), groupNo == -1 ? QStringLiteral("N") : QStringLiteral("I")});
}

int FixtureCompetitionByName(db::Transaction &tr, const QString &name)
{
    // There is no condition on Recstatus here, so a competition of any status can be found;
    // CheckCompetitionRows looks only at 0 and 1.
    return db::scalar(tr, QStringLiteral("Select Comp_ID from Comp where Upper(Name)=:CN"), {db::upperCase(name)}).toInt();
}

// The added "Bye" row carries the id -1, the same value FixtureRowWriter stores as the team of a
// bye. The constant row is selected from IDCtrl, and since a union drops duplicates it appears
// once even if that table had several rows.
QString FixtureTeamPickSql()
{
    return QStringLiteral("Select t.Team_ID,t.Name,c.CompetitorNo from Teams t join Competitors c on "
                          "t.Team_ID=c.CompetitorID and c.CompID=:CID and  c.GroupNo<100 and c.RecStatus=1 union "
                          "Select -1,Cast('Bye' as Varchar(50)),0 from IDCtrl");
}

QString FixtureVenuePickSql()
{
    // The union adds an empty entry with the id -1, which lets a list built from this select offer
    // "no venue".
    return QStringLiteral("Select g.Ground_ID,g.Name from Grounds g where g.RecStatus=1 union Select -1,Cast('' as "
                          "Varchar(50)) from IDCtrl");
}

QString FixtureMatchDescPickSql(const QString &languageCode)
{
    // A match type without a name in the chosen language falls back to its general name.
    // LanguageCode has to stay around the argument, because the code becomes part of a column name
    // and cannot be passed as a parameter.
    return QStringLiteral("Select c.UniqueID,Coalesce(c.Name_%1,c.Name) as MatchDesc  from Codes c where c.RecStatus=1 "
                          "and c.CodeType=-20 union Select -1,Cast('' as Varchar(50)) from IDCtrl")
        .arg(LanguageCode(languageCode));
}

// Judges one competition's rows step by step and stops at the first fault, giving its row, column
// and log line. Up to the last step it only reads from the database; a new competition is created
// after every check has passed. A refused block has therefore written nothing, which the caller
// relies on. On success CompId names the existing or the newly created competition.
FixtureBlockCheck CheckCompetitionRows(db::Transaction &tr, const office::SheetRows &rows, const QList<int> &block,
                                       int columns, const QString &languageCode)
{
    FixtureBlockCheck check;
    if (block.isEmpty())
        return check;
    // Row counts from 1 and is the place in the rows as they were passed in, not within the block:
    // index 0 is reported as row 1.
    auto refuse = [&](int index, int column, const QString &line) {
        check.Passed = false;
        check.Row = index + 1;
        check.Column = column;
        check.LogLines << line;
        return check;
    };
    auto lineOf = [](int index) { return QString::number(index + 1); };

    // 1. The competition by its name, a current one before a historical one.
    const QString name = blockName(rows, block);
    // The name comes from the block's first row and is cut to 60 characters; its length then
    // decides which name columns are compared.
    const QString upper = db::upperCase(name);
    QString findSql;
    if (upper.size() <= 10)
        findSql = QStringLiteral("Select Comp_ID from Comp where (Upper(Name)=:CN or Upper(Ladder_Name)=:CN2 or "
                                 "Upper(Abbreviation)=:CN3 ) and Recstatus in (0,1) order by Recstatus DESC");
    else if (upper.size() <= 50)
        findSql = QStringLiteral("Select Comp_ID from Comp where (Upper(Name)=:CN or Upper(Ladder_Name)=:CN2 ) and "
                                 "Recstatus in (0,1) order by Recstatus DESC");
    else
        findSql = QStringLiteral("Select Comp_ID from Comp where (Upper(Ladder_Name)=:CN2 or Upper(Abbreviation)=:CN3) "
                                 "and Recstatus in (0,1) order by Recstatus DESC");
    {
        db::Query q(tr, findSql);
        // The parameters differ in number and name between the three selects but all take the same
        // text.
        for (int i = 0; i < q.paramCount(); ++i)
            q.setParam(i, upper);
        q.open();
        check.CompId = q.eof() ? 0 : q.asInt(0);
    }
    // The id is set back to 0 so that no later step can take it for an existing competition.
    check.NewCompetition = check.CompId <= 0;
    if (check.NewCompetition) {
        check.CompId = 0;
        check.LogLines << QStringLiteral("Competition %1 does not exist and will be created").arg(name);
    } else {
        check.LogLines << QStringLiteral("Competition %1 has been identified as competition #%2").arg(name).arg(check.CompId);
    }

    // 2. and 3. Every round is a number other than 0; the new rounds of a
    // competition with matches come after its last round.
    const bool hasMatches =
        !check.NewCompetition
        && db::scalar(tr, QStringLiteral("Select count(Match_ID) from Matches where Comp_ID=:CID"), {check.CompId}).toInt() > 0;
    // Stays 0 for a competition without matches, where the overlap test below is skipped
    // altogether.
    const int lastRound =
        hasMatches ? db::scalar(tr, QStringLiteral("Select max(RoundNo) from Matches where Comp_ID=:CID"), {check.CompId}).toInt()
                   : 0;
    int rounds = 0;
    for (const int r : block) {
        // The fallback 0 makes a blank or unreadable round look like round 0, so a single test
        // refuses them all.
        const int round = FixtureCellNumber(cell(rows.at(r), FixtureColumn::Round), 0);
        if (round == 0)
            return refuse(r, FixtureColumn::Round,
                          QStringLiteral("Competition data not appended because of invalid round data in line ")
                              + lineOf(r));
        // With a last round of 7, a row for round 7 is refused and one for round 8 passes. Rounds
        // already in the database cannot be added to by an import.
        if (hasMatches && round <= lastRound)
            return refuse(r, FixtureColumn::Round,
                          QStringLiteral("Competition data not appended because of overlapping round data in line ")
                              + lineOf(r));
        // The highest round of the block, not the count of different rounds, is handed on as the
        // length of a new competition: rounds 1, 2 and 5 give 5.
        rounds = std::max(rounds, round);
    }

    // 4. The teams of an existing competition are its current competitors.
    if (!check.NewCompetition) {
        // All first teams are checked before any second team, so the fault reported need not be
        // the one in the topmost row.
        for (int column : {int(FixtureColumn::Team1), int(FixtureColumn::Team2)}) {
            for (const int r : block) {
                const QString team = cell(rows.at(r), column);
                if (isPlaceholder(team))
                    continue;
                if (competitorTeam(tr, check.CompId, team) == 0)
                    return refuse(r, column,
                                  kNotImported
                                      + QStringLiteral("%1 is not a registered team in this competition").arg(team.left(50)));
            }
        }
    }

    // 5. A venue for every game but a bye; an existing competition's venues exist.
    for (const int r : block) {
        const QString venue = cell(rows.at(r), FixtureColumn::Venue);
        if (venue.trimmed().isEmpty()) {
            // A bye may leave the venue blank. If it names one, the name still has to exist when
            // the competition does.
            if (!rowIsBye(rows.at(r)))
                return refuse(r, FixtureColumn::Venue,
                              kNotImported
                                  + QStringLiteral("No valid venue is provided for this game, which is not a bye, "
                                                   "please correct before importing."));
            continue;
        }
        // For a new competition the venue is not looked up, since the block's venue list goes to
        // AddCompetitionWithDefaults instead.
        if (!check.NewCompetition && groundId(tr, venue) == 0)
            return refuse(r, FixtureColumn::Venue,
                          kNotImported
                              + QStringLiteral("%1 is not a valid venue in this database, please correct this before "
                                               "importing")
                                    .arg(venue.left(50)));
    }

    // 6. Dates.
    for (const int r : block)
        if (!FixtureCellDate(cell(rows.at(r), FixtureColumn::Date)).isValid())
            return refuse(r, FixtureColumn::Date,
                          kNotImported
                              + QStringLiteral("The date in this cell is not a valid match date, please correct this "
                                               "before importing at line ")
                              + lineOf(r));
    // Taken after the loop above, so the date is known to be valid. It is the date of the block's
    // first row, which is not compared with the others for being the earliest.
    const QDate startDate = FixtureCellDate(cell(rows.at(block.first()), FixtureColumn::Date));

    // 7. A time for every game but a bye (midnight counts as no time).
    for (const int r : block) {
        const QTime time = FixtureCellTime(cell(rows.at(r), FixtureColumn::Time));
        // Midnight is refused along with unreadable text, because a cell without a real time often
        // reads as 00:00.
        if ((!time.isValid() || time == QTime(0, 0)) && !rowIsBye(rows.at(r)))
            return refuse(r, FixtureColumn::Time,
                          kNotImported
                              + QStringLiteral("There is no valid time for this game, and the game is not a bye, please "
                                               "correct this before importing. at line ")
                              + lineOf(r));
    }

    // 8. Pools: -100 to -2 are refused; 1 to 99 make a new competition a pool competition.
    QSet<int> pools;
    for (const int r : block) {
        const int pool = FixtureRowPool(rows.at(r));
        // A blank pool cell gives -1 and so lies just outside the refused range.
        if (pool >= -100 && pool <= -2)
            return refuse(r, FixtureColumn::Pool,
                          kNotImported
                              + QStringLiteral("This is not a valid pool number for this game, please correct this "
                                               "before importing. at line ")
                              + lineOf(r));
        // The set counts each pool once: rows with the pools 1, 2, 1 and 2 make a competition with
        // two pools.
        if (pool >= 1 && pool <= 99)
            pools.insert(pool);
    }

    // 9. Match descriptions are match types.
    if (columns > 9) {
        for (const int r : block) {
            const QString description = cell(rows.at(r), FixtureColumn::MatchDesc);
            if (description.isEmpty())
                continue;
            if (matchTypeId(tr, description, languageCode) == 0)
                return refuse(r, FixtureColumn::MatchDesc,
                              kNotImported + QLatin1Char('"') + description + QLatin1Char('"')
                                  + QStringLiteral(" is not a valid game description (or abbreviation) for this game, "
                                                   "please correct this before importing. at line ")
                                  + lineOf(r));
        }
    }

    // 10. A new competition with the block's teams, venues and pools.
    if (check.NewCompetition) {
        // This runs last on purpose: every return above leaves the database as it was. If the
        // creation itself throws, the caller goes back to the block's savepoint.
        const bool poolCompetition = !pools.isEmpty();
        check.CompId = fixtures::AddCompetitionWithDefaults(
            tr, name, poolCompetition ? 3 : 1, rounds, startDate, CollectTeamList(rows, block),
            CollectVenueList(rows, block), -1, 1, poolCompetition ? int(pools.size()) : 1, 8);
    }
    check.Passed = true;
    return check;
}

namespace {

// Writes the matches of one block in the block's transaction, its statements
// prepared once.
class FixtureRowWriter
{
public:
    // The four statements are prepared once here and run again for each row with new parameters.
    // The competition has to exist already, because its season is read below and goes into each
    // match.
    FixtureRowWriter(db::Transaction &tr, int compId, int columns, const QString &languageCode)
        : tr_(tr), compId_(compId), columns_(columns), languageCode_(languageCode),
          team_(tr, QStringLiteral("Select Team_ID from Teams t join Competitors c on t.Team_ID=c.CompetitorID and "
                                   "c.CompID=:CID and c.Recstatus=1 where (Upper(t.Name)=:TN or Upper(t.NickName)=:TN2)")),
          number_(tr, QStringLiteral("Select CompetitorNo from Competitors c where c.Recstatus=1 and c.CompID=:CID and "
                                     "CompetitorID=:C2ID")),
          groupNumber_(tr, QStringLiteral("Select GroupCompetitorNo from Competitors c where c.Recstatus=1 and "
                                          "c.CompID=:CID and CompetitorID=:C2ID")),
          insert_(tr, QStringLiteral("Insert into Matches (Match_ID,Comp_ID,Season_ID,Match_Number,RoundNo,GroupNo,"
                                     "Match_Date,Match_Time,Team_1,Team_1_Number,Team_2,Team_2_Number,Ground_ID,"
                                     "Match_Type_ID,Allocated,ResultDesc1,ResultDesc2) Values (:MID,:CID,:SID,:MNO,"
                                     ":RNO,:GNO,:MDATE,:MTIME,:T1,:T1N,:T2,:T2N,:GID,:MTID,'T',:RD1,:RD2)"))
    {
        season_ = db::scalar(tr, QStringLiteral("Select Season_ID_New from Comp where Comp_ID=:CID"), {compId});
    }

    // Row: the data row's cells. Returns the log line of the game.
    QString write(const QStringList &cells)
    {
        const int group = FixtureRowPool(cells);
        // Gives the team id and the team's number for one side. UNDECIDED becomes the pair 0 and
        // 0, BYE becomes -1 and 0, and neither touches the database.
        const auto side = [&](const QString &teamText) -> std::pair<QVariant, int> {
            const QString upper = teamText.trimmed().toUpper();
            if (upper == kUndecided)
                return {0, 0};
            if (upper == kBye)
                return {-1, 0};
            team_.setParam(QStringLiteral("CID"), compId_);
            team_.setParam(QStringLiteral("TN"), db::upperCase(teamText.left(50)));
            team_.setParam(QStringLiteral("TN2"), db::upperCase(teamText.left(20)));
            team_.open();
            const int teamId = team_.eof() ? 0 : team_.asInt(0);
            // Closed at once, because the same prepared query is opened again for the other side
            // and for the next row.
            team_.close();
            // Without a pool the team's number in the whole competition is used; with one, its
            // number inside the pool.
            db::Query &numbers = group == -1 ? number_ : groupNumber_;
            numbers.setParam(QStringLiteral("CID"), compId_);
            numbers.setParam(QStringLiteral("C2ID"), teamId);
            numbers.open();
            const int no = numbers.eof() ? 0 : numbers.asInt(0);
            numbers.close();
            return {teamId, no};
        };
        const auto [team1, team1No] = side(cell(cells, FixtureColumn::Team1));
        const auto [team2, team2No] = side(cell(cells, FixtureColumn::Team2));
        const bool bye = rowIsBye(cells);
        const int round = FixtureCellNumber(cell(cells, FixtureColumn::Round), 0);

        // These stay null unless they are filled below, so a bye is stored without time and venue
        // even if its row names them.
        QVariant time, ground, matchType;
        if (!bye) {
            const QTime t = FixtureCellTime(cell(cells, FixtureColumn::Time));
            if (t.isValid())
                time = t;
            ground = groundId(tr_, cell(cells, FixtureColumn::Venue));
        }
        if (columns_ > 8 && !cell(cells, FixtureColumn::MatchDesc).isEmpty())
            matchType = matchTypeId(tr_, cell(cells, FixtureColumn::MatchDesc), languageCode_);
        // The optional columns are read only if the sheet is wide enough and the cell has text, so
        // a blank cell never wipes a description that is already there.
        if (columns_ > 9 && !cell(cells, FixtureColumn::RoundDesc).isEmpty())
            SetRoundDescription(tr_, compId_, group, cell(cells, FixtureColumn::RoundDesc), round);
        // Repeated for each row that has a pool name, so the last name given for a pool is the one
        // that stays.
        if (columns_ > 10 && !cell(cells, FixtureColumn::PoolName).isEmpty())
            SetPoolName(tr_, compId_, group, cell(cells, FixtureColumn::PoolName));

        // Each parameter is set again for every row, since the statement is reused and a skipped
        // one could carry over the value of the game before.
        insert_.setParam(QStringLiteral("MID"), db::nextGeneratorValue(tr_, QStringLiteral("GEN_MATCH_ID")));
        insert_.setParam(QStringLiteral("CID"), compId_);
        insert_.setParam(QStringLiteral("SID"), season_);
        insert_.setParam(QStringLiteral("MNO"), FixtureCellNumber(cell(cells, FixtureColumn::MatchNumber), 0));
        insert_.setParam(QStringLiteral("RNO"), round);
        insert_.setParam(QStringLiteral("GNO"), group);
        const QDate date = FixtureCellDate(cell(cells, FixtureColumn::Date));
        insert_.setParam(QStringLiteral("MDATE"), date.isValid() ? QVariant(date) : QVariant());
        insert_.setParam(QStringLiteral("MTIME"), time);
        insert_.setParam(QStringLiteral("T1"), team1);
        insert_.setParam(QStringLiteral("T1N"), team1No);
        insert_.setParam(QStringLiteral("T2"), team2);
        insert_.setParam(QStringLiteral("T2N"), team2No);
        insert_.setParam(QStringLiteral("GID"), ground);
        insert_.setParam(QStringLiteral("MTID"), matchType);
        insert_.setParam(QStringLiteral("RD1"), QStringLiteral("Unplayed"));
        insert_.setParam(QStringLiteral("RD2"), QStringLiteral("Unplayed"));
        insert_.execute();
        // The line quotes the cells as they stand in the sheet, not the values stored. Passing all
        // five texts in one arg call matters: chained calls would take a "%2" inside a team name
        // for a placeholder.
        return QStringLiteral("Game in round %1 between %2 and %3 on %4 at %5 imported")
            .arg(cell(cells, FixtureColumn::Round), cell(cells, FixtureColumn::Team1), cell(cells, FixtureColumn::Team2),
                 cell(cells, FixtureColumn::Date), cell(cells, FixtureColumn::Time));
    }

private:
    db::Transaction &tr_;
    int compId_;
    int columns_;
    QString languageCode_;
    QVariant season_;
    db::Query team_, number_, groupNumber_, insert_;
};

// After a block's matches: started, round counts, end times and match numbers.
void finishCompetition(db::Transaction &tr, int compId)
{
    db::Query started(tr, QStringLiteral("Update Comp Set Started=:ST where Comp_ID=:CID"));
    started.setParam(QStringLiteral("ST"), QStringLiteral("T"));
    started.setParam(QStringLiteral("CID"), compId);
    started.execute();
    // The count is the highest round number among the competition's current matches, including
    // those from before this import.
    db::Query rounds(tr, QStringLiteral("Update Comp c Set c.Num_Rounds=(Select Max(m.RoundNo) from Matches m where "
                                        "m.Recstatus=1 and  m.Comp_ID=c.Comp_ID ) where c.Comp_ID=:CID"));
    rounds.setParam(QStringLiteral("CID"), compId);
    rounds.execute();
    // A competition without a match duration counts as 0 minutes here.
    const int duration =
        db::scalar(tr, QStringLiteral("Select Coalesce(MatchDuration,0) from Comp where Comp_ID=:CID"), {compId}).toInt();
    fixtures::UpdateCompMatchEndTimes(tr, compId, duration);
    RenumberMatches(tr, compId);
    // Each pool gets its own highest round. A pool without matches gets null, the result of Max
    // over no rows.
    db::exec(tr,
             QStringLiteral("Update CompGroups c Set c.NumRounds=(Select Max(RoundNo) from Matches m where "
                            "m.Comp_ID=c.CompID and m.GroupNo=c.GroupNo) where CompID=:CID"),
             {compId});
}

// The work table filled with the rows, in one transaction.
void fillWorkTable(db::Connection &conn, const office::SheetRows &rows, int columns)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        // Rows left from an earlier run would add their competition names to this one.
        db::exec(tr, QStringLiteral("Delete from ") + FixtureWorkTable);
        db::Query insert(tr, QStringLiteral("Insert into ") + FixtureWorkTable
                                 + QStringLiteral(" (CompName,RoundNo,MatchNumber,Team1Name,Team2Name,Venue,MatchDate,"
                                                  "MatchTime,GroupNo,MatchDesc,RoundDesc,Poolname) Values (:CompName,"
                                                  ":RoundNo,:MatchNumber,:Team1Name,:Team2Name,:Venue,:MatchDate,"
                                                  ":MatchTime,:GroupNo,:MatchDesc,:RoundDesc,:Poolname)"));
        for (const QStringList &cells : rows) {
            const QDate date = FixtureCellDate(cell(cells, FixtureColumn::Date));
            const QTime time = FixtureCellTime(cell(cells, FixtureColumn::Time));
            // The cut to 60 characters is the one sameName makes; names that differ only after
            // that end up in one block.
            insert.setParam(QStringLiteral("CompName"), cell(cells, FixtureColumn::Competition).left(60));
            insert.setParam(QStringLiteral("RoundNo"), FixtureCellNumber(cell(cells, FixtureColumn::Round), 0));
            insert.setParam(QStringLiteral("MatchNumber"), FixtureCellNumber(cell(cells, FixtureColumn::MatchNumber), 0));
            insert.setParam(QStringLiteral("Team1Name"), cell(cells, FixtureColumn::Team1).left(50));
            insert.setParam(QStringLiteral("Team2Name"), cell(cells, FixtureColumn::Team2).left(50));
            insert.setParam(QStringLiteral("Venue"), cell(cells, FixtureColumn::Venue).left(50));
            // A date or time that cannot be read is stored as null and does not stop the run here;
            // the check of the block reports it with its row.
            insert.setParam(QStringLiteral("MatchDate"), date.isValid() ? QVariant(date) : QVariant());
            insert.setParam(QStringLiteral("MatchTime"), time.isValid() ? QVariant(time) : QVariant());
            insert.setParam(QStringLiteral("GroupNo"),
                            columns >= 9 ? FixtureCellNumber(cell(cells, FixtureColumn::Pool), 0) : -1);
            insert.setParam(QStringLiteral("MatchDesc"), cell(cells, FixtureColumn::MatchDesc).left(50));
            insert.setParam(QStringLiteral("RoundDesc"), cell(cells, FixtureColumn::RoundDesc).left(50));
            insert.setParam(QStringLiteral("Poolname"), cell(cells, FixtureColumn::PoolName).left(50));
            insert.execute();
        }
    });
}

// The select has no order, so the sequence in which the competitions are imported is up to the
// database.
QStringList workTableCompetitions(db::Connection &conn)
{
    return db::readOnly(conn, [](db::Transaction &tr) {
        return db::stringColumn(tr, QStringLiteral("Select Distinct CompName as Comp from ") + FixtureWorkTable);
    });
}

void emptyWorkTable(db::Connection &conn)
{
    // This is called from a destructor, where an exception that got out could end the program.
    // Failing to empty the table is therefore swallowed.
    try {
        db::inAction(conn,
                     [](db::Transaction &tr) { db::exec(tr, QStringLiteral("Delete from ") + FixtureWorkTable); });
    } catch (const std::exception &) {
        // The rows are the connection's own and go when it detaches.
    }
}

// Makes a name from the sheet comparable with the one read back from the work table: both are cut
// to 60 characters and lose trailing blanks. Case and leading blanks still count.
QString sameName(const QString &text)
{
    QString t = text.left(60);
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

} // namespace

// Runs the whole import and reports each competition as imported, refused or failed, together with
// the number of games written. A refused or failing competition does not stop the others. An error
// that escapes the blocks, such as a failing commit, leaves as an exception, and then no game is
// logged as imported.
FixtureImportOutcome RunFixtureImport(db::Connection &conn, const QString &filePath, const office::SheetRows &rows,
                                      const FixtureImportHooks &hooks)
{
    FixtureImportOutcome outcome;
    outcome.Total = int(rows.size());
    const int columns = SheetColumnCount(rows);
    NullWaitProgress silent;
    // Without a progress window the silent one takes the calls, so the code below needs no null
    // tests. It is declared first because the reference may point to it.
    WaitProgress &progress = hooks.Progress ? *hooks.Progress : silent;
    // An empty LogFile switches off both kinds of log line.
    auto log = [&](const QString &line) {
        if (!hooks.LogFile.isEmpty())
            AppendToLog(hooks.LogFile, line, false);
    };
    auto stamped = [&](const QString &line) {
        if (!hooks.LogFile.isEmpty())
            AppendStampedLogLine(hooks.LogFile, line);
    };

    fillWorkTable(conn, rows, columns);
    // Empties the work table on every way out, exceptions included. It is set up after the
    // filling, which either commits its rows or leaves none behind.
    struct EmptyAtEnd
    {
        db::Connection &conn;
        ~EmptyAtEnd() { emptyWorkTable(conn); }
    } emptyAtEnd{conn};
    const QStringList names = workTableCompetitions(conn);
    log(ImportLogStartLine(filePath));
    log(QString());

    // The whole file is one action: one transaction, each competition's
    // block under a savepoint, committed once at the end. A block that fails
    // goes back to its savepoint and the others still run; a run cut off (the
    // program killed) keeps none of them.
    QStringList importedGameLines;  // logged once committed
    db::inAction(conn, [&](db::Transaction &tr) {
        db::Savepoint blockSave(tr, QStringLiteral("FIXTURE_BLOCK"));

        for (const QString &name : names) {
            FixtureBlockOutcome block;
            block.Name = name;
            // Gathers the indexes of the rows that belong to this name. They need not be adjacent,
            // and they keep the order of the sheet.
            for (int r = 0; r < rows.size(); ++r)
                if (sameName(cell(rows.at(r), FixtureColumn::Competition)) == sameName(name))
                    block.Rows << r;
            if (block.Rows.isEmpty())
                continue;
            QStringList gameLines;
            // Set before the check, since the check may already create the competition; going back
            // then removes that competition as well.
            blockSave.set();
            try {
                const FixtureBlockCheck check = CheckCompetitionRows(tr, rows, block.Rows, columns, hooks.LanguageCode);
                // Written at once, unlike the game lines, so the log also tells why a block was
                // refused.
                for (const QString &line : check.LogLines)
                    log(line);
                block.CompId = check.CompId;
                if (!check.Passed) {
                    // No way back to the savepoint is needed here: a refusal comes before the
                    // check writes anything.
                    block.Refused = true;
                    block.Row = check.Row;
                    block.Column = check.Column;
                    outcome.Blocks << block;
                    continue;
                }
                progress.setLine(0, QStringLiteral("Importing Fixture Data for %1").arg(name));
                progress.setRange(int(block.Rows.size()));
                progress.setLine(1, QStringLiteral("Game 1 of %1").arg(block.Rows.size()));
                progress.processEvents();
                // A fresh writer for each block, because its statements and season belong to one
                // competition.
                FixtureRowWriter writer(tr, check.CompId, columns, hooks.LanguageCode);
                int done = 0;
                for (const int r : block.Rows) {
                    gameLines << writer.write(rows.at(r));
                    progress.setPosition(++done);
                    // The bar counts the games of this block, while the text gives the row's place
                    // in the whole sheet.
                    progress.setLine(1, QStringLiteral("Importing match %1 of %2").arg(r + 1).arg(rows.size()));
                    progress.processEvents();
                }
                finishCompetition(tr, check.CompId);
                block.Imported = true;
                // Added only after finishCompetition has succeeded, so a block that is taken back
                // counts no games.
                outcome.Imported += done;
            } catch (const std::exception &e) {
                // Takes back all matches of this block, and the competition if it was new. Blocks
                // imported before it stay in the transaction, and the loop goes on with the next
                // name.
                blockSave.undo();
                block.Error = FailureMessage(e);
                log(QStringLiteral("Competition %1 was not imported. The error message was %2").arg(name, block.Error));
            }
            // The lines of a failed block are dropped here, since its games no longer exist.
            if (block.Imported)
                importedGameLines << gameLines;
            progress.setLine(1, QStringLiteral("Fixture Import Complete"));
            outcome.Blocks << block;
        }
    });
    // Reached only when inAction has returned without an exception, so each line tells of a game
    // that is really stored.
    for (const QString &line : std::as_const(importedGameLines))
        stamped(line);

    // The total counts every row of the sheet, those of refused competitions included: with 10 of
    // 30 rows refused the line reads "20 of 30 games were imported".
    log(QStringLiteral("%1 of %2 games were imported").arg(outcome.Imported).arg(outcome.Total));
    log(QStringLiteral("Import of %1 was completed on %2 at %3")
            .arg(filePath, DisplayDate(QDate::currentDate()), QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))));
    return outcome;
}

} // namespace pennant
