/*
 * Builds the export query from the caller's condition and the global joins and language, copies
 * its rows into a table that is not shown and exports that.
 */
#include "reports/forms/MemberExportGrid.h"

#include "core/GlobalState.h"
#include "core/Rights.h"
#include "reports/MemberExport.h"
#include "shell/forms/ExportGrid.h"

#include <QDateTime>
#include <QTableWidget>

namespace pennant {

bool ExportMemberImportFile(db::Connection &conn, const TBoundSql &where)
{
    // Stands before the query, so that a refused user causes no database work.
    CheckWrite(raExport);
    const TMemberExportRows data = ReadMemberExport(
        conn, BuildMemberExportSQL(conn, where, Globals().MemberListJoins, Globals().InterfaceLanguage));
    QTableWidget grid(int(data.Rows.size()), int(data.Headings.size()));
    grid.setHorizontalHeaderLabels(data.Headings);
    for (int r = 0; r < data.Rows.size(); ++r)
        for (int c = 0; c < data.Rows.at(r).size() && c < data.Headings.size(); ++c) {
            // Dates become text here, which fixes their form: 14:30 on 5 March 2024 is written as
            // "2024-03-05 02:30 PM".
            QVariant value = data.Rows.at(r).at(c);
            if (value.typeId() == QMetaType::QDate)
                value = value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
            else if (value.typeId() == QMetaType::QDateTime)
                value = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm AP"));
            auto *item = new QTableWidgetItem;
            item->setData(Qt::DisplayRole, value);
            grid.setItem(r, c, item);
        }
    return ExportGrid(1, &grid, QStringLiteral("Member Import"));
}

} // namespace pennant
