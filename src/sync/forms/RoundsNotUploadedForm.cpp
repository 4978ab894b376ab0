/*
 * Edits the list of rounds that the upload leaves out. The competition chosen in the combo box
 * decides which SQL LoadList gives rounds_, and that data set feeds the grid. Add and Delete
 * collect TExcludedRound values, write them through RunAction and then read the list again.
 * changed_ remembers whether a write has succeeded since the last OpenRoundsFor, and both ways of
 * closing the window turn it into the dialog result.
 */
#include "sync/forms/RoundsNotUploadedForm.h"

#include "core/ErrorBox.h"
#include "core/Rights.h"
#include "core/SqlHelpers.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/EmptyText.h"
#include "platform/ui/DataSetModel.h"
#include "reports/forms/ParamExpertForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace pennant::sync {

namespace {

// Shows the pick list and turns its rows into rounds. The columns are competition, pool, round,
// competition id and pool number, while a TExcludedRound is filled as competition, pool number,
// round: a row ("Cup", "A", 7, 12, 3) becomes {12, 3, 7}. Cancelling gives nullopt, and accepting
// without a selection gives an empty list.
std::optional<QList<TExcludedRound>> pickWithExpert(const QString &sql, const QVariantList &params)
{
    TParamExpertForm dialog;
    dialog.SetUpQuery(sql, QStringLiteral("1,5,3"), QStringLiteral("Competition\nPool\nRound\nComp ID\nPool No"), params,
                      true, true, false, PickNoDefault, 0, {}, false);
    dialog.setWindowTitle(QStringLiteral("Select Competition Rounds to exclude from Upload"));
    // The two id columns are hidden only from view: the picked rows still carry them, and the loop
    // below reads them.
    dialog.Grid()->setColumnHidden(3, true);
    dialog.Grid()->setColumnHidden(4, true);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QList<TExcludedRound> rounds;
    // Rows with fewer than five values are skipped, as at(4) would be out of range.
    for (const QVariantList &row : dialog.PickRows().Selected)
        if (row.size() >= 5)
            rounds.append({row.at(3).toInt(), row.at(4).toInt(), row.at(2).toInt()});
    return rounds;
}

} // namespace

// The base class gets a reference to rounds_ before that member is constructed, so the base
// constructor may bind it but must not use it.
TRoundsNotUploadedForm::TRoundsNotUploadedForm(db::Connection &connection, QWidget *parent)
    : ListEditForm(rounds_, parent), connection_(connection), competitions_(connection), rounds_(connection)
{
    setObjectName(QStringLiteral("RoundsNotUploadedForm"));
    setWindowTitle(QStringLiteral("Uploader Round Configuration"));
    pickRounds = pickWithExpert;
    competitions_.setSelectSql(ExcludedRoundsCompetitionSql());
    competitions_.setUpdateMode(db::UpdateMode::ReadOnly);
    competitions_.open();
    rounds_.setSelectSql(ExcludedRoundsListSql(0));
    rounds_.setUpdateMode(db::UpdateMode::ReadOnly);
    rounds_.open();

    ui::ListEditDef def;
    def.dataSetName = QStringLiteral("RoundsNotUploadedQuery");
    def.grid = {{"COMPNAME", "Competition", ui::FieldKind::Text},
                {"GROUPNAME", "Pool", ui::FieldKind::Text},
                {"ROUNDNO", "Round", ui::FieldKind::Number, {}, 0}};
    def.gridName = QStringLiteral("grdRounds");
    // The list form's own editing is switched off, because rounds are added and removed in groups
    // by the two buttons created below.
    def.canAdd = def.canEdit = def.canDelete = false;
    def.countNoun = QStringLiteral("excluded rounds");
    def.closeText = QStringLiteral("Close");
    build(def);
    grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid()->setMinimumWidth(480);
    ui::SetEmptyText(grid(), QStringLiteral("<No inactive statistics to display>"));

    auto *label = new QLabel(QStringLiteral("Competition:"), this);
    cbCompetition = new QComboBox(this);
    cbCompetition->setObjectName(QStringLiteral("cbCompetition"));
    cbCompetition->setModel(new ui::DataSetModel(competitions_, {{"NAME", "Competition"}}, cbCompetition));
    cbCompetition->setMinimumWidth(300);
    editor().filterRow()->addWidget(label);
    editor().filterRow()->addWidget(cbCompetition, 1);
    // activated comes only from a choice by the user, not from setCurrentIndex, which is why
    // OpenRoundsFor calls LoadList itself.
    connect(cbCompetition, &QComboBox::activated, this, [this] { LoadList(); });

    btnAddRounds = editor().addButton("btnAddRounds", QStringLiteral("&Add"));
    btnDeleteRounds = editor().addButton("btnDeleteRounds", QStringLiteral("&Delete"));
    connect(btnAddRounds, &QPushButton::clicked, this, &TRoundsNotUploadedForm::btnAddClick);
    connect(btnDeleteRounds, &QPushButton::clicked, this, &TRoundsNotUploadedForm::btnDeleteClick);
    // Every earlier receiver of the click is dropped first, so that btnCloseClick alone decides
    // the dialog result.
    if (btnClose) {
        disconnect(btnClose, &QPushButton::clicked, nullptr, nullptr);
        connect(btnClose, &QPushButton::clicked, this, &TRoundsNotUploadedForm::btnCloseClick);
    }
    OpenRoundsFor(0, true);
}

