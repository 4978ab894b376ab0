/*
 * Turns a loaded report template into SQL, runs it, and works out the values and pictures its
 * objects show. logOn supplies the connection; fetch then has selectText collect the used fields
 * and build the statement, reads the rows and passes them to applyGroups, which sorts them and
 * marks the group bounds. After that objectValue reads a row through a ValueContext. Column keys
 * such as "TEAMS.TEAM_ID" tie the two halves together: selectText records them in select-list
 * order and the value functions look their column up by them. The private data also caches table
 * columns, parsed texts and pictures.
 */
#include "platform/report/ReportInternals.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace pennant::report {

namespace {

// Gate for names that end up in SQL text, where they cannot be parameters. The first character
// must be a letter or underscore; later ones may also be digits or '$', so RDB$X passes while 2ND,
// a name with a blank or quote, and an empty name do not.
bool plainIdentifier(const QString &s)
{
    if (s.isEmpty() || !(s[0].isLetter() || s[0] == u'_'))
        return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'$'))
            return false;
    return true;
}

// Maps the RDB$FIELD_TYPE code read by columnKind to the kind the formula language compares by. A
// code not listed gives Unknown, which still counts as an existing column: columnKind returns
// nothing only when the table or column is absent.
ValueKind kindOfFieldType(int type)
{
    switch (type) {
    case 7: case 8: case 10: case 16: case 27: return ValueKind::Number;
    case 12: case 13: case 35: return ValueKind::Date;
    case 14: case 37: case 40: case 261: return ValueKind::Text;
    case 23: return ValueKind::Bool;
    default: return ValueKind::Unknown;
    }
}

// "sum {T.F}" -> ("sum", "{T.F}")
QPair<QString, QString> splitSummary(const QString &source)
{
    const QString s = source.trimmed();
    const int space = s.indexOf(u' ');
    // A source with no blank is an operation alone, such as "count"; the empty field tells
    // usedFields to select nothing for it and summaryOver to count records.
    if (space < 0)
        return {s.toLower(), {}};
    return {s.left(space).toLower(), s.mid(space + 1).trimmed()};
}

} // namespace

// "{Table.Field}" -> "Table.Field" as written; empty when it is not one.
static QString fieldText(const QString &source)
{
    const QString s = source.trimmed();
    if (!s.startsWith(u'{') || !s.endsWith(u'}'))
        return {};
    const QString inner = s.mid(1, s.size() - 2);
    // The split is at the first dot, and neither half may hold another: "{A.B.C}" gives "A" and
    // "B.C", and the second fails plainIdentifier. A missing dot (-1) or an empty table name (0)
    // is refused by the same test.
    const int dot = inner.indexOf(u'.');
    if (dot <= 0 || !plainIdentifier(inner.left(dot).trimmed()) || !plainIdentifier(inner.mid(dot + 1).trimmed()))
        return {};
    return inner.left(dot).trimmed() + u'.' + inner.mid(dot + 1).trimmed();
}

// The upper-case form used to find a column in ReportData, so "{Teams.Team_ID}" and "{ teams .
// team_id }" both give "TEAMS.TEAM_ID". It must stay the same shape as the keys selectText builds.
// Empty when the source is not a field.
QString fieldKey(const QString &source)
{
    return fieldText(source).toUpper();
}

