/*
 * Lets the user regrade teams between two competition groups shown side by side, with a list of
 * unallocated teams below. SelectCompetition fills a side's compId, groupNo, comp and competitor
 * list, and the commands work from these fields and from the current row of the lists. The writing
 * is left to free functions such as WithdrawTeam and EnterTeam; the methods here ask the
 * questions, call them, read the lists again and then offer a redraw. FormShow has to run before
 * the commands, and FormClose does the closing work once per showing. The left side has one more
 * role: its kind of competition decides which unallocated teams are listed.
 */
#include "organisation/forms/TeamMovementForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/ShellHelpers.h"
#include "core/Rights.h"
#include "fixtures/FixtureOuterWindows.h"
#include "fixtures/FixtureQueries.h"
#include "fixtures/GameTexts.h"
#include "fixtures/RegistrationMoves.h"
#include "fixtures/forms/CompetitorNumberForms.h"
#include "fixtures/forms/FixtureWizardForm.h"
#include "fixtures/forms/Pickers.h"
#include "fixtures/CompetitionDialogs.h"
#include "ladders/RoundCounts.h"
#include "ladders/forms/LaddAdjForm.h"
#include "ladders/StatsModule.h"
#include "organisation/TeamEntry.h"
#include "organisation/forms/TeamsForm.h"
#include "platform/sys/MessageText.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListEditForm.h"

#include <platform/db/Refresh.h>
#include <platform/dialogs/Dialogs.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace pennant::organisation {

using ui::dialogs;

namespace {

const QString kCommandError = QStringLiteral("regrading teams");

// Builds the object name for one side. The index counts from 0 but the names count from 1, so
// sideName(0, "cbCompetition") gives "cbCompetition1".
QString sideName(int side, const char *what)
{
    return QStringLiteral("%1%2").arg(QString::fromLatin1(what)).arg(side + 1);
}

} // namespace

