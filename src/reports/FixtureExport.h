#pragma once
// The fixture export: the matches of one competition (or of all) with the
// columns that IMPORTFIELDS lists for export kind 2, in their order, each a
// plain column of Matches m or its own select expression, under its display
// name. Sorted by the first, ninth and third columns. Matches withdrawn by an
// undone or re-drawn fixture are left out.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace pennant {

namespace db {
class Connection;
}

// "Select <the columns> from Matches m".
QString BuildFixtureExportSQL(db::Connection &conn);

struct TFixtureExport
{
    QStringList Headings;     // column i's heading: the display name of field number i
    QList<QVariantList> Rows;
};

// The export of competition CompID (-1: every competition). The competition
// travels as a parameter.
TFixtureExport ReadFixtureExport(db::Connection &conn, int compId);

} // namespace pennant
