#pragma once
// "Message Editor": composes one e-mail kept as a MAILBOX row and sends it
// through the program's SMTP client ("Internal") or the desktop's mail
// program ("Outlook"). The work is MessageEditor's (mail/MessageEditor.h);
// the window binds the row's fields to its editors and shows the outcome.
//
//     TMessageEditorForm f(parent);
//     f.OpenFormWith(id, to, cc, further, subject, body, attachments, receipt, sender, "MailBox");
//     int result = f.exec();   // 1 (Ok) after a sending attempt, 6 (Yes) saved, 2 (Cancel) nothing kept

#include "mail/MessageEditor.h"

#include "platform/ui/Form.h"

#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;

namespace pennant::ui {
class FieldBindings;
}

namespace pennant::mail {

class TMessageEditorForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TMessageEditorForm(QWidget *parent = nullptr);
    ~TMessageEditorForm() override;

    void OpenFormWith(int messageId, const QString &to, const QString &cc, const QString &further,
                      const QString &subject, const QString &body, const QString &attachments, bool returnReceipt,
                      const QString &senderAddress, const QString &storeName = QStringLiteral("MailBox"));
    void LoadSettings() { m_editor->LoadSettings(); }
    QString GetAttachments() const { return m_editor->GetAttachments(); }

    MessageEditor &editor() { return *m_editor; }
    ui::FieldBindings *fields() const { return m_fields; }
    // The editor of a field ("TOADD", "CC", "BCC", "SUBJECT", "BODY", "PRIORITY", "RETREC").
    QWidget *fieldEditor(const QString &field) const;

    QPushButton *SendBtn = nullptr, *CancelBtn = nullptr, *SetupBtn = nullptr, *HelpBtn = nullptr;
    QPushButton *AttachBtn = nullptr, *RemoveBtn = nullptr;
    QRadioButton *RouteInternal = nullptr, *RouteOutlook = nullptr;
    QListWidget *AttachmentList = nullptr;
    QLabel *OnlineCaption = nullptr, *OnlineStatus = nullptr, *MessageCaption = nullptr, *MessageStatus = nullptr;
    QTimer *OnlineTimer = nullptr;

public slots:
    void SendClick();
    void CancelClick();
    void SetupClick();
    void AttachClick();
    void RemoveClick();
    void RouteClick(int route);
    void OnlineTimerTimer();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void apply(const EditorOutcome &outcome);
    void showAttachments();
    bool submitFields();

    std::unique_ptr<MessageEditor> m_editor;
    ui::FieldBindings *m_fields = nullptr;
    QWidget *m_fieldHost = nullptr;
    bool m_shownOnce = false;
};

} // namespace pennant::mail
