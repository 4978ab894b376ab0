// The contract routines the contract windows write through: each is one step
// of the caller's transaction, kept whole or not at all.
#include "ContractFixture.h"

#include "core/ErrorBox.h"
#include "members/Contracts.h"

#include <platform/db/Query.h>

#include <functional>

using namespace pennant;
using pennant::testing::ContractTest;

// Two multi-write steps are made to fail partway by triggers inside a caller's open transaction,
// which is then committed, so whatever a step left behind would show in the tables. Each step must
// undo all its own writes and still let the failure reach the caller.
TEST_F(ContractTest, AFailedContractStepLeavesNothingOfItAndKeepsTheCallersWork)
{
    // Games 501 and 502 come before 503 in the list, so their pay could already be written when
    // 503 is refused.
    exec("create exception TEST_FAILURE 'injected failure'");
    // The refused write comes after another of the same step has been done.
    exec("create trigger TEST_FAIL_PAY for GAMEPLAYERS active before update position 99 as "
         "begin if (new.MATCHID = 503) then exception TEST_FAILURE; end");
    exec("create trigger TEST_FAIL_LEVELS for CONTRACTDETAILS active before delete position 99 as "
         "begin if (old.CONTRACT_ID = 600) then exception TEST_FAILURE; end");
    struct Case
    {
        const char *what;
        std::function<void(db::Transaction &)> step;
    } cases[] = {
        {"game pay of three games, the last refused",
         [](db::Transaction &tr) { ApplyContractToGames(tr, 90, {501, 502, 503}); }},
        {"a contract whose levels are refused", [](db::Transaction &tr) { DeleteContract(tr, 600); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db::Transaction tr(conn());
        // The caller's own change, made before the step, which must outlive the step's failure.
        db::Query(tr, QStringLiteral("update MATCHES set ATTENDANCE=321 where MATCH_ID=501")).execute();
        try {
            c.step(tr);
            ADD_FAILURE() << "no failure";
        } catch (const std::exception &e) {
            EXPECT_TRUE(FailureMessage(e).contains("injected failure")) << FailureMessage(e).toStdString();
        }
        // A rollback here would hide leftovers; the commit makes them visible.
        tr.commit();
        EXPECT_EQ(scalar("select count(*) from GAMEPLAYERS where PAYMENT is not null").toInt(), 0);
        EXPECT_EQ(scalar("select count(*) from CONTRACTS where CONTRACT_ID=600").toInt(), 1);
        EXPECT_EQ(scalar("select count(*) from CONTRACTDETAILS where CONTRACT_ID=600").toInt(), 1);
        EXPECT_EQ(scalar("select ATTENDANCE from MATCHES where MATCH_ID=501").toInt(), 321);
        // Clears the mark so that the next case proves its own 321.
        exec("update MATCHES set ATTENDANCE=null where MATCH_ID=501");
    }
}
