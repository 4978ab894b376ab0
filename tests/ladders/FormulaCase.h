#pragma once

#include "ladders/TCalcul.h"

#include <gtest/gtest.h>

#include <ostream>

// One formula calculated by a fresh evaluator, with what it must give.
struct FormulaCase
{
    const char *formula;
    const char *variables; // lines "name=value", separated by "\n"
    const char *result;    // the result text, or nullptr when an error is expected
    const char *error;     // the error text, or nullptr
    int kind;              // expected ResultKind when there is no error (0: not checked)
};

// Names the case in test lists: the formula and, on one line, its variables.
inline std::ostream &operator<<(std::ostream &os, const FormulaCase &c)
{
    os << (*c.formula ? c.formula : "(empty formula)");
    if (*c.variables) {
        std::string variables(c.variables);
        for (char &ch : variables)
            if (ch == '\n')
                ch = ',';
        os << " with " << variables;
    }
    return os;
}

// Checks a case; returns the evaluator for further checks.
inline void expectFormula(const FormulaCase &c, pennant::TCalcul *calc = nullptr)
{
    pennant::TCalcul local;
    pennant::TCalcul &t = calc ? *calc : local;
    t.SetVariables(QString::fromUtf8(c.variables));
    t.Formula = QString::fromUtf8(c.formula);
    QString result = QStringLiteral("<untouched>");
    t.Calculate(result);
    if (c.error) {
        EXPECT_TRUE(t.HasError()) << "result " << result.toStdString();
        EXPECT_EQ(t.ErrorText().toStdString(), c.error);
        EXPECT_EQ(result.toStdString(), "<untouched>");
    } else {
        EXPECT_FALSE(t.HasError()) << t.ErrorText().toStdString();
        EXPECT_EQ(result.toStdString(), c.result);
        if (c.kind) {
            EXPECT_EQ(t.ResultKind(), c.kind);
        }
    }
}
