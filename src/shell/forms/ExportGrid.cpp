/*
 * Takes the contents of a table view out to a file or the clipboard, and reads the label grid file
 * back into a table widget. The file exports share one path: check the export right where the
 * format needs it, settle the file name, write under a wait cursor, then report a failure or offer
 * to open the result. Workbooks, pages and .docx documents are handed to the ui and office
 * libraries, while the rich text and the label grid file are built here as strings and written
 * through QSaveFile.
 */
#include "shell/forms/ExportGrid.h"

#include "core/GlobalState.h"
#include "core/Rights.h"
#include "core/ShellHelpers.h"
#include "core/ErrorBox.h"
#include "platform/ui/WaitCursor.h"

#include <platform/dialogs/Dialogs.h>
#include <platform/office/WordDocuments.h>
#include <platform/ui/GridExport.h>
#include <platform/ui/GridPrint.h>

#include <QAbstractItemModel>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QTableWidget>
#include <QDir>
#include <QSaveFile>
#include <QGuiApplication>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace pennant {

namespace {

ui::GridExportFormat formatOf(int format)
{
    // Turns the caller's number into the library's format and throws for a number it does not
    // know, so code after this call can rely on a valid format.
    ui::GridExportFormat f{};
    if (!ui::gridExportFormat(format, &f))
        throw std::invalid_argument("ExportGrid: the format must be 1 to 4, not " + std::to_string(format));
    return f;
}

} // namespace

QString ExportGridFileName(int format, const QString &baseName)
{
    // "Competitions 2010/11" in format 1 becomes "Competitions 2010 11.xlsx": the slash turns into
    // a blank, there is no dot to cut at, and the extension is added. With a dot present, the text
    // from the last one on is dropped first.
    QString name = baseName;
    for (QChar c : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char('*'), QLatin1Char('?')})
        name.replace(c, QLatin1Char(' '));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name + ui::gridExportExtension(formatOf(format));
}

bool ExportGrid(int format, QTableView *grid, const QString &baseName)
{
    CheckWrite(raExport);
    // Converted before the dialog opens, so a wrong format throws without the user having been
    // asked for a name.
    const ui::GridExportFormat f = formatOf(format);
    const QString folder = Globals().ExportFolder.isEmpty() ? QDir::currentPath() : Globals().ExportFolder;
    const QString proposed = QDir(folder).filePath(ExportGridFileName(format, baseName));
    const QString fileName = ui::dialogs().saveFileName(QString(), proposed, ui::gridExportFilter(f));
    if (fileName.isEmpty())
        return false;
    QString error;
    bool written = false;
    {
        // The inner block ends the wait cursor's life before a message or question is shown.
        ui::WaitCursor wait;
        if (!grid)
            error = QStringLiteral("There is no grid to export.");
        else
            written = ui::exportGrid(*grid, f, fileName, &error);
    }
    if (!written) {
        ui::dialogs().message(QStringLiteral("The data could not be exported.\n%1").arg(error), ui::Icon::Error);
        return false;
    }
    // The file is already written here, so the result is true whatever the user answers and
    // whatever becomes of opening it.
    if (ui::dialogs().confirm(
            QStringLiteral("The data has been exported to %1.\nWould you like to open the file now?").arg(fileName)))
        (void)RunCommand([&] { ShellOpenDocument(fileName); });
    return true;
}

namespace {

QString rtfText(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\line ");
        else if (c.unicode() < 128)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
    }
    return out;
}

} // namespace

