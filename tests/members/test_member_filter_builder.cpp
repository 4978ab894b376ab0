// The member list's own filter builder ("Add/Edit member filters"): the
// condition it makes (values bound, columns checked), the dialog, and the
// filter kept as the list's custom filter on a real database.
#include "MemberFormFixture.h"

#include "core/EPYCException.h"
#include "members/MemberFilterBuilder.h"
#include "members/MemberList.h"
#include "members/forms/EditPlayerForm.h"
#include "members/forms/MemberFilterBuilderForm.h"
#include "members/forms/MemberListSearch.h"
#include "platform/ui/FetchingQueryModel.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace pennant::testing {
namespace {

using members::MemberFieldNo;
using members::TEditPlayerForm;
using members::TFilterColumn;
using members::TFilterCondition;
using members::TFilterOperator;
using members::TMemberFilter;
using Op = TFilterOperator;

// Surname and first name get their numbers by column name. The member id is written as 1, the
// number that becomes p.Player_ID in the conditions below.
const int Surname = MemberFieldNo("SURNAME");
const int FirstName = MemberFieldNo("FIRST_NAME");
const int MemberId = 1;

// Checks the SQL text, the bound values and the readable text made from one filter, then the
// refusals.
TEST(MemberFilterCondition, ValuesAreBoundAndEveryConditionIsChecked)
{
    // This list is also the limit of what a condition may use: SUBURB is a known field but is
    // refused below because it is not listed here.
    const QList<TFilterColumn> columns = {{MemberId, "Member ID"}, {Surname, "Surname"}, {FirstName, "First Name"}};
    TMemberFilter f;
    f.conditions = {{Surname, Op::StartsWith, "o'b"}, {MemberId, Op::Greater, "3"}, {FirstName, Op::EndsWith, "5%"}};
    TBoundSql c = members::MemberFilterCondition(f, columns, "EN");
    // Text is compared in upper case on both sides, and the cast is as long as the bound value.
    // "O'B" has 3 characters. "5%" becomes "%5\%" with its leading wildcard and the escaped
    // percent sign, which makes 4. The number is compared without a cast.
    EXPECT_EQ(c.Text, "(Upper(p.Surname) starting with Cast(:BF1 as Varchar(3)) and p.Player_ID>:BF2 and "
                      "Upper(p.First_Name) like Cast(:BF3 as Varchar(4)) escape '\\')");
    EXPECT_EQ(c.Params.value("BF1").toString(), "O'B") << "the typed text is a parameter, never SQL";
    EXPECT_EQ(c.Params.value("BF2").toLongLong(), 3);
    EXPECT_EQ(c.Params.value("BF3").toString(), "%5\\%") << "a typed % stands for itself";
    f.anyCondition = true;
    EXPECT_TRUE(members::MemberFilterCondition(f, columns, "EN").Text.contains(" or p.Player_ID>:BF2 or "));
    EXPECT_EQ(members::MemberFilterText(f, columns),
              "Surname starts with \"o'b\" or Member ID is greater than \"3\" or First Name ends with \"5%\"");
    // A filter without conditions gives an empty condition and not an error, so it restricts
    // nothing.
    EXPECT_TRUE(members::MemberFilterCondition({}, columns, "EN").isEmpty());

    const struct {
        TFilterCondition condition;
        const char *refusal;
    } refused[] = {
        {{MemberFieldNo("SUBURB"), Op::Equal, "Town"}, "Condition 1: the column is not one of the list's columns."},
        {{MemberId, Op::StartsWith, "1"}, "Condition 1 (Member ID): the column cannot be compared that way."},
        {{MemberId, Op::Equal, "1 or 1=1"}, "Condition 1 (Member ID): \"1 or 1=1\" is not a number."},
        {{Surname, Op::Equal, "  "}, "Condition 1 (Surname): please enter a value."},
    };
    for (const auto &r : refused) {
        // Each condition is tried alone, which is why the messages all speak of condition 1.
        // Reaching the line after the call means that nothing was thrown, and that is reported as
        // a failure.
        try {
            (void)members::MemberFilterCondition(TMemberFilter{false, {r.condition}}, columns, "EN");
            ADD_FAILURE() << r.refusal;
        } catch (const EPYCException &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(r.refusal));
        }
    }
}

// Takes a filter into the dialog, changes it as a user would and reads it back.
TEST(MemberFilterBuilderForm, ShowsTheFilterAndGivesBackWhatWasChosen)
{
    members::TMemberFilterBuilderForm form;
    const QList<TFilterColumn> columns = {{MemberId, "Member ID"}, {Surname, "Surname"}};
    form.OpenFilter(columns, TMemberFilter{true, {{Surname, Op::Contains, "ob"}}});
    ASSERT_EQ(form.rows().size(), 1);
    EXPECT_TRUE(form.AnyCondition->isChecked());
    EXPECT_EQ(form.rows()[0].column->currentText(), "Surname");
    EXPECT_EQ(form.rows()[0].op->currentText(), "contains");
    form.btnAddCondition->click();
    ASSERT_EQ(form.rows().size(), 2);
    // A number column offers comparisons, not text matching; a blank test takes no value.
    form.rows()[1].column->setCurrentIndex(0);
    QStringList ops;
    for (int i = 0; i < form.rows()[1].op->count(); ++i)
        ops << form.rows()[1].op->itemText(i);
    EXPECT_FALSE(ops.contains("starts with"));
    // The operator is found by its stored enum value, since its position in the list depends on
    // the column's type.
    form.rows()[1].op->setCurrentIndex(form.rows()[1].op->findData(int(Op::IsBlank)));
    EXPECT_FALSE(form.rows()[1].value->isEnabled());
    form.AllConditions->setChecked(true);
    EXPECT_EQ(form.GetFilter(), (TMemberFilter{false, {{Surname, Op::Contains, "ob"}, {MemberId, Op::IsBlank, ""}}}));
    // Removal goes by row position. Row 0 is the surname condition, so the blank test on the
    // member id is what remains.
    form.RemoveCondition(0);
    EXPECT_EQ(form.GetFilter(), (TMemberFilter{false, {{MemberId, Op::IsBlank, ""}}}));
}

