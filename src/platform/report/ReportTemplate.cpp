/*
 * Reads the text of a report template into a TemplateDef and stops at the first mistake with a
 * TemplateError that names the file and, where known, the line. loadTemplate reads the file and
 * hands its text to parseTemplate, where a Reader first cuts it into blocks of key and value
 * entries and then converts the single values. The blocks are taken in file order, and that order
 * carries meaning: a group must come before the sections and objects that name it, and an object
 * belongs to the section before it. Formulas are parsed here just to find errors early; the
 * definition keeps their text.
 */
#include "platform/report/ReportTemplate.h"

#include "platform/report/Formula.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace pennant::report {

// A line of 0 or less means the error belongs to no line, and the message then names only the
// file.
TemplateError::TemplateError(const QString &file, int line, const QString &what)
    : std::runtime_error((line > 0 ? QStringLiteral("%1, line %2: %3").arg(file).arg(line).arg(what)
                                   : QStringLiteral("%1: %2").arg(file, what))
                             .toStdString())
{
}

// These are also the spellings a template uses: parseTemplate compares a section's type with them.
// A new type needs its name here and an entry in the list there before a template can use it.
QString sectionTypeName(SectionType type)
{
    switch (type) {
    case SectionType::ReportHeader: return QStringLiteral("reportheader");
    case SectionType::PageHeader: return QStringLiteral("pageheader");
    case SectionType::Details: return QStringLiteral("details");
    case SectionType::ReportFooter: return QStringLiteral("reportfooter");
    case SectionType::PageFooter: return QStringLiteral("pagefooter");
    case SectionType::GroupHeader: return QStringLiteral("groupheader");
    case SectionType::GroupFooter: return QStringLiteral("groupfooter");
    }
    return {};
}

