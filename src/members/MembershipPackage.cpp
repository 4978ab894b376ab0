/*
 * Works out membership expiry dates and fee balances, and writes a package's terms to members
 * along two paths. The interactive path, ChooseMemberPackage, edits an open dataset row and lets
 * ApplyBalances and ApplyExpiry fill the derived columns. The direct path loads PackageTerms with
 * readPackage and passes it to writeMember, for one member or for the holders of a package, inside
 * the caller's transaction. Both paths rest on AddPackageDuration and CalculateBalances, so a
 * change to either function alters what both of them save.
 */
#include "members/MembershipPackage.h"

#include "core/DateHelpers.h"

#include "core/WaitProgress.h"

#include <platform/db/DataSet.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>

#include <cmath>

namespace pennant {

void AddPackageDuration(const QVariant &duration, const QString &durationType, QVariant &result,
                        const QDate &startDate)
{
    // With a known type, a count of 0 gives the start date itself, not an empty result.
    const int count = duration.isNull() ? 0 : duration.toInt();
    if (durationType == QLatin1String("days"))
        result = startDate.addDays(count);
    else if (durationType == QLatin1String("weeks"))
        result = startDate.addDays(7LL * count);
    else if (durationType == QLatin1String("months"))
        result = IncDatePart(count, 1, startDate);
    else if (durationType == QLatin1String("years"))
        result = IncDatePart(count, 2, startDate);
}

std::optional<QDate> CalculateExpiryDate(const QVariant &lastRegistered, const QVariant &duration,
                                         const QString &durationType)
{
    const QDate from = lastRegistered.toDate();
    // A null duration means no expiry here, although AddPackageDuration would take it as 0. A
    // stored 0 does pass and yields the registration date.
    if (duration.isNull() || !from.isValid())
        return std::nullopt;
    // Starts empty because AddPackageDuration leaves it alone for an unknown type; the validity
    // check below then turns that into nothing. For example, 2 "weeks" from 1 March gives 15
    // March, while 2 "Weeks" gives no date.
    QVariant until;
    AddPackageDuration(duration, durationType, until, from);
    if (!until.toDate().isValid())
        return std::nullopt;
    return until.toDate();
}

namespace {

// An amount in ten-thousandths (the currency type's four decimals).
qint64 fourDecimals(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    // Rounding to a whole number drops the binary noise of the double, so 12.35 becomes exactly
    // 123500.
    return std::llround(v.toDouble() * 10000.0);
}

} // namespace

MemberBalances CalculateBalances(const QVariant &joiningFee, const QVariant &fee, const QVariant &tax,
                                 const QVariant &paid)
{
    // Adding whole ten-thousandths keeps the sums exact. Fees of 10 and 25.5 with tax 0.005 give
    // 355050, which rounds to 3551 cents, or 35.51; with 20 paid the total is 155050, or 15.505,
    // and keeps its third decimal.
    const qint64 sum = fourDecimals(joiningFee) + fourDecimals(fee) + fourDecimals(tax);
    const qint64 total = sum - fourDecimals(paid);
    // Two decimals, a half rounded away from zero.
    const qint64 cents = sum >= 0 ? (sum + 50) / 100 : -((-sum + 50) / 100);
    MemberBalances b;
    b.FinancialBalance = double(cents) / 100.0;
    b.TotalFinancialBalance = double(total) / 10000.0;
    return b;
}

bool IsExpiryColumn(const QString &field)
{
    const QString f = field.toUpper();
    // REG_UNTIL_DATE, which ApplyExpiry writes, is left out, so storing the result does not itself
    // call for another recomputation.
    return f == QLatin1String("DURATION") || f == QLatin1String("DURATIONTYPE") || f == QLatin1String("LAST_REGISTERED");
}

bool IsBalanceColumn(const QString &field)
{
    // Upper-casing lets callers pass the column name in whatever case they have it. The two
    // balance columns are results and are not matched.
    const QString f = field.toUpper();
    return f == QLatin1String("PAID") || f == QLatin1String("JOINING_FEE") || f == QLatin1String("FEE")
           || f == QLatin1String("TAX");
}

// When no expiry results, the old REG_UNTIL_DATE stays in the row; it is not cleared. writeMember
// differs here, as it stores null in that case.
void ApplyExpiry(db::DataSet &member)
{
    const QVariant duration = member.value(QStringLiteral("DURATION"));
    const QVariant type = member.value(QStringLiteral("DURATIONTYPE"));
    if (duration.isNull() || type.isNull() || type.toString().isEmpty())
        return;
    if (const std::optional<QDate> until =
            CalculateExpiryDate(member.value(QStringLiteral("LAST_REGISTERED")), duration, type.toString()))
        member.setValue(QStringLiteral("REG_UNTIL_DATE"), *until);
}

// Reads the four amounts from the row as they stand now, so a caller that changes fees has to set
// them before calling this.
void ApplyBalances(db::DataSet &member)
{
    const MemberBalances b =
        CalculateBalances(member.value(QStringLiteral("JOINING_FEE")), member.value(QStringLiteral("FEE")),
                          member.value(QStringLiteral("TAX")), member.value(QStringLiteral("PAID")));
    member.setValue(QStringLiteral("FINANCIAL_BALANCE"), b.FinancialBalance);
    member.setValue(QStringLiteral("TOTAL_FINANCIAL_BALANCE"), b.TotalFinancialBalance);
}

QString MemberPackageListSql()
{
    const QString columns = QStringLiteral(
        "MemberTypeID, Description, ABBREV, DURATION, DURATIONTYPE, FEE, ISACTIVE, ISTAXED, JOININGFEE, STARTDATE, "
        "ENDDATE, DUEDATE");
    // The third select borrows the row with the highest id just to have one row to attach "<NONE>"
    // to. Its other columns therefore hold that package's values, and the null id is what marks
    // the entry. With an empty MemberType table the list has no "<NONE>" row.
    return QStringLiteral("select %1 from MemberType where IsActive = 'T' "
                          "union select %1 from MemberType where MemberTypeID = :MemberType and IsActive = 'F' "
                          "union select cast(null as integer), '<' || upper('None') || '>', ABBREV, DURATION, "
                          "DURATIONTYPE, FEE, ISACTIVE, ISTAXED, JOININGFEE, STARTDATE, ENDDATE, DUEDATE "
                          "from MemberType where MemberTypeID = (select max(MemberTypeID) from MemberType) "
                          "order by 2")
        .arg(columns);
}

QString PackageChoicesSql()
{
    return QStringLiteral("select MemberTypeID, Description from MemberType");
}

QString PackageChoicesWithNoneSql()
{
    // RDB$DATABASE is Firebird's one-row system table, so the -1 entry appears even when there are
    // no packages.
    return QStringLiteral("select MemberTypeID, Description from MemberType union all "
                          "select -1, 'No Member Package' from RDB$DATABASE order by 2");
}

MemberPackage PackageOfRow(const db::DataSet &packages)
{
    MemberPackage p;
    // A closed or empty list gives a package with a null Id, which ChooseMemberPackage handles in
    // the same way as "<NONE>".
    if (!packages.isOpen() || packages.isEmpty())
        return p;
    p.Id = packages.value(QStringLiteral("MEMBERTYPEID"));
    // Anything other than F counts as active, a null included; trimming and upper-casing accept
    // padded or lower-case values.
    p.IsActive = packages.value(QStringLiteral("ISACTIVE")).toString().trimmed().toUpper() != QLatin1String("F");
    p.JoiningFee = packages.value(QStringLiteral("JOININGFEE"));
    p.Fee = packages.value(QStringLiteral("FEE"));
    p.Duration = packages.value(QStringLiteral("DURATION"));
    p.DurationType = packages.value(QStringLiteral("DURATIONTYPE"));
    p.StartDate = packages.value(QStringLiteral("STARTDATE"));
    p.EndDate = packages.value(QStringLiteral("ENDDATE"));
    p.DueDate = packages.value(QStringLiteral("DUEDATE"));
    return p;
}

PackageChoiceOutcome ChooseMemberPackage(db::DataSet &member, const MemberPackage &chosen, int &shownPackageId)
{
    if (chosen.Id.isNull()) {
        // Without a shown package there is nothing to lose, so the question is skipped and the
        // columns are cleared directly.
        if (shownPackageId > 0
            && ui::dialogs().ask(QStringLiteral("Do you wish to remove the current member package?"),
                                 ui::Button::Yes | ui::Button::No, ui::Icon::Warning) != ui::Button::Yes)
            return PackageChoiceOutcome::Nothing;
        // LAST_REGISTERED and REG_UNTIL_DATE are not in this list, so the member keeps the dates
        // of the period already registered.
        for (const char *f : {"MEMBERTYPEID", "JOINING_FEE", "FEE", "DURATION", "DURATIONTYPE", "DUE_DATE"})
            member.setValue(QString::fromLatin1(f), QVariant());
        // Has to follow the clearing: the fees now count as 0, which leaves TAX as the balance and
        // TAX less PAID as the total.
        ApplyBalances(member);
        return PackageChoiceOutcome::Removed;
    }
    const int id = chosen.Id.toInt();
    if (id == shownPackageId)
        return PackageChoiceOutcome::Nothing;
    // Stored ahead of the checks below, so the chosen id stays in the row when the package is
    // inactive or the user answers No. In both cases the fees, the dates and shownPackageId keep
    // their values.
    member.setValue(QStringLiteral("MEMBERTYPEID"), id);
    if (!chosen.IsActive) {
        ui::dialogs().message(QStringLiteral("This member package cannot be applied as it is now inactive, no fee "
                                             "details will be changed for this member."),
                              ui::Icon::Warning);
        return PackageChoiceOutcome::Nothing;
    }
    if (ui::dialogs().ask(QStringLiteral("Do you wish to apply the financial details in this package to the member?"),
                          ui::Button::Yes | ui::Button::No, ui::Icon::Information) != ui::Button::Yes)
        return PackageChoiceOutcome::Nothing;
    member.setValue(QStringLiteral("JOINING_FEE"), chosen.JoiningFee);
    member.setValue(QStringLiteral("FEE"), chosen.Fee);
    // Needs both fees in place, since the balances are computed from the row and not from the
    // chosen package.
    ApplyBalances(member);
    member.setValue(QStringLiteral("DURATION"), chosen.Duration);
    member.setValue(QStringLiteral("DURATIONTYPE"), chosen.DurationType);
    const QDate today = QDate::currentDate();
    // The expiry is counted from this date, so it is set before ApplyExpiry, as are the duration
    // and its type.
    member.setValue(QStringLiteral("LAST_REGISTERED"), chosen.StartDate.toDate().isValid() ? chosen.StartDate.toDate() : today);
    ApplyExpiry(member);
    member.setValue(QStringLiteral("DUE_DATE"), chosen.DueDate.toDate().isValid() ? chosen.DueDate.toDate() : today);
    // Comes after ApplyExpiry so that a fixed end date wins. A start of 1 January with 2 weeks
    // first gives 15 January; an end date of 31 December then replaces it.
    if (chosen.EndDate.toDate().isValid())
        member.setValue(QStringLiteral("REG_UNTIL_DATE"), chosen.EndDate.toDate());
    // From now on, choosing the same package again counts as no change.
    shownPackageId = id;
    return PackageChoiceOutcome::Applied;
}

// Applying a package to members ----------------------------------------------------------

namespace {

// The member columns a package application reads, in this order.
const char *const memberColumns =
    "Player_ID, Joining_Fee, Fee, Tax, Paid, Last_Registered, Reg_Until_Date, LastUpdated";

// The terms in the form writeMember needs, filled by readPackage. When Remove is set, the variants
// stay null and writeMember does not read them.
struct PackageTerms {
    bool Remove = false;  // package 0: the member's package is taken away
    int Id = 0;
    QVariant JoiningFee, Fee, Duration, DurationType, StartDate, EndDate, DueDate;
};

// Reads package Id; false when there is none.
bool readPackage(db::Transaction &tr, int id, PackageTerms &terms)
{
    terms.Id = id;
    // Id 0 is a request to remove, not a package to look up, so it succeeds without a query.
    if (id == 0) {
        terms.Remove = true;
        return true;
    }
    // There is no filter on IsActive, so an inactive package can be applied this way, unlike in
    // ChooseMemberPackage.
    db::Query q(tr, QStringLiteral("select JoiningFee, Fee, Duration, DurationType, StartDate, EndDate, DueDate "
                                   "from MemberType where MemberTypeID = ?"));
    q.setParams({id});
    q.open();
    if (q.eof())
        return false;
    // Values are taken by position, so these indexes must follow the column order of the select
    // above.
    terms.JoiningFee = q.asVariant(0);
    terms.Fee = q.asVariant(1);
    terms.Duration = q.asVariant(2);
    terms.DurationType = q.asVariant(3);
    terms.StartDate = q.asVariant(4);
    terms.EndDate = q.asVariant(5);
    terms.DueDate = q.asVariant(6);
    return true;
}

QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); }

