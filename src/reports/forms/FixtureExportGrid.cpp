/*
 * Copies the fixtures into a table that is not shown and hands it to the grid export, whose result
 * is returned.
 */
#include "reports/forms/FixtureExportGrid.h"

#include "reports/FixtureExport.h"
#include "shell/forms/ExportGrid.h"

#include <QTableWidget>

namespace pennant {

bool ExportFixtures(db::Connection &conn, int compId, const QString &baseName, int format)
{
    const TFixtureExport data = ReadFixtureExport(conn, compId);
    QTableWidget grid(int(data.Rows.size()), int(data.Headings.size()));
    grid.setHorizontalHeaderLabels(data.Headings);
    // Cells beyond the last heading are dropped, and a short row leaves its remaining cells empty.
    for (int r = 0; r < data.Rows.size(); ++r)
        for (int c = 0; c < data.Rows.at(r).size() && c < data.Headings.size(); ++c) {
            auto *item = new QTableWidgetItem;
            item->setData(Qt::DisplayRole, data.Rows.at(r).at(c));
            grid.setItem(r, c, item);
        }
    return ExportGrid(format, &grid, baseName);
}

} // namespace pennant
