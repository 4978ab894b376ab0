#pragma once
// The membership terms of a member row: the expiry that follows the duration
// and the last registration date, the two balances that follow the fees and
// the amount paid, and choosing a membership package, which copies the
// package's terms into the row on request. Nothing here posts or commits:
// the member row is saved with its window.

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace pennant {

class WaitProgress;

namespace db {
class DataSet;
class Transaction;
}

// The end of a membership period of Duration (null counts as 0)
// DurationType units from StartDate: "days", "weeks" (7 days each), "months"
// and "years" (IncDatePart), compared as written. Any other type, the empty
// one included, leaves Result as it was.
void AddPackageDuration(const QVariant &duration, const QString &durationType, QVariant &result,
                        const QDate &startDate);

// The expiry for a duration counted from LastRegistered. DurationType is
// compared case-sensitively: "days", "weeks" (7 days each), "months" and
// "years" (calendar months and years with the day of month cut to 28 and the
// cut days added back, IncDatePart). Nothing (the expiry is left as it is)
// when the duration or the last registration date is missing or the type is
// none of the four words.
std::optional<QDate> CalculateExpiryDate(const QVariant &lastRegistered, const QVariant &duration,
                                         const QString &durationType);

// The balances of the amounts (nulls count as 0), taken in four decimals:
// FinancialBalance = joining fee + fee + tax, rounded to 2 decimals half up;
// TotalFinancialBalance = joining fee + fee + tax - paid (not rounded).
struct MemberBalances {
    double FinancialBalance = 0;
    double TotalFinancialBalance = 0;
};
MemberBalances CalculateBalances(const QVariant &joiningFee, const QVariant &fee, const QVariant &tax,
                                 const QVariant &paid);

// The columns a change of which recomputes the expiry, and the balances.
bool IsExpiryColumn(const QString &field);
bool IsBalanceColumn(const QString &field);
// Recomputes REG_UNTIL_DATE (when DURATION and DURATIONTYPE are both set and
// an expiry results) or the two balances of the member row being edited.
void ApplyExpiry(db::DataSet &member);
void ApplyBalances(db::DataSet &member);

// One package of the pick list (a MEMBERTYPE row); Id null for "<NONE>".
struct MemberPackage {
    QVariant Id;
    bool IsActive = true;
    QVariant JoiningFee, Fee, Duration, DurationType, StartDate, EndDate, DueDate;
};

// The pick list of packages for a member whose package is MemberTypeId (0 or
// null: none): every active package, the member's own package when it is
// inactive, and "<NONE>" (a null id), ordered by the description. Columns
// MEMBERTYPEID, DESCRIPTION, ABBREV, DURATION, DURATIONTYPE, FEE, ISACTIVE,
// ISTAXED, JOININGFEE, STARTDATE, ENDDATE, DUEDATE; parameter MemberType.
QString MemberPackageListSql();
// Every package, unordered: MEMBERTYPEID, DESCRIPTION.
QString PackageChoicesSql();
// Every package and "No Member Package" (-1), by description.
QString PackageChoicesWithNoneSql();
// The package of the pick list's current row.
MemberPackage PackageOfRow(const db::DataSet &packages);

enum class PackageChoiceOutcome { Nothing, Removed, Applied };
// Choosing Chosen in the member row being edited (ShownPackageId: the package
// the member had when shown, 0 when none):
// - "<NONE>": when ShownPackageId > 0 asks "Do you wish to remove the current
//   member package?" (No: Nothing); clears MEMBERTYPEID, JOINING_FEE, FEE,
//   DURATION, DURATIONTYPE and DUE_DATE: Removed (ShownPackageId kept);
// - the package shown already: Nothing;
// - an inactive package: "This member package cannot be applied as it is now
//   inactive, no fee details will be changed for this member.": Nothing (the
//   MEMBERTYPEID chosen stays);
// - otherwise, after Yes to "Do you wish to apply the financial details in
//   this package to the member?", sets MEMBERTYPEID and, in this order,
//   JOINING_FEE, FEE, DURATION, DURATIONTYPE, LAST_REGISTERED (the start date,
//   today without one), DUE_DATE (the due date, today without one) and, when
//   the package has an end date, REG_UNTIL_DATE; ShownPackageId becomes the
//   package: Applied. TAX and PAID are never changed.
// Balances and expiry follow through ApplyExpiry and ApplyBalances.
PackageChoiceOutcome ChooseMemberPackage(db::DataSet &member, const MemberPackage &chosen, int &shownPackageId);

// Applying a package to members ----------------------------------------------------------

// Package MemberTypeID (0: none) applied to member PlayerID, in Tr (not
// committed). 0 removes the package: MEMBERTYPEID, JOINING_FEE, FEE,
// DURATION, DURATIONTYPE, DUE_DATE and FINANCIAL_BALANCE become null and
// TOTAL_FINANCIAL_BALANCE is TAX - PAID. Otherwise the member takes the
// package's fees, duration and type, TAX 0, LAST_REGISTERED and DUE_DATE from
// the package's start and due dates (the date of the member row's last
// change when it has none), REG_UNTIL_DATE from the package's end date or
// else the duration from LAST_REGISTERED (null when none results), and the
// balances JOINING_FEE + FEE + TAX and that less PAID (four decimals, nulls
// as 0). Returns false, writing nothing, when the member or the package does
// not exist. A database error passes to the caller.
bool ApplyMemberPackage(db::Transaction &tr, int playerId, int memberTypeId);

// The holders of package MemberTypeID of every status (the count the
// package windows show).
int CountPackageHolders(db::Transaction &tr, int memberTypeId);

// The package windows: one package (parameter ID), written back to
// MEMBERTYPE by MEMBERTYPEID; the current packages (RecStatus 1) by
// description.
QString PackageRecordSql();
QString CurrentPackagesSql();
// Deletes the package row for good, in the caller's transaction.
void DeleteMemberPackage(db::Transaction &tr, int memberTypeId);

// The package applied again, as ApplyMemberPackage does, to every member
// with RECSTATUS 0 or 1 who holds it, in Tr (not committed), with the
// progress shown; returns how many were updated (0 when the package does
// not exist).
int ReapplyMemberPackage(db::Transaction &tr, int memberTypeId, WaitProgress &progress);

} // namespace pennant
