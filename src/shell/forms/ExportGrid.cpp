#include "shell/forms/ExportGrid.h"

#include "core/GlobalState.h"
#include "core/UserRights.h"
#include "core/ShellHelpers.h"
#include "core/ErrorBox.h"

#include <platform/dialogs/Dialogs.h>
#include <platform/office/WordDocuments.h>
#include <platform/ui/GridExport.h>

#include <QAbstractItemModel>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>
#include <QDir>
#include <QSaveFile>
#include <QGuiApplication>
#include <QTableView>
#include <stdexcept>

namespace pennant {

namespace {

ui::GridExportFormat formatOf(int format)
{
    ui::GridExportFormat f{};
    if (!ui::gridExportFormat(format, &f))
        throw std::invalid_argument("ExportGrid: the format must be 1 to 4, not " + std::to_string(format));
    return f;
}

// The wait cursor while the file is written; the ordinary one again however
// the routine ends.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

QString ExportGridFileName(int format, const QString &baseName)
{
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
    CheckRight(raExport);
    const ui::GridExportFormat f = formatOf(format);
    const QString folder = Globals().ExportFolder.isEmpty() ? QDir::currentPath() : Globals().ExportFolder;
    const QString proposed = QDir(folder).filePath(ExportGridFileName(format, baseName));
    const QString fileName = ui::dialogs().saveFileName(QString(), proposed, ui::gridExportFilter(f));
    if (fileName.isEmpty())
        return false;
    QString error;
    bool written = false;
    {
        WaitCursor wait;
        if (!grid)
            error = QStringLiteral("There is no grid to export.");
        else
            written = ui::exportGrid(*grid, f, fileName, &error);
    }
    if (!written) {
        ui::dialogs().message(QStringLiteral("The data could not be exported.\n%1").arg(error), ui::Icon::Error);
        return false;
    }
    if (ui::dialogs().confirm(
            QStringLiteral("The data has been exported to %1.\nWould you like to open the file now?").arg(fileName)))
        ShellOpenDocument(fileName);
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

QString GridDocumentText(const QTableView &grid, const QString &title)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\n");
    if (!title.isEmpty())
        rtf += QStringLiteral("{\\b\\fs28 %1}\\par\\par\n").arg(rtfText(title));
    QAbstractItemModel *model = grid.model();
    if (model) {
        const QList<int> columns = ui::shownColumns(grid);
        const int width = columns.isEmpty() ? 0 : 9000 / int(columns.size());
        auto row = [&](const QStringList &cells, bool bold) {
            rtf += QStringLiteral("\\trowd\\trgaph80");
            for (int i = 1; i <= cells.size(); ++i)
                rtf += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1")
                           .arg(i * width);
            rtf += QLatin1Char('\n');
            for (const QString &cell : cells)
                rtf += (bold ? QStringLiteral("\\intbl{\\b %1}\\cell ") : QStringLiteral("\\intbl %1\\cell "))
                           .arg(rtfText(cell));
            rtf += QStringLiteral("\\row\n");
        };
        QStringList head;
        for (int c : columns)
            head << model->headerData(c, Qt::Horizontal).toString();
        row(head, true);
        while (model->canFetchMore({}))
            model->fetchMore({});
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c : columns)
                cells << ui::gridCellText(model->index(r, c).data());
            row(cells, false);
        }
    }
    return rtf + QStringLiteral("}\n");
}