// The query is declared before conn_ in the class and so is built first; it must take the
// parameter conn, as conn_ is not yet set at that point.
TTeamMovementForm::TTeamMovementForm(db::Connection &conn, QWidget *parent)
    : Form(parent), FIBUnallocatedTeamsQuery(conn, db::TransactionOptions::readOnlyCommitted()), conn_(conn)
{
    setObjectName(QStringLiteral("TeamMovementForm"));
    setWindowTitle(QStringLiteral("Regrading"));
    FIBUnallocatedTeamsQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    // A first statement that agrees with the radio button checked below. Nothing is opened here;
    // LoadUnallocatedTeams sets the statement again before it reads.
    FIBUnallocatedTeamsQuery.setSelectSql(UnallocatedTeamsSql({}, TUnallocatedChoice::PlayedGames));

    showTeamForm = [](TTeamsForm &form) { return form.exec(); };
    // The standard member pick. A cancelled list gives an empty result, which NewPlayerTeam takes
    // as "no team".
    pickMembers = [](const QString &sql, int compId, const QString &title, int count) {
        TPickListRequest request;
        request.Sql = sql;
        request.Params = {compId};
        request.SortColumn = QStringLiteral("6");
        request.ColumnCaptions = CompetitionPlayersCaptions().split(QLatin1Char('\n'));
        request.Caption = title;
        request.MultiSelect = count > 1;
        // For a doubles team exactly count rows are required; for a single player the list is not
        // multi-select and no number is set.
        request.RequiredCount = count > 1 ? count : 0;
        const TPickListResult result = PickFromList(request);
        QList<int> ids;
        if (!result.Ok)
            return ids;
        // The chosen keys come back as one text with a line for each row: "12" and "34" on two
        // lines become the ids 12 and 34. Blank lines are skipped.
        for (const QString &key : result.Result.toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            ids << key.trimmed().toInt();
        return ids;
    };
    pickNumber = &PickNumber;
    renumberWindow = [this](int compId, int groupNo, const QString &caption) {
        TSwapTeamNumberForm form(conn_, this);
        form.CompID = compId;
        form.GroupNo = groupNo;
        form.CompetitorType = 1;
        form.Stage = QLatin1Char('N');
        // Renumber passes an empty caption and so keeps the dialog's own title; runRedrawAfter
        // passes a request to number the teams consecutively.
        if (!caption.isEmpty())
            form.setWindowTitle(caption);
        return form.exec() == QDialog::Accepted;
    };

    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    // Both sides must be built before sidePanel runs, because it puts their widgets into the
    // layouts and would otherwise find null pointers.
    buildSide(0);
    buildSide(1);
    auto sidePanel = [&](int side) {
        Side &s = sides[side];
        auto *box = new QVBoxLayout;
        box->addWidget(s.combo);
        auto *bar = new QHBoxLayout;
        for (QPushButton *b : {s.moveOut, s.moveIn, s.newTeam, s.renumber, s.editFixture, s.redraw})
            bar->addWidget(b);
        bar->addStretch(1);
        box->addLayout(bar);
        box->addWidget(s.grid, 1);
        auto *labels = new QHBoxLayout;
        labels->addWidget(s.teamsLabel);
        labels->addWidget(s.roundsLabel, 1);
        labels->addWidget(s.byesLabel);
        box->addLayout(labels);
        return box;
    };
    top->addLayout(sidePanel(0), 1);
    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    btnMoveRight = ui::AddButton(this, nullptr, "btnMoveTeamRight", QStringLiteral(">>"));
    btnMoveRight->setToolTip(QStringLiteral("Move Team Right"));
    btnMoveLeft = ui::AddButton(this, nullptr, "btnMoveTeamLeft", QStringLiteral("<<"));
    btnMoveLeft->setToolTip(QStringLiteral("Move Team Left"));
    middle->addWidget(btnMoveRight);
    middle->addWidget(btnMoveLeft);
    middle->addStretch(1);
    top->addLayout(middle);
    top->addLayout(sidePanel(1), 1);
    root->addLayout(top, 3);

    // The unallocated teams and the two choices.
    auto *lower = new QHBoxLayout;
    auto *choices = new QVBoxLayout;
    auto *viewBox = new QGroupBox(QStringLiteral("Competition View"), this);
    viewBox->setObjectName(QStringLiteral("grpCompetitionView"));
    auto *viewLayout = new QVBoxLayout(viewBox);
    rbCurrent = new QRadioButton(QStringLiteral("Current"), viewBox);
    rbHistorical = new QRadioButton(QStringLiteral("Historical"), viewBox);
    rbBoth = new QRadioButton(QStringLiteral("Both"), viewBox);
    rbCurrent->setObjectName(QStringLiteral("rbViewCurrent"));
    rbHistorical->setObjectName(QStringLiteral("rbViewHistorical"));
    rbBoth->setObjectName(QStringLiteral("rbViewBoth"));
    // Checked before the toggled signals are connected further down, so setting the default loads
    // nothing during construction. The same holds for rbPlayedGames.
    rbCurrent->setChecked(true);
    for (QRadioButton *r : {rbCurrent, rbHistorical, rbBoth})
        viewLayout->addWidget(r);
    auto *typeBox = new QGroupBox(QStringLiteral("Unallocated Team Type"), this);
    typeBox->setObjectName(QStringLiteral("grpUnallocatedTeamType"));
    auto *typeLayout = new QVBoxLayout(typeBox);
    rbAllUnallocated = new QRadioButton(QStringLiteral("All Unallocated Teams"), typeBox);
    rbPlayedGames = new QRadioButton(QStringLiteral("Teams who have played Games"), typeBox);
    rbAllUnallocated->setObjectName(QStringLiteral("rbAllUnallocatedTeams"));
    rbPlayedGames->setObjectName(QStringLiteral("rbTeamsWithGames"));
    rbPlayedGames->setChecked(true);
    typeLayout->addWidget(rbAllUnallocated);
    typeLayout->addWidget(rbPlayedGames);
    choices->addWidget(viewBox);
    choices->addWidget(typeBox);
    choices->addStretch(1);
    lower->addLayout(choices);
    auto *listBox = new QVBoxLayout;
    unallocatedGrid = new ui::DataGrid(FIBUnallocatedTeamsQuery,
                                       {{"NAME", "Team Name"},
                                        {"CLUB", "Club Name"},
                                        {"TEAM_ID", "Team ID"},
                                        {"SEX", "Sex"},
                                        {"PREVIOUSCOMP", "Previous Competition"}},
                                       this);
    unallocatedGrid->setObjectName(QStringLiteral("grdUnallocatedTeams"));
    listBox->addWidget(unallocatedGrid, 1);
    unallocatedLabel = new QLabel(this);
    unallocatedLabel->setObjectName(QStringLiteral("lblUnallocatedCount"));
    listBox->addWidget(unallocatedLabel);
    lower->addLayout(listBox, 1);
    root->addLayout(lower, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnHelp = ui::AddButton(this, buttons, "btnHelp", QStringLiteral("Help"));
    btnClose = ui::AddButton(this, buttons, "btnClose", QStringLiteral("Close"));
    root->addLayout(buttons);

    auto *results = new QMenu(this);
    QAction *viewResults = results->addAction(QStringLiteral("&View Teams Results"));
    viewResults->setObjectName(QStringLiteral("actViewTeamsResults"));
    unallocatedGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the menu position in the coordinates of its viewport, so the viewport
    // has to translate it; the grid itself would be off by the size of its headers.
    connect(unallocatedGrid, &QWidget::customContextMenuRequested, this,
            [this, results](const QPoint &pos) { results->exec(unallocatedGrid->viewport()->mapToGlobal(pos)); });
    connect(viewResults, &QAction::triggered, this, [this] { ViewTeamsResults(); });

    // MoveTeam calls RunCommand itself, so it is connected without the wrapper that the side
    // buttons have. The argument is the side the team leaves: 0 moves from left to right.
    connect(btnMoveRight, &QPushButton::clicked, this, [this] { MoveTeam(0); });
    connect(btnMoveLeft, &QPushButton::clicked, this, [this] { MoveTeam(1); });
    connect(btnClose, &QPushButton::clicked, this, &TTeamMovementForm::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { helpRequested(); });
    // A new view empties both sides, because LoadCompetitionLists drops their selection. The start
    // competition is then chosen again on the left if the new list has it; the right side stays
    // without a choice.
    for (QRadioButton *r : {rbCurrent, rbHistorical, rbBoth})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // Switching the view sends two signals, one from the button going off and one from the
            // button going on. Acting on the second alone keeps the lists from being loaded twice.
            if (!on)
                return;
            RunCommand(kCommandError, [this] {
                LoadCompetitionLists();
                if (StartCompID > 0)
                    for (int i = 0; i < sides[0].entries.size(); ++i)
                        if (sides[0].entries[i].CompID == StartCompID) {
                            SelectCompetition(0, i);
                            break;
                        }
                sides[0].combo->setFocus();
            });
        });
    // The two buttons in this box exclude each other, so rbPlayedGames toggles whichever of them
    // is clicked, and one connection covers both choices.
    connect(rbPlayedGames, &QRadioButton::toggled, this,
            [this] { RunCommand(kCommandError, [this] { LoadUnallocatedTeams(); }); });
    registerDataSet(QStringLiteral("FIBUnallocatedTeamsQuery"), FIBUnallocatedTeamsQuery);
    resize(1200, 680);
}

