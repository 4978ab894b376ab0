/*
 * Walks the user through drawing the finals of one competition: information with a choice of
 * actions, template, competitors, confirmation. OpenForCompetition must run first, since it reads
 * the competition and its finals status into the members that the pages and buttons depend on.
 * FinalsPageButtons sets the buttons when a page is shown, and ValidatePage both checks a page and
 * stores what was chosen on it, so Next and Finish go on only when it returns true. The selected
 * candidates are stored as temporary finalists, listed again on the confirm page and cleared when
 * the dialog closes. Finish can end the wizard early, on the information or template page, or
 * after confirmation.
 */
#include "competitions/forms/WizardFinalsForm.h"
#include "core/Language.h"

#include "competitions/CompFormQueries.h"
#include "competitions/forms/CompsForm.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Rights.h"
#include "fixtures/DrawDriver.h"
#include "fixtures/DrawReset.h"
#include "fixtures/FixtureOuterWindows.h"
#include "fixtures/GameTexts.h"
#include "fixtures/CompetitionDialogs.h"
#include "fixtures/forms/CompetitorNumberForms.h"
#include "fixtures/forms/EditFixturesForm.h"
#include "fixtures/forms/FixtureWizardForm.h"
#include "ladders/FinalsState.h"
#include "ladders/StatsModule.h"

#include <platform/db/DbError.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/dialogs/Hooks.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pennant::competitions {

namespace {

QString words(const QString &text) { return ui::applyTerminology(text); }

} // namespace