bool ExportGridAsDocument(QTableView *grid, const QString &baseName, const QString &title)
{
    CheckRight(raExport);
    const QString folder = Globals().ExportFolder.isEmpty() ? QDir::currentPath() : Globals().ExportFolder;
    QString name = ExportGridFileName(3, baseName);
    name.chop(4);
    const QString fileName = ui::dialogs().saveFileName(QString(), QDir(folder).filePath(name + QStringLiteral(".rtf")),
                                                        QStringLiteral("Word Document (*.rtf)|*.rtf"));
    if (fileName.isEmpty())
        return false;
    QString error = grid ? QString() : QStringLiteral("There is no grid to export.");
    if (grid) {
        WaitCursor wait;
        QSaveFile file(fileName);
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
        ShellOpenDocument(fileName);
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
    while (model->canFetchMore({}))
        model->fetchMore({});
    // Row captions of their own (times, names; not the row numbers a grid
    // shows by default) are the grid's first column.
    bool rowCaptions = false;
    if (grid.verticalHeader() && !grid.verticalHeader()->isHidden())
        for (int r = 0; r < model->rowCount() && !rowCaptions; ++r)
            rowCaptions = model->headerData(r, Qt::Vertical).toString() != QString::number(r + 1);
    // Column captions likewise: a grid that shows only column numbers has none.
    bool columnCaptions = false;
    if (grid.horizontalHeader() && !grid.horizontalHeader()->isHidden())
        for (int c : columns)
            columnCaptions = columnCaptions || model->headerData(c, Qt::Horizontal).toString() != QString::number(c + 1);
    if (columnCaptions) {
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
    const QString base = info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1);
    return base + extension;
}

} // namespace

bool SaveGridFile(const QTableView &grid, const QString &path, QString *error)
{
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
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool LoadGridFile(QTableWidget &grid, const QString &path, QString *error)
{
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
    if (counts.size() != 2 || !okC || !okR || columns < 0 || rows < 0 || columns > 1000 || rows > 100000
        || lines.size() != 4 + rows || !lines.last().isEmpty())
        return refuse(QStringLiteral("line 2 does not give the columns and rows the file holds."));
    const QStringList widths = lines[2].isEmpty() ? QStringList() : lines[2].split(u' ');
    if (widths.size() != columns)
        return refuse(QStringLiteral("line 3 does not give a width for each column."));
    QList<QStringList> cells;
    for (int r = 0; r < rows; ++r) {
        QStringList row = lines[3 + r].split(u'\t');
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
    case 6: break;
    default: throw std::invalid_argument("ExportGridToFile: no format " + std::to_string(format));
    }
    if (format == 6) {
        if (!grid)
            return false;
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
        CheckRight(raExport);
    QString chosen = fileName;
    if (askFileName) {
        QString proposed = fileName;
        for (const QChar c : QStringLiteral("\"'*/:<>?\\"))
            proposed.remove(c);
        const QString folder = Globals().ExportFolder.isEmpty() ? QDir::currentPath() : Globals().ExportFolder;
        if (!proposed.endsWith(QLatin1String(kind.extension), Qt::CaseInsensitive))
            proposed += QLatin1String(kind.extension);
        chosen = ui::dialogs().saveFileName(QStringLiteral("Select Export Filename"), QDir(folder).filePath(proposed),
                                            QString::fromLatin1(kind.filter));
        if (chosen.isEmpty())
            return false;
    }
    const QString path = withExtension(chosen, QString::fromLatin1(kind.extension));
    if (format == 1 && QFile::exists(path) && (!askFileName || path != chosen)
        && !ui::dialogs().confirm(QStringLiteral("File %1 already exists\rOk to overwrite ?").arg(path)))
        return false;

    QString error;
    bool written = false;
    {
        WaitCursor wait;
        if (!grid) {
            error = QStringLiteral("There is no grid to export.");
        } else if (format == 0) {
            written = office::writeWordDocument(path, gridTable(*grid), &error);
        } else if (format == 1) {
            written = ui::exportGrid(*grid, ui::GridExportFormat::Excel, path, &error);
        } else if (format == 2) {
            written = ui::exportGrid(*grid, ui::GridExportFormat::Html, path, &error);
        } else {
            written = SaveGridFile(*grid, path, &error);
        }
    }
    if (!written) {
        ShowErrorMessage(error, QStringLiteral("exporting data"));
        return false;
    }
    if (format != 1 && offerToOpen
        && ui::dialogs().confirm(
            QStringLiteral("The data has been exported to %1.\nWould you like to open the file now?").arg(path)))
        ShellOpenDocument(path);
    return true;
}

} // namespace pennant
