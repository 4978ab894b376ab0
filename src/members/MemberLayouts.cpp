/*
 * Stores and reads the named grid layouts, and supplies what the member list needs for column
 * widths and printing. SaveMemberLayout and PreferredMemberLayout work in the caller's
 * transaction, while the other readers run through db::readOnly on a connection. A layout is one
 * Layouts row plus its LayoutData rows, and saving replaces the latter as a whole.
 */
#include "members/MemberLayouts.h"

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>
#include <platform/db/Statements.h>

#include <QStringList>

namespace pennant::members {

// Nothing is committed here. If a step throws, the caller has to roll back, or the layout could be
// left with its columns deleted and not yet written again.
void SaveMemberLayout(db::Transaction &tr, int layoutId, const QString &name, const TLayoutWindow &window,
                      const QList<TLayoutColumn> &columns)
{
    db::Query exists(tr, QStringLiteral("Select LayoutID from Layouts where LayoutID=:LID"));
    exists.setParam(QStringLiteral("LID"), layoutId);
    exists.open();
    const bool stored = !exists.eof() && exists.asInt(0) > 0;
    exists.close();
    // Both statements use the same parameter names, so the assignments below serve either one; a
    // name changed in one must be changed in the other.
    db::Query row(tr, stored ? QStringLiteral("Update Layouts Set Name=:LayoutName,Maximised=:Max,ScreenTop=:Top,"
                                              "ScreenLeft=:Left,ScreenWidth=:Width,ScreenHeight=:Height"
                                              " where LayoutID=:LayoutID")
                             : QStringLiteral("Insert into Layouts (LayoutID,Name,Isactive,Maximised,ScreenTop,"
                                              "ScreenLeft,ScreenWidth,ScreenHeight) Values (:LayoutID,:LayoutName,'T',"
                                              ":Max,:Top,:Left,:Width,:Height)"));
    row.setParam(QStringLiteral("LayoutID"), layoutId);
    row.setParam(QStringLiteral("LayoutName"), name);
    row.setParam(QStringLiteral("Max"), window.Maximised ? QStringLiteral("T") : QStringLiteral("F"));
    row.setParam(QStringLiteral("Top"), window.Top);
    row.setParam(QStringLiteral("Left"), window.Left);
    row.setParam(QStringLiteral("Width"), window.Width);
    row.setParam(QStringLiteral("Height"), window.Height);
    row.execute();
    // The old columns go first, so that a column missing from the new list does not linger from
    // the earlier save.
    db::Query clear(tr, QStringLiteral("Delete From LayoutData where LayoutID=:LID"));
    clear.setParam(QStringLiteral("LID"), layoutId);
    clear.execute();
    db::Query column(tr, QStringLiteral("Insert into LayoutData (LayoutID,FieldNo,FieldPos,Width)"
                                        " Values(:LayoutID,:FieldNo,:FieldPos,:Width)"));
    for (const TLayoutColumn &c : columns) {
        // The values are given by place and must keep the order in which the statement names its
        // parameters.
        column.setParams({layoutId, c.FieldNo, c.FieldPos, c.Width});
        column.execute();
    }
}

QList<TLayoutColumn> ReadMemberLayout(db::Connection &conn, int layoutId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        // The join drops LayoutData rows whose layout has no Layouts row.
        db::Query q(tr, QStringLiteral("Select ld.FieldNo,ld.FieldPos,ld.Width from LayoutData ld"
                                       " join Layouts l on l.LayoutID=ld.LayoutID"
                                       " where ld.LayoutID=:LayoutID order by ld.FieldNo"));
        q.setParam(QStringLiteral("LayoutID"), layoutId);
        QList<TLayoutColumn> out;
        // A null FieldPos becomes -1 because 0 is a real position, the first field of the list.
        for (q.open(); !q.eof(); q.next())
            out.append({q.asInt(0), q.isNull(1) ? -1 : q.asInt(1), q.asInt(2)});
        return out;
    });
}

QMap<int, QString> MemberLayoutNames(db::Connection &conn)
{
    return db::readOnly(conn, [](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select LayoutID,Name from Layouts order by LayoutID"));
        QMap<int, QString> out;
        // Rows outside the slots are passed over, so callers can use the key as a slot number.
        for (q.open(); !q.eof(); q.next())
            if (const int id = q.asInt(0); id >= 1 && id <= MemberLayoutSlots)
                out.insert(id, q.asString(1));
        return out;
    });
}

int ShownColumnWidth(db::FieldType type, int length)
{
    switch (type) {
    case db::FieldType::Char:
    case db::FieldType::VarChar: {
        // A declared length of 19 gives 20 and so 60, the same as the fixed width for shorter
        // fields; a length of 30 gives 31 and so 93.
        const int size = length + 1;
        return size >= 20 ? 3 * size : 60;
    }
    case db::FieldType::Date:
        return 64;
    case db::FieldType::Timestamp:
        return 120;
    default:
        return 64;
    }
}

// Each id is parsed and printed again, so just a whole number gets into the formula; a text that
// does not parse goes in as 0.
QString MemberIdSelection(const QString &field, const QStringList &ids)
{
    if (ids.isEmpty())
        return {};
    QStringList numbers;
    for (const QString &id : ids)
        numbers << QString::number(id.toInt());
    return field + QStringLiteral(" in [") + numbers.join(QLatin1Char(',')) + QLatin1Char(']');
}

TMemberListPrintSettings ReadMemberListPrintSettings(db::Connection &conn)
{
    return db::readOnly(conn, [](db::Transaction &tr) {
        TMemberListPrintSettings out;
        db::Query q(tr, QStringLiteral("Select UseRegisteredGrade,MemberCard_Report_Title from IDCtrl"));
        q.open();
        // Without a settings row the defaults of the struct stand: no registered grade and an
        // empty title.
        if (!q.eof()) {
            const QString grade = q.asString(0).trimmed().toUpper();
            out.UseRegisteredGrade = grade == QLatin1String("T") || grade == QLatin1String("Y");
            out.MemberCardReportTitle = q.asString(1).trimmed();
        }
        return out;
    });
}

int PreferredMemberLayout(db::Transaction &tr)
{
    return db::scalarInt(tr, QStringLiteral("Select Preferred_Layout from IDCtrl"));
}

} // namespace pennant::members