// Writes the package into the member row that Row holds (read with
// memberColumns) through the prepared Update.
void writeMember(db::Query &update, const db::Query &row, const PackageTerms &terms, const QDateTime &now)
{
    // The indexes follow memberColumns: 3 is Tax, 4 Paid, 5 Last_Registered, 6 Reg_Until_Date, 7
    // LastUpdated and 0 Player_ID. Tax is kept on removal and reset to 0 when a package is
    // applied.
    const QVariant tax = terms.Remove ? row.asVariant(3) : QVariant(0);
    const QVariant paid = row.asVariant(4);
    const QVariant null;
    // These starting values are what a removal writes: both registration dates as they were, with
    // the due date and the balance null.
    QVariant lastRegistered = row.asVariant(5), dueDate, regUntil = row.asVariant(6), balance;
    if (!terms.Remove) {
        const QDate changed = row.asVariant(7).toDateTime().date();
        const QDate start = terms.StartDate.toDate().isValid() ? terms.StartDate.toDate() : changed;
        lastRegistered = dateOrNull(start);
        dueDate = dateOrNull(terms.DueDate.toDate().isValid() ? terms.DueDate.toDate() : changed);
        if (terms.EndDate.toDate().isValid()) {
            regUntil = terms.EndDate.toDate();
        } else {
            // Calls AddPackageDuration directly, so a null duration with a known type ends on the
            // start date, where CalculateExpiryDate would give nothing. An unknown type leaves
            // this empty and the column becomes null.
            QVariant until;
            if (start.isValid())
                AddPackageDuration(terms.Duration, terms.DurationType.toString(), until, start);
            regUntil = dateOrNull(until.toDate());
        }
        // Joining fee + fee + tax (0), not rounded.
        balance = CalculateBalances(terms.JoiningFee, terms.Fee, tax, QVariant()).TotalFinancialBalance;
    }
    // Joining fee 50, fee 100 and 30 paid leave 120 owing, while the balance above stays 150.
    // Removal with tax 5 and 30 paid gives -25, a credit.
    const double owing = terms.Remove ? CalculateBalances({}, {}, tax, paid).TotalFinancialBalance
                                      : CalculateBalances(terms.JoiningFee, terms.Fee, tax, paid).TotalFinancialBalance;
    // The order must match the placeholders in updateSql, with Player_ID last for the where
    // clause. Paid is read but not written.
    update.setParams({terms.Remove ? null : QVariant(terms.Id), terms.Remove ? null : terms.JoiningFee,
                      terms.Remove ? null : terms.Fee, tax, terms.Remove ? null : terms.Duration,
                      terms.Remove ? null : terms.DurationType, lastRegistered, dueDate, regUntil, balance, owing, now,
                      row.asVariant(0)});
    update.execute();
}

