#pragma once
// The grades: the record's select, the competition levels a grade may name,
// and the grade form's check.

#include <QString>
#include <optional>

namespace pennant::organisation {

// One grade by :GradeID.
QString GradeRecordSql();
// The competition levels offered: current codes of type -21 with CODEID above
// 0, by CODEID, with SHOWNAME in the language (base name as fallback).
QString GradeLevelsSql(const QString &language);
// The grade form's check: a name. The refusal's message, else nothing.
std::optional<QString> CheckGradeName(const QString &name);

} // namespace pennant::organisation
