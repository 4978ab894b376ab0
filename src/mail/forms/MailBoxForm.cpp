/*
 * Shows the stored messages of one folder at a time, live or archived, and lets the user open,
 * compose, delete, archive or unarchive them. folder_ and archived_ say which view is on screen:
 * ShowFolder sets both, and showView then rereads the matching dataset and brings tabs, checkbox,
 * captions and buttons into line. The handlers that work on messages note the ids first and come
 * back through showView. The constructor reads no messages, so ShowFolder has to be called before
 * there is anything to see.
 */
#include "mail/forms/MailBoxForm.h"

#include "mail/MailBox.h"
#include "mail/MessageEditor.h"
#include "mail/forms/GroupEmailForm.h"
#include "mail/forms/MessageEditorForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/KeyAllocation.h"
#include "core/ShellHelpers.h"
#include "core/Terminology.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/ListEditForm.h"
#include "shell/forms/WaitForm.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace pennant::mail {

namespace {

// The layout is saved and restored under this key and name; after a change to either, layouts
// already stored would no longer be found.
const QString GridKey = QStringLiteral("Software\\Kestrelby\\Pennantry\\v7\\MailBoxFormGrid");
const QString GridLayoutName = QStringLiteral("Mail Box Grid Layout");

// One list serves both grids, so the live and the archived view have the same columns.
QList<ui::FieldDef> messageColumns()
{
    return {{"MESSAGEID", "ID", ui::FieldKind::Number, {}, 0},
            {"SUBJECT", "Subject", ui::FieldKind::Text},
            {"TOADD", "To", ui::FieldKind::Text},
            {"CC", "CC", ui::FieldKind::Text},
            {"BCC", "BCC", ui::FieldKind::Text},
            {"SENTDATE", "Date Sent", ui::FieldKind::Date}};
}

// page indexes the array unchecked and must be 0 to 2.
QString pageCaption(int page, bool archived)
{
    static const char *captions[] = {"Outbox", "Sent Items", "Drafts"};
    return ApplyTerminology(QString::fromUtf8(captions[page])) + (archived ? QStringLiteral("(Archive)") : QString());
}

// pageOf and folderOf undo each other for O, S and D. Other input falls back to page 0 or folder
// O, so a tab index of -1 also gives O.
int pageOf(QChar folder)
{
    return folder == QLatin1Char('S') ? 1 : folder == QLatin1Char('D') ? 2 : 0;
}

QChar folderOf(int page)
{
    return page == 1 ? QLatin1Char('S') : page == 2 ? QLatin1Char('D') : QLatin1Char('O');
}

} // namespace

TMailBoxForm::TMailBoxForm(db::Connection &connection, QWidget *parent)
    : Form(parent), connection_(connection), current_(connection), archive_(connection)
{
    setObjectName(QStringLiteral("MailBoxForm"));
    setWindowTitle(QStringLiteral("Email Centre"));
    // Both datasets take the folder as mType. showView binds it again before each read, so the O
    // given here is only a starting value.
    for (db::DataSet *ds : {&current_, &archive_}) {
        ds->setSelectSql(MailboxFolderSql(ds == &archive_));
        ds->setUpdateMode(db::UpdateMode::ReadOnly);
        ds->setParam(QStringLiteral("mType"), QStringLiteral("O"));
    }
    registerDataSet(QStringLiteral("FIBMailBoxQuery"), current_);
    registerDataSet(QStringLiteral("FIBMailBoxArchiveQuery"), archive_);
    // The click handlers reach the two dialogs only through these functions, so they can be
    // replaced. showPicker must return true only for an accepted picker, because ComposeClick then
    // uses its addresses.
    showPicker = [](TGroupEmailForm &picker) { return picker.exec() == QDialog::Accepted; };
    showEditor = [](TMessageEditorForm &editor) { editor.exec(); };

    auto *root = new QVBoxLayout(this);
    FolderTabs = new QTabBar(this);
    FolderTabs->setObjectName(QStringLiteral("FolderTabs"));
    for (int page = 0; page < 3; ++page)
        FolderTabs->addTab(pageCaption(page, false));
    root->addWidget(FolderTabs);
    Grids = new QStackedWidget(this);
    Grids->setObjectName(QStringLiteral("Grids"));
    currentGrid_ = new ui::DataGrid(current_, messageColumns(), Grids);
    currentGrid_->setObjectName(QStringLiteral("grdMessages"));
    archiveGrid_ = new ui::DataGrid(archive_, messageColumns(), Grids);
    archiveGrid_->setObjectName(QStringLiteral("grdArchivedMessages"));
    for (ui::DataGrid *g : {currentGrid_, archiveGrid_}) {
        g->setSelectionMode(QAbstractItemView::ExtendedSelection);
        g->setMinimumSize(760, 360);
        Grids->addWidget(g);
        connect(g, &ui::DataGrid::rowActivated, this, &TMailBoxForm::EditClick);
        connect(g->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateLabels(); });
    }
    root->addWidget(Grids, 1);

    auto *counts = new QHBoxLayout;
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblSelected = new QLabel(this);
    lblSelected->setObjectName(QStringLiteral("lblSelected"));
    chkViewArchive = new QCheckBox(QStringLiteral("View Archive"), this);
    chkViewArchive->setObjectName(QStringLiteral("chkViewArchive"));
    counts->addWidget(lblCount);
    counts->addSpacing(20);
    counts->addWidget(lblSelected);
    counts->addStretch(1);
    counts->addWidget(chkViewArchive);
    root->addLayout(counts);

    auto *buttons = new QHBoxLayout;
    btnCompose = ui::AddButton(this, buttons, "btnCompose", QStringLiteral("&New Email"));
    btnEdit = ui::AddButton(this, buttons, "btnEdit", QStringLiteral("&Open"));
    btnDelete = ui::AddButton(this, buttons, "btnDelete", QStringLiteral("&Delete"));
    btnArchive = ui::AddButton(this, buttons, "btnArchive", QStringLiteral("&Archive"));
    buttons->addStretch(1);
    btnHelp = ui::AddButton(this, buttons, "btnHelp", QStringLiteral("&Help"));
    btnClose = ui::AddButton(this, buttons, "btnClose", QStringLiteral("&Close"));
    root->addLayout(buttons);

    // Connected after the tabs are added, since adding the first tab already emits currentChanged.
    // The comparison saves a reread when the tab agrees with folder_.
    connect(FolderTabs, &QTabBar::currentChanged, this, [this](int page) {
        if (folderOf(page) != folder_)
            ShowFolder(folderOf(page), archived_);
    });
    connect(chkViewArchive, &QCheckBox::clicked, this, &TMailBoxForm::ViewArchiveClick);
    connect(btnCompose, &QPushButton::clicked, this, &TMailBoxForm::ComposeClick);
    connect(btnEdit, &QPushButton::clicked, this, &TMailBoxForm::EditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TMailBoxForm::DeleteClick);
    connect(btnArchive, &QPushButton::clicked, this, &TMailBoxForm::ArchiveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        ShowHelpTopic(this, 0, QStringLiteral("membership\\email-members-and-groups.htm"));
    });
    // The live grid's layout is restored here and saved on finished, which QDialog emits for
    // accept and reject alike.
    RestoreGridLayout(currentGrid_, GridKey, GridLayoutName);
    connect(this, &QDialog::finished, this, [this] { SaveGridLayout(currentGrid_, GridKey, GridLayoutName); });
}

