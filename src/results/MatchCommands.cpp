/*
 * Keeps match end times in step with a competition's match duration, and answers two small
 * questions for match entry. ChangeMatchDuration asks for the minutes and hands them to
 * SetCompMatchDuration, which stores them and calls UpdateCompMatchEndTimes. That last step reads
 * the duration back from Comp, so the store has to come first, in the same transaction. The match
 * row open on screen is changed only after the transaction has succeeded.
 */
#include "results/MatchCommands.h"

#include "core/ErrorBox.h"
#include "core/Rights.h"
#include "fixtures/FixtureQueries.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/dialogs/Dialogs.h>

namespace pennant::results {

void UpdateCompMatchEndTimes(db::Transaction &tr, int compId)
{
    db::Query dur(tr, QStringLiteral("Select Coalesce(MatchDuration,0) from Comp where Comp_ID=:CID"));
    dur.setParam(0, compId);
    dur.open();
    // A competition that is not found counts as 0 minutes, like a null duration.
    const int minutes = dur.eof() ? 0 : dur.asInt(0);
    db::Query sel(tr, QStringLiteral("Select Match_ID,Match_Time from Matches m where m.Comp_ID=:C"));
    db::Query upd(tr, QStringLiteral("Update Matches Set EndTime=:E where Match_ID=:MID"));
    sel.setParam(0, compId);
    for (sel.open(); !sel.eof(); sel.next()) {
        const QTime start = sel.isNull(1) ? QTime() : sel.asTime(1);
        // Seconds are dropped before the minutes are added, so 14:30:45 counts as 14:30. A null
        // start time is passed on as an invalid QTime, and the row is still updated.
        const QTime minuteStart = start.isValid() ? QTime(start.hour(), start.minute()) : QTime();
        upd.setParams({fixtures::MatchEndTime(minuteStart, minutes), sel.asInt(0)});
        upd.execute();
    }
}

void SetCompMatchDuration(db::Transaction &tr, int compId, int minutes)
{
    db::Query q(tr, QStringLiteral("Update Comp Set MatchDuration=:MD where Comp_ID=:CID"));
    q.setParams({minutes, compId});
    q.execute();
    UpdateCompMatchEndTimes(tr, compId);
}

bool ChangeMatchDuration(db::Connection &conn, int compId, db::DataSet &match)
{
    CheckWrite(raCompetitions, wkEdit);
    const QVariant current = fixtures::GetCompFieldValue(conn, compId, QStringLiteral("MatchDuration"));
    const auto text = ui::dialogs().inputText(QStringLiteral("Match Duration"),
                                              QStringLiteral("Duration(mins)of matches in this competition."),
                                              QString::number(current.isNull() ? 0 : current.toInt()));
    if (!text)
        return false;
    bool ok = false;
    const int minutes = text->trimmed().toInt(&ok);
    if (!ok)
        return false;
    NamedAction(EveryFailureIn(QStringLiteral("updating the match duration")), conn,
                [&](db::Transaction &tr) { SetCompMatchDuration(tr, compId, minutes); });
    // The open row holds its own copy of the end time, so it gets the new one here by the same
    // calculation as the stored rows. It is left in edit state; nothing here posts it. A row
    // already being edited or inserted keeps its state.
    if (match.isOpen() && match.recNo() > 0) {
        if (match.state() == db::DataSetState::Browse)
            match.edit();
        const QVariant start = match.value(QStringLiteral("MATCH_TIME"));
        const QTime t = start.isNull() ? QTime() : start.toTime();
        match.setValue(QStringLiteral("ENDTIME"),
                       fixtures::MatchEndTime(t.isValid() ? QTime(t.hour(), t.minute()) : QTime(), minutes));
    }
    return true;
}

int PreviousMatchID(db::Connection &conn, int compId, int teamId, const QDate &date)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        // Only the first row is read, so the sort decides the answer: the latest date, and on
        // equal dates the highest Match_ID.
        db::Query q(tr, QStringLiteral("Select Match_ID from Matches where Match_Date<:D and (Team_1=:T or Team_2=:T) and "
                                       "Comp_ID=:C and Played='T' and Recstatus=1 order by Match_Date Desc,Match_ID Desc"));
        q.setParam(QStringLiteral("D"), date);
        q.setParam(QStringLiteral("T"), teamId);
        q.setParam(QStringLiteral("C"), compId);
        q.open();
        return q.eof() ? 0 : q.asInt(0);
    });
}

int SetsToWin(int sets)
{
    // Integer division rounds down: 5 sets give 6 / 2 = 3, and 4 sets give 5 / 2 = 2.
    return (sets + 1) / 2;
}

} // namespace pennant::results
