/*
 * Lets the user complete a prepared support message and sends it over SMTP or hands it to the
 * desktop mail program. The package fills the boxes at construction, and message() reads them back
 * whenever the files are listed or the mail goes out. A timer starts connection tests on a worker
 * thread, whose answers arrive in the status bar. An SMTP transfer runs on the window's own thread
 * and keeps the window alive by processing events from its callbacks. Cancel can therefore run in
 * the middle of a transfer, and m_sending and m_cancelled coordinate the two.
 */
#include "maintenance/forms/SupportMessageEditor.h"

#include "core/ErrorBox.h"
#include "core/WorkstationSettings.h"
#include "mail/MailTransports.h"
#include "mail/MessageEditor.h"
#include "mail/WorkstationSetup.h"
#include "mail/forms/WorkstationSetupForm.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace pennant::maintenance {

using ui::Button;
using ui::Icon;
using ui::dialogs;

// Builds the controls and fills them from the package. The file list and the choice of mail client
// wait for the first showing, and the connection timer is started there too.
TSupportMessageEditor::TSupportMessageEditor(const SupportPackage &package, const SupportEditorOptions &options,
                                             QWidget *parent)
    : Form(parent), DataFile(package.zipName), InfoFile(package.infoFile), m_options(options),
      m_addedFiles(package.files)
{
    setObjectName(QStringLiteral("SupportMessageEditor"));
    setWindowTitle(options.windowTitle);
    auto *outer = new QVBoxLayout(this);

    auto *head = new QFormLayout;
    ToEdit = new QLineEdit(options.supportAddress, this);
    ToEdit->setObjectName(QStringLiteral("ToEdit"));
    SubjectEdit = new QLineEdit(package.subject, this);
    SubjectEdit->setObjectName(QStringLiteral("SubjectEdit"));
    EmailEdit = new QLineEdit(package.senderAddress, this);
    EmailEdit->setObjectName(QStringLiteral("EmailEdit"));
    PriorityBox = new QComboBox(this);
    PriorityBox->setObjectName(QStringLiteral("PriorityBox"));
    PriorityBox->addItems(mail::PriorityItems());
    // The enum value serves as the item index, and message() passes the index on as the priority,
    // so PriorityItems() must keep the order of net::MailPriority.
    PriorityBox->setCurrentIndex(int(net::MailPriority::Normal));
    ReturnReceiptCheck = new QCheckBox(QStringLiteral("Return &Receipt"), this);
    ReturnReceiptCheck->setObjectName(QStringLiteral("ReturnReceiptCheck"));
    auto *priorityRow = new QHBoxLayout;
    priorityRow->addWidget(PriorityBox);
    priorityRow->addSpacing(16);
    priorityRow->addWidget(ReturnReceiptCheck);
    priorityRow->addStretch(1);
    head->addRow(QStringLiteral("&To:"), ToEdit);
    head->addRow(QStringLiteral("&Subject:"), SubjectEdit);
    head->addRow(QStringLiteral("Email:"), EmailEdit);
    auto *priorityLabel = new QLabel(QStringLiteral("&Priority:"), this);
    // The buddy is set by hand because the row's field is a layout, for which QFormLayout cannot
    // choose a widget to receive the Alt+P shortcut.
    priorityLabel->setBuddy(PriorityBox);
    head->addRow(priorityLabel, priorityRow);
    outer->addLayout(head);

    auto *prompt = new QLabel(QStringLiteral("Please type a description of your problem below and click the Send Button "
                                             "once you are online:"),
                              this);
    prompt->setWordWrap(true);
    outer->addWidget(prompt);
    DescriptionMemo = new QPlainTextEdit(package.description, this);
    DescriptionMemo->setObjectName(QStringLiteral("DescriptionMemo"));
    DescriptionMemo->setMinimumHeight(140);
    prompt->setBuddy(DescriptionMemo);
    outer->addWidget(DescriptionMemo, 2);

    auto *filesRow = new QHBoxLayout;
    FilesList = new QTreeWidget(this);
    FilesList->setObjectName(QStringLiteral("FilesList"));
    FilesList->setHeaderLabels({QStringLiteral("Filename/ContentType")});
    FilesList->setRootIsDecorated(false);
    FilesList->setMinimumHeight(90);
    AttachmentButton = new QPushButton(QStringLiteral("Attachment"), this);
    AttachmentButton->setObjectName(QStringLiteral("AttachmentButton"));
    AttachmentButton->setToolTip(QStringLiteral("Add a file to the message"));
    auto *fileButtons = new QVBoxLayout;
    fileButtons->addWidget(AttachmentButton);
    fileButtons->addStretch(1);
    filesRow->addWidget(FilesList, 1);
    filesRow->addLayout(fileButtons);
    outer->addLayout(filesRow, 1);

    auto *groups = new QHBoxLayout;
    MailClientGroup = new QGroupBox(QStringLiteral("Server Type"), this);
    MailClientGroup->setObjectName(QStringLiteral("MailClientGroup"));
    auto *clients = new QVBoxLayout(MailClientGroup);
    OwnClientButton = new QRadioButton(QStringLiteral("Data Manager"), MailClientGroup);
    OwnClientButton->setObjectName(QStringLiteral("OwnClientButton"));
    DesktopClientButton = new QRadioButton(QStringLiteral("Outlook"), MailClientGroup);
    DesktopClientButton->setObjectName(QStringLiteral("DesktopClientButton"));
    OwnClientButton->setChecked(true);
    clients->addWidget(OwnClientButton);
    clients->addWidget(DesktopClientButton);
    auto *server = new QGroupBox(QStringLiteral("Mail Server Details"), this);
    auto *serverRow = new QVBoxLayout(server);
    SetupButton = new QPushButton(QStringLiteral("Setup"), server);
    SetupButton->setObjectName(QStringLiteral("SetupButton"));
    serverRow->addWidget(SetupButton);
    serverRow->addStretch(1);
    groups->addWidget(MailClientGroup);
    groups->addWidget(server);
    groups->addStretch(1);
    outer->addLayout(groups);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    SendButton = new QPushButton(QStringLiteral("Send"), this);
    SendButton->setObjectName(QStringLiteral("SendButton"));
    // QDialog makes its push buttons auto-default, so without this Enter in one of the line edits
    // could press Send.
    SendButton->setAutoDefault(false);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    buttons->addWidget(SendButton);
    buttons->addWidget(CancelButton);
    outer->addLayout(buttons);

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    StatePanel = new QLabel(QStringLiteral("Status:"), StatusBar);
    StatePanel->setObjectName(QStringLiteral("StatePanel"));
    StatePanel->setMinimumWidth(140);
    ProgressPanel = new QLabel(StatusBar);
    ProgressPanel->setObjectName(QStringLiteral("ProgressPanel"));
    StatusBar->addWidget(StatePanel);
    StatusBar->addWidget(ProgressPanel, 1);
    StatusBar->addWidget(new QLabel(StatusBar));
    outer->addWidget(StatusBar);

    ConnectionTimer = new QTimer(this);
    ConnectionTimer->setObjectName(QStringLiteral("ConnectionTimer"));
    ConnectionTimer->setInterval(1000);

    connect(SendButton, &QPushButton::clicked, this, &TSupportMessageEditor::SendClick);
    connect(CancelButton, &QPushButton::clicked, this, &TSupportMessageEditor::CancelClick);
    connect(AttachmentButton, &QPushButton::clicked, this, &TSupportMessageEditor::AttachmentClick);
    connect(SetupButton, &QPushButton::clicked, this, &TSupportMessageEditor::SetupClick);
    connect(ConnectionTimer, &QTimer::timeout, this, &TSupportMessageEditor::ConnectionTimerTimer);
    // Runs on the window's thread when a connection test ends. The result is the online flag with
    // a pair of texts: for (true, (kind, detail)) the state panel shows "Online : kind" and the
    // progress panel shows the detail.
    connect(&m_probe, &QFutureWatcherBase::finished, this, [this] {
        const auto [online, texts] = m_probe.result();
        StatePanel->setText(online ? QStringLiteral("Online") + QStringLiteral(" : ") + texts.first
                                   : QStringLiteral("Offline"));
        // During a transfer the progress panel belongs to sendBySmtp, and a test result must not
        // overwrite the byte count.
        if (!m_sending)
            ProgressPanel->setText(online ? texts.second : QString());
    });
    resize(620, 600);
}

