#pragma once
// What the report windows have opened or done for them by the subsystems above
// them (the message editor and the address book of mail, the add-member
// wizard), with what the report routines below them need
// (ReportRunOuterWindows): one interface, implemented and installed once by
// the composition, as the report windows are made in many places.

#include "reports/ReportRunOuterWindows.h"

#include <QDate>
#include <QString>

class QWidget;

namespace pennant {

struct ReportOuterWindows : ReportRunOuterWindows
{
    virtual ~ReportOuterWindows() = default;
    // The message editor, modal over Owner, on the new message MessageId to
    // To with Subject, Text and the file Attachment (none when empty), kept in
    // the mail box.
    virtual void editNewMessage(QWidget *owner, int messageId, const QString &to, const QString &subject,
                                const QString &text, const QString &attachment) = 0;
    // The e-mail address of a stored entity of EntityKind; empty when none.
    virtual QString entityEmailAddress(int entityId, int entityKind) = 0;
    // Zips the files matching FileMask into a new archive ZipName (removing one
    // before it); false when the old one could not be removed. Errors while
    // zipping raise EPYCException.
    [[nodiscard]] virtual bool zipAttachmentFiles(const QString &fileMask, const QString &zipName) = 0;
    // The add-member wizard: the new member's id, 0 or less when none was added.
    virtual int addMemberWithWizard() = 0;
    // The date dialog titled Caption on the date of DateText (dd/mm/yyyy;
    // today when it is none): the chosen date; cancelled, DateText's date or
    // an invalid date.
    virtual QDate pickDate(const QString &dateText, const QString &caption) = 0;
};

// Installs the one the report windows and routines use (nullptr: none);
// returns the one before.
ReportOuterWindows *InstallReportOuterWindows(ReportOuterWindows *windows);
// The installed one; none installed is a fault of the program's composition
// (std::logic_error).
ReportOuterWindows &ReportOuter();

} // namespace pennant
