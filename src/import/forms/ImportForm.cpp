/*
 * Loads a spreadsheet or CSV file into an editable grid and hands the grid's rows to a member,
 * fixture or postal code import. SetImportKind has to come before LoadImportFile, because it fills
 * fields_, on which the column check and the headings depend. What gets imported is the grid, read
 * back through gridRows, so edits and deleted rows count; the file name only goes along with it.
 * importing_ is set during member and fixture runs and turns away a second start or a new file,
 * while importCancelled_ carries the user's wish to stop into the member run through a hook.
 */
#include "import/forms/ImportForm.h"

#include "core/EPYCException.h"
#include "core/DateHelpers.h"
#include "core/ErrorBox.h"
#include "core/FailureText.h"
#include "core/GlobalState.h"
#include "core/Language.h"
#include "core/MaindataModule.h"
#include "core/ShellHelpers.h"
#include "core/Terminology.h"
#include "fixtures/forms/Pickers.h"
#include "import/FixtureImport.h"
#include "import/MemberImport.h"
#include "import/PostcodeImport.h"
#include "ladders/PlayerTeams.h"
#include "members/forms/EditPlayerForm.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/office/SheetReader.h"
#include "reports/forms/ParamExpertForm.h"
#include "reports/forms/ShowInfo.h"
#include "shell/forms/WaitForm.h"
#include "platform/ui/WaitCursor.h"

#include <QScopeGuard>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant {

namespace {

// Indexed by the import kind, so the order has to match SheetImportKind. A fourth kind needs a
// caption here and a wider clamp in SetImportKind, LoadImportFile and StartImport, which all limit
// the kind to 0..2.
const char *const kCaptions[] = {"Member Import", "Fixture Import", "Postal Code Import"};

// The editor of a fixture cell with a picker: the text and an ellipsis
// button that asks the form to pick (the pick is written to the cell).
class PickerCellDelegate : public QStyledItemDelegate
{
public:
    // The form is also the QObject parent, so it owns the delegate and form_ stays valid for the
    // delegate's whole life.
    PickerCellDelegate(TImportForm *form) : QStyledItemDelegate(form), form_(form) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // One delegate serves the whole grid; columns without a picker, and the other import
        // kinds, get the standard editor.
        if (!TImportForm::HasCellPicker(form_->ImportKind(), index.column()))
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *box = new QWidget(parent);
        box->setObjectName(QStringLiteral("PickerCellEditor"));
        // Without a filled background the cell's own text would show through behind the editor.
        box->setAutoFillBackground(true);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *edit = new QLineEdit(box);
        // The two data methods below find the picker editor by this name; an editor without such a
        // child is handled as a standard one.
        edit->setObjectName(QStringLiteral("PickerCellText"));
        edit->setFrame(false);
        auto *ellipsis = new QToolButton(box);
        ellipsis->setObjectName(QStringLiteral("PickerCellEllipsis"));
        ellipsis->setText(QStringLiteral("..."));
        row->addWidget(edit, 1);
        row->addWidget(ellipsis);
        // Focus given to the box goes on to the text field, so the user can type as soon as the
        // editor opens.
        box->setFocusProxy(edit);
        // The editor can close and rows can go before the click is handled or the pick is made.
        // The persistent index follows its cell and turns invalid if the row is removed, and the
        // lambda holds the form rather than the editor, which may be deleted by then.
        const QPersistentModelIndex cell(index);
        TImportForm *form = form_;
        connect(ellipsis, &QToolButton::clicked, form, [form, cell] {
            if (cell.isValid())
                form->PickFixtureCell(cell);
        });
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The view also calls this when the data of a cell with an open editor changes, which is
        // how a pick written to the model reaches the text field.
        if (auto *edit = editor->findChild<QLineEdit *>(QStringLiteral("PickerCellText")))
            edit->setText(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *edit = editor->findChild<QLineEdit *>(QStringLiteral("PickerCellText")))
            model->setData(index, edit->text(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    TImportForm *form_;
};

} // namespace

TImportForm::TImportForm(QWidget *parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("ImportForm"));
    setWindowTitle(QStringLiteral("Member Import"));
    resize(900, 600);
    ShowFieldList = [](const QString &caption, const QStringList &lines) { ShowInfoWindow(caption, lines, 0, {}, 0); };
    MemberListsChanged = members::RefreshOpenMemberLists;

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    selectFileButton_ = new QPushButton(QStringLiteral("Select\nImport File"), this);
    selectFileButton_->setObjectName(QStringLiteral("btnSelectImportFile"));
    selectFileButton_->setMinimumHeight(44);
    top->addWidget(selectFileButton_);

