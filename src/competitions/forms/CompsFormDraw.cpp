/*
 * Puts the generate and undo buttons and the two date lists on a competition form's tabs and runs
 * the commands behind them. A date command checks the user's write right, makes its change through
 * a helper function, and then reopens the list, because the datasets are read-only and show a
 * change only after a new query. The chosen round-date group is kept in form_.RoundDateGroupNo,
 * which the query and the round-date commands both read. Refresh has to follow a change of the
 * form's configuration: it settles the group first and opens the matching list last.
 */
#include "competitions/forms/CompsFormDraw.h"
#include "competitions/forms/AutofillForm.h"
#include "competitions/forms/CompsFormKnockout.h"
#include "core/Rights.h"
#include "platform/ui/WeekdayLookup.h"
#include "core/ErrorBox.h"

#include "competitions/FixtureGeneration.h"
#include "competitions/forms/ResultTemplateForms.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/GlobalState.h>
#include <core/SqlHelpers.h>
#include <core/UserRights.h>
#include <fixtures/DrawDriver.h>
#include <fixtures/GameTexts.h>
#include <fixtures/FixtureOuterWindows.h>
#include <fixtures/RoundDates.h>
#include <fixtures/forms/DateDialogs.h>
#include <fixtures/forms/FixtureWizardForm.h>
#include <fixtures/forms/Pickers.h>
#include <ladders/StatsModule.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::competitions {

namespace {

// Copies the entry into the dialog and copies the answers back only after OK, so a cancelled
// dialog leaves the caller's entry as it was and returns false.
bool showRoundDateForm(TRoundDateEntry &entry)
{
    TRoundDateForm dialog;
    dialog.setWindowTitle(entry.caption);
    // The range is set before the value because a spin box cuts a value to the range it has at
    // that moment. With the default upper limit of 99, round 120 would become 99. A limit of 0 or
    // less in the entry means none is given, and 999 is used.
    dialog.RoundNumber->setRange(1, entry.maxRound > 0 ? entry.maxRound : 999);
    dialog.RoundNumber->setValue(entry.round);
    dialog.GamesToPlay->setRange(0, entry.maxGames > 0 ? entry.maxGames : 999);
    dialog.GamesToPlay->setValue(entry.games);
    // An entry without a valid date leaves the calendar on the day it selected itself.
    if (entry.date.isValid())
        dialog.Calendar->setSelectedDate(entry.date);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    entry.round = dialog.RoundNumber->value();
    entry.date = dialog.Calendar->selectedDate();
    entry.games = dialog.GamesToPlay->value();
    return true;
}

} // namespace

// The form is the QObject parent, so this object is deleted with it. The datasets take the
// parameter conn rather than conn_, since they are declared before conn_, which is not yet bound
// when they are built. The two dialog members are plain callables that can be replaced after
// construction.
TCompDrawTabs::TCompDrawTabs(TCompsForm &form, db::Connection &conn)
    : QObject(&form), RoundDates(conn), ExceptionDates(conn), form_(form), conn_(conn)
{
    roundDateDialog = showRoundDateForm;
    // PickDate takes its starting date as text with the day first: 5 March 2024 is passed as
    // 05/03/2024. An invalid date becomes an empty string.
    pickExceptionDate = [](const QDate &date) {
        return PickDate(date.toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("Select Exception Date"));
    };
    RoundDates.setSelectSql(RoundDatesSql());
    RoundDates.setUpdateMode(db::UpdateMode::ReadOnly);
    ExceptionDates.setSelectSql(ExceptionDatesSql());
    ExceptionDates.setUpdateMode(db::UpdateMode::ReadOnly);
    buildButtons();
    buildDates();
}

TCompDrawTabs::~TCompDrawTabs() = default;

// A null or non-numeric field comes back as 0, so tests such as "> 0" treat a missing number like
// none.
int TCompDrawTabs::compInt(const QString &field) const
{
    return form_.compData().value(field).toInt();
}

// Decides between two sets of round-date commands, shows or hides the extra day columns, and rules
// out creating round dates from the fixture.
bool TCompDrawTabs::cricket() const
{
    return compInt(QStringLiteral("SPORT_ID")) == 7;
}

// STARTED is a text flag. Spaces around it are ignored and anything but a capital T, including
// null, counts as not drawn.
bool TCompDrawTabs::drawn() const
{
    return form_.compData().value(QStringLiteral("STARTED")).toString().trimmed() == QLatin1String("T");
}

