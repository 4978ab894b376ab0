#pragma once
// One action, one commit: how a TransactionGuard holds its transaction.
//
// While a TransactionGuard holds a transaction (an action is in progress),
// only that guard commits it. commit() and commitRetaining() called on the
// transaction by anything else (a routine the action calls, a helper that
// commits a data set, a nested guard) do nothing, so a routine that commits
// on its own when it runs alone is harmless inside a caller's action.
//
// A guard made while another guard holds the transaction is nested: it is
// part of the outer action and its commit() does nothing. Leaving its scope
// without commit() (an exception, an early return on failure) rolls nothing
// back but marks the action failed. A rollback inside the action does roll it
// back and marks it failed too. The holding guard's commit() then throws
// DbError and nothing of the action is kept (a statement that failed does not
// undo the statements before it, and what ran after a rollback would be only
// part of the action).
//
//     TransactionGuard action(tr);      // holds tr
//     SaveThis(tr);                     // its own guard is nested: no commit
//     if (!PostAndCommit(ds, ...))      // ds shares tr: its commit is deferred
//         return false;                 // leaving rolls everything back
//     action.commit();                  // the one commit

#include "Transaction.h"

#include <exception>
#include <functional>

namespace pennant::db {

// True while a TransactionGuard holds the transaction.
bool IsHeld(const Transaction &transaction);

// True when Guard is nested in another guard's action (its commit does nothing).
bool IsNested(const TransactionGuard &guard);

// Work to do once what is written now is committed (a rebuild that reads the
// committed rows in transactions of its own): runs right after the next commit
// that really happens, in the order given; dropped when the transaction is
// rolled back. Runs at once when the transaction is not active. The action is
// kept by then: an exception of the work is never passed on as if the commit
// had failed; it is logged and handed to the failure reporter.
void AfterCommit(Transaction &transaction, std::function<void()> work);

// Receives the failure of work after a commit (AfterCommit). The program
// installs one that shows the error box; the default only logs. Returns the
// reporter it replaces.
using AfterCommitReporter = std::function<void(const std::exception &failure)>;
AfterCommitReporter setAfterCommitReporter(AfterCommitReporter reporter);

} // namespace pennant::db