    auto *memberBox = new QGridLayout;
    clubLabel_ = new QLabel(QStringLiteral("Default Club for Import"), this);
    clubCombo_ = new QComboBox(this);
    clubCombo_->setObjectName(QStringLiteral("DBLookupComboBoxClub"));
    clubCombo_->setToolTip(QStringLiteral("Member will be assigned to this club where no existing club\n"
                                          "is present in the import file."));
    statusLabel_ = new QLabel(QStringLiteral("Default Member Status"), this);
    statusCombo_ = new QComboBox(this);
    statusCombo_->setObjectName(QStringLiteral("ComboMemberStatus"));
    statusCombo_->addItems(MemberImportStatusNames());
    // Adding items to an empty combo selects the first one, so the selection is cleared to mean
    // that no default status is chosen. importMembers passes this index on as it is, -1 included.
    statusCombo_->setCurrentIndex(-1);
    statusCombo_->setToolTip(QStringLiteral("This member status will be applied, but will be overwritten\n"
                                            "by any member status found in the import file."));
    seasonLabel_ = new QLabel(QStringLiteral("Default Member Season"), this);
    seasonCombo_ = new QComboBox(this);
    seasonCombo_->setObjectName(QStringLiteral("DBLookupComboSeason"));
    updateClubCheck_ = new QCheckBox(QStringLiteral("Change club for Existing Members"), this);
    updateClubCheck_->setObjectName(QStringLiteral("CheckUpdateClub"));
    memberActiveCheck_ = new QCheckBox(QStringLiteral("Activate imported members"), this);
    memberActiveCheck_->setObjectName(QStringLiteral("CheckMemberActive"));
    memberBox->addWidget(clubLabel_, 0, 0);
    memberBox->addWidget(clubCombo_, 0, 1);
    memberBox->addWidget(statusLabel_, 1, 0);
    memberBox->addWidget(statusCombo_, 1, 1);
    memberBox->addWidget(seasonLabel_, 2, 0);
    memberBox->addWidget(seasonCombo_, 2, 1);
    memberBox->addWidget(updateClubCheck_, 0, 2);
    memberBox->addWidget(memberActiveCheck_, 1, 2);
    memberBox->setColumnStretch(1, 1);
    top->addLayout(memberBox, 1);
    gridEditCheck_ = new QCheckBox(QStringLiteral("Grid Edit"), this);
    gridEditCheck_->setObjectName(QStringLiteral("CheckGridEdit"));
    gridEditCheck_->setChecked(true);
    gridEditCheck_->setToolTip(QStringLiteral("If checked, then data can be edited.\n"
                                              "If unchecked, then rows may be selected for deletion."));
    top->addWidget(gridEditCheck_, 0, Qt::AlignBottom);
    layout->addLayout(top);