// Falls back to today when the competition has no start date, so adding and autofilling round
// dates begin from a valid day.
QDate TCompDrawTabs::startDate() const
{
    const QDate d = form_.compData().value(QStringLiteral("START_DATE")).toDate();
    return d.isValid() ? d : QDate::currentDate();
}

// Both undo buttons share one slot. The two generate buttons differ: the one on the Knockout tab
// first asks about unplaced competitors and then joins the common path.
void TCompDrawTabs::buildButtons()
{
    auto row = [](QVBoxLayout *layout) {
        auto *r = new QHBoxLayout;
        layout->addLayout(r);
        return r;
    };
    QHBoxLayout *teams = row(form_.tabLayout(TCompsForm::TeamsTab));
    GenerateButton = new QPushButton(QStringLiteral("Generate Fixture"));
    UndoButton = new QPushButton(QStringLiteral("Undo Fixture"));
    teams->addWidget(GenerateButton);
    teams->addWidget(UndoButton);
    teams->addStretch();
    QHBoxLayout *knockout = row(form_.tabLayout(TCompsForm::KnockoutTab));
    KnockoutGenerateButton = new QPushButton(QStringLiteral("Generate Fixture"));
    KnockoutUndoButton = new QPushButton(QStringLiteral("Undo Fixture"));
    knockout->addWidget(KnockoutGenerateButton);
    knockout->addWidget(KnockoutUndoButton);
    knockout->addStretch();
    connect(GenerateButton, &QPushButton::clicked, this, &TCompDrawTabs::SpeedButtonFixtureClick);
    connect(UndoButton, &QPushButton::clicked, this, &TCompDrawTabs::SpeedButtonUndoFixtureClick);
    connect(KnockoutGenerateButton, &QPushButton::clicked, this, &TCompDrawTabs::KnockoutGenerateClick);
    connect(KnockoutUndoButton, &QPushButton::clicked, this, &TCompDrawTabs::SpeedButtonUndoFixtureClick);
    // Without a "Scoring Template" box that has a layout, ScoringTemplateButton stays null, so
    // other code must test it before use.
    if (QGroupBox *box = form_.box(QStringLiteral("Scoring Template")); box && box->layout()) {
        ScoringTemplateButton = new QPushButton(QStringLiteral("Add/Edit Scoring Template"));
        box->layout()->addWidget(ScoringTemplateButton);
        connect(ScoringTemplateButton, &QPushButton::clicked, this, &TCompDrawTabs::EditScoringTemplateClick);
    }
}

void TCompDrawTabs::EditScoringTemplateClick()
{
    TEditResultsTemplate designer(conn_, &form_);
    designer.TemplateID = compInt(QStringLiteral("RESULT_TYPE_NUMBER"));
    if (designer.exec() != QDialog::Accepted)
        return;
    // The templates are reloaded before the number is stored, so a template just made in the
    // designer is already known when the competition starts to point to it.
    form_.refreshTemplates();
    db::DataSet &comp = form_.compData();
    // A record that is only being browsed has to enter edit state before a field is set. One
    // already being edited or inserted is left in its state. The new number is not posted here; it
    // waits in the record until the form saves it.
    if (comp.state() == db::DataSetState::Browse && !comp.isEmpty())
        comp.edit();
    comp.setValue(QStringLiteral("RESULT_TYPE_NUMBER"), designer.TemplateID);
}