void TSupportMessageEditor::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // Show events come again whenever the window is shown anew; the set-up below runs once, so it
    // does not reset the user's choice of mail client.
    if (m_shown)
        return;
    m_shown = true;
    // "Outlook" only when there is a desktop mail program to hand the message to.
    const bool desktop = mail::OutlookInstalled();
    // Hiding the group also settles the route, as route() ignores the radio buttons while the
    // group is not visible.
    MailClientGroup->setVisible(desktop);
    (desktop && LastChoices().LastMailClient == 1 ? DesktopClientButton : OwnClientButton)->setChecked(true);
    fillFiles();
    DescriptionMemo->setFocus();
    DescriptionMemo->moveCursor(QTextCursor::End); // after a text given to begin with
    m_sending = false;
    (void)mail::IsOnline(); // the system's network information, loaded here, on the window's thread
    ConnectionTimer->start();
}

// Returns 1 for the desktop mail program and 0 for the program's own SMTP client, the same numbers
// that are saved as LastMailClient. isVisible() is also false while the window itself is hidden,
// so the answer holds only while it is on screen.
int TSupportMessageEditor::route() const
{
    return MailClientGroup->isVisible() && DesktopClientButton->isChecked() ? 1 : 0;
}

// Takes a fresh snapshot of the controls at each call, so edits made up to that moment are
// included. The sender's name has no box in the window and comes from the installation.
SupportRequest TSupportMessageEditor::message() const
{
    SupportRequest m;
    m.to = ToEdit->text();
    m.senderAddress = EmailEdit->text();
    m.senderName = InstalledOrganisationName();
    m.subject = SubjectEdit->text();
    m.description = DescriptionMemo->toPlainText();
    m.priority = PriorityBox->currentIndex();
    m.returnReceipt = ReturnReceiptCheck->isChecked();
    m.dataFile = DataFile;
    m.infoFile = InfoFile;
    m.addedFiles = m_addedFiles;
    return m;
}

