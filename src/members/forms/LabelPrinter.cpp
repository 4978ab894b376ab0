/*
 * Lays out member labels on an editable sheet and sends that sheet to a printer, a preview, a PDF
 * or a file. LoadLabels reads the labels into labels_, and FillLabels spreads them over the chosen
 * number of columns. From then on the grid is the source of the output, so typed changes, inserted
 * rows and loaded files are what gets printed. Print, preview and PDF all go through paint(),
 * which takes the cells, sizes and font as they are when it is called.
 */
#include "members/forms/LabelPrinter.h"

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "shell/forms/ExportGrid.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/WaitCursor.h"
#include "core/ErrorBox.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pennant::members {

TLabelPrinter::TLabelPrinter(db::Connection &conn, QWidget *parent)
    : ui::Form(parent), conn_(conn), font_(QStringLiteral("Verdana"), 8)
{
    setObjectName(QStringLiteral("LabelPrinter"));
    setWindowTitle(QStringLiteral("Label Printer"));
    resize(884, 564);
    auto *top = new QHBoxLayout;
    auto button = [this, top](const QString &caption, const QString &tip, auto slot) {
        auto *b = new QPushButton(caption, this);
        b->setToolTip(tip);
        b->setMinimumHeight(36);
        connect(b, &QPushButton::clicked, this, slot);
        top->addWidget(b);
        return b;
    };
    button(QStringLiteral("Print"), QStringLiteral("Print the labels"), &TLabelPrinter::PrintClick);
    button(QStringLiteral("Preview"), QStringLiteral("Preview the labels"), &TLabelPrinter::PreviewClick);
    button(QStringLiteral("PDF"), QStringLiteral("Save the labels as a PDF file"), &TLabelPrinter::PdfClick);
    button(QStringLiteral("Font"), QStringLiteral("Choose the labels' font"), &TLabelPrinter::FontClick);
    button(QStringLiteral("Load"), QStringLiteral("Load labels from a file"), &TLabelPrinter::LoadClick);
    button(QStringLiteral("Save"), QStringLiteral("Save the labels to a file"), &TLabelPrinter::SaveClick);
    top->addStretch();

    // The sizes are kept as plain text and are only parsed in settings(), so a wrong entry comes
    // to light when a command needs it.
    auto edit = [this](const QString &value) {
        auto *e = new QLineEdit(value, this);
        e->setMaximumWidth(70);
        return e;
    };
    LabelWidth = edit(QStringLiteral("50"));
    LabelHeight = edit(QStringLiteral("20"));
    IndentLeft = edit(QStringLiteral("5"));
    IndentTop = edit(QStringLiteral("5"));
    Vertical = edit(QStringLiteral("8"));
    Horizontal = new QSpinBox(this);
    Horizontal->setRange(0, 20);
    Horizontal->setValue(3);
    Borders = new QCheckBox(QStringLiteral("Borders"), this);
    auto *sizes = new QFormLayout;
    sizes->addRow(QStringLiteral("Label width"), LabelWidth);
    sizes->addRow(QStringLiteral("Label height"), LabelHeight);
    auto *indents = new QFormLayout;
    indents->addRow(QStringLiteral("Indent from left"), IndentLeft);
    indents->addRow(QStringLiteral("Indent from top "), IndentTop);
    auto *counts = new QFormLayout;
    counts->addRow(QStringLiteral("Nr of labels / page (horizontal)"), Horizontal);
    counts->addRow(QStringLiteral("Nr of labels / page (vertical)"), Vertical);
    auto *settingsRow = new QHBoxLayout;
    settingsRow->addLayout(sizes);
    settingsRow->addLayout(indents);
    settingsRow->addLayout(counts);
    settingsRow->addWidget(Borders);
    settingsRow->addStretch();
    // Connected after setValue(3), so the starting value triggers nothing. Zero lies within the
    // box's range but is ignored, which leaves the sheet as it is. Any other change lays the sheet
    // out again from labels_, and cells edited by hand are lost.
    connect(Horizontal, &QSpinBox::valueChanged, this, [this](int columns) {
        if (columns != 0)
            FillLabels(columns);
    });

    Grid = new QTableWidget(60, 3, this);
    Grid->setObjectName(QStringLiteral("LabelGrid"));
    Grid->horizontalHeader()->setDefaultSectionSize(248);
    Grid->verticalHeader()->setDefaultSectionSize(64);
    Grid->setWordWrap(true);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu lives on the stack, which works because exec() blocks until it closes.
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        QMenu *exportMenu = menu.addMenu(QStringLiteral("Export"));
        exportMenu->addAction(QStringLiteral("Microsoft Excel"), this, [this] { ExportClick(1); });
        exportMenu->addAction(QStringLiteral("Microsoft Word"), this, [this] { ExportClick(0); });
        // currentRow() is -1 when no cell is current; max() turns that into 0 and the row goes in
        // at the top. Otherwise it goes in above the current row. The new row has no items, a case
        // sheet() allows for.
        menu.addAction(QStringLiteral("Insert Row"), this, [this] { Grid->insertRow(std::max(0, Grid->currentRow())); });
        menu.addAction(QStringLiteral("Delete Row"), this, [this] {
            if (Grid->currentRow() >= 0)
                Grid->removeRow(Grid->currentRow());
        });
        // A scroll area reports this position relative to its viewport, so mapping it from Grid
        // itself would shift the menu by the size of the headers.
        menu.exec(Grid->viewport()->mapToGlobal(at));
    });

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { helpRequested(); });
    bottom->addWidget(close);
    bottom->addWidget(help);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(settingsRow);
    layout->addWidget(Grid, 1);
    layout->addLayout(bottom);
}