void TCompDrawTabs::buildDates()
{
    QVBoxLayout *layout = form_.tabLayout(TCompsForm::FixtureDetailsTab);
    // Makes a read-only grid with single row selection, so the current index stands for one record
    // and a double-click is free for the edit command. The model is a child of the view and is
    // deleted with it.
    auto grid = [](db::DataSet &ds, const QList<ui::FieldDef> &fields) {
        auto *view = new QTableView;
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->setModel(new ui::DataSetModel(ds, fields, view));
        return view;
    };
    using K = ui::FieldKind;
    RoundDatesBox = new QGroupBox(QStringLiteral("Round Dates"));
    auto *rd = new QVBoxLayout(RoundDatesBox);
    DateGroup = new QComboBox;
    rd->addWidget(DateGroup);
    // The order of these fields matters: showRoundDateColumns hides and renames columns by index,
    // with "Days" as 2, "Round Date" as 3 and "Day 2" to "Day 4" as 5 to 7. A field inserted in
    // between shifts them.
    RoundDatesGrid = grid(RoundDates, {{"ROUNDNO", "Round"},
                                       {"GAMES", "Games"},
                                       {"DAYS", "Days"},
                                       {"ROUNDDATE", "Round Date", K::Date},
                                       {"DAYOFWEEK", "Day of Week", K::Lookup, ui::weekdayLookup()},
                                       {"ROUNDDATE2", "Day 2", K::Date},
                                       {"ROUNDDATE3", "Day 3", K::Date},
                                       {"ROUNDDATE4", "Day 4", K::Date}});
    rd->addWidget(RoundDatesGrid);
    auto *rdButtons = new QHBoxLayout;
    AddRoundDateButton = new QPushButton(QStringLiteral("Add"));
    AddRoundDateButton->setToolTip(QStringLiteral("Add a round date"));
    DeleteRoundDateButton = new QPushButton(QStringLiteral("Delete"));
    DeleteRoundDateButton->setToolTip(QStringLiteral("Delete the current round date"));
    rdButtons->addWidget(AddRoundDateButton);
    rdButtons->addWidget(DeleteRoundDateButton);
    rdButtons->addStretch();
    rd->addLayout(rdButtons);
    // updateMenus finds these actions by position: edit 0, delete 1, autofill 2, create from
    // fixture 3. A new action belongs at the end, or the indexes there must change too.
    RoundDatesMenu = new QMenu(RoundDatesGrid);
    RoundDatesMenu->addAction(QStringLiteral("&Edit Round Date"), this, &TCompDrawTabs::EditRoundDateClick);
    RoundDatesMenu->addAction(QStringLiteral("&Delete Round Date"), this, &TCompDrawTabs::DeleteRoundDateClick);
    RoundDatesMenu->addAction(QStringLiteral("&AutoFill Round Dates"), this, &TCompDrawTabs::AutoFillClick);
    RoundDatesMenu->addAction(QStringLiteral("Create Round Dates From Fixture"), this,
                              &TCompDrawTabs::CreateFromFixtureClick);

    ExceptionDatesBox = new QGroupBox(QStringLiteral("Exception Dates"));
    auto *ed = new QVBoxLayout(ExceptionDatesBox);
    ExceptionDatesGrid = grid(ExceptionDates, {{"EXCEPTION_DATE", "Exception Date", K::Date},
                                               {"COMP_ID", "Comp ID"},
                                               {"REASON", "Reason"},
                                               {"DAYOFWEEK", "Day of Week", K::Lookup, ui::weekdayLookup()}});
    ed->addWidget(ExceptionDatesGrid);
    AddExceptionDateButton = new QPushButton(QStringLiteral("Add"));
    AddExceptionDateButton->setToolTip(QStringLiteral("Add an exception date"));
    auto *edButtons = new QHBoxLayout;
    edButtons->addWidget(AddExceptionDateButton);
    edButtons->addStretch();
    ed->addLayout(edButtons);
    ExceptionDatesMenu = new QMenu(ExceptionDatesGrid);
    ExceptionDatesMenu->addAction(QStringLiteral("&Edit Exception Date"), this, &TCompDrawTabs::EditExceptionDateClick);
    ExceptionDatesMenu->addAction(QStringLiteral("&Delete Exception Date"), this,
                                  &TCompDrawTabs::DeleteExceptionDateClick);

    // Before the stretch at the end of the tab.
    const int at = std::max(0, layout->count() - 1);
    // With four items in the tab, the last being the stretch, at is 3: the first box goes in at 3,
    // the second at 4, and the stretch ends up at 5, still pushing everything upwards.
    layout->insertWidget(at, RoundDatesBox);
    layout->insertWidget(at + 1, ExceptionDatesBox);

    // The activated signal comes only from a choice by the user, so Refresh can clear and refill
    // the combo without setting off a reload for each change. The group number is taken from the
    // item's data, not from its caption.
    connect(DateGroup, &QComboBox::activated, this, [this](int i) { ChooseDateGroup(DateGroup->itemData(i).toInt()); });
    connect(AddRoundDateButton, &QPushButton::clicked, this, &TCompDrawTabs::AddRoundDateClick);
    connect(DeleteRoundDateButton, &QPushButton::clicked, this, &TCompDrawTabs::DeleteRoundDateClick);
    connect(AddExceptionDateButton, &QPushButton::clicked, this, &TCompDrawTabs::AddExceptionDateClick);
    connect(RoundDatesGrid, &QTableView::doubleClicked, this, &TCompDrawTabs::EditRoundDateClick);
    connect(ExceptionDatesGrid, &QTableView::doubleClicked, this, &TCompDrawTabs::EditExceptionDateClick);
    // The entries are enabled just before the menu opens, so they match the rows now loaded. The
    // point arrives in viewport coordinates, hence the mapping through the viewport.
    connect(RoundDatesGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        updateMenus();
        RoundDatesMenu->exec(RoundDatesGrid->viewport()->mapToGlobal(at));
    });
    connect(ExceptionDatesGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        updateMenus();
        ExceptionDatesMenu->exec(ExceptionDatesGrid->viewport()->mapToGlobal(at));
    });
    // The cast gives null when the form has no such editor or one of another kind, and then
    // nothing is connected. The typed number is passed on directly, as the record may still hold
    // the old one. Text that is not a number above 0 leaves the template lists alone.
    if (auto *teams = qobject_cast<QLineEdit *>(form_.editor(QStringLiteral("NUM_TEAMS"))))
        connect(teams, &QLineEdit::editingFinished, this, [this, teams] {
            if (const int n = teams->text().toInt(); n > 0)
                OpenTemplateLists(n);
        });
    if (auto *poolStyle = qobject_cast<QComboBox *>(form_.editor(QStringLiteral("POOLFIXTURESTYLE"))))
        connect(poolStyle, &QComboBox::activated, this, [this] { OpenTemplateLists(); });
    if (auto *type = qobject_cast<QComboBox *>(form_.editor(QStringLiteral("USEROUNDDATES"))))
        connect(type, &QComboBox::activated, this,
                [this, type](int i) { ChooseDateType(type->itemData(i).toString() == QLatin1String("T")); });
}

