// The membership terms of a member row: expiry, balances and choosing a package.
#include "MemberFixture.h"

#include "members/MembershipPackage.h"

#include <platform/db/DataSet.h>

namespace pennant::testing {
namespace {

using ui::Button;

// Checks how CalculateExpiryDate adds a duration. Surplus days roll over into the next month
// instead of stopping at its last day: 31 January 2023 plus one month is "31 February", three days
// past the 28th, hence 3 March. In leap year 2024 the same sum gives 2 March. QDate::addMonths
// would give the last day of February, so it is no drop-in replacement.
TEST(MembershipTerms, ExpiryDates)
{
    struct Case {
        QDate from;
        QVariant duration;
        const char *type;
        QDate expected;  // invalid: no expiry
    } cases[] = {
        {QDate(2023, 1, 31), 1, "months", QDate(2023, 3, 3)},
        {QDate(2024, 1, 31), 1, "months", QDate(2024, 3, 2)},
        {QDate(2023, 11, 30), 3, "months", QDate(2024, 3, 1)},
        {QDate(2023, 6, 15), 1, "years", QDate(2024, 6, 15)},
        {QDate(2024, 2, 29), 1, "years", QDate(2025, 3, 1)},
        {QDate(2024, 3, 1), 2, "weeks", QDate(2024, 3, 15)},
        {QDate(2024, 3, 1), 10, "days", QDate(2024, 3, 11)},
        // The type is compared as written; no type, no duration or no date: no expiry.
        {QDate(2024, 3, 1), 10, "Days", QDate()},
        {QDate(2024, 3, 1), 10, "", QDate()},
        {QDate(2024, 3, 1), QVariant(), "days", QDate()},
        {QDate(), 10, "days", QDate()},
    };
    // A missing expiry is turned into an invalid QDate so that one comparison covers both kinds of
    // row; two invalid dates compare equal.
    for (const Case &c : cases) {
        const std::optional<QDate> got = CalculateExpiryDate(c.from, c.duration, QString::fromLatin1(c.type));
        EXPECT_EQ(got.value_or(QDate()), c.expected) << c.from.toString().toStdString() << " + " << c.type;
    }
}

// Balances add joining fee, fee and tax, with null counting as zero. The balance is rounded to
// cents, but the amount owing comes from the unrounded sum: 0 + 12.344 + 1.0 is 13.344, shown as a
// balance of 13.34 while 13.344 stays owing. Paying more than the total leaves a negative amount,
// 55 - 80 = -25.
TEST(MembershipTerms, Balances)
{
    struct Case {
        QVariant joining, fee, tax, paid;
        double balance, owing;
    } cases[] = {
        {10, 20.005, 0, 5, 30.01, 25.005},
        {QVariant(), QVariant(), QVariant(), QVariant(), 0, 0},
        {0, 12.344, 1.0, QVariant(), 13.34, 13.344},
        {0, 50, 5, 80, 55, -25},
    };
    for (const Case &c : cases) {
        const MemberBalances b = CalculateBalances(c.joining, c.fee, c.tax, c.paid);
        EXPECT_DOUBLE_EQ(b.FinancialBalance, c.balance) << c.fee.toString().toStdString();
        EXPECT_DOUBLE_EQ(b.TotalFinancialBalance, c.owing) << c.fee.toString().toStdString();
    }
}

// Runs the package choice against a member row that is open for editing but not posted, with four
// package rows to choose from. The tests call package() for the choice, queue the dialog answers
// and read the edited fields back with row().
class MemberPackages : public MemberTest {
protected:
    MemberPackages() : member(conn())
    {
        // The packages differ in what decides a case: 1 has start and due dates, 2 has start and
        // end dates, 3 is inactive, and 4 has neither dates nor a joining fee, so its null has to
        // be carried over.
        exec("insert into MEMBERTYPE (MEMBERTYPEID, DESCRIPTION, ISACTIVE, JOININGFEE, FEE, DURATION, DURATIONTYPE,"
             " STARTDATE, ENDDATE, DUEDATE) values (1, 'Senior', 'T', 15, 120, 1, 'months', '2023-01-31', null, "
             "'2023-02-28')");
        exec("insert into MEMBERTYPE (MEMBERTYPEID, DESCRIPTION, ISACTIVE, JOININGFEE, FEE, DURATION, DURATIONTYPE,"
             " STARTDATE, ENDDATE, DUEDATE) values (2, 'Junior', 'T', 0, 60, 1, 'months', '2023-01-31', "
             "'2023-12-31', null)");
        exec("insert into MEMBERTYPE (MEMBERTYPEID, DESCRIPTION, ISACTIVE, FEE) values (3, 'Old', 'F', 99)");
        exec("insert into MEMBERTYPE (MEMBERTYPEID, DESCRIPTION, ISACTIVE, FEE, DURATION, DURATIONTYPE) "
             "values (4, 'Casual', 'T', 10, 2, 'weeks')");
        addMember(70, "Reid", "Kim");
        exec("update PLAYRAW set MEMBERTYPEID = 1, JOINING_FEE = 15, FEE = 120, TAX = 2, PAID = 7 where PLAYER_ID = 70");
        member.setSelectSql(QStringLiteral("select * from PLAYRAW where PLAYER_ID = 70"));
        member.setUpdateTable(QStringLiteral("PLAYRAW"), {QStringLiteral("PLAYER_ID")});
        member.open();
        // ChooseMemberPackage writes into this row, so it has to be in edit state before a test
        // begins.
        member.edit();
    }
    MemberPackage package(int id)
    {
        db::DataSet list(conn());
        list.setSelectSql(MemberPackageListSql());
        // Passing 3 as the member's own package brings the inactive package 3 into the list as
        // well, so every id the tests use can be found.
        list.setParam(QStringLiteral("MemberType"), 3);
        list.open();
        // Id 0 stands for the "<NONE>" row, which is found by its text. PackageOfRow reads the row
        // the list stands on, so locate has to come first; a failed search is reported but does
        // not stop the helper.
        EXPECT_TRUE(id == 0 ? list.locate({QStringLiteral("DESCRIPTION")}, {QStringLiteral("<NONE>")})
                            : list.locate({QStringLiteral("MEMBERTYPEID")}, {id}));
        return PackageOfRow(list);
    }
    QString row(const char *fields)
    {
        QStringList out;
        for (const QString &f : QString::fromLatin1(fields).split(QLatin1Char(','))) {
            const QVariant v = member.value(f);
            out << (v.isNull() ? QStringLiteral("-")
                    : v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                                      : QString::number(v.toDouble()));
        }
        return out.join(QLatin1Char(' '));
    }
    db::DataSet member;
};

// An inactive package is listed for a member who already has it: "Old" appears when the parameter
// is 3 and is absent when it is 0. The expected lists also fix the order, with "<NONE>" first and
// the rest by name.
TEST_F(MemberPackages, ThePickListHasTheActivePackagesTheMembersOwnAndNone)
{
    db::DataSet list(conn());
    list.setSelectSql(MemberPackageListSql());
    for (const auto &[own, expected] : std::vector<std::pair<int, QStringList>>{
             {0, {"<NONE>", "Casual", "Junior", "Senior"}}, {3, {"<NONE>", "Casual", "Junior", "Old", "Senior"}}}) {
        list.close();
        list.setParam(QStringLiteral("MemberType"), own);
        list.open();
        QStringList names;
        for (list.first(); !list.eof(); list.next())
            names << list.value(QStringLiteral("DESCRIPTION")).toString();
        EXPECT_EQ(names, expected) << own;
    }
}

TEST_F(MemberPackages, ApplyingAPackageCopiesItsTermsAndTheBalancesAndExpiryFollow)
{
    // This is the package id currently shown, passed by reference. It starts at the member's
    // package 1 and moves to the new id once the terms have been applied.
    int shown = 1;
    dialogs.answer(Button::Yes, "apply the financial details");
    EXPECT_EQ(ChooseMemberPackage(member, package(4), shown), PackageChoiceOutcome::Applied);
    EXPECT_EQ(shown, 4);
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Joining fee null, fee 10, tax 2 and paid 7 kept: balance 12, owing 5; two weeks from today.
    EXPECT_EQ(row("MEMBERTYPEID,JOINING_FEE,FEE,TAX,PAID,FINANCIAL_BALANCE,TOTAL_FINANCIAL_BALANCE,DURATION"),
              QStringLiteral("4 - 10 2 7 12 5 2"));
    EXPECT_EQ(row("LAST_REGISTERED,DUE_DATE,REG_UNTIL_DATE"),
              today + " " + today + " " + QDate::currentDate().addDays(14).toString(QStringLiteral("dd/MM/yyyy")));

    // A start date counts from there; an end date wins over the computed expiry.
    dialogs.answer(Button::Yes);
    // The second choice works on the row the first one left. Package 2 starts on 31/01/2023 and
    // lasts one month, which alone would expire on 03/03/2023, but its end date 31/12/2023 is what
    // gets stored.
    ASSERT_EQ(ChooseMemberPackage(member, package(2), shown), PackageChoiceOutcome::Applied);
    EXPECT_EQ(row("LAST_REGISTERED,REG_UNTIL_DATE,DUE_DATE"), "31/01/2023 31/12/2023 " + today);
    // Both queued answers must have been used, which proves that the second choice asked its
    // question too.
    EXPECT_EQ(dialogs.pending(), 0);
}

// Choices that end without new terms: the same package again, an inactive one, and a "No" to
// either question. The fee fields are compared with their values at the start, and the shown id
// has to stay 1.
TEST_F(MemberPackages, ChoicesThatChangeNoFees)
{
    const QString before = row("JOINING_FEE,FEE,DURATION,FINANCIAL_BALANCE,TOTAL_FINANCIAL_BALANCE");
    struct Case {
        const char *what;
        int package;
        std::optional<Button> answer;
        const char *expectedText;
    } cases[] = {
        {"the package already shown", 1, std::nullopt, ""},
        {"an inactive package", 3, Button::Ok, "cannot be applied as it is now inactive"},
        {"No to applying", 2, Button::No, "apply the financial details"},
        {"No to removing", 0, Button::No, "remove the current member package"},
    };
    // The cases share one edited row without a reset, so a change leaking from one case also fails
    // those after it. An empty answer means that no dialog may appear.
    for (const Case &c : cases) {
        dialogs.clear();
        if (c.answer)
            dialogs.answer(*c.answer, QString::fromLatin1(c.expectedText));
        int shown = 1;
        ChooseMemberPackage(member, package(c.package), shown);
        EXPECT_EQ(shown, 1) << c.what;
        EXPECT_EQ(row("JOINING_FEE,FEE,DURATION,FINANCIAL_BALANCE,TOTAL_FINANCIAL_BALANCE"), before) << c.what;
        EXPECT_EQ(int(dialogs.asked().size()), c.answer ? 1 : 0) << c.what;
    }
}

// Whether the question is asked depends on the shown id, not on the record: in the second pass the
// row still holds package 1, yet with 0 shown the terms are cleared without asking.
TEST_F(MemberPackages, NoneClearsTheTermsAskingOnlyWhenThereWasAPackage)
{
    for (const int shownBefore : {1, 0}) {
        // Cancelling drops the edits of the previous pass, so that both passes start from the
        // stored package 1 with its fees.
        member.cancel();
        member.edit();
        dialogs.clear();
        if (shownBefore > 0)
            dialogs.answer(Button::Yes, "remove the current member package");
        int shown = shownBefore;
        EXPECT_EQ(ChooseMemberPackage(member, package(0), shown), PackageChoiceOutcome::Removed);
        // Unlike applying, removing leaves the shown id as it was; the caller has to update it.
        EXPECT_EQ(shown, shownBefore);
        EXPECT_EQ(int(dialogs.asked().size()), shownBefore > 0 ? 1 : 0);
        // Tax 2 and paid 7 stay.
        EXPECT_EQ(row("MEMBERTYPEID,JOINING_FEE,FEE,DURATION,DUE_DATE,TAX,PAID,FINANCIAL_BALANCE,TOTAL_FINANCIAL_BALANCE"),
                  QStringLiteral("- - - - - 2 7 2 -5"));
    }
}

} // namespace
} // namespace pennant::testing