// Works in stages: collect the shown texts, measure the columns, choose orientation and font size,
// divide the columns among pages, then write the markup. The order matters, because each stage
// uses the widths left by the one before. A grid without a model gives a valid document with no
// table.
QString GridDocumentText(const QTableView &grid, const QString &title)
{
    // A4 with margins of 2 cm, in twips (1/1440 inch).
    constexpr int paperShort = 11906, paperLong = 16838, margin = 1134;
    constexpr int portraitRoom = paperShort - 2 * margin, landscapeRoom = paperLong - 2 * margin;
    constexpr int cellPadding = 2 * 80;      // \trgaph80 on each side
    constexpr int widestColumn = 4320;       // three inches: longer texts wrap
    QAbstractItemModel *model = grid.model();
    // The columns the grid shows (not hidden, not shrunk to nothing), in its order.
    QList<int> columns;
    if (model)
        for (int c : ui::shownColumns(grid))
            if (grid.horizontalHeader()->sectionSize(c) > 0)
                columns << c;
    // head, each entry of rows and widths share one index, the position within columns and not the
    // model's column number. The bands below hold these positions too.
    QStringList head;
    QList<QStringList> rows;
    if (model) {
        for (int c : columns)
            head << model->headerData(c, Qt::Horizontal).toString();
        // A model that loads lazily counts just the rows fetched so far, so the rest is pulled in
        // before rowCount is used.
        while (model->canFetchMore({}))
            model->fetchMore({});
        for (int r = 0; r < model->rowCount(); ++r) {
            if (grid.isRowHidden(r))
                continue;
            QStringList cells;
            for (int c : columns)
                cells << ui::gridCellText(model->index(r, c).data());
            rows << cells;
        }
    }
    // Each column as wide as its widest text (heading in bold) at the font
    // size used, a page turned to landscape when they are wider than a
    // portrait page, and the font made smaller (to 6 points) and then the
    // columns narrower (their texts wrapping) when even that is too narrow.
    const auto widthsAt = [&](int halfPoints) {
        QFont plain(QStringLiteral("Arial"));
        plain.setPixelSize(halfPoints * 10); // measured in twentieths of a point: twips
        QFont bold(plain);
        bold.setBold(true);
        const QFontMetricsF fm(plain), fb(bold);
        QList<int> widths;
        for (int i = 0; i < columns.size(); ++i) {
            // Starts from the bold heading, then takes the widest single line of any cell, since a
            // line break in a cell becomes a break in the document as well.
            double w = fb.horizontalAdvance(head.value(i));
            for (const QStringList &cells : rows)
                for (const QString &line : cells.value(i).split(QLatin1Char('\n')))
                    w = std::max(w, fm.horizontalAdvance(line));
            // A text measuring 1000.2 twips gets 1001 + 160 + 40 = 1201. The padding must be
            // included, as the cell's width covers it, and the cap applies to the whole sum.
            widths << std::min(widestColumn, int(std::ceil(w)) + cellPadding + 40);
        }
        return widths;
    };
    const auto total = [](const QList<int> &widths) { return std::accumulate(widths.cbegin(), widths.cend(), 0); };
    // 10 points, down to 8 (a size still read without effort) while the
    // columns are wider than the page.
    constexpr int largestFont = 20, smallestFont = 16; // in half points
    int halfPoints = largestFont;
    QList<int> widths = widthsAt(halfPoints);
    // The room is 11906 - 2268 = 9638 twips upright and 14570 in landscape. Orientation is settled
    // at the largest font and not reconsidered after shrinking.
    const bool landscape = total(widths) > portraitRoom;
    const int room = landscape ? landscapeRoom : portraitRoom;
    // Runs for landscape pages alone, since a portrait page was chosen because the widths already
    // fit. It takes four steps at most, from 20 to 16 half points, measuring everything again each
    // time.
    while (total(widths) > room && halfPoints > smallestFont)
        widths = widthsAt(--halfPoints);

    // The columns of each page across: all of them when they fit, else the
    // grid's first columns (up to three: a list's number and names) repeated
    // on every page, cut to a third of the page together (their texts wrap),
    // each followed by as many of the others as the page holds. The other
    // columns keep their widths.
    QList<QList<int>> bands; // positions in Columns
    if (total(widths) <= room) {
        QList<int> all;
        for (int i = 0; i < widths.size(); ++i)
            all << i;
        bands << all;
    } else {
        QList<int> repeated;
        QList<double> repeatedNatural;
        // Getting here takes at least four columns, because three at the cap of 4320 make 12960
        // and fit in 14570. So three are repeated and at least one is left to follow them.
        for (int i = 0; i < std::min<int>(3, int(widths.size()) - 1); ++i) {
            repeated << i;
            repeatedNatural << widths[i];
        }
        // In landscape the repeated columns share 14570 / 3 = 4856 twips.
        const QList<double> cut = ui::fitColumnWidths(repeatedNatural, room / 3);
        int repeatedWidth = 0;
        // Writes the cut widths back into widths, so that the cell edges computed later agree with
        // the room counted here.
        for (int i : repeated)
            repeatedWidth += widths[i] = int(cut[i]);
        QList<int> band = repeated;
        int used = repeatedWidth;
        for (int i = int(repeated.size()); i < widths.size(); ++i) {
            // The second condition keeps a page from holding nothing but the repeated columns.
            // With 4500 twips repeated and others of 4000 each, two fit (12500) and the third,
            // which would reach 16500, starts a new band.
            if (used + widths[i] > room && band.size() > repeated.size()) {
                bands << band;
                band = repeated;
                used = repeatedWidth;
            }
            band << i;
            used += widths[i];
        }
        // The loop stores a band when the next one begins, so the last is still pending here.
        bands << band;
    }

    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n");
    // Landscape swaps the paper's sides, and the section repeats the same size; %1 and %2 each
    // appear twice and are filled together.
    rtf += landscape ? QStringLiteral("\\paperw%1\\paperh%2\\landscape\\sectd\\lndscpsxn\\pgwsxn%1\\pghsxn%2")
                           .arg(paperLong)
                           .arg(paperShort)
                     : QStringLiteral("\\paperw%1\\paperh%2").arg(paperShort).arg(paperLong);
    // \fs counts in half points, so halfPoints goes in unconverted.
    rtf += QStringLiteral("\\margl%1\\margr%1\\margt%1\\margb%1\\f0\\fs%2\n").arg(margin).arg(halfPoints);
    if (model) {
        // Each band is a full pass over all rows, starting on a new page. The reader gets every
        // row for the first group of columns, then every row again for the next.
        for (qsizetype b = 0; b < bands.size(); ++b) {
            const QList<int> &band = bands[b];
            if (b > 0)
                rtf += QStringLiteral("\\page\n");
            if (!title.isEmpty())
                rtf += bands.size() > 1
                           ? QStringLiteral("{\\b\\fs28 %1 (%2 of %3)}\\par\\par\n").arg(rtfText(title)).arg(b + 1).arg(bands.size())
                           : QStringLiteral("{\\b\\fs28 %1}\\par\\par\n").arg(rtfText(title));
            // Borders only where a line is drawn: the heading boxed, then
            // each cell's right and bottom line (the first cell's left too),
            // so that neighbours never draw the same line twice; a row's
            // paragraphs are in the table from its first cell on.
            QString headingDefs, cellDefs;
            // \cellx wants the right edge of a cell measured from the table's left, not its width,
            // hence the running sum: widths of 1200 and 1500 give 1200 and 2700.
            int right = 0;
            for (int i : band) {
                right += widths[i];
                const QString left = i == band.first() ? QStringLiteral("\\clbrdrl\\brdrs") : QString();
                headingDefs += QStringLiteral("\\clbrdrt\\brdrs%1\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%2").arg(left).arg(right);
                cellDefs += QStringLiteral("%1\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%2").arg(left).arg(right);
            }
            // Receives a complete row and picks the band's positions from it, so the same lists
            // serve each band. The definitions must come before the cells they describe.
            auto row = [&](const QStringList &cells, bool heading) {
                // The heading row is repeated at the top of every page.
                rtf += heading ? QStringLiteral("\\trowd\\trgaph80\\trhdr") + headingDefs
                               : QStringLiteral("\\trowd\\trgaph80") + cellDefs;
                rtf += QStringLiteral("\n\\intbl");
                for (int i : band)
                    rtf += (heading ? QStringLiteral("{\\b %1}\\cell ") : QStringLiteral(" %1\\cell")).arg(rtfText(cells.value(i)));
                rtf += QStringLiteral("\\row\n");
            };
            // A long list goes out as tables of a page or so each, every one
            // headed by the captions: a word processor lays out one table of
            // thousands of rows slowly beyond use.
            constexpr int rowsPerTable = 50;
            // The test r == 0 lets the captions appear even when there are no rows. With 120 rows
            // the tables start at 0, 50 and 100, and the last holds 20.
            for (qsizetype r = 0; r < rows.size() || r == 0; r += rowsPerTable) {
                // Without a paragraph between them, word processors would join neighbouring tables
                // into one; at \fs4 it is just two points high.
                if (r > 0)
                    rtf += QStringLiteral("{\\pard\\fs4\\par}\n");
                row(head, true);
                for (qsizetype k = r; k < std::min(rows.size(), r + rowsPerTable); ++k)
                    row(rows[k], false);
            }
        }
    }
    return rtf + QStringLiteral("}\n");
}