TMailBoxForm::~TMailBoxForm() = default;

// Row numbers from this grid are valid only in the dataset for the same value of archived_.
ui::DataGrid *TMailBoxForm::grid() const
{
    return archived_ ? archiveGrid_ : currentGrid_;
}

// Both members must be set before showView, which takes the view from them.
void TMailBoxForm::ShowFolder(QChar folder, bool archived)
{
    folder_ = folder;
    archived_ = archived;
    showView();
}

// selectId goes to the refresh together with the key field MESSAGEID, so that EditClick and
// ComposeClick can come back to their message.
void TMailBoxForm::showView(const QVariant &selectId)
{
    db::DataSet &ds = view();
    RunCommand(QStringLiteral("reading the messages"), [&] {
        ds.setParam(QStringLiteral("mType"), QString(folder_));
        RefreshDataSet(ds, {RefreshTransaction::Commit, QStringLiteral("MESSAGEID"), selectId});
    });
    Grids->setCurrentWidget(grid());
    grid()->selectCurrentRow();
    {
        // Moving the tab from code must not be taken for the user changing folders, so its signal
        // is held back for this block.
        const QSignalBlocker block(FolderTabs);
        FolderTabs->setCurrentIndex(pageOf(folder_));
        for (int page = 0; page < 3; ++page)
            FolderTabs->setTabText(page, pageCaption(page, archived_));
    }
    {
        const QSignalBlocker block(chkViewArchive);
        chkViewArchive->setChecked(archived_);
    }
    setWindowTitle(ApplyTerminology(archived_ ? QStringLiteral("Email Centre (viewing archive)")
                                              : QStringLiteral("Email Centre")));
    btnCompose->setEnabled(!archived_);
    btnArchive->setText(archived_ ? QStringLiteral("&Unarchive") : QStringLiteral("&Archive"));
    // A closed or empty dataset turns off the three buttons that need a message.
    const bool rows = ds.isOpen() && !ds.isEmpty();
    for (QPushButton *b : {btnEdit, btnDelete, btnArchive})
        b->setEnabled(rows);
    lblCount->setText(ui::CountText(ds.isOpen() ? ds.recordCount() : 0, ApplyTerminology(QStringLiteral("messages"))));
    updateLabels();
}

void TMailBoxForm::updateLabels()
{
    lblSelected->setText(
        ui::CountText(int(SelectedMessages().size()), ApplyTerminology(QStringLiteral("selected"))));
}

