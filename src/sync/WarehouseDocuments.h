#pragma once
// The JSON documents of the statistics data warehouse: one document per
// change-log row, built from the area's field map (KBIDWFIELDS) over its source
// table (KBIDWAREAS), every value a JSON string; the fixed documents of the
// statistics configuration (area 7) and of a match's competitors (area 11);
// the completeness test that decides whether a document may be sent; and the
// picture files of the photo and logo areas.
//
// Documents are nlohmann ordered_json: members stay in the order built, and
// warehouse ids are 64-bit integers end to end.

#include "sync/WarehouseApi.h"

#include <QStringList>

namespace pennant::db {
class Connection;
class Transaction;
struct FieldInfo;
} // namespace pennant::db

namespace pennant::sync {

// What a document of an area is built from.
struct WarehouseAreaFields
{
    int area = 0;
    QString name;
    QStringList warehouseFields; // the JSON keys, in field order
    QStringList localFields;     // the select expressions, paired by position
    QString keyFields;           // "Comp_ID,GroupNo": paired with ID1, ID2, ...
    QString sourceTable;
    QString select;              // BuildAreaSelect of the two
};

// Reads the area's field map and source (sport 6).
WarehouseAreaFields LoadWarehouseArea(db::Transaction &tr, int area);
// "Select" CR LF field, CR LF field ... CR LF "from " table.
QString BuildAreaSelect(const QStringList &localFields, const QString &table);
// " where Key1=ID1 and Key2=ID2 ...".
QString BuildKeyWhereClause(const QString &keyFields, const WarehouseLogRow &row);

// The document of a row (areas other than 7 and the picture areas). A row
// whose record is gone gives the members with empty values. A match (area
// 11) carries its "competitors"; a competition's records by its id (area 19)
// carry "records", the area-10 document of every team entered now.
WarehouseJson BuildAreaDocument(db::Transaction &tr, const WarehouseAreaFields &fields, const WarehouseLogRow &row);
// The documents of several rows of one area, in the order of Rows, the same
// as BuildAreaDocument gives each: an area keyed by one column reads its rows
// with one select per few hundred.
QList<WarehouseJson> BuildAreaDocuments(db::Transaction &tr, const WarehouseAreaFields &fields,
                                        const QList<WarehouseLogRow> &rows);
// Whether the record that a row names is still there: the row of the
// area's source that its document is read from (the statistics
// configuration, area 7, and the picture areas are read otherwise: true).
// A creation or change whose record went without the change log's seeing
// it (the lines a game's download replaced) could never be sent.
bool WarehouseRecordExists(db::Transaction &tr, const WarehouseAreaFields &fields, const WarehouseLogRow &row);
// The statistics configuration of a competition (area 7): Kind -4 player,
// -5 team statistics, otherwise a ladder design id.
WarehouseJson BuildConfigurationDocument(db::Transaction &tr, qint64 competitionId, qint64 kind);
QString BuildConfigurationString(db::Transaction &tr, qint64 competitionId, qint64 kind);
// One side of a match (1 or 2) as a competitor object; null when the side has
// no team. A team without a warehouse id gives "competitorId" 0.
WarehouseJson BuildMatchCompetitor(db::Transaction &tr, int side, qint64 matchId);

// The value conversions of the field map.
QString CourtXToPercent(int x);
QString CourtYToPercent(int y);
QString MapOfficialType(const QString &upperText, int area);
// A value of column Field (its alias decides the conversion) as the document's text.
QString WarehouseValueText(const db::FieldInfo &field, const QVariant &value, int area);

// Whether the document may be sent: the area's required members are present
// (neither "0" nor empty); a match's competitors must all have a warehouse id,
// and so must every record an area-19 document names.
bool IsDocumentComplete(const WarehouseJson &document, int area);
// Why an incomplete document is not sent, as its row's error: the records it
// hangs under that the warehouse does not hold yet ("Waits for its match and
// person to reach the warehouse").
QString WarehouseDocumentWaits(const WarehouseJson &document, int area);
// The error of a picture row whose picture could not be prepared.
inline const QString WarehouseNoPictureText =
    QStringLiteral("Not sent: there is no picture to upload (Invalid image file)");
// {"logid": LOGID}.
WarehouseJson BuildLogIdObject(const WarehouseLogRow &row);
// The text a document is sent as: indented, non-ASCII characters as they are.
QByteArray WarehouseDocumentText(const WarehouseJson &document);

// The picture of a row of areas 20 (member photo), 21 (association logo), 22
// (club logo) or 24 (team logo) written as a JPEG into Folder (a private
// folder of the run) and shrunk to at most 200 KB; the file's path, or empty
// when there is no picture.
QString PrepareWarehousePicture(db::Connection &connection, const WarehouseLogRow &row, const QString &folder);

} // namespace pennant::sync