bool ExportGridAsDocument(QTableView *grid, const QString &baseName, const QString &title)
{
    CheckWrite(raExport);
    const QString folder = Globals().ExportFolder.isEmpty() ? QDir::currentPath() : Globals().ExportFolder;
    // Borrows the cleaning of the name from format 3, whose extension ".txt" is the four
    // characters chopped off next.
    QString name = ExportGridFileName(3, baseName);
    name.chop(4);
    QString fileName = ui::dialogs().saveFileName(QString(), QDir(folder).filePath(name + QStringLiteral(".rtf")),
                                                        QStringLiteral("Word Document (*.rtf)|*.rtf"));
    if (fileName.isEmpty())
        return false;
    // A name typed without an extension gets the document's.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".rtf");
    // From here on an empty error means success; a missing grid fills it at once and skips the
    // writing.
    QString error = grid ? QString() : QStringLiteral("There is no grid to export.");
    if (grid) {
        ui::WaitCursor wait;
        // QSaveFile writes to a temporary file and replaces the target on commit, so a failed
        // export leaves an earlier file of that name intact.
        QSaveFile file(fileName);
        // Latin-1 loses nothing, because rtfText has already escaped whatever lies beyond ASCII.
        const QByteArray bytes = GridDocumentText(*grid, title).toLatin1();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            error = QStringLiteral("%1: %2").arg(fileName, file.errorString());
    }
    if (!error.isEmpty()) {
        ui::dialogs().message(QStringLiteral("The data could not be exported.\n%1").arg(error), ui::Icon::Error);
        return false;
    }
    if (ui::dialogs().confirm(
            QStringLiteral("The data has been exported to %1.\nWould you like to open the file now?").arg(fileName)))
        (void)RunCommand([&] { ShellOpenDocument(fileName); });
    return true;
}