TTeamMovementForm::~TTeamMovementForm() = default;

// Creates the data set, widgets and signals of one side; the constructor lays them out afterwards.
// The handlers keep the side number by value, since the parameter and the local reference are gone
// when a button is clicked.
void TTeamMovementForm::buildSide(int side)
{
    Side &s = sides[side];
    s.competitors = std::make_unique<db::DataSet>(conn_, db::TransactionOptions::readOnlyCommitted());
    s.competitors->setUpdateMode(db::UpdateMode::ReadOnly);
    // The statement takes the parameters CompID and GroupNo, which SelectCompetition sets before
    // it opens the data set. The data set has to exist before the grid below is built on it.
    s.competitors->setSelectSql(SideCompetitorsSql());
    registerDataSet(sideName(side, "FIBCompetitor") + QStringLiteral("Query"), *s.competitors);
    s.combo = new QComboBox(this);
    s.combo->setObjectName(sideName(side, "cbCompetition"));
    s.combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    s.combo->setMinimumContentsLength(20);
    s.grid = new ui::DataGrid(*s.competitors,
                              {{"TEAMNO", "Team No"}, {"NAME", "Team Name"}, {"COMPETITORID", "Team ID"}}, this);
    s.grid->setObjectName(sideName(side, "grdCompetitors"));
    // The team's name takes the width the grid has to spare.
    s.grid->horizontalHeader()->setStretchLastSection(false);
    // Section 1 is NAME, the second entry in the column list above. If the columns are reordered,
    // this number must change with them.
    s.grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // The buttons are made without a layout, as sidePanel in the constructor puts them into the
    // side's bar.
    auto button = [&](const char *name, const QString &text, const QString &hint) {
        QPushButton *b = ui::AddButton(this, nullptr, qPrintable(sideName(side, name)), text);
        b->setToolTip(hint);
        return b;
    };
    s.moveOut = button("btnMoveTeamOut", QStringLiteral("Out"), QStringLiteral("Move Team Out"));
    s.moveIn = button("btnMoveTeamIn", QStringLiteral("In"), QStringLiteral("Move Team In"));
    s.newTeam = button("btnAddNewTeam", QStringLiteral("New"), QStringLiteral("Add New Team"));
    s.renumber = button("btnRenumber", QStringLiteral("Renumber"), QStringLiteral("Renumber"));
    s.editFixture = button("btnEditFixture", QStringLiteral("Edit Fixture"), QStringLiteral("Edit Fixture"));
    s.redraw = button("btnRedraw", QStringLiteral("Redraw"), QString());
    s.teamsLabel = new QLabel(this);
    s.roundsLabel = new QLabel(this);
    s.byesLabel = new QLabel(this);
    s.teamsLabel->setObjectName(sideName(side, "lblTeams"));
    s.roundsLabel->setObjectName(sideName(side, "lblRounds"));
    s.byesLabel->setObjectName(sideName(side, "lblByes"));

    auto *menu = new QMenu(this);
    QAction *ladder = menu->addAction(QStringLiteral("&Ladder Adjustment"));
    ladder->setObjectName(sideName(side, "actLadderAdjustment"));
    s.grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(s.grid, &QWidget::customContextMenuRequested, this,
            [this, menu, side](const QPoint &pos) { menu->exec(sides[side].grid->viewport()->mapToGlobal(pos)); });
    connect(ladder, &QAction::triggered, this, [this, side] { RunCommand(kCommandError, [this, side] { LadderAdjustment(side); }); });
    // The activated signal is sent for a choice by the user and not for setCurrentIndex, so a
    // selection made in code does not come back here. Picking the entry already shown reads that
    // side again.
    connect(s.combo, qOverload<int>(&QComboBox::activated), this,
            [this, side](int index) { RunCommand(kCommandError, [this, side, index] { SelectCompetition(side, index); }); });
    connect(s.moveOut, &QPushButton::clicked, this, [this, side] { RunCommand(kCommandError, [this, side] { MoveTeamOut(side); }); });
    connect(s.moveIn, &QPushButton::clicked, this,
            [this, side] { RunCommand(kCommandError, [this, side] { MoveTeamIn(side, false); }); });
    connect(s.newTeam, &QPushButton::clicked, this,
            [this, side] { RunCommand(kCommandError, [this, side] { MoveTeamIn(side, true); }); });
    connect(s.renumber, &QPushButton::clicked, this, [this, side] { RunCommand(kCommandError, [this, side] { Renumber(side); }); });
    connect(s.editFixture, &QPushButton::clicked, this,
            [this, side] { RunCommand(kCommandError, [this, side] { EditFixture(side); }); });
    connect(s.redraw, &QPushButton::clicked, this, [this, side] { RunCommand(kCommandError, [this, side] { Redraw(side); }); });
}

