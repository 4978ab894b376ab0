#pragma once

#include "ladders/FormulaValue.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace pennant {

class FormulaVariables;

// The outcome of evaluating a formula once.
class FormulaResult
{
public:
    bool ok() const { return ok_; }
    // The first error of the evaluation; empty when ok().
    const QString &errorText() const { return errorText_; }
    // 1 number, 2 text.
    int kind() const { return kind_; }
    // The value as text.
    QString value() const { return value_.text(); }
    // The value as a calculation returns it: a text result in double quotes
    // unless it already is.
    QString text() const;
    // The value read as a number; 0 when it is not one.
    double number() const { return value_.number().value_or(0.0); }
    const FormulaValue &operand() const { return value_; }

    FormulaResult() = default;

private:
    friend class FormulaEvaluation;
    friend class FormulaProgram;
    // A number computed without fault, not yet normalised.
    explicit FormulaResult(double computed)
        : ok_(true), value_(FormulaValue::fromUnnormalised(computed))
    {
    }
    bool ok_ = false;
    int kind_ = 1;
    QString errorText_;
    FormulaValue value_;
};

// A compiled formula: the text is scanned and parsed once into a compact tree
// whose variables are numbered, and can then be evaluated any number of times
// against a variable list. Evaluation looks the variables up again only when
// the list's lines were added or removed since the last time.
//
// A program may be copied freely; the compiled tree is shared and never
// changes. One program object must not be evaluated by two threads at once.
class FormulaProgram
{
public:
    // Limits that keep any input from exhausting the stack, the memory or the
    // time of the program; going past them is an error of the formula.
    static constexpr int MaxFormulaLength = 1 << 20;  // characters of a formula
    static constexpr int MaxTextLength = 1 << 20;     // characters of a text value
    static constexpr int MaxBracketDepth = 100;       // nested brackets and calls
    static constexpr int MaxTreeHeight = 400;         // operators stacked on each other
    static constexpr int MaxEvaluationDepth = 1000;   // across formulas evaluated inside formulas
    static constexpr int MaxInnerFormulas = 16;       // assignments and eval() inside each other
    static constexpr long long MaxWork = 50'000'000;  // steps and characters of one evaluation

    FormulaProgram(); // the formula "0"
    static FormulaProgram compile(const QString &formula);

    // Puts every argument of a call into its own brackets, so that
    // copy(s,1,2) becomes copy((s),(1),(2)). Nothing when the calls nest
    // deeper than the evaluator allows.
    static std::optional<QString> bracketArguments(const QString &formula);

    const QString &formula() const;
    // The formula as it is scanned: trailing blanks and ";" removed and the
    // arguments bracketed.
    const QString &scannedText() const;
    // True when the formula compiled into a tree.
    bool compiled() const;
    // The first error met while compiling; empty when there was none.
    const QString &compileError() const;
    // The kind a result takes when its operation does not decide it: 2 when the
    // formula holds a double quote, else 1.
    int defaultKind() const;

    // Evaluates against the variables. Assignments in the formula set or append
    // lines in the list; eval() and assignments work on private copies of it.
    FormulaResult evaluate(FormulaVariables &variables) const;

    struct Data;
    struct RunState;

private:
    friend class FormulaEvaluation;
    explicit FormulaProgram(std::shared_ptr<const Data> data);
    FormulaResult evaluate(FormulaVariables &variables, RunState &state) const;
    FormulaResult evaluateInFull(FormulaVariables &variables) const;

    std::shared_ptr<const Data> d_;
    mutable std::vector<int> places_;   // line index of each variable of the formula
    mutable quint64 placesLayout_ = 0;  // FormulaVariables::layout() they were found in
    mutable std::vector<double> stack_; // the stack of a deep flat arithmetic formula, kept between evaluations
};

} // namespace pennant
