/*
 * Builds the search line of the member list and turns typed text, dates, clicked cells, tags,
 * selected members and filter row cells into conditions on the list. Typed text waits for a timer,
 * then either moves to a matching row (Locate) or narrows the list (Filter). A command that
 * narrows the list changes one or more parts of list_.filters_, calls ComposeMemberFilter and
 * hands MemberListWhere to RefreshMemberList, usually inside runListCommand. Filter row cells
 * either hide rows already in the grid or, in grid mode, become part of the where line, with the
 * earlier filters kept for restoring. The widgets live in the form but are created by buildPanel,
 * so it has to run before the searches.
 */
#include "members/forms/MemberListSearch.h"

#include "core/GlobalState.h"
#include "core/Language.h"
#include "core/Terminology.h"
#include "members/MemberBulkActions.h"
#include "members/MemberList.h"
#include "members/MemberListReads.h"
#include "members/forms/EditPlayerForm.h"
#include "members/forms/MemberListGrid.h"
#include "platform/db/Statements.h"
#include "platform/db/UpperCase.h"
#include "platform/ui/FetchingQueryModel.h"
#include "platform/ui/FilterHeader.h"
#include "platform/ui/FrozenColumns.h"
#include "platform/ui/RowCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

namespace pennant::members {

namespace {

// What an untouched date box holds until the search fills it.
const QDate DesignDate(2001, 1, 1);

} // namespace

// The form is the QObject parent, so Qt deletes this object along with the form that list_ refers
// to.
TMemberListSearch::TMemberListSearch(TEditPlayerForm &list) : QObject(&list), list_(list)
{
    // Starting a running QTimer restarts it, so with one shot of 1000 ms the search runs one
    // second after the last change of the text, not once per key.
    typing_.setSingleShot(true);
    typing_.setInterval(1000);
    connect(&typing_, &QTimer::timeout, this, &TMemberListSearch::typingTimeout);
}

// Creates the widgets as children of the form, which owns them, and connects them to the searches.
// The date lambda reads SearchTypeBox, which is created a few lines later; this works because the
// lambda runs only when a date changes, and the boxes get their first date before the connection
// exists.
void TMemberListSearch::buildPanel()
{
    list_.SearchPrompt = new QLabel(QStringLiteral("Search"), &list_);
    list_.SearchEdit = new QLineEdit(&list_);
    list_.SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    list_.SearchEdit->setMinimumWidth(160);
    list_.SearchEdit->installEventFilter(&list_);
    connect(list_.SearchEdit, &QLineEdit::textChanged, this, [this] { typing_.start(); });
    list_.StartDate = new QDateEdit(DesignDate, &list_);
    list_.EndDate = new QDateEdit(DesignDate, &list_);
    // The date boxes stay hidden until applyDateDefaults finds a date field chosen for searching.
    for (QDateEdit *d : {list_.StartDate, list_.EndDate}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        d->setVisible(false);
    }
    // In Locate mode a new start date searches at once, without the typing delay. In Filter mode
    // it is only remembered, and a choice from the date menu applies it.
    connect(list_.StartDate, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        startDate_ = d;
        if (list_.SearchTypeBox->currentIndex() == 0)
            ApplyLocateSearch();
    });
    connect(list_.EndDate, &QDateEdit::dateChanged, this, [this](const QDate &d) { endDate_ = d; });
    list_.SearchTypeBox = new QComboBox(&list_);
    list_.SearchTypeBox->addItems({QStringLiteral("Locate"), QStringLiteral("Filter")});
    list_.SearchTypeBox->setToolTip(QStringLiteral("A Locate search moves to the typed value, a Filter search shows only "
                                             "the matching rows"));
    // QComboBox emits activated only for a choice by the user, so setting the index from code
    // doesn't come back here.
    connect(list_.SearchTypeBox, &QComboBox::activated, this, [this](int index) { SearchTypeChanged(index == 1); });
    list_.OperatorButton = new QToolButton(&list_);
    list_.OperatorButton->setText(QStringLiteral("..."));
    list_.OperatorButton->setToolTip(QStringLiteral("How the search text is compared"));
    list_.OperatorButton->setPopupMode(QToolButton::InstantPopup);
    list_.TextMenu = new QMenu(&list_);
    list_.NumberMenu = new QMenu(&list_);
    list_.DateMenu = new QMenu(&list_);
    // Fills a menu with entries of which one is ticked at a time, each carrying its operator
    // number as data. With runAlways, choosing the operator already in use searches again; without
    // it the search runs only on a change. The text menu passes false, the number menu true.
    auto radioMenu = [this](QMenu *menu, const QList<std::pair<QString, int>> &entries, bool runAlways) {
        auto *group = new QActionGroup(menu);
        for (const auto &[caption, op] : entries) {
            QAction *a = menu->addAction(caption);
            a->setCheckable(true);
            a->setData(op);
            group->addAction(a);
            const int o = op;
            connect(a, &QAction::triggered, this, [this, o, runAlways] {
                // Read before SetSearchOperator overwrites the operator; afterwards the comparison
                // could no longer tell a change from a repeat.
                const bool was = searchOperator_ == o;
                SetSearchOperator(o);
                if (runAlways || !was)
                    list_.runListCommand([this] {
                        if (list_.SearchTypeBox->currentIndex() == 1)
                            ApplyFilterSearch();
                        else
                            ApplyLocateSearch();
                    });
            });
        }
        // UpdateSearchPrompt takes the operator from the ticked entry, so each menu starts with
        // one: "Starts with.." for text, "Is equal to" for numbers. Ticking from code doesn't emit
        // triggered, so no search starts here.
        group->actions().first()->setChecked(true);
    };
    radioMenu(list_.TextMenu, {{QStringLiteral("Starts with.."), StartsWith}, {QStringLiteral("Contains.."), Contains},
                         {QStringLiteral("Ends with.."), EndsWith}, {QStringLiteral("Is equal to.."), EqualTo}},
              false);
    radioMenu(list_.NumberMenu, {{QStringLiteral("Is equal to"), EqualTo}, {QStringLiteral("Is greater than"), GreaterThan},
                           {QStringLiteral("Is less than"), LessThan}, {QStringLiteral("Is not equal to"), NotEqualTo},
                           {QStringLiteral("Is Between"), Between}, {QStringLiteral("Is in the list"), InTheList}},
              true);
    // The object name keeps the fixed caption, because the visible text is rewritten with the
    // current dates whenever the menu opens. Changing a name here means changing the comparisons
    // in the aboutToShow handler as well.
    auto dateEntry = [this](const QString &name, DateSearch kind) {
        QAction *a = list_.DateMenu->addAction(name);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, kind] { DateSearchChosen(kind); });
        return a;
    };
    dateEntry(QStringLiteral("On this date"), DateSearch::On);
    dateEntry(QStringLiteral("After this date"), DateSearch::After);
    dateEntry(QStringLiteral("Before this date"), DateSearch::Before);
    list_.DateMenu->addSeparator();
    dateEntry(QStringLiteral("Birthday on this Date"), DateSearch::Birthday);
    list_.DateMenu->addSeparator();
    dateEntry(QStringLiteral("Between these dates"), DateSearch::Between);
    dateEntry(QStringLiteral("Outside these dates"), DateSearch::Outside);
    list_.DateMenu->addSeparator();
    list_.DateMenu->addAction(QStringLiteral("Remove Filter"), this, &TMemberListSearch::DateSearchRemoved);
    // Rewrites the captions from the remembered dates just before the menu appears, for example
    // "After this date (05/03/2024)". Separators and "Remove Filter" have no object name, so they
    // match no branch and keep their text.
    connect(list_.DateMenu, &QMenu::aboutToShow, this, [this] {
        const QString s = startDate_.toString(QStringLiteral("dd/MM/yyyy")), e = endDate_.toString(QStringLiteral("dd/MM/yyyy"));
        for (QAction *a : list_.DateMenu->actions()) {
            const QString n = a->objectName();
            if (n == QLatin1String("On this date") || n == QLatin1String("After this date") ||
                n == QLatin1String("Before this date"))
                a->setText(n + QStringLiteral(" (") + s + QLatin1Char(')'));
            else if (n == QLatin1String("Birthday on this Date")) {
                a->setText(QStringLiteral("Birthday this date (") + startDate_.toString(QStringLiteral("d-MMM")) + QLatin1Char(')'));
                // The birthday entry is offered for field 11 only; for other date fields it is
                // hidden.
                a->setVisible(list_.SearchFieldNo == 11);
            } else if (n == QLatin1String("Between these dates"))
                a->setText(QStringLiteral("Between %1 and %2").arg(s, e));
            else if (n == QLatin1String("Outside these dates"))
                a->setText(QStringLiteral("Not Between %1 and %2").arg(s, e));
        }
    });
    list_.OperatorButton->setMenu(list_.TextMenu);
}