    model_ = new QStandardItemModel(this);
    importGrid_ = new QTableView(this);
    importGrid_->setObjectName(QStringLiteral("ImportGrid"));
    importGrid_->setModel(model_);
    importGrid_->horizontalHeader()->setDefaultSectionSize(100);
    importGrid_->verticalHeader()->setDefaultSectionSize(21);
    importGrid_->setItemDelegate(new PickerCellDelegate(this));
    // With this policy Qt builds the context menu from the grid's own actions, so adding the
    // delete action below is all the menu needs.
    importGrid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    deleteRowsAction_ = new QAction(QStringLiteral("Delete Selected Rows"), importGrid_);
    deleteRowsAction_->setObjectName(QStringLiteral("DeleteSelectedRows"));
    deleteRowsAction_->setEnabled(false);
    importGrid_->addAction(deleteRowsAction_);
    layout->addWidget(importGrid_, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    importButton_ = new QPushButton(QStringLiteral("Import"), this);
    importButton_->setObjectName(QStringLiteral("ImportButton"));
    importButton_->setEnabled(false);
    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    closeButton_->setObjectName(QStringLiteral("btnClose"));
    helpButton_ = new QPushButton(QStringLiteral("Help"), this);
    helpButton_->setObjectName(QStringLiteral("btnHelp"));
    buttons->addWidget(importButton_);
    buttons->addWidget(closeButton_);
    buttons->addWidget(helpButton_);
    layout->addLayout(buttons);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("ImportStatusBar"));
    status->setSizeGripEnabled(false);
    // The width serves twice, as the minimum in pixels and as the stretch factor: when the bar has
    // room to spare, the 230 panel takes 4.6 times the share of a 50 one.
    auto panel = [&](const QString &text, int width, const QString &name) {
        auto *label = new QLabel(text, status);
        label->setObjectName(name);
        label->setMinimumWidth(width);
        status->addWidget(label, width);
        return label;
    };
    panel(QStringLiteral("Import File:"), 70, QStringLiteral("ImportFileLabel"));
    filePanel_ = panel({}, 230, QStringLiteral("ImportFilePanel"));
    panel(QStringLiteral("Import Records:"), 90, QStringLiteral("ImportRecordsLabel"));
    rowCountPanel_ = panel({}, 50, QStringLiteral("RowCountPanel"));
    progressPanel_ = panel({}, 50, QStringLiteral("ProgressPanel"));
    progressPanel_->setMinimumWidth(200); // "Importing record 12 Smith" is read while the run goes
    layout->addWidget(status);