void TSupportMessageEditor::fillFiles()
{
    FilesList->clear();
    // The list is derived from the same request that is sent, so it follows what
    // SupportAttachments picks from the data, info and added files. Only the file name is shown:
    // "folder/data.zip" appears as "data.zip".
    for (const QString &path : SupportAttachments(message()))
        new QTreeWidgetItem(FilesList, {QFileInfo(path).fileName()});
}

void TSupportMessageEditor::ConnectionTimerTimer()
{
    if (m_probe.isRunning())
        return; // the last test has not answered yet
    // Copied into the task, because the worker thread must not read the form's members and may
    // still be running when the window is gone.
    const QString host = m_options.webHost;
    m_probe.setFuture(QtConcurrent::run([host] {
        QString kind, detail;
        const bool online = mail::CheckInternetConnection(&kind, &detail, host);
        return qMakePair(online, qMakePair(kind, detail));
    }));
}

// Checks the input in order, and each refusal leaves the window open. The description is needed
// for both routes, while the online check and the sender address apply only to the SMTP route.
void TSupportMessageEditor::SendClick()
{
    if (m_sending)
        return;
    if (DescriptionMemo->toPlainText().trimmed().isEmpty()) {
        dialogs().message(QStringLiteral("Please type a description of your problem before sending the message."),
                          Icon::Warning);
        DescriptionMemo->setFocus();
        return;
    }
    const int chosen = route();
    // Being offline is accepted when automatic dialling is forced, as the connection may then be
    // made by the sending itself.
    if (chosen == 0 && !mail::IsOnline() && !mail::ForceAutodial()) {
        dialogs().message(QStringLiteral("Please make sure that you are online before trying to send the message"));
        return;
    }
    // Saved before the sending, so the choice is remembered for the next opening even if the
    // transfer fails or is cancelled.
    mail::SaveLastMailClient(chosen);
    if (chosen == 1) {
        if (RunCommand([this] { HandSupportMailToDesktop(message()); }))
            dialogs().message(QStringLiteral("The message has been placed in your Outlook Outbox. Depending on your "
                                             "settings, you may need to start Outlook to send it."),
                              Icon::Information);
        accept();
        return;
    }
    // Comes after the desktop branch has returned, so an empty Email box does not stop a message
    // handed to Outlook.
    if (EmailEdit->text().trimmed().isEmpty()) {
        dialogs().message(QStringLiteral("Please type your e-mail address in the Email box before sending the "
                                         "message."),
                          Icon::Warning);
        EmailEdit->setFocus();
        return;
    }
    sendBySmtp();
}

