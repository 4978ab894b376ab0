/*
 * Lets the user pick several teams from a filtered list and enters them into one competition. The
 * caller sets CompID before the window is shown, because the first show event reads the list for
 * that competition. Changing the status filter reads the list again, and each change of selection
 * updates the count beside the buttons. OK passes the selected team ids to InsertTeams and closes
 * the window only when that succeeds, leaving the outcome in result_.
 */
#include "competitions/forms/InsertTeamForm.h"

#include "competitions/InsertTeams.h"

#include <core/ErrorBox.h>
#include <core/GlobalState.h>
#include <core/ShellHelpers.h>
#include <core/SqlHelpers.h>
#include <core/Terminology.h>
#include <organisation/CustomFields.h>
#include <platform/ui/DataSetModel.h>
#include <platform/ui/GridLayout.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <set>

namespace pennant::competitions {

namespace {
const QString GridKey = QStringLiteral("Software\\Kestrelby\\Pennantry\\v7\\InsertTeamGrid");
const QString GridName = QStringLiteral("Insert Team Grid Layout");
} // namespace

// CompID has to be set between construction and exec, as showing the window runs the list
// statement with it. The form lives on the stack, so the caller learns only whether OK went
// through, not the detailed result.
bool TInsertTeamForm::Execute(db::Connection &conn, int compId, const QString &countStatus, QWidget *parent)
{
    TInsertTeamForm form(conn, parent);
    form.CompID = compId;
    form.CountStatus->setText(countStatus);
    return form.exec() == QDialog::Accepted;
}

TInsertTeamForm::TInsertTeamForm(db::Connection &conn, QWidget *parent)
    : ui::Form(parent), FIBTeamQuery(conn), conn_(conn)
{
    setObjectName(QStringLiteral("InsertTeamForm"));
    setWindowTitle(QStringLiteral("Select Teams to Insert"));
    FIBTeamQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    registerDataSet(QStringLiteral("FIBTeamQuery"), FIBTeamQuery);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Status Filter")));
    StatusFilter = new QComboBox;
    StatusFilter->addItems({QStringLiteral("Current"), QStringLiteral("Historical"), QStringLiteral("All Teams")});
    top->addWidget(StatusFilter);
    top->addStretch();
    layout->addLayout(top);
    TeamGrid = new QTableView;
    TeamGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    TeamGrid->setSelectionMode(QAbstractItemView::MultiSelection);
    TeamGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TeamGrid->setModel(new ui::DataSetModel(FIBTeamQuery,
                                            {{"TEAM_ID", "Team ID"},
                                             {"NAME", "Team Name"},
                                             {"CLUBNAME", "Club Name"},
                                             {"SEX", "Sex"},
                                             {"COMPETITIONS", "Competitions"},
                                             {"STATUS", "Status"},
                                             {"CUSTOMTF1", "Custom TF 1"},
                                             {"CUSTOMTF2", "Custom TF 2"},
                                             {"CUSTOMTF3", "Custom TF 3"},
                                             {"TEAMLEVELNAME", "Team Level"}},
                                            TeamGrid));
    // Columns count from 0 in the list above, so 6 to 9 are the three custom fields and the team
    // level. They start hidden, before FormShow applies the saved layout.
    for (int c = 6; c <= 9; ++c)
        TeamGrid->setColumnHidden(c, true);
    // Mouse events of a table arrive at its viewport and key events at the table itself, so the
    // filter is needed on both.
    TeamGrid->viewport()->installEventFilter(this);
    TeamGrid->installEventFilter(this);
    layout->addWidget(TeamGrid, 1);
    IncludePlayers = new QCheckBox(QStringLiteral("Include Registered Players"));
    IncludePlayers->setChecked(true);
    layout->addWidget(IncludePlayers);
    auto *buttons = new QHBoxLayout;
    CountStatus = new QLabel;
    SelectionStatus = new QLabel;
    buttons->addWidget(CountStatus);
    buttons->addWidget(SelectionStatus);
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    HelpBtn = new QPushButton(QStringLiteral("Help"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(HelpBtn);
    layout->addLayout(buttons);
    // Until the first show the list is not read, so a filter chosen by code beforehand simply
    // becomes the one FormShow starts with.
    connect(StatusFilter, &QComboBox::currentIndexChanged, this, [this] {
        if (shown_)
            RefreshTeamList();
    });
    connect(btnOK, &QPushButton::clicked, this, &TInsertTeamForm::InsertTeamsClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { ShowHelpTopic(this); });
    connect(TeamGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { countSelected(); });
    // Opens showing the teams to choose from, not one row of them.
    resize(820, 560);
}

TInsertTeamForm::~TInsertTeamForm() = default;

// FormShow runs at the first show only; showing the window again keeps the list and the filter as
// they were.
void TInsertTeamForm::showEvent(QShowEvent *event)
{
    if (!shown_)
        FormShow();
    ui::Form::showEvent(event);
}

void TInsertTeamForm::closeEvent(QCloseEvent *event)
{
    SaveGridLayout(TeamGrid, GridKey, GridName);
    ui::Form::closeEvent(event);
}

// Only counts and passes the event on; swallowing it here would stop the grid from selecting.
bool TInsertTeamForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease)
        countSelected();
    return ui::Form::eventFilter(watched, event);
}

void TInsertTeamForm::FormShow()
{
    // Set before the list is read, so that from here on a change of the status filter reads it
    // again.
    shown_ = true;
    RefreshTeamList();
    RestoreGridLayout(TeamGrid, GridKey, GridName);
    // The captions of the custom columns.
    auto *model = TeamGrid->model();
    // Custom field 46 + i belongs to column 6 + i: field 46 captions column 6, field 48 column 8.
    // A field without a caption keeps the "Custom TF" heading from the constructor. Reordering the
    // model's columns means changing this 6 as well.
    for (int i = 0; i < 3; ++i) {
        const QString name = organisation::CustomFieldCaption(conn_, 46 + i);
        if (!name.isEmpty())
            model->setHeaderData(6 + i, Qt::Horizontal, name);
    }
    countSelected();
}

// Any index other than 1 or 2, including -1 for no choice, lists the current teams. The
// statement's parameters come as a plain list and are bound by name here, so their order must
// match InsertTeamListSql: 0 historical, 1 the text for current, 2 the competition.
void TInsertTeamForm::RefreshTeamList()
{
    const TTeamStatusFilter filter = StatusFilter->currentIndex() == 1   ? TTeamStatusFilter::Historical
                                     : StatusFilter->currentIndex() == 2 ? TTeamStatusFilter::All
                                                                         : TTeamStatusFilter::Current;
    const TTeamList list = InsertTeamListSql(CompID, filter, Globals().InterfaceLanguage,
                                             ApplyTerminology(QStringLiteral("Current")),
                                             ApplyTerminology(QStringLiteral("Historical")));
    FIBTeamQuery.setSelectSql(list.sql);
    FIBTeamQuery.setParam(QStringLiteral("Historical"), list.params.value(0));
    FIBTeamQuery.setParam(QStringLiteral("CurrentText"), list.params.value(1));
    FIBTeamQuery.setParam(QStringLiteral("CompID"), list.params.value(2));
    OpenDataSet(FIBTeamQuery);
    countSelected();
}

// Replaces the selection instead of adding to it. Ids that the present filter does not list are
// passed over silently. The rows are read by index.
void TInsertTeamForm::selectTeams(const QList<int> &ids)
{
    TeamGrid->clearSelection();
    for (int r = 0; r < FIBTeamQuery.recordCount(); ++r)
        if (ids.contains(FIBTeamQuery.value(r, FIBTeamQuery.fieldIndex(QStringLiteral("TEAM_ID"))).toInt()))
            TeamGrid->selectionModel()->select(TeamGrid->model()->index(r, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    countSelected();
}

void TInsertTeamForm::countSelected()
{
    const int n = TeamGrid->selectionModel() ? int(TeamGrid->selectionModel()->selectedRows().size()) : 0;
    SelectionStatus->setText(QStringLiteral("%1 %2").arg(n).arg(ApplyTerminology(QStringLiteral("team(s) selected"))));
}

void TInsertTeamForm::InsertTeamsClick()
{
    if (!FIBTeamQuery.isOpen() || FIBTeamQuery.isEmpty())
        return;
    // selectedRows gives no promised order; the set sorts the row numbers, so the teams are handed
    // over in list order whatever order they were clicked in. Rows 5, 2, 9 become 2, 5, 9.
    std::set<int> rows;
    for (const QModelIndex &index : TeamGrid->selectionModel()->selectedRows())
        rows.insert(index.row());
    QList<int> teams;
    const int field = FIBTeamQuery.fieldIndex(QStringLiteral("TEAM_ID"));
    for (int r : rows)
        teams << FIBTeamQuery.value(r, field).toInt();
    // A failed insert kept nothing: the dialog stays open with the error shown.
    if (!RunCommand([&] { result_ = InsertTeams(conn_, CompID, teams, IncludePlayers->isChecked()); })) {
        // Clears what an earlier attempt may have left, so lastResult never reports teams after a
        // failure, then reads the list afresh.
        result_ = {};
        RefreshTeamList();
        return;
    }
    accept();
}

} // namespace pennant::competitions