// Depends on the datasets being open and filled, so it is called after each reopening as well as
// before a menu is shown. Autofill stays enabled on an empty list, because it needs no existing
// row.
void TCompDrawTabs::updateMenus()
{
    const bool rows = RoundDates.isOpen() && !RoundDates.isEmpty();
    const QList<QAction *> r = RoundDatesMenu->actions();
    r.at(0)->setEnabled(rows);
    r.at(1)->setEnabled(rows);
    r.at(3)->setEnabled(form_.CompStyle == 1 && !cricket());
    DeleteRoundDateButton->setEnabled(rows);
    const bool exRows = ExceptionDates.isOpen() && !ExceptionDates.isEmpty();
    for (QAction *a : ExceptionDatesMenu->actions())
        a->setEnabled(exRows);
}

void TCompDrawTabs::Refresh()
{
    // Generate and undo.
    const TFixtureButtons b = FixtureButtonStates(conn_, form_.CompID, TCompsForm::ViewStage, TCompsForm::ViewLevel);
    GenerateButton->setEnabled(b.generate);
    UndoButton->setEnabled(b.undo);
    KnockoutGenerateButton->setEnabled(b.generate);
    KnockoutUndoButton->setEnabled(b.undo);
    // The groups whose round dates can be shown.
    // Each item holds its group: the texts are the customer's words.
    const QVariant current = DateGroup->currentData();
    // Clearing the combo also loses its current item, which is why the group was read beforehand.
    DateGroup->clear();
    const auto addGroup = [this](const QString &item) {
        DateGroup->addItem(item, RoundDateGroupForItem(item));
    };
    // Style 2 matches neither branch, so its combo stays empty and is hidden below.
    if (form_.CompStyle == 1) {
        addGroup(QStringLiteral("Normal Season"));
        addGroup(QStringLiteral("Finals"));
    } else if (form_.CompStyle == 3) {
        addGroup(QStringLiteral("Initial Pools"));
        if (compInt(QStringLiteral("INTERMEDIATELEVELS")) > 0)
            addGroup(QStringLiteral("Intermediate Pools"));
        addGroup(QStringLiteral("Final Group"));
    }
    DateGroup->setVisible(form_.CompStyle != 2);
    // The group shown before is kept if it is still offered. When "Intermediate Pools" was chosen
    // and the level count drops to 0, findData returns -1 and the first item is selected instead.
    const int keep = current.isValid() ? DateGroup->findData(current) : -1;
    DateGroup->setCurrentIndex(keep >= 0 ? keep : 0);
    // Style 2 needs its own case: the empty combo would yield 0, the number of the initial pools,
    // where -1 is wanted.
    form_.RoundDateGroupNo = form_.CompStyle == 2 ? -1 : DateGroup->currentData().toInt();
    if (form_.CompStyle == 3 && keep < 0)
        form_.RoundDateGroupNo = 0;
    showRoundDateColumns();
    OpenTemplateLists();
    // This comes last because it opens the date query, which uses the RoundDateGroupNo settled
    // above.
    ChooseDateType(form_.compData().value(QStringLiteral("USEROUNDDATES")).toString().trimmed() == QLatin1String("T"));
}

