/*
 * Runs the team export with real windows behind its two callbacks: a wait window that is already
 * showing when handed over, and a message editor opened on a freshly allocated id.
 */
#include "competitions/forms/CourtwiseExportWindows.h"

#include "competitions/CourtwiseExport.h"
#include "core/ErrorBox.h"
#include "core/KeyAllocation.h"
#include "mail/forms/MessageEditorForm.h"
#include "shell/forms/WaitForm.h"

#include <QPointer>

#include <memory>

namespace pennant::competitions {

void ExportCourtwiseTeamsShown(db::Connection &conn, int matchId, int compId, QWidget *parent)
{
    // Becomes null if the parent is destroyed during the export, so the windows then open without
    // one.
    const QPointer<QWidget> owner(parent);
    CourtwiseWindows windows;
    windows.waitWindow = [owner] {
        auto wait = std::make_unique<TWaitForm>(owner.data());
        wait->showNow();
        return std::unique_ptr<WaitProgress>(std::move(wait));
    };
    windows.mailEditor = [owner](const QString &to, const QString &cc, const QString &subject,
                                 const QString &attachment) {
        QVariant id;
        // Without an id there is nothing to open the editor on, so a failure ends here.
        if (!RunCommand([&] { id = NextTableID(QStringLiteral("Messages"), true); }))
            return;
        mail::TMessageEditorForm editor(owner.data());
        editor.OpenFormWith(id.toInt(), to, cc, QString(), subject, QString(), attachment, false, QString(),
                            QStringLiteral("MailBox"));
        editor.exec();
    };
    ExportCourtwiseTeams(conn, matchId, compId, windows);
}

} // namespace pennant::competitions
