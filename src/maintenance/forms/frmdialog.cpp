/*
 * Lets the user edit the details of one database location and hands them back as a
 * LocationDetails. RunLocationDialog fills the public fields first, then calls setDetails, runs
 * the dialog and reads the boxes with details(). The connection type decides which rows are shown,
 * and the height follows the rows. OK closes the dialog only when CheckLocationDetails has no
 * objection, while the connection test and the browse buttons work on the open dialog.
 */
#include "maintenance/forms/frmdialog.h"

#include "maintenance/MachineSetup.h"
#include "maintenance/PasswordHash.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/Hooks.h"
#include "core/ErrorBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pennant {

namespace {
QString t(const char *text)
{
    return ui::applyTerminology(QString::fromUtf8(text));
}

// Puts the box and its browse button into one holder widget, which becomes the parent of both.
// Other methods rely on this: hiding the box's parentWidget() hides the whole field, button
// included.
QWidget *withButton(QLineEdit *edit, QToolButton *button, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(edit);
    l->addWidget(button);
    return w;
}
} // namespace

// The window flags ask for a title bar only, without a close button.
Tfrmdialog::Tfrmdialog(QWidget *parent) : Form(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmdialog"));
    setWindowTitle(QStringLiteral("Edit Location"));
    editdescription = new QLineEdit(this);
    editlocation = new QLineEdit(this);
    editlocation->setToolTip(QStringLiteral("The path of the database file as the server sees it"));
    EditWSPath = new QLineEdit(this);
    EditExeName = new QLineEdit(this);
    editusername = new QLineEdit(this);
    // The limit also cuts text set by code, so a longer name from setDetails is shortened too.
    editusername->setMaxLength(MaxUserIdLength);
    editpassword = new QLineEdit(this);
    editpassword->setMaxLength(MaxPasswordLength);
    editpassword->setEchoMode(QLineEdit::Password);
    ComboType = new QComboBox(this);
    ComboType->addItems({QStringLiteral("Local"), QStringLiteral("Server")});
    EditServer = new QLineEdit(this);
    ComboProtocol = new QComboBox(this);
    ComboProtocol->addItem(QStringLiteral("TCP/IP"));
    CheckBoxPublishLocation = new QCheckBox(QStringLiteral("Publish Location"), this);
    CheckBoxTestData = new QCheckBox(QStringLiteral("Test data"), this);
    CheckBoxTestData->hide();
    btnTestConn = new QPushButton(QStringLiteral("Test Connection"), this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnOK->setDefault(true);
    browseExe = new QToolButton(this);
    browseExe->setText(QStringLiteral("..."));
    browseExe->setToolTip(QStringLiteral("Choose the network location"));
    browseWSPath = new QToolButton(this);
    browseWSPath->setText(QStringLiteral("..."));
    browseWSPath->setToolTip(QStringLiteral("Choose the workstation path"));

    LabelServer = new QLabel(QStringLiteral("Server:"), this);
    LabelProtocol = new QLabel(QStringLiteral("Protocol:"), this);
    LabelWSPath = new QLabel(QStringLiteral("Workstation") + QLatin1Char('\n') + QStringLiteral("Path:"), this);
    LabelNetDir = new QLabel(QStringLiteral("Network") + QLatin1Char('\n') + QStringLiteral("Location:"), this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Description:"), editdescription);
    form->addRow(QStringLiteral("Data Location:"), editlocation);
    form->addRow(LabelWSPath, withButton(EditWSPath, browseWSPath, this));
    form->addRow(LabelNetDir, withButton(EditExeName, browseExe, this));
    form->addRow(QStringLiteral("Connection Type:"), ComboType);
    form->addRow(LabelServer, EditServer);
    form->addRow(LabelProtocol, ComboProtocol);
    auto *login = new QGroupBox(QStringLiteral("Login Details"), this);
    auto *loginForm = new QFormLayout(login);
    loginForm->addRow(QStringLiteral("Username:"), editusername);
    loginForm->addRow(QStringLiteral("Password:"), editpassword);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnTestConn);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(CancelButton);
    buttons->addWidget(btnHelp);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(login);
    layout->addWidget(CheckBoxPublishLocation);
    layout->addWidget(CheckBoxTestData);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &Tfrmdialog::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only when the user picks an entry, not on setCurrentIndex. That is why
    // setDetails calls ComboTypeClick itself.
    connect(ComboType, &QComboBox::activated, this, &Tfrmdialog::ComboTypeClick);
    connect(btnTestConn, &QPushButton::clicked, this, &Tfrmdialog::btnTestConnClick);
    connect(browseExe, &QToolButton::clicked, this, &Tfrmdialog::BrowseNetworkExeClick);
    connect(browseWSPath, &QToolButton::clicked, this, &Tfrmdialog::EditWSPathPropertiesButtonClick);
}

void Tfrmdialog::setDetails(const LocationDetails &d)
{
    DialogMode = d.mode;
    editdescription->setText(d.description);
    editlocation->setText(d.location);
    EditWSPath->setText(d.workStationPath);
    EditExeName->setText(d.exeFile);
    editusername->setText(d.username);
    editpassword->setText(d.password);
    // Any type other than 1 is shown as Local and comes back from details() as 0; a type of 2, for
    // example, returns as 0.
    ComboType->setCurrentIndex(d.connectionType == 1 ? 1 : 0);
    EditServer->setText(d.server);
    ComboProtocol->setCurrentIndex(d.protocol);
    // Kept because details() has to hand the two visibility flags back along with the values.
    publishVisible_ = d.publishVisible;
    testDataVisible_ = d.testDataVisible;
    CheckBoxPublishLocation->setVisible(d.publishVisible);
    CheckBoxPublishLocation->setChecked(d.publish);
    CheckBoxTestData->setVisible(d.testDataVisible);
    CheckBoxTestData->setChecked(d.testData);
    // Has to run before the next two lines: it shows or hides the network row by connection type,
    // and exeVisible then has the last word. The row may change after the height was set, hence
    // the second fitHeight.
    ComboTypeClick();
    LabelNetDir->setVisible(d.exeVisible);
    EditExeName->parentWidget()->setVisible(d.exeVisible);
    fitHeight();
}

// Rows may just have been shown or hidden, so the layout is activated first; otherwise its size
// hint could still be the old one.
void Tfrmdialog::fitHeight()
{
    // As high as the rows shown (a local location has no server rows),
    // whatever height it had before; as wide as the user likes.
    layout()->activate();
    setFixedHeight(layout()->sizeHint().height());
}

LocationDetails Tfrmdialog::details() const
{
    LocationDetails d;
    d.mode = DialogMode;
    d.description = editdescription->text();
    d.location = editlocation->text();
    d.workStationPath = EditWSPath->text();
    d.exeFile = EditExeName->text();
    d.username = editusername->text();
    d.password = editpassword->text();
    d.connectionType = ComboType->currentIndex() == 1 ? 1 : 0;
    d.server = EditServer->text();
    d.protocol = ComboProtocol->currentIndex();
    d.publishVisible = publishVisible_;
    d.publish = CheckBoxPublishLocation->isChecked();
    d.testDataVisible = testDataVisible_;
    d.testData = CheckBoxTestData->isChecked();
    // isHidden() reports the field's own state, whereas isVisible() would be false for every field
    // once the dialog has closed, which is when RunLocationDialog reads the details.
    d.exeVisible = !EditExeName->parentWidget()->isHidden();
    return d;
}

// Shows the server, protocol, workstation path and network rows for Server and hides them for
// Local. Hidden boxes keep their text, so details() still returns it.
void Tfrmdialog::ComboTypeClick()
{
    const bool server = ComboType->currentIndex() == 1;
    for (QWidget *w : {static_cast<QWidget *>(LabelServer), static_cast<QWidget *>(EditServer),
                       static_cast<QWidget *>(LabelProtocol), static_cast<QWidget *>(ComboProtocol),
                       static_cast<QWidget *>(LabelWSPath), EditWSPath->parentWidget(),
                       static_cast<QWidget *>(LabelNetDir), EditExeName->parentWidget()})
        w->setVisible(server);
    if (server) {
        ComboProtocol->setCurrentIndex(0);
        // Only an empty box gets this computer's name; a server already entered survives switching
        // to Local and back.
        if (EditServer->text().isEmpty())
            EditServer->setText(ThisComputer().name);
    }
    fitHeight();
}

void Tfrmdialog::OKButtonClick()
{
    // An empty string means the details are accepted. With a refusal the dialog stays open with
    // the input intact, and the Result fields are not touched.
    const QString refusal = CheckLocationDetails(details(), programFolder);
    if (!refusal.isEmpty()) {
        ShowErrorMessage(refusal);
        return;
    }
    ResultLocationType = QStringLiteral("SIN");
    ResultExeFile = EditExeName->text();
    accept();
}

void Tfrmdialog::btnTestConnClick()
{
    // Tests what the boxes hold now, without the checks made on OK and without closing. If no
    // credentials function was set, default credentials are used.
    const ConnectionTestResult r = TestLocationConnection(details(), credentials ? credentials() : DatabaseCredentials{});
    ui::dialogs().message(r.message, r.error ? ui::Icon::Error : ui::Icon::Information);
}

void Tfrmdialog::BrowseNetworkExeClick()
{
    const QString previous = windowTitle();
    setWindowTitle(t("Locating Network Exe file"));
    // Falls back to a fixed name when programFile has no file part, for instance when it is empty.
    const QString name = QFileInfo(programFile).fileName().isEmpty() ? QStringLiteral("pennantIB")
                                                                      : QFileInfo(programFile).fileName();
    // Starts in the folder of the file already entered: "/srv/app/pennantIB" gives "/srv/app". If
    // the box is empty or that folder does not exist, programFolder is tried, then a fixed folder.
    QString start = QFileInfo(EditExeName->text()).absolutePath();
    if (EditExeName->text().isEmpty() || !QFileInfo(start).isDir())
        start = QFileInfo(programFolder).isDir() ? programFolder : QStringLiteral("/opt/pennantry");
    // Both %1 marks get the program's name, once for the label and once as the pattern, so only
    // files of that name are offered. arg() applies to the last literal alone, so a percent sign
    // in the title does no harm.
    const QString file = ui::dialogs().openFileName(
        {}, start, applicationTitle + QLatin1Char(' ') + t("Program file") + QStringLiteral(" (%1)|%1").arg(name));
    setWindowTitle(previous);
    if (!file.isEmpty())
        EditExeName->setText(file);
}

void Tfrmdialog::EditWSPathPropertiesButtonClick()
{
    QString start;
    if (currentLocation) {
        // With a workstation path set, browsing starts in its folder if that exists. With none set
        // and the server on this computer, it starts in the database's folder. In the remaining
        // cases, including add mode, start stays empty.
        if (!currentLocation->WorkStationPath.isEmpty() &&
            QFileInfo(QFileInfo(currentLocation->WorkStationPath).absolutePath()).isDir())
            start = QFileInfo(currentLocation->WorkStationPath).absolutePath();
        else if (currentLocation->WorkStationPath.isEmpty() && IsLocalHost(currentLocation->Server))
            start = QFileInfo(currentLocation->Location).absolutePath();
    }
    const QString file =
        ui::dialogs().openFileName({}, start, QStringLiteral("Firebird Files (*.gdb,*.fdb)|*.gdb;*.fdb"));
    if (file.isEmpty())
        return;
    // A location whose server is this computer may name a file on a local
    // disk: in edit mode the location being edited, in add mode the server
    // typed into the dialog.
    const bool serverIsHere = currentLocation ? IsLocalHost(currentLocation->Server)
                                              : DialogMode == 1 && IsLocalHost(EditServer->text());
    if (!IsMappedNetworkDrive(file) && !serverIsHere) {
        ShowErrorMessage(QStringLiteral("This is not a valid path to the data, the file you have chosen is not on a "
                                        "network drive!"));
        return;
    }
    // The choice is also kept apart from the box, so the caller can tell a browsed path from a
    // typed one. Cancelling or a refused file leaves both as they were.
    EditWSPath->setText(file);
    chosenWorkStationPath = file;
}

DataManager::LocationDialogOutcome RunLocationDialog(const LocationDetails &proposal, const DataManager &manager,
                                                     QWidget *parent)
{
    Tfrmdialog dialog(parent);
    const DataManagerEnvironment &env = manager.environment();
    // Called anew for each connection test. Holding env by reference works because the dialog is
    // local and is gone before this function returns.
    dialog.credentials = [&env] {
        return env.databaseCredentials ? env.databaseCredentials(env.systemLogin) : DatabaseCredentials{};
    };
    const LocationState &state = const_cast<DataManager &>(manager).state();
    // Only mode 0 edits an existing location; otherwise the null pointer makes the workstation
    // path button go by the server typed in.
    dialog.currentLocation = proposal.mode == 0 ? state.currentRec() : nullptr;
    dialog.programFolder = manager.programFolder();
    dialog.programFile = env.programFile;
    dialog.applicationTitle = env.applicationTitle;
    dialog.setDetails(proposal);
    DataManager::LocationDialogOutcome out;
    // The details and the chosen path are filled in after Cancel too, so the caller has to look at
    // accepted before using them.
    out.accepted = dialog.exec() == QDialog::Accepted;
    out.details = dialog.details();
    if (out.accepted)
        out.details.exeFile = dialog.ResultExeFile;
    out.chosenWorkStationPath = dialog.chosenWorkStationPath;
    return out;
}

} // namespace pennant