// Builds the four pages and their connections without reading the database; the lists and option
// buttons are filled by OpenForCompetition and pageShown. The base class buttons are rewired at
// the end to this wizard's own handlers.
TWizardFinalsForm::TWizardFinalsForm(db::Connection &conn, QWidget *parent) : WizardBase(parent), conn_(conn)
{
    setObjectName(QStringLiteral("WizardFinalsForm"));
    setWindowTitle(QStringLiteral("Finals Wizard"));
    setCancelQuestion(QStringLiteral("Are you sure you wish to cancel the creation of finals matches?"));
    // Kept as a function object because FinishClick both calls it directly and hands it to
    // DrawFinals. A result of 1 means the fixture was drawn; FinishClick leaves the wizard open on
    // anything else.
    DrawFixture = [this](int compId, int groupNo, int mode, int competitorType) {
        return DrawWithFixtureWizard(conn_, compId, groupNo, mode, competitorType);
    };

    auto *info = new QWidget;
    auto *infoLayout = new QVBoxLayout(info);
    StatusMemo = new QPlainTextEdit(info);
    StatusMemo->setReadOnly(true);
    infoLayout->addWidget(StatusMemo);
    ActionGroup = new QGroupBox(QStringLiteral("These options are available"), info);
    actionLayout_ = new QVBoxLayout(ActionGroup);
    actions_ = new QButtonGroup(this);
    infoLayout->addWidget(ActionGroup);
    // idClicked comes only from a click, not from setChecked, so code that checks an option itself
    // has to call applyOptionRule as ChooseAction does.
    connect(actions_, &QButtonGroup::idClicked, this, [this] { applyOptionRule(); });

    auto *templ = new QWidget;
    auto *templLayout = new QVBoxLayout(templ);
    templLayout->addWidget(new QLabel(QStringLiteral("Finals Fixture Template"), templ));
    TemplateCombo = new QComboBox(templ);
    templLayout->addWidget(TemplateCombo);
    templLayout->addWidget(new QLabel(QStringLiteral("Fixture Method"), templ));
    MethodLabel = new QLabel(templ);
    MethodLabel->setWordWrap(true);
    templLayout->addWidget(MethodLabel);
    btnEditTemplates = new QPushButton(QStringLiteral("Add/Edit Fixture Templates"), templ);
    templLayout->addWidget(btnEditTemplates);
    FinalsTypeGroup = new QGroupBox(QStringLiteral("Finals Type"), templ);
    auto *typeLayout = new QHBoxLayout(FinalsTypeGroup);
    rbKnockout = new QRadioButton(QStringLiteral("Knockout"), FinalsTypeGroup);
    rbRoundRobin = new QRadioButton(QStringLiteral("Round Robin"), FinalsTypeGroup);
    typeLayout->addWidget(rbKnockout);
    typeLayout->addWidget(rbRoundRobin);
    templLayout->addWidget(FinalsTypeGroup);
    templLayout->addStretch();
    // The signal activated is sent for a choice by the user only. Setting the index from code, as
    // OpenFinalsTemplates does, therefore leaves TeamsRequired and the candidate selection alone.
    connect(TemplateCombo, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        ChooseTemplate(TemplateCombo->itemData(index).toInt());
    });
    // The type numbers are 2 for knockout and 3 for round robin, the same values finalsType_
    // holds. Using clicked rather than toggled keeps setChecked in OpenForCompetition from loading
    // the templates an extra time.
    connect(rbKnockout, &QRadioButton::clicked, this, [this] { OpenFinalsTemplates(2); });
    connect(rbRoundRobin, &QRadioButton::clicked, this, [this] { OpenFinalsTemplates(3); });
    connect(btnEditTemplates, &QPushButton::clicked, this, [this] {
        // A refusal says so; any other failure is shown as what it is.
        RunCommand(EveryFailureIn(QStringLiteral("the finals templates")), [&] {
            CheckWrite(raFinalsSystems);
            TEditFixturesForm::Execute(conn_, 4, finalsSystem_, this);
            // The editor may have changed the templates, so the list is read again for the type in
            // use. The current template stays selected if it is still listed.
            OpenFinalsTemplates(finalsType_);
        });
    });

    auto *cands = new QWidget;
    auto *candLayout = new QVBoxLayout(cands);
    candLayout->addWidget(new QLabel(QStringLiteral("Teams Available for Finals"), cands));
    CandidateGrid = new QTableWidget(cands);
    CandidateGrid->setColumnCount(9);
    CandidateGrid->setHorizontalHeaderLabels(
        {words(QStringLiteral("Team Name")), words(QStringLiteral("Group No")), words(QStringLiteral("Group Posn")),
         words(QStringLiteral("Rnd")), words(QStringLiteral("Won")), words(QStringLiteral("Lost")),
         words(QStringLiteral("Drawn")), words(QStringLiteral("Perc")), words(QStringLiteral("Pts"))});
    CandidateGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    CandidateGrid->setSelectionMode(QAbstractItemView::MultiSelection);
    CandidateGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sorting has to stay off: a grid row number is used as the index into candidates_ when the
    // selection is stored, and preselection takes the first rows as the ones to promote.
    CandidateGrid->setSortingEnabled(false);
    candLayout->addWidget(CandidateGrid);
    LabelRequired = new QLabel(cands);
    LabelAvailable = new QLabel(cands);
    LabelSelected = new QLabel(cands);
    candLayout->addWidget(LabelRequired);
    candLayout->addWidget(LabelAvailable);
    candLayout->addWidget(LabelSelected);
    connect(CandidateGrid, &QTableWidget::itemSelectionChanged, this, [this] { UpdateLabels(); });

    auto *confirm = new QWidget;
    auto *confirmLayout = new QVBoxLayout(confirm);
    CompletionGroup = new QGroupBox(QStringLiteral("How would you like to complete the fixturing?"), confirm);
    completionLayout_ = new QVBoxLayout(CompletionGroup);
    completion_ = new QButtonGroup(this);
    confirmLayout->addWidget(CompletionGroup);
    // On the confirm page exactly one of Next and Finish is enabled after a click. An option that
    // renumbers first needs Next, which opens the renumbering and comes back here; the others go
    // straight to Finish.
    connect(completion_, &QButtonGroup::idClicked, this, [this](int id) {
        const bool renumber = renumbersFirst(id);
        btnNext->setEnabled(renumber);
        btnFinish->setEnabled(!renumber);
    });
    confirmLayout->addWidget(new QLabel(QStringLiteral("Registered Finals Teams"), confirm));
    FinalistGrid = new QTableWidget(confirm);
    FinalistGrid->setColumnCount(3);
    FinalistGrid->setHorizontalHeaderLabels({words(QStringLiteral("Competitor Number")), words(QStringLiteral("Team Name")),
                                             words(QStringLiteral("Team ID"))});
    FinalistGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    confirmLayout->addWidget(FinalistGrid);

    addPage({QStringLiteral("Competition Information"), info, {}, {},
             QStringLiteral("Competition Information\n\nInformation about the competition finals status is provided "
                            "to assist you in what action to take.")});
    addPage({QStringLiteral("Select Fixture Template"), templ, {}, {},
             QStringLiteral("Finals Template\n\nSelect the finals template from the drop down list or click on the "
                            "speed button at left to edit/add new templates.")});
    // The page is passed over when the finals state does not call for choosing competitors.
    // OpenForCompetition uses the same test to decide whether the candidates are read at all, so
    // the two must stay in step.
    addPage({QStringLiteral("Competitor Selection"), cands, [this] { return FinalsCompetitorPageShown(FinalsState); },
             {}, QStringLiteral("Teams to Promote\n\nSelect the teams from the list who will participate in the finals "
                                "series.")});
    addPage({QStringLiteral("Confirm Fixture"), confirm, {}, {},
             QStringLiteral("Selected Teams\n\nThe teams in this list will be put into the finals fixture when the "
                            "final fixture is drawn up.")});
    setControlHelp(MethodLabel, QStringLiteral("Fixture Method\n\nShows how the finals will be generated. Use the "
                                               "speed button if you wish to edit the fixture method."));

    // The finals wizard decides its own buttons: Finish may end it before the last page.
    disconnect(btnBack, &QPushButton::clicked, nullptr, nullptr);
    disconnect(btnNext, &QPushButton::clicked, nullptr, nullptr);
    disconnect(btnFinish, &QPushButton::clicked, nullptr, nullptr);
    // These replace the base class handlers. Qt calls every connected slot, so without the
    // disconnects above one click would run both sets.
    connect(btnBack, &QPushButton::clicked, this, [this] { BackClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { NextClick(); });
    connect(btnFinish, &QPushButton::clicked, this, [this] { FinishClick(); });
}