// The right is checked before the window is built. True means that the window was shown, not that
// something was changed. StartCompID has to be set before exec, because FormShow reads it when the
// window appears.
bool TTeamMovementForm::Execute(db::Connection &conn, int startCompId, QWidget *parent)
{
    if (!AllowedWrite(raRegrading, wkEdit))
        return false;
    TTeamMovementForm form(conn, parent);
    form.StartCompID = startCompId;
    form.exec();
    return true;
}

// Current is the fallback, returned when neither of the other two buttons is checked.
TCompetitionView TTeamMovementForm::view() const
{
    if (rbHistorical->isChecked())
        return TCompetitionView::Historical;
    return rbBoth->isChecked() ? TCompetitionView::Both : TCompetitionView::Current;
}

// Puts the window into its starting state each time it is shown, so that the same object can be
// opened again after closing. It also clears closed_, without which the next FormClose would do
// nothing.
void TTeamMovementForm::FormShow()
{
    ByeNumbersTouched = false;
    closed_ = false;
    for (Side &s : sides) {
        s.compId = s.groupNo = -1;
        s.comp.reset();
    }
    LoadCompetitionLists();
    sides[0].combo->setFocus();
    // Only CompID is compared, so the first listed entry of the competition is taken, whatever its
    // GroupNo. If the competition is not in the current view, the left side stays empty.
    if (StartCompID > 0)
        for (int i = 0; i < sides[0].entries.size(); ++i)
            if (sides[0].entries[i].CompID == StartCompID) {
                SelectCompetition(0, i);
                break;
            }
    // When a start competition was found, SelectCompetition has already opened this list. This
    // covers a first showing with no start competition, or with one that is not listed.
    if (!FIBUnallocatedTeamsQuery.isOpen())
        LoadUnallocatedTeams();
    updateButtons();
}

void TTeamMovementForm::LoadCompetitionLists()
{
    // The namespace is needed: the method has the same name and would hide the free function.
    const QList<TCompGroupEntry> entries = organisation::LoadCompetitionLists(conn_, view());
    for (int side = 0; side < 2; ++side) {
        Side &s = sides[side];
        s.entries = entries;
        // Clearing and refilling changes the current index several times; the blocker keeps those
        // steps from being signalled. It is released at the end of each pass.
        const QSignalBlocker block(s.combo);
        s.combo->clear();
        for (const TCompGroupEntry &e : entries)
            s.combo->addItem(e.Description);
        // Adding the first item to an empty combo box makes it the current one. Going back to -1
        // shows that no competition is chosen, in line with compId below.
        s.combo->setCurrentIndex(-1);
        s.competitors->close();
        s.compId = s.groupNo = -1;
        s.comp.reset();
        // With -1 this clears the labels and updates the buttons. The fields are reset first,
        // because SelectCompetition leaves them alone for such an index and updateButtons reads
        // them.
        SelectCompetition(side, -1);
    }
}

// Reads a side afresh for the given entry, even when that entry is already selected; reselect
// relies on this to show changes. An index outside the list clears the labels but keeps compId,
// groupNo and comp, so the caller has to reset those.
void TTeamMovementForm::SelectCompetition(int side, int index)
{
    Side &s = sides[side];
    // Calls from code may come with an index the combo box does not show yet. After a click by the
    // user the two agree and nothing is set.
    if (s.combo->currentIndex() != index) {
        const QSignalBlocker block(s.combo);
        s.combo->setCurrentIndex(index);
    }
    if (index < 0 || index >= s.entries.size()) {
        s.teamsLabel->clear();
        s.roundsLabel->clear();
        s.byesLabel->clear();
        updateButtons();
        return;
    }
    // The old kind must be kept before s.comp is overwritten below, as it is what the new kind is
    // compared with. With no competition before, it is the default kind that LoadUnallocatedTeams
    // also uses in that case.
    const TCompKind before = side == 0 && s.comp ? s.comp->kind() : TCompKind{};
    s.compId = s.entries[index].CompID;
    s.groupNo = s.entries[index].GroupNo;
    s.comp = ReadMoveComp(conn_, s.compId);
    s.competitors->close();
    s.competitors->setParam(QStringLiteral("CompID"), s.compId);
    s.competitors->setParam(QStringLiteral("GroupNo"), s.groupNo);
    RefreshDataSet(*s.competitors, {RefreshTransaction::Commit});
    const TSideRounds rounds = s.comp ? SideRounds(conn_, *s.comp, s.groupNo) : TSideRounds{};
    s.teamsLabel->setText(QStringLiteral("%1 Teams").arg(s.competitors->recordCount()));
    s.roundsLabel->setText(QStringLiteral("%1 of %2 rounds played.").arg(rounds.LastRound).arg(rounds.Rounds));
    // Byes are shown for an entry without a pool (groupNo -1). For a pool the label is emptied, so
    // that no number from the previous choice is left standing.
    s.byesLabel->setText(s.groupNo == -1 && s.comp ? sys::countOf(s.comp->NumByes, QStringLiteral("byes")) : QString());
    // The unallocated teams depend on the left side, so a choice on the right never loads them
    // here. On the left, changing to another competition of the same kind keeps the open list and
    // its current row.
    if (side == 0 && (!FIBUnallocatedTeamsQuery.isOpen() || !s.comp || !(s.comp->kind() == before)))
        LoadUnallocatedTeams();
    updateButtons();
}

