#pragma once
// The support message: for "Zip and Email" with the zipped database and the
// system information attached, for an error report with the report and its
// files (the captions and texts come with the options). The user describes the problem, may add files
// and sends it through the program's own SMTP client ("Data Manager") or
// hands it to the desktop's mail program ("Outlook", shown only when one is
// there). The connection state shows in the status bar once a second. The
// work is in SupportMail.h.

#include "maintenance/BackupCommands.h"
#include "maintenance/SupportMail.h"

#include "platform/ui/Form.h"

#include <QFutureWatcher>
#include <QPair>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimer;
class QTreeWidget;

namespace pennant::maintenance {

struct SupportEditorOptions
{
    QString applicationTitle = QStringLiteral("Pennantry");
    QString supportAddress = SupportEmailOptions().supportAddress;
    // The host the connection state is tested against once a second.
    QString webHost = QStringLiteral("www.kestrelby.com");
    // The window's caption, what it says once the message went out (%1: the
    // application title) and when it is cancelled (%1: the first file).
    QString windowTitle = QStringLiteral("Zip and Email");
    QString sentText = QStringLiteral("A backup copy of your %1 data has been created and emailed to Kestrelby.");
    QString cancelledText =
        QStringLiteral("Your current data has been backed up to %1 and the support email has been cancelled.");
};

class TSupportMessageEditor : public ui::Form
{
    Q_OBJECT
public:
    TSupportMessageEditor(const SupportPackage &package, const SupportEditorOptions &options, QWidget *parent = nullptr);

    QString DataFile;  // the zipped database: attached first, named when cancelled
    QString InfoFile;  // "Info.txt"

    QPlainTextEdit *DescriptionMemo = nullptr;
    QComboBox *PriorityBox = nullptr;
    QLineEdit *SubjectEdit = nullptr;
    QLineEdit *EmailEdit = nullptr;
    QLineEdit *ToEdit = nullptr;
    QCheckBox *ReturnReceiptCheck = nullptr;
    QTreeWidget *FilesList = nullptr;
    QPushButton *AttachmentButton = nullptr;
    QGroupBox *MailClientGroup = nullptr; // "Server Type"
    QRadioButton *OwnClientButton = nullptr;
    QRadioButton *DesktopClientButton = nullptr;
    QPushButton *SetupButton = nullptr;
    QPushButton *SendButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *StatePanel = nullptr;    // "Status:", "Offline", "Online : LAN"
    QLabel *ProgressPanel = nullptr; // the ping, then the sending progress
    QTimer *ConnectionTimer = nullptr;

    // The message as the window holds it now.
    SupportRequest message() const;
    bool isSending() const { return m_sending; }

public slots:
    void SendClick();
    void CancelClick();
    void AttachmentClick();
    void SetupClick();
    void ConnectionTimerTimer();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override; // Escape is Cancel

private:
    void fillFiles();
    void sendBySmtp();
    int route() const;

    SupportEditorOptions m_options;
    QStringList m_addedFiles;
    bool m_sending = false;
    bool m_cancelled = false;
    bool m_shown = false;
    QFutureWatcher<QPair<bool, QPair<QString, QString>>> m_probe;
};

// Opens the window on the package, modally. True when the message was sent
// or handed to the desktop's mail program.
bool OpenSupportMessageEditor(const SupportPackage &package, const SupportEditorOptions &options,
                              QWidget *parent = nullptr);

} // namespace pennant::maintenance
