/*
 * Builds the SQL and the question texts for the mailbox and changes its rows by message id.
 * DeleteMessages and ArchiveMessages run inside the transaction they are given and neither commit
 * nor roll back, so the caller decides whether the whole selection takes effect.
 */
#include "mail/MailBox.h"

#include "core/WaitProgress.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace pennant::mail {

QString MailboxFolderSql(bool archived)
{
    return QStringLiteral("Select * from MailBox\nwhere MessageType=:mType\n") +
           (archived ? QStringLiteral("and Recstatus=0") : QStringLiteral("and Recstatus=1")) +
           QStringLiteral("\nOrder by MessageID DESC");
}

QString DeleteMessagesQuestion(int count)
{
    return QStringLiteral("Are you sure you wish to delete the %1 selected message(s)?").arg(count);
}

// With archive false and a count of 3 the text asks to "unarchive the 3 selected message(s)".
QString ArchiveMessagesQuestion(bool archive, int count)
{
    return QStringLiteral("Are you sure you wish to %1 the %2 selected message(s)?")
        .arg(archive ? QStringLiteral("archive") : QStringLiteral("unarchive"))
        .arg(count);
}

int DeleteMessages(db::Transaction &tr, const QList<int> &ids)
{
    // One query serves all ids, with parameter 0 bound anew before each run. An id without a row
    // adds 0, so the result can be smaller than the list.
    db::Query del(tr, QStringLiteral("Delete from MailBox where MessageID=:MID"));
    int deleted = 0;
    for (int id : ids) {
        del.setParam(0, id);
        deleted += int(del.execute());
    }
    return deleted;
}

int ArchiveMessages(db::Transaction &tr, const QList<int> &ids, bool archive, WaitProgress *progress)
{
    if (progress) {
        progress->setLine(0, archive ? QStringLiteral("Archiving messages... Please wait")
                                     : QStringLiteral("Unarchiving messages... Please wait"));
        progress->setRange(int(ids.size()));
    }
    db::Query upd(tr, archive ? QStringLiteral("Update Mailbox Set Recstatus=0 where MessageID=:MID")
                              : QStringLiteral("Update MailBox Set Recstatus=1 where MessageID=:MID"));
    int changed = 0;
    for (int i = 0; i < ids.size(); ++i) {
        if (progress) {
            // Pending events are handled once per message, which keeps the wait window painted
            // during a long run.
            progress->processEvents();
            progress->setLine(1, QStringLiteral("%1 of %2").arg(i + 1).arg(ids.size()));
            progress->setPosition(i + 1);
        }
        upd.setParam(0, ids.at(i));
        changed += int(upd.execute());
    }
    return changed;
}

} // namespace pennant::mail
