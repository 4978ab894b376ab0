/*
 * Checks how FieldBindings joins the editors in a window to the columns of a DataSet, against a
 * real table named CASES. The fixture opens the data sets and supplies field definitions; a test
 * builds a FieldBindings over them, finds editors by field name and sets them as a user would. On
 * the way in, moving the cursor or changing the data set's state refreshes the editors. On the way
 * out the order is edit, submit, post, commit: submit carries the editors' contents to the row and
 * returns an empty string, or the words of a refusal, after which the test cancels.
 */
#include "FormTestSupport.h"

#include "platform/db/DataSet.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/FieldBindings.h"
#include "core/SharedLookups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

using namespace pennant;
using namespace pennant::ui;
using pennant::test::exec;
using pennant::test::scalar;

namespace {

// A stored value as a test reads it back: <NULL>, dates yyyy-mm-dd, date-times with hh:mm.
QString asText(const QVariant &v)
{
    // Asked first, so that a NULL and an empty string stay apart: toString() would give empty text
    // for both.
    if (!v.isValid() || v.isNull())
        return "<NULL>";
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString("yyyy-MM-dd");
    // Seconds are dropped, so two times within the same minute read as equal.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString("yyyy-MM-dd hh:mm");
    // Fifteen significant digits hide the noise of binary fractions: a stored 0.1 + 0.2 reads as
    // 0.3, not 0.30000000000000004.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// Rows 1 to 3 of CASES have distinct roles in the tests: row 1 is filled in, row 2 is NULL in the
// columns read from it, and row 3 holds special values such as the date 1899-12-30.
class FieldBindingsTest : public test::FormDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, since the data sets below are built on conn().
        FormDatabaseTest::SetUp();
        sports = std::make_unique<db::DataSet>(conn());
        // Opened here because everyKind() hands this set to the SPORT lookup. Its ID and NAME
        // columns serve as stored key and shown text.
        sports->setSelectSql("select ID, NAME from SPORTS where ID < 5 order by ID");
        sports->open();
        cases = std::make_unique<db::DataSet>(conn());
        cases->setSelectSql("select * from CASES order by ID");
        // Names the table a post writes to and the key column that finds the row; the select alone
        // does not say it.
        cases->setUpdateTable("CASES", {"ID"});
        cases->open();
        window = std::make_unique<QWidget>();
    }
    // Order matters: ReadOnlyRulesFollowTheStateOfTheDataSet reaches NAME as index 1. Fields given
    // without a kind take their behaviour from the column, which is how AMOUNT comes to refuse
    // 'abc' though nothing here calls it a number.
    QList<FieldDef> everyKind() const
    {
        // The values after the kind are the lookup, the decimals and the read-only rule. ID passes
        // -1 decimals merely to reach the rule, while RATE asks for 3, so 0.25 is shown as 0.250.
        return {
            {"ID", "Number", FieldKind::Auto, {}, -1, ReadOnlyRule::EditableOnInsert},
            {"NAME", "Name"},
            {"FLAG", "Active", FieldKind::Check},
            {"BORN", "Born", FieldKind::Date},
            {"AMOUNT", "Amount"},
            {"COUNTS", "Counts"},
            {"RATE", "Rate", FieldKind::Number, {}, 3},
            {"STAMP", "Stamp day", FieldKind::Date},
            {"SPORT", "Sport", FieldKind::Lookup, Lookup::fromDataSet(*sports, "ID", "NAME")},
            {"SEX", "Gender", FieldKind::Lookup, Lookup::fromPairs({{"M", "Men"}, {"W", "Women"}})},
            {"NOTE", "Notes"},
        };
    }
    // Members are destroyed in reverse order: the window first, then cases, then sports. A
    // FieldBindings is a local of its test and so is gone before any of them.
    std::unique_ptr<db::DataSet> sports;
    std::unique_ptr<db::DataSet> cases;
    std::unique_ptr<QWidget> window;
};