namespace {

// The cells of the grid as it shows them: captions (when shown) and rows of
// the shown columns.
office::TextTable gridTable(const QTableView &grid)
{
    office::TextTable t;
    QAbstractItemModel *model = grid.model();
    if (!model)
        return t;
    const QList<int> columns = ui::shownColumns(grid);
    // Fetches a lazily loaded model to its end, as both the caption test and the row loop below
    // depend on rowCount.
    while (model->canFetchMore({}))
        model->fetchMore({});
    // Row captions of their own (times, names; not the row numbers a grid
    // shows by default) are the grid's first column.
    bool rowCaptions = false;
    // One caption that differs from its row number is enough, and the search stops there.
    if (grid.verticalHeader() && !grid.verticalHeader()->isHidden())
        for (int r = 0; r < model->rowCount() && !rowCaptions; ++r)
            rowCaptions = model->headerData(r, Qt::Vertical).toString() != QString::number(r + 1);
    // Column captions likewise: a grid that shows only column numbers has none.
    bool columnCaptions = false;
    // Captions "1", "2", "3" over the first three columns count as none, while a single named
    // column brings in the headings of all shown columns.
    if (grid.horizontalHeader() && !grid.horizontalHeader()->isHidden())
        for (int c : columns)
            columnCaptions = columnCaptions || model->headerData(c, Qt::Horizontal).toString() != QString::number(c + 1);
    if (columnCaptions) {
        // The blank heading stands over the row captions; without it each heading would sit one
        // column too far left.
        if (rowCaptions)
            t.headings << QString();
        for (int c : columns)
            t.headings << model->headerData(c, Qt::Horizontal).toString();
    }
    for (int r = 0; r < model->rowCount(); ++r) {
        if (grid.isRowHidden(r))
            continue;
        QStringList cells;
        if (rowCaptions)
            cells << model->headerData(r, Qt::Vertical).toString();
        for (int c : columns)
            cells << ui::gridCellText(model->index(r, c).data());
        t.rows << cells;
    }
    return t;
}

// The result holds no raw tab, CR or LF, which is what lets the file use them as separators. The
// backslash is doubled so that a typed "\t" (two characters) is not read back as a tab.
QString escapeCell(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// Reverses escapeCell in one pass from left to right, using up two characters per escape, so "\\t"
// gives a backslash and a "t" and not a tab. A lone backslash at the end is kept, and an unknown
// escape yields its second character.
QString unescapeCell(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const QChar n = text[++i];
        out += n == u't' ? QChar(u'\t') : n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n;
    }
    return out;
}

// Name with the extension of Format forced.
QString withExtension(const QString &name, const QString &extension)
{
    const QFileInfo info(name);
    // "report.xls" with ".xlsx" keeps 10 - 3 - 1 = 6 characters, "report", and becomes
    // "report.xlsx". Just the last suffix is replaced.
    const QString base = info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1);
    return base + extension;
}

} // namespace