    connect(selectFileButton_, &QPushButton::clicked, this, [this] { selectImportFile(); });
    connect(importButton_, &QPushButton::clicked, this, [this] { StartImport(); });
    connect(closeButton_, &QPushButton::clicked, this, [this] { closeOrCancel(); });
    connect(helpButton_, &QPushButton::clicked, this, [this] { showImportFormat(); });
    connect(deleteRowsAction_, &QAction::triggered, this, [this] { deleteSelectedRows(); });
    connect(gridEditCheck_, &QCheckBox::toggled, this, [this] { gridEditChanged(); });
    connect(importGrid_, &QTableView::clicked, this, [this] { deleteRowsAction_->setEnabled(!gridEditCheck_->isChecked()); });
    // The check box was ticked before its signal was connected, so the matching grid mode has to
    // be applied by hand once.
    gridEditChanged();
}

void TImportForm::SetImportKind(int kind)
{
    importKind_ = kind;
    // Import stays off until a file is loaded for the new kind, as rows already in the grid were
    // checked against the old one.
    importButton_->setEnabled(false);
    const bool members = kind == int(SheetImportKind::Members);
    for (QWidget *w : std::initializer_list<QWidget *>{clubLabel_, clubCombo_, statusLabel_, statusCombo_, seasonLabel_,
                                                       seasonCombo_, updateClubCheck_, memberActiveCheck_})
        w->setVisible(members);
    const SheetImportKind k = SheetImportKind(qBound(0, kind, 2));
    // The combo choices and the field list are read in one read-only transaction. The combos show
    // the name and keep the id as item data, and are cleared first so that a second call does not
    // double the entries.
    db::readOnly(MaindataModule().MainFIBDatabase, [&](db::Transaction &tr) {
        if (members) {
            clubCombo_->clear();
            for (const auto &[id, name] : LoadImportChoices(tr, ImportClubChoicesSql()))
                clubCombo_->addItem(name, id);
            clubCombo_->setCurrentIndex(-1); // the key -1: no default club chosen
            seasonCombo_->clear();
            for (const auto &[id, name] : LoadImportChoices(tr, ImportSeasonChoicesSql()))
                seasonCombo_->addItem(name, id);
            // If the current season is not among the choices, findData gives -1 and no season is
            // selected; importMembers then passes 0.
            seasonCombo_->setCurrentIndex(seasonCombo_->findData(Globals().Idctrl.CurrentSeasonID));
        }
        fields_ = LoadImportFields(tr, ImportTypeOf(k), InterfaceLanguageCode());
    });
    const QString caption = QString::fromLatin1(kCaptions[int(k)]);
    setWindowTitle(k == SheetImportKind::Fixtures ? ApplyTerminology(caption) : caption);
}

void TImportForm::selectImportFile()
{
    if (importing_)
        return;
    const QString chosen = ui::dialogs().openFileName(QStringLiteral("Select Import File"), Globals().ImportFolder,
                                                      QStringLiteral("Excel Files|*.xls;*.xlsx|Comma Separated Text|*.csv"));
    // Cancelling the dialog keeps the earlier name, so a file chosen before is loaded again from
    // disk and edits in the grid are replaced. With no earlier file the method ends here.
    if (!chosen.isEmpty())
        importFileName_ = chosen;
    if (importFileName_.isEmpty())
        return;
    LoadImportFile(importFileName_);
}

void TImportForm::clearGrid()
{
    // Clears the headings and columns as well as the rows, so LoadImportFile has to set them up
    // again. setGridRows, in contrast, drops the rows only.
    model_->clear();
    rowCountPanel_->setText(QStringLiteral("0"));
}

bool TImportForm::LoadImportFile(const QString &path)
{
    importFileName_ = path;
    // The grid is emptied and Import switched off before the file is read, so a file that cannot
    // be read or is refused leaves no rows of the previous one behind to be imported under the new
    // name.
    clearGrid();
    importButton_->setEnabled(false);
    office::SheetRows sheet;
    office::SheetError error;
    if (!office::ReadSheet(path, &sheet, &error)) {
        ui::dialogs().message(QStringLiteral("The import file cannot be read.\n%1").arg(error.text()), ui::Icon::Error);
        return false;
    }
    const SheetImportKind kind = SheetImportKind(qBound(0, importKind_, 2));
    // Sets the sheet's column count against the number of fields known for this kind. A refusal
    // ends the load after listing the expected fields; a warning is shown and the load goes on.
    // From here check.Columns, not the sheet's own width, sets the width of the grid.
    const ImportColumnCheck check = CheckImportColumns(kind, SheetColumnCount(sheet), int(fields_.size()));
    if (!check.Accepted) {
        ui::dialogs().message(check.Error, ui::Icon::Error);
        QStringList lines = {QStringLiteral("The import fields should be as follows :")};
        for (const ImportField &f : fields_)
            lines << QStringLiteral("%1 : %2").arg(f.FieldNo).arg(f.DispName);
        ShowFieldList(QStringLiteral("Error in Import File"), lines);
        return false;
    }
    if (!check.Warning.isEmpty())
        ui::dialogs().message(check.Warning, ui::Icon::Warning);
    office::SheetRows rows = ImportDataRows(sheet, check.Columns);
    // Fixture rows are adjusted in place before they are shown, so the user sees and edits the
    // prepared values.
    if (kind == SheetImportKind::Fixtures)
        PrepareFixtureRows(rows);
    model_->setColumnCount(check.Columns);
    QStringList headers;
    for (int c = 0; c < check.Columns; ++c) {
        // A column beyond the known fields gets an empty heading. That also keeps the lookup of a
        // custom field name in range, since an empty heading cannot contain CUSTOM.
        QString heading = c < fields_.size() ? fields_.at(c).DispName : QString();
        if (heading.toUpper().contains(QLatin1String("CUSTOM")))
            heading = GetCustomFieldName(MaindataModule().MainFIBDatabase, fields_.at(c).FldName.toUpper());
        headers << heading;
    }
    model_->setHorizontalHeaderLabels(headers);
    setGridRows(rows);
    filePanel_->setText(path);
    updateRowCount();
    // A file that holds headers but no data rows loads successfully, yet leaves Import disabled.
    importButton_->setEnabled(model_->rowCount() > 0);
    return true;
}

void TImportForm::setGridRows(const office::SheetRows &rows)
{
    // Only the rows go, so the headings survive when importFixtures refills the grid with what is
    // left. The model takes ownership of the items appended below.
    model_->setRowCount(0);
    for (const QStringList &row : rows) {
        QList<QStandardItem *> items;
        for (const QString &cell : row)
            items << new QStandardItem(cell);
        model_->appendRow(items);
    }
}

void TImportForm::updateRowCount()
{
    rowCountPanel_->setText(QString::number(model_->rowCount()));
}

office::SheetRows TImportForm::gridRows() const
{
    office::SheetRows rows;
    // Rows and columns keep their positions: entry r of the result is grid row r, which
    // importFixtures needs when it matches outcomes to rows. A cell without an item becomes an
    // empty string, so each row has the full number of columns.
    for (int r = 0; r < model_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model_->columnCount(); ++c) {
            const QStandardItem *item = model_->item(r, c);
            cells << (item ? item->text() : QString());
        }
        rows << cells;
    }
    return rows;
}

