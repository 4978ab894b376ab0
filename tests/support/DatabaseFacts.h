#pragma once
// What a database is made of, for tests that compare two databases (one that
// a killed program left and the next run finished, against one that ran
// uninterrupted): its objects and rows as sorted texts, and the engine's full
// validation of the file.

#include "KillableRun.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QCryptographicHash>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pennant::test {

// Rows of system-table queries, one text per row, sorted, per kind of object.
// Names the engine makes up (RDB$..., INTEG_..., CHECK_...) differ between two
// databases that ran the same DDL a different number of times, so they are
// left out: such objects are known by what they are.
using Facts = QMap<QString, QStringList>;

inline QStringList rowsOf(db::Connection &c, const QString &sql)
{
    QStringList rows;
    db::Transaction tr(c);
    db::Query q(tr, sql);
    for (q.open(); !q.eof(); q.next()) {
        QStringList cells;
        for (int i = 0; i < q.fieldCount(); ++i) {
            const QVariant v = q.asVariant(i);
            cells << (v.isNull() ? QStringLiteral("<null>")
                                 : v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                                       : v.toString().trimmed());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

inline Facts schemaFacts(db::Connection &c)
{
    Facts f;
    f[QStringLiteral("relations")] = rowsOf(
        c, QStringLiteral("select rdb$relation_name, coalesce(rdb$relation_type, 0), rdb$view_source from rdb$relations "
                          "where coalesce(rdb$system_flag, 0) = 0"));
    f[QStringLiteral("fields")] = rowsOf(
        c, QStringLiteral("select rf.rdb$relation_name, rf.rdb$field_name, rf.rdb$field_position, "
                          "iif(rf.rdb$field_source starting with 'RDB$', '', rf.rdb$field_source), f.rdb$field_type, "
                          "f.rdb$field_sub_type, f.rdb$field_length, f.rdb$field_scale, f.rdb$character_length, "
                          "f.rdb$character_set_id, coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0), "
                          "coalesce(rf.rdb$default_source, f.rdb$default_source), f.rdb$computed_source, "
                          "f.rdb$validation_source "
                          "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                          "where coalesce(rf.rdb$system_flag, 0) = 0"));
    f[QStringLiteral("domains")] = rowsOf(
        c, QStringLiteral("select rdb$field_name, rdb$field_type, rdb$field_length, rdb$validation_source, "
                          "rdb$default_source from rdb$fields where coalesce(rdb$system_flag, 0) = 0 "
                          "and rdb$field_name not starting with 'RDB$'"));
    // An index by its name (unless made up), table, kind and columns in order;
    // a constraint by its name (unless made up), kind, table and its index's columns.
    QMap<QString, QString> columnsOfIndex;
    {
        db::Transaction tr(c);
        db::Query q(tr, QStringLiteral("select trim(rdb$index_name), trim(rdb$field_name) from rdb$index_segments "
                                       "order by rdb$index_name, rdb$field_position"));
        for (q.open(); !q.eof(); q.next()) {
            QString &columns = columnsOfIndex[q.asString(0)];
            columns += (columns.isEmpty() ? QString() : QStringLiteral(",")) + q.asString(1);
        }
    }
    auto withColumns = [&](QStringList rows) {
        // The first cell is the index's name: its columns instead, and the
        // name too unless the engine made it up.
        for (QString &row : rows) {
            const QString index = row.section(QLatin1Char('|'), 0, 0);
            const QString shown = index.startsWith(QLatin1String("RDB$")) ? QString() : index;
            row = shown + QLatin1Char('|') + columnsOfIndex.value(index) + QLatin1Char('|') + row.section(QLatin1Char('|'), 1);
        }
        rows.sort();
        return rows;
    };
    f[QStringLiteral("indices")] = withColumns(rowsOf(
        c, QStringLiteral("select i.rdb$index_name, i.rdb$relation_name, coalesce(i.rdb$unique_flag, 0), "
                          "coalesce(i.rdb$index_type, 0), coalesce(i.rdb$index_inactive, 0), "
                          "(select r.rdb$relation_name from rdb$indices r where r.rdb$index_name = i.rdb$foreign_key), "
                          "i.rdb$expression_source from rdb$indices i where coalesce(i.rdb$system_flag, 0) = 0")));
    f[QStringLiteral("constraints")] = withColumns(rowsOf(
        c, QStringLiteral("select coalesce(c.rdb$index_name, ''), "
                          "iif(c.rdb$constraint_name starting with 'INTEG_', '', c.rdb$constraint_name), "
                          "c.rdb$constraint_type, c.rdb$relation_name, "
                          "(select r.rdb$update_rule || ' ' || r.rdb$delete_rule from rdb$ref_constraints r "
                          "where r.rdb$constraint_name = c.rdb$constraint_name) "
                          "from rdb$relation_constraints c")));
    f[QStringLiteral("triggers")] = rowsOf(
        c, QStringLiteral("select iif(rdb$trigger_name starting with 'CHECK_', '', rdb$trigger_name), rdb$relation_name, "
                          "rdb$trigger_type, rdb$trigger_sequence, coalesce(rdb$trigger_inactive, 0), rdb$trigger_source "
                          "from rdb$triggers where coalesce(rdb$system_flag, 0) = 0"));
    f[QStringLiteral("procedures")] = rowsOf(
        c, QStringLiteral("select rdb$procedure_name, rdb$procedure_source from rdb$procedures "
                          "where coalesce(rdb$system_flag, 0) = 0"));
    f[QStringLiteral("procedure parameters")] = rowsOf(
        c, QStringLiteral("select p.rdb$procedure_name, p.rdb$parameter_name, p.rdb$parameter_type, p.rdb$parameter_number, "
                          "f.rdb$field_type, f.rdb$field_length, f.rdb$field_scale from rdb$procedure_parameters p "
                          "join rdb$fields f on f.rdb$field_name = p.rdb$field_source "
                          "where coalesce(p.rdb$system_flag, 0) = 0"));
    f[QStringLiteral("generators")] = rowsOf(
        c, QStringLiteral("select rdb$generator_name from rdb$generators where coalesce(rdb$system_flag, 0) = 0"));
    f[QStringLiteral("roles")] = rowsOf(
        c, QStringLiteral("select rdb$role_name, rdb$owner_name from rdb$roles where coalesce(rdb$system_flag, 0) = 0"));
    f[QStringLiteral("privileges")] = rowsOf(
        c, QStringLiteral("select rdb$user, rdb$grantor, rdb$privilege, rdb$grant_option, "
                          "iif(rdb$object_type = 9 and trim(rdb$relation_name) similar to 'RDB$[0-9]+', '', rdb$relation_name), "
                          "rdb$field_name, rdb$user_type, rdb$object_type from rdb$user_privileges"));
    return f;
}

// Per table its rows: a digest of the sorted rows, dates and times left out
// (the seed rows stamp some with the moment they were written); with
// KeepDatesAndTimes only the date-and-time columns are left out (those that
// triggers stamp with the moment of the last change).
// LeftOut names further columns ("TABLE.COLUMN") to leave out.
inline QStringList rowFacts(db::Connection &c, bool keepDatesAndTimes = false, const QStringList &leftOut = {})
{
    QMap<QString, QStringList> columns;
    {
        db::Transaction tr(c);
        db::Query q(tr, QStringLiteral(
                            "select trim(rf.rdb$relation_name), trim(rf.rdb$field_name) from rdb$relation_fields rf "
                            "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
                            "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                            "where coalesce(r.rdb$system_flag, 0) = 0 and r.rdb$view_blr is null "
                            "and f.rdb$field_type not in (%1) and f.rdb$computed_blr is null "
                            "order by 1, rf.rdb$field_position")
                                      .arg(keepDatesAndTimes ? QStringLiteral("35") : QStringLiteral("12, 13, 35")));
        for (q.open(); !q.eof(); q.next())
            if (!leftOut.contains(q.asString(0) + QLatin1Char('.') + q.asString(1)))
                columns[q.asString(0)] << QLatin1Char('"') + q.asString(1) + QLatin1Char('"');
    }
    QStringList out;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        const QStringList rows =
            rowsOf(c, QStringLiteral("select %1 from \"%2\"").arg(it.value().join(QLatin1Char(',')), it.key()));
        out << QStringLiteral("%1: %2 rows, %3")
                   .arg(it.key())
                   .arg(rows.size())
                   .arg(QString::fromLatin1(
                       QCryptographicHash::hash(rows.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex()));
    }
    return out;
}

// "gfix -v -full -n": the engine's full validation, its output (empty when
// the database is sound). It only reads: a validation that mends (frees the
// pages it finds unused) would change the database the next run works on.
inline QString gfixValidate(const QString &database)
{
    QTemporaryDir lockFolder;
    QProcess gfix;
    useOwnEngineLockFolder(gfix, lockFolder);
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-n"),
                                        QStringLiteral("-user"), QStringLiteral("SYSDBA"), database});
    if (!gfix.waitForFinished(120000))
        return QStringLiteral("gfix did not finish");
    const QString out = QString::fromLocal8Bit(gfix.readAllStandardOutput() + gfix.readAllStandardError()).trimmed();
    if (gfix.exitStatus() != QProcess::NormalExit || gfix.exitCode() != 0)
        return QStringLiteral("gfix exit code %1: %2").arg(gfix.exitCode()).arg(out);
    return out;
}

// The orphan pages that validation's output counts ("Number of database page
// warnings"): pages a process killed while it wrote left unused, lost space
// rather than lost data.
inline int orphanPages(const QString &validationOutput)
{
    static const QRegularExpression count(QStringLiteral("Number of database page warnings\\s*:\\s*(\\d+)"));
    const QRegularExpressionMatch m = count.match(validationOutput);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// "gfix -sweep" on Database: what it wrote ("" when it swept without a word).
inline QString gfixSweep(const QString &database)
{
    QTemporaryDir lockFolder;
    QProcess gfix;
    useOwnEngineLockFolder(gfix, lockFolder);
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-sweep"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), database});
    if (!gfix.waitForFinished(120000))
        return QStringLiteral("gfix did not finish");
    return QString::fromLocal8Bit(gfix.readAllStandardOutput() + gfix.readAllStandardError()).trimmed();
}

// What validation finds wrong: its errors. A process killed while it wrote
// leaves what the engine itself reports as warnings and treats as harmless:
// pages that nothing points to (orphan pages) and index levels that miss a
// node of an interrupted page split.
// Record formats that the engine's index on RDB$FORMATS does not reach: a
// kill in a schema change's commit can leave one whose page was written and
// the index's was not. The engine looks formats up through that index, so it
// never meets such a row again; validation reports it as an index error, and
// only a backup and restore removes it.
inline int formatsOutsideTheirIndex(const QString &database)
{
    db::ConnectionParams params{database, QStringLiteral("SYSDBA"), {}, {}, 15};
    params.noGarbageCollection = true;
    db::Connection c;
    c.open(params);
    db::Transaction tr(c);
    // The rows per key read whole (natural: "+ 0"), against those the index finds.
    db::Query q(tr, QStringLiteral("select coalesce(sum(G.C - (select count(*) from RDB$FORMATS I where "
                                   "I.RDB$RELATION_ID = G.R and I.RDB$FORMAT = G.N)), 0) from (select F.RDB$RELATION_ID + 0 "
                                   "as R, F.RDB$FORMAT + 0 as N, count(*) as C from RDB$FORMATS F group by 1, 2) G"));
    q.open();
    return q.asInt(0);
}

// The errors of the engine's full validation, less the index errors of record
// formats outside their index (see above).
inline QString validationErrors(const QString &database)
{
    QStringList problems;
    int unreachableFormats = -1;
    static const QRegularExpression indexErrors(QStringLiteral("^Number of index page errors\\s*:\\s*(\\d+)$"));
    for (const QString &line : gfixValidate(database).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString text = line.simplified();
        if (text == QLatin1String("Summary of validation errors") ||
            (text.startsWith(QLatin1String("Number of")) && text.contains(QLatin1String(" warnings"))))
            continue;
        if (const QRegularExpressionMatch m = indexErrors.match(text); m.hasMatch()) {
            if (unreachableFormats < 0)
                unreachableFormats = formatsOutsideTheirIndex(database);
            if (m.captured(1).toInt() <= unreachableFormats)
                continue;
        }
        problems << text;
    }
    return problems.join(QLatin1Char('\n'));
}

// What one list has and the other has not, row by row: a failure naming What
// and the first rows that differ.
inline void expectSameRows(const QString &what, const QStringList &now, const QStringList &reference,
                           const char *referenceName)
{
    if (now == reference)
        return;
    QStringList missing, extra;
    for (const QString &row : reference)
        if (!now.contains(row))
            missing << QStringLiteral("  missing: ") + row.left(300);
    for (const QString &row : now)
        if (!reference.contains(row))
            extra << QStringLiteral("  extra:   ") + row.left(300);
    const QStringList lines = missing.mid(0, 15) + extra.mid(0, 15);
    ADD_FAILURE() << qPrintable(what) << " differ from " << referenceName << " (" << now.size() << " rows, not "
                  << reference.size() << "):\n"
                  << qPrintable(lines.mid(0, 40).join(QLatin1Char('\n')));
}

} // namespace pennant::test