QString updateSql()
{
    return QStringLiteral("update Playraw set MemberTypeID = ?, Joining_Fee = ?, Fee = ?, Tax = ?, Duration = ?, "
                          "DurationType = ?, Last_Registered = ?, Due_Date = ?, Reg_Until_Date = ?, "
                          "Financial_Balance = ?, Total_Financial_Balance = ?, LastUpdated = ? where Player_ID = ?");
}

} // namespace

bool ApplyMemberPackage(db::Transaction &tr, int playerId, int memberTypeId)
{
    db::Query member(tr, QStringLiteral("select %1 from Playraw where Player_ID = ?").arg(QLatin1String(memberColumns)));
    member.setParams({playerId});
    member.open();
    if (member.eof())
        return false;
    PackageTerms terms;
    // Id 0 gets through here as a removal. Both lookups come before the update is prepared, so a
    // missing member or package leaves the row untouched.
    if (!readPackage(tr, memberTypeId, terms))
        return false;
    db::Query update(tr, updateSql());
    writeMember(update, member, terms, QDateTime::currentDateTime());
    return true;
}

int CountPackageHolders(db::Transaction &tr, int memberTypeId)
{
    return db::scalarInt(tr,
                         QStringLiteral("select count(Player_ID) from Playraw where MemberTypeID = ?"),
                         {memberTypeId});
}