// SendSupportMail returns only when the transfer has ended, so all repainting and clicks in
// between depend on the two callbacks processing events. The first reports the bytes sent, and the
// second tells the client whether to stop.
void TSupportMessageEditor::sendBySmtp()
{
    m_sending = true;
    m_cancelled = false;
    // Events are processed during the transfer, so a second click on Send could otherwise arrive;
    // the m_sending test in SendClick guards against the same re-entry.
    SendButton->setEnabled(false);
    ui::WaitCursor hourglass;
    ProgressPanel->setText(QStringLiteral("Connecting..."));
    const SupportSendOutcome outcome = SendSupportMail(
        mail::SmtpServerFromSettings(), message(),
        [this](qint64 sent, qint64) {
            // CancelClick clears m_sending, so a late progress report neither changes the panel
            // nor processes further events.
            if (!m_sending)
                return;
            ProgressPanel->setText(QStringLiteral("Data Transferred") + QStringLiteral(": ") + QString::number(sent));
            QCoreApplication::processEvents(); // the window repaints; Cancel may be clicked
        },
        [this] {
            // Handles a waiting click on Cancel before the flag is read, so that the cancellation
            // takes effect at this very poll.
            QCoreApplication::processEvents();
            return m_cancelled;
        });
    // The normal cursor has to be back before a message box opens below.
    hourglass.restore();
    SendButton->setEnabled(true);
    if (m_cancelled)
        return; // Cancel has said so and closed the window
    // Cleared only after the cancel test. From here the connection test may write to the progress
    // panel again.
    m_sending = false;
    if (!outcome.sent) {
        ProgressPanel->clear();
        // The window stays open with its text and Send enabled, so the user can try again.
        ShowErrorMessage(outcome.error, outcome.place);
        return;
    }
    ProgressPanel->setText(QStringLiteral("Message appears to have been successfully sent"));
    dialogs().message(m_options.sentText.arg(m_options.applicationTitle), Icon::Information);
    accept();
}

// Serves both the idle window and a running transfer, in which case it is called from inside the
// event processing of sendBySmtp. Answering anything but Yes changes nothing, and the transfer
// goes on.
void TSupportMessageEditor::CancelClick()
{
    if (dialogs().ask(QStringLiteral("Are you sure you wish to cancel the email?"), Button::Yes | Button::No,
                      Icon::Question) != Button::Yes)
        return;
    if (m_sending) {
        m_sending = false;
        m_cancelled = true; // the client drops the connection at its next step
    }
    // The path of the data file takes the place marker in the text, written with the platform's
    // separators.
    dialogs().message(m_options.cancelledText.arg(QDir::toNativeSeparators(DataFile)), Icon::Information);
    ConnectionTimer->stop();
    // The base class is called directly, because this class's reject() leads back here and would
    // ask again. During a transfer the dialog is hidden now, but exec() returns only after
    // sendBySmtp has unwound, so the form outlives the callbacks that use it.
    Form::reject();
}

// QDialog also calls reject() for Escape, so that key gets the same question and the same stopping
// of a transfer as the Cancel button.
void TSupportMessageEditor::reject()
{
    CancelClick();
}

void TSupportMessageEditor::AttachmentClick()
{
    const QString file = dialogs().openFileName(QStringLiteral("Attachment"));
    // An empty name means that no file was chosen.
    if (file.isEmpty())
        return;
    m_addedFiles << file;
    // Rebuilds the whole list, since SupportAttachments decides what is listed.
    fillFiles();
}

void TSupportMessageEditor::SetupClick()
{
    // The server is read from the settings at each Send; a sender address
    // given there fills an empty Email box. The e-mail page is not run as its
    // command: an error report goes out before anyone signs in, and whoever
    // is signed in, so its mail settings ask no right.
    if (mail::OpenWorkstationSetup(this, mail::EmailPage, QStringLiteral("Workstation Configuration - Email Setup"))
        && EmailEdit->text().trimmed().isEmpty())
        EmailEdit->setText(MachineSenderAddress());
}

// Returns true when the window closed through accept() and false after a cancel. The editor lives
// on the stack, so its boxes and added files are gone once this returns.
bool OpenSupportMessageEditor(const SupportPackage &package, const SupportEditorOptions &options, QWidget *parent)
{
    TSupportMessageEditor editor(package, options, parent);
    return editor.exec() == QDialog::Accepted;
}

} // namespace pennant::maintenance
