/*
 * Writes a profile's local changes into one outgoing text file, driven by the SyncData and
 * SyncFields tables. For each area in process order, GenerateSyncFile gets a select and its
 * matching format line from BuildSyncSelect, exports the rows to a section file named after the
 * area and appends that to the outgoing file. An area without a usable select is skipped.
 * EvaluateStatFormula stands apart from this path: it works out one formula with the ladder
 * calculator and turns a failure into a neutral value.
 */
#include "sync/SyncSections.h"

#include "core/GlobalState.h"
#include "core/RowFailures.h"
#include "core/SqlHelpers.h"
#include "ladders/TCalcul.h"
#include "reports/SectionFiles.h"

#include <platform/db/Query.h>
#include "platform/db/Statements.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace pennant::sync {

namespace {

// The columns of a table or view of this database, upper-cased; empty when there is none.
QSet<QString> tableColumns(db::Transaction &tr, const QString &table)
{
    QSet<QString> columns;
    // Firebird stores unquoted names in upper case and pads the system name columns with blanks,
    // hence toUpper on the table and trim on the column.
    db::Query q(tr, QStringLiteral("select trim(rf.RDB$FIELD_NAME) from RDB$RELATION_FIELDS rf "
                                   "where rf.RDB$RELATION_NAME = :T"));
    q.setParam(QStringLiteral("T"), table.toUpper());
    for (q.open(); !q.eof(); q.next())
        columns.insert(q.asString(0).toUpper());
    return columns;
}

} // namespace

SyncSelect BuildSyncSelect(db::Transaction &tr, int profileId, int areaId, const QString &languageCode)
{
    SyncSelect out;
    out.formatLine = QStringLiteral("##Format:");
    db::Query area(tr, QStringLiteral("Select TableAlias, TblName, WherePart from SyncData "
                                      "where ProfileID=:PID and AreaID=:AID"));
    area.setParam(QStringLiteral("PID"), profileId);
    area.setParam(QStringLiteral("AID"), areaId);
    area.open();
    // An empty selectSql tells the caller there is nothing to export; each early return leaves it
    // empty beside the bare format prefix.
    if (area.eof())
        return out;
    const QString alias = area.asString(0).trimmed();
    const QString table = area.asString(1).trimmed();
    const QString where = area.asString(2);
    area.close();
    // Both names are joined into the statement text, where a parameter cannot stand, so only plain
    // identifiers go on.
    if (!IsPlainIdentifier(alias) || !IsPlainIdentifier(table))
        return out;
    const QSet<QString> columns = tableColumns(tr, table);
    if (columns.isEmpty())
        return out;

    // Cut to three characters for use as a column suffix: a code "ENGLISH" would turn Name into
    // Name_ENG for area 14.
    const QString language = (languageCode.isEmpty() ? Globals().InterfaceLanguage : languageCode).left(3);
    db::Query fields(tr, QStringLiteral("Select s.FldDesc, s.UploadFormula, s.FldName from SyncFields s "
                                        "where s.ProfileID=:PID and s.AreaID=:AID and s.IsActive='T' "
                                        "order by s.FieldID"));
    fields.setParam(QStringLiteral("PID"), profileId);
    fields.setParam(QStringLiteral("AID"), areaId);
    QStringList names, expressions;
    for (fields.open(); !fields.eof(); fields.next()) {
        const QString description = fields.asString(0);
        const QString formula = fields.isNull(1) ? QString() : fields.asString(1).trimmed();
        QString column = fields.asString(2).trimmed();
        QString expression;
        if (!formula.isEmpty()) {
            expression = formula;
        } else {
            if (areaId == 14 && (column == QLatin1String("Name") || column == QLatin1String("Abbrev")))
                column += QLatin1Char('_') + language;
            // A single column that this database lacks would make the whole select fail, so its
            // field is left out.
            if (!IsPlainIdentifier(column) || !columns.contains(column.toUpper()))
                continue;
            expression = alias + QLatin1Char('.') + column;
        }
        // The two lists must grow together: the format line names the columns by position, the
        // first description for the first expression and so on.
        names << description;
        expressions << expression;
    }
    if (expressions.isEmpty())
        return out;
    out.formatLine += names.join(QLatin1Char(','));
    // No "where" is added here, so a stored condition has to bring the keyword itself.
    out.selectSql = QStringLiteral("Select ") + expressions.join(QLatin1Char(',')) + QStringLiteral(" from ") + table +
                    QLatin1Char(' ') + alias + QLatin1Char(' ') + where;
    return out;
}