QString PackageRecordSql()
{
    return QStringLiteral("select * from MemberType where MemberTypeID = :ID");
}

QString CurrentPackagesSql()
{
    return QStringLiteral("select * from MemberType where RecStatus = 1 Order by Description ASC");
}

void DeleteMemberPackage(db::Transaction &tr, int memberTypeId)
{
    // This statement names the MemberType row alone; it does not clear the id from Playraw rows
    // that hold it.
    db::exec(tr, QStringLiteral("delete from MemberType where MemberTypeID = ?"), {memberTypeId});
}

int ReapplyMemberPackage(db::Transaction &tr, int memberTypeId, WaitProgress &progress)
{
    PackageTerms terms;
    // Id 0 is turned away first because readPackage would accept it as a removal, and this routine
    // is for applying terms again.
    if (memberTypeId == 0 || !readPackage(tr, memberTypeId, terms))
        return 0;
    // Counts holders of every status, while the loop takes RecStatus 0 and 1, so the final
    // position and the returned number can be lower than this range.
    const int holders = CountPackageHolders(tr, memberTypeId);
    progress.setLine(0, QStringLiteral("Updating the members who have this membership package"));
    progress.setRange(holders);
    db::Query members(tr, QStringLiteral("select %1 from Playraw where MemberTypeID = ? and RecStatus in (0, 1) "
                                         "order by Player_ID")
                              .arg(QLatin1String(memberColumns)));
    members.setParams({memberTypeId});
    db::Query update(tr, updateSql());
    // Taken once so that all the rows of a run carry the same LastUpdated. The fallback dates
    // still come from each row's own earlier value.
    const QDateTime now = QDateTime::currentDateTime();
    int done = 0;
    for (members.open(); !members.eof(); members.next()) {
        writeMember(update, members, terms, now);
        progress.setPosition(++done);
        // Pending window events are handled after rows 64, 128 and so on, which keeps the window
        // responsive without the cost of doing it per row.
        if (done % 64 == 0)
            progress.processEvents();
    }
    return done;
}

} // namespace pennant