void TMemberListSearch::ResetOperator()
{
    searchOperator_ = StartsWith;
}

// ------------------------------------------------------------------ searches

void TMemberListSearch::UpdateSearchPrompt()
{
    // Fits the edit box, operator menu and prompt to the chosen field and search type. Date fields
    // hide the text box, since the date boxes take its place.
    const bool filter = list_.SearchTypeBox->currentIndex() == 1;
    const int no = list_.SearchFieldNo;
    const bool date = IsDateField(no);
    list_.SearchPrompt->setVisible(true);
    list_.SearchEdit->setVisible(!date);
    // Fields 1, 5, 6 and 7 get the text menu along with text and memo fields, whatever their own
    // type. What is neither a date nor one of these gets the number menu.
    QMenu *menu = date ? list_.DateMenu
                       : (IsTextField(no) || MemberListField(no).type == MF::Memo || no == 1 || no == 5 || no == 6 || no == 7)
                             ? list_.TextMenu
                             : list_.NumberMenu;
    list_.OperatorButton->setMenu(menu);
    list_.OperatorButton->setVisible(filter);
    // The two menus keep separate ticks, so the operator has to follow the menu. Going from a text
    // field searched with "Contains.." to a number field picks up the number menu's own tick, such
    // as "Is equal to". Date entries have no tick and leave the operator alone.
    if (menu != list_.DateMenu)
        for (QAction *a : menu->actions())
            if (a->isChecked())
                searchOperator_ = a->data().toInt();
    const QString caption = list_.grid_->searchFieldCaption();
    if (!filter || date) {
        list_.SearchPrompt->setText(QStringLiteral("Search by ") + caption + QLatin1Char(':'));
        return;
    }
    // The position in the array is the operator number, so the words must stay in step with the
    // operator constants. Position 0 is a filler: the clamp below keeps the index within 1 to 9.
    // Operator 2 on a field captioned Town gives "Town contains:".
    static const char *const words[] = {"",          "starts with",     "contains",        "ends with",
                                        "is equal to", "is less than",  "is greater than", "is not equal to",
                                        "is between", "is in the list"};
    list_.SearchPrompt->setText(caption + QLatin1Char(' ') + QLatin1String(words[std::clamp(searchOperator_, 1, 9)]) + QLatin1Char(':'));
}

