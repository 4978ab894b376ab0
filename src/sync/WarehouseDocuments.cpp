/*
 * Turns change-log rows into the JSON documents that go to the statistics warehouse, and prepares
 * the picture files of the picture areas. LoadWarehouseArea reads an area's field map and source
 * table. BuildAreaDocument and BuildAreaDocuments then select the record by the row's ids and pass
 * its columns through WarehouseValueText, and matches and competitions get a nested list on top.
 * IsDocumentComplete judges the finished document, and WarehouseDocumentWaits words the reason for
 * one that fails. The functions keep no state between calls: database reads go through the
 * caller's transaction, and the area's fields are passed in so that one load serves many rows.
 */
#include "sync/WarehouseDocuments.h"

#include "core/Pictures.h"
#include "core/TextHelpers.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace pennant::sync {

namespace {

// In bytes, 204800 in all. The test against it is a strict "greater than", so a file of exactly
// this size is not shrunk.
constexpr qint64 LargestPicture = 200 * 1024;

// The area number is the select's single parameter. Trimming matters because the text goes on into
// built SQL and is tested for being empty.
QString columnText(db::Transaction &tr, const QString &sql, int area)
{
    return db::scalarString(tr, sql, {area}).trimmed();
}

QString dateTimeText(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

// The two field lists are filled in the same pass and must stay the same length, since a document
// pairs warehouseFields[i] with column i of the select. The select is built last because it needs
// both localFields and sourceTable. An area without field rows comes back with empty lists, which
// BuildAreaDocuments checks for before it batches.
WarehouseAreaFields LoadWarehouseArea(db::Transaction &tr, int area)
{
    WarehouseAreaFields f;
    f.area = area;
    f.name = columnText(tr, QStringLiteral("Select Name from KBIDWAreas where AreaID=:AID and SportID=6"), area);
    f.keyFields = columnText(tr, QStringLiteral("Select KeyFields from KBIDWAreas where AreaID=:AID and SportID=6"), area);
    f.sourceTable = columnText(tr, QStringLiteral("Select PycTable from KBIDWAreas where AreaID=:AID and SportID=6"), area);
    // FieldOrder fixes the order of the select's columns and, through the ordered JSON type, the
    // order of the document's members.
    db::Query q(tr, QStringLiteral("Select KBIFieldName, PYCFieldName from KBIDWFields where SportID=6 and AreaID=:AID"
                                   " order by FieldOrder"));
    q.setParam(0, area);
    for (q.open(); !q.eof(); q.next()) {
        f.warehouseFields << q.asString(0).trimmed();
        f.localFields << q.asString(1).trimmed();
    }
    q.close();
    f.select = BuildAreaSelect(f.localFields, f.sourceTable);
    return f;
}

// The fields {"A", "B"} and table "T" give "Select", "A,", "B" and "from T" on four lines. The
// comma is left off the last field because SQL does not allow one before "from". There is no line
// break at the end, so callers put one or a space before what they append.
QString BuildAreaSelect(const QStringList &localFields, const QString &table)
{
    QString sql = QStringLiteral("Select");
    for (qsizetype i = 0; i < localFields.size(); ++i) {
        sql += QStringLiteral("\r\n") + localFields.at(i);
        if (i + 1 < localFields.size())
            sql += QLatin1Char(',');
    }
    return sql + QStringLiteral("\r\nfrom ") + table;
}

// Key columns pair with the row's ids by position, and no more than four are used because a log
// row has four ids. With "Comp_ID,GroupNo", id1 12 and id2 3 the result is " where Comp_ID=12 and
// GroupNo=3". The ids are integers, so they are written into the text without quoting. keyFields
// must name a column: splitting an empty text still gives one empty entry, and the clause would
// become " where =12".
QString BuildKeyWhereClause(const QString &keyFields, const WarehouseLogRow &row)
{
    const qint64 ids[] = {row.id1, row.id2, row.id3, row.id4};
    const QStringList keys = keyFields.split(QLatin1Char(','));
    QString clause;
    for (qsizetype i = 0; i < keys.size() && i < 4; ++i)
        clause += (i == 0 ? QStringLiteral(" where ") : QStringLiteral(" and ")) + keys.at(i).trimmed() +
                  QLatin1Char('=') + QString::number(ids[i]);
    return clause;
}

// Maps 20..260 onto 0..100 percent: 140 gives (140-20)*100/240 = "50.000". Zero stands for no
// position and is answered first, as the formula would turn it into "-8.333". Values outside the
// range are not clamped, so 8 gives "-5.000".
QString CourtXToPercent(int x)
{
    if (x == 0)
        return QStringLiteral("0.000");
    return QString::number(double(qint64(x - 20) * 100) / 240.0, 'f', 3);
}

// The axis is turned round: 144 gives "0.000", 78 gives 66*100/132 = "50.000" and 12 gives
// "100.000". Zero again means no position; without its own test it would come out as "109.091".
QString CourtYToPercent(int y)
{
    if (y == 0)
        return QStringLiteral("0.000");
    return QString::number(double(qint64(144 - y) * 100) / 132.0, 'f', 3);
}

// Matching is case-sensitive against upper-case parts, so the text must arrive in upper case, as
// WarehouseValueText passes it. The first part that matches decides, which makes the order of the
// tests part of the rule. A text that matches none of them is returned unchanged.
QString MapOfficialType(const QString &text, int area)
{
    const auto has = [&](const char *part) { return text.contains(QLatin1String(part)); };
    // An empty text or "NONE" falls back to the area's ordinary role, here UMPIRE and in area 13
    // COACH. The umpire test also comes before the referee test, so a text holding both words
    // becomes UMPIRE.
    if (area == 12) {
        if (text == QLatin1String("NONE") || text.isEmpty() || has("ARBIT") || has("UMPIRE"))
            return QStringLiteral("UMPIRE");
        if (has("REFEREE"))
            return QStringLiteral("REFEREE");
        if (has("COMMIS"))
            return QStringLiteral("COMMISSIONER");
        if (has("STATIST"))
            return QStringLiteral("STATISTICIAN");
        if (has("MEDICAL"))
            return QStringLiteral("MEDICAL_STAFF");
        return text;
    }
    if (area == 13) {
        if (text == QLatin1String("NONE") || text.isEmpty())
            return QStringLiteral("COACH");
        // HEAD and ASSIST have to be tested before COACH: "ASSISTANT COACH" contains both words
        // and would otherwise end as plain COACH. A text with both HEAD and ASSIST becomes
        // HEAD_COACH.
        if (has("HEAD"))
            return QStringLiteral("HEAD_COACH");
        if (has("ASSIST"))
            return QStringLiteral("ASSISTANT_COACH");
        if (has("COACH") || has("ENTR"))
            return QStringLiteral("COACH");
        if (has("MANAGER"))
            return QStringLiteral("TEAM_MANAGER");
        if (has("MEDICAL"))
            return QStringLiteral("MEDICAL_STAFF");
        return text;
    }
    // other areas have no official types: the text as it is
    return text;
}

// The column's alias is looked at before its type, because the alias carries the meaning: a CLOCK
// column of a time type would otherwise fall into the date branch and lose its time. Nulls do not
// stay null; each branch has its own text for them, such as "0.000", "00:00:000" or an empty
// string.
QString WarehouseValueText(const db::FieldInfo &field, const QVariant &value, int area)
{
    const QString name = field.name.toUpper();
    const bool null = !value.isValid() || value.isNull();
    if (name.startsWith(QLatin1String("XPOS")))
        return CourtXToPercent(null ? 0 : value.toInt());
    if (name.startsWith(QLatin1String("YPOS")))
        return CourtYToPercent(null ? 0 : value.toInt());
    if (name.startsWith(QLatin1String("OFFICIALTYPE")))
        return MapOfficialType(null ? QString() : value.toString().trimmed().toUpper(), area);
    // Hours are folded into the minutes, since the text has no place for them: 00:10:05.250 gives
    // "10:05:250" and 01:02:03.004 gives "62:03:004".
    if (name.startsWith(QLatin1String("CLOCK"))) {
        if (null)
            return QStringLiteral("00:00:000");
        const QTime t = value.typeId() == QMetaType::QDateTime ? value.toDateTime().time() : value.toTime();
        const int minutes = t.hour() * 60 + t.minute();
        return QStringLiteral("%1:%2:%3")
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(t.second(), 2, 10, QLatin1Char('0'))
            .arg(t.msec(), 3, 10, QLatin1Char('0'));
    }
    if (name.contains(QLatin1String("MATCHTIME")) || name.contains(QLatin1String("ACTUALTIME"))) {
        if (null)
            return QStringLiteral("0000-00-00 00:00:00");
        // The select may deliver a timestamp, a bare date or a composed text. A bare date gets
        // midnight as its time, so the result keeps the full date-and-time form.
        if (value.typeId() == QMetaType::QDateTime)
            return dateTimeText(value.toDateTime());
        if (value.typeId() == QMetaType::QDate)
            return dateTimeText(QDateTime(value.toDate(), QTime(0, 0)));
        // a text put together by the select ("2026-03-14 19:30:00")
        const QString text = value.toString().trimmed();
        // The text is cut to the length of the format before parsing, so a longer tail does no
        // harm: "2026-03-14 19:30:00.0000" already fits the first format and loses its fraction.
        // "2026-03-14 19:30" fails the first two and is read by the third, giving "2026-03-14
        // 19:30:00". A text that fits none is sent as it stands.
        for (const char *format : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm"}) {
            const QDateTime t = QDateTime::fromString(text.left(QString::fromLatin1(format).size()), QLatin1String(format));
            if (t.isValid())
                return dateTimeText(t);
        }
        return text;
    }
    // Reached by date and time columns whose alias matched none of the tests above. They are
    // reduced to the date, and a value that yields no valid date gets the same zero text as a
    // null.
    if (field.type == db::FieldType::Date || field.type == db::FieldType::Time ||
        field.type == db::FieldType::Timestamp) {
        if (null)
            return QStringLiteral("0000-00-00");
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("0000-00-00");
    }
    if (null)
        return QString();
    QString text = value.toString();
    // The CR LF pair has to be replaced first. If single CRs went first, a pair would become two
    // line feeds and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return TrimCRLF(text);
}

// A side other than 1 is read as Team_2. The ids, the home flag and the placing go in as JSON
// numbers, unlike the text members that documentFromRow writes. The columns are copied out before
// the query is closed, and the warehouse id is looked up after that.
WarehouseJson BuildMatchCompetitor(db::Transaction &tr, int side, qint64 matchId)
{
    const QString sideColumn = side == 1 ? QStringLiteral("Team_1") : QStringLiteral("Team_2");
    db::Query q(tr, QStringLiteral("Select %1, %1_Score, Winner, Forfeit, Played from Matches where Match_ID=:MID")
                        .arg(sideColumn));
    q.setParam(0, matchId);
    q.open();
    // No match row, a null team and a team id of zero or less all count as "no team". The null
    // JSON returned is what addCompetitors tests to leave the side out.
    if (q.eof() || q.isNull(0) || q.asInt64(0) <= 0)
        return WarehouseJson();
    const qint64 team = q.asInt64(0);
    const QString score = q.isNull(1) ? QString() : q.asString(1).trimmed();
    const qint64 winner = q.isNull(2) ? 0 : q.asInt64(2);
    const QString forfeit = q.isNull(3) ? QString() : q.asString(3).trimmed();
    const QString played = q.isNull(4) ? QString() : q.asString(4).trimmed();
    q.close();
    const qint64 warehouseTeam = WarehouseIdOf(tr, 4, team);
    WarehouseJson c = WarehouseJson::object();
    c["competitorId"] = warehouseTeam;
    c["teamId"] = warehouseTeam;
    c["competitorType"] = "TEAM";
    c["isHomeCompetitor"] = side == 1 ? 1 : 0;
    c["scoreString"] = score.toStdString();
    // After a draw the stored winner is 0. A team id here is above zero, so both sides then get a
    // placing of 0.
    c["resultPlacing"] = team == winner ? 1 : 0;
    // A forfeit is tested first and wins over the played flag, so a forfeited match marked as
    // played is reported as FORFEIT.
    c["completionStatus"] = forfeit == QLatin1String("T")  ? "FORFEIT"
                            : played == QLatin1String("T") ? "COMPLETE"
                                                           : "NOT_COMPLETE";
    return c;
}

namespace {

// Rows handled by one select in BuildAreaDocuments. It also caps the "in (...)" list there at 500
// values.
constexpr qsizetype RowsPerSelect = 500;

// The members of one document from the current row of Q (none: empty values).
WarehouseJson documentFromRow(const db::Query &q, bool hasRow, const WarehouseAreaFields &fields, int area)
{
    WarehouseJson doc = WarehouseJson::object();
    // The loop runs over the warehouse names, not the query's columns, so every member is present
    // even with no row or with too few columns. For the same reason an extra column after the
    // mapped ones, such as the batch select's key, never reaches the document.
    for (qsizetype i = 0; i < fields.warehouseFields.size(); ++i) {
        QString text;
        if (hasRow && i < q.fieldCount())
            text = WarehouseValueText(q.field(int(i)), q.isNull(int(i)) ? QVariant() : q.asVariant(int(i)), area);
        doc[fields.warehouseFields.at(i).toStdString()] = text.toStdString();
    }
    return doc;
}

// The member is always written, if need be as an empty array. Side 1 comes first, and a side
// without a team is skipped rather than written as null.
void addCompetitors(db::Transaction &tr, WarehouseJson &doc, qint64 matchId)
{
    WarehouseJson competitors = WarehouseJson::array();
    for (int side : {1, 2}) {
        WarehouseJson c = BuildMatchCompetitor(tr, side, matchId);
        if (!c.is_null())
            competitors.push_back(std::move(c));
    }
    doc["competitors"] = std::move(competitors);
}

// The records a competition holds now (area 10's documents of its entered
// teams), under "records": an update of area 19 names them all, so the
// warehouse drops a team that left and keeps one that came back.
void addCompetitionRecords(db::Transaction &tr, WarehouseJson &doc, qint64 competitionId)
{
    // The field map of area 10 is loaded once for all teams. The rows are gathered and the cursor
    // closed before the documents are built, as each of those runs a query of its own.
    // BuildAreaDocument calls back into this function for area 19 alone, so the area-10 rows made
    // here end the recursion after one level.
    const WarehouseAreaFields fields = LoadWarehouseArea(tr, 10);
    QList<WarehouseLogRow> rows;
    db::Query q(tr, QStringLiteral("Select Distinct CompetitorID from Competitors where CompID=:CID and "
                                   "CompetitorID is not null order by 1"));
    q.setParam(0, competitionId);
    for (q.open(); !q.eof(); q.next()) {
        WarehouseLogRow row;
        row.area = 10;
        row.id1 = competitionId;
        row.id2 = q.asInt64(0);
        rows << row;
    }
    q.close();
    WarehouseJson records = WarehouseJson::array();
    for (const WarehouseLogRow &row : rows)
        records.push_back(BuildAreaDocument(tr, fields, row));
    doc["records"] = std::move(records);
}

} // namespace

// A missing record is not an error: the select is at its end straight away, and documentFromRow
// then fills the members with empty texts. The nested lists are read after the main query is
// closed and take id1 as the match or competition id.
WarehouseJson BuildAreaDocument(db::Transaction &tr, const WarehouseAreaFields &fields, const WarehouseLogRow &row)
{
    db::Query q(tr, fields.select + QStringLiteral("\r\n") + BuildKeyWhereClause(fields.keyFields, row));
    q.open();
    WarehouseJson doc = documentFromRow(q, !q.eof(), fields, row.area);
    q.close();
    if (row.area == 11)
        addCompetitors(tr, doc, row.id1);
    else if (row.area == 19)
        addCompetitionRecords(tr, doc, row.id1);
    return doc;
}

bool WarehouseRecordExists(db::Transaction &tr, const WarehouseAreaFields &fields, const WarehouseLogRow &row)
{
    // Where there is no table and key to look in, the answer is true, meaning "not known to be
    // gone". storeGame drops or closes log rows on a false, so an area that cannot be checked must
    // not give one.
    if (row.area == 7 || IsWarehousePictureArea(row.area) || fields.sourceTable.isEmpty() ||
        fields.keyFields.trimmed().isEmpty())
        return true;
    return db::exists(tr, QStringLiteral("Select 1 from ") + fields.sourceTable +
                              BuildKeyWhereClause(fields.keyFields, row));
}

QList<WarehouseJson> BuildAreaDocuments(db::Transaction &tr, const WarehouseAreaFields &fields,
                                        const QList<WarehouseLogRow> &rows)
{
    QList<WarehouseJson> docs;
    const QString key = fields.keyFields.trimmed();
    // Batching needs a single key column, because the results are found again by id1 alone. Fewer
    // than two rows gain nothing from it. These cases take the row-by-row path.
    if (rows.size() < 2 || key.isEmpty() || key.contains(QLatin1Char(',')) || fields.warehouseFields.isEmpty()) {
        for (const WarehouseLogRow &row : rows)
            docs << BuildAreaDocument(tr, fields, row);
        return docs;
    }
    // one select per few hundred rows, the key read back beside the fields; a
    // source where the key column cannot be named alone is read row by row
    QHash<qint64, WarehouseJson> byKey;
    // The key is appended after the mapped fields, so its column index equals their number.
    const int keyColumn = int(fields.localFields.size());
    const QString select =
        BuildAreaSelect(fields.localFields + QStringList{key + QStringLiteral(" as WAREHOUSE$KEY")}, fields.sourceTable);
    for (qsizetype first = 0; first < rows.size(); first += RowsPerSelect) {
        // the keys of the chunk: a range when they lie close together (new
        // records mostly do), else their list; rows of the range that are not
        // asked for are passed over
        QList<qint64> ids;
        for (qsizetype i = first; i < qMin(rows.size(), first + RowsPerSelect); ++i)
            ids << rows.at(i).id1;
        // Sorted and free of duplicates, as binary_search below needs the order and the range test
        // needs the count of distinct ids.
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        QString where;
        // A range is used when it spans less than twice the number of ids. For 10, 11 and 14 the
        // spread is 4 and the limit 6, giving "between 10 and 14"; for 10 and 500 the spread is
        // 490 and the limit 4, giving a list.
        if (ids.last() - ids.first() < 2 * ids.size()) {
            where = QStringLiteral(" between %1 and %2").arg(ids.first()).arg(ids.last());
        } else {
            QStringList list;
            for (qint64 id : ids)
                list << QString::number(id);
            where = QStringLiteral(" in (") + list.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        db::Query q(tr, select + QStringLiteral("\r\n where ") + key + where);
        try {
            q.prepare();
        } catch (const db::DbError &) {
            // Only the first chunk may fall back, while docs is still empty and nothing has been
            // read. Later chunks use the same columns and table as one that was already prepared,
            // so a failure there has another cause and is passed on.
            if (first > 0)
                throw;
            for (const WarehouseLogRow &row : rows)
                docs << BuildAreaDocument(tr, fields, row);
            return docs;
        }
        // Ids inside a range that nobody asked for, 12 and 13 in the example above, are dropped by
        // the binary search. A null key cannot be matched to a row and is passed over.
        for (q.open(); !q.eof(); q.next())
            if (!q.isNull(keyColumn) && std::binary_search(ids.cbegin(), ids.cend(), q.asInt64(keyColumn)))
                byKey.insert(q.asInt64(keyColumn), documentFromRow(q, true, fields, fields.area));
        q.close();
    }
    // Walking the rows again restores the caller's order, whatever order the selects returned. The
    // document is copied out of the hash, so two rows with the same id each get one. An id that
    // was not found gets empty members, as in BuildAreaDocument.
    for (const WarehouseLogRow &row : rows) {
        auto it = byKey.constFind(row.id1);
        WarehouseJson doc = it != byKey.constEnd() ? *it : documentFromRow(db::Query(tr), false, fields, row.area);
        if (row.area == 11)
            addCompetitors(tr, doc, row.id1);
        else if (row.area == 19)
            addCompetitionRecords(tr, doc, row.id1);
        docs << doc;
    }
    return docs;
}

QString BuildConfigurationString(db::Transaction &tr, qint64 competitionId, qint64 kind)
{
    db::Query q(tr);
    // These two kinds are bound as the code type itself, together with the competition. Any other
    // kind is bound as a ladder id, and the competition plays no part in that select.
    if (kind == -4 || kind == -5) {
        q.setSql(QStringLiteral("select kbiname from activestats a\r\n"
                                "join kbistatcodes s on s.statid=a.codeid and s.codetype=a.codetype\r\n"
                                "where s.Codetype=:CT and a.compid=:CID\r\n"
                                "order by displayorder"));
        q.setParam(0, kind);
        q.setParam(1, competitionId);
    } else {
        q.setSql(QStringLiteral("Select kbifieldname as kbiName from ladderstruct l\r\n"
                                "join kbiladderfields s on l.field_id=s.ladderid\r\n"
                                "where l.ladder_ID=:CT\r\n"
                                "order by l.Field_Order"));
        q.setParam(0, kind);
    }
    QStringList names;
    // Entries without a warehouse name are left out, so the joined text has no empty places. No
    // names at all give an empty text.
    for (q.open(); !q.eof(); q.next())
        if (!q.isNull(0))
            names << q.asString(0).trimmed();
    q.close();
    return names.join(QLatin1Char(';'));
}

WarehouseJson BuildConfigurationDocument(db::Transaction &tr, qint64 competitionId, qint64 kind)
{
    WarehouseJson doc = WarehouseJson::object();
    const QVariant wh =
        db::scalar(tr, QStringLiteral("Select kbidwhid from kbidwhlookup where ID1=:compID and AreaID=6"), {competitionId});
    // A competition without a warehouse id gets an empty text here. IsDocumentComplete requires
    // this member for area 7 and so holds the document back.
    doc["competitionId"] = (wh.isValid() && !wh.isNull() ? QString::number(wh.toLongLong()) : QString()).toStdString();
    doc["configurationType"] = kind == -4 ? "MATCH_PLAYER" : kind == -5 ? "MATCH_TEAM" : "STANDINGS";
    doc["configurationString"] = BuildConfigurationString(tr, competitionId, kind).toStdString();
    return doc;
}

// The required members are mostly warehouse ids, and "0" is what an unknown one looks like, so it
// counts as missing just as an empty text does. An area not named in the switch is never complete.
// WarehouseDocumentWaits has a matching switch, and a change to the required members belongs in
// both.
bool IsDocumentComplete(const WarehouseJson &document, int area)
{
    const auto present = [&](const char *key) {
        const QString v = JsonText(document, key);
        return !v.isEmpty() && v != QLatin1String("0");
    };
    const auto all = [&](std::initializer_list<const char *> keys) {
        for (const char *k : keys)
            if (!present(k))
                return false;
        return true;
    };
    switch (area) {
    case 2: case 3: case 4: case 5: case 6: case 23:
        return true;
    case 19: {
        // the list must name every record the competition holds
        const auto it = document.find("records");
        // Each record is judged by the rules of area 10. An empty list passes, so a competition
        // with no teams left can still be sent.
        if (it != document.end() && it->is_array())
            for (const WarehouseJson &r : *it)
                if (!IsDocumentComplete(r, 10))
                    return false;
        return true;
    }
    case 11: {
        // a side whose team the warehouse does not know yet cannot be sent
        const auto it = document.find("competitors");
        if (it != document.end() && it->is_array())
            for (const WarehouseJson &c : *it)
                if (JsonId(c, "competitorId") == 0)
                    return false;
        return true;
    }
    case 7: case 8: return all({"competitionId"});
    case 9: return all({"competitionId", "teamId"});
    case 10: return all({"competitionId", "competitorId"});
    case 12: return all({"matchId", "personId"});
    case 13: return all({"matchId", "personId", "teamId"});
    case 14: return all({"matchId"});
    case 15: return all({"matchId", "teamId"});
    case 16: case 17: return all({"matchId", "teamId", "personId"});
    case 18: return all({"competitionId", "personId", "playerTeamId"});
    default: return false;
    }
}

// Meant for a document that IsDocumentComplete has turned down; it does not test again whether the
// document is complete. If no particular member is found missing, the general text is used.
QString WarehouseDocumentWaits(const WarehouseJson &document, int area)
{
    QStringList missing;
    const auto need = [&](const char *key, const char *what) {
        const QString v = JsonText(document, key);
        if ((v.isEmpty() || v == QLatin1String("0")) && !missing.contains(QLatin1String(what)))
            missing << QLatin1String(what);
    };
    switch (area) {
    case 7: case 8: need("competitionId", "competition"); break;
    case 9: need("competitionId", "competition"); need("teamId", "team"); break;
    case 10: need("competitionId", "competition"); need("competitorId", "team"); break;
    // The gap in areas 11 and 19 lies inside a nested list, which need() does not look into, so
    // the word is set without a check.
    case 11: missing << QStringLiteral("teams"); break;
    case 12: need("matchId", "match"); need("personId", "person"); break;
    case 13: need("matchId", "match"); need("personId", "person"); need("teamId", "team"); break;
    case 14: need("matchId", "match"); break;
    case 15: need("matchId", "match"); need("teamId", "team"); break;
    case 16: case 17: need("matchId", "match"); need("teamId", "team"); need("personId", "person"); break;
    case 18: need("competitionId", "competition"); need("personId", "person"); need("playerTeamId", "team"); break;
    case 19: missing << QStringLiteral("records' teams"); break;
    default: break;
    }
    if (missing.isEmpty())
        return QStringLiteral("Not sent: its document is incomplete");
    // The last word is taken off to be joined with "and": match, team and person become "match,
    // team and person", while a single word stays alone.
    QString what = missing.takeLast();
    if (!missing.isEmpty())
        what = missing.join(QStringLiteral(", ")) + QStringLiteral(" and ") + what;
    return QStringLiteral("Waits for its %1 to reach the warehouse").arg(what);
}

WarehouseJson BuildLogIdObject(const WarehouseLogRow &row)
{
    WarehouseJson o = WarehouseJson::object();
    o["logid"] = row.logId;
    return o;
}

// With the replace handler, bytes that are not valid UTF-8 become the replacement character. The
// library's default would throw, and one bad name would then stop the document.
QByteArray WarehouseDocumentText(const WarehouseJson &document)
{
    const std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString PrepareWarehousePicture(db::Connection &connection, const WarehouseLogRow &row, const QString &folder)
{
    QString kind;
    switch (row.area) {
    case 20: kind = QStringLiteral("player"); break;
    case 21: kind = QStringLiteral("assoc"); break;
    case 22: kind = QStringLiteral("club"); break;
    case 24: kind = QStringLiteral("team"); break;
    default: return QString();
    }
    const int id = int(row.id1);
    // the association logo is exported under its own name whatever the row's key
    const QString path = QDir(folder).filePath(PhotoFileName(kind, id, QString(), false, true));
    // A file left by an earlier picture of the same name would pass the existence test below even
    // if this export wrote nothing.
    QFile::remove(path);
    if (!ExportPhotoToFile(connection, id, folder, false, true, kind) || !QFileInfo::exists(path))
        return QString();
    // A new QFileInfo is made for each round, so the size is read afresh after the shrink. The
    // count of rounds guarantees an end when the file stops getting smaller.
    for (int round = 0; round < 12 && QFileInfo(path).size() > LargestPicture; ++round)
        if (!ShrinkImageFile(path, 2))
            break;
    return path;
}

} // namespace pennant::sync