// Lists the teams for the kind of the left competition, or for the default kind when none is
// chosen there. Both the radio button and that kind go into the statement, so it is built anew at
// each call.
void TTeamMovementForm::LoadUnallocatedTeams()
{
    const TCompKind kind = sides[0].comp ? sides[0].comp->kind() : TCompKind{};
    FIBUnallocatedTeamsQuery.close();
    FIBUnallocatedTeamsQuery.setSelectSql(UnallocatedTeamsSql(
        kind, rbAllUnallocated->isChecked() ? TUnallocatedChoice::AllUnallocated : TUnallocatedChoice::PlayedGames));
    RefreshDataSet(FIBUnallocatedTeamsQuery, {RefreshTransaction::Commit});
    unallocatedLabel->setText(QStringLiteral("%1 Teams").arg(FIBUnallocatedTeamsQuery.recordCount()));
    // Follows from the list just read. MoveTeamIn sets the flag again from its own argument before
    // it uses it.
    UseTeamFromList = !FIBUnallocatedTeamsQuery.isEmpty();
    updateButtons();
}

// Works out the buttons from the fields of both sides and the three lists, so it has to run after
// a change to them. SelectCompetition and LoadUnallocatedTeams end with it.
void TTeamMovementForm::updateButtons()
{
    const bool anyUnallocated = FIBUnallocatedTeamsQuery.isOpen() && !FIBUnallocatedTeamsQuery.isEmpty();
    bool listed[2] = {false, false};
    for (int side = 0; side < 2; ++side) {
        Side &s = sides[side];
        // The test is on compId, because groupNo -1 has two meanings: nothing chosen, and a chosen
        // competition without a pool.
        const bool chosen = s.compId != -1;
        listed[side] = chosen && s.competitors->isOpen() && !s.competitors->isEmpty();
        s.editFixture->setEnabled(chosen);
        s.renumber->setEnabled(chosen);
        s.redraw->setEnabled(chosen);
        s.moveOut->setEnabled(listed[side]);
        s.newTeam->setEnabled(listed[side]);
        s.moveIn->setEnabled(chosen && anyUnallocated);
    }
    const bool both = sides[0].compId != -1 && sides[1].compId != -1;
    // A move needs a choice on both sides and a team on the side it leaves. The receiving side may
    // be empty.
    btnMoveRight->setEnabled(both && listed[0]);
    btnMoveLeft->setEnabled(both && listed[1]);
}

// The team in the current row of a side's list. 0 means that there is none, and the callers stop
// on it.
int TTeamMovementForm::selectedTeam(int side) const
{
    const db::DataSet &list = *sides[side].competitors;
    if (!list.isOpen() || list.isEmpty())
        return 0;
    return list.value(QStringLiteral("COMPETITORID")).toInt();
}

// Reads a side again with its present choice. The entry is found by both numbers, since CompID
// alone could lead to another group of the same competition. Without a match the side stays as it
// is.
void TTeamMovementForm::reselect(int side)
{
    Side &s = sides[side];
    if (s.compId == -1)
        return;
    for (int i = 0; i < s.entries.size(); ++i)
        if (s.entries[i].CompID == s.compId && s.entries[i].GroupNo == s.groupNo) {
            SelectCompetition(side, i);
            return;
        }
}

// The order matters. The changed side comes first, as the list below takes its kind from the left
// competition. That list is then loaded explicitly, because SelectCompetition skips it while the
// kind is unchanged. The other side comes last, since it can show the same competition.
void TTeamMovementForm::afterChange(int side)
{
    reselect(side);
    LoadUnallocatedTeams();
    reselect(1 - side);
}

