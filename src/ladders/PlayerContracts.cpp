/*
 * Copies a contract and its levels inside the caller's transaction. The new id is drawn before
 * either insert, because the contract row and its level rows both carry it.
 */
#include "ladders/PlayerContracts.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>

namespace pennant {

int CopyContractFromTemplate(db::Transaction &tr, int templateContractId, int playerId)
{
    if (db::scalarInt(tr, QStringLiteral("Select Count(*) from Contracts where Contract_ID=:CID"),
                      {templateContractId}) == 0)
        return 0;
    const int newId = int(db::nextGeneratorValue(tr, QStringLiteral("GEN_CONTRACTS_ID")));
    // Copied within the database by insert-select: the id and the member come from the parameters,
    // and the source row's own Contract_ID lands in Parent_ID.
    db::exec(tr,
             QStringLiteral("Insert into Contracts (Contract_ID,Player_ID,Parent_ID,StartDate,EndDate,Base_Payment,"
                            "Sign_On_Fee,Bonus_Payment,Comments,Extra_Comments,IsActive) "
                            "Select Cast(:NCID as Integer),Cast(:PID as Integer),Contract_ID,StartDate,EndDate,"
                            "Base_Payment,Sign_On_Fee,Bonus_Payment,Comments,Extra_Comments,IsActive from Contracts "
                            "where Contract_ID=:OCID"),
             {newId, playerId, templateContractId});
    // Runs after the contract row that these rows name. A template without levels adds none here,
    // and the new id is still returned.
    db::exec(
        tr,
        QStringLiteral("Insert into ContractDetails (Contract_ID,LevelNo,BaseGames,GameStart1,GameEnd1,WinPay1,"
                       "Losspay1,GameStart2,GameEnd2,WinPay2,LossPay2,GameStart3,GameEnd3,WinPay3,LossPay3) "
                       "Select Cast(:NCID as Integer),LevelNo,BaseGames,GameStart1,GameEnd1,WinPay1,Losspay1,"
                       "GameStart2,GameEnd2,WinPay2,LossPay2,GameStart3,GameEnd3,WinPay3,LossPay3 from ContractDetails "
                       "where Contract_ID=:OCID"),
        {newId, templateContractId});
    return newId;
}

} // namespace pennant