TRoundsNotUploadedForm::~TRoundsNotUploadedForm() = default;

void TRoundsNotUploadedForm::OpenRoundsFor(int compId, bool allowCompetitionChange)
{
    RunCommand(QStringLiteral("reading the competitions"),
               [&] { RefreshDataSet(competitions_, {RefreshTransaction::Commit}); });
    // An id that is not found falls back to the first row. With the ids 0, 12 and 15, asking for
    // 15 selects row 2 and asking for 99 selects row 0.
    int index = 0;
    for (int row = 0; row < competitions_.recordCount(); ++row)
        if (competitions_.value(row, competitions_.fieldIndex(QStringLiteral("COMP_ID"))).toInt() == compId)
            index = row;
    cbCompetition->setCurrentIndex(index);
    cbCompetition->setEnabled(allowCompetitionChange);
    LoadList();
    // Changes count from here on, so a form that is opened again does not report the writes of its
    // previous use.
    changed_ = false;
}

// The combo box index is used directly as the row of competitions_, which holds because its model
// shows that data set. Without a valid row the result is 0, the same value as for all
// competitions.
int TRoundsNotUploadedForm::CompetitionId() const
{
    const int row = cbCompetition->currentIndex();
    if (row < 0 || row >= competitions_.recordCount())
        return 0;
    return competitions_.value(row, competitions_.fieldIndex(QStringLiteral("COMP_ID"))).toInt();
}

// The SQL text depends on the competition, so the text is set first, old parameters are cleared,
// and CompID is bound only when the id is not 0.
void TRoundsNotUploadedForm::LoadList()
{
    const int compId = CompetitionId();
    RunCommand(QStringLiteral("reading the excluded rounds"), [&] {
        rounds_.setSelectSql(ExcludedRoundsListSql(compId));
        rounds_.clearParams();
        if (compId != 0)
            rounds_.setParam(QStringLiteral("CompID"), compId);
        RefreshDataSet(rounds_, {RefreshTransaction::Commit});
    });
    // A data set that is not open counts as 0 rounds.
    if (lblCount)
        lblCount->setText(ui::CountText(rounds_.isOpen() ? rounds_.recordCount() : 0, QStringLiteral("excluded rounds")));
}

// Grid rows serve directly as rows of rounds_. They are sorted because the selection model
// promises no order, so the result follows the list from top to bottom.
QList<TExcludedRound> TRoundsNotUploadedForm::selectedRounds() const
{
    QList<TExcludedRound> out;
    if (!grid()->selectionModel())
        return out;
    QList<int> rows;
    for (const QModelIndex &index : grid()->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    auto field = [this](const char *name) { return rounds_.fieldIndex(QString::fromLatin1(name)); };
    for (int row : rows)
        out.append({rounds_.value(row, field("COMPID")).toInt(), rounds_.value(row, field("GROUPNO")).toInt(),
                    rounds_.value(row, field("ROUNDNO")).toInt()});
    return out;
}

// The rights are asked before the pick list opens. An id of 0 passes no parameter. Cancelling and
// choosing nothing both end here without a write or a reload.
void TRoundsNotUploadedForm::btnAddClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    const int compId = CompetitionId();
    QVariantList params;
    if (compId > 0)
        params << compId;
    std::optional<QList<TExcludedRound>> chosen;
    if (!RunCommand(QStringLiteral("selecting the rounds"), [&] { chosen = pickRounds(RoundsToExcludeSql(compId), params); }))
        return;
    if (!chosen || chosen->isEmpty())
        return;
    // changed_ is set only when the action succeeds, but the list is read again in both cases, so
    // the grid shows what the database holds.
    if (RunAction(QStringLiteral("excluding the rounds"), connection_,
                  [&](db::Transaction &tr) { AddExcludedRounds(tr, *chosen); }))
        changed_ = true;
    LoadList();
}

void TRoundsNotUploadedForm::btnDeleteClick()
{
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    // The selection is taken once, before the question, so the number the user confirms and the
    // rounds removed come from the same list.
    const QList<TExcludedRound> chosen = selectedRounds();
    if (chosen.isEmpty())
        return;
    if (!ui::dialogs().confirm(
            QStringLiteral("Are you sure you wish to remove the %1 round(s) from the exclusion list?").arg(chosen.size())))
        return;
    if (RunAction(QStringLiteral("removing the excluded rounds"), connection_,
                  [&](db::Transaction &tr) { RemoveExcludedRounds(tr, chosen); }))
        changed_ = true;
    LoadList();
}

// The result does not undo or confirm anything, as each write has already had its own transaction;
// it only tells the caller whether to refresh.
void TRoundsNotUploadedForm::btnCloseClick()
{
    done(changed_ ? QDialog::Accepted : QDialog::Rejected);
}

void TRoundsNotUploadedForm::reject()
{
    // Escape and the close box end the window like Close.
    if (changed_)
        ListEditForm::done(QDialog::Accepted);
    else
        ListEditForm::reject();
}

} // namespace pennant::sync