QVariant EvaluateStatFormula(const QString &formula, const QString &variables, QChar resultType)
{
    QString vars = variables;
    // CR LF must be replaced first, or each pair would become two breaks and put an empty line
    // among the variables. "a=1\r\nb=2" ends up as the lines x=1, a=1 and b=2.
    vars.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    vars.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines{QStringLiteral("x=1")};
    if (!vars.isEmpty())
        lines += vars.split(QLatin1Char('\n'));
    TCalcul calc;
    calc.SetVariables(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n"));
    calc.Formula = formula;
    QString result;
    bool failed = false;
    // The calculation can fail by an exception or through HasError. Both give the same result: 0
    // for type N, an empty text otherwise.
    try {
        calc.Calculate(result);
        failed = calc.HasError();
    } catch (const std::exception &) {
        failed = true;
    }
    const bool number = resultType == QLatin1Char('N');
    if (failed)
        return number ? QVariant(0) : QVariant(QString());
    // The quotes go before the conversion, so a quoted "12.5" still gives the number 12.5. For
    // type N a text that is no number gives 0.
    result.remove(QLatin1Char('"'));
    if (!number)
        return result;
    bool ok = false;
    const double value = result.trimmed().toDouble(&ok);  // C locale: "." always
    return ok ? value : 0.0;
}

namespace {

// The section writer's progress, passed on as the text of the progress cell.
class ProgressCell : public reports::SectionProgress
{
public:
    explicit ProgressCell(const std::function<void(const QString &)> &cell) : m_cell(cell) {}
    void show(int, const QString &text) override { m_cell(text); }

private:
    // A reference, not a copy: the function must outlive this object, as target.progress does in
    // GenerateSyncFile.
    const std::function<void(const QString &)> &m_cell;
};

} // namespace

void GenerateSyncFile(db::Connection &conn, int profileId, const QDateTime &lastSync, const SyncFileTarget &target)
{
    const auto status = [&](const QString &line) {
        if (target.status)
            target.status(line);
    };
    const QString outgoing = QDir(target.exportFolder).filePath(target.attachFileName);
    // The sections are appended one by one, so a file left from an earlier run would otherwise
    // stay in front of the new data.
    QFile::remove(outgoing);
    status(QStringLiteral("Preparing data for synchronisation..."));

    struct Area
    {
        int id;
        QString name;
    };
    // The list is read to its end in a transaction of its own, so no cursor is open while the
    // areas are exported.
    const QList<Area> areas = db::readOnly(conn, [&](db::Transaction &tr) {
        QList<Area> list;
        db::Query q(tr, QStringLiteral("Select AreaID, AreaName from SyncData where ProfileID=:PID "
                                       "order by ProcessOrder, AreaID"));
        q.setParam(QStringLiteral("PID"), profileId);
        for (q.open(); !q.eof(); q.next())
            if (q.asInt(0) != 18)
                list.append({q.asInt(0), q.asString(1).trimmed()});
        return list;
    });
    // Without a valid last time the run starts from 1 January 1900, the date that stands for never
    // synchronised.
    const QDateTime since = lastSync.isValid() ? lastSync : QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    // An area that cannot be written is left out; the others are written and
    // the failed ones raised together for the window to show.
    RowFailures failed(QStringLiteral("generating the sync file"));
    for (const Area &a : areas) {
        const SyncSelect select =
            db::readOnly(conn, [&](db::Transaction &tr) { return BuildSyncSelect(tr, profileId, a.id); });
        // The area name becomes a file name below, so it too must be a plain identifier.
        if (select.selectSql.isEmpty() || !IsPlainIdentifier(a.name))
            continue;
        status(a.name);
        const QString sectionFile = QDir(target.exportFolder).filePath(a.name + QStringLiteral(".txt"));
        QVariantMap params;
        // The time is bound only when the select names it, be it in the where part or in an upload
        // formula.
        if (select.selectSql.contains(QLatin1String(":LUD"), Qt::CaseInsensitive))
            params.insert(QStringLiteral("LUD"), since);
        // Built even when there is no progress function, but passed on only when there is one,
        // because calling an empty std::function throws.
        ProgressCell cell(target.progress);
        try {
            // A section joins the outgoing file only when its export returns true. The try block
            // covers one area, so an exception ends that area and the loop goes on.
            if (reports::ExportSectionFile(conn, select.selectSql, sectionFile, a.name, QLatin1Char('\t'),
                                           QStringLiteral("yyyy-mm-dd"), select.formatLine,
                                           target.progress ? &cell : nullptr, QStringLiteral("\""), params))
                reports::AppendTextToFile(outgoing, sectionFile, QStringLiteral("file"));
        } catch (const std::exception &e) {
            failed.add(a.name, e);
        }
    }
    status(QString());
    // Stands after the loop so that every area has had its turn, and before the closing status.
    failed.raise();
    status(QStringLiteral("Export Complete"));
}

} // namespace pennant::sync
