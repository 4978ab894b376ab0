#pragma once
// Where a competition stands on its way to the finals, for the finals wizard:
// how the season before the finals stands, whether the finals fixture exists,
// and which of the eight finals actions (FinalsActionCaptions) are open.
#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QChar>
#include <QString>

namespace pennant {

// What FinalsStatus reports besides the state number. For a competition
// style other than 1 (normal) and 3 (round robin in pools) Ready,
// TeamsToProgress, Stage and the start of Description keep the values the
// caller put in.
struct TFinalsStatus
{
    bool Ready = false;        // the season before the finals is complete
    QString Actions;           // the offered action captions, one per line (untranslated)
    int TeamsToProgress = 0;   // the teams that go on
    QString Description;       // lines joined by line feeds, in the customer's words
    QChar Stage = QLatin1Char('N');  // 'N' normal, 'I' first phase of pools, 'P' intermediate level
};

// The state 0 to 5:
//   5 no finals matches and ready (actions 4, 0);  0 not ready (action 0);
//   2 finals pre-fixtured and ready (1, 5);        1 pre-fixtured, not ready (1, 0);
//   4 finals drawn and some played (6);            3 finals drawn, none played (3, 2).
// A round robin in pools without intermediate levels first refreshes
// COMP.TeamstoProgress from its finals template; the call is one transaction
// (committed). Database failures roll back and pass to the caller.
int FinalsStatus(db::Connection &conn, int compId, TFinalsStatus &status);
int FinalsStatus(db::Transaction &tr, int compId, TFinalsStatus &status);

// The index 0 to 7 of the first finals action whose caption, in the
// customer's words, equals Caption exactly; 6 when none does.
int FinalsActionIndex(const QString &caption);

} // namespace pennant
