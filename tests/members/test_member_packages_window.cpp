// "Member Package Administration" offscreen: the package list and dialog,
// re-applying a changed package to its holders in the same transaction.
#include "MemberFormFixture.h"
#include <OnModal.h>

#include "members/forms/EditMemberTypeForm.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace pennant::testing {
using pennant::test::OnModal;
namespace {

using ui::Button;

// Drives the package list and the package dialog against rows the constructor stores: two current
// packages, a deleted one, and three members holding package 1. A test opens a window on the
// fixture's connection, types and clicks as a user would, then reads the tables back with SQL.
// Answers to questions are queued in dialogs before the click that raises them, and the messages
// shown are compared afterwards. The price test runs its cases on one database, so each case
// starts from the fees the one before it left.
class PackageWindows : public MemberForm {
protected:
    PackageWindows()
    {
        // New packages draw their keys after the ones entered here.
        exec("alter sequence GEN_MEMBERTYPE_ID restart with 100");
        exec("insert into MEMBERTYPE (MEMBERTYPEID, DESCRIPTION, ISACTIVE, JOININGFEE, FEE, DURATION, DURATIONTYPE, "
             "RECSTATUS) values (1, 'Senior', 'T', 10, 100, 1, 'years', 1)");
        // Casual's joining fee of 0 sorts it ahead of Senior's 10, which is what the check on the
        // first grid row relies on.
        exec("insert into MEMBERTYPE (MEMBERTYPEID, DESCRIPTION, ISACTIVE, JOININGFEE, FEE, RECSTATUS) values (2, 'Casual', 'T', 0, 5, 1)");
        exec("insert into MEMBERTYPE (MEMBERTYPEID, DESCRIPTION, ISACTIVE, FEE, RECSTATUS) values (3, 'Gone', 'T', 5, -1)");
        // The holders differ in RECSTATUS: 61 has 0, 62 has 1 and 63 has -1. Their fees start
        // equal to the package's, so a changed fee shows which of them an update reached.
        for (auto [id, status] : {std::pair{61, 0}, std::pair{62, 1}, std::pair{63, -1}}) {
            addMember(id, "Holder", QString::number(id), status, QDate());
            exec("update PLAYRAW set MEMBERTYPEID = 1, FEE = 100, JOINING_FEE = 10 where PLAYER_ID = ?", {id});
        }
    }
    static void setText(QWidget *editor, const QString &text)
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        ASSERT_NE(line, nullptr);
        line->setText(text);
    }
    QStringList holderFees() { return column("select FEE from PLAYRAW where PLAYER_ID between 61 and 63 order by PLAYER_ID"); }
};

