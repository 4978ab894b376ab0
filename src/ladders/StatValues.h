#pragma once
// What gives statistic codes their meaning at run time: formulas of computed
// statistics, formulas shown with abbreviations, and the statistics a
// competition keeps (ACTIVESTATS), from its sport or from a statistics profile.
// (The value of a statistic's SQL snippet: TStatsModule::EvalStatSQL.)
#include <platform/db/Transaction.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

namespace pennant {

class TCalcul;
namespace db {
class DataSet;
}

using StatFields = QList<QPair<QString, QVariant>>;

// Evaluates Formula with the evaluator over the statistic fields of one row
// (every field whose name contains "stat", an empty value counting as 0),
// after ExtraVariables (lines name=value) and "x=1". ResultKind 'N' gives a
// number (0 on an evaluation error), anything else text without double quotes
// (empty on an error). Numbers are written and read with "." whatever the locale.
QVariant EvalStatFormula(TCalcul &evaluator, const QString &formula, const StatFields &fields, QChar resultKind,
                         const QString &extraVariables = {});
// The same over the current row of a data set.
QVariant EvalStatFormula(TCalcul &evaluator, const QString &formula, const db::DataSet &dataSet, QChar resultKind,
                         const QString &extraVariables = {});

// The formula in upper case with each STATn replaced by the abbreviation (in
// language Lang) of the sport's statistic n of that kind, enclosed in the two
// characters of Brackets when given. A number without a code keeps its STATn.
QString StatFormulaToAbbrevs(db::Transaction &tr, const QString &formula, int sportId, int kind,
                             const QString &brackets, const QString &lang = QStringLiteral("EN"));

// Replaces the competition's active statistics by every statistic of its sport
// (code order, 10 leaders; round statistics named "<name> - Top 10"). Sports
// outside 0 to 22 leave them alone.
void InitActiveStats(db::Transaction &tr, int compId, int sportId, const QString &lang = QStringLiteral("EN"));

// Replaces the competition's active statistics by those of the profile and
// gives the competition the profile's automatic-rebuild flag. ClientID "0003"
// never calculates the team statistic of code 21.
void ApplyStatProfileToComp(db::Transaction &tr, int profileId, int compId, const QString &clientId = {});

// Applies the profile to every current or historical competition of its
// sport (with OnlyLinked, only those linked to the profile). Progress is told
// (done, total, competition name) before each. Returns the number applied.
int ApplyStatProfileToComps(db::Transaction &tr, int profileId, bool onlyLinked, const QString &clientId = {},
                            const std::function<void(int, int, const QString &)> &progress = {});

} // namespace pennant
