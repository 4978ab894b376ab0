#pragma once
// Folding one member record into another: two records of one person (typed
// twice, imported twice or downloaded twice with one online id) become one.
// The kept record's empty fields are filled from the merged one, the memo
// texts joined, every row that points to the merged member moved to the kept
// member (or dropped where the kept member already holds the same row), the
// merge recorded in MERGEDMEMBERS and the merged record deleted or marked
// deleted. The member list merges with soft deletion (record status -1), the
// repair of members sharing an online id with hard deletion.

#include <QString>

#include <memory>

namespace pennant {
class WaitProgress;
}
namespace pennant::db {
class Connection;
class Transaction;
} // namespace pennant::db

namespace pennant::members {

// Merges member MergeID into member KeepID inside the caller's transaction;
// nothing is committed and the statistics are not rebuilt. HardDelete
// chooses, for rows the kept member already holds (registrations, role
// details, club rows) and for the merged record itself, between deleting them
// and setting their record status to -1. Throws db::DbError on a failing
// statement (the caller rolls back), std::invalid_argument when the two ids
// are equal or either member does not exist.
void MergeMemberRows(db::Transaction &tr, int keepId, int mergeId, bool hardDelete);

// The merge as one action: every step in one transaction, committed once;
// then the kept member's statistics are rebuilt (when the program's
// statistics module exists; Progress shows the rebuild). On a failure
// nothing is changed and the failure is thrown as MergeMemberRows throws it
// (the window shows it as the error "in merging member data").
void MergeMembers(db::Connection &conn, int keepId, int mergeId, bool hardDelete, WaitProgress *progress = nullptr);

// Merges one pair after another, each as MergeMembers does (one action per
// pair, the statistics rebuilt after each), with the statements kept
// prepared from one pair to the next: a run over many pairs (the repair of
// members sharing an online id) prepares each statement once.
class MemberMerger
{
public:
    explicit MemberMerger(db::Connection &conn);
    ~MemberMerger();
    MemberMerger(const MemberMerger &) = delete;
    MemberMerger &operator=(const MemberMerger &) = delete;

    void merge(int keepId, int mergeId, bool hardDelete, WaitProgress *progress = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// One MERGEDMEMBERS row: the online ids (null where a member has none, that
// is null or not above 0) and the two member ids. In the caller's transaction.
void RecordMergedMembers(db::Transaction &tr, int keepId, int mergeId);

} // namespace pennant::members

namespace pennant::members {

// The pick list of the merge's primary member: the two members (:First,
// :Second) with their id, names, date of birth, sex and telephone.
QString MergePrimaryMemberSql();

} // namespace pennant::members
