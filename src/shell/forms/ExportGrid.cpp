#include "shell/forms/ExportGrid.h"

#include "core/GlobalState.h"
#include "core/UserRights.h"
#include "core/ShellHelpers.h"

#include <platform/dialogs/Dialogs.h>
#include <platform/ui/GridExport.h>

#include <QDir>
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

} // namespace pennant