TLabelPrinter::~TLabelPrinter() = default;

// ------------------------------------------------------------ label files

void TLabelPrinter::SaveClick()
{
    ExportGridToFile(5, Grid, QStringLiteral("Address Labels"), false, true);
}

void TLabelPrinter::LoadClick()
{
    const QString file = ui::dialogs().openFileName(QString(), Globals().ExportFolder, QStringLiteral("Label Files|*.lbl"));
    QString error;
    if (!file.isEmpty() && !LoadGridFile(*Grid, file, &error))
        ui::dialogs().message(QStringLiteral("The labels could not be loaded: %1").arg(error), ui::Icon::Error);
    // The sheet is the file's now: its columns stay as loaded.
    const QSignalBlocker quiet(Horizontal);
    // Without the blocker, a changed column count would call FillLabels and replace the cells just
    // loaded with those of labels_.
    Horizontal->setValue(Grid->columnCount());
    Horizontal->setEnabled(false);
}

void TLabelPrinter::ExportClick(int format)
{
    // The format is 1 for Excel and 0 for Word, as the context menu passes it.
    RunCommand({.shows = CommandShows::Refusals}, [&] {
        ExportGridToFile(format, Grid, QStringLiteral("Address Labels"), true, true);
    });
}

void TLabelPrinter::LoadLabels(const QString &selectText, const TBoundSql &whereText, int columns)
{
    {
        // The inner block ends the wait cursor as soon as the read is over, also when the read
        // throws.
        const ui::WaitCursor hourglass;
        labels_ = ReadMemberLabels(conn_, selectText, whereText);
    }
    // The sheet is filled by the direct call below, not by the signal. setValue() emits only on a
    // change, so with the box already at 3 and columns 3 the signal would never come, and with
    // another number the sheet would be filled twice.
    const QSignalBlocker block(Horizontal);
    Horizontal->setValue(columns);
    FillLabels(columns);
}