// Ticks the matching entry before calling UpdateSearchPrompt, which reads the operator back from
// the tick; in the other order the old tick would overwrite op. Only the menu on the button is
// touched, because an operator such as EqualTo appears in both menus and the other one has to keep
// its tick.
void TMemberListSearch::SetSearchOperator(int op)
{
    searchOperator_ = op;
    for (QMenu *m : {list_.TextMenu, list_.NumberMenu})
        for (QAction *a : m->actions())
            if (a->data().toInt() == op && m == list_.OperatorButton->menu())
                a->setChecked(true);
    UpdateSearchPrompt();
}

// Shows the date boxes a date field needs and gives untouched ones a useful date. The start box
// appears for date fields, the end box only if the search is a filter or the caller asks for both.
void TMemberListSearch::applyDateDefaults(bool bothForDates)
{
    const bool date = IsDateField(list_.SearchFieldNo);
    const bool filter = list_.SearchTypeBox->currentIndex() == 1;
    list_.StartDate->setVisible(date);
    list_.EndDate->setVisible(date && (bothForDates || filter));
    auto fill = [this](QDateEdit *edit) {
        // A box is filled only while it is visible and still holds DesignDate, so a date chosen
        // earlier survives a change of field or search type. Qt counts a widget as invisible while
        // its window is hidden, so nothing is filled before the form is shown.
        if (!edit->isVisible() || edit->date() != DesignDate)
            return;
        // Today is the fallback. The date in the current row is preferred if the list has members
        // and the cell holds a valid date other than 30 December 1899.
        QDate d = QDate::currentDate();
        const QModelIndex i = list_.Grid->currentIndex();
        if (list_.MemberCount > 0 && i.isValid()) {
            const QVariant v = list_.grid_->rowValue(i.row(), QString::fromUtf8(MemberListField(list_.SearchFieldNo).name));
            const QDate value = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
            if (value.isValid() && value != QDate(1899, 12, 30))
                d = value;
        }
        // Without the blocker, setDate would emit dateChanged and start a Locate search in the
        // middle of setting up the boxes.
        const QSignalBlocker block(edit);
        edit->setDate(d);
    };
    fill(list_.StartDate);
    fill(list_.EndDate);
    // The blocked signals would have updated these two fields, so they are copied by hand.
    startDate_ = list_.StartDate->date();
    endDate_ = list_.EndDate->date();
}

