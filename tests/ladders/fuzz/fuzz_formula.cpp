// libFuzzer target over the formula compiler and evaluator.
//
// The input is a formula, optionally followed by a NUL byte and variable lines.
// Each input is compiled and evaluated through TCalcul (twice, to exercise the
// kept compiled form and the variables the first run assigned) and once more
// as a FormulaProgram against a fresh variable list. Any crash, sanitizer
// report, hang or runaway allocation is a failure.
#include "ladders/FormulaDateTime.h"
#include "ladders/FormulaNumber.h"
#include "ladders/FormulaProgram.h"
#include "ladders/FormulaVariables.h"
#include "ladders/TCalcul.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace pennant;

namespace {

const char *const DefaultVariables = "x=1\nstat1=5\nstat2=2.5\ns=\"abc\"\nset=[1,2,3]\nempty=\nd=\"2024/06/02 13:45\"";

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    size_t formulaSize = 0;
    while (formulaSize < size && bytes[formulaSize] != '\0')
        ++formulaSize;
    const QString formula = QString::fromUtf8(bytes, qsizetype(formulaSize));
    const QString variables = formulaSize < size
        ? QString::fromUtf8(bytes + formulaSize + 1, qsizetype(size - formulaSize - 1))
        : QString::fromUtf8(DefaultVariables);

    TCalcul calc;
    calc.SetVariables(variables);
    calc.Formula = formula;
    for (int run = 0; run < 2; ++run) {
        QString result = QStringLiteral("<none>");
        calc.Calculate(result);
        if (calc.HasError()) {
            check(!calc.ErrorText().isEmpty());
            check(result == QStringLiteral("<none>"));
        } else {
            check(calc.ResultKind() == 1 || calc.ResultKind() == 2);
        }
    }

    const FormulaProgram program = FormulaProgram::compile(formula);
    FormulaVariables vars(variables);
    const FormulaResult r = program.evaluate(vars);
    if (r.ok()) {
        (void)r.text();
        (void)r.number();
    }

    // the conversions on their own
    if (const auto n = FormulaNumber::parse(formula)) {
        const QString written = FormulaNumber::toText(*n);
        check(FormulaNumber::parse(written).has_value());
    }
    if (const auto stamp = FormulaDateTime::textToStamp(formula))
        (void)FormulaDateTime::dateTimeText(*stamp);
    return 0;
}