// Puts six members into club 4, with ids 1 to 6 in the order of the surnames and first names F1 to
// F6. Both the surnames and the digits are used by the filters below.
class MemberFilterBuilderList : public MemberFormTest {
protected:
    MemberFilterBuilderList()
    {
        const char *surnames[] = {"O'Brien", "Smith", "Jones", "Obst", "Old", "Zed"};
        for (int i = 1; i <= 6; ++i)
            exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS, CLUB_ID) values (?, ?, ?, 1, 4)",
                 {i, QString::fromUtf8(surnames[i - 1]), QStringLiteral("F%1").arg(i)});
    }
    // Collects the member ids now in the list. The model fetches rows on demand, so each row is
    // fetched before it is read, and sorting makes the result independent of the list's own order.
    static QList<int> ids(TEditPlayerForm &form)
    {
        QList<int> out;
        for (int r = 0; r < form.model()->totalRows(); ++r) {
            form.model()->fetchUpTo(r);
            out << form.model()->value(r, "PLAYER_ID").toInt();
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

// One form is used throughout, so each step starts from the filter that the previous step left in
// force.
TEST_F(MemberFilterBuilderList, TheBuiltFilterIsTheListsCustomFilterUntilRemoved)
{
    TEditPlayerForm form(conn(), false);
    form.show();
    ASSERT_EQ(ids(form).size(), 6);
    ASSERT_NE(form.menuAction("Add/Edit member filters"), nullptr);
    const QList<TFilterColumn> columns = form.searches().FilterColumns();
    const auto listed = [&](int no) {
        return std::any_of(columns.begin(), columns.end(), [no](const TFilterColumn &c) { return c.fieldNo == no; });
    };
    // The filters below use these two columns, and a column that the list does not offer would be
    // refused.
    ASSERT_TRUE(listed(Surname) && listed(FirstName));
    TMemberFilter chosen{true, {{Surname, Op::StartsWith, "o"}, {Surname, Op::Equal, "zed"}}};
    TMemberFilter offered;
    int asked = 0;
    // Replaces the dialog: it notes the filter it was offered, hands back the chosen one and
    // returns true for OK. It captures by reference, so changing chosen between clicks changes the
    // next answer.
    form.editMemberFilters = [&](const QList<TFilterColumn> &, TMemberFilter &f) {
        ++asked;
        offered = f;
        f = chosen;
        return true;
    };
    form.searches().EditMemberFiltersClick();
    // O'Brien, Obst and Old start with "o", and Zed equals "zed" when case is ignored, which gives
    // ids 1, 4, 5 and 6.
    EXPECT_EQ(ids(form), (QList<int>{1, 4, 5, 6}));
    EXPECT_FALSE(form.filters().CustomWhere.isEmpty());
    EXPECT_EQ(form.filters().FieldFilterText, "Surname starts with \"o\" or Surname equals \"zed\"");
    // Edited again it starts from the filter in force and replaces it (not one on top of the other).
    chosen = {false, {{Surname, Op::StartsWith, "o"}, {FirstName, Op::EndsWith, "5"}}};
    form.searches().EditMemberFiltersClick();
    EXPECT_EQ(offered, (TMemberFilter{true, {{Surname, Op::StartsWith, "o"}, {Surname, Op::Equal, "zed"}}}));
    // Both conditions must now hold, and among the surnames in "o" just Old has the first name F5.
    EXPECT_EQ(ids(form), (QList<int>{5}));
    // A value is data, never SQL.
    chosen = {false, {{Surname, Op::Equal, "x' or 1=1 or p.Surname='"}}};
    form.searches().EditMemberFiltersClick();
    // The whole text is compared as one surname, and no member has it.
    EXPECT_TRUE(ids(form).isEmpty());
    EXPECT_FALSE(Globals().CurrentMemberWhere.Text.contains("1=1"));
    // A refused condition is shown and leaves the list as it was.
    chosen = {false, {{Surname, Op::Equal, "Smith"}, {MemberFieldNo("RECSTATUS"), Op::Equal, "1"}}};
    dialogs.clear();
    form.searches().EditMemberFiltersClick();
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked()[0].text.contains("Condition 2: the column is not one of the list's columns."))
        << dialogs.asked()[0].text.toStdString();
    EXPECT_TRUE(ids(form).isEmpty());
    // "Remove Filter" drops it; the builder then starts empty.
    form.searches().RemoveFilterClick();
    EXPECT_EQ(ids(form).size(), 6);
    // An empty filter accepted with OK is no filter at all, so all six members stay listed.
    chosen = {};
    form.searches().EditMemberFiltersClick();
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(ids(form).size(), 6);
    // Five clicks gave five openings, so the refused filter did not bring the builder up again by
    // itself.
    EXPECT_EQ(asked, 5);
}

} // namespace
} // namespace pennant::testing