bool SaveGridFile(const QTableView &grid, const QString &path, QString *error)
{
    // Takes the model's columns and rows directly, so hidden ones are saved too, unlike in the
    // exports. A hidden column has width 0 in the file. Without a model the counts are "0 0" and
    // the widths line is empty.
    QAbstractItemModel *model = grid.model();
    const int columns = model ? model->columnCount() : 0;
    const int rows = model ? model->rowCount() : 0;
    QString text = QStringLiteral("LBL 1\r\n%1 %2\r\n").arg(columns).arg(rows);
    QStringList widths;
    for (int c = 0; c < columns; ++c)
        widths << QString::number(grid.columnWidth(c));
    text += widths.join(u' ') + QStringLiteral("\r\n");
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << escapeCell(model->index(r, c).data().toString());
        text += cells.join(u'\t') + QStringLiteral("\r\n");
    }
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    // The tests run in order and stop at the first failure; commit is reached only after all bytes
    // were accepted.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool LoadGridFile(QTableWidget &grid, const QString &path, QString *error)
{
    // Gives back false so that each check can end with a single return; a caller that passes no
    // error pointer just gets the false.
    const auto refuse = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    if (lines.size() < 3 || lines[0] != QLatin1String("LBL 1"))
        return refuse(QStringLiteral("this is not a label grid file."));
    const QStringList counts = lines[1].split(u' ');
    bool okC = false, okR = false;
    const int columns = counts.value(0).toInt(&okC), rows = counts.value(1).toInt(&okR);
    // Three lines precede the rows, and the final CR LF leaves an empty part, so a file of 2 rows
    // splits into 6. This check also keeps the row indexes below within the list. The limits on
    // the counts are tested before 4 + rows is computed.
    if (counts.size() != 2 || !okC || !okR || columns < 0 || rows < 0 || columns > 1000 || rows > 100000
        || lines.size() != 4 + rows || !lines.last().isEmpty())
        return refuse(QStringLiteral("line 2 does not give the columns and rows the file holds."));
    const QStringList widths = lines[2].isEmpty() ? QStringList() : lines[2].split(u' ');
    if (widths.size() != columns)
        return refuse(QStringLiteral("line 3 does not give a width for each column."));
    // All rows are split and counted before the grid is touched, so a refusal on the last line
    // still leaves it unchanged.
    QList<QStringList> cells;
    for (int r = 0; r < rows; ++r) {
        QStringList row = lines[3 + r].split(u'\t');
        // Splitting an empty line gives one empty text, not none, so a row of a grid with no
        // columns would otherwise be refused.
        if (columns == 0 && row == QStringList{QString()})
            row.clear();
        if (row.size() != columns)
            return refuse(QStringLiteral("line %1 does not hold %2 cells.").arg(4 + r).arg(columns));
        cells << row;
    }
    grid.clearContents();
    grid.setColumnCount(columns);
    grid.setRowCount(rows);
    for (int c = 0; c < columns; ++c)
        grid.setColumnWidth(c, widths[c].toInt());
    // Unescaping waits until the cells are split; done earlier, a tab inside a text would look
    // like a separator. The grid takes ownership of the new items.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            grid.setItem(r, c, new QTableWidgetItem(unescapeCell(cells[r][c])));
    return true;
}