// The fixture list follows compNo when it is above 0. The finals list does not use compNo and is
// worked out from the stored record.
void TCompDrawTabs::OpenTemplateLists(int compNo)
{
    const db::DataSet &comp = form_.compData();
    const QString pool = comp.value(QStringLiteral("POOLFIXTURESTYLE")).toString().trimmed().toUpper();
    // Only the first letter counts, after trimming and upper-casing: " r1" gives R. A blank field
    // counts as S.
    const QChar poolStyle = pool.isEmpty() ? QLatin1Char('S') : pool.at(0);
    // This number comes from the record. If the user has just typed 12, compNo is 12 and takes its
    // place below.
    const int own = FixtureTemplateCompNo(form_.CompStyle, poolStyle, compInt(QStringLiteral("NUM_TEAMS")),
                                          compInt(QStringLiteral("TEAMSPERGROUP")));
    const QString language = Globals().InterfaceLanguage;
    const int progressing = FinalsProgressing(conn_, form_.CompID);
    form_.setTemplateLists(
        FixtureTemplates(form_.CompStyle, poolStyle, compNo > 0 ? compNo : own, language),
        FinalsTemplates(compInt(QStringLiteral("FINALSCOMPTYPE")), progressing,
                        compInt(QStringLiteral("TEAMSTOPROGRESS")) > 0, language));
}

// Only cricket shows the columns for days 2 to 4, and there the main date column is headed "Day 1"
// to match them. The heading is set in both cases, so switching the sport back restores "Round
// Date".
void TCompDrawTabs::showRoundDateColumns()
{
    const bool c = cricket();
    RoundDatesGrid->setColumnHidden(2, true);  // "Days" shows for no sport
    for (int col : {5, 6, 7})
        RoundDatesGrid->setColumnHidden(col, !c);
    RoundDatesGrid->model()->setHeaderData(3, Qt::Horizontal, c ? QStringLiteral("Day 1") : QStringLiteral("Round Date"));
}

// Exactly one of the two boxes is visible, and only its list is loaded. The other dataset keeps
// whatever state it had.
void TCompDrawTabs::ChooseDateType(bool roundDates)
{
    RoundDatesBox->setVisible(roundDates);
    ExceptionDatesBox->setVisible(!roundDates);
    if (roundDates)
        OpenRoundDates();
    else
        OpenExceptionDates();
}

void TCompDrawTabs::ChooseDateGroup(int groupNo)
{
    form_.RoundDateGroupNo = groupNo;
    OpenRoundDates();
}

// The parameters are set before opening, since the query runs with them, and the menus are updated
// afterwards, since they depend on whether rows came back.
void TCompDrawTabs::OpenRoundDates()
{
    RoundDates.setParam(QStringLiteral("CompID"), form_.CompID);
    RoundDates.setParam(QStringLiteral("GroupNo"), form_.RoundDateGroupNo);
    OpenDataSet(RoundDates);
    updateMenus();
}

void TCompDrawTabs::OpenExceptionDates()
{
    ExceptionDates.setParam(QStringLiteral("CompID"), form_.CompID);
    // The stored start date is passed on even when it is empty, without the fallback to today that
    // startDate() has; ExceptionListStart settles where the list begins.
    ExceptionDates.setParam(QStringLiteral("ExDate"), ExceptionListStart(form_.compData().value(QStringLiteral("START_DATE")).toDate()));
    OpenDataSet(ExceptionDates);
    updateMenus();
}