// One edit of one field in one row, with the outcome expected. Either stored or problem is set and
// the other is nullptr; the loop branches on problem.
struct WriteCase
{
    int id;
    const char *field;
    // Leave submits without touching the editor, which shows that merely opening a row for edit
    // changes nothing. ChooseNone sets index -1, the state of a combo box with no choice.
    enum Action { Leave, Type, Tick, Untick, Choose, ChooseNone } action;
    const char *input;
    const char *stored;    // read back after post; nullptr when the submit is refused
    // Looked for as a part of the message, so a fragment such as "is not a date" is enough.
    const char *problem;   // the words of the refusal
};

// Runs each case through the whole cycle of edit, submit, post and commit, and reads the result
// back with a separate query rather than from the data set. Cases share one FieldBindings and one
// table, so each has to leave its row as it found it.
TEST_F(FieldBindingsTest, EveryKindWritesWhatWasTypedAndKeepsWhatWasNot)
{
    using A = WriteCase;
    // STAMP shows the date being carried separately from the time: the editor shows 01/03/2024,
    // 02/03/2024 is typed, and the row ends as 2024-03-02 14:30. Row 3's BORN is the opposite
    // trap: its editor is empty, yet an untouched empty editor must not be taken for an emptied
    // one and write NULL.
    const WriteCase writes[] = {
        {1, "NAME", A::Leave, "", "Eagles", nullptr},
        {2, "NAME", A::Leave, "", "<NULL>", nullptr},            // NULL stays NULL
        {1, "NAME", A::Type, "", "<NULL>", nullptr},             // an emptied editor writes NULL
        {1, "NAME", A::Type, "Kestrels", "Kestrels", nullptr},
        {2, "AMOUNT", A::Leave, "", "<NULL>", nullptr},
        {1, "AMOUNT", A::Type, "", "<NULL>", nullptr},
        {1, "AMOUNT", A::Type, "0.125", "0.13", nullptr},        // the column's decimals, half away from zero
        {1, "AMOUNT", A::Type, "abc", nullptr, "Amount: 'abc' is not a number."},
        {1, "COUNTS", A::Type, "12", "12", nullptr},
        {1, "COUNTS", A::Type, "1.5", nullptr, "Counts: '1.5' is not a whole number."},
        {1, "RATE", A::Type, "0.1234", "0.123", nullptr},        // the decimals given
        {1, "BORN", A::Type, "15/08/2023", "2023-08-15", nullptr},
        {1, "BORN", A::Type, "5/8/2023", "2023-08-05", nullptr},
        {1, "BORN", A::Type, "", "<NULL>", nullptr},             // an emptied date writes NULL
        {1, "BORN", A::Type, "31/02/2023", nullptr, "Born: '31/02/2023' is not a date (dd/mm/yyyy)."},
        {1, "BORN", A::Type, "2023-08-15", nullptr, "is not a date"},
        {2, "BORN", A::Leave, "", "<NULL>", nullptr},
        {3, "BORN", A::Leave, "", "1899-12-30", nullptr},        // shown empty, kept as it was
        {1, "STAMP", A::Type, "02/03/2024", "2024-03-02 14:30", nullptr},  // a date keeps its time of day
        {1, "FLAG", A::Untick, "", "F", nullptr},
        {2, "FLAG", A::Leave, "", "<NULL>", nullptr},
        {2, "FLAG", A::Tick, "", "T", nullptr},
        {3, "FLAG", A::Leave, "", "F", nullptr},
        {1, "SPORT", A::Choose, "Baseball", "2", nullptr},
        {2, "SPORT", A::Leave, "", "<NULL>", nullptr},
        {1, "SPORT", A::ChooseNone, "", "<NULL>", nullptr},
        {1, "SEX", A::Choose, "Men", "M", nullptr},
        {2, "SEX", A::Leave, "", "<NULL>", nullptr},
        {1, "NOTE", A::Type, "Line 1\nLine 2", "Line 1\nLine 2", nullptr},
    };
    FieldBindings fields(*cases, everyKind(), window.get());
    for (const WriteCase &w : writes) {
        SCOPED_TRACE(QStringLiteral("ID %1 %2 '%3'").arg(w.id).arg(w.field, w.input).toStdString());
        // Read from the database before the edit; it serves both to prove that a refusal changed
        // nothing and to restore the row afterwards.
        const QVariant before = scalar(conn(), QStringLiteral("select %1 from CASES where ID = ?").arg(w.field), {w.id});
        // The cursor has to stand on the row before edit(), as the editors and the later post work
        // on the current row.
        ASSERT_TRUE(cases->locate("ID", w.id));
        cases->edit();
        QWidget *e = fields.editor(w.field);
        ASSERT_NE(e, nullptr);
        const QString input = QString::fromUtf8(w.input);
        switch (w.action) {
        case A::Leave: break;
        // Type fits line edits and plain text edits; a field with another sort of editor needs one
        // of the other actions.
        case A::Type:
            if (auto *l = qobject_cast<QLineEdit *>(e))
                l->setText(input);
            else
                qobject_cast<QPlainTextEdit *>(e)->setPlainText(input);
            break;
        case A::Tick: qobject_cast<QCheckBox *>(e)->setChecked(true); break;
        case A::Untick: qobject_cast<QCheckBox *>(e)->setChecked(false); break;
        case A::Choose: {
            auto *c = qobject_cast<QComboBox *>(e);
            // findText() gives -1 for an unknown text, and setting that index would silently turn
            // the case into ChooseNone.
            ASSERT_GE(c->findText(input), 0);
            c->setCurrentIndex(c->findText(input));
            break;
        }
        case A::ChooseNone: qobject_cast<QComboBox *>(e)->setCurrentIndex(-1); break;
        }
        const QString problem = fields.submit();
        if (w.problem) {
            EXPECT_TRUE(problem.contains(QString::fromUtf8(w.problem))) << problem.toStdString();
            // A refused submit leaves the data set in edit state; cancel ends that before the next
            // case moves the cursor.
            cases->cancel();
            EXPECT_EQ(asText(scalar(conn(), QStringLiteral("select %1 from CASES where ID = ?").arg(w.field), {w.id})),
                      asText(before));
            continue;
        }
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        cases->post();
        cases->transaction().commit();
        EXPECT_EQ(asText(scalar(conn(), QStringLiteral("select %1 from CASES where ID = ?").arg(w.field), {w.id})),
                  QString::fromUtf8(w.stored));
        // Put the row back for the next case.
        exec(conn(), QStringLiteral("update CASES set %1 = ? where ID = ?").arg(w.field), {before, w.id});
        // The restoring update went past the data set, which still holds the posted value until it
        // reads its rows again.
        cases->refresh();
    }
}

