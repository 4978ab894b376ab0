/*
 * Works out what a contracted player earns for a match and stores it on the player's game lines.
 * UpdateGamePayments collects the lines, has TGamePayCalculator price them all, and only then
 * writes, so pricing errors occur before anything has changed. The calculator keeps its statements
 * and the facts of the last match between calls, which makes a run over one team's lines cheap but
 * ties it to data that stays still meanwhile. NoGamePayment travels from the calculator to the
 * writer as the sign to leave a line alone, unlike 0, which is stored.
 */
#include "members/GamePayments.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"

#include <platform/db/DbError.h>
#include <platform/db/Statements.h>
#include <platform/db/Savepoint.h>

#include <QDate>
#include <QList>

#include <algorithm>

namespace pennant {

namespace {

// A null value converts to an empty string and so counts as not played; " t " counts as played.
bool IsPlayedText(const QVariant &v)
{
    return v.toString().trimmed().toUpper() == QLatin1String("T");
}

// The payment of one game line, worked out before anything is written.
struct LinePay
{
    int matchId = 0, teamId = 0, playerId = 0;
    // Rows are gathered with the three keys only, so this default stands until the pricing pass
    // replaces it.
    double pay = NoGamePayment;
};

} // namespace

// Parameters are bound by position in Calculate, so reordering a placeholder here means changing
// the matching setParams there. The same holds for the columns of contract_: BaseGames at 0,
// StartDate at 1, then four per band from 2. The cast gives the bare date parameter a type to
// compare by.
TGamePayCalculator::TGamePayCalculator(db::Transaction &tr)
    : match_(tr, QStringLiteral("Select Played, Match_Date from Matches where Match_ID=?")),
      level_(tr, QStringLiteral("Select Coalesce(c.CompLevel,0) from Comp c join Matches m on m.Comp_ID=c.Comp_ID"
                                " join Codes c2 on c.CompLevel=c2.UniqueID and c2.CodeType=-21"
                                " where m.Match_ID=?")),
      won_(tr, QStringLiteral("Select Match_ID from Matches where (Winner=0 or Winner=?) and Match_ID=?")),
      // Of several covering contracts the one that started last counts.
      contract_(tr, QStringLiteral("Select first 1 d.BaseGames, c.StartDate,"
                                   " d.GameStart1, d.GameEnd1, d.WinPay1, d.LossPay1,"
                                   " d.GameStart2, d.GameEnd2, d.WinPay2, d.LossPay2,"
                                   " d.GameStart3, d.GameEnd3, d.WinPay3, d.LossPay3"
                                   " from Contracts c join ContractDetails d on c.Contract_ID=d.Contract_ID"
                                   " and d.LevelNo=? where c.IsActive='T' and c.Player_ID=?"
                                   " and Cast(? as Date) between c.StartDate and c.EndDate"
                                   " order by c.StartDate desc, c.Contract_ID desc")),
      games_(tr, QStringLiteral("Select count(g.MatchID) from GamePlayers g join Matches m on g.MatchID=m.Match_ID"
                                " join Comp c on c.Comp_ID=m.Comp_ID where m.Played='T'"
                                " and m.Match_Date between ? and ? and c.CompLevel=? and g.PlayerID=?"))
{
}

TGamePayCalculator::~TGamePayCalculator() = default;

double TGamePayCalculator::Calculate(int matchId, int playerId, int teamId)
{
    // Only the latest match is remembered: asking for matches 1, 1, 2, 1 reads the facts three
    // times. An unplayed match is remembered too, so its other lines cost no query.
    if (!facts_ || facts_->matchId != matchId) {
        MatchFacts facts;
        facts.matchId = matchId;
        match_.setParams({matchId});
        match_.open();
        // A match that does not exist is treated like one not played.
        facts.played = !match_.eof() && IsPlayedText(match_.asVariant(0));
        if (facts.played)
            facts.date = match_.asDate(1);
        match_.close();
        if (facts.played) {
            level_.setParams({matchId});
            level_.open();
            facts.level = level_.eof() ? 0 : level_.asInt(0);
            level_.close();
        }
        // Stored only after both reads succeed; an exception on the way leaves the previous
        // match's facts whole instead of half-filled ones.
        facts_ = facts;
    }
    if (!facts_->played)
        return NoGamePayment;
    const QDate matchDate = facts_->date;
    const int level = facts_->level;
    if (level == 0)
        return NoGamePayment;

    // The row's presence is the answer: it comes back when the team won or Winner is 0, so a draw
    // earns the win pay.
    won_.setParams({teamId, matchId});
    won_.open();
    const bool won = !won_.eof();
    won_.close();

    contract_.setParams({level, playerId, matchDate});
    contract_.open();
    if (contract_.eof()) {
        contract_.close();
        return NoGamePayment;
    }
    const int baseGames = contract_.asInt(0);
    const QDate start = contract_.asDate(1);
    struct Band
    {
        int start, end;
        double win, loss;
    } bands[3];
    for (int b = 0; b < 3; ++b) {
        // Each band takes four columns after the two leading ones, so the bands start at columns
        // 2, 6 and 10.
        const int at = 2 + b * 4;
        bands[b] = {contract_.asInt(at), contract_.asInt(at + 1), contract_.asDouble(at + 2), contract_.asDouble(at + 3)};
    }
    contract_.close();

    // The range includes the match date, so this match's own line is counted. With BaseGames 5 and
    // 6 lines found the total is 11, which passes over a band of 1 to 10 and lands in one of 11 to
    // 20.
    games_.setParams({start, matchDate, level, playerId});
    games_.open();
    const int games = baseGames + (games_.eof() ? 0 : games_.asInt(0));
    games_.close();

    // A missing bound counts as 0, so a band without its end never holds a game.
    for (const Band &b : bands)
        if (b.start <= games && games <= b.end)
            return won ? b.win : b.loss;
    // A contract exists but no band covers the count. This 0 overwrites an earlier payment,
    // whereas NoGamePayment would keep it.
    return 0;
}

// Prepares a whole calculator for one answer; for many lines, keep a calculator instead. A DbError
// passes through unchanged here, while UpdateGamePayments turns it into an EPYCException.
double CalculateGamePayment(db::Transaction &tr, int matchId, int playerId, int teamId)
{
    TGamePayCalculator calculator(tr);
    return calculator.Calculate(matchId, playerId, teamId);
}

// A fresh calculator per call means the match facts are read anew, so earlier changes in the
// transaction are seen.
int UpdateGamePayments(db::Transaction &tr, int matchId, int teamId, int playerId)
{
    TGamePayCalculator calculator(tr);
    return UpdateGamePayments(tr, matchId, teamId, playerId, calculator);
}

int UpdateGamePayments(db::Transaction &tr, int matchId, int teamId, int playerId, TGamePayCalculator &calculator)
{
    const QString phrase = QStringLiteral("updating player pay");
    QList<LinePay> lines;
    try {
        QString sql = QStringLiteral("Select MatchID, TeamID, PlayerID from GamePlayers where MatchID=?");
        QVariantList params{matchId};
        // Each filter adds its placeholder and its value together, which keeps the two lists in
        // step whichever filters apply.
        if (teamId != -1) {
            sql += QStringLiteral(" and TeamID=?");
            params << teamId;
        }
        if (playerId != -1) {
            sql += QStringLiteral(" and PlayerID=?");
            params << playerId;
        }
        db::Query rows(tr, sql);
        rows.setParams(params);
        for (rows.open(); !rows.eof(); rows.next())
            lines.append({rows.asInt(0), rows.asInt(1), rows.asInt(2)});
        rows.close();
        if (lines.isEmpty())
            return 0;
        for (LinePay &line : lines)
            line.pay = calculator.Calculate(line.matchId, line.playerId, line.teamId);
    } catch (const db::DbError &e) {
        throw EPYCException(ErrorMessageText(e.message(), phrase));
    }

    // With nothing to write, no savepoint is opened. Exact comparison works because the constant
    // is handed through without arithmetic.
    if (std::all_of(lines.cbegin(), lines.cend(), [](const LinePay &line) { return line.pay == NoGamePayment; }))
        return 0;

    // Every line or none: the writes run under a savepoint of the caller's transaction.
    int written = 0;
    try {
        db::Savepoint(tr, QStringLiteral("GAME_PAY")).run([&] {
            db::Query update(tr, QStringLiteral("Update GamePlayers set Payment=? where MatchID=? and TeamID=? and "
                                                "PlayerID=?"));
            for (const LinePay &line : lines) {
                if (line.pay == NoGamePayment)
                    continue;
                update.setParams({line.pay, line.matchId, line.teamId, line.playerId});
                update.run();
                // Counts the updates run. A failure leaves by exception, so a partial count is
                // never returned.
                ++written;
            }
        });
    } catch (const db::DbError &e) {
        throw EPYCException(ErrorMessageText(e.message(), phrase));
    }
    return written;
}

} // namespace pennant