// The level is the group's position in the definition, so 0 is the outermost group. Case and
// surrounding spaces of the name asked for do not matter. An unknown or empty name gives -1, which
// callers use both as "no such group" and as "outside the groups".
int TemplateDef::groupLevel(const QString &name) const
{
    for (int i = 0; i < groups.size(); ++i)
        if (groups[i].name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Has three outcomes: true, false, or no value when the text is something else and has to be
// treated as a formula. Empty text counts as no, so a switch that was not given is off.
std::optional<bool> plainSwitch(const QString &text)
{
    const QString v = text.trimmed().toLower();
    if (v == u"yes" || v == u"true" || v == u"1")
        return true;
    if (v.isEmpty() || v == u"no" || v == u"false" || v == u"0")
        return false;
    return std::nullopt;
}

// The main spellings only. parseTemplate accepts "average", "minimum" and "maximum" besides these,
// but its error message lists just the ones here.
const QStringList &summaryOperations()
{
    static const QStringList ops{"count", "sum", "avg", "min", "max", "distinctcount"};
    return ops;
}

namespace {

// The key is in lower case and the value trimmed. The line is the one the value starts on;
// continued lines do not change it, so an error in a long formula is reported at its key.
struct Entry {
    QString key;
    QString value;
    int line = 0;
};

// The kind is in lower case, while the name keeps its case for messages and for the definition.
// Entries keep file order, and a key may occur more than once.
struct Block {
    QString kind;   // report, parameter, formula, sqlexpression, section, object
    QString name;
    int line = 0;
    QList<Entry> entries;
};

// Holds nothing but the file name for the messages, so one Reader serves the whole parse. The
// conversions either return a usable value or throw; callers need no check of their own.
class Reader {
public:
    Reader(const QString &file) : file_(file) {}

    // Being marked as not returning lets toBool end with a call to it instead of a return value.
    [[noreturn]] void fail(int line, const QString &what) const { throw TemplateError(file_, line, what); }

    // Takes negative numbers and 0 as well, but refuses "12.5" and empty text. Narrower ranges,
    // such as that of an object's kind, are left to the caller.
    int toInt(const Entry &e) const
    {
        bool ok = false;
        const int v = e.value.trimmed().toInt(&ok);
        if (!ok)
            fail(e.line, QStringLiteral("\"%1\" needs a whole number, not \"%2\"").arg(e.key, e.value));
        return v;
    }
    // Used for the scaling factors, where 0 or less would make an object vanish or turn over, so
    // those are refused along with text that is no number.
    double toDouble(const Entry &e) const
    {
        bool ok = false;
        const double v = e.value.trimmed().toDouble(&ok);
        if (!ok || v <= 0)
            fail(e.line, QStringLiteral("\"%1\" needs a positive number, not \"%2\"").arg(e.key, e.value));
        return v;
    }
    // Stricter than plainSwitch: empty text is an error here, since the key was written without an
    // answer.
    bool toBool(const Entry &e) const
    {
        const QString v = e.value.trimmed().toLower();
        if (v == u"yes" || v == u"true" || v == u"1")
            return true;
        if (v == u"no" || v == u"false" || v == u"0")
            return false;
        fail(e.line, QStringLiteral("\"%1\" needs yes or no, not \"%2\"").arg(e.key, e.value));
    }
    QColor toColor(const Entry &e) const
    {
        const QColor c = QColor::fromString(e.value.trimmed());
        if (!c.isValid())
            fail(e.line, QStringLiteral("\"%1\" is not a colour").arg(e.value));
        return c;
    }
    // The family has to come first; size, bold and italic may follow in either order. "Serif, 9,
    // bold" gives size 9 and bold, and "Serif" alone keeps the default size of FontSpec. An empty
    // part, as after a trailing comma, is an error, and so is a size of 0.
    FontSpec toFont(const Entry &e) const
    {
        FontSpec f;
        const QStringList parts = e.value.split(u',');
        if (parts.isEmpty() || parts.first().trimmed().isEmpty())
            fail(e.line, QStringLiteral("a font is written \"family, size[, bold][, italic]\""));
        f.family = parts.first().trimmed();
        for (int i = 1; i < parts.size(); ++i) {
            const QString p = parts[i].trimmed().toLower();
            bool ok = false;
            const double size = p.toDouble(&ok);
            if (ok && size > 0)
                f.size = size;
            else if (p == u"bold")
                f.bold = true;
            else if (p == u"italic")
                f.italic = true;
            else
                fail(e.line, QStringLiteral("\"%1\" is not a font size, bold or italic").arg(parts[i].trimmed()));
        }
        return f;
    }

    // Sorts each line into blank or remark, block header, continued value or new entry, tested in
    // that order. Because the first two tests look at the trimmed line, a continued line that
    // starts with "#" or ";" is dropped, and one that starts with "[" is read as a header.
    QList<Block> split(const QString &text) const
    {
        QList<Block> blocks;
        const QStringList lines = text.split(u'\n');
        // Spaces around kind and name are left out, and the name itself may contain spaces: "[
        // object Page Title ]" gives the kind "object" and the name "Page Title".
        static const QRegularExpression header(QStringLiteral(R"(^\[\s*([A-Za-z]+)(?:\s+(.*?))?\s*\]$)"));
        for (int i = 0; i < lines.size(); ++i) {
            QString raw = lines[i];
            // Files with "\r\n" line ends are split at "\n", which leaves the "\r" at the end of
            // each line.
            if (raw.endsWith(u'\r'))
                raw.chop(1);
            const int no = i + 1;
            const QString t = raw.trimmed();
            if (t.isEmpty() || t.startsWith(u'#') || t.startsWith(u';'))
                continue;
            if (t.startsWith(u'[')) {
                const auto m = header.match(t);
                if (!m.hasMatch())
                    fail(no, QStringLiteral("a block header is written [kind name]"));
                Block b;
                b.kind = m.captured(1).toLower();
                b.name = m.captured(2).trimmed();
                b.line = no;
                static const QStringList kinds{"report", "parameter", "formula", "sqlexpression", "group", "section", "object"};
                if (!kinds.contains(b.kind))
                    fail(no, QStringLiteral("unknown block \"%1\"").arg(m.captured(1)));
                // Only the report block may go without a name, as there is just one; the others
                // are named in messages or referred to by name.
                if (b.kind != u"report" && b.name.isEmpty())
                    fail(no, QStringLiteral("the %1 block needs a name").arg(b.kind));
                blocks.append(b);
                continue;
            }
            // The first character exists, because blank lines were skipped above. Any leading
            // space or tab makes a line a continuation, so a key has to start in the first column.
            if (raw.at(0).isSpace()) {
                // continues the value of the line before
                if (blocks.isEmpty() || blocks.last().entries.isEmpty())
                    fail(no, QStringLiteral("a continued line follows no value"));
                // The pieces are joined with a line feed: "text = a" followed by an indented "+ b"
                // gives "a", a line break and "+ b". When the value after the "=" was empty, no
                // line break is put in front.
                QString &v = blocks.last().entries.last().value;
                v += (v.isEmpty() ? QString() : QStringLiteral("\n")) + t;
                continue;
            }
            // The first "=" separates key and value, so the value may contain more of them: "where
            // = o.Id = 5" has the key "where" and the value "o.Id = 5". A position of 0 means the
            // key is missing.
            const int eq = raw.indexOf(u'=');
            if (eq <= 0)
                fail(no, QStringLiteral("a line is written key = value"));
            if (blocks.isEmpty())
                fail(no, QStringLiteral("a value before the first block"));
            blocks.last().entries.append({raw.left(eq).trimmed().toLower(), raw.mid(eq + 1).trimmed(), no});
        }
        return blocks;
    }

private:
    QString file_;
};

// A formula that cannot be read stops the reader at its line.
void checkFormula(const Reader &r, const Entry &e, const QString &what)
{
    // The parsed result is thrown away; only the error matters. It is turned into a TemplateError
    // at the line where the value starts, while the position counts within the value itself.
    try {
        parseFormula(e.value);
    } catch (const FormulaError &err) {
        r.fail(e.line, QStringLiteral("%1 has an error at position %2: %3").arg(what).arg(err.position()).arg(err.message()));
    }
}

} // namespace

// Walks through the blocks once, so a block can refer only to what stands above it. Within a block
// the keys may come in any order, and for that reason checks that involve several keys wait until
// its entries are read.
TemplateDef parseTemplate(const QString &text, const QString &fileName)
{
    Reader r(fileName);
    TemplateDef t;
    t.fileName = fileName;
    const QList<Block> blocks = r.split(text);
    bool sawReport = false;
    for (const Block &b : blocks) {
        // Ends in a throw, so a misspelt key stops the reading instead of being silently ignored.
        const auto unknown = [&](const Entry &e) {
            r.fail(e.line, QStringLiteral("unknown key \"%1\" in the %2 block").arg(e.key, b.kind));
        };
        if (b.kind == u"report") {
            if (sawReport)
                r.fail(b.line, QStringLiteral("a second [report] block"));
            sawReport = true;
            for (const Entry &e : b.entries) {
                if (e.key == u"title")
                    t.title = e.value;
                else if (e.key == u"comments")
                    t.comments = e.value;
                else if (e.key == u"orientation") {
                    const QString v = e.value.toLower();
                    if (v != u"portrait" && v != u"landscape")
                        r.fail(e.line, QStringLiteral("orientation is portrait or landscape"));
                    t.landscape = v == u"landscape";
                } else if (e.key == u"margin")
                    t.margin = r.toInt(e);
                else if (e.key == u"table") {
                    // Extra spaces are collapsed before the split. "Orders o" gives the name
                    // "Orders" with the alias "o", and "Orders" alone serves as its own alias.
                    // Each table line adds one table.
                    const QStringList parts = e.value.simplified().split(u' ');
                    if (parts.isEmpty() || parts.size() > 2 || parts.first().isEmpty())
                        r.fail(e.line, QStringLiteral("a table is written \"name [alias]\""));
                    t.tables.append({parts.first(), parts.size() > 1 ? parts[1] : parts.first()});
                } else if (e.key == u"from")
                    t.from = e.value;
                else if (e.key == u"where")
                    t.where = e.value;
                else if (e.key == u"selection") {
                    // An empty selection is allowed and is not parsed.
                    t.selection = e.value;
                    if (!e.value.trimmed().isEmpty())
                        checkFormula(r, e, QStringLiteral("the record selection formula"));
                }
                else if (e.key == u"order") {
                    // Empty parts are skipped, so "a, , b" gives two entries. Several order lines
                    // add up in file order.
                    for (const QString &part : e.value.split(u','))
                        if (!part.trimmed().isEmpty())
                            t.order.append(part.trimmed());
                } else
                    unknown(e);
            }
            // Done after the loop because "from" may stand below the tables. It uses the first
            // table alone: "Orders o" becomes the from text "Orders o", and a report that joins
            // further tables has to write its own "from".
            if (t.from.isEmpty() && !t.tables.isEmpty())
                t.from = t.tables.first().name + u' ' + t.tables.first().alias;
        } else if (b.kind == u"parameter") {
            ParameterDef p;
            p.name = b.name;
            for (const Entry &e : b.entries) {
                if (e.key == u"type")
                    p.valueType = r.toInt(e);
                else if (e.key == u"value")
                    p.value = e.value;
                else if (e.key == u"prompt")
                    p.prompt = e.value;
                else
                    unknown(e);
            }
            t.parameters.append(p);
        } else if (b.kind == u"formula") {
            // A formula without text is kept, so it can still be found by name; only text that is
            // not blank is checked.
            FormulaDef f{b.name, {}, b.line};
            for (const Entry &e : b.entries) {
                if (e.key == u"text") {
                    f.text = e.value;
                    if (!f.text.trimmed().isEmpty())
                        checkFormula(r, e, QStringLiteral("the formula %1").arg(b.name));
                } else
                    unknown(e);
            }
            t.formulas.append(f);
        } else if (b.kind == u"sqlexpression") {
            SqlExpressionDef s{b.name, {}, b.line};
            for (const Entry &e : b.entries) {
                if (e.key == u"sql")
                    s.sql = e.value;
                else
                    unknown(e);
            }
            // The SQL is taken as written; the one thing checked is that there is some.
            if (s.sql.isEmpty())
                r.fail(b.line, QStringLiteral("the SQL expression %1 has no sql").arg(b.name));
            t.sqlExpressions.append(s);
        } else if (b.kind == u"group") {
            GroupDef g;
            g.name = b.name;
            g.line = b.line;
            // Names that differ only in case count as the same, because groupLevel compares them
            // that way and would find just the first. The new group is appended at the end of the
            // block, so it cannot match itself here.
            if (t.groupLevel(b.name) >= 0)
                r.fail(b.line, QStringLiteral("a second group named %1").arg(b.name));
            for (const Entry &e : b.entries) {
                if (e.key == u"on") {
                    g.on = e.value;
                    checkFormula(r, e, QStringLiteral("the group %1").arg(b.name));
                } else if (e.key == u"order") {
                    const QString v = e.value.toLower();
                    if (v == u"ascending" || v == u"asc")
                        g.order = GroupDef::Order::Ascending;
                    else if (v == u"descending" || v == u"desc")
                        g.order = GroupDef::Order::Descending;
                    else if (v == u"original")
                        g.order = GroupDef::Order::Original;
                    else
                        r.fail(e.line, QStringLiteral("order is ascending, descending or original"));
                } else if (e.key == u"newpageafter") {
                    // The text is kept as written, whether switch or formula. runBands decides at
                    // the end of each group, which needs a record to evaluate a formula for.
                    if (!plainSwitch(e.value))
                        checkFormula(r, e, QStringLiteral("the group %1").arg(b.name));
                    g.newPageAfter = e.value;
                } else if (e.key == u"keeptogether")
                    g.keepTogether = r.toBool(e);
                else if (e.key == u"repeatheader")
                    g.repeatHeader = r.toBool(e);
                else
                    unknown(e);
            }
            if (g.on.trimmed().isEmpty())
                r.fail(b.line, QStringLiteral("the group %1 has no \"on\" (the field or formula grouped on)").arg(b.name));
            // The position in this list is the group's level, so the order of the group blocks in
            // the file sets the nesting.
            t.groups.append(g);
        } else if (b.kind == u"section") {
            Section s;
            s.name = b.name;
            s.line = b.line;
            bool typed = false;
            for (const Entry &e : b.entries) {
                if (e.key == u"type") {
                    const QString v = e.value.toLower();
                    static const QList<SectionType> all{SectionType::ReportHeader, SectionType::PageHeader,
                                                        SectionType::Details, SectionType::ReportFooter,
                                                        SectionType::PageFooter, SectionType::GroupHeader,
                                                        SectionType::GroupFooter};
                    typed = false;
                    for (SectionType st : all)
                        if (sectionTypeName(st) == v) {
                            s.type = st;
                            typed = true;
                        }
                    if (!typed)
                        r.fail(e.line, QStringLiteral("unknown section type \"%1\"").arg(e.value));
                } else if (e.key == u"height")
                    s.height = r.toInt(e);
                else if (e.key == u"backcolor") {
                    // Called for its check alone: the section stores the text, which layoutSection
                    // turns into a colour when it draws.
                    r.toColor(e);
                    s.backColor = e.value;
                } else if (e.key == u"group") {
                    // Sections have to follow the groups they name, since only groups already read
                    // are known here.
                    if (t.groupLevel(e.value) < 0)
                        r.fail(e.line, QStringLiteral("no group named \"%1\" comes before this section").arg(e.value));
                    s.group = e.value.trimmed();
                } else
                    unknown(e);
            }
            if (!typed)
                r.fail(b.line, QStringLiteral("the section %1 has no type").arg(b.name));
            // Group and type must fit each other in both directions. A group header or footer
            // without a group would have no level and no records to appear with, and other section
            // types may not name one.
            const bool grouped = s.type == SectionType::GroupHeader || s.type == SectionType::GroupFooter;
            if (grouped && s.group.isEmpty())
                r.fail(b.line, QStringLiteral("the group section %1 names no group").arg(b.name));
            if (!grouped && !s.group.isEmpty())
                r.fail(b.line, QStringLiteral("only group headers and footers name a group"));
            t.sections.append(s);
        } else if (b.kind == u"object") {
            if (t.sections.isEmpty())
                r.fail(b.line, QStringLiteral("the object %1 comes before any section").arg(b.name));
            ReportObject o;
            o.name = b.name;
            o.line = b.line;
            for (const Entry &e : b.entries) {
                if (e.key == u"kind")
                    o.kind = r.toInt(e);
                else if (e.key == u"field")
                    o.fieldKind = r.toInt(e);
                else if (e.key == u"source")
                    o.source = e.value;
                else if (e.key == u"text")
                    o.text = e.value;
                else if (e.key == u"heading")
                    o.heading = e.value;
                else if (e.key == u"format")
                    o.format = e.value;
                else if (e.key == u"subreport")
                    o.subreport = e.value;
                else if (e.key == u"link")
                    o.links.append(e.value);
                else if (e.key == u"picture")
                    o.picture = e.value;
                else if (e.key == u"left")
                    o.left = r.toInt(e);
                else if (e.key == u"top")
                    o.top = r.toInt(e);
                else if (e.key == u"width")
                    o.width = r.toInt(e);
                else if (e.key == u"height")
                    o.height = r.toInt(e);
                else if (e.key == u"xscaling")
                    o.xScaling = r.toDouble(e);
                else if (e.key == u"yscaling")
                    o.yScaling = r.toDouble(e);
                else if (e.key == u"font")
                    o.font = r.toFont(e);
                else if (e.key == u"align") {
                    const QString v = e.value.toLower();
                    if (v == u"left")
                        o.align = 0;
                    else if (v == u"centre" || v == u"center")
                        o.align = 1;
                    else if (v == u"right")
                        o.align = 2;
                    else
                        r.fail(e.line, QStringLiteral("align is left, centre or right"));
                } else if (e.key == u"color")
                    o.color = r.toColor(e);
                else if (e.key == u"fill")
                    o.fill = r.toColor(e);
                else if (e.key == u"suppress")
                    o.suppress = r.toBool(e);
                else if (e.key == u"group") {
                    // The word "report" is accepted in place of a group name and is not looked up
                    // among the groups.
                    if (e.value.compare(QLatin1String("report"), Qt::CaseInsensitive) != 0 && t.groupLevel(e.value) < 0)
                        r.fail(e.line, QStringLiteral("no group named \"%1\"").arg(e.value));
                    o.group = e.value.trimmed();
                } else if (e.key == u"graph") {
                    o.graph = e.value.trimmed().toLower();
                    if (o.graph != u"bar" && o.graph != u"line" && o.graph != u"pie")
                        r.fail(e.line, QStringLiteral("a graph is bar, line or pie"));
                } else
                    unknown(e);
            }
            // Waits until all keys are read, because kind, field and source may come in any order.
            // A graph without a source is let through; layoutGraph draws just its frame.
            const bool summarises = (o.kind == okField && (o.fieldKind == fkSummary || o.fieldKind == fkRunningTotal)) ||
                                    o.kind == okGraph;
            if (summarises && !(o.kind == okGraph && o.source.isEmpty())) {
                // The operation is the word before the first space: "Sum {Orders.Total}" gives
                // "sum". Without a space the whole source is the operation, which only "count" may
                // be, since it can do without a field.
                const QString src = o.source.trimmed();
                const int space = src.indexOf(u' ');
                const QString op = (space < 0 ? src : src.left(space)).toLower();
                static const QStringList aliases{"average", "minimum", "maximum"};
                if (!summaryOperations().contains(op) && !aliases.contains(op))
                    r.fail(o.line, QStringLiteral("the summary of %1 is one of %2, not \"%3\"")
                                       .arg(o.name, summaryOperations().join(QStringLiteral(", ")), src));
                if (op != u"count" && space < 0)
                    r.fail(o.line, QStringLiteral("the summary of %1 needs a field: \"%2 {Table.Field}\"").arg(o.name, op));
            }
            // A graph draws one value per group, so it needs a real group here and "report" is
            // refused. The kind of graph falls back to bars.
            if (o.kind == okGraph && !o.source.isEmpty()) {
                if (o.graph.isEmpty())
                    o.graph = QStringLiteral("bar");
                if (o.group.isEmpty() || o.group.compare(QLatin1String("report"), Qt::CaseInsensitive) == 0)
                    r.fail(o.line, QStringLiteral("the graph %1 names no group to draw a value for").arg(o.name));
            }

            // toInt lets any whole number through, so the range is checked here.
            if (o.kind < 1 || o.kind > 9)
                r.fail(b.line, QStringLiteral("the object %1 needs a kind from 1 to 9").arg(b.name));
            if (o.kind == okSubreport && o.subreport.isEmpty())
                r.fail(b.line, QStringLiteral("the sub-report object %1 names no sub-report").arg(b.name));
            // Only an object that passed the checks above is added, and it goes to the section
            // read last. Its place in the list is also its place in the drawing order.
            t.sections.last().objects.append(o);
        }
    }
    if (!sawReport)
        r.fail(0, QStringLiteral("no [report] block"));
    return t;
}

// A file that cannot be opened is reported as a TemplateError too, so callers meet one kind of
// error for a missing file and a faulty one. The bytes are read unchanged and taken as UTF-8,
// which is why split has to deal with "\r" itself.
TemplateDef loadTemplate(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw TemplateError(path, 0, QStringLiteral("cannot be opened (%1)").arg(f.errorString()));
    const QByteArray bytes = f.readAll();
    TemplateDef t = parseTemplate(QString::fromUtf8(bytes), path);
    t.fileName = path;
    return t;
}

} // namespace pennant::report