// A whole-number field over a floating-point column: a fraction typed is
// refused, never rounded; one stored so is shown and kept as it is (what
// reads it decides what to do with it); a whole number typed is stored.
TEST_F(FieldBindingsTest, AWholeNumberFieldOfAFloatingColumnRefusesATypedFraction)
{
    FieldDef rate("RATE", "Rate", FieldKind::Number);
    // Set by hand, because RATE's column accepts fractions and would not ask for whole numbers by
    // itself.
    rate.wholeNumber = true;
    FieldBindings fields(*cases, {rate}, window.get());
    auto *editor = qobject_cast<QLineEdit *>(fields.editor("RATE"));
    ASSERT_NE(editor, nullptr);
    // The two halves are there to catch rounding: 2.5 could pass as 2 or 3, and 0.5 as 0 or 1. An
    // empty text is no fraction and writes NULL.
    const struct
    {
        const char *typed;   // nullptr: left as shown
        const char *stored;  // nullptr: refused
    } typed[] = {{nullptr, "0.25"}, {"2.5", nullptr}, {"0.5", nullptr}, {"3", "3"}, {"", "<NULL>"}};
    for (const auto &t : typed) {
        SCOPED_TRACE(t.typed ? t.typed : "left");
        // Each round starts from the same fraction, whatever the previous one stored. The refresh
        // then brings it into the editor, where the whole-number rule does not hide it.
        exec(conn(), "update CASES set RATE = 0.25 where ID = 1");
        cases->refresh();
        ASSERT_TRUE(cases->locate("ID", 1));
        EXPECT_EQ(editor->text(), QLocale().toString(0.25));
        cases->edit();
        if (t.typed)
            editor->setText(QString::fromLatin1(t.typed));
        const QString problem = fields.submit();
        if (!t.stored) {
            EXPECT_EQ(problem, QStringLiteral("Rate: '%1' is not a whole number.").arg(t.typed));
            cases->cancel();
            EXPECT_EQ(asText(scalar(conn(), "select RATE from CASES where ID = 1")), "0.25");
            continue;
        }
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        cases->post();
        cases->transaction().commit();
        EXPECT_EQ(asText(scalar(conn(), "select RATE from CASES where ID = 1")), QString::fromLatin1(t.stored));
    }
}