void TLabelPrinter::FillLabels(int columns)
{
    // With no labels read or no columns asked for, the sheet keeps what it shows.
    if (labels_.isEmpty() || columns < 1)
        return;
    // The qualifier is needed because this method hides the namespace function of the same name.
    // The loops below index every row up to columns without a check, so each row returned must
    // hold at least that many texts.
    const TLabelGrid cells = members::FillLabels(labels_, columns);
    Grid->clear();
    Grid->setColumnCount(columns);
    Grid->setRowCount(int(cells.size()));
    // The table takes ownership of each item. Line ends become a plain "\n", so sheet() later
    // hands out texts with that form of line break.
    for (int r = 0; r < cells.size(); ++r)
        for (int c = 0; c < columns; ++c)
            Grid->setItem(r, c, new QTableWidgetItem(QString(cells[r][c]).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
}

// Reads the grid back as texts. A cell never filled has no item and gives an empty string, so each
// row has columnCount() entries: a new row in a three-column sheet yields three empty texts, and
// the labels after it keep their positions.
TLabelGrid TLabelPrinter::sheet() const
{
    TLabelGrid cells;
    for (int r = 0; r < Grid->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < Grid->columnCount(); ++c)
            row << (Grid->item(r, c) ? Grid->item(r, c)->text() : QString());
        cells << row;
    }
    return cells;
}

TLabelSettings TLabelPrinter::settings() const
{
    return ParseLabelSettings(LabelWidth->text(), LabelHeight->text(), IndentLeft->text(), IndentTop->text(),
                              Vertical->text(), Borders->isChecked());
}

// Parses the settings anew on each call, so callers need not hand over the ones they checked
// beforehand.
int TLabelPrinter::paint(QPagedPaintDevice &device)
{
    return PrintLabelSheet(device, sheet(), settings(), font_);
}

void TLabelPrinter::PrintClick()
{
    RunCommand({.shows = CommandShows::Refusals}, [&] {
        // The result is not used; parsing here lets settings that are refused stop the command
        // before the print dialog opens.
        const TLabelSettings checked = settings();
        Q_UNUSED(checked);
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        paint(printer);
    });
}

void TLabelPrinter::PreviewClick()
{
    RunCommand({.shows = CommandShows::Refusals}, [&] {
        // Parsed ahead of the preview so that a refusal is raised here, within RunCommand, and not
        // first from the paint handler.
        const TLabelSettings checked = settings();
        Q_UNUSED(checked);
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog preview(&printer, this);
        preview.setWindowTitle(QStringLiteral("Preview"));
        preview.resize(550, 750);
        // The preview asks for painting again when its page setup changes, so the handler must be
        // able to run several times; paint() rebuilds everything on each call.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { paint(*p); });
        preview.exec();
    });
}

bool TLabelPrinter::WritePdf(const QString &file)
{
    return RunCommand(CommandFailures{.shows = CommandShows::Refusals}, [&] {
        const TLabelSettings checked = settings();
        Q_UNUSED(checked);
        // QSaveFile writes to a temporary file and replaces the target only in commit(). If
        // painting throws, an existing PDF of that name stays untouched.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            throw EPYCException(QStringLiteral("The file %1 could not be written: %2").arg(file, out.errorString()));
        {
            // The block destroys the writer before commit(), so nothing is still using the device
            // when the file is closed and put in place.
            QPdfWriter pdf(&out);
            pdf.setPageSize(QPageSize(QPageSize::A4));
            pdf.setTitle(QStringLiteral("Address Labels"));
            paint(pdf);
        }
        if (!out.commit())
            throw EPYCException(QStringLiteral("The file %1 could not be written: %2").arg(file, out.errorString()));
    });
}

void TLabelPrinter::PdfClick()
{
    const QString file = ui::dialogs().saveFileName(QStringLiteral("Address Labels"),
                                                    QStringLiteral("Address Labels.pdf"),
                                                    QStringLiteral("PDF files|*.pdf"));
    // An empty name means the file dialog was cancelled, and nothing is written.
    if (!file.isEmpty())
        WritePdf(file);
}

void TLabelPrinter::FontClick()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font_, this);
    if (!ok)
        return;
    // font_ is what paint() prints with, while the grid has its own font; both are set so the
    // sheet on screen matches the printed labels.
    font_ = chosen;
    Grid->setFont(chosen);
}

} // namespace pennant::members