void TImportForm::gridEditChanged()
{
    // The grid works in one of two modes. With editing on, single cells are selected and open for
    // typing at once; with it off, whole rows can be selected, several at a time, for deletion.
    const bool edit = gridEditCheck_->isChecked();
    importGrid_->setSelectionMode(edit ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    importGrid_->setSelectionBehavior(edit ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    importGrid_->setEditTriggers(edit ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    deleteRowsAction_->setEnabled(!edit);
}

void TImportForm::deleteSelectedRows()
{
    QList<int> rows;
    // Whole-row selection yields an index for each column, so a row is noted only the first time
    // it turns up.
    for (const QModelIndex &index : importGrid_->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row()))
            rows << index.row();
    if (rows.isEmpty())
        return;
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure that you wish to remove the %1 selected rows?").arg(rows.size()),
                               ui::Icon::Warning))
        return;
    // The highest row goes first, so that removing one does not shift those still waiting. For
    // rows 2 and 5, removing 2 first would turn the old row 5 into row 4.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : rows)
        model_->removeRow(r);
    updateRowCount();
    // Deleting can switch Import off when the last row goes, but does not switch it on if it was
    // off for another reason.
    importButton_->setEnabled(importButton_->isEnabled() && model_->rowCount() > 0);
}

void TImportForm::showImportFormat()
{
    QStringList lines = {QStringLiteral("The import data needs to be in either excel format"),
                         QStringLiteral("or CSV format with the following columns."),
                         QStringLiteral("The first row or line should contain the field headers."), QString(),
                         QStringLiteral("The import fields should be as follows :")};
    // The fields come from SetImportKind, so the format can be shown before any file is chosen.
    for (const ImportField &f : fields_)
        lines << QStringLiteral("%1 : %2").arg(f.FieldNo).arg(f.DispName);
    ShowFieldList(QStringLiteral("Import file format"), lines);
}

void TImportForm::closeOrCancel()
{
    // A click can arrive here in mid-run because the member import's progress hook processes
    // events. It only raises the flag; the window stays open until the run has returned.
    if (importing_) {
        // The run stops after its current row; the rows done are kept.
        if (ui::dialogs().confirm(QStringLiteral("Are you sure you wish to cancel the importing process?")))
            importCancelled_ = true;
        return;
    }
    reject();
}

void TImportForm::StartImport()
{
    if (importing_)
        return;
    switch (SheetImportKind(qBound(0, importKind_, 2))) {
    case SheetImportKind::Members: importMembers(); break;
    case SheetImportKind::Fixtures: importFixtures(); break;
    case SheetImportKind::PostalCodes: importPostalCodes(); break;
    }
}

bool TImportForm::HasCellPicker(int kind, int column)
{
    // The view counts columns from 0 and FixtureColumn from 1. The range test depends on the
    // columns from Team1 to Time being numbered without a gap by columns that have no picker;
    // MatchDesc lies outside it and is tested separately.
    const int c = column + 1;
    return kind == int(SheetImportKind::Fixtures)
           && ((c >= FixtureColumn::Team1 && c <= FixtureColumn::Time) || c == FixtureColumn::MatchDesc);
}

