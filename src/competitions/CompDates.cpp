/*
 * Lists and edits a competition's round dates and the exception dates on which play is ruled out
 * or questioned. The editing functions share one course: read what the dialog needs, ask the user,
 * then write inside NamedAction, so no prompt runs within the write. They return false when the
 * user backs out and true once the write call returns. Rows are addressed by their old values
 * instead of a row id, so callers must pass those values as stored.
 */
#include "competitions/CompDates.h"

#include <core/ErrorBox.h>
#include <fixtures/RoundDates.h>
#include <platform/db/DbError.h>
#include <platform/db/Statements.h>
#include <platform/dialogs/Dialogs.h>

namespace pennant::competitions {

namespace {

struct TCompDates
{
    QString name;
    QDate start;
    int numRounds = 0;
    int numTeams = 0;
};

// When the competition does not exist, the defaults come back: empty name, invalid date and zero
// counts.
TCompDates readComp(db::Connection &conn, int compId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select Name,Start_Date,Num_Rounds,Num_Teams from Comp where Comp_ID=:C"));
        q.setParam(0, compId);
        q.open();
        TCompDates c;
        if (!q.eof()) {
            c.name = q.asString(0);
            // A null start date stays an invalid QDate, which ExceptionListStart later replaces
            // with today.
            c.start = q.isNull(1) ? QDate() : q.asVariant(1).toDate();
            c.numRounds = q.asInt(2);
            c.numTeams = q.asInt(3);
        }
        return c;
    });
}

} // namespace

QString RoundDatesSql()
{
    // DayofWeek uses the numbering WeekdayName expects, with 0 for Sunday.
    return QStringLiteral("Select c.*,EXTRACT(WEEKDAY FROM c.RoundDate) as DayofWeek from CompDates c\n"
                          "where c.compID=:CompID\n"
                          "and c.GroupNo=:GroupNo\n"
                          "Order by c.RoundNo,c.RoundDate");
}

QString ExceptionDatesSql()
{
    // The competition's own dates are listed whatever their date; those shared by all
    // competitions, stored under Comp_ID 0, only from ExDate on. IsListedExceptionDate applies the
    // same rule and must be kept in step.
    return QStringLiteral("Select e.*,EXTRACT(WEEKDAY FROM e.Exception_Date) as DayofWeek from exdate e\n"
                          "where e.Comp_ID=:CompID or (e.Comp_ID=0\n"
                          "and e.Exception_Date>=:ExDate)\n"
                          "order by e.Exception_Date");
}

// Accepts 0 to 6; a number outside that range gives empty text instead of reading past the table.
QString WeekdayName(int weekday)
{
    static const char *const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return weekday >= 0 && weekday < 7 ? QString::fromLatin1(names[weekday]) : QString();
}

int RoundDateGroupForItem(const QString &item)
{
    if (item == QLatin1String("Normal Season"))
        return -1;
    if (item == QLatin1String("Initial Pools"))
        return 0;
    if (item == QLatin1String("Intermediate Pools"))
        return 100;
    // The tests above need the exact text, while this one finds "final" anywhere in any case, so
    // "Semi Finals" gives 1001. Other texts fall through to -1, the same value as the normal
    // season.
    if (item.toLower().contains(QLatin1String("final")))
        return 1001;
    return -1;
}

QDate ExceptionListStart(const QDate &startDate)
{
    return startDate.isValid() ? startDate : QDate::currentDate();
}

// With a start date of 1 March, a shared exception on 10 February does not count, but the
// competition's own exception on that day does. Without a valid start date, today is the limit for
// shared ones.
bool IsListedExceptionDate(db::Connection &conn, int compId, const QDate &startDate, const QDate &date)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        return db::scalarInt(tr,
                             QStringLiteral("Select count(*) from ExDate e where e.Exception_Date=:D and "
                                            "(e.Comp_ID=:C or (e.Comp_ID=0 and e.Exception_Date>=:S))"),
                             {date, compId, ExceptionListStart(startDate)}) > 0;
    });
}

// Proposes the next round and date from the group's existing rows, lets the dialog change them,
// and inserts the outcome. An exception date needs a further yes from the user before it is used.
bool NewRoundDate(db::Connection &conn, int compId, int groupNo, const RoundDateDialog &dialog)
{
    const TCompDates c = readComp(conn, compId);
    QList<fixtures::TRoundDateRow> rows = db::readOnly(conn, [&](db::Transaction &tr) {
        QList<fixtures::TRoundDateRow> out;
        db::Query q(tr, QStringLiteral("Select RoundNo,RoundDate from CompDates where CompID=:C and GroupNo=:G "
                                       "order by RoundNo,RoundDate"));
        q.setParams({compId, groupNo});
        for (q.open(); !q.eof(); q.next())
            out.append({q.asInt(0), q.asVariant(1).toDate()});
        return out;
    });
    const fixtures::TRoundDateRow next = fixtures::ProposeNextRoundDate(rows, ExceptionListStart(c.start));
    TRoundDateEntry entry;
    entry.round = next.RoundNo;
    entry.date = next.RoundDate;
    entry.maxRound = c.numRounds;
    entry.caption = c.name;
    // The dialog edits entry in place, so the date is tested after the call. The empty-dialog test
    // must stay first, as calling an empty function would throw.
    if (!dialog || !dialog(entry) || !entry.date.isValid())
        return false;
    if (IsListedExceptionDate(conn, compId, c.start, entry.date) &&
        !ui::dialogs().confirm(QStringLiteral("This is a competition exception date. Do you wish to use it?"),
                               ui::Icon::Warning))
        return false;
    NamedAction(QStringLiteral("adding a round date"), conn, [&](db::Transaction &tr) {
        // Values are listed in the order the markers appear in the statement; moving a marker
        // means moving its value.
        db::exec(tr,
                 QStringLiteral("Insert into CompDates (CompID,RoundNo,RoundDate,Games,GroupNo) "
                                "Values(:C,:R,:D,:G,:Grp)"),
                 {compId, entry.round, entry.date, entry.games, groupNo});
    });
    return true;
}