// Carries out the user's answer after a withdrawal or an entry. For example, when a team has
// entered pool 3 and the answer is EditFixture, pool 3 gets its template first and then the match
// picker opens. After a withdrawal the same answer opens the picker without setting a template.
void TTeamMovementForm::runRedrawAfter(int side, TFixtureFollowUp followUp, int compId, int groupNo,
                                       bool afterWithdrawal)
{
    if (followUp != TFixtureFollowUp::Redraw) {
        // After an entry a pool gets the template for its new number of teams
        // (the main group's is kept only with a redraw).
        if (groupNo != -1 && !afterWithdrawal)
            SetFixtureTemplate(conn_, compId, groupNo);
        if (followUp == TFixtureFollowUp::EditFixture)
            EditFixture(side);
        return;
    }
    // The numbering window opens only if there is a gap, as with 1, 2, 4, and the message appears
    // only after its OK.
    if (afterWithdrawal) {
        // After a withdrawal the numbers must run 1..n before the redraw.
        if (!fixtures::CompetitorNumbersContiguous(conn_, compId, groupNo) &&
            renumberWindow(compId, groupNo == -1 ? 0 : groupNo,
                           QStringLiteral("Please re-number the teams consecutively before the fixture is re-drawn")))
            dialogs().message(QStringLiteral("Team numbers have been re-ordered for %1")
                                  .arg(sides[side].comp ? sides[side].comp->Name : QString()));
        // False drops the "Are you sure" question, as the user has just chosen the redraw. Redraw
        // still checks the numbers itself, so if the numbering window was cancelled, it asks
        // whether to go on with the gaps.
        Redraw(side, false);
        return;
    }
    // The template is set before the competition is read and drawn. The 1 passed to the wizard is
    // the value Redraw uses for a group that has started. This path does not reload the sides, so
    // the callers do it afterwards.
    SetFixtureTemplate(conn_, compId, groupNo);
    const auto comp = ReadMoveComp(conn_, compId);
    DrawWithFixtureWizard(conn_, compId, groupNo, 1, comp ? comp->CompetitorType : 1);
}

// The round is carried in the Tag of the picked entry. Callers treat a negative result as
// cancelled and stop before anything is written.
int TTeamMovementForm::askWithdrawalRound(int compId, int groupNo)
{
    const TPickNumberResult picked = pickNumber(WithdrawalRoundRequest(conn_, compId, groupNo));
    if (!picked.Ok) {
        dialogs().message(QStringLiteral("Team withdrawal has been cancelled"));
        return -1;
    }
    return picked.Tag;
}

// Takes the selected team out of its group: confirm, ask the round, withdraw, reload, then offer
// the redraw. If WithdrawTeam returns nothing, the lists are not read again.
void TTeamMovementForm::MoveTeamOut(int side)
{
    Side &s = sides[side];
    const int team = selectedTeam(side);
    if (team == 0 || !s.comp)
        return;
    // The three values go into one arg call, which fills the places in a single pass. In chained
    // calls a name containing "%2" would be taken for a place to fill.
    if (!dialogs().confirm(QStringLiteral("Are you sure you wish to move %1 %2 %3?")
                               .arg(s.competitors->value(QStringLiteral("NAME")).toString(), QStringLiteral("out of"),
                                    s.comp->Name)))
        return;
    // Set before the round is asked and before the database is changed, so the placeholders are
    // also renumbered on closing when the pick is cancelled or the withdrawal fails part way.
    ByeNumbersTouched = true;
    // Kept apart from the side, because afterChange selects the group again and assigns these
    // fields anew. The follow-up then works on the group that the withdrawal ran on.
    const int compId = s.compId, groupNo = s.groupNo;
    const int round = askWithdrawalRound(compId, groupNo);
    if (round < 0)
        return;
    const auto w = WithdrawTeam(conn_, compId, groupNo, team, round);
    if (!w)
        return;
    afterChange(side);
    runRedrawAfter(side, OfferWithdrawalRedraw(*w), compId, groupNo, true);
}

// Enters either the current team of the unallocated list or a team made on the spot. Both ways end
// in the same EnterTeam call; a new team has 0 as its source competition.
void TTeamMovementForm::MoveTeamIn(int side, bool newTeam)
{
    Side &s = sides[side];
    if (!s.comp)
        return;
    UseTeamFromList = !newTeam;
    if (UseTeamFromList && (!FIBUnallocatedTeamsQuery.isOpen() || FIBUnallocatedTeamsQuery.isEmpty()))
        return;
    CheckEntryFinals(conn_, s.compId);
    int team = 0, source = 0;
    if (UseTeamFromList) {
        team = FIBUnallocatedTeamsQuery.value(QStringLiteral("TEAM_ID")).toInt();
        const db::DataSet &list = *s.competitors;
        // The column is looked up once, then the rows loaded for this side are compared by id. For
        // a team already there the exception ends the command before the user is asked to confirm.
        const int field = list.fieldIndex(QStringLiteral("COMPETITORID"));
        for (int r = 0; list.isOpen() && r < list.recordCount(); ++r)
            if (list.value(r, field).toInt() == team)
                throw EPYCException(
                    QStringLiteral("This team is already in the competition you are trying to move it to."));
        if (!dialogs().confirm(QStringLiteral("Are you sure you wish to move %1 %2 %3?")
                                   .arg(FIBUnallocatedTeamsQuery.value(QStringLiteral("NAME")).toString(),
                                        QStringLiteral("into"), s.combo->currentText())))
            return;
        CheckTeamKind(conn_, s.comp->kind(), team);
        source = FIBUnallocatedTeamsQuery.value(QStringLiteral("COMP_ID")).toInt();
    } else {
        if (!dialogs().confirm(
                QStringLiteral("Are you sure that you wish to create a new team to put into this competition?")))
            return;
        team = NewTeamForCompetition(*s.comp);
    }
    // No team was made: the pick or the team form was cancelled. Nothing has been entered at this
    // point.
    if (team == 0)
        return;
    ByeNumbersTouched = true;
    const int compId = s.compId, groupNo = s.groupNo;
    const auto e = EnterTeam(conn_, TEntryRequest{source, -1, compId, groupNo, team, false});
    // Nothing was entered, yet the lists are read again, since with a new team the team form has
    // already run by now.
    if (!e) {
        afterChange(side);
        return;
    }
    // The lists are read twice on purpose. The first time gives the follow-up a fresh s.comp,
    // which EditFixture uses; the second shows the result of the draw, because the redraw after an
    // entry does not reload the sides.
    afterChange(side);
    runRedrawAfter(side, OfferEntryRedraw(*e), compId, groupNo, false);
    afterChange(side);
}

