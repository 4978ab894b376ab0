/*
 * Shows one message for editing and leaves the work to a MessageEditor. OpenFormWith has to run
 * before the window is used, as it opens the message and then builds the field editors over the
 * editor's data set. Sending and cancelling first move what was typed into that data set, then
 * call the editor inside RunCommand, and apply turns the returned EditorOutcome into an error box,
 * a focus change or the closing of the window. In the other direction the editor reaches the
 * window through callbacks set in the constructor.
 */
#include "mail/forms/MessageEditorForm.h"

#include "mail/forms/WorkstationSetupForm.h"

#include "core/ErrorBox.h"
#include "core/MaindataModule.h"
#include "core/WorkstationSettings.h"
#include "mail/MailTransports.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/FieldBindings.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace pennant::mail {

namespace {

// A command's refusal or failure is shown; a database failure names the work.
const CommandFailures Failures{.where = QStringLiteral("updating message information"),
                               .shows = CommandShows::Everything};

} // namespace

// Builds the fixed widgets and connects the editor's callbacks. The field editors are missing
// until OpenFormWith, which creates them over the data set of the opened message.
TMessageEditorForm::TMessageEditorForm(QWidget *parent)
    : Form(parent), m_editor(std::make_unique<MessageEditor>(MaindataModule().MainFIBDatabase))
{
    setObjectName(QStringLiteral("MessageEditorForm"));
    setWindowTitle(QStringLiteral("Message Editor"));
    auto *root = new QVBoxLayout(this);

    auto *buttons = new QHBoxLayout;
    SendBtn = new QPushButton(QStringLiteral("Send"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    SetupBtn = new QPushButton(QStringLiteral("Setup"), this);
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    RouteInternal = new QRadioButton(QStringLiteral("Internal"), this);
    RouteOutlook = new QRadioButton(QStringLiteral("Outlook"), this);
    RouteInternal->setChecked(true);
    auto *routes = new QButtonGroup(this);
    // The button ids are the editor's own route values, so RouteClick can pass the id it receives
    // straight to setRoute.
    routes->addButton(RouteInternal, MessageEditor::Internal);
    routes->addButton(RouteOutlook, MessageEditor::Outlook);
    buttons->addWidget(SendBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(SetupBtn);
    buttons->addSpacing(12);
    buttons->addWidget(RouteInternal);
    buttons->addWidget(RouteOutlook);
    buttons->addStretch();
    buttons->addWidget(HelpBtn);
    root->addLayout(buttons);

    // An empty place in the layout, between the buttons and the attachments, that OpenFormWith
    // fills with the field panel.
    m_fieldHost = new QWidget(this);
    new QVBoxLayout(m_fieldHost);
    m_fieldHost->layout()->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_fieldHost, 1);

    auto *attachRow = new QHBoxLayout;
    AttachmentList = new QListWidget(this);
    AttachmentList->setObjectName(QStringLiteral("Filename/ContentType"));
    AttachmentList->setMaximumHeight(90);
    AttachBtn = new QPushButton(QStringLiteral("Attach..."), this);
    RemoveBtn = new QPushButton(QStringLiteral("Remove"), this);
    auto *attachButtons = new QVBoxLayout;
    attachButtons->addWidget(AttachBtn);
    attachButtons->addWidget(RemoveBtn);
    attachButtons->addStretch();
    attachRow->addWidget(AttachmentList, 1);
    attachRow->addLayout(attachButtons);
    root->addLayout(attachRow);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    OnlineCaption = new QLabel(QStringLiteral("Online Status:"), status);
    OnlineStatus = new QLabel(status);
    MessageCaption = new QLabel(QStringLiteral("Message Status:"), status);
    MessageStatus = new QLabel(status);
    status->addWidget(OnlineCaption);
    status->addWidget(OnlineStatus);
    status->addWidget(MessageCaption);
    status->addWidget(MessageStatus, 1);
    root->addWidget(status);

    OnlineTimer = new QTimer(this);
    OnlineTimer->setInterval(1000);

    connect(SendBtn, &QPushButton::clicked, this, &TMessageEditorForm::SendClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TMessageEditorForm::CancelClick);
    connect(SetupBtn, &QPushButton::clicked, this, &TMessageEditorForm::SetupClick);
    connect(HelpBtn, &QPushButton::clicked, this, &TMessageEditorForm::helpRequested);
    connect(AttachBtn, &QPushButton::clicked, this, &TMessageEditorForm::AttachClick);
    connect(RemoveBtn, &QPushButton::clicked, this, &TMessageEditorForm::RemoveClick);
    // idClicked comes from a user's click and not from setChecked, so showEvent and RouteClick can
    // set the radio buttons without starting RouteClick again.
    connect(routes, &QButtonGroup::idClicked, this, &TMessageEditorForm::RouteClick);
    connect(OnlineTimer, &QTimer::timeout, this, &TMessageEditorForm::OnlineTimerTimer);

    // The callbacks capture this; the window owns the editor, so they are not kept by an editor
    // that outlives the window.
    m_editor->openEmailSetup = [this] {
        return OpenWorkstationSetupAsCommand(this, EmailPage, QStringLiteral("Workstation Configuration - Email Setup"));
    };
    m_editor->onlineTimer = [this](bool running) {
        if (running)
            OnlineTimer->start();
        else
            OnlineTimer->stop();
    };
    // processEvents lets the label repaint before the work goes on; other waiting events are
    // handled inside this call too.
    m_editor->progress = [this](qint64 sent, qint64 total) {
        MessageStatus->setText(QStringLiteral("%1 of %2").arg(sent).arg(total));
        QCoreApplication::processEvents();
    };
    // The hourglass from busy until not busy, or until the window goes.
    m_editor->busyCursor = [hourglass = std::make_shared<std::optional<ui::WaitCursor>>()](bool busy) {
        // The cursor sits behind a shared_ptr because std::function needs a copyable callable. A
        // repeated busy replaces the cursor held instead of stacking a second one, and a reset
        // with none held does nothing.
        if (busy)
            hourglass->emplace();
        else
            hourglass->reset();
    };
}

// The bindings work on the data set they got from m_editor. Members are destroyed before the
// QWidget base deletes the child widgets, so the bindings are deleted here, while the editor still
// exists.
TMessageEditorForm::~TMessageEditorForm()
{
    delete m_fields;
    m_fields = nullptr;
}

// Can be called again for another message: the bindings are built on the first call and kept,
// while the attachment list is refilled each time.
void TMessageEditorForm::OpenFormWith(int messageId, const QString &to, const QString &cc, const QString &further,
                                      const QString &subject, const QString &body, const QString &attachments,
                                      bool returnReceipt, const QString &senderAddress, const QString &storeName)
{
    m_editor->OpenFormWith(messageId, to, cc, further, subject, body, attachments, returnReceipt, senderAddress,
                           storeName);
    if (!m_fields) {
        // The key of a priority is its position in PriorityItems, so a PRIORITY of 0 in the row
        // shows the first item, 1 the second.
        QList<std::pair<QVariant, QString>> priorities;
        for (int i = 0; i < PriorityItems().size(); ++i)
            priorities.append({i, PriorityItems().at(i)});
        m_fields = new ui::FieldBindings(m_editor->dataSet(),
                                         {{"TOADD", "To", ui::FieldKind::Text},
                                          {"CC", "CC", ui::FieldKind::Text},
                                          {"BCC", "BCC", ui::FieldKind::Text},
                                          {"SUBJECT", "Subject", ui::FieldKind::Text},
                                          {"PRIORITY", "Priority", ui::FieldKind::Lookup,
                                           ui::Lookup::fromPairs(priorities)},
                                          {"RETREC", "Return Receipt", ui::FieldKind::Check},
                                          {"BODY", "Message", ui::FieldKind::Text}},
                                         m_fieldHost);
        m_fieldHost->layout()->addWidget(m_fields->panel());
        registerDataSet(QStringLiteral("MailBoxDataSet"), m_editor->dataSet());
    }
    showAttachments();
}

QWidget *TMessageEditorForm::fieldEditor(const QString &field) const
{
    return m_fields ? m_fields->editor(field) : nullptr;
}

// Settings and the last used route are loaded at the first show; a later show event leaves the
// user's choices alone.
void TMessageEditorForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    RunCommand(Failures, [this] {
        m_editor->LoadSettings();
        // setRoute answers with the route really in force. If Outlook was remembered but Internal
        // comes back, the error is shown and the Internal button is checked.
        const int route = m_editor->setRoute(LastChoices().LastMailClient);
        if (LastChoices().LastMailClient == MessageEditor::Outlook && route != MessageEditor::Outlook)
            ui::dialogs().message(NoMailProgramText(), ui::Icon::Error);
        (route == MessageEditor::Outlook ? RouteOutlook : RouteInternal)->setChecked(true);
    });
    // Called once directly, as the timer's first tick comes a second later and the status would be
    // blank until then.
    OnlineTimerTimer();
    OnlineTimer->start();
}

void TMessageEditorForm::OnlineTimerTimer()
{
    OnlineStatus->setText(IsOnline() ? QStringLiteral("Online") : QStringLiteral("Offline"));
}

// Moves the widgets' contents into the data set. False means the caller must stop: either no
// message was opened, or a field was refused and the reason has been shown.
bool TMessageEditorForm::submitFields()
{
    if (!m_fields)
        return false;
    const QString problem = m_fields->submit();
    if (!problem.isEmpty()) {
        ui::dialogs().message(problem, ui::Icon::Error);
        return false;
    }
    return true;
}

// The error is shown before the switch, so the user has read it when the focus moves or the window
// closes.
void TMessageEditorForm::apply(const EditorOutcome &outcome)
{
    if (!outcome.error.isEmpty())
        ui::dialogs().message(outcome.error, ui::Icon::Error);
    switch (outcome.next) {
    case EditorOutcome::Next::StayOpen:
        break;
    case EditorOutcome::Next::FocusSubject:
        if (QWidget *w = fieldEditor(QStringLiteral("SUBJECT")))
            w->setFocus();
        break;
    case EditorOutcome::Next::FocusBcc:
        if (QWidget *w = fieldEditor(QStringLiteral("BCC")))
            w->setFocus();
        break;
    case EditorOutcome::Next::Close:
        // The window closes through done, because reject is overridden to call CancelClick and
        // would ask the editor again.
        OnlineTimer->stop();
        done(outcome.modalResult);
        break;
    }
}

void TMessageEditorForm::SendClick()
{
    // Send takes no arguments and works on the opened message, so the typed text has to be in the
    // data set first.
    if (!submitFields())
        return;
    RunCommand(Failures, [this] { apply(m_editor->Send()); });
}

// Submits the fields because cancelling can still end with the message saved. The text returned by
// submit is not used, so a refused field does not stop the cancelling.
void TMessageEditorForm::CancelClick()
{
    if (m_fields)
        m_fields->submit();
    RunCommand(Failures, [this] { apply(m_editor->Cancel()); });
}

// Esc and the window's close button arrive here in a QDialog; both go the way of the Cancel
// button, and the window stays open if the editor's outcome says so.
void TMessageEditorForm::reject()
{
    CancelClick();
}

void TMessageEditorForm::SetupClick()
{
    // True when the setup window was accepted; the editor then reads the changed settings again.
    // After a cancelled setup it keeps those it has.
    if (m_editor->openEmailSetup())
        RunCommand(Failures, [this] { m_editor->LoadSettings(); });
}

void TMessageEditorForm::AttachClick()
{
    const QString path = ui::dialogs().openFileName(QStringLiteral("Attach File"));
    if (path.isEmpty())
        return;
    m_editor->addAttachment(path);
    showAttachments();
}

void TMessageEditorForm::RemoveClick()
{
    // The row serves as the attachment's index, which holds because showAttachments fills the list
    // in the editor's order. It is -1 when no row is current.
    const int row = AttachmentList->currentRow();
    if (row < 0)
        return;
    RunCommand(Failures, [this, row] { m_editor->removeAttachment(row); });
    showAttachments();
}

void TMessageEditorForm::RouteClick(int route)
{
    RunCommand(Failures, [this, route] {
        // The click has already checked the button, so the one for the route in force is checked
        // again afterwards: a refused Outlook goes back to Internal.
        const int inForce = m_editor->setRoute(route);
        if (route == MessageEditor::Outlook && inForce != MessageEditor::Outlook)
            ui::dialogs().message(NoMailProgramText(), ui::Icon::Error);
        (inForce == MessageEditor::Outlook ? RouteOutlook : RouteInternal)->setChecked(true);
    });
}

// Refills the whole list, so that row numbers and attachment indexes agree again after an addition
// or a removal.
void TMessageEditorForm::showAttachments()
{
    AttachmentList->clear();
    AttachmentList->addItems(m_editor->attachments());
}

} // namespace pennant::mail