// Returns the ids of the fully selected rows in grid order. archived_ picks the dataset just as it
// picks the grid; mixing the two would give the ids of other messages. A closed dataset gives an
// empty list.
QList<int> TMailBoxForm::SelectedMessages() const
{
    QList<int> ids;
    const db::DataSet &ds = archived_ ? archive_ : current_;
    if (!ds.isOpen())
        return ids;
    const int field = ds.fieldIndex(QStringLiteral("MESSAGEID"));
    QList<int> rows;
    for (const QModelIndex &index : grid()->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    for (int r : rows)
        ids << ds.value(r, field).toInt();
    return ids;
}

// Replaces the selection and passes over ids that are not in the view: for ids 4 and 9 with only 9
// on show, one row ends up selected.
void TMailBoxForm::SelectMessages(const QList<int> &ids)
{
    db::DataSet &ds = view();
    const int field = ds.fieldIndex(QStringLiteral("MESSAGEID"));
    QItemSelection selection;
    // Each range runs from the first column to the last, because selectedRows() counts a row only
    // when all of it is selected.
    for (int r = 0; r < ds.recordCount(); ++r)
        if (ids.contains(ds.value(r, field).toInt()))
            selection.select(grid()->model()->index(r, 0),
                             grid()->model()->index(r, grid()->model()->columnCount() - 1));
    grid()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    updateLabels();
}

// Opens the dataset's current row, even when several rows are selected. The editor is destroyed at
// the end of its block, before the view is reread.
void TMailBoxForm::EditClick()
{
    db::DataSet &ds = view();
    if (!AllowedWrite(NoArea, wkEdit) || !ds.isOpen() || ds.isEmpty())
        return;
    const QVariant id = ds.value(QStringLiteral("MESSAGEID"));
    {
        TMessageEditorForm editor(this);
        editor.OpenFormWith(id.toInt(), QString(), QString(), QString(), QString(), QString(), QString(), false,
                            QString(), QStringLiteral("MailBox"));
        showEditor(editor);
    }
    showView(id);
}

// The picker runs first, so cancelling it uses up no message id. Its addresses are copied out
// because it is destroyed at the end of its block, before the editor opens.
void TMailBoxForm::ComposeClick()
{
    if (archived_ || !AllowedWrite(NoArea, wkAdd))
        return;
    QStringList addresses;
    {
        TGroupEmailForm picker(connection_, this);
        if (!showPicker(picker))
            return;
        addresses = picker.EmailAddresses;
    }
    // Declared outside the command so that showView can use it afterwards; it stays null if the
    // command fails before an id is drawn.
    QVariant id;
    RunCommand(QStringLiteral("composing a group email"), [&] {
        id = NextTableID(QStringLiteral("Messages"), true);
        const RecipientArguments recipients = GroupEmailRecipients(connection_, addresses);
        TMessageEditorForm editor(this);
        editor.OpenFormWith(id.toInt(), recipients.toAdd, recipients.cc, recipients.bcc, QString(), QString(), QString(),
                            false, QString(), QStringLiteral("MailBox"));
        showEditor(editor);
    });
    if (!archived_)
        showView(id);
}

// The ids have to be read while the dataset is open, since SelectedMessages returns nothing for a
// closed one. An empty selection ends this without a question.
void TMailBoxForm::DeleteClick()
{
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    const QList<int> ids = SelectedMessages();
    if (ids.isEmpty() || !ui::dialogs().confirm(DeleteMessagesQuestion(int(ids.size()))))
        return;
    ui::WaitCursor busy;
    // The view gives up its rows and ends its own transaction before the delete runs in a separate
    // one. showView opens it again, also after a failed delete.
    view().close();
    if (view().transaction().isActive())
        view().transaction().commit();
    RunAction(QStringLiteral("deleting messages"), connection_, [&](db::Transaction &tr) { DeleteMessages(tr, ids); });
    showView();
}

// One button serves both directions: the live view archives the selected messages, the archive
// view brings them back. As in DeleteClick, the ids are taken before the view is closed.
void TMailBoxForm::ArchiveClick()
{
    if (!AllowedWrite(raArchives, wkNone))
        return;
    const QList<int> ids = SelectedMessages();
    const bool archive = !archived_;
    if (ids.isEmpty() || !ui::dialogs().confirm(ArchiveMessagesQuestion(archive, int(ids.size()))))
        return;
    ui::WaitCursor busy;
    view().close();
    if (view().transaction().isActive())
        view().transaction().commit();
    {
        // The wait window lives only in this block, so it is gone before the view is reread;
        // ArchiveMessages may use the pointer only during the call.
        TWaitForm wait(this);
        wait.showNow();
        RunAction(archive ? QStringLiteral("archiving messages") : QStringLiteral("unarchiving messages"), connection_,
                  [&](db::Transaction &tr) { ArchiveMessages(tr, ids, archive, &wait); });
    }
    showView();
}

// When clicked arrives the checkbox has changed but archived_ has not, so view() is still the
// dataset being left. It must be closed and committed before ShowFolder switches over; the folder
// stays the same.
void TMailBoxForm::ViewArchiveClick()
{
    const bool archived = chkViewArchive->isChecked();
    db::DataSet &leaving = view();
    leaving.close();
    if (leaving.transaction().isActive())
        leaving.transaction().commit();
    ShowFolder(folder_, archived);
}

} // namespace pennant::mail