// Sets the box itself too, so a caller other than the box can switch the search type. If a search
// or field filter is in force, both are dropped and the list is reloaded; the date boxes and
// prompt are adjusted here only when there was nothing to drop.
void TMemberListSearch::SearchTypeChanged(bool filter)
{
    const QSignalBlocker block(list_.SearchTypeBox);
    list_.SearchTypeBox->setCurrentIndex(filter ? 1 : 0);
    if (!list_.SearchEdit->text().isEmpty())
        list_.SearchEdit->selectAll();
    if (!list_.filters_.SearchWhere.isEmpty() || !list_.filters_.FieldFilterWhere.isEmpty()) {
        list_.runListCommand([this] {
            list_.filters_.SearchWhere.clear();
            list_.filters_.FieldFilterWhere.clear();
            list_.ComposeMemberFilter();
            list_.RefreshMemberList(list_.filters_.MemberListWhere, true);
        });
        return;
    }
    applyDateDefaults(false);
    UpdateSearchPrompt();
}

// Runs the search for the typed text, whether the timer fired or applyPendingSearch called early.
// Stopping the timer matters in the second case, as it would otherwise fire again later.
void TMemberListSearch::typingTimeout()
{
    typing_.stop();
    const QString text = list_.SearchEdit->text();
    const bool filter = list_.SearchTypeBox->currentIndex() == 1;
    // The same text isn't searched twice in a row. An empty text counts only in Filter mode, where
    // it has to reach ApplyFilterSearch after a text that was not empty; Locate has nothing to
    // look for.
    if ((!text.isEmpty() || filter) && text != lastSearchText_) {
        list_.runListCommand([this, filter] {
            if (filter)
                ApplyFilterSearch();
            else
                ApplyLocateSearch();
        });
        lastSearchText_ = text;
    } else if (text.isEmpty() && !filter) {
        // Forgetting the last text lets the same one be located again: "smi", then an empty box,
        // then "smi" searches twice.
        lastSearchText_.clear();
    }
}

void TMemberListSearch::ApplyFilterSearch()
{
    // The condition is worked out on a copy. When the function returns false, the filters stay as
    // they are and the list isn't reloaded. The members:: prefix is needed, since inside the class
    // the plain name means this method.
    TBoundSql w = list_.filters_.SearchWhere;
    if (!members::ApplyFilterSearch(list_.SearchFieldNo, list_.SearchEdit->text(), searchOperator_, InterfaceLanguageCode(), w))
        return;
    list_.filters_.SearchWhere = w;
    list_.ComposeMemberFilter();
    list_.RefreshMemberList(list_.filters_.MemberListWhere, false);
}

// Moves to the first row from the top that matches, without changing any filter. The comparison
// depends on the field type, not on the chosen operator: same day for dates, beginning of the text
// for text fields, equality for numbers. Other fields are not searched, and without a match the
// selection stays where it was.
void TMemberListSearch::ApplyLocateSearch()
{
    const int no = list_.SearchFieldNo;
    const QString field = QString::fromUtf8(MemberListField(no).name);
    const QString text = list_.SearchEdit->text();
    std::function<bool(const QVariant &)> match;
    if (IsDateField(no)) {
        match = [this](const QVariant &v) {
            const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
            return d == startDate_;
        };
    } else if (IsTextField(no)) {
        // Both sides are put in upper case, so "smi" finds "Smith". The typed text is converted
        // once and kept in the lambda rather than again for each row.
        match = [upper = db::upperCase(text)](const QVariant &v) { return db::upperCase(v.toString()).startsWith(upper); };
    } else if (IsNumberField(no)) {
        // Only whole numbers are accepted: "12" is searched, while "12a" or "12.5" ends the search
        // with nothing moved.
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (!ok)
            return;
        // A null converts to 0, so without the null check a search for 0 would stop at an empty
        // cell.
        match = [n](const QVariant &v) { return !v.isNull() && v.toDouble() == double(n); };
    } else {
        return;
    }
    // The model loads its rows on demand, so the row is asked for before the count is checked. The
    // loop ends when the model still has no such row after that, which means that a search without
    // a match walks the list to its end.
    for (int row = 0;; ++row) {
        list_.Model->fetchUpTo(row);
        if (row >= list_.Model->rowCount())
            return;
        if (match(list_.grid_->rowValue(row, field))) {
            list_.Grid->clearSelection();
            list_.grid_->selectRow(row);
            list_.Grid->scrollTo(list_.Grid->currentIndex());
            return;
        }
    }
}

