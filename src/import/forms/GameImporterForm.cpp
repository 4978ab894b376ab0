/*
 * Builds a list of match files, shows what the importer can tell about each one, and runs one
 * import over the whole list. files_ is the master list and the grid is rebuilt from it row for
 * row, so a grid row number doubles as an index into files_. Code that changes files_ has to call
 * RefreshFileGrid, which recounts importable_, and then UpdateImportButtons, which reads that
 * count together with the selection and the current cell.
 */
#include "import/forms/GameImporterForm.h"

#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/ShellHelpers.h"
#include "import/GameImporter.h"
#include "results/forms/GeneralResultsForm.h"
#include "platform/ui/WaitCursor.h"

#include <platform/dialogs/Dialogs.h>

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace pennant::gameimport {

namespace {

const QString FileFilter = QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*");

} // namespace

TGameImporterForm::TGameImporterForm(db::Connection &connection, TStatsModule &stats, QWidget *parent)
    : ui::Form(parent), conn_(connection), stats_(stats)
{
    setObjectName(QStringLiteral("GameImporterForm"));
    setWindowTitle(QStringLiteral("Match Import Administration"));

    FileGrid = new QTableWidget(0, 4, this);
    FileGrid->setObjectName(QStringLiteral("FileGrid"));
    FileGrid->setHorizontalHeaderLabels({QStringLiteral("Files to Import"), QStringLiteral("Import History"),
                                         QStringLiteral("Match Details"), QString()});
    // The hidden column carries the match id as text; UpdateImportButtons and btnLoadClick read it
    // back from the current row.
    FileGrid->setColumnHidden(MatchIdColumn, true);
    FileGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FileGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileGrid->setWordWrap(true);
    FileGrid->horizontalHeader()->setDefaultSectionSize(242);
    FileGrid->horizontalHeader()->setStretchLastSection(false);
    FileGrid->horizontalHeader()->setSectionResizeMode(MatchColumn, QHeaderView::Stretch);
    FileGrid->verticalHeader()->setDefaultSectionSize(42);
    FileGrid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Two signals are needed because the buttons depend on two things: Delete and Preview on the
    // selection, Load on the current cell, which can move without the selection changing.
    connect(FileGrid, &QTableWidget::itemSelectionChanged, this, &TGameImporterForm::UpdateImportButtons);
    connect(FileGrid, &QTableWidget::currentCellChanged, this, [this] { UpdateImportButtons(); });

    // The button pointer is taken by reference, so each call fills the member itself. An empty
    // hint leaves the button without a tooltip.
    const auto button = [this](QPushButton *&b, const char *name, const char *caption, const char *hint,
                               void (TGameImporterForm::*handler)()) {
        b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        if (*hint)
            b->setToolTip(QString::fromUtf8(hint));
        connect(b, &QPushButton::clicked, this, handler);
    };
    button(btnAdd, "btnAdd", "Add", "Select files to import", &TGameImporterForm::btnAddClick);
    button(btnImport, "btnImport", "Import", "Proceed with importing the files in the list",
           &TGameImporterForm::btnImportClick);
    button(btnDelete, "btnDelete", "Delete", "Remove Selected Import Files from the list",
           &TGameImporterForm::btnDeleteClick);
    button(btnPreview, "btnPreview", "Preview", "Preview the selected file in editor",
           &TGameImporterForm::btnPreviewClick);
    button(btnLoad, "btnLoad", "Load", "Load the game associated with the import file",
           &TGameImporterForm::btnLoadClick);
    button(btnHelp, "btnHelp", "Help", "", &TGameImporterForm::btnHelpClick);
    button(btnClose, "btnClose", "Close", "", &TGameImporterForm::btnCancelClick);
    lblFileCount = new QLabel(this);
    lblFileCount->setObjectName(QStringLiteral("lblFileCount"));

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnAdd, btnImport, btnDelete, btnPreview, btnLoad})
        buttons->addWidget(b);
    buttons->addWidget(lblFileCount);
    buttons->addStretch();
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FileGrid, 1);
    layout->addLayout(buttons);
    resize(1000, 560);
    UpdateImportButtons();
}

TGameImporterForm::~TGameImporterForm() = default;

void TGameImporterForm::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    // Qt sends a show event each time the window is shown again, for instance after being
    // minimised; the flag keeps FormShow to the first one.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TGameImporterForm::FormShow()
{
    importable_ = 0;
    UpdateImportButtons();
}

void TGameImporterForm::AddFiles(const QStringList &files)
{
    // Names are compared exactly, case included: adding a.txt, a.txt and b.txt gives two entries,
    // and A.txt would be a third.
    for (const QString &file : files)
        if (!file.isEmpty() && !files_.contains(file))
            files_ << file;
    RefreshFileGrid();
    UpdateImportButtons();
}