// Moves the selected team to the other side in one step. It combines the follow-ups of a
// withdrawal and of an entry, so the user can be offered a redraw for both groups.
void TTeamMovementForm::MoveTeam(int fromSide)
{
    RunCommand(kCommandError, [&] {
        const int toSide = 1 - fromSide;
        Side &from = sides[fromSide];
        Side &to = sides[toSide];
        const int team = selectedTeam(fromSide);
        if (team == 0 || !from.comp || !to.comp)
            return;
        // Collects a side's competition, group and the ids of its listed competitors, so that
        // CheckGroupMove can judge the move from what the window shows.
        auto choice = [](const Side &s) {
            TSideChoice c{s.compId, s.groupNo, {}};
            const int field = s.competitors->fieldIndex(QStringLiteral("COMPETITORID"));
            for (int r = 0; s.competitors->isOpen() && r < s.competitors->recordCount(); ++r)
                c.Competitors << s.competitors->value(r, field).toInt();
            return c;
        };
        // Checked before the confirmation, so that the user is not asked about a move that is then
        // refused. The last argument is true for a move from left to right.
        CheckGroupMove(conn_, choice(from), choice(to), team, fromSide == 0);
        if (!dialogs().confirm(QStringLiteral("Are you sure you wish to move %1 from %2 to %3?")
                                   .arg(from.competitors->value(QStringLiteral("NAME")).toString(), from.comp->Name,
                                        to.comp->Name)))
            return;
        // All four numbers are copied, because afterChange reads both sides again before the
        // follow-ups need them.
        const int sourceComp = from.compId, sourceGroup = from.groupNo, targetComp = to.compId,
                  targetGroup = to.groupNo;
        ByeNumbersTouched = true;
        const int round = askWithdrawalRound(sourceComp, sourceGroup);
        if (round < 0)
            return;
        // The namespace picks the free function, which this method's own name would hide. Its
        // single result holds both the withdrawal and the entry.
        const auto move =
            organisation::MoveTeam(conn_, sourceComp, sourceGroup, targetComp, targetGroup, team, round);
        if (!move)
            return;
        afterChange(fromSide);
        // The group the team left is dealt with to the end first. The offer for the receiving
        // group is made after that, so the two sets of questions do not mix.
        runRedrawAfter(fromSide, OfferWithdrawalRedraw(move->Withdrawal), sourceComp, sourceGroup, true);
        runRedrawAfter(toSide, OfferEntryRedraw(move->Entry), targetComp, targetGroup, false);
        // Reloads once more, because the redraw after an entry leaves the lists as they were.
        afterChange(fromSide);
    });
}

void TTeamMovementForm::Renumber(int side)
{
    Side &s = sides[side];
    if (s.compId == -1)
        return;
    // Group 0 lists the whole competition's numbers.
    renumberWindow(s.compId, s.groupNo == -1 ? 0 : s.groupNo, QString());
    // Both sides are read again whatever the dialog returned, as the other side can show the same
    // competition.
    reselect(side);
    reselect(1 - side);
}

// The picker is given the competition and its style but not the pool, so a side showing a pool
// opens it for the competition as a whole.
void TTeamMovementForm::EditFixture(int side)
{
    const Side &s = sides[side];
    if (s.compId == -1 || !s.comp)
        return;
    fixtures::MatchPickerCall call;
    call.compId = s.compId;
    call.compStyle = s.comp->CompStyle;
    call.mode = 1;
    call.caption = QStringLiteral("Select Match for Editing");
    fixtures::OuterWindows().showMatchPicker(call);
}

// Draws the group of a side again after up to two questions. The first is left out when asked is
// false; the one about gaps in the numbers is put in both cases, and a "no" to either ends the
// method with nothing drawn.
void TTeamMovementForm::Redraw(int side, bool asked)
{
    Side &s = sides[side];
    if (s.compId == -1)
        return;
    if (asked && !dialogs().confirm(QStringLiteral("Are you sure you wish to re-draw this competition?")))
        return;
    if (!fixtures::CompetitorNumbersContiguous(conn_, s.compId, s.groupNo) &&
        !dialogs().confirm(QStringLiteral(
            "Team numbers are not consecutive in this competition, do you wish to continue with a redraw?")))
        return;
    // Read again instead of using s.comp, because the competition may have started since the side
    // was loaded.
    const auto comp = ReadMoveComp(conn_, s.compId);
    if (!comp)
        return;
    // A pool is judged by its own games. In a started competition, a pool that has not begun still
    // passes 0 to the wizard, while an entry without a pool goes by the competition's Started.
    const bool started =
        s.groupNo == -1 ? comp->Started : fixtures::IsGroupStarted(conn_, s.compId, s.groupNo);
    DrawWithFixtureWizard(conn_, s.compId, s.groupNo, started ? 1 : 0, comp->CompetitorType);
    reselect(0);
    reselect(1);
}

