#pragma once
// The mailbox's folders and moves, without windows. MAILBOX rows are filed by
// the message editor: MESSAGETYPE 'O' Outbox, 'S' Sent Items, 'D' Drafts;
// RECSTATUS 1 a current message, 0 an archived one.
//
// Deleting, archiving and unarchiving the selected messages are one action
// each: the caller's transaction takes every id or, when one fails, none.

#include <QList>
#include <QString>

namespace pennant {
class WaitProgress;
}

namespace pennant::db {
class Transaction;
}

namespace pennant::mail {

// The messages of a folder (:mType the folder letter), current or archived,
// newest first.
QString MailboxFolderSql(bool archived);

// "Are you sure you wish to delete the %s selected message(s)?"
QString DeleteMessagesQuestion(int count);
// "Are you sure you wish to archive (unarchive) the %s selected message(s)?"
QString ArchiveMessagesQuestion(bool archive, int count);

// Deletes the messages; returns the rows deleted.
int DeleteMessages(db::Transaction &tr, const QList<int> &ids);
// Archive true: the messages become archived (RECSTATUS 0), else current (1).
// The progress shows "Archiving messages... Please wait" ("Unarchiving ...")
// and "<n> of <count>". Returns the rows changed.
int ArchiveMessages(db::Transaction &tr, const QList<int> &ids, bool archive, WaitProgress *progress = nullptr);

} // namespace pennant::mail