// Takes both dates from the boxes when the command runs and replaces SearchWhere. Text searches
// use the same part, so a date search and a text search take each other's place instead of adding
// up.
void TMemberListSearch::DateSearchChosen(DateSearch kind)
{
    list_.runListCommand([this, kind] {
        startDate_ = list_.StartDate->date();
        endDate_ = list_.EndDate->date();
        list_.filters_.SearchWhere = DateSearchCondition(kind, list_.SearchFieldNo, startDate_, endDate_, InterfaceLanguageCode());
        list_.ComposeMemberFilter();
        list_.RefreshMemberList(list_.filters_.MemberListWhere, false);
    });
}

// Clears the search condition only; view, tag, field and custom filters remain.
void TMemberListSearch::DateSearchRemoved()
{
    list_.runListCommand([this] {
        list_.filters_.SearchWhere.clear();
        list_.ComposeMemberFilter();
        list_.RefreshMemberList(list_.filters_.MemberListWhere, true);
    });
}

// Runs a typed search that is still waiting for its delay. With no timer running it does nothing.
void TMemberListSearch::applyPendingSearch()
{
    if (typing_.isActive())
        typingTimeout();
}

// ------------------------------------------------------------------ filters

void TMemberListSearch::FilterByClick()
{
    // Filters by the content of the clicked cell. Without a clicked field or a current row there
    // is nothing to filter by.
    const QModelIndex current = list_.Grid->currentIndex();
    if (list_.ClickedFieldIndex < 0 || !current.isValid())
        return;
    // The clicked index counts from 0 and field numbers from 1, so index 4 is field 5. Number and
    // row are fixed before the command starts.
    const int no = list_.ClickedFieldIndex + 1;
    const int row = current.row();
    list_.runListCommand([this, no, row] {
        list_.InvertView->setChecked(false);
        // The condition gets a function that reads the row by field name instead of a single
        // value, so it can use other fields of the same row too.
        const TCellFilter f = CellFilterCondition(
            no, [this, row](const QString &name) { return list_.grid_->rowValue(row, name); }, list_.seasonView_, InterfaceLanguageCode(), QDate::currentDate());
        // The description uses the value as the grid displays it, for instance "Town = Leeds".
        AddFieldFilter(list_.filters_, f, list_.grid_->fieldCaption(no) + QStringLiteral(" = ") + list_.grid_->displayValue(row, no));
        list_.ComposeMemberFilter();
        list_.RefreshMemberList(list_.filters_.MemberListWhere, list_.filters_.SearchWhere.isEmpty());
    });
}

// Works like FilterByClick, but the caller supplies the comparison and the description shows the
// cell's value in brackets.
void TMemberListSearch::FilterByDateClick(const QString &op)
{
    const QModelIndex current = list_.Grid->currentIndex();
    if (list_.ClickedFieldIndex < 0 || !current.isValid())
        return;
    const int no = list_.ClickedFieldIndex + 1;
    const int row = current.row();
    list_.runListCommand([this, no, row, op] {
        // The field name is read when the command runs, so ClickedFieldName must still belong to
        // the field number taken above.
        const QVariant value = list_.grid_->rowValue(row, list_.ClickedFieldName);
        TCellFilter f;
        f.where = DateCellCondition(no, op, value, InterfaceLanguageCode());
        list_.InvertView->setChecked(false);
        AddFieldFilter(list_.filters_, f, list_.grid_->fieldCaption(no) + QStringLiteral(" (") + list_.grid_->displayValue(row, no) + QLatin1Char(')'));
        list_.ComposeMemberFilter();
        list_.RefreshMemberList(list_.filters_.MemberListWhere, list_.filters_.SearchWhere.isEmpty());
    });
}