void TGameImporterForm::RefreshFileGrid()
{
    importable_ = 0;
    FileGrid->clearContents();
    // Dropping rows can change the selection and so run UpdateImportButtons in mid-refresh, while
    // the count is still 0. That is why callers update the buttons again afterwards.
    FileGrid->setRowCount(int(files_.size()));
    for (int i = 0; i < files_.size(); ++i) {
        const QString &file = files_.at(i);
        QString history;
        {
            // History and match details each come from an importer of their own, gone before the
            // next is made, so nothing held in one carries over to the other.
            TGameImporter importer(conn_, stats_);
            importer.SetFileName(file);
            importer.ReadImportHistory(history);
        }
        QString details, reason;
        // Stays 0 unless the importer finds a match. The 0 is stored in the hidden column, where
        // it keeps Load disabled, and the row is left out of importable_.
        int matchId = 0;
        {
            TGameImporter importer(conn_, stats_);
            importer.SetFileName(file);
            if (importer.ReadGameInfo(reason, matchId))
                details = importer.GetMatchDescription();
            else
                details = QStringLiteral("Invalid import file - ") + reason;
        }
        FileGrid->setItem(i, FileColumn, new QTableWidgetItem(file));
        FileGrid->setItem(i, HistoryColumn, new QTableWidgetItem(history));
        FileGrid->setItem(i, MatchColumn, new QTableWidgetItem(details));
        FileGrid->setItem(i, MatchIdColumn, new QTableWidgetItem(QString::number(matchId)));
        if (matchId > 0)
            ++importable_;
    }
    FileGrid->resizeRowsToContents();
}

QList<int> TGameImporterForm::selectedRows() const
{
    // The selection holds one index per cell, so a selected row turns up several times; the set
    // reduces it to one. A QSet has no order, hence the sort, which btnDeleteClick relies on.
    QSet<int> rows;
    for (const QModelIndex &index : FileGrid->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    QList<int> sorted(rows.begin(), rows.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void TGameImporterForm::UpdateImportButtons()
{
    const bool selected = !selectedRows().isEmpty();
    btnImport->setEnabled(importable_ > 0);
    btnDelete->setEnabled(selected);
    btnPreview->setEnabled(selected && !files_.isEmpty());
    const int row = FileGrid->currentRow();
    // There is no item when no cell is current or the row is not filled yet, so the pointer is
    // tested before its text is read.
    const QTableWidgetItem *id = row >= 0 ? FileGrid->item(row, MatchIdColumn) : nullptr;
    btnLoad->setEnabled(id && id->text() != QLatin1String("0"));
    lblFileCount->setText(QStringLiteral("%1 import files").arg(files_.size()));
}

void TGameImporterForm::btnAddClick()
{
    AddFiles(ui::dialogs().openFileNames(QStringLiteral("Add Import Files"), Globals().ImportFolder, FileFilter, 1));
}

void TGameImporterForm::btnDeleteClick()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        ui::dialogs().message(QStringLiteral("There are no selected import files to remove."), ui::Icon::Error);
    } else if (ui::dialogs().confirm(QStringLiteral("Are you sure that you wish to remove the %1 selected import "
                                                    "file(s) from the list?")
                                         .arg(rows.size()))) {
        // Removal runs from the highest row down, so the positions still to be removed stay valid.
        // With rows 1 and 3 selected, 3 goes first; starting with 1 would move the old row 3 to 2.
        for (auto it = rows.crbegin(); it != rows.crend(); ++it)
            if (*it < files_.size())
                files_.removeAt(*it);
        RefreshFileGrid();
    }
    UpdateImportButtons();
}

void TGameImporterForm::btnImportClick()
{
    if (!files_.isEmpty() &&
        !ui::dialogs().confirm(QStringLiteral("Proceed with import of the %1 import file(s)?").arg(files_.size())))
        return;
    // The error text is kept until the wait cursor is gone, the grid is refreshed and the log has
    // been offered, and only then shown.
    QString failure;
    {
        ui::WaitCursor wait;
        TGameImporter importer(conn_, stats_);
        try {
            // The importer gets the whole list as one string, one file name per line, including
            // files for which no match was found.
            importer.ImportFiles(files_.join(QLatin1Char('\n')), QString());
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        // Read while the importer still exists, and outside the try, so the log can be offered
        // after a failed run too.
        logFile_ = importer.LogFileName();
    }
    // Reads the files again so that the history column takes in the run just made.
    RefreshFileGrid();
    UpdateImportButtons();
    if (ui::dialogs().confirm(QStringLiteral("Import finished, would you like to view the import log?")))
        (void)RunCommand([this] { ShellOpenDocument(logFile_); });
    if (!failure.isEmpty())
        ui::dialogs().message(failure, ui::Icon::Error);
}

void TGameImporterForm::btnPreviewClick()
{
    const int row = FileGrid->currentRow();
    // The file may have been moved or deleted since it was listed; then the click does nothing.
    if (row >= 0 && row < files_.size() && QFileInfo(files_.at(row)).isFile())
        (void)RunCommand([&] { ShellOpenDocument(files_.at(row)); });
}

void TGameImporterForm::btnLoadClick()
{
    const int row = FileGrid->currentRow();
    const QTableWidgetItem *id = row >= 0 ? FileGrid->item(row, MatchIdColumn) : nullptr;
    // Text that is not a number converts to 0, so it is treated like a file without a match.
    if (id && id->text().toInt() > 0)
        results::OpenMatchEntryForm(id->text().toInt(), this);
}

void TGameImporterForm::btnHelpClick()
{
    ShowHelpTopic(this);
}

void TGameImporterForm::btnCancelClick()
{
    reject();
}

} // namespace pennant::gameimport
