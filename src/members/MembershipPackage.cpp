#include "members/MembershipPackage.h"

#include "core/DateHelpers.h"

#include <platform/db/DataSet.h>
#include <platform/dialogs/Dialogs.h>

#include <cmath>

namespace pennant {

std::optional<QDate> CalculateExpiryDate(const QVariant &lastRegistered, const QVariant &duration,
                                         const QString &durationType)
{
    const QDate from = lastRegistered.toDate();
    if (duration.isNull() || !from.isValid())
        return std::nullopt;
    const int count = duration.toInt();
    if (durationType == QLatin1String("days"))
        return from.addDays(count);
    if (durationType == QLatin1String("weeks"))
        return from.addDays(7LL * count);
    if (durationType == QLatin1String("months"))
        return IncDatePart(count, 1, from);
    if (durationType == QLatin1String("years"))
        return IncDatePart(count, 2, from);
    return std::nullopt;
}

namespace {

// An amount in ten-thousandths (the currency type's four decimals).
qint64 fourDecimals(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    return std::llround(v.toDouble() * 10000.0);
}

} // namespace

MemberBalances CalculateBalances(const QVariant &joiningFee, const QVariant &fee, const QVariant &tax,
                                 const QVariant &paid)
{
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
    return f == QLatin1String("DURATION") || f == QLatin1String("DURATIONTYPE") || f == QLatin1String("LAST_REGISTERED");
}

bool IsBalanceColumn(const QString &field)
{
    const QString f = field.toUpper();
    return f == QLatin1String("PAID") || f == QLatin1String("JOINING_FEE") || f == QLatin1String("FEE")
           || f == QLatin1String("TAX");
}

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
    return QStringLiteral("select %1 from MemberType where IsActive = 'T' "
                          "union select %1 from MemberType where MemberTypeID = :MemberType and IsActive = 'F' "
                          "union select cast(null as integer), '<' || upper('None') || '>', ABBREV, DURATION, "
                          "DURATIONTYPE, FEE, ISACTIVE, ISTAXED, JOININGFEE, STARTDATE, ENDDATE, DUEDATE "
                          "from MemberType where MemberTypeID = (select max(MemberTypeID) from MemberType) "
                          "order by 2")
        .arg(columns);
}

MemberPackage PackageOfRow(const db::DataSet &packages)
{
    MemberPackage p;
    if (!packages.isOpen() || packages.isEmpty())
        return p;
    p.Id = packages.value(QStringLiteral("MEMBERTYPEID"));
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
        if (shownPackageId > 0
            && ui::dialogs().ask(QStringLiteral("Do you wish to remove the current member package?"),
                                 ui::Button::Yes | ui::Button::No, ui::Icon::Warning) != ui::Button::Yes)
            return PackageChoiceOutcome::Nothing;
        for (const char *f : {"MEMBERTYPEID", "JOINING_FEE", "FEE", "DURATION", "DURATIONTYPE", "DUE_DATE"})
            member.setValue(QString::fromLatin1(f), QVariant());
        ApplyBalances(member);
        return PackageChoiceOutcome::Removed;
    }
    const int id = chosen.Id.toInt();
    if (id == shownPackageId)
        return PackageChoiceOutcome::Nothing;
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
    ApplyBalances(member);
    member.setValue(QStringLiteral("DURATION"), chosen.Duration);
    member.setValue(QStringLiteral("DURATIONTYPE"), chosen.DurationType);
    const QDate today = QDate::currentDate();
    member.setValue(QStringLiteral("LAST_REGISTERED"), chosen.StartDate.toDate().isValid() ? chosen.StartDate.toDate() : today);
    ApplyExpiry(member);
    member.setValue(QStringLiteral("DUE_DATE"), chosen.DueDate.toDate().isValid() ? chosen.DueDate.toDate() : today);
    if (chosen.EndDate.toDate().isValid())
        member.setValue(QStringLiteral("REG_UNTIL_DATE"), chosen.EndDate.toDate());
    shownPackageId = id;
    return PackageChoiceOutcome::Applied;
}

} // namespace pennant