// Follows the cursor through browsing, appending, cancelling and an emptied table, with no call on
// the bindings to refresh: the editors have to react to the data set.
TEST_F(FieldBindingsTest, EditorsShowTheCurrentRowAndFollowIt)
{
    // Set before append(), which is when the defaults are wanted. ID 10 lies apart from the
    // existing rows, so the editor's "10" can come from nowhere else.
    cases->onNewRecord = [](db::DataSet &ds) {
        ds.setValue("ID", 10);
        ds.setValue("FLAG", "T");
    };
    FieldBindings fields(*cases, everyKind(), window.get());
    auto text = [&](const char *f) { return qobject_cast<QLineEdit *>(fields.editor(f))->text(); };
    auto *flag = qobject_cast<QCheckBox *>(fields.editor("FLAG"));
    auto *sport = qobject_cast<QComboBox *>(fields.editor("SPORT"));
    // Asked for in lower case on purpose: editors are found whatever the case of the field name.
    auto *sex = qobject_cast<QComboBox *>(fields.editor("sex"));

    EXPECT_EQ(text("NAME"), "Eagles");
    EXPECT_EQ(text("BORN"), "01/03/2024");
    EXPECT_EQ(text("AMOUNT"), "1234.50");
    EXPECT_EQ(text("RATE"), "0.250");
    EXPECT_EQ(text("STAMP"), "01/03/2024");
    EXPECT_TRUE(flag->isChecked());
    EXPECT_EQ(flag->text(), "Active");  // a check box carries its caption
    EXPECT_EQ(sport->currentText(), "Football");
    EXPECT_EQ(sex->currentText(), "Women");
    EXPECT_EQ(qobject_cast<QLineEdit *>(fields.editor("NAME"))->maxLength(), 10);  // the column's length
    EXPECT_EQ(fields.label("NAME")->text(), "Name");
    EXPECT_EQ(fields.label("NAME")->buddy(), fields.editor("NAME"));

    // Row 2 is mostly NULL, so nothing of row 1 may linger: text is emptied, the box unticked and
    // the combo box put at -1.
    cases->next();
    EXPECT_EQ(text("NAME"), "");
    EXPECT_FALSE(flag->isChecked());
    EXPECT_EQ(sport->currentIndex(), -1);
    EXPECT_EQ(text("AMOUNT"), "");

    // A new row: its defaults show; Cancel goes back to the row before.
    cases->append();
    EXPECT_EQ(text("ID"), "10");
    EXPECT_TRUE(flag->isChecked());
    EXPECT_EQ(text("NAME"), "");
    // The cursor stood on row 2 before append(), yet cancel lands on row 3, which is why the next
    // lines expect "3" and Hawks.
    cases->cancel();
    EXPECT_EQ(text("ID"), "3");
    EXPECT_EQ(text("NAME"), "Hawks");

    // A text typed then thrown away.
    cases->edit();
    qobject_cast<QLineEdit *>(fields.editor("NAME"))->setText("Typed");
    cases->cancel();
    EXPECT_EQ(text("NAME"), "Hawks");

    // Every editor carries the mark of its field.
    EXPECT_TRUE(isBoundTo(fields.editor("AMOUNT"), fields.model(), "amount"));
    EXPECT_FALSE(isBoundTo(fields.editor("AMOUNT"), fields.model(), "NAME"));

    // No rows: nothing shown.
    exec(conn(), "delete from CASES");
    cases->refresh();
    EXPECT_EQ(text("NAME"), "");
    EXPECT_FALSE(flag->isChecked());
}