void TImportForm::PickFixtureCell(const QModelIndex &index)
{
    if (!index.isValid() || !HasCellPicker(importKind_, index.column()))
        return;
    const int column = index.column() + 1;
    const QString text = index.data().toString();
    // The pickers below are dialogs, so the row may be gone when one returns; put then writes
    // nothing.
    const QPersistentModelIndex cell(index);
    auto put = [&](const QString &value) {
        if (cell.isValid())
            model_->setData(cell, value);
    };
    if (column == FixtureColumn::Date) {
        const QDate date = PickDate(text, QStringLiteral("Please enter match date"));
        // A date that is not valid, as when none was picked, leaves the cell as it was. The time
        // below is treated the same way and is written with seconds on the 24-hour clock, so half
        // past two in the afternoon becomes 14:30:00.
        if (date.isValid())
            put(DisplayDate(date));
        return;
    }
    if (column == FixtureColumn::Time) {
        const QTime time = PickTime(text, QStringLiteral("Please enter match time"));
        if (time.isValid())
            put(time.toString(QStringLiteral("hh:mm:ss")));
        return;
    }
    QString sql, captions, title, keyMinusOne;
    QVariantList params;
    if (column == FixtureColumn::Team1 || column == FixtureColumn::Team2) {
        // The teams on offer depend on the competition named in the same row. If that name leads
        // to no competition id, no picker opens, so the competition has to be right before a team
        // can be picked.
        const QString compName = model_->index(index.row(), FixtureColumn::Competition - 1).data().toString();
        const int compId = db::readOnly(MaindataModule().MainFIBDatabase,
                                        [&](db::Transaction &tr) { return FixtureCompetitionByName(tr, compName); });
        if (compId <= 0)
            return;
        sql = FixtureTeamPickSql();
        params = {compId};
        captions = QStringLiteral("Team ID\nTeam Name\nTeam No");
        title = QStringLiteral("Please select team");
        keyMinusOne = QStringLiteral("Bye");
    } else if (column == FixtureColumn::Venue) {
        sql = FixtureVenuePickSql();
        captions = QStringLiteral("Venue ID\nVenue Name");
        title = QStringLiteral("Please select venue");
    } else {
        sql = FixtureMatchDescPickSql(InterfaceLanguageCode());
        captions = QStringLiteral("Match Desc ID\nMatch Description");
        title = ApplyTerminology(QStringLiteral("Please select Match Description"));
    }
    // Passed in as the title of the picker and read afterwards as the text of the chosen row.
    QString description = title;
    // An empty or non-numeric result converts to 0 and leaves the cell alone. For teams the key -1
    // writes Bye instead of the description; for the other two pickers keyMinusOne is empty, so -1
    // would clear the cell.
    const int key = PickFromSQLList(sql, QStringLiteral("2"), captions, description, params).toInt();
    if (key == 0)
        return;
    put(key == -1 ? keyMinusOne : description);
}