// Lets the user pick tags and replaces the tag condition with one for the picked tags. The other
// filters stay and combine with it.
void TMemberListSearch::TagFilterAddClick()
{
    QString description = QStringLiteral("Please select the tag(s) to filter by");
    const QVariant keys = list_.pickFromList(
        TagFilterPickSql(InterfaceLanguageCode()), QStringLiteral("2"), QStringLiteral("Tag ID\nTag Name\nAbbreviation"), description, true);
    // The picked keys come back as one text with a key per line. An empty answer or a first line
    // of "0" leaves the filters as they were.
    const QStringList lines = keys.toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.first() == QLatin1String("0"))
        return;
    list_.runListCommand([this, lines] {
        QVariantList ids;
        QStringList names;
        // The names are read in one read-only transaction. A line that isn't a number adds neither
        // an ID nor a name, which keeps the two lists in step.
        db::readOnly(list_.conn_, [&](db::Transaction &tr) {
            for (const QString &line : lines) {
                bool ok = false;
                const int id = line.trimmed().toInt(&ok);
                if (!ok)
                    continue;
                ids << id;
                names << TagName(tr, id);
            }
        });
        list_.filters_.TagFilterText = QStringLiteral("Filtering by ") + names.join(QLatin1Char(','));
        list_.filters_.TagFilterActive = true;
        list_.filters_.TagWhere = TagFilterWhere(ids);
        list_.ComposeMemberFilter();
        list_.RefreshMemberList(list_.filters_.MemberListWhere, true);
    });
}

// The flag, the text and the condition describe the same filter, so they are reset together.
void TMemberListSearch::TagFilterRemoveClick()
{
    list_.runListCommand([this] {
        list_.filters_.TagFilterActive = false;
        list_.filters_.TagFilterText.clear();
        list_.filters_.TagWhere.clear();
        list_.ComposeMemberFilter();
        list_.RefreshMemberList(list_.filters_.MemberListWhere, true);
    });
}

