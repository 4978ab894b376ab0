// libFuzzer entry: any bytes through the report template reader. A refusal is
// a TemplateError naming the file; anything else (a crash, a sanitizer report,
// another exception) is a finding. The formulas of a template that is read are
// worked out for a made-up record, where a FormulaError is a refusal too.

#include "platform/report/Formula.h"
#include "platform/report/ReportTemplate.h"

#include <cstdint>
#include <cstdlib>

using namespace pennant::report;

namespace {

void workOut(const QString &text, const EvalContext &context)
{
    if (text.trimmed().isEmpty())
        return;
    try {
        (void)evaluate(parseFormula(text), context);
    } catch (const FormulaError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TemplateDef t;
    try {
        t = parseTemplate(text, QStringLiteral("Fuzz.rpt"));
    } catch (const TemplateError &e) {
        if (!e.text().startsWith(QStringLiteral("Fuzz.rpt")))
            std::abort();
        return 0;
    }
    EvalContext context;
    int call = 0;
    context.field = [&call](const QString &, const QString &) -> QVariant {
        switch (call++ % 4) {
        case 0: return qlonglong(call);
        case 1: return QStringLiteral("Eagles");
        case 2: return QDate(2008, 3, call % 28 + 1);
        default: return QVariant();
        }
    };
    context.parameter = [](const QString &) -> QVariant { return true; };
    for (const FormulaDef &f : t.formulas)
        workOut(f.text, context);
    for (const GroupDef &g : t.groups) {
        workOut(g.on, context);
        workOut(g.newPageAfter, context);
    }
    workOut(t.selection, context);
    SqlContext sql;
    sql.field = [](const QString &table, const QString &field) -> std::optional<ResolvedColumn> {
        return ResolvedColumn{table + QStringLiteral(".\"") + field + u'"', ValueKind::Number};
    };
    sql.parameter = [](const QString &) -> std::optional<QVariant> { return QVariant(1); };
    try {
        (void)selectionToSql(t.selection, sql);
    } catch (const FormulaError &) {
    }
    return 0;
}
