/*
 * Lists the ladder adjustments of one competition or of all, and lets the user add, edit and
 * delete them or rebuild the ladder they belong to. The competition box decides what
 * OpenLaddAdjQuery selects, and id 0 stands for all competitions. The box therefore has to be
 * loaded and set before the query runs, which OpenForCompetition and the first showEvent both do
 * in that order. Edit, Delete and Rebuild act on the current record of FIBLaddAdj, and the first
 * two reload the list afterwards, as Add does.
 */
#include "ladders/forms/EditLaddAdjForm2.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/Terminology.h"
#include "core/Rights.h"
#include "ladders/LadderView.h"
#include "ladders/StatsModule.h"
#include "shell/forms/FormCommon.h"
#include "ladders/forms/LaddAdjForm.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/GridLayout.h"
#include "shell/forms/WaitForm.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant {

namespace {
// The grid's layout is saved and restored under this key and name. Both calls have to use the same
// pair, or a saved layout is not found again.
const QString GridKey = QStringLiteral("Software\\Kestrelby\\Pennantry\\v7\\EditLaddAdjFormGrid");
const QString GridLayoutName = QStringLiteral("Edit Ladder Adjust Grid Layout");
} // namespace

TEditLaddAdjForm2::TEditLaddAdjForm2(db::Connection &conn, TStatsModule &stats, QWidget *parent)
    : ui::Form(parent), FIBComps(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBLaddAdj(conn, db::TransactionOptions::readOnlyCommitted()), conn_(conn), stats_(stats)
{
    setObjectName(QStringLiteral("EditLaddAdjForm2"));
    setWindowTitle(QStringLiteral("Ladder Adjustment Administration"));
    registerDataSet(QStringLiteral("FIBLaddAdjQuery"), FIBLaddAdj);
    // AddClick and EditClick open the adjustment form through this function object. It returns
    // only when the modal form is closed, so the reload that follows sees what the form saved.
    openAdjustment = [this](int compId, int teamId, bool allowChange, int groupNo, int roundNo) {
        TLaddAdjForm form(conn_, this);
        form.OpenLaddAdjFormWith(compId, teamId, allowChange, groupNo, roundNo);
        form.exec();
    };
    CompBox = new QComboBox(this);
    CompBox->setModel(new ui::DataSetModel(FIBComps, {{"NAME", "Competition"}}, CompBox));
    ViewAll = new QCheckBox(QStringLiteral("View All"), this);
    Grid = statforms::makeGrid(this);
    Model = new ui::DataSetModel(FIBLaddAdj,
                                 {{"TEAM_ID", "Team ID"},
                                  {"TEAMNAME", "Team Name"},
                                  {"COMPNAME", "Competition"},
                                  {"ROUNDNO", "Round"},
                                  {"PLAYED", "Played"},
                                  {"WON", "W"},
                                  {"LOST", "L"},
                                  {"DRAWN", "D"},
                                  {"BYES", "B"},
                                  {"WASHOUTS", "Wsht"},
                                  {"FORFEITS", "Ffts"},
                                  {"PENALTY_POINTS", "Penalty Pts"},
                                  {"FOR_", "For"},
                                  {"AGAINST", "Ag"},
                                  {"POINTS", "Pts"}},
                                 Grid);
    Grid->setModel(Model);
    // The buttons read the current record of FIBLaddAdj and not the grid's selection, so the data
    // set has to follow the row chosen in the grid.
    statforms::followGrid(Grid, FIBLaddAdj);
    CountLabel = new QLabel(this);
    btnAdd = new QPushButton(QStringLiteral("Add"), this);
    btnEdit = new QPushButton(QStringLiteral("Edit"), this);
    btnDelete = new QPushButton(QStringLiteral("Delete"), this);
    btnRebuild = new QPushButton(QStringLiteral("Rebuild"), this);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Competition"), this));
    top->addWidget(CompBox, 1);
    top->addWidget(ViewAll);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CountLabel);
    buttons->addStretch();
    for (QPushButton *b : {btnAdd, btnEdit, btnDelete, btnRebuild, help, close})
        buttons->addWidget(b);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Grid);
    lay->addLayout(buttons);
    // The activated signal is sent for the user's choice only. Setting the box in chooseComp does
    // not run the query, so callers of chooseComp run it themselves.
    connect(CompBox, &QComboBox::activated, this, [this] { RunCommand(statforms::ShowFailures, [this] { OpenLaddAdjQuery(); }); });
    connect(ViewAll, &QCheckBox::toggled, this, [this](bool on) { setViewAll(on); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { EditClick(); });
    connect(Grid, &QTableView::doubleClicked, this, [this] { EditClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(btnRebuild, &QPushButton::clicked, this, [this] { RebuildClick(); });
    // Closing through reject leads to done, where the grid layout is saved.
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    connect(help, &QPushButton::clicked, this, [this] { helpRequested(); });
    resize(820, 460);
}

TEditLaddAdjForm2::~TEditLaddAdjForm2() = default;

// Reads the competitions for the box again under another filter. The set is closed first because
// its select text changes, and compsLoaded_ then keeps showEvent from replacing this list with its
// default one.
void TEditLaddAdjForm2::loadComps(int compFilter)
{
    FIBComps.close();
    FIBComps.setSelectSql(AdjustmentCompsSelect(compFilter));
    FIBComps.setParam(QStringLiteral("AllText"), ApplyTerminology(QStringLiteral(" All Competitions")));
    loading_ = true;
    FIBComps.open();
    loading_ = false;
    compsLoaded_ = true;
}

void TEditLaddAdjForm2::chooseComp(int compId)
{
    for (int i = 0; i < FIBComps.recordCount(); ++i)
        if (FIBComps.value(i, FIBComps.fieldIndex(QStringLiteral("COMP_ID"))).toInt() == compId) {
            CompBox->setCurrentIndex(i);
            return;
        }
    // An id that is not in the list falls back to the first entry.
    CompBox->setCurrentIndex(0);
}

// Having no valid entry gives 0, the same value as all competitions, so the query then runs
// without a competition.
int TEditLaddAdjForm2::chosenCompID() const
{
    const int i = CompBox->currentIndex();
    if (i < 0 || i >= FIBComps.recordCount())
        return 0;
    return FIBComps.value(i, FIBComps.fieldIndex(QStringLiteral("COMP_ID"))).toInt();
}

void TEditLaddAdjForm2::OpenForCompetition(int compId, int compFilter)
{
    loadComps(compFilter);
    chooseComp(compId);
    OpenLaddAdjQuery();
}

// Runs the list for the chosen competition and brings column, count and buttons into line with the
// result. Everything that changes the adjustments or the choice ends here.
void TEditLaddAdjForm2::OpenLaddAdjQuery()
{
    const int compId = chosenCompID();
    FIBLaddAdj.close();
    FIBLaddAdj.setSelectSql(AdjustmentsSelect(compId > 0));
    // The select for all competitions is built without a competition, so a CompID left from the
    // run before must not remain.
    FIBLaddAdj.clearParams();
    if (compId > 0)
        FIBLaddAdj.setParam(QStringLiteral("CompID"), compId);
    FIBLaddAdj.open();
    const int compColumn = Model->columnOf(QStringLiteral("COMPNAME"));
    // The competition's name is shown only when the list mixes competitions; with one chosen, each
    // row would repeat it.
    Grid->setColumnHidden(compColumn, compId > 0);
    if (compId <= 0)
        Grid->setColumnWidth(compColumn, 200);
    const bool any = !FIBLaddAdj.isEmpty();
    CountLabel->setText(QStringLiteral("%1 ").arg(FIBLaddAdj.recordCount()) + ApplyTerminology(QStringLiteral("adjustments")));
    // These three need a current record. Add stays enabled, since an empty list is where the first
    // adjustment is made.
    btnEdit->setEnabled(any);
    btnDelete->setEnabled(any);
    btnRebuild->setEnabled(any);
}

QString TEditLaddAdjForm2::countText() const
{
    return CountLabel->text();
}

// Works for a click and for a call from code. If the box does not yet show the wanted state,
// setting it sends toggled, which calls this again, and that second call does the work; the early
// return keeps it from being done twice.
void TEditLaddAdjForm2::setViewAll(bool on)
{
    if (ViewAll->isChecked() != on) {
        ViewAll->setChecked(on); // comes back here through toggled
        return;
    }
    if (on) {
        // Has to be read before chooseComp(0) moves the box. If competition 7 was chosen,
        // switching View All on stores 7 and switching it off selects 7 again.
        rememberedComp_ = chosenCompID();
        chooseComp(0);
    } else {
        chooseComp(rememberedComp_);
    }
    // While all are shown the box is locked, so the remembered competition is still the one to
    // return to.
    CompBox->setEnabled(!on);
    RunCommand(statforms::ShowFailures, [this] { OpenLaddAdjQuery(); });
}

void TEditLaddAdjForm2::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    // Skipped when OpenForCompetition has already loaded the list, so that its competition and
    // filter are kept.
    if (!compsLoaded_) {
        RunCommand(statforms::ShowFailures, [this] {
            loadComps(1);
            chooseComp(0);
            OpenLaddAdjQuery();
        });
        RestoreGridLayout(Grid, GridKey, GridLayoutName);
    }
}

// In a Qt dialog accept and reject both end in done, so the layout is saved whichever of them
// closes the window.
void TEditLaddAdjForm2::done(int result)
{
    SaveGridLayout(Grid, GridKey, GridLayoutName);
    ui::Form::done(result);
}

void TEditLaddAdjForm2::AddClick()
{
    RunCommand(statforms::ShowFailures, [this] {
        CheckWrite(NoArea, wkAdd);
        try {
            // With View All ticked no competition is preset and 0 is passed. Team 0 and group -1
            // are passed because a new adjustment has neither yet.
            openAdjustment(ViewAll->isChecked() ? 0 : chosenCompID(), 0, true, -1, 0);
        } catch (...) {
            // The list is refreshed on a failure too, in case the form had already stored
            // something. The exception is thrown on so that RunCommand still deals with it.
            OpenLaddAdjQuery();
            throw;
        }
        OpenLaddAdjQuery();
    });
}

void TEditLaddAdjForm2::EditClick()
{
    if (FIBLaddAdj.isEmpty())
        return;
    RunCommand(statforms::ShowFailures, [this] {
        CheckWrite(NoArea, wkEdit);
        // The three ids are copied first, because the reload reopens the data set and loses the
        // current record. They are then used to find the edited row again.
        const int comp = FIBLaddAdj.value(QStringLiteral("COMP_ID")).toInt();
        const int team = FIBLaddAdj.value(QStringLiteral("TEAM_ID")).toInt();
        const int group = FIBLaddAdj.value(QStringLiteral("GROUPNO")).toInt();
        openAdjustment(comp, team, true, group, 0);
        OpenLaddAdjQuery();
        FIBLaddAdj.locate({QStringLiteral("COMP_ID"), QStringLiteral("TEAM_ID"), QStringLiteral("GROUPNO")},
                          {comp, team, group});
    });
}

void TEditLaddAdjForm2::DeleteClick()
{
    if (FIBLaddAdj.isEmpty())
        return;
    RunCommand(statforms::ShowFailures, [this] {
        CheckWrite(NoArea, wkDelete);
        // The question comes after the rights check, so a user without the right is not asked to
        // confirm. Declining leaves the list as it is.
        if (!ui::dialogs().confirm(ApplyTerminology(QStringLiteral("Are you sure you want to delete this ladder adjustment?")),
                                   ui::Icon::Warning))
            return;
        // The ids are read from the current record inside the transaction, so the reload must wait
        // until the transaction is over. Team, competition and group together name the adjustment
        // to delete.
        db::inAction(conn_, [this](db::Transaction &tr) {
            DeleteLadderAdjustment(tr, FIBLaddAdj.value(QStringLiteral("TEAM_ID")),
                                   FIBLaddAdj.value(QStringLiteral("COMP_ID")), FIBLaddAdj.value(QStringLiteral("GROUPNO")));
        });
        OpenLaddAdjQuery();
    });
}

void TEditLaddAdjForm2::RebuildClick()
{
    if (FIBLaddAdj.isEmpty())
        return;
    RunCommand(statforms::ShowFailures, [this] {
        // Competition, group and name are taken from the current adjustment, but the rebuild
        // covers that group's ladder and not just the one team. The user's rights are handed on to
        // RebuildAdjustedLadder.
        const int comp = FIBLaddAdj.value(QStringLiteral("COMP_ID")).toInt();
        const int group = FIBLaddAdj.value(QStringLiteral("GROUPNO")).toInt();
        const QString name = FIBLaddAdj.value(QStringLiteral("COMPNAME")).toString();
        // The wait window is shown without a modal loop, so the rebuild runs on below it. As a
        // local object it disappears when the command ends, also after an exception.
        TWaitForm wait(this);
        wait.show();
        RebuildAdjustedLadder(stats_, UserRights(), comp, group, name, &wait);
    });
}

void OpenLadderAdjustments(db::Connection &conn, TStatsModule &stats, QWidget *parent, int compId, int compFilter)
{
    TEditLaddAdjForm2 form(conn, stats, parent);
    // The list is filled before exec, so the first show finds it loaded. Without a competition,
    // showEvent loads the list and starts with all competitions.
    if (compId > 0)
        form.OpenForCompetition(compId, compFilter);
    form.exec();
}

} // namespace pennant
