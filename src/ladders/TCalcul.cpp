#include "ladders/TCalcul.h"

#include <QDateTime>

namespace pennant {

namespace {
// Compiled formulas kept per evaluator; a caller works through a handful of
// formulas per row, so the store is simply emptied when it grows past this.
constexpr qsizetype KeptPrograms = 256;
} // namespace

void TCalcul::Calculate(QString &resultText)
{
    auto it = programs_.find(Formula);
    if (it == programs_.end()) {
        if (programs_.size() >= KeptPrograms)
            programs_.clear();
        it = programs_.insert(Formula, FormulaProgram::compile(Formula));
    }
    const FormulaProgram &program = it.value();
    resultKind_ = program.defaultKind();
    variables_.refreshClock(QDateTime::currentDateTime());
    const FormulaResult result = program.evaluate(variables_);
    hasError_ = !result.ok();
    errorText_ = result.errorText();
    if (result.ok()) {
        resultKind_ = result.kind();
        resultText = result.text();
    }
}

} // namespace pennant
