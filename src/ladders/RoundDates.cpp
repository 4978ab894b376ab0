/*
 * Replaces the CompDates rows of a competition group, either counted forward from a start date or
 * taken from the dates of its matches. Old rows are deleted before new ones are inserted, in the
 * same transaction, so a failure in between can be undone as a whole. The functions that take a
 * transaction do the work and leave the commit to the caller; the connection overloads open one,
 * call them and commit. The dialog route ends in such an overload and turns a database error into
 * a message and false.
 */
#include "ladders/RoundDates.h"

#include "ladders/BookkeepingSql.h"

#include "core/ErrorBox.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/dialogs/Dialogs.h>

namespace pennant {

using namespace bookkeeping;

QList<QDate> FillRoundDates(db::Connection &conn, int compId, int groupNo, const TRoundDateAutofill &settings)
{
    db::Transaction tr(conn);
    db::TransactionGuard guard(tr);
    QList<QDate> dates = FillRoundDates(tr, compId, groupNo, settings);
    guard.commit();
    return dates;
}

QList<QDate> FillRoundDates(db::Transaction &tr, int compId, int groupNo, const TRoundDateAutofill &s)
{
    // There is no upper bound: rounds after ToRound lose their dates too, while those before
    // FromRound keep theirs.
    exec(tr, QStringLiteral("Delete from CompDates c where c.CompID=:CompID and c.GroupNo=:GroupNo and c.RoundNo>=:SR"),
         {compId, groupNo, s.FromRound});
    // Counted in days: a Frequency of 7 with Every 2 puts the rounds 14 days apart.
    const int step = s.Frequency * s.Every;
    db::Query isException(tr, QStringLiteral("Select Count(*) from ExDate where Exception_Date=:D "
                                             "and (Comp_ID=0 or Comp_ID=:C)"));
    db::Query insert(tr, QStringLiteral("Insert into CompDates (CompID,RoundNo,GroupNo,RoundDate,Games) "
                                        "Values(:CompID,:Round,:GroupNo,:RDate,0)"));
    QList<QDate> dates;
    QDate date = s.StartDate;
    for (int round = s.FromRound; round <= s.ToRound; ++round) {
        // A step of 0 days would never leave an exception date.
        while (s.SkipExceptionDates && step > 0) {
            isException.setParams({date, compId});
            isException.open();
            const bool exception = isException.asInt(0) > 0;
            isException.close();
            if (!exception)
                break;
            date = date.addDays(step);
        }
        insert.setParams({compId, round, groupNo, date});
        insert.execute();
        dates << date;
        // The next round counts from the date really used, so a skip moves the later rounds along:
        // with step 7 and day 8 an exception, three rounds fall on days 1, 15 and 22.
        date = date.addDays(step);
    }
    return dates;
}

bool AutofillRoundDates(db::Connection &conn, int compId, int groupNo, int fromRound, int toRound,
                        const QDate &startDate)
{
    TRoundDateAutofill settings;
    settings.FromRound = fromRound;
    settings.ToRound = toRound;
    settings.StartDate = startDate;
    if (!ShowRoundDateAutofillDialog(settings))
        return false;
    try {
        FillRoundDates(conn, compId, groupNo, settings);
        return true;
    } catch (const db::DbError &e) {
        ShowErrorMessage(e.message(), QStringLiteral("updating round dates"));
        return false;
    }
}

bool CreateRoundDatesFromFixture(db::Connection &conn, int compId, int groupNo)
{
    db::Transaction tr(conn);
    db::TransactionGuard action(tr);
    const bool made = CreateRoundDatesFromFixture(tr, compId, groupNo);
    action.commit();
    return made;
}

bool CreateRoundDatesFromFixture(db::Transaction &tr, int compId, int groupNo)
{
    QString groups;
    QVariantList params{compId};
    // Only this branch binds a group number; the ranges are literals, so params must grow together
    // with the text.
    if (groupNo == -1 || groupNo == 1001) {
        groups = QStringLiteral(" and GroupNo=:GroupNo");
        params << groupNo;
    } else if (groupNo == 0) {
        groups = QStringLiteral(" and GroupNo between 0 and 99");
    } else if (groupNo == 100) {
        groups = QStringLiteral(" and GroupNo between 101 and 199");
    }
    struct RoundDate
    {
        int round;
        QDate date;
        int games;
    };
    // Read in full before the delete, so that an empty result can return with the old dates
    // untouched.
    QList<RoundDate> rows;
    {
        db::Query q(tr, QStringLiteral("Select RoundNo,Match_Date,Count(Match_ID) as Games from Matches "
                                       "where Comp_ID=:CompID and Recstatus=1") +
                            groups + QStringLiteral(" Group by RoundNo,Match_Date"));
        q.setParams(params);
        for (q.open(); !q.eof(); q.next())
            rows.append({q.asInt(0), q.asDate(1), q.asInt(2)});
    }
    if (rows.isEmpty()) {
        ui::dialogs().message(QStringLiteral("No games are available to create round dates from"), ui::Icon::Warning);
        return false;
    }
    // The rows go under the groupNo asked for, even when gathered from a range: pools 1 and 2 with
    // 3 and 2 matches on one date become one row of group 0 with Games 5.
    exec(tr, QStringLiteral("Delete from CompDates where CompID=:CID and GroupNo=:GNo"), {compId, groupNo});
    db::Query insert(tr, QStringLiteral("Insert into CompDates (CompID,GroupNo,RoundNo,RoundDate,Games) "
                                        "Values(:CID,:GNO,:RNO,:RDATE,:GAMES)"));
    for (const RoundDate &r : rows) {
        if (!r.date.isValid())
            continue;
        insert.setParams({compId, groupNo, r.round, r.date, r.games});
        insert.execute();
    }
    return true;
}

} // namespace pennant
