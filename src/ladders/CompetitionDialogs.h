#pragma once
// The windows that the competition bookkeeping routines open but that belong
// to other parts of the program: the "Pick Competitor Number" and "Change
// Competitor Numbers" dialogs, the "Round Date Autofill" dialog, the "Repair
// Fixture" form and the pick-list dialog ("Report Parameter Expert").
//
// Each is reached through a hook the window installs when it is built into
// the program (Set...). Until one is installed, the routine that needs it
// tells the user through the dialogs service that the window is not available
// yet, and carries on as if the window had been cancelled. Tests install
// stand-ins.
//
// No widget is involved here: the hooks are plain functions over plain values.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QDate>

#include <functional>

namespace pennant {

// "Pick Competitor Number": a list of numbers to choose one from.
struct TPickNumberRequest
{
    QList<int> Numbers;  // the numbers offered, in order
    QString Prompt;      // the prompt above the list; empty: the dialog's own prompt
    QString Caption;     // the window caption; empty: the dialog's own caption
};
struct TPickNumberResult
{
    bool Ok = false;  // the dialog ended with OK
    int Tag = 0;      // the dialog's tag: the chosen number after OK, else what it held (0)
};
using PickNumberDialog = std::function<TPickNumberResult(const TPickNumberRequest &)>;

// "Change Competitor Numbers": the six public values of the dialog. The
// dialog changes the numbers itself.
struct TSwapNumbersRequest
{
    int CompID = 0;
    int Number = 0;
    int Mode = 0;
    QString SourceTable;  // an optional temporary competitor table
    bool Flag = false;
    QChar Stage = QLatin1Char('N');
};
using SwapNumbersDialog = std::function<void(const TSwapNumbersRequest &)>;

// "Round Date Autofill": the round-date settings the dialog shows and returns.
struct TRoundDateAutofill
{
    int FromRound = 1;
    int ToRound = 1;
    QDate StartDate;
    int Frequency = 7;  // days: 1 daily, 7 weekly
    int Every = 1;
    bool SkipExceptionDates = true;  // the "Don't use Exception dates" box
};
// Shows the dialog with Settings; true when it ended with OK, Settings then
// holding the user's values.
using RoundDateAutofillDialog = std::function<bool(TRoundDateAutofill &settings)>;

// "Repair Fixture" for one competition, or all (-1); shown modally.
using FixtureRepairDialog = std::function<void(int compId)>;

// The pick-list dialog over a select.
struct TPickListRequest
{
    QString Sql;
    QString SortColumn = QStringLiteral("1");  // "0": no order clause
    QStringList ColumnCaptions;
    QString Caption;  // the window caption
    QVariantList Params;
    bool ShowCancel = true;
    bool MultiSelect = false;
    bool Descending = false;
    int DefaultValue = -100;  // -100: none
    int RequiredCount = 0;
    QString Instructions;
    bool ShowAdd = false;
    bool WholeRow = false;  // hand back every column of the chosen row (Row)
};
struct TPickListResult
{
    bool Ok = false;
    QVariant Result;      // the chosen row's first column (0 when cancelled)
    QString Description;  // its second column
    QVariantList Row;     // with WholeRow: every column of the chosen row; empty when cancelled
};
using PickListDialog = std::function<TPickListResult(const TPickListRequest &)>;

// Installing (an empty function: none) returns the hook installed before.
PickNumberDialog SetPickNumberDialog(PickNumberDialog dialog);
SwapNumbersDialog SetSwapNumbersDialog(SwapNumbersDialog dialog);
RoundDateAutofillDialog SetRoundDateAutofillDialog(RoundDateAutofillDialog dialog);
FixtureRepairDialog SetFixtureRepairDialog(FixtureRepairDialog dialog);
PickListDialog SetPickListDialog(PickListDialog dialog);

// Opening through the hooks. Without an installed window: the message
// "The <Name> window is not available yet." and the cancelled result.
TPickNumberResult ShowPickNumberDialog(const TPickNumberRequest &request);
void ShowSwapNumbersDialog(const TSwapNumbersRequest &request);
bool ShowRoundDateAutofillDialog(TRoundDateAutofill &settings);
void ShowFixtureRepairDialog(int compId);
TPickListResult ShowPickListDialog(const TPickListRequest &request);

// "The <Name> window is not available yet."
QString WindowNotAvailableText(const QString &windowName);

} // namespace pennant