// Answers from the schema cache, reading a table's columns from the system tables on its first
// use. An empty result means that the table or the column does not exist; being logged off is an
// error instead.
std::optional<ValueKind> columnKind(Report &report, const QString &table, const QString &column)
{
    db::Connection *conn = report.connection();
    if (!conn || !conn->isConnected())
        throw ReportError(QStringLiteral("The report %1 is not logged on to a database.").arg(report.fileName()));
    auto &schema = report.d_private()->schema;
    // Table and column names are compared in upper case, both as cache keys and against the names
    // stored in the system tables.
    const QString t = table.toUpper();
    auto it = schema.find(t);
    if (it == schema.end()) {
        Report::Private::Table info;
        db::readOnly(*conn, [&](db::Transaction &tr) {
            db::Query q(tr, QStringLiteral(
                                "select trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE from RDB$RELATION_FIELDS rf "
                                "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                "where rf.RDB$RELATION_NAME = :T"));
            q.setParam(QStringLiteral("T"), t);
            for (q.open(); !q.eof(); q.next()) {
                info.exists = true;
                info.columns.insert(q.asString(0).toUpper(), kindOfFieldType(q.asInt(1)));
            }
        });
        // A table that gave no rows is cached too, with exists false, so a missing table is
        // queried once per logon and not once per field.
        it = schema.insert(t, info);
    }
    if (!it->exists)
        return std::nullopt;
    const auto c = it->columns.find(column.toUpper());
    if (c == it->columns.end())
        return std::nullopt;
    return *c;
}

// ----------------------------------------------------------------- Report
Report::Report(TemplateDef definition) : def_(std::move(definition)), d(std::make_unique<Private>()) {}
Report::~Report() = default;

QString Report::folder() const
{
    // Sub-reports and picture files are looked up relative to this folder.
    return QFileInfo(def_.fileName).absolutePath();
}

// Changes the loaded definition in memory. An index outside the sections and a property other than
// BackColor are passed over without an error.
void Report::setSectionFormat(int index, const QString &name, const QString &value)
{
    if (index < 0 || index >= sectionCount())
        return;
    if (name.compare(QLatin1String("BackColor"), Qt::CaseInsensitive) == 0)
        def_.sections[index].backColor = value;
}

// The name is matched without regard to case; null when there is none. The pointer goes into the
// definition's own list, so do not keep it across a change to that list, such as the one
// fetchLinked makes and undoes.
ParameterDef *Report::parameter(const QString &name)
{
    for (ParameterDef &p : def_.parameters)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// Accepts a name as an object writes it or bare: "{@Total}", "@Total" and "Total" find the same
// formula. The braces have to come off before the '@', which is then the first character. The
// pointer returned belongs to the definition.
FormulaDef *Report::formula(const QString &name)
{
    QString n = name.trimmed();
    if (n.startsWith(u'{') && n.endsWith(u'}'))
        n = n.mid(1, n.size() - 2);
    if (n.startsWith(u'@'))
        n = n.mid(1);
    for (FormulaDef &f : def_.formulas)
        if (f.name.compare(n, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// A name the template does not declare is ignored; no parameter is added for it. The value takes
// effect at the next fetch, since selectionCondition reads it afresh each time.
void Report::setParameterValue(const QString &name, const QVariant &value, int valueType)
{
    if (ParameterDef *p = parameter(name)) {
        p->value = value;
        p->valueType = valueType;
    }
}

// Opens a sub-report once and hands out the same object afterwards, shared between this map and
// the caller, so parameter values and formats set on it last from one call to the next. The key is
// the lower-cased name.
std::shared_ptr<Report> Report::openSubreport(const QString &name)
{
    const QString key = name.toLower();
    if (auto it = subreports_.find(key); it != subreports_.end())
        return *it;
    // A name with a folder part differs from its own file name and is refused, which keeps
    // sub-reports in the folder of the main template.
    if (QFileInfo(name).fileName() != name || name.isEmpty())
        throw TemplateError(def_.fileName, 0, QStringLiteral("the sub-report \"%1\" is not a plain file name").arg(name));
    const QString path = QDir(folder()).filePath(name);
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(def_.fileName).absoluteFilePath())
        throw TemplateError(def_.fileName, 0, QStringLiteral("the report names itself as its sub-report"));
    auto sub = std::make_shared<Report>(loadTemplate(path));
    // The new report starts with an empty schema cache, so handing over the pointer is enough
    // here; logOn has to reach only the sub-reports already open.
    sub->connection_ = connection_;
    subreports_.insert(key, sub);
    return sub;
}

QStringList Report::tableNames() const
{
    QStringList names;
    for (const TableDef &t : def_.tables)
        names.append(t.name);
    return names;
}

// The pointer is kept, not the connection itself, so it must stay valid for as long as the report
// may fetch. Sub-reports already open are switched along with their main report.
void Report::logOn(db::Connection *connection)
{
    connection_ = connection;
    // The cached columns describe the database of the former connection and would give wrong
    // answers for the new one.
    d->schema.clear();
    for (auto &sub : subreports_)
        sub->logOn(connection);
}

// The fields the report reads, as {Table.Field} texts with their "TABLE.FIELD" keys.
static void usedFields(Report &report, QList<QPair<QString, QString>> &fields, QStringList &sqlExpressions)
{
    // Names are entered before their text is parsed, so formulas that refer to each other in a
    // circle end here instead of recursing without end.
    QSet<QString> seenFormulas;
    // Declared ahead of its body because addText and addFormula call each other: a formula's text
    // may name further formulas, whose fields are needed as well.
    std::function<void(const QString &)> addFormula;
    // The fields and formulas a formula reads; What names it in the error of one that cannot be read.
    const auto addText = [&](const QString &text, int line, const QString &what) {
        FormulaPtr tree;
        try {
            tree = parseFormula(text);
        } catch (const FormulaError &e) {
            throw ReportError(QStringLiteral("%1, line %2: %3 has an error at position %4: %5")
                                  .arg(report.fileName())
                                  .arg(line)
                                  .arg(what)
                                  .arg(e.position())
                                  .arg(e.message()));
        }
        // Fields come out in the order met, with duplicates; selectText drops the repeats. The
        // record-selection formula is not walked at all, since its fields go into the WHERE
        // through resolve and need no place in the select list.
        collectFields(tree, fields);
        QStringList refs;
        collectFormulaRefs(tree, refs);
        for (const QString &r : refs)
            addFormula(r);
    };
    addFormula = [&](const QString &name) {
        if (seenFormulas.contains(name.toLower()))
            return;
        seenFormulas.insert(name.toLower());
        const FormulaDef *f = report.formula(name);
        if (!f || f->text.trimmed().isEmpty())
            return;
        addText(f->text, f->line, QStringLiteral("the formula ") + f->name);
    };
    // A formula written in place (a group's field or formula, "new page after").
    const auto addExpression = [&](const QString &text, int line) {
        addText(text, line, u'"' + text + u'"');
    };
    for (const GroupDef &g : report.definition().groups) {
        addExpression(g.on, g.line);
        // newPageAfter is either a plain switch or a formula; only the formula can read fields.
        if (!plainSwitch(g.newPageAfter))
            addExpression(g.newPageAfter, g.line);
    }
    const auto addField = [&](const QString &text, const ReportObject &o) {
        const QString key = fieldText(text);
        // Unlike fieldKey, which reports a bad source by an empty text, this stops the report and
        // names the template line.
        if (key.isEmpty())
            throw ReportError(QStringLiteral("%1, line %2: \"%3\" is not a field written {Table.Field}")
                                  .arg(report.fileName())
                                  .arg(o.line)
                                  .arg(text));
        const int dot = key.indexOf(u'.');
        fields.append({key.left(dot), key.mid(dot + 1)});
    };
    for (int s = 0; s < report.sectionCount(); ++s) {
        for (const ReportObject &o : report.section(s).objects) {
            if (o.kind == okField) {
                switch (o.fieldKind) {
                case fkDatabase: addField(o.source, o); break;
                case fkFormula: addFormula(o.source); break;
                case fkSummary:
                case fkRunningTotal: {
                    const auto [op, field] = splitSummary(o.source);
                    // A summary without a field, such as "count", works on records and needs no
                    // column.
                    if (!field.isEmpty())
                        addField(field, o);
                    break;
                }
                case fkSqlExpression: sqlExpressions.append(o.source); break;
                default: break;
                }
            } else if (o.kind == okGraph && !o.source.isEmpty()) {
                const auto [op, field] = splitSummary(o.source);
                if (!field.isEmpty())
                    addField(field, o);
            } else if (o.kind == okPicture && o.picture.startsWith(u'{'))
                addField(o.picture, o);
            else if (o.kind == okSubreport) {
                for (const QString &link : o.links) {
                    const int eq = link.indexOf(u'=');
                    if (eq < 0)
                        throw ReportError(QStringLiteral("%1, line %2: a link is written {Sub.Field} = {Main.Field}")
                                              .arg(report.fileName())
                                              .arg(o.line));
                    // The right side of a link is this report's own field. It is selected even if
                    // no object shows it, because fetchLinked takes the value for the sub-report
                    // from this report's rows.
                    addField(link.mid(eq + 1).trimmed(), o);
                }
            }
        }
    }
    for (const QString &order : report.definition().order) {
        QString f = order;
        // An order entry is a field with an optional direction; chop removes " desc" (5
        // characters) or " asc" (4) with its blank. selectText strips the same endings, so the two
        // must be changed together.
        if (f.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive))
            f.chop(5);
        else if (f.endsWith(QLatin1String(" asc"), Qt::CaseInsensitive))
            f.chop(4);
        const QString key = fieldText(f);
        if (key.isEmpty())
            throw ReportError(QStringLiteral("%1: the order \"%2\" is not a field written {Table.Field}")
                                  .arg(report.fileName(), order));
        const int dot = key.indexOf(u'.');
        fields.append({key.left(dot), key.mid(dot + 1)});
    }
}

// Finds a table by its name, not its alias, since the formulas and objects write {Table.Field}
// with the name. The pointer belongs to the definition passed in.
static const TableDef *findTable(const TemplateDef &def, const QString &name)
{
    for (const TableDef &t : def.tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Turns a {Table.Field} into a column that may be put in SQL: the table must be one of the
// template's, its alias a plain name and the column present in the database. With alias m,
// Match_Date becomes m."MATCH_DATE"; the quotes make the name case-sensitive, hence the upper
// case. Nothing is returned when a check fails, and the caller words the error.
static std::optional<ResolvedColumn> resolve(Report &report, const QString &table, const QString &field)
{
    const TableDef *t = findTable(report.definition(), table);
    if (!t || !plainIdentifier(t->alias))
        return std::nullopt;
    const auto kind = columnKind(report, t->name, field);
    if (!kind)
        return std::nullopt;
    return ResolvedColumn{t->alias + QStringLiteral(".\"") + field.toUpper() + u'"', *kind};
}

// Checks the template against the database without reading its records, and throws at the first
// mismatch. Tables come first, because the field check relies on them; then the used fields, then
// the names of the SQL expressions. The text of an SQL expression is not tested, only that it is
// defined.
void Report::verifyDatabase()
{
    for (const TableDef &t : def_.tables) {
        if (!plainIdentifier(t.name) || !plainIdentifier(t.alias))
            throw ReportError(QStringLiteral("%1: the table \"%2 %3\" is not a plain name").arg(fileName(), t.name, t.alias));
        // Called for its side effect: it loads the table's entry into the schema cache, where the
        // next line reads exists. The answer about the column itself is not used.
        columnKind(*this, t.name, QStringLiteral("RDB$DB_KEY"));
        if (!d->schema.value(t.name.toUpper()).exists)
            throw ReportError(QStringLiteral("The table %1 of the report %2 is not in the database.").arg(t.name, fileName()));
    }
    QList<QPair<QString, QString>> fields;
    QStringList expressions;
    usedFields(*this, fields, expressions);
    for (const auto &[table, field] : fields) {
        if (!findTable(def_, table))
            throw ReportError(QStringLiteral("The report %1 reads {%2.%3}, but %2 is not one of its tables.")
                                  .arg(fileName(), table, field));
        if (!columnKind(*this, table, field))
            throw ReportError(QStringLiteral("The column %2 of the table %1 read by the report %3 is not in the database.")
                                  .arg(table, field, fileName()));
    }
    for (const QString &e : expressions) {
        bool found = false;
        for (const SqlExpressionDef &s : def_.sqlExpressions)
            found = found || s.name.compare(e, Qt::CaseInsensitive) == 0;
        if (!found)
            throw ReportError(QStringLiteral("%1: the SQL expression %2 is not defined").arg(fileName(), e));
    }
}

// Gives selectionToSql the lookups it needs and returns the condition with its values apart from
// the text. The lambdas hold this report and are used only during the call. Parameter values are
// those set at this moment, including the __link ones that fetchLinked adds for a while.
Report::Where Report::selectionCondition()
{
    SqlContext ctx;
    ctx.field = [this](const QString &t, const QString &f) { return resolve(*this, t, f); };
    ctx.formula = [this](const QString &name) -> std::optional<QString> {
        if (const FormulaDef *f = formula(name))
            return f->text;
        return std::nullopt;
    };
    ctx.parameter = [this](const QString &name) -> std::optional<QVariant> {
        if (const ParameterDef *p = parameter(name))
            return p->value;
        return std::nullopt;
    };
    try {
        const SqlCondition c = selectionToSql(def_.selection, ctx);
        return {c.sql, c.params};
    } catch (const FormulaError &e) {
        throw ReportError(QStringLiteral("The record selection formula has an error at position %1: %2")
                              .arg(e.position())
                              .arg(e.message()));
    }
}

// Builds the whole SELECT and leaves the column keys in d->columnKeys, which fetch copies right
// afterwards. whereOut, if given, receives the condition whose params belong to the '?' marks in
// the text, in order.
QString Report::selectText(Where *whereOut)
{
    if (def_.from.trimmed().isEmpty())
        throw ReportError(QStringLiteral("%1: the report reads no table").arg(fileName()));
    QList<QPair<QString, QString>> fields;
    QStringList expressions;
    usedFields(*this, fields, expressions);
    QStringList columns;
    // Holds one key for each entry of columns, appended in step with it: seen[i] is the key of the
    // column Ci. A later lookup by key depends on this match, so neither list may grow alone.
    QStringList seen;
    for (const auto &[table, field] : fields) {
        const QString key = table.toUpper() + u'.' + field.toUpper();
        if (seen.contains(key))
            continue;
        const auto col = resolve(*this, table, field);
        if (!col)
            throw ReportError(QStringLiteral("The report %1 reads {%2.%3}, which is not in its tables or the database.")
                                  .arg(fileName(), table, field));
        seen.append(key);
        columns.append(col->sql);
    }
    for (const QString &e : expressions) {
        // The leading '%' keeps an SQL expression apart from a table field with the same text, as
        // no field key can start with it. objectValue uses the same prefix.
        const QString key = u'%' + e.toUpper();
        if (seen.contains(key))
            continue;
        const SqlExpressionDef *def = nullptr;
        for (const SqlExpressionDef &s : def_.sqlExpressions)
            if (s.name.compare(e, Qt::CaseInsensitive) == 0)
                def = &s;
        if (!def)
            throw ReportError(QStringLiteral("%1: the SQL expression %2 is not defined").arg(fileName(), e));
        seen.append(key);
        columns.append(u'(' + def->sql + u')');
    }
    QStringList select;
    for (int i = 0; i < columns.size(); ++i)
        select.append(QStringLiteral("%1 AS C%2").arg(columns[i]).arg(i));
    // A report that shows no field still needs its records, for counting or for printing details,
    // so a constant column stands in. It gets no key.
    if (select.isEmpty())
        select.append(QStringLiteral("1 AS C0"));
    d->parsedFormulas.clear();
    QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + def_.from;
    const Where w = selectionCondition();
    QStringList conditions;
    // The brackets keep an OR within the template's own condition from reaching past the AND that
    // joins on the selection.
    if (!def_.where.trimmed().isEmpty())
        conditions.append(u'(' + def_.where + u')');
    if (!w.sql.isEmpty())
        conditions.append(w.sql);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    QStringList order;
    for (const QString &o : def_.order) {
        QString f = o;
        QString dir;
        if (f.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive)) {
            f.chop(5);
            dir = QStringLiteral(" DESC");
        } else if (f.endsWith(QLatin1String(" asc"), Qt::CaseInsensitive))
            f.chop(4);
        const QString key = fieldKey(f);
        // The dot is there: usedFields has already refused any order entry that is not a field.
        const int dot = key.indexOf(u'.');
        const auto col = resolve(*this, key.left(dot), key.mid(dot + 1));
        if (!col)
            throw ReportError(QStringLiteral("%1: the order field %2 is not known").arg(fileName(), f));
        // The sort uses the column itself, not its C number. With a group that is not in original
        // order, applyGroups sorts again, and this order then decides only among records with
        // equal group values.
        order.append(col->sql + dir);
    }
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    if (whereOut)
        *whereOut = w;
    d->columnKeys = seen;
    return sql;
}

// Runs the report's query and returns every record in memory, grouped. Each call builds the SQL
// anew, so changed parameters are picked up.
ReportData Report::fetch()
{
    if (!connection_ || !connection_->isConnected())
        throw ReportError(QStringLiteral("The report %1 is not logged on to a database.").arg(fileName()));
    Where w;
    const QString sql = selectText(&w);
    ReportData data;
    // selectText must have run first, as it sets the keys for exactly this statement; row[c] is
    // then the value of columns[c].
    data.columns = d->columnKeys;
    try {
        db::readOnly(*connection_, [&](db::Transaction &tr) {
            db::Query q(tr, sql);
            q.setParamCheck(false);
            q.prepare();
            // Bound by position from 0, in the order in which selectionToSql wrote its '?' marks.
            for (int i = 0; i < w.params.size(); ++i)
                q.setParam(i, w.params[i]);
            const int n = q.fieldCount();
            for (q.open(); !q.eof(); q.next()) {
                QVariantList row;
                row.reserve(n);
                for (int c = 0; c < n; ++c)
                    row.append(q.asVariant(c));
                data.rows.push_back(std::move(row));
            }
        });
    } catch (const db::DbError &e) {
        throw ReportError(QStringLiteral("The records of the report %1 could not be read: %2").arg(fileName(), e.message()));
    }
    // Done after the read transaction has ended: grouping works on the copied rows alone.
    applyGroups(*this, data);
    return data;
}

// Fetches the sub-report's records for one record of the main report. It changes the selection and
// parameters in the definition, calls fetch and puts both back, so the definition must not be used
// from elsewhere meanwhile. With the selection "A or B" and the link {S.Club_ID} = {M.Club_ID},
// the fetch sees "(A or B) and {S.CLUB_ID} = {?__link0}".
ReportData Report::fetchLinked(const QStringList &links, Report &main, const ReportData &mainData, int mainRow)
{
    // The sub-report's own condition plus one equality per link, its value
    // taken from the main report's record.
    const QString saved = def_.selection;
    QString extra;
    QList<QVariant> values;
    for (const QString &link : links) {
        const int eq = link.indexOf(u'=');
        const QString subKey = fieldKey(link.left(eq).trimmed());
        const QString mainKey = fieldKey(link.mid(eq + 1).trimmed());
        // Thrown before the definition is touched, so there is nothing to restore yet.
        if (subKey.isEmpty() || mainKey.isEmpty())
            throw ReportError(QStringLiteral("%1: a link is written {Sub.Field} = {Main.Field}").arg(main.fileName()));
        const int col = mainData.column(mainKey);
        // A main field that is not among the columns, or a row out of range, gives an invalid
        // value, which leads to no records below.
        const QVariant v = col >= 0 && mainRow >= 0 && mainRow < int(mainData.rows.size()) ? mainData.rows[mainRow][col]
                                                                                             : QVariant();
        // values.size() is the number of the link being added, so the value appended next gets the
        // same index as its __link name.
        extra += QStringLiteral(" and {%1} = {?__link%2}").arg(subKey).arg(values.size());
        values.append(v);
    }
    QList<ParameterDef> savedParams = def_.parameters;
    for (int i = 0; i < values.size(); ++i) {
        ParameterDef p;
        p.name = QStringLiteral("__link%1").arg(i);
        p.value = values[i];
        def_.parameters.append(p);
    }
    // With no selection of its own, the sub-report takes the links alone, and mid(5) removes the
    // leading " and ". Otherwise the brackets keep an "or" in the saved formula from bypassing the
    // links.
    if (!extra.isEmpty())
        def_.selection = saved.trimmed().isEmpty() ? extra.mid(5) : u'(' + saved + u')' + extra;
    ReportData data;
    try {
        // An invalid main value matches no record, so the query is skipped and the result stays
        // empty, without columns or rows.
        const bool anyNull = std::any_of(values.begin(), values.end(), [](const QVariant &v) { return !v.isValid(); });
        if (!anyNull)
            data = fetch();
    } catch (...) {
        // Any exception must leave the template as it was; otherwise the link conditions would
        // pile up on the next call for this shared sub-report.
        def_.selection = saved;
        def_.parameters = savedParams;
        throw;
    }
    def_.selection = saved;
    def_.parameters = savedParams;
    return data;
}

// Loads the template only. logOn has to follow before verifyDatabase or fetch.
std::shared_ptr<Report> Application::openReport(const QString &path)
{
    return std::make_shared<Report>(loadTemplate(path));
}

// ----------------------------------------------------------------- values
QVariant summaryOver(const QString &source, const ReportData &data, int from, int to)
{
    auto [op, field] = splitSummary(source);
    if (op == u"average")
        op = QStringLiteral("avg");
    else if (op == u"minimum")
        op = QStringLiteral("min");
    else if (op == u"maximum")
        op = QStringLiteral("max");
    const int col = field.isEmpty() ? -1 : data.column(fieldKey(field));
    from = std::max(from, 0);
    to = std::min(to, int(data.rows.size()) - 1);
    double sum = 0, mn = 0, mx = 0;
    qlonglong count = 0;
    bool allWhole = true;
    QSet<QString> distinct;
    for (int r = from; r <= to; ++r) {
        // Without a column each record counts, which is what a bare "count" asks for.
        if (col < 0) {
            ++count;
            continue;
        }
        const QVariant &v = data.rows[r][col];
        if (!v.isValid() || v.isNull())
            continue;
        ++count;
        if (op == u"distinctcount") {
            // Values are told apart by the text they show, so two that display alike count once.
            distinct.insert(displayText(v));
            continue;
        }
        if (op == u"count")
            continue;
        const double x = v.toDouble();
        // Remembers whether a Double was met, so that num below can return whole input as a whole
        // number: 2 and 3 stored as integers sum to the integer 5, while 2.0 and 3.0 give a
        // Double. An average is a Double in either case.
        allWhole = allWhole && v.typeId() != QMetaType::Double;
        // The first value seeds both ends; starting from 0 would give 0 as the minimum of 5 and 8.
        if (count == 1)
            mn = mx = x;
        mn = std::min(mn, x);
        mx = std::max(mx, x);
        sum += x;
    }
    if (op == u"count")
        return count;
    if (op == u"distinctcount")
        return qlonglong(distinct.size());
    if (count == 0)
        return {};
    const auto num = [&](double x) { return allWhole && x == qlonglong(x) ? QVariant(qlonglong(x)) : QVariant(x); };
    if (op == u"sum")
        return num(sum);
    if (op == u"avg")
        return sum / double(count);
    if (op == u"min")
        return num(mn);
    if (op == u"max")
        return num(mx);
    return {};
}

// The first and last row a summary covers, for summaryOver. The object's own group decides,
// "report" meaning all records; without one the level of its section does. A running total stops
// at the current row. For groups A A B at row 0, a summary of the group gets 0 to 1 and a running
// total 0 to 0.
QPair<int, int> summaryRange(const ReportObject &o, const ValueContext &c, bool running)
{
    const int rows = int(c.data->rows.size());
    int level = c.sectionLevel;
    if (!o.group.isEmpty())
        level = o.group.compare(QLatin1String("report"), Qt::CaseInsensitive) == 0 ? -1
                                                                                   : c.report->definition().groupLevel(o.group);
    const int row = std::min(c.row, rows - 1);
    // No group level means the whole report. With no records row is -1 and the range ends before
    // it starts, so summaryOver visits nothing.
    if (level < 0 || level >= int(c.data->groups.size()) || row < 0)
        return {0, running ? row : rows - 1};
    const auto &g = c.data->groups[size_t(level)];
    return {g.first[size_t(row)], running ? row : g.last[size_t(row)]};
}

// The lambdas refer to the ValueContext and do not copy it, so the result must not outlive c. The
// formula lookup is left for the caller to set, because it carries the nesting depth.
static EvalContext evalContext(const ValueContext &c)
{
    EvalContext e;
    e.pageNumber = c.pageNumber;
    e.totalPageCount = c.totalPageCount;
    e.field = [&c](const QString &t, const QString &f) -> QVariant {
        const int col = c.data ? c.data->column(t.toUpper() + u'.' + f.toUpper()) : -1;
        if (col < 0 || c.row < 0 || c.row >= int(c.data->rows.size()))
            return {};
        return c.data->rows[c.row][col];
    };
    e.parameter = [&c](const QString &name) -> QVariant {
        const ParameterDef *p = c.report->parameter(name);
        return p ? p->value : QVariant();
    };
    return e;
}

// Value of a named formula for the current row; an unknown or blank one gives an empty value.
// Inner formulas come back here through e.formula with depth raised by one.
static QVariant formulaValue(const QString &name, const ValueContext &c, int depth)
{
    const FormulaDef *f = c.report->formula(name);
    // The depth limit ends formulas that refer to themselves: calls at depth 0 to 16 are worked
    // out, and the one at 17 gives an empty value instead of exhausting the stack.
    if (!f || f->text.trimmed().isEmpty() || depth > 16)
        return {};
    FormulaPtr tree;
    try {
        tree = parseFormula(f->text);
    } catch (const FormulaError &e) {
        throw ReportError(QStringLiteral("%1, line %2: the formula %3 has an error at position %4: %5")
                              .arg(c.report->fileName())
                              .arg(f->line)
                              .arg(f->name)
                              .arg(e.position())
                              .arg(e.message()));
    }
    EvalContext e = evalContext(c);
    e.formula = [&c, depth](const QString &inner) { return formulaValue(inner, c, depth + 1); };
    try {
        return evaluate(tree, e);
    } catch (const FormulaError &err) {
        throw ReportError(QStringLiteral("The formula %1 of the report %2 cannot be worked out: %3")
                              .arg(f->name, c.report->fileName(), err.text()));
    }
}

// The raw value of a text or field object for the current row, before formatting. A column that
// was not selected or a row outside the data gives an empty value, not an error, so objects can be
// asked even when there are no records.
QVariant objectValue(const ReportObject &o, const ValueContext &c)
{
    if (o.kind == okText)
        return o.text;
    if (o.kind != okField)
        return {};
    switch (o.fieldKind) {
    case fkDatabase: {
        const int col = c.data ? c.data->column(fieldKey(o.source)) : -1;
        if (col < 0 || c.row < 0 || c.row >= int(c.data->rows.size()))
            return {};
        return c.data->rows[c.row][col];
    }
    case fkFormula: return formulaValue(o.source, c, 0);
    case fkSummary:
    case fkRunningTotal: {
        if (!c.data)
            return {};
        // The two kinds differ only in where the range ends: at the current row for a running
        // total, at the end of the group or report for a summary.
        const auto [from, to] = summaryRange(o, c, o.fieldKind == fkRunningTotal);
        return summaryOver(o.source, *c.data, from, to);
    }
    case fkGroupName: {
        // Without a source the object names the group of the section it stands in.
        const int level = o.source.isEmpty() ? c.sectionLevel : c.report->definition().groupLevel(o.source);
        if (!c.data || level < 0 || level >= int(c.data->groups.size()) || c.row < 0 ||
            c.row >= int(c.data->rows.size()))
            return {};
        return c.data->groups[size_t(level)].values[size_t(c.row)];
    }
    case fkParameter: {
        const ParameterDef *p = c.report->parameter(o.source);
        return p ? p->value : QVariant();
    }
    case fkSqlExpression: {
        const int col = c.data ? c.data->column(u'%' + o.source.toUpper()) : -1;
        if (col < 0 || c.row < 0 || c.row >= int(c.data->rows.size()))
            return {};
        return c.data->rows[c.row][col];
    }
    case fkSpecial: {
        const QString s = o.source.trimmed().toLower();
        if (s == u"pagenumber")
            return c.pageNumber;
        if (s == u"totalpagecount")
            return c.totalPageCount;
        if (s == u"pagenofm")
            return QStringLiteral("Page %1 of %2").arg(c.pageNumber).arg(c.totalPageCount);
        if (s == u"printdate")
            return QDate::currentDate();
        if (s == u"printtime")
            return QTime::currentTime().toString(QStringLiteral("hh:mm"));
        if (s == u"reporttitle")
            return c.report->title();
        if (s == u"reportcomments")
            return c.report->comments();
        // Rows count from 0, record numbers from 1.
        if (s == u"recordnumber")
            return c.row + 1;
        if (s == u"filename")
            return QFileInfo(c.report->fileName()).fileName();
        return {};
    }
    default: return {};
    }
}

// Evaluates a formula written in place, such as a group's field, which runs for every record; the
// parsed tree is therefore kept under the exact text. A text that fails to parse is not stored and
// raises its error each time.
QVariant expressionValue(const QString &text, const ValueContext &c)
{
    auto &cache = c.report->d_private()->parsedTexts;
    auto it = cache.find(text);
    if (it == cache.end()) {
        try {
            it = cache.insert(text, parseFormula(text));
        } catch (const FormulaError &e) {
            throw ReportError(QStringLiteral("%1: \"%2\" has an error at position %3: %4")
                                  .arg(c.report->fileName(), text)
                                  .arg(e.position())
                                  .arg(e.message()));
        }
    }
    EvalContext e = evalContext(c);
    // Starts at 1 because the expression itself is the outermost level. formulaValue does not
    // touch this cache, so the iterator stays valid while inner formulas run.
    e.formula = [&c](const QString &inner) { return formulaValue(inner, c, 1); };
    try {
        return evaluate(*it, e);
    } catch (const FormulaError &err) {
        throw ReportError(QStringLiteral("\"%1\" of the report %2 cannot be worked out: %3")
                              .arg(text, c.report->fileName(), err.text()));
    }
}

// Sorts the rows by the groups and notes for each row and level its group value and the first and
// last row of its group. Works in place on data; without groups the rows keep the order of the
// database.
void applyGroups(Report &report, ReportData &data)
{
    const QList<GroupDef> &groups = report.definition().groups;
    data.groups.clear();
    if (groups.isEmpty())
        return;
    const int rows = int(data.rows.size());
    const int levels = int(groups.size());
    // each record's value per level, then the records sorted level by level
    std::vector<QVariantList> keys(static_cast<size_t>(rows));
    ValueContext c{&report, &data, -1, 1, 1};
    // All keys are worked out before any row moves, since the context finds a row by its index.
    for (int r = 0; r < rows; ++r) {
        c.row = r;
        for (const GroupDef &g : groups)
            keys[size_t(r)].append(expressionValue(g.on, c));
    }
    std::vector<int> order(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        order[size_t(r)] = r;
    // Outer groups decide before inner ones. The sort is stable, so records with equal keys stay
    // in the order the query gave them; an Original level takes no part in the comparison.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        for (int l = 0; l < levels; ++l) {
            if (groups[l].order == GroupDef::Order::Original)
                continue;
            const int cmp = compareReportValues(keys[size_t(x)][l], keys[size_t(y)][l]);
            if (cmp != 0)
                return groups[l].order == GroupDef::Order::Descending ? cmp > 0 : cmp < 0;
        }
        return false;
    });
    std::vector<QVariantList> sorted;
    std::vector<QVariantList> sortedKeys;
    sorted.reserve(size_t(rows));
    for (int r : order) {
        // order holds each index once, so no row is read again after it has been moved out.
        sorted.push_back(std::move(data.rows[size_t(r)]));
        sortedKeys.push_back(std::move(keys[size_t(r)]));
    }
    data.rows = std::move(sorted);
    data.groups.resize(size_t(levels));
    for (int l = 0; l < levels; ++l) {
        auto &g = data.groups[size_t(l)];
        g.values.resize(size_t(rows));
        g.first.resize(size_t(rows));
        g.last.resize(size_t(rows));
        for (int r = 0; r < rows; ++r) {
            g.values[size_t(r)] = sortedKeys[size_t(r)][l];
            bool same = r > 0;
            // A row continues a group only if the levels above match too. With keys (A,x), (A,y),
            // (B,y), level 0 has first 0 0 2, and level 1 has 0 1 2: row 2 starts a new group
            // although y repeats. On an Original level, equal values that are not adjacent make
            // separate groups.
            for (int k = 0; k <= l && same; ++k)
                same = compareReportValues(sortedKeys[size_t(r)][k], sortedKeys[size_t(r - 1)][k]) == 0;
            g.first[size_t(r)] = same ? g.first[size_t(r - 1)] : r;
        }
        // Runs backwards so that the end of a group is known before its earlier rows: first 0 0 2
        // gives last 1 1 2.
        for (int r = rows - 1; r >= 0; --r) {
            const bool same = r + 1 < rows && g.first[size_t(r + 1)] == g.first[size_t(r)];
            g.last[size_t(r)] = same ? g.last[size_t(r + 1)] : r;
        }
    }
}

QString objectText(const ReportObject &o, const ValueContext &c)
{
    return displayText(objectValue(o, c), o.format);
}

// The fields of the details sections that are shown, from left to right; those at the same left
// keep the template's order. Group names and suppressed objects are left out. The pointers refer
// into the report's definition, so the report must outlive them.
QList<const ReportObject *> exportColumns(const Report &report)
{
    QList<const ReportObject *> out;
    for (const Section &s : report.definition().sections)
        if (s.type == SectionType::Details)
            for (const ReportObject &o : s.objects)
                if (o.kind == okField && !o.suppress && o.fieldKind != fkGroupName)
                    out.append(&o);
    std::stable_sort(out.begin(), out.end(), [](const ReportObject *a, const ReportObject *b) { return a->left < b->left; });
    return out;
}

// A picture written {Table.Field} is decoded from the bytes in the current row; another name is a
// file beside the template. A missing value or unreadable data gives a null image.
QImage objectPicture(const ReportObject &o, const ValueContext &c)
{
    if (o.picture.startsWith(u'{')) {
        const int col = c.data ? c.data->column(fieldKey(o.picture)) : -1;
        if (col < 0 || c.row < 0 || c.row >= int(c.data->rows.size()))
            return {};
        return QImage::fromData(c.data->rows[c.row][col].toByteArray());
    }
    // Only a plain file name is taken, as for sub-reports.
    if (o.picture.isEmpty() || QFileInfo(o.picture).fileName() != o.picture)
        return {};
    auto &cache = c.report->d_private()->pictures;
    const QString path = QDir(c.report->folder()).filePath(o.picture);
    // A file that could not be loaded is cached as a null image too, so it is not tried again for
    // each record.
    if (!cache.contains(path))
        cache.insert(path, QImage(path));
    return cache.value(path);
}

} // namespace pennant::report