void TImportForm::importMembers()
{
    MemberImportSettings settings;
    // No selected club is allowed but has to be confirmed, and goes to the import as -1. Either
    // question answered with no ends the method before anything has changed.
    if (clubCombo_->currentIndex() < 0) {
        if (!ui::dialogs().confirm(QStringLiteral(
                "You have selected no default club for import. Members will be imported into General Club (where no club "
                "is present in the import file) if you proceed. Do you wish to proceed?")))
            return;
        settings.DefaultClub = -1;
    } else {
        if (!ui::dialogs().confirm(QStringLiteral("Proceed with importing members (using default club \"%1\") where no "
                                                  "club is present in the import file?")
                                       .arg(clubCombo_->currentText())))
            return;
        settings.DefaultClub = clubCombo_->currentData().toInt();
    }
    // The status goes over as its position in MemberImportStatusNames, not as text, so the order
    // of that list matters.
    settings.DefaultStatus = statusCombo_->currentIndex();
    settings.DefaultSeason = seasonCombo_->currentIndex() >= 0 ? seasonCombo_->currentData().toInt() : 0;
    settings.ChangeClubOfExisting = updateClubCheck_->isChecked();
    settings.ActivateMembers = memberActiveCheck_->isChecked();
    settings.AddMissingLookups = true;
    settings.UserId = MaindataModule().UserID;

    MemberImportHooks hooks;
    hooks.LogFile = QDir(Globals().ImportFolder).filePath(QStringLiteral("MemberImportLog.txt"));
    // Processing events here lets the new text be painted and lets a click on Close through, which
    // is the way a cancel request gets in while the import occupies this thread.
    hooks.Progress = [this](const QString &text) {
        progressPanel_->setText(text);
        QCoreApplication::processEvents();
    };
    hooks.Cancelled = [this] { return importCancelled_; };
    // The picker is handed the run's own transaction. A result that is not a number comes back as
    // 0.
    hooks.PickMember = [](db::Transaction &tr, const QString &sql, const QVariantList &params) {
        QString description = QStringLiteral("Select the member for updating details");
        return PickFromSQLListIn(tr, sql, QStringLiteral("1"),
                                 QStringLiteral("Member ID\nFirst Name\nSurname\nDate of Birth\nClub\nAddress 1\n"
                                                "Suburb\nFirst Registered"),
                                 description, params)
            .toInt();
    };
    importing_ = true;
    // Reset for each run; otherwise a cancel from an earlier run would still be set and reported
    // to this one.
    importCancelled_ = false;
    selectFileButton_->setEnabled(false);
    importButton_->setEnabled(false);
    MemberImportOutcome outcome;
    try {
        outcome = RunMemberImport(MaindataModule().MainFIBDatabase, importFileName_, gridRows(), fields_, settings, hooks);
    } catch (const std::exception &e) {
        // The form is made usable again before the message is shown. The rows stay in the grid, so
        // the user can correct them and start again.
        importing_ = false;
        selectFileButton_->setEnabled(true);
        importButton_->setEnabled(true);
        ui::dialogs().message(MessageWithoutStatement(FailureMessage(e)), ui::Icon::Error);
        return;
    }
    // The open member lists show what the run kept before its closing message.
    if (outcome.Imported > 0)
        MemberListsChanged();
    ui::dialogs().message(outcome.Message, outcome.Failed ? ui::Icon::Error : ui::Icon::Information);
    if (ui::dialogs().confirm(QStringLiteral("Import finished, would you like to view the import log?")))
        (void)RunCommand([&] { ShellOpenDocument(hooks.LogFile); });
    importing_ = false;
    selectFileButton_->setEnabled(true);
    importButton_->setEnabled(true);
    model_->setRowCount(0);
    updateRowCount();
    // The work is done: the window closes (a failed run stays open with its message).
    if (!outcome.Failed)
        accept();
}

