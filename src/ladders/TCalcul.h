#pragma once

#include "ladders/FormulaProgram.h"
#include "ladders/FormulaVariables.h"

#include <QHash>
#include <QString>

namespace pennant {

// The formula evaluator behind computed statistics, ladder columns and report
// texts. A caller loads the variables (lines "name=value"), puts the formula
// into Formula, calls Calculate and reads HasError, ErrorText, the result text
// and, when it wants the variables the formula assigned, GetVariables.
//
// Each formula text is compiled once and kept, so calculating the same
// formulas row after row costs only their evaluation. For the tightest loops
// use FormulaProgram and FormulaVariables directly.
class TCalcul
{
public:
    TCalcul() = default;

    // The formula to calculate; "0" until a caller sets it.
    QString Formula = QStringLiteral("0");

    // Replaces the variable list with the lines of text.
    void SetVariables(const QString &text) { variables_.setLines(text); }
    // The variable list as lines; after a calculation it holds the variables
    // the formula assigned and "date", "now" and "time" of that calculation.
    QString GetVariables() const { return variables_.lines(); }
    FormulaVariables &Variables() { return variables_; }
    const FormulaVariables &Variables() const { return variables_; }

    // Compiles (or takes the compiled) Formula and evaluates it. Without an
    // error resultText receives the result, a text in double quotes; with one
    // it is left as it was and ErrorText holds the first message.
    void Calculate(QString &resultText);

    bool HasError() const { return hasError_; }
    const QString &ErrorText() const { return errorText_; }
    // 1 number, 2 text: the kind of the last result.
    int ResultKind() const { return resultKind_; }

private:
    FormulaVariables variables_;
    QHash<QString, FormulaProgram> programs_;
    bool hasError_ = false;
    QString errorText_;
    int resultKind_ = 1;
};

} // namespace pennant