// Three states are gone through in turn: browsing, where the fields tried are closed; editing,
// where the key stays closed; and a new row, where the key opens.
TEST_F(FieldBindingsTest, ReadOnlyRulesFollowTheStateOfTheDataSet)
{
    bool locked = false;
    QList<FieldDef> def = everyKind();
    // Captures the flag by reference, so the test can change the rule's answer after the bindings
    // are built.
    def[1].readOnlyWhen = [&](const db::DataSet &) { return locked; };  // NAME
    FieldBindings fields(*cases, def, window.get());
    auto readOnly = [&](const char *f) {
        QWidget *e = fields.editor(f);
        // A line edit is closed by its read-only flag and stays enabled; the other editors here
        // are closed by being disabled.
        if (auto *l = qobject_cast<QLineEdit *>(e))
            return l->isReadOnly();
        return !e->isEnabled();
    };
    const char *all[] = {"ID", "NAME", "FLAG", "BORN", "SPORT"};
    for (const char *f : all)
        EXPECT_TRUE(readOnly(f)) << f << " while browsing";

    cases->edit();
    EXPECT_TRUE(readOnly("ID"));   // a key: only while new
    EXPECT_FALSE(readOnly("NAME"));
    EXPECT_FALSE(readOnly("FLAG"));
    EXPECT_FALSE(readOnly("SPORT"));
    // ID comes first among the fields but is closed now, so success means a later field was found.
    EXPECT_TRUE(fields.focusFirstEditable());
    cases->cancel();

    cases->append();
    EXPECT_FALSE(readOnly("ID"));
    locked = true;
    // Setting locked alone tells the bindings nothing; the change of a value, here of another
    // field, is what makes them ask.
    cases->setValue("ID", 5);   // rules are asked again when a value changes
    EXPECT_TRUE(readOnly("NAME"));
    cases->cancel();
}

// The shown text comes from the French name where there is one and from the base name otherwise,
// while COUNTS keeps the code itself.
TEST_F(FieldBindingsTest, LookupsShowTheInterfaceLanguage)
{
    // Done before the lookup set is opened, so that its rows already hold the French name.
    exec(conn(), "update CODES set NAME_FR = 'Sénior' where CODETYPE = -21 and CODEID = 1");
    db::DataSet levels(conn());
    levels.setSelectSql(BuildCodeLookupSQL(-21, true, "FR"));
    levels.open();
    exec(conn(), "update CASES set COUNTS = 1 where ID = 1");
    cases->refresh();
    FieldBindings fields(*cases, {{"COUNTS", "Competition Level", FieldKind::Lookup,
                                   Lookup::fromDataSet(levels, "CODEID", "DISPLAYNAME")}},
                         window.get());
    auto *combo = qobject_cast<QComboBox *>(fields.editor("COUNTS"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Sénior"));
    EXPECT_GE(combo->findText("Overall"), 0);  // no French name: the base name

    // The lookup's empty row clears the field.
    cases->edit();
    // The empty row has to end as NULL in the column, not as a zero or a code of its own.
    combo->setCurrentIndex(combo->findText(""));
    ASSERT_TRUE(fields.submit().isEmpty());
    cases->post();
    cases->transaction().commit();
    EXPECT_TRUE(scalar(conn(), "select COUNTS from CASES where ID = 1").isNull());
}

} // namespace