// Runs in a fixed order: write right, save, generate, optional match picker, reload. Both generate
// buttons end up here.
void TCompDrawTabs::SpeedButtonFixtureClick()
{
    if (!AllowedWrite(raFixtures, wkEdit))
        return;
    // The generator is given only the competition's ID, so edits still waiting on the form are
    // saved first. If they cannot be saved, nothing is generated.
    if (!form_.commitComp(QStringLiteral("updating competition data")))
        return;
    const TCreateFixture generator = [this](int compId, int groupNo, int mode, int competitorType) {
        return DrawWithFixtureWizard(conn_, compId, groupNo, mode, competitorType);
    };
    TGenerateOutcome out;
    // The outcome is declared outside the lambda so it can be read once the command is over. The
    // form's FixtureGenerated flag changes only when the outcome says it should.
    RunCommand([&] { out = GenerateFixture(conn_, form_.CompID, TCompsForm::ViewStage, TCompsForm::ViewLevel, generator); });
    if (out.setGenerated)
        form_.FixtureGenerated = out.generated;
    if (out.openMatchPicker)
        fixtures::OuterWindows().showMatchPicker(fixtures::PickMatchCall(conn_, form_.CompID, true));
    // The record is reread and the form set up again whether or not the command succeeded, so the
    // buttons follow what is stored.
    form_.reopenComp();
    form_.setupForStyle();
}

// Counts the entries in the Knockout tab's list of unplaced competitors, with a missing list
// counting as none. Answering No ends the command; otherwise it goes on to the same generation as
// the Teams tab.
void TCompDrawTabs::KnockoutGenerateClick()
{
    QListWidget *unplacedList = form_.knockoutPage().unplacedList();
    const int unplaced = unplacedList ? unplacedList->count() : 0;
    if (unplaced > 0 &&
        ui::dialogs().ask(QStringLiteral("You have %1 competitors who have not been assigned to the draw. Do you wish "
                                         "to continue?")
                              .arg(unplaced),
                          ui::Button::Yes | ui::Button::No, ui::Icon::Warning) == ui::Button::No)
        return;
    SpeedButtonFixtureClick();
}

void TCompDrawTabs::SpeedButtonUndoFixtureClick()
{
    if (!AllowedWrite(raFixtures, wkDelete))
        return;
    // Saving is handed over as a callback, so UndoFixture decides at which point the form's
    // pending edits are committed and learns from the result whether that worked.
    RunCommand(QStringLiteral("undoing the fixture"), [&] {
        UndoFixture(conn_, form_.CompID, TCompsForm::ViewStage, TCompsForm::ViewLevel,
                    [this] { return form_.commitComp(QStringLiteral("updating competition data")); });
    });
    form_.reopenComp();
    form_.setupForStyle();
}

void TCompDrawTabs::AddRoundDateClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    if (cricket())
        fixtures::AddRoundDate(conn_, RoundDates, form_.CompID, compInt(QStringLiteral("NUM_ROUNDS")), startDate(),
                               form_.RoundDateGroupNo);
    else
        RunCommand([&] { NewRoundDate(conn_, form_.CompID, form_.RoundDateGroupNo, roundDateDialog); });
    OpenRoundDates();
    // Reopening starts the list afresh, so the cursor is moved to its last row.
    RoundDates.last();
}

void TCompDrawTabs::EditRoundDateClick()
{
    if (!RoundDates.isOpen() || RoundDates.isEmpty() || !AllowedWrite(NoArea, wkEdit))
        return;
    // For cricket the helper works on the dataset itself and reports whether something was edited;
    // the list is reloaded only then.
    if (cricket()) {
        bool edited = false;
        RunCommand([&] { edited = fixtures::EditRoundDate(conn_, RoundDates, form_.RoundDateGroupNo); });
        if (edited)
            OpenRoundDates();
        return;
    }
    // Grid rows count from 0 and record numbers from 1, so row 4 is record 5. This has to happen
    // before the fields are read, or they would come from the dataset's own current record.
    if (RoundDatesGrid->currentIndex().isValid())
        RoundDates.setRecNo(RoundDatesGrid->currentIndex().row() + 1);
    // The round number and the old date are passed together with the competition and group to tell
    // which row is meant.
    RunCommand([&] {
        ChangeRoundDate(conn_, form_.CompID, form_.RoundDateGroupNo, RoundDates.value(QStringLiteral("ROUNDNO")).toInt(),
                        RoundDates.value(QStringLiteral("ROUNDDATE")).toDate(), roundDateDialog);
    });
    OpenRoundDates();
}