TWizardFinalsForm::~TWizardFinalsForm() = default;

// Loads everything the pages need, in an order that matters: the template list looks for
// finalsSystem_, and the candidate grid uses CompStyle for its columns and TeamsRequired for its
// preselection. It can be called again for another competition, as the old action buttons are
// removed first.
void TWizardFinalsForm::OpenForCompetition(int compId)
{
    CompID = compId;
    // When no competition row is found, the title, style, competitor type, template and finals
    // type keep the values they had.
    if (const std::optional<TFinalsComp> comp = ReadFinalsComp(conn_, compId)) {
        setWindowTitle(words(QStringLiteral("Finals Wizard")) + QStringLiteral(" - ") + comp->name);
        CompStyle = comp->compStyle;
        CompetitorType = comp->competitorType;
        finalsSystem_ = comp->finalsSystem;
        finalsType_ = comp->finalsType;
    }
    TFinalsStatus status;
    FinalsState = FinalsStatus(conn_, compId, status);
    TeamsRequired = status.TeamsToProgress;
    FinalsStage = status.Stage;
    // The position of a line here is also the id of its radio button, which is how ChosenAction
    // gets from the checked button back to the text. Empty lines are dropped before numbering:
    // "A", an empty line and "B" give ids 0 and 1.
    ActionLines.clear();
    for (const QString &line : status.Actions.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        ActionLines << words(line.trimmed());
    StatusMemo->setPlainText(status.Description);
    // buttons() returns a copy of the list, so removing and deleting inside the loop does not
    // disturb it. Deleting a button also takes it out of the layout.
    for (QAbstractButton *b : actions_->buttons()) {
        actions_->removeButton(b);
        delete b;
    }
    for (int i = 0; i < ActionLines.size(); ++i) {
        auto *rb = new QRadioButton(ActionLines.at(i), ActionGroup);
        actionLayout_->addWidget(rb);
        actions_->addButton(rb, i);
    }
    if (!actions_->buttons().isEmpty())
        actions_->button(0)->setChecked(true);
    // Only competition style 3 lets the user choose between knockout and round robin finals.
    FinalsTypeGroup->setVisible(CompStyle == 3);
    (finalsType_ == 3 ? rbRoundRobin : rbKnockout)->setChecked(true);
    // Other styles are given type 2, and the call stores it in finalsType_. A type 3 read from
    // such a competition therefore becomes 2, and that is what postCompetition writes on Finish.
    OpenFinalsTemplates(CompStyle == 3 ? finalsType_ : 2);
    if (FinalsCompetitorPageShown(FinalsState))
        OpenPromotionCandidates();
}

// Finds the action by the text of the chosen line, not by its position, because the lines offered
// come from the finals status. With nothing checked the answer is 6, for which FinishClick asks no
// question and draws nothing.
int TWizardFinalsForm::ChosenAction() const
{
    const int id = actions_->checkedId();
    return id < 0 ? 6 : FinalsActionIndex(ActionLines.value(id));
}

// Checks an option from code. A line without a button is ignored, and the button rule is applied
// by hand because setChecked does not send idClicked.
void TWizardFinalsForm::ChooseAction(int line)
{
    if (QAbstractButton *b = actions_->button(line)) {
        b->setChecked(true);
        applyOptionRule();
    }
}

// Fills the combo with the templates of one finals type. Each item carries the fixture id as its
// data, the number of competitors under UserRole + 1 and the method text under UserRole + 2;
// ChooseTemplate reads all three.
void TWizardFinalsForm::OpenFinalsTemplates(int finalsType)
{
    finalsType_ = finalsType;
    TemplateCombo->clear();
    for (const TFinalsTemplate &t : FinalsTemplates(conn_, finalsType, InterfaceLanguageCode())) {
        TemplateCombo->addItem(t.name, t.fixtureId);
        TemplateCombo->setItemData(TemplateCombo->count() - 1, t.competitorNumber, Qt::UserRole + 1);
        TemplateCombo->setItemData(TemplateCombo->count() - 1, t.method, Qt::UserRole + 2);
    }
    // A combo makes its first item current when it is filled, so the index is set even when it is
    // -1. A stored template that is not of this type then shows as no choice, and ValidatePage
    // refuses to go on. finalsSystem_ is kept, so switching back to the former type finds it
    // again.
    const int at = TemplateCombo->findData(finalsSystem_);
    TemplateCombo->setCurrentIndex(at);
    MethodLabel->setText(at >= 0 ? TemplateCombo->itemData(at, Qt::UserRole + 2).toString() : QString());
}

// Makes a listed template the current one and takes the number of teams required from it,
// replacing the number from the finals status. The candidates are preselected again because that
// number may have changed. An id that is not in the list changes nothing.
void TWizardFinalsForm::ChooseTemplate(int fixtureId)
{
    const int at = TemplateCombo->findData(fixtureId);
    if (at < 0)
        return;
    TemplateCombo->setCurrentIndex(at);
    finalsSystem_ = fixtureId;
    MethodLabel->setText(TemplateCombo->itemData(at, Qt::UserRole + 2).toString());
    TeamsRequired = TemplateCombo->itemData(at, Qt::UserRole + 1).toInt();
    PreselectCandidates();
}

// Gives 0 while the combo shows no choice, even though finalsSystem_ may still hold a template of
// the other finals type.
int TWizardFinalsForm::ChosenTemplate() const { return TemplateCombo->currentIndex() < 0 ? 0 : finalsSystem_; }

// Fills the grid from candidates_, keeping row r of the grid equal to entry r of the list. Needs
// CompID, CompStyle and TeamsRequired to be set.
void TWizardFinalsForm::OpenPromotionCandidates()
{
    candidates_ = ReadFinalsCandidates(conn_, CompID);
    CandidateGrid->clearContents();
    CandidateGrid->setRowCount(int(candidates_.size()));
    // A normal competition has no groups: its "Group Posn" column shows the
    // ladder position under the caption "Posn".
    const bool normal = CompStyle == 1;
    // An invalid value gives an empty cell, so a missing figure is not shown as 0. Without a
    // number of decimals whole numbers stay short: 3.0 shows as "3", while a percentage of 66.666
    // with two decimals shows as "66.67".
    const auto number = [](const QVariant &v, int decimals = -1) {
        if (!v.isValid())
            return QString();
        return decimals >= 0 ? QString::number(v.toDouble(), 'f', decimals) : QString::number(v.toDouble());
    };
    for (int r = 0; r < candidates_.size(); ++r) {
        const TFinalsCandidate &c = candidates_.at(r);
        const QStringList cells{c.teamName,
                                QString::number(c.groupNo),
                                normal ? QString::number(c.posn) : number(c.groupPosition),
                                number(c.roundNo),
                                number(c.won),
                                number(c.lost),
                                number(c.drawn),
                                number(c.percentage, 2),
                                number(c.points)};
        for (int col = 0; col < cells.size(); ++col) {
            auto *item = new QTableWidgetItem(cells.at(col));
            if (col > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            CandidateGrid->setItem(r, col, item);
        }
    }
    // Caption and visibility are set on each load, both ways, so the columns are right when the
    // form is opened for a competition of another style.
    CandidateGrid->horizontalHeaderItem(2)->setText(words(normal ? QStringLiteral("Posn") : QStringLiteral("Group Posn")));
    CandidateGrid->setColumnHidden(1, normal);
    PreselectCandidates();
}

// Selects the first TeamsRequired rows as a proposal the user can change. With 4 required and 3
// candidates, all 3 rows are selected; with an empty grid, none.
void TWizardFinalsForm::PreselectCandidates()
{
    // In multi-selection mode earlier rows stay selected when others are added, so the old
    // selection has to go first.
    CandidateGrid->clearSelection();
    for (int r = 0; r < qMin(TeamsRequired, CandidateGrid->rowCount()); ++r)
        CandidateGrid->selectRow(r);
    // Called directly because the required number can change while the selection stays the same,
    // in which case a selection signal cannot be relied on to refresh the label.
    UpdateLabels();
}

// Like PreselectCandidates, but with a count given by the caller; TeamsRequired stays as it is, so
// the labels can show a difference between required and selected.
void TWizardFinalsForm::SelectCandidates(int count)
{
    CandidateGrid->clearSelection();
    for (int r = 0; r < qMin(count, CandidateGrid->rowCount()); ++r)
        CandidateGrid->selectRow(r);
    UpdateLabels();
}

// Counts whole rows, not cells, which fits the row selection of the grid.
int TWizardFinalsForm::SelectedCandidateCount() const
{
    return int(CandidateGrid->selectionModel()->selectedRows().size());
}

void TWizardFinalsForm::UpdateLabels()
{
    LabelRequired->setText(QString::number(TeamsRequired) + QLatin1Char(' ') + words(QStringLiteral("competitors required")));
    LabelAvailable->setText(QString::number(CandidateGrid->rowCount()) + QLatin1Char(' ')
                            + words(QStringLiteral("competitors available")));
    LabelSelected->setText(QString::number(SelectedCandidateCount()) + QLatin1Char(' ')
                           + words(QStringLiteral("competitors selected")));
}

// Shows the temporary finalists as stored for the competition, not the selection in the candidate
// grid, so numbers changed by renumbering appear here.
void TWizardFinalsForm::OpenFinalsCompetitors()
{
    FinalistGrid->clearContents();
    const QList<TFinalistTeam> finalists = TemporaryFinalistTeams(conn_, CompID);
    int r = 0;
    FinalistGrid->setRowCount(0);
    for (const TFinalistTeam &f : finalists) {
        FinalistGrid->setRowCount(r + 1);
        FinalistGrid->setItem(r, 0, new QTableWidgetItem(QString::number(f.competitorNo)));
        FinalistGrid->setItem(r, 1, new QTableWidgetItem(f.teamName));
        FinalistGrid->setItem(r, 2, new QTableWidgetItem(QString::number(f.competitorId)));
        ++r;
    }
}

// Updates Next and Finish when another action is chosen. It does nothing away from the information
// page, where the buttons follow other rules.
void TWizardFinalsForm::applyOptionRule()
{
    if (currentPage() != fpInformation)
        return;
    const TFinalsButtons b = FinalsPageButtons(fpInformation, FinalsState, ChosenAction());
    btnNext->setEnabled(b.next);
    btnFinish->setEnabled(b.finish);
}

// Sets the buttons for the page and brings the page's contents up to date. The completion options
// are rebuilt each time the confirm page is shown, because they depend on the template, which may
// have been changed after going back.
void TWizardFinalsForm::pageShown(int index)
{
    const TFinalsButtons b = FinalsPageButtons(index, FinalsState, ChosenAction());
    btnBack->setEnabled(b.back);
    btnNext->setEnabled(b.next);
    btnFinish->setEnabled(b.finish);
    if (index == fpTemplate) {
        const int at = TemplateCombo->findData(finalsSystem_);
        if (at >= 0)
            TemplateCombo->setCurrentIndex(at);
    } else if (index == fpConfirm) {
        // Read before the options are built, and used later by renumbersFirst and FinishClick. A
        // missing style converts to 0 and so counts as not a knockout.
        templateStyle_ = ReadFixtureFacts(conn_, finalsSystem_).compStyle.toInt();
        for (QAbstractButton *button : completion_->buttons()) {
            completion_->removeButton(button);
            delete button;
        }
        const QStringList options = FinalsCompletionOptions(templateStyle_);
        for (int i = 0; i < options.size(); ++i) {
            auto *rb = new QRadioButton(options.at(i), CompletionGroup);
            completionLayout_->addWidget(rb);
            completion_->addButton(rb, i);
        }
        // There must be at least one completion option, as the first is used without a test.
        // Checking it here sends no idClicked, so Next and Finish keep the state set above.
        completion_->button(0)->setChecked(true);
        OpenFinalsCompetitors();
    }
}

bool TWizardFinalsForm::renumbersFirst(int option) const
{
    // The options of FinalsCompletionOptions: the second of a template that
    // is not a knockout renumbers first.
    return templateStyle_ != 2 && option == 1;
}

// Uses a real click, unlike ChooseAction, so that the idClicked handler runs and switches Next and
// Finish.
void TWizardFinalsForm::ChooseCompletion(int option)
{
    if (QAbstractButton *b = completion_->button(option))
        b->click();
}

// Checks a page before it is left and, on the last two pages, also writes to the database. False
// means a message was shown, a question was declined or the write failed, and the caller must stay
// on the page.
bool TWizardFinalsForm::ValidatePage(int page)
{
    switch (page) {
    case fpTemplate:
        if (TemplateCombo->currentIndex() < 0) {
            ui::dialogs().message(words(QStringLiteral("Please select a finals fixture template.")), ui::Icon::Error);
            return false;
        }
        return true;
    case fpCompetitors: {
        const int n = SelectedCandidateCount();
        // A result of 1 is a mismatch the user may accept after a warning; 2 is refused outright.
        // Any other result passes without a message.
        const int check = FinalistsCheck(n, TeamsRequired);
        if (check == 1 && !ui::dialogs().confirm(FinalistsWarning(n, TeamsRequired), ui::Icon::Warning))
            return false;
        if (check == 2) {
            ui::dialogs().message(FinalistsError(n, TeamsRequired), ui::Icon::Error);
            return false;
        }
        QList<int> rows;
        for (const QModelIndex &i : CandidateGrid->selectionModel()->selectedRows())
            rows << i.row();
        // The selection model does not promise row order, which can follow the order of clicking.
        // Sorting hands the teams over in list order: rows picked as 4, 0, 2 are stored as 0, 2,
        // 4.
        std::sort(rows.begin(), rows.end());
        QList<int> ids;
        for (int r : rows)
            ids << candidates_.at(r).competitorId;
        return RunCommand(QStringLiteral("storing the finalists"),
                          [&] { StoreSelectedCandidates(conn_, CompID, ids); });
    }
    case fpConfirm:
        // The flag is true for the second completion option. With a template that is not a
        // knockout that option disables Finish, so on the way through FinishClick it is true for
        // knockout templates only.
        return RunCommand(QStringLiteral("updating fixture data"),
                          [&] { WriteFinalists(conn_, CompID, completion_->checkedId() == 1); });
    default:
        return true;
    }
}

// Before the confirm page this checks the page and moves to the next one that applies to the
// finals state. On the confirm page it runs the renumbering instead, and only for the option that
// asks for it.
void TWizardFinalsForm::NextClick()
{
    const int page = currentPage();
    if (page < fpConfirm) {
        if (ValidatePage(page))
            goToPage(FinalsNextPage(page, true, FinalsState));
        return;
    }
    const int option = completion_->checkedId();
    if (option < 0 || !renumbersFirst(option))
        return;
    // The finalists are written before the number dialog opens, so that it has them to work on,
    // and the temporary list is reloaded after it, so that the confirm page can show the changed
    // numbers.
    RunCommand(QStringLiteral("renumbering the finalists"), [&] {
        WriteFinalists(conn_, CompID, false);
        TSwapNumbersRequest request;
        request.CompID = CompID;
        request.Number = 0;
        request.Mode = 1;
        request.Stage = QLatin1Char('F');
        ShowSwapNumbers(conn_, request, this);
        ReloadTemporaryFinalists(conn_, CompID);
    });
    goToPage(fpConfirm);
}

// Going back neither checks nor stores anything. The same page rule as for Next is asked in the
// other direction, so a page passed over on the way forward is passed over here too.
void TWizardFinalsForm::BackClick()
{
    if (currentPage() > fpInformation)
        goToPage(FinalsNextPage(currentPage(), false, FinalsState));
}

// Writes the chosen template and finals type to the competition. Having no template is passed as
// an empty value, not as 0. A false result stops FinishClick before anything is drawn.
bool TWizardFinalsForm::postCompetition()
{
    return RunAction(QStringLiteral("updating fixture data"), conn_, [&](db::Transaction &t) {
        SetFinalsSystem(t, CompID, finalsSystem_ > 0 ? QVariant(finalsSystem_) : QVariant(), finalsType_);
    });
}

// Finishes from whichever page has Finish enabled. The button is tested here as well, so a direct
// call cannot go past the page rules. The returns inside the command leave only the lambda; as
// accept is not reached, the wizard stays open and the user can try again.
void TWizardFinalsForm::FinishClick()
{
    const int page = currentPage();
    if (!btnFinish->isEnabled() || !ValidatePage(page))
        return;
    const int action = ChosenAction();
    RunCommand(QStringLiteral("drawing the finals"), [&] {
        // Finishing here carries out the chosen action directly, without the completion options.
        // The user confirms the action by its caption first, except for 6, which has none.
        if (page == fpInformation || page == fpTemplate) {
            if (action != 6) {
                const QString caption = ActionLines.value(actions_->checkedId());
                if (!ui::dialogs().confirm(QStringLiteral("You have selected the following option \n\n") + caption
                                           + QStringLiteral("\n\nDo you wish to continue with this selection?")))
                    return;
            }
            // Stored before the action runs, so the template and type are in place when a draw is
            // made. They are written for each action, even one that only undoes a draw.
            if (!postCompetition())
                return;
            switch (action) {
            case 1:
            case 3:
                // Actions 1 and 3 take back the finals draw. If that does not succeed, the wizard
                // stays open.
                if (!fixtures::UndoDraw(conn_, CompID, QLatin1Char('F'), 1))
                    return;
                break;
            case 5:
                // Action 5 generates no fixture: the finals teams are set first, and then the
                // match picker opens on the competition.
                StatsModule().SetFinalsTeams(CompID);
                fixtures::OuterWindows().showMatchPicker(fixtures::PickMatchCall(conn_, CompID, true));
                break;
            case 0:
            case 2:
            case 4: {
                // Action 4 goes through DrawFinals, which is given the drawing function; 0 and 2
                // call that function directly for the finals group.
                const int drawn =
                    action == 4 ? DrawFinals(conn_, CompID, CompetitorType, DrawFixture)
                                : DrawFixture(CompID, FinalsGroupNo, 2, CompetitorType);
                if (drawn != 1)
                    return;  // the generator said why; the wizard stays open
                fixtures::OuterWindows().showMatchPicker(fixtures::PickMatchCall(conn_, CompID, true));
                break;
            }
            default:
                break;
            }
            accept();
            return;
        }
        if (!postCompetition())
            return;
        // The second option of a knockout template opens the competitors form in place of an
        // automatic draw. The finalists were already written by ValidatePage above, and the wizard
        // closes once the form returns.
        if (completion_->checkedId() == 1 && templateStyle_ == 2) {
            ShowCompsForm(conn_, CompID, CompStyle, true, this);
        } else if (action == 5) {
            StatsModule().SetFinalsTeams(CompID);
            fixtures::OuterWindows().showMatchPicker(fixtures::PickMatchCall(conn_, CompID, true));
        } else {
            if (DrawFinals(conn_, CompID, CompetitorType, DrawFixture) != 1)
                return;
            fixtures::OuterWindows().showMatchPicker(fixtures::PickMatchCall(conn_, CompID, true));
        }
        accept();
    });
}

// Plain Enter presses Next if it is enabled and otherwise Finish. The key is used up even when
// both are disabled, so the base class does not act on it.
void TWizardFinalsForm::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (btnNext->isEnabled())
            NextClick();
        else if (btnFinish->isEnabled())
            FinishClick();
        return;
    }
    WizardBase::keyPressEvent(event);
}

// Both accepting and cancelling end here, so the temporary finalists are cleared either way. A
// database error is swallowed so that it cannot keep the dialog from closing.
void TWizardFinalsForm::done(int result)
{
    try {
        db::inAction(conn_, [](db::Transaction &t) { ClearTemporaryFinalists(t); });
    } catch (const db::DbError &) {
        // The rows go with the connection anyway.
    }
    WizardBase::done(result);
}

} // namespace pennant::competitions