bool ExportGridToFile(int format, QTableView *grid, const QString &fileName, bool offerToOpen, bool askFileName)
{
    struct Kind {
        const char *extension;
        const char *filter;
    };
    Kind kind{};
    switch (format) {
    case 0: kind = {".docx", "Word document (*.docx)|*.DOCX"}; break;
    case 1: kind = {".xlsx", "Excel SpreadSheet|*.xlsx"}; break;
    case 2: kind = {".htm", "HTML files (*.htm)|*.HTM"}; break;
    case 5: kind = {".lbl", "Label Files|*.lbl"}; break;
    // The clipboard needs neither extension nor filter and returns before kind is used.
    case 6: break;
    default: throw std::invalid_argument("ExportGridToFile: no format " + std::to_string(format));
    }
    if (format == 6) {
        if (!grid)
            return false;
        // No heading line is written when gridTable found no captions, so the pasted text then
        // starts with the first row.
        const office::TextTable t = gridTable(*grid);
        QStringList lines;
        if (!t.headings.isEmpty())
            lines << t.headings.join(u'\t');
        for (const QStringList &row : t.rows)
            lines << row.join(u'\t');
        QGuiApplication::clipboard()->setText(lines.join(u'\n'));
        return true;
    }

    // Documents, workbooks and pages are exports; the grid file is the
    // label printer's own.
    if (format != 5)
        CheckWrite(raExport);
    QString chosen = fileName;
    if (askFileName) {
        QString proposed = fileName;
        for (const QChar c : QStringLiteral("\"'*/:<>?\\"))
            proposed.remove(c);
        const QString folder = Globals().ExportFolder.isEmpty() ? QDir::currentPath() : Globals().ExportFolder;
        // Compared without regard to case, so "Stock.LBL" does not become "Stock.LBL.lbl".
        if (!proposed.endsWith(QLatin1String(kind.extension), Qt::CaseInsensitive))
            proposed += QLatin1String(kind.extension);
        chosen = ui::dialogs().saveFileName(QStringLiteral("Select Export Filename"), QDir(folder).filePath(proposed),
                                            QString::fromLatin1(kind.filter));
        if (chosen.isEmpty())
            return false;
    }
    // The path may now differ from the chosen name, so everything after this uses path.
    const QString path = withExtension(chosen, QString::fromLatin1(kind.extension));
    // Typing "list.xls" in the dialog leads to "list.xlsx", a file the dialog did not ask about,
    // so the question is put here. It is skipped when the dialog returned this very path.
    if (format == 1 && QFile::exists(path) && (!askFileName || path != chosen)
        && !ui::dialogs().confirm(QStringLiteral("File %1 already exists\rOk to overwrite ?").arg(path)))
        return false;

    QString error;
    bool written = false;
    {
        ui::WaitCursor wait;
        if (!grid) {
            error = QStringLiteral("There is no grid to export.");
        } else if (format == 0) {
            written = office::writeWordDocument(path, gridTable(*grid), &error);
        } else if (format == 1) {
            written = ui::exportGrid(*grid, ui::GridExportFormat::Excel, path, &error);
        } else if (format == 2) {
            written = ui::exportGrid(*grid, ui::GridExportFormat::Html, path, &error);
        } else {
            // Format 5 is the one left: 6 has returned above and unknown numbers have thrown.
            written = SaveGridFile(*grid, path, &error);
        }
    }
    if (!written) {
        ShowErrorMessage(error, QStringLiteral("exporting data"));
        return false;
    }
    // A workbook is not offered for opening, even when offerToOpen is set.
    if (format != 1 && offerToOpen
        && ui::dialogs().confirm(
            QStringLiteral("The data has been exported to %1.\nWould you like to open the file now?").arg(path)))
        (void)RunCommand([&] { ShellOpenDocument(path); });
    return true;
}

} // namespace pennant
