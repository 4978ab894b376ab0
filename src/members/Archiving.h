#pragma once
// Archiving moves records out of the everyday lists without deleting them: an
// archived record keeps its data and links and gets RecStatus 0; unarchiving
// gives it 1 again. Members (singly or as a list), clubs and the members of a
// club, tribunal records, and competitions with their tribunal rows and
// registrations.
//
// Every routine is one transaction: it commits all of its statements or, on a
// database failure, rolls them all back and raises the failure as a refusal
// in the words of the update error (UpdateErrorText), for the window's
// command to show. Id lists are texts with one id per line; lines that are not whole
// numbers are skipped, and a list without a usable id changes nothing and
// says so.

#include "core/TextHelpers.h"

#include <QList>
#include <QString>

namespace pennant {

class WaitProgress;

namespace db {
class Connection;
class Transaction;
}

// The whole numbers of the list's lines, in order; other lines skipped, and
// with SkipZero lines whose value is 0 too.
QList<int> ParseIdList(const QString &idList, bool skipZero = false);

// Members --------------------------------------------------------------------------

// Archives one member (IDList empty) or every member of IDList: their PLAYRAW
// rows get RecStatus 0 and every registration of theirs (REGPLAY) becomes
// inactive, together. Flag is not used. True when done, false when the list
// held no id (said so).
[[nodiscard]] bool ArchiveMember(db::Connection &conn, int playerId, bool flag, const QString &idList);
// The reverse: RecStatus 1, and UploadtoWeb 'T' where it is null.
// Registrations are not touched.
[[nodiscard]] bool UnarchiveMember(db::Connection &conn, int playerId, bool flag, const QString &idList);
// The same for one member in the caller's transaction; failures thrown.
void ArchiveMember(db::Transaction &tr, int playerId);
void UnarchiveMember(db::Transaction &tr, int playerId);
// The same for several members, each statement prepared once.
void ArchiveMemberList(db::Transaction &tr, const QList<int> &playerIds);
void UnarchiveMemberList(db::Transaction &tr, const QList<int> &playerIds);

// Clubs ----------------------------------------------------------------------------

void ArchiveClub(db::Connection &conn, int clubId);
// The same in the caller's transaction; failures thrown.
void ArchiveClub(db::Transaction &tr, int clubId);
void UnarchiveClub(db::Connection &conn, int clubId);

// Archives the current members linked to the club (by a MEMBERCLUBS row of any
// status) as ArchiveMember does, set-wise in one transaction, under the wait
// window ("Archiving players, please wait"). Returns the members archived.
int ArchiveClubMembers(db::Connection &conn, int clubId, WaitProgress *progress = nullptr);
// The same in the caller's transaction; failures thrown (nothing shown).
int ArchiveClubMembers(db::Transaction &tr, int clubId, WaitProgress *progress = nullptr);
// Unarchives the archived members whose link to the club is not deleted
// ("Unarchiving players, please wait"), as UnarchiveMember does.
int UnarchiveClubMembers(db::Connection &conn, int clubId, WaitProgress *progress = nullptr);

// Tribunal records -------------------------------------------------------------------

// RecStatus 0 (1), in the caller's transaction (failures thrown); over a
// connection an action of its own that gives false, without a message, when
// the statement failed (the caller says so). Note is not used.
void ArchiveTribunalRecord(db::Transaction &tr, int tribunalId);
void UnarchiveTribunalRecord(db::Transaction &tr, int tribunalId);
[[nodiscard]] bool ArchiveTribunalRecord(db::Connection &conn, int tribunalId, const QString &note = {});
[[nodiscard]] bool UnarchiveTribunalRecord(db::Connection &conn, int tribunalId, const QString &note = {});

// Competitions ----------------------------------------------------------------------------

// Archives one competition (IDList empty) or every competition of IDList
// (lines whose value is 0 skipped): the COMP rows and the competitions'
// current tribunal rows get RecStatus 0, together. Registrations, matches and
// ladders keep theirs. Flag is not used. True when done.
[[nodiscard]] bool ArchiveCompetition(db::Connection &conn, int compId, const QString &idList, bool flag,
                        WaitProgress *progress = nullptr);
// The reverse: the COMP rows, the competitions' archived tribunal rows and
// archived registrations get RecStatus 1, together. Deleted (-1) tribunal
// rows and registrations stay deleted.
bool UnarchiveCompetition(db::Connection &conn, int compId, const QString &idList,
                          WaitProgress *progress = nullptr);

// The competition archiver that ArchiveCompetitionList calls.
class MemberCompetitionArchiver : public CompetitionArchiver {
public:
    // Progress: the wait window the caller shows (none: silent).
    explicit MemberCompetitionArchiver(db::Connection &conn, WaitProgress *progress = nullptr)
        : conn_(conn), progress_(progress)
    {
    }
    [[nodiscard]] bool ArchiveCompetition(int compID, const QString &ids, bool flag) override;
    bool UnarchiveCompetition(int compID, const QString &ids) override;

private:
    db::Connection &conn_;
    WaitProgress *progress_ = nullptr;
};

} // namespace pennant
