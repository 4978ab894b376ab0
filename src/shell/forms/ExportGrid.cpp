#include "shell/forms/ExportGrid.h"

#include "core/GlobalState.h"
#include "core/UserRights.h"
#include "core/ShellHelpers.h"

#include <platform/dialogs/Dialogs.h>
#include <platform/ui/GridExport.h>

#include <QAbstractItemModel>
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

} // namespace pennant