bool ChangeRoundDate(db::Connection &conn, int compId, int groupNo, int round, const QDate &date,
                     const RoundDateDialog &dialog)
{
    const TCompDates c = readComp(conn, compId);
    TRoundDateEntry entry;
    entry.round = round;
    entry.date = date;
    entry.games = db::readOnly(conn, [&](db::Transaction &tr) {
        return db::scalarInt(tr,
                             QStringLiteral("Select Games from CompDates where CompID=:C and GroupNo=:G and RoundNo=:R "
                                            "and RoundDate=:D"),
                             {compId, groupNo, round, date});
    });
    // A game takes two teams and the division drops the remainder, so 9 teams allow at most 4
    // games.
    entry.maxGames = c.numTeams / 2;
    entry.caption = c.name;
    if (!dialog || !dialog(entry) || !entry.date.isValid())
        return false;
    NamedAction(QStringLiteral("editing a round date"), conn, [&](db::Transaction &tr) {
        // The first three values are the new ones and the last four find the row by its old round
        // and date. Rows of the group that share both are changed together.
        db::exec(tr,
                 QStringLiteral("Update CompDates set RoundNo=:NR,RoundDate=:ND,Games=:G where CompID=:C and "
                                "GroupNo=:Grp and RoundNo=:R and RoundDate=:D"),
                 {entry.round, entry.date, entry.games, compId, groupNo, round, date});
    });
    return true;
}

bool DeleteRoundDate(db::Connection &conn, int compId, int groupNo, int round, const QDate &date)
{
    if (ui::dialogs().ask(QStringLiteral("Are you sure you wish to delete this round date?"),
                          ui::Button::Yes | ui::Button::No, ui::Icon::Question) == ui::Button::No)
        return false;
    // Competition, group, round and date together pick the rows, so the same date in another round
    // or group stays.
    NamedAction(QStringLiteral("deleting a round date"), conn, [&](db::Transaction &tr) {
        db::exec(
            tr,
            QStringLiteral("Delete from CompDates where CompID=:C and GroupNo=:G and RoundNo=:R and RoundDate=:D"),
            {compId, groupNo, round, date});
    });
    return true;
}

// Before the draw there is nothing to warn about, so the answer is yes without a question. verb
// opens the sentence, as in "Changing an exception date".
bool ConfirmExceptionDateChange(bool drawn, const QString &verb)
{
    if (!drawn)
        return true;
    return ui::dialogs().confirm(QStringLiteral("%1 an exception date will have no effect on this competition unless "
                                                "the competition is redrawn, are you sure you wish to proceed?")
                                     .arg(verb),
                                 ui::Icon::Warning);
}

// exCompId is the owner stored with the exception date, not necessarily the competition on screen;
// 0 changes the date shared by all. A missing picker or an invalid date leaves the row alone.
bool EditExceptionDate(db::Connection &conn, bool drawn, const QDate &date, int exCompId,
                       const std::function<QDate(const QDate &)> &pickDate)
{
    if (!ConfirmExceptionDateChange(drawn, QStringLiteral("Changing")))
        return false;
    const QDate chosen = pickDate ? pickDate(date) : QDate();
    if (!chosen.isValid())
        return false;
    NamedAction(QStringLiteral("updating exception date"), conn, [&](db::Transaction &tr) {
        db::exec(tr, QStringLiteral("Update ExDate set Exception_Date=:N where Exception_Date=:D and Comp_ID=:C"),
                 {chosen, date, exCompId});
    });
    return true;
}

// For a drawn competition the user answers two questions, first about the draw and then about the
// deletion itself. With exCompId 0 the second also says that the date applies to all competitions.
bool DeleteExceptionDate(db::Connection &conn, bool drawn, const QDate &date, int exCompId)
{
    if (!ConfirmExceptionDateChange(drawn, QStringLiteral("Deleting")))
        return false;
    QString text;
    if (exCompId == 0)
        text = QStringLiteral("This exception date applies to all competitions.");
    text += QLatin1Char(' ');
    text += QStringLiteral("It may affect those competitions which are not drawn up as yet. Are you sure you wish to "
                           "delete this date?");
    if (!ui::dialogs().confirm(text, ui::Icon::Question))
        return false;
    NamedAction(QStringLiteral("updating exception dates"), conn, [&](db::Transaction &tr) {
        db::exec(tr, QStringLiteral("Delete from ExDate where Exception_Date=:D and Comp_ID=:C"), {date, exCompId});
    });
    return true;
}

} // namespace pennant::competitions