void TImportForm::importFixtures()
{
    // This copy is taken before the run and kept to the end: the row numbers in the outcome refer
    // to it, and the remaining grid is rebuilt from it.
    const office::SheetRows rows = gridRows();
    FixtureImportHooks hooks;
    hooks.LogFile = QDir(Globals().ImportFolder).filePath(QStringLiteral("FixtureImportLog.txt"));
    hooks.LanguageCode = InterfaceLanguageCode();
    // The wait window is created without a parent, so disabling this form does not disable it as
    // well. It lives on the stack and hooks.Progress points to it, so it has to outlast the run.
    TWaitForm wait;
    wait.setLine(0, QStringLiteral("Importing Fixture Data"));
    wait.showNow();
    hooks.Progress = &wait;
    // The window takes no input while the run shows its progress.
    importing_ = true;
    setEnabled(false);
    FixtureImportOutcome outcome;
    const bool ran = RunCommand(EveryFailureIn(QStringLiteral("importing fixture data")), [&] {
        // The wait window goes before any box is shown.
        const auto done = qScopeGuard([&] {
            wait.close();
            setEnabled(true);
            importing_ = false;
        });
        outcome = RunFixtureImport(MaindataModule().MainFIBDatabase, importFileName_, rows, hooks);
    });
    // After a failure of the whole run the grid is left untouched for another attempt, and no log
    // is offered.
    if (!ran) {
        importButton_->setEnabled(model_->rowCount() > 0);
        return;
    }
    // A competition that failed while it was written; the others were imported.
    for (const FixtureBlockOutcome &block : std::as_const(outcome.Blocks))
        if (!block.Error.isEmpty())
            ShowErrorMessage(block.Error, QStringLiteral("updating match data"));
    if (ui::dialogs().confirm(QStringLiteral("Import finished, would you like to view the import log?")))
        (void)RunCommand([&] { ShellOpenDocument(hooks.LogFile); });

    // What was imported leaves the grid; the blocks that were refused or failed
    // stay, with the cell of the first refusal current, to be corrected.
    QSet<int> imported;
    // Rows counts from 0 and indexes the copy taken at the start. Rows that belong to no imported
    // block stay in the grid, whatever the reason.
    for (const FixtureBlockOutcome &block : outcome.Blocks)
        if (block.Imported)
            for (int r : block.Rows)
                imported.insert(r);
    office::SheetRows left;
    // Maps an old row number to its place in the shortened grid. If rows 0 and 1 of five were
    // imported, the old rows 2, 3 and 4 become 0, 1 and 2.
    QHash<int, int> newRow;
    for (int r = 0; r < rows.size(); ++r) {
        if (imported.contains(r))
            continue;
        newRow.insert(r, int(left.size()));
        left << rows.at(r);
    }
    setGridRows(left);
    updateRowCount();
    importButton_->setEnabled(model_->rowCount() > 0);
    for (const FixtureBlockOutcome &block : outcome.Blocks) {
        // Row and Column of a refusal count from 1, unlike Rows. In the same example a refusal at
        // Row 4 means old row 3, which is now row 1. Only the first refusal whose row is still
        // present is marked.
        if (block.Refused && newRow.contains(block.Row - 1)) {
            importGrid_->setCurrentIndex(model_->index(newRow.value(block.Row - 1), block.Column - 1));
            break;
        }
    }
    // Every row imported: the window closes.
    if (model_->rowCount() == 0)
        accept();
}

void TImportForm::importPostalCodes()
{
    PostcodeImportHooks hooks;
    hooks.LogFile = QDir(Globals().ImportFolder).filePath(QStringLiteral("PostcodeImportLog.txt"));
    // Events are processed so that the progress text is painted while the import holds this
    // thread.
    hooks.Progress = [this](const QString &text) {
        progressPanel_->setText(text);
        QCoreApplication::processEvents();
    };
    selectFileButton_->setEnabled(false);
    importButton_->setEnabled(false);
    // Declared outside the command so that the guard inside it can restore the cursor before
    // RunCommand deals with a failure.
    ui::WaitCursor hourglass;
    PostcodeImportOutcome outcome;
    const QString where = QStringLiteral("importing postal codes");
    bool failed = !RunCommand(EveryFailureIn(where), [&] {
        // The window is ready again before a failure is shown.
        const auto ended = qScopeGuard([&] {
            hourglass.restore();
            selectFileButton_->setEnabled(true);
        });
        outcome = RunPostcodeImport(MaindataModule().MainFIBDatabase, importFileName_, gridRows(), hooks);
    });
    // A run can also stop without throwing and report the reason in its outcome. That is shown
    // here and counts as a failure; a stop without an error text does not.
    if (!failed && outcome.Stopped && !outcome.Error.isEmpty()) {
        ShowErrorMessage(outcome.Error, where);
        failed = true;
    }
    // The log is offered after a failure too, but only a run without one closes the window.
    if (ui::dialogs().confirm(QStringLiteral("Import finished, would you like to view the import log?")))
        (void)RunCommand([&] { ShellOpenDocument(hooks.LogFile); });
    if (!failed)
        accept();
}

} // namespace pennant
