#pragma once
// Player contracts and contract templates as the contract windows read and
// write them: CONTRACTS (a template is a contract whose PLAYER_ID is
// negative) with the pay scales per competition level (codes of type -21)
// in CONTRACTDETAILS. Copying a template to a member is
// CopyContractFromTemplate (ladders/PlayerContracts), game pay is
// GamePayments.
//
// The routines that write take the caller's transaction and commit nothing.

#include <QList>
#include <QString>
#include <QVariant>

namespace pennant {

namespace db {
class Transaction;
}

// The levels of a contract (parameter Contract_ID) with LEVELNAME and each
// band's range as "start-end" (GAMERANGE1..3), by level name.
QString ContractLevelsSql();
// One level row of a contract (parameters CID and LNO).
QString ContractLevelSql();
// The competition levels (UNIQUEID, NAME) by name; with the contract's
// levels left out (parameter CID) for a new level.
QString CompetitionLevelsSql();
QString FreeCompetitionLevelsSql();

// One contract (parameters CID and PID) with PLAYERNAME.
QString ContractSql();
// The templates, by name.
QString ContractTemplatesSql();
// The member's contracts (parameter PID) with PARENT, the name of the
// template each was made from ("<<No Template>>" for none).
QString MemberContractsSql();

// The members offered by a template's Apply (one row per club row and
// not-active contract), and the view of the active contracts.
QString ApplyTemplateMembersSql();
QString ActiveContractsSql();

// The games of a member in a contract's period at its levels (each match
// once), with the member's pay of each. Parameters: the member, the period's
// start and end, the LevelCount levels, the member again. Covered: only
// current competitions and teams.
QString ContractGamesSql(int levelCount, bool covered);

// "First name Surname" of the member; an invalid value when there is no such member.
QVariant ContractPlayerName(db::Transaction &tr, int playerId);

// Removes one level of a contract.
void DeleteContractLevel(db::Transaction &tr, int contractId, const QVariant &levelNo);
// Removes a template with its levels; contracts made from it stay as they
// are, and a member's contract of that key is not touched.
void DeleteContractTemplate(db::Transaction &tr, const QVariant &templateId);
// Removes a contract with its levels: both or, on a failure (thrown), neither
// (the caller's transaction keeps what it had before the call).
void DeleteContract(db::Transaction &tr, const QVariant &contractId);

// Recomputes the member's pay in each of the matches (UpdateGamePayments):
// all of them or, on a failure (thrown), none.
void ApplyContractToGames(db::Transaction &tr, int playerId, const QList<int> &matches);

} // namespace pennant