void TCompDrawTabs::DeleteRoundDateClick()
{
    if (!RoundDates.isOpen() || RoundDates.isEmpty() || !AllowedWrite(NoArea, wkDelete))
        return;
    if (RoundDatesGrid->currentIndex().isValid())
        RoundDates.setRecNo(RoundDatesGrid->currentIndex().row() + 1);
    // As with editing, the row is described by its round number and date, so both are read after
    // the cursor has been moved to the selected row.
    RunCommand([&] {
        DeleteRoundDate(conn_, form_.CompID, form_.RoundDateGroupNo, RoundDates.value(QStringLiteral("ROUNDNO")).toInt(),
                        RoundDates.value(QStringLiteral("ROUNDDATE")).toDate());
    });
    OpenRoundDates();
}

void TCompDrawTabs::AutoFillClick()
{
    // The group's dates are replaced: added, changed and removed.
    if (!AllowedWrite(NoArea, wkAll))
        return;
    // The list is closed while its rows are being replaced. That is possible because the arguments
    // come from the form's record, not from this dataset. It is opened again below even if the
    // command fails.
    RoundDates.close();
    RunCommand(QStringLiteral("updating round dates"), [&] {
        fixtures::AutofillRoundDates(conn_, form_.CompID, form_.RoundDateGroupNo, 1,
                                     compInt(QStringLiteral("NUM_ROUNDS")), startDate(), AskRoundDateAutofill);
    });
    OpenRoundDates();
}

void TCompDrawTabs::CreateFromFixtureClick()
{
    // The same condition enables the menu entry in updateMenus. It is repeated here because this
    // public method can also be called without the menu.
    if (form_.CompStyle != 1 || cricket() || !AllowedWrite(NoArea, wkAll))
        return;
    form_.RoundDateGroupNo = DateGroup->currentData().toInt();
    // One action of its own; nothing is written when there is nothing to create.
    RunCommand(EveryFailureIn(QStringLiteral("updating round dates")), [&] {
        // The returned value is not needed, as the reload below shows whatever was created.
        static_cast<void>(fixtures::CreateRoundDatesFromFixture(conn_, form_.CompID, form_.RoundDateGroupNo));
    });
    OpenRoundDates();
}

void TCompDrawTabs::AddExceptionDateClick()
{
    // The right is tested first, so a user without it is not asked to confirm. The question
    // depends on whether the fixture has been drawn.
    if (!AllowedWrite(NoArea, wkAdd) ||
        !ConfirmExceptionDateChange(drawn(), QStringLiteral("Adding")))
        return;
    ShowExceptionDate(conn_, form_.CompID);
    OpenExceptionDates();
}

void TCompDrawTabs::EditExceptionDateClick()
{
    if (!ExceptionDates.isOpen() || ExceptionDates.isEmpty() || !AllowedWrite(NoArea, wkEdit))
        return;
    if (ExceptionDatesGrid->currentIndex().isValid())
        ExceptionDates.setRecNo(ExceptionDatesGrid->currentIndex().row() + 1);
    // The row's own COMP_ID is passed rather than the form's CompID, so a listed date is changed
    // under the ID it is stored with.
    RunCommand([&] {
        EditExceptionDate(conn_, drawn(), ExceptionDates.value(QStringLiteral("EXCEPTION_DATE")).toDate(),
                          ExceptionDates.value(QStringLiteral("COMP_ID")).toInt(), pickExceptionDate);
    });
    OpenExceptionDates();
}

void TCompDrawTabs::DeleteExceptionDateClick()
{
    if (!ExceptionDates.isOpen() || ExceptionDates.isEmpty() || !AllowedWrite(NoArea, wkDelete))
        return;
    if (ExceptionDatesGrid->currentIndex().isValid())
        ExceptionDates.setRecNo(ExceptionDatesGrid->currentIndex().row() + 1);
    // Takes the date and COMP_ID from the selected row, which is why the cursor is moved first,
    // and passes on whether the fixture is already drawn.
    RunCommand([&] {
        DeleteExceptionDate(conn_, drawn(), ExceptionDates.value(QStringLiteral("EXCEPTION_DATE")).toDate(),
                            ExceptionDates.value(QStringLiteral("COMP_ID")).toInt());
    });
    OpenExceptionDates();
}

} // namespace pennant::competitions