// Replaces the filters with a condition naming the selected members. The order counts: the parts
// are cleared and composed first, the IDs are collected while the old rows are still loaded, and
// MemberListWhere is set only after ComposeMemberFilter has run.
void TMemberListSearch::FilterBySelectedClick()
{
    list_.runListCommand([this] {
        list_.filters_.FieldFilterWhere.clear();
        list_.filters_.ViewWhere.clear();
        list_.filters_.ViewKind = 0;
        list_.filters_.SearchWhere.clear();
        list_.filters_.TagWhere.clear();
        list_.filters_.CustomWhere.clear();
        list_.ComposeMemberFilter();
        list_.CollectSelectedMemberIDs();
        clearGridFilter();
        TBoundSql w;
        QStringList names;
        // Each ID becomes a bound value, and bind returns the name to write in its place. Two
        // selected members therefore put two names, separated by a comma, inside the brackets.
        for (const QString &id : list_.SelectedMemberIDs)
            names << w.bind(QStringLiteral("SEL"), id.toInt());
        w.Text = QStringLiteral("where p.Player_ID in (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
        // The condition goes straight into MemberListWhere and its global copy. None of the parts
        // cleared above records it.
        list_.filters_.MemberListWhere = w;
        Globals().MemberListWhere = w;
        list_.filters_.FieldFilterText = QStringLiteral("Filtering by the %1 selected member(s)").arg(list_.SelectedMemberIDs.size());
        list_.RefreshMemberList(list_.filters_.MemberListWhere, true);
    });
}

// Removes the filter row, the field filters and the custom clause, but leaves search, view and tag
// conditions in force.
void TMemberListSearch::RemoveFilterClick()
{
    list_.runListCommand([this] {
        clearGridFilter();
        list_.filters_.FieldFilterWhere.clear();
        list_.filters_.FieldFilterText.clear();
        list_.filters_.CustomWhere.clear();
        list_.ComposeMemberFilter();
        list_.RefreshMemberList(list_.filters_.MemberListWhere, list_.filters_.SearchWhere.isEmpty());
    });
}

void TMemberListSearch::ShowEditFilterClick()
{
    // The editor shows the where line in force with its values written out.
    const QString where = GridFilterWhere(true).literalText() + QLatin1Char(' ');
    // An answer without a value means the editor was left without accepting, which changes
    // nothing. That differs from an accepted empty text, which goes on as an empty custom clause.
    const std::optional<QString> edited = list_.editFilter(list_.MemberSelectList + QLatin1Char(' ') + Globals().MemberListJoins.Text, where);
    if (!edited)
        return;
    list_.runListCommand([this, edited] {
        list_.filters_.CustomWhere = TBoundSql(edited->trimmed());
        // The edited clause holds the filter row's condition already.
        clearGridFilter();
        // The text being edited started from the complete where line, so view and tag conditions
        // were already in it. Left in their own parts, they would apply a second time and override
        // what the user deleted.
        list_.ResetViewAndTagFilters();
        list_.filters_.MemberListWhere = list_.filters_.CustomWhere;
        list_.filters_.FieldFilterText = QStringLiteral("Custom User Filter");
        list_.ComposeMemberFilter();
        list_.RefreshMemberList(list_.filters_.MemberListWhere, true);
    });
}

// Offers the columns the user can see: a known member field with a caption, not hidden in the
// grid. They come in the order of the model.
QList<TFilterColumn> TMemberListSearch::FilterColumns() const
{
    QList<TFilterColumn> columns;
    for (int c = 0; c < list_.Model->columnCount(); ++c) {
        const int no = MemberFieldNo(list_.Model->field(c).name);
        const QString caption = list_.Model->headerData(c, Qt::Horizontal).toString();
        if (no > 0 && no <= MemberGridFieldCount && !caption.isEmpty() && !list_.Grid->isColumnHidden(c))
            columns << TFilterColumn{no, caption};
    }
    return columns;
}

// Opens the filter builder and applies its result. If the builder's previous filter is still in
// force, it opens with that filter for changing; otherwise it starts empty.
void TMemberListSearch::EditMemberFiltersClick()
{
    const QList<TFilterColumn> columns = FilterColumns();
    // The builder's filter is still the one in force unless another took its place.
    const bool inForce = !builtWhere_.isEmpty() && list_.filters_.CustomWhere == builtWhere_;
    TMemberFilter filter = inForce ? builtFilter_ : TMemberFilter{};
    if (!list_.editMemberFilters(columns, filter))
        return;
    list_.runListCommand([this, filter, columns, inForce] {
        // A changed filter is built on the same base as before, so it replaces the old condition
        // instead of joining it. With base A and an earlier condition B, a change to C gives "A
        // and C", not "A and B and C".
        const TBoundSql base = inForce ? builderBase_ : GridFilterWhere(true);
        const TBoundSql condition = MemberFilterCondition(filter, columns, InterfaceLanguageCode());
        if (condition.isEmpty()) {
            list_.filters_.CustomWhere.clear();
            list_.filters_.FieldFilterText.clear();
        } else {
            TBoundSql w = base;
            w.append(condition, w.isEmpty() ? QStringLiteral("where ") : QStringLiteral(" and "));
            // The filter row is cleared only now, since GridFilterWhere may have read its cells
            // for the base. The view and tag conditions in that base are the reason their own
            // parts are reset next.
            clearGridFilter();
            list_.filters_.CustomWhere = w;
            list_.ResetViewAndTagFilters();
            list_.filters_.FieldFilterText = MemberFilterText(filter, columns);
        }
        list_.ComposeMemberFilter();
        list_.RefreshMemberList(list_.filters_.MemberListWhere, true);
        // Stored last, so an exception while refreshing leaves the previous record untouched.
        // builtWhere_ copies the clause as it stands after composing, which is what the next call
        // compares with.
        builtFilter_ = filter;
        builderBase_ = base;
        builtWhere_ = list_.filters_.CustomWhere;
    });
}

// Collects the filter row cells that hold text and belong to a member field. Unlike FilterColumns
// it doesn't leave out hidden columns, so text in one of those still filters.
QList<TGridFilterCell> TMemberListSearch::GridFilterCells() const
{
    QList<TGridFilterCell> cells;
    for (int c = 0; c < list_.Model->columnCount(); ++c) {
        const QString text = list_.Header->filterText(c);
        const int no = MemberFieldNo(list_.Model->field(c).name);
        if (!text.isEmpty() && no > 0)
            cells << TGridFilterCell{no, text};
    }
    return cells;
}

void TMemberListSearch::applyGridFilterRows()
{
    // In grid mode the rows come on demand and the grid filters none itself.
    const QList<TGridFilterCell> cells = list_.GridModeActive ? QList<TGridFilterCell>() : GridFilterCells();
    // Runs parallel to cells: columns[k] is the model column for cells[k], looked up once rather
    // than for each row.
    QList<int> columns;
    for (const TGridFilterCell &cell : cells)
        columns << list_.Model->columnOf(QString::fromUtf8(MemberListField(cell.fieldNo).name));
    for (int r = 0; r < list_.Model->rowCount(); ++r) {
        // A row has to match all the cells, and the first one that fails ends the test. With no
        // cells each row passes, which shows hidden rows again.
        bool pass = true;
        for (int k = 0; k < cells.size() && pass; ++k)
            pass = GridFilterCellMatches(cells[k], list_.Model->value(r, columns[k]));
        list_.Grid->setRowHidden(r, !pass);
    }
    // The frozen columns show the same rows.
    if (list_.Frozen)
        list_.Frozen->followRows();
    // The current row is one the grid shows: Enter and Edit open the member
    // seen as current, and the commands act on the members seen as selected.
    const QModelIndex current = list_.Grid->currentIndex();
    // If the current row was hidden, the first shown row takes its place. When no row is shown,
    // firstShownRow returns a negative number and the current row isn't moved.
    if (!current.isValid() || list_.Grid->isRowHidden(current.row())) {
        if (const int first = list_.grid_->firstShownRow(); first >= 0) {
            list_.Grid->clearSelection();
            list_.grid_->selectRow(first);
        }
    }
    ui::KeepSelectionShown(list_.Grid);
    list_.rowCommands_->update();
}

// Empties the filter row together with the state saved by GridFilterChanged. If that state stayed
// behind, the next change in the row would still work from the old base or bring back the old
// filters. The list isn't reloaded here; callers refresh it afterwards.
void TMemberListSearch::clearGridFilter()
{
    list_.Header->clearFilters();
    beforeGridFilter_.reset();
    gridFilterBase_.clear();
}

// Returns the where line in force, on request with the filter row's condition added.
TBoundSql TMemberListSearch::GridFilterWhere(bool withGridFilter) const
{
    TBoundSql w = Globals().CurrentMemberWhere;
    // The cells are added only while they merely hide rows in the grid. Once beforeGridFilter_ is
    // set, their condition is part of the where line already and would appear twice.
    if (withGridFilter && !list_.GridModeActive && !beforeGridFilter_) {
        const TBoundSql c = GridFilterCondition(GridFilterCells(), InterfaceLanguageCode());
        if (!c.isEmpty())
            w.append(c, w.isEmpty() ? QStringLiteral("where ") : QStringLiteral(" and "));
    }
    return w;
}

// Applies a change in the filter row in one of two ways. Normally the grid hides the rows that
// don't match, without a reload. In grid mode, where not all rows need be loaded, the cells go
// into the where line instead, and this continues until the cells are empty, even if grid mode has
// ended meanwhile.
void TMemberListSearch::GridFilterChanged()
{
    if (!list_.GridModeActive && !beforeGridFilter_) {
        // The grid filters the rows it holds.
        applyGridFilterRows();
        list_.updateCounts();
        return;
    }
    // Copies for the catch block, so a failed command leaves the saved state as it was before the
    // change.
    const std::optional<TMemberFilterState> before = beforeGridFilter_;
    const TBoundSql base = gridFilterBase_;
    list_.runListCommand([this, before, base] {
        try {
            // Saved only on the first change. Later changes start from the same base, so typing
            // "Sm" and then "Smi" leaves a condition for "Smi" alone instead of stacking both.
            if (!beforeGridFilter_) {
                beforeGridFilter_ = list_.filters_;
                gridFilterBase_ = Globals().CurrentMemberWhere;
            }
            const TBoundSql c = GridFilterCondition(GridFilterCells(), InterfaceLanguageCode());
            if (c.isEmpty()) {
                // No cell filters any more: the filters as they were before.
                list_.filters_ = *beforeGridFilter_;
                beforeGridFilter_.reset();
                gridFilterBase_.clear();
                // The view in the restored filters has to show in the box again. Signals are
                // blocked so that setting it isn't taken for a new choice of view.
                if (list_.filters_.ViewKind > 0) {
                    const QSignalBlocker block(list_.ViewBox);
                    list_.ViewBox->setCurrentIndex(list_.ViewBox->findData(list_.filters_.ViewKind));
                }
            } else {
                TBoundSql w = gridFilterBase_;
                w.append(c, w.isEmpty() ? QStringLiteral("where ") : QStringLiteral(" and "));
                list_.filters_.CustomWhere = w;
                // The base was the complete where line, view and tag conditions included, so their
                // own parts are reset to avoid applying them twice. They come back with the saved
                // filters once the cells are empty.
                list_.ResetViewAndTagFilters();
            }
            list_.ComposeMemberFilter();
            list_.RefreshMemberList(list_.filters_.MemberListWhere, true);
        } catch (...) {
            beforeGridFilter_ = before;
            gridFilterBase_ = base;
            throw;
        }
    });
}

} // namespace pennant::members