TEST_F(PackageWindows, TheListShowsCurrentPackagesAndANewOneAsksNothing)
{
    TEditMemberTypeForm list(conn());
    list.show();
    EXPECT_EQ(list.countLabel()->text(), QStringLiteral("2 member packages"));
    // Sorted by the joining fee.
    EXPECT_EQ(list.grid()->model()->index(0, 1).data().toString(), QStringLiteral("Casual"));
    QStringList preset;
    // The handler must exist before btnAdd is clicked, because it does its work while the dialog
    // is open.
    OnModal<TMemberTypeForm> onDialog([&](TMemberTypeForm &d) {
        db::DataSet &row = d.memberTypeQuery();
        preset << row.value(QStringLiteral("ISACTIVE")).toString() << row.value(QStringLiteral("ISTAXED")).toString()
               << row.value(QStringLiteral("RECSTATUS")).toString();
        // The first OK has to fail on the empty description and leave the dialog open. The second,
        // after the typing, has to close it without a further message.
        d.okButton()->click();  // no description
        preset << (d.isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
        setText(d.editor(QStringLiteral("DESCRIPTION")), QStringLiteral("Junior"));
        setText(d.editor(QStringLiteral("FEE")), QStringLiteral("40"));
        d.okButton()->click();
    });
    list.btnAdd->click();
    EXPECT_EQ(onDialog.count, 1);
    EXPECT_EQ(preset, (QStringList{"T", "T", "1", "open"}));
    EXPECT_EQ(errors(), QStringList{"You must enter a description for the membership type"});
    EXPECT_EQ(list.countLabel()->text(), QStringLiteral("3 member packages"));
    EXPECT_EQ(column("select DESCRIPTION || ' ' || FEE || ISACTIVE || ISTAXED || RECSTATUS from MEMBERTYPE "
                     "where DESCRIPTION = 'Junior'"),
              QStringList{"Junior 40.0000TT1"});
}

TEST_F(PackageWindows, ChangingThePriceOffersToUpdateEveryHolder)
{
    // The order matters: the package fee goes from 100 to 120 although the holders' update is
    // declined, stays 120 when the update to 130 fails, and ends at 140.
    struct Case {
        const char *field, *value;
        Button answer;       // NoButton: no question expected
        bool failSecond;     // the second holder's update fails
        QStringList fees;    // of members 61, 62, 63 afterwards
        const char *packageFee;
    } cases[] = {
        {"DESCRIPTION", "Seniors", Button::NoButton, false, {"100.0000", "100.0000", "100.0000"}, "100.0000"},
        {"FEE", "120", Button::No, false, {"100.0000", "100.0000", "100.0000"}, "120.0000"},
        {"FEE", "130", Button::Yes, true, {"100.0000", "100.0000", "100.0000"}, "120.0000"},
        {"FEE", "140", Button::Yes, false, {"140.0000", "140.0000", "100.0000"}, "140.0000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        dialogs.clear();
        if (c.failSecond) {
            exec(QStringLiteral("create exception TEST_FAILURE 'injected failure'"));
            // The trigger lets member 61's update through and fails on 62. Fees still at 100 for
            // both, and the package still at 120, show that one transaction covers the package and
            // its holders.
            exec(QStringLiteral("create trigger TEST_FAIL_62 for PLAYRAW active before update position 99 as "
                                "begin if (new.PLAYER_ID = 62) then exception TEST_FAILURE; end"));
        }
        // An answer is queued just for the cases that expect the question. The check that none is
        // pending then proves the question was really asked.
        if (c.answer != Button::NoButton)
            dialogs.answer(c.answer, QStringLiteral("Would you like to update the 3 member(s) who currently have this "
                                                    "membership package?"));
        TMemberTypeForm d(conn());
        d.OpenFormWith(1);
        d.show();
        setText(d.editor(QString::fromLatin1(c.field)), QString::fromLatin1(c.value));
        d.okButton()->click();
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(d.isVisible(), c.failSecond);
        EXPECT_EQ(holderFees(), c.fees);
        EXPECT_EQ(column("select FEE from MEMBERTYPE where MEMBERTYPEID = 1"), QStringList{c.packageFee});
        if (c.failSecond) {
            EXPECT_TRUE(errors().join("\n").contains(QStringLiteral("updating membership data")));
            // The dialog keeps what was typed.
            EXPECT_EQ(qobject_cast<QLineEdit *>(d.editor(QStringLiteral("FEE")))->text(), QStringLiteral("130.00"));
            d.cancelButton()->click();
            // Without this drop the last case would fail on member 62 as well.
            exec(QStringLiteral("drop trigger TEST_FAIL_62"));
        } else if (c.answer == Button::Yes) {
            EXPECT_EQ(errors().last(), QStringLiteral("Update complete."));
        }
    }
    // The description from the first case has survived the later price changes and the failed one.
    EXPECT_EQ(column("select DESCRIPTION from MEMBERTYPE where MEMBERTYPEID = 1"), QStringList{"Seniors"});
}

TEST_F(PackageWindows, DeletingRefusesAHeldPackageAndDeletesOnlyOnYes)
{
    TEditMemberTypeForm list(conn());
    list.show();
    auto select = [&](int id) {
        ASSERT_TRUE(list.memberTypeQuery().locate(QStringLiteral("MEMBERTYPEID"), id));
    };
    select(1);
    list.btnDelete->click();
    EXPECT_EQ(errors(), QStringList{"3 member(s) have this package. You must remove the package from these members "
                                    "before deleting it"});
    // Yes must come last, since it removes the row that the other two answers need. Help shows
    // that an answer other than No also leaves the package in place.
    for (Button answer : {Button::Help, Button::No, Button::Yes}) {
        dialogs.answer(answer, QStringLiteral("Are you sure you want to delete Casual and all its associated data?"));
        select(2);
        list.btnDelete->click();
        EXPECT_EQ(count("select count(*) from MEMBERTYPE where MEMBERTYPEID = 2"), answer == Button::Yes ? 0 : 1);
    }
    EXPECT_EQ(count("select count(*) from MEMBERTYPE where MEMBERTYPEID = 1"), 1);
    // Senior is the one current package left, which also tests the singular wording.
    EXPECT_EQ(list.countLabel()->text(), QStringLiteral("1 member package"));
}

} // namespace
} // namespace pennant::testing