void TTeamMovementForm::LadderAdjustment(int side)
{
    const int team = selectedTeam(side);
    if (team == 0)
        return;
    // The competition is taken from the competitor's own row, not from the side's compId.
    const int compId = sides[side].competitors->value(QStringLiteral("COMPID")).toInt();
    ShowLaddAdjForm(conn_, compId, team, MaxPlayedRound(compId, -1), -1, false, this);
}

void TTeamMovementForm::ViewTeamsResults()
{
    if (!FIBUnallocatedTeamsQuery.isOpen() || FIBUnallocatedTeamsQuery.isEmpty())
        return;
    const int team = FIBUnallocatedTeamsQuery.value(QStringLiteral("TEAM_ID")).toInt();
    ShowInfoText({QStringLiteral("Team Results to Date"), fixtures::BuildTeamGameRecord(conn_, team).split(QLatin1Char('\n')),
                  team, 2, QStringLiteral("Team Results")});
}

// The right to add teams is checked here for both ways, before a window opens. Type 1 goes
// straight to the team form; other types first need their players picked. The result is 0 when the
// form is not accepted, and MoveTeamIn then stops.
int TTeamMovementForm::NewTeamForCompetition(const TMoveComp &comp)
{
    CheckWrite(raTeams, wkAdd);
    if (comp.CompetitorType != 1)
        return NewPlayerTeam(comp);
    TTeamsForm form(conn_, this);
    form.OpenMode = TTeamsForm::ModeInsert;
    form.NewRecStatus = 1;
    form.OpenFormWith(0, -999, false, QLatin1Char('F'), 0, 0, true);
    // The id is read after the dialog has closed, which works because the form object lives until
    // the end of this method.
    return showTeamForm(form) == QDialog::Accepted ? form.GetTeamID() : 0;
}

// Makes or finds the team for one player or a pair, then shows it in the team form. A competition
// that is neither singles (S) nor doubles (D) gives 0 without a question.
int TTeamMovementForm::NewPlayerTeam(const TMoveComp &comp)
{
    const bool doubles = comp.SinglesOrDoubles == QLatin1Char('D');
    if (!doubles && comp.SinglesOrDoubles != QLatin1Char('S'))
        return 0;
    const QString sql = CompetitionPlayersSql(comp.Sex, doubles);
    const QList<int> members =
        pickMembers(sql, comp.CompID,
                    doubles ? QStringLiteral("Select 2 players for this team")
                            : QStringLiteral("Select a player to add to the competition"),
                    doubles ? 2 : 1);
    // The number is checked here as well, because pickMembers can be replaced and members[1] is
    // read below for doubles.
    if (members.isEmpty() || (doubles && members.size() != 2))
        return 0;
    const int a = members[0], b = doubles ? members[1] : 0;
    int existing = organisation::FindPlayerTeam(conn_, a, b);
    // A team found for a single player is used without asking. For a pair the user decides: if
    // team 7 exists, Yes opens the form with 7, No sets existing to 0 so that the form gets -999
    // as for a new team, and Cancel makes no team.
    if (doubles && existing != 0) {
        const ui::Button answer = dialogs().askYesNoCancel(
            QStringLiteral("There is an existing doubles team containing these 2 players, do you wish to use this team?"),
            ui::Icon::Warning);
        if (answer == ui::Button::Cancel)
            return 0;
        if (answer == ui::Button::No)
            existing = 0;
    }
    TTeamsForm form(conn_, this);
    form.OpenMode = TTeamsForm::ModeInsert;
    form.NewRecStatus = 1;
    form.OpenFormWith(0, existing != 0 ? existing : -999, false, QLatin1Char('T'), a, b, true);
    return showTeamForm(form) == QDialog::Accepted ? form.GetTeamID() : 0;
}

// Runs once per showing, however often the window is told to finish. closed_ is set before the
// work, so a failure in the renumbering is not followed by a second try. StartCompID is cleared so
// that the next showing does not reuse it.
void TTeamMovementForm::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    if (ByeNumbersTouched)
        RenumberPlaceholderSides(conn_);
    StartCompID = 0;
}

void TTeamMovementForm::helpRequested()
{
    ShowHelpTopic(this, 0, QStringLiteral("compsetup\\regrading.htm"));
}

void TTeamMovementForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Running FormShow for them would throw away the user's choice on both sides.
    if (!event->spontaneous())
        RunCommand(kCommandError, [this] { FormShow(); });
}

// Accepting, rejecting and closing a dialog all come through done, so the closing work is placed
// here and not on the Close button. It runs before the base class ends the dialog.
void TTeamMovementForm::done(int result)
{
    RunCommand(kCommandError, [this] { FormClose(); });
    Form::done(result);
}

} // namespace pennant::organisation
