#include "competitions/forms/VenueListForms.h"
#include "core/Language.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/GlobalState.h>
#include <core/KeyAllocation.h>
#include <core/SqlHelpers.h>
#include <core/Terminology.h>
#include <core/UserRights.h>
#include <fixtures/forms/DateDialogs.h>
#include <fixtures/forms/GroundsForm.h>
#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>
#include <shell/forms/ExportGrid.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::competitions {

using ui::dialogs;
using ui::FieldKind;
using ui::Icon;
using ui::Lookup;

namespace {

RoundDescriptorEditor &roundDescHook()
{
    static RoundDescriptorEditor hook;
    return hook;
}

} // namespace

RoundDescriptorEditor SetRoundDescriptorEditor(RoundDescriptorEditor editor)
{
    return std::exchange(roundDescHook(), std::move(editor));
}

// --- venues ---------------------------------------------------------------------------------

TEditGroundForm::TEditGroundForm(db::Connection &conn, QWidget *parent)
    : TSetupListForm(conn, QStringLiteral("venues"), parent), subVenues_(conn, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("EditGroundForm"));
    setWindowTitle(QStringLiteral("Venue Administration"));
    list_.setName(QStringLiteral("FIBGroundQuery"));
    subVenues_.setName(QStringLiteral("FIBSubVenueQuery"));
    subVenues_.setUpdateMode(db::UpdateMode::ReadOnly);
    registerDataSet(QStringLiteral("FIBGroundQuery"), list_);
    addSearchBox(QStringLiteral("NAME"));
    setGridLayout(QStringLiteral("EditVenueFormGrid"), QStringLiteral("Edit Venue Grid Layout"));
    setColumns({{"GROUND_ID", "Ground ID", FieldKind::Number},
                {"ABBREVIATION", "Abbreviation"},
                {"NAME", "Venue Name"},
                {"VENUETYPE", "Venue Type"},
                {"PHONE", "Phone"},
                {"MAPNO", "Map No"},
                {"MAPREF", "Map Ref"},
                {"SHOWINFIXTUREGRID", "Show in Grid", FieldKind::Check},
                {"AVAIL_SAT", "Available Sat", FieldKind::Check},
                {"AVAIL_SUN", "Available Sun", FieldKind::Check},
                {"AVAIL_MON", "Available Mon", FieldKind::Check},
                {"AVAIL_TUE", "Available Tue", FieldKind::Check},
                {"AVAIL_WED", "Available Wed", FieldKind::Check},
                {"AVAIL_THU", "Available Thu", FieldKind::Check},
                {"AVAIL_FRI", "Available Fri", FieldKind::Check},
                {"SUBVENUES", "No. Subvenues", FieldKind::Number},
                {"ONLINEID", "Online ID", FieldKind::Number}});
    // The sub-venues of the venue the grid shows.
    subVenueGrid = new QTableView(this);
    subVenueGrid->setObjectName(QStringLiteral("subVenueGrid"));
    subVenueGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    subVenueGrid->verticalHeader()->hide();
    subVenueGrid->setModel(new ui::DataSetModel(subVenues_,
                                                {{"NAME", "Subvenue Name"},
                                                 {"ABBREVIATION", "Abbreviation"},
                                                 {"LEVELNAME", "Level"},
                                                 {"VENUENO", "Number", FieldKind::Number},
                                                 {"ONLINEID", "Online ID", FieldKind::Number}},
                                                this));
    top_->insertWidget(2, subVenueGrid);
    auto *excel = new QPushButton(QStringLiteral("Excel"), this);
    excel->setObjectName(QStringLiteral("btnExcel"));
    buttons_->insertWidget(3, excel);
    connect(excel, &QPushButton::clicked, this, [this] { ExportClick(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { run({}, [this] { AddClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { run({}, [this] { EditClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { run({}, [this] { DeleteClick(); }); });
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showSubVenues(); });
    RefreshVenueList();
}

TEditGroundForm::~TEditGroundForm() = default;

void TEditGroundForm::openList()
{
    list_.setSelectSql(VenueListStatement(InterfaceLanguageCode()));
    OpenDataSet(list_);
}

void TEditGroundForm::RefreshVenueList()
{
    reread(QStringLiteral("GROUND_ID"), currentValue(QStringLiteral("GROUND_ID")));
    showSubVenues();
}

void TEditGroundForm::showSubVenues()
{
    QString sql = SubVenueListStatement();
    sql.replace(QStringLiteral(" order by"), QStringLiteral(" and g.ParentID=:ParentID order by"));
    subVenues_.setSelectSql(sql);
    subVenues_.setParam(QStringLiteral("ParentID"), currentValue(QStringLiteral("GROUND_ID")).toInt());
    run(QStringLiteral("reading the sub-venues"), [this] { OpenDataSet(subVenues_); });
}

void TEditGroundForm::AddClick()
{
    CheckAddRight();
    const int id = NextTableID(QStringLiteral("Grounds"), true).toInt();
    TGroundsForm form(conn_, this);
    form.OpenFormWith(id, 0, 0);
    form.exec();
    RefreshVenueList();
    locate(QStringLiteral("GROUND_ID"), id);
}

void TEditGroundForm::EditClick()
{
    const QVariant id = currentValue(QStringLiteral("GROUND_ID"));
    if (!id.isValid())
        return;
    CheckEditRight();
    {
        TGroundsForm form(conn_, this);
        form.OpenFormWith(id.toInt(), 0, 0);
        form.exec();
    }
    reread(QStringLiteral("GROUND_ID"), id);
    showSubVenues();
}

void TEditGroundForm::DeleteClick()
{
    const QVariant id = currentValue(QStringLiteral("PARENTID"));
    if (!id.isValid())
        return;
    CheckDeleteRight();
    const QString refusal = VenueDeletionRefusal(conn_, id.toInt());
    if (!refusal.isEmpty()) {
        dialogs().message(ApplyTerminology(refusal), Icon::Error);
        return;
    }
    if (!dialogs().confirm(ApplyTerminology(QStringLiteral("Are you sure you want to delete this venue and all its "
                                                           "associated data?")),
                           Icon::Warning))
        return;
    run(QStringLiteral("deleting venue data"), [&] { DeleteVenue(conn_, id.toInt()); });
    RefreshVenueList();
}

void TEditGroundForm::ExportClick()
{
    ExportGrid(1, grid(), QStringLiteral("Venues.xls"));
}

// --- exception dates ----------------------------------------------------------------------------

TEditExDateForm::TEditExDateForm(db::Connection &conn, QWidget *parent)
    : TSetupListForm(conn, QStringLiteral("exception dates"), parent)
{
    setObjectName(QStringLiteral("EditExDateForm"));
    setWindowTitle(QStringLiteral("Exception Dates"));
    list_.setName(QStringLiteral("ExQuery"));
    registerDataSet(QStringLiteral("ExQuery"), list_);
    setGridLayout(QStringLiteral("EditPostcodeFormGrid"), QStringLiteral("Edit Exception Date Grid Layout"));
    filters_->addWidget(new QLabel(QStringLiteral("Show these exception dates"), this));
    rbShowAll = new QRadioButton(QStringLiteral("Show All"), this);
    rbFromDate = new QRadioButton(QStringLiteral("From this date on"), this);
    rbFromDate->setChecked(true);
    deFrom = new QDateEdit(this);
    deFrom->setObjectName(QStringLiteral("deFrom"));
    deFrom->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    deFrom->setCalendarPopup(true);
    filters_->addWidget(rbShowAll);
    filters_->addWidget(rbFromDate);
    filters_->addWidget(deFrom);
    filters_->addStretch(1);
    setColumns({{"EXCEPTION_DATE", "Exception Date", FieldKind::Date},
                {"DAYOFWEEK", "Day of Week", FieldKind::Lookup,
                 Lookup::fromPairs({{0, QStringLiteral("Sunday")},
                                    {1, QStringLiteral("Monday")},
                                    {2, QStringLiteral("Tuesday")},
                                    {3, QStringLiteral("Wednesday")},
                                    {4, QStringLiteral("Thursday")},
                                    {5, QStringLiteral("Friday")},
                                    {6, QStringLiteral("Saturday")}})},
                {"REASON", "Reason"},
                {"COMPNAME", "Competition(s) for which this applies"}});
    QDate start = ExceptionDatesStartDate(conn_, QDate::currentDate());
    if (start < deFrom->minimumDate() || start > deFrom->maximumDate())
        start = QDate::currentDate();
    deFrom->setDate(start);
    connect(rbShowAll, &QRadioButton::toggled, this, [this] { RefreshExceptionDates(); });
    connect(deFrom, &QDateEdit::dateChanged, this, [this] { RefreshExceptionDates(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { run({}, [this] { AddClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { run({}, [this] { EditClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { run({}, [this] { DeleteClick(); }); });
    RefreshExceptionDates();
}

TEditExDateForm::~TEditExDateForm() = default;

void TEditExDateForm::openList()
{
    list_.setSelectSql(ExceptionDateStatement());
    list_.setParam(QStringLiteral("AllText"), ApplyTerminology(QStringLiteral("All Competitions")));
    list_.setParam(QStringLiteral("ExDate"), rbFromDate->isChecked() ? deFrom->date() : ExceptionDatesShowAll);
    OpenDataSet(list_);
}

void TEditExDateForm::RefreshExceptionDates()
{
    reread();
}

void TEditExDateForm::AddClick()
{
    CheckAddRight();
    TExDateForm form(conn_, this);
    form.OpenFormWith(0, QDate(1900, 1, 1));
    if (form.exec() == QDialog::Accepted)
        RefreshExceptionDates();
}

void TEditExDateForm::EditClick()
{
    const QVariant date = currentValue(QStringLiteral("EXCEPTION_DATE"));
    if (!date.isValid())
        return;
    CheckEditRight();
    TExDateForm form(conn_, this);
    form.OpenFormWith(currentValue(QStringLiteral("COMP_ID")).toInt(), date.toDate());
    if (form.exec() == QDialog::Accepted)
        RefreshExceptionDates();
}

void TEditExDateForm::DeleteClick()
{
    const QVariant date = currentValue(QStringLiteral("EXCEPTION_DATE"));
    if (!date.isValid())
        return;
    CheckDeleteRight();
    if (!dialogs().confirm(ApplyTerminology(QStringLiteral("Are you sure you want to delete this exception date?")),
                           Icon::Warning))
        return;
    const int comp = currentValue(QStringLiteral("COMP_ID")).toInt();
    run(QStringLiteral("deleting exception date"), [&] { DeleteExceptionDate(conn_, date.toDate(), comp); });
    RefreshExceptionDates();
}

void TEditExDateForm::closeEvent(QCloseEvent *event)
{
    TSetupListForm::closeEvent(event);
    if (event->isAccepted() && onClosed)
        onClosed();
}

// --- round descriptors --------------------------------------------------------------------------

TEditRoundDescForm::TEditRoundDescForm(db::Connection &conn, QWidget *parent)
    : TSetupListForm(conn, QStringLiteral("round descriptors"), parent),
      comps_(conn, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("EditRoundDescForm"));
    setWindowTitle(QStringLiteral("Round Descriptor Administration"));
    list_.setName(QStringLiteral("RoundDescQuery"));
    registerDataSet(QStringLiteral("RoundDescQuery"), list_);
    filters_->addWidget(new QLabel(QStringLiteral("Competition:"), this));
    cbCompetition = new QComboBox(this);
    cbCompetition->setObjectName(QStringLiteral("cbCompetition"));
    filters_->addWidget(cbCompetition, 1);
    comps_.setUpdateMode(db::UpdateMode::ReadOnly);
    comps_.setSelectSql(QStringLiteral("Select Comp_ID,Name from Comp where Started='T' Union Select 0 as Comp_ID,"
                                       "Cast(:AllText as Varchar(60)) from RDB$DATABASE Order By 2"));
    comps_.setParam(QStringLiteral("AllText"), ApplyTerminology(QStringLiteral(" All Competitions")));
    run(QStringLiteral("reading the competitions"), [this] { OpenDataSet(comps_); });
    for (int i = 0; comps_.isOpen() && i < comps_.recordCount(); ++i)
        cbCompetition->addItem(comps_.value(i, 1).toString(), comps_.value(i, 0).toInt());
    cbCompetition->setCurrentIndex(cbCompetition->findData(0));
    setColumns({{"COMPNAME", "Competition"},
                {"GROUPNAME", "Group"},
                {"ROUNDNO", "Round", FieldKind::Number},
                {"ABBREV", "Abbreviation"},
                {"ROUNDNAME", "Round Description"}});
    grid()->setSortingEnabled(false);
    connect(cbCompetition, &QComboBox::activated, this, [this] { RefreshRoundDescList(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { run({}, [this] { AddClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { run({}, [this] { EditClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { run({}, [this] { DeleteClick(); }); });
    disconnect(btnClose, nullptr, this, nullptr);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    RefreshRoundDescList();
}

TEditRoundDescForm::~TEditRoundDescForm() = default;

int TEditRoundDescForm::filterCompId() const
{
    return cbCompetition->currentIndex() < 0 ? 0 : cbCompetition->currentData().toInt();
}

void TEditRoundDescForm::openList()
{
    const int comp = filterCompId();
    list_.setSelectSql(RoundDescriptorStatement(comp));
    OpenDataSet(list_);
    grid()->setColumnHidden(0, comp != 0);
    if (comp == 0)
        grid()->setColumnWidth(0, 200);
}

void TEditRoundDescForm::RefreshRoundDescList()
{
    reread();
}

void TEditRoundDescForm::AddClick()
{
    CheckAddRight();
    const int comp = list_.isOpen() && !list_.isEmpty() ? currentValue(QStringLiteral("COMPID")).toInt() : filterCompId();
    const TRoundDescKey key = ProposeRoundDescriptor(conn_, comp);
    if (!roundDescHook()) {
        dialogs().message(NotAvailableYet(QStringLiteral("Round Descriptor")));
        return;
    }
    roundDescHook()(key);
    RefreshRoundDescList();
}

void TEditRoundDescForm::EditClick()
{
    if (currentRow() < 0)
        return;
    CheckEditRight();
    const TRoundDescKey key{currentValue(QStringLiteral("COMPID")).toInt(), currentValue(QStringLiteral("ROUNDNO")).toInt(),
                            currentValue(QStringLiteral("GROUPNO")).toInt()};
    if (!roundDescHook()) {
        dialogs().message(NotAvailableYet(QStringLiteral("Round Descriptor")));
        return;
    }
    roundDescHook()(key);
    RefreshRoundDescList();
}

void TEditRoundDescForm::DeleteClick()
{
    if (currentRow() < 0)
        return;
    CheckDeleteRight();
    if (!dialogs().confirm(ApplyTerminology(QStringLiteral("Are you sure that you wish to delete this Round Descriptor?"))))
        return;
    const TRoundDescKey key{currentValue(QStringLiteral("COMPID")).toInt(), currentValue(QStringLiteral("ROUNDNO")).toInt(),
                            currentValue(QStringLiteral("GROUPNO")).toInt()};
    run(QStringLiteral("deleting round descriptor"), [&] { DeleteRoundDescriptor(conn_, key); });
    RefreshRoundDescList();
}

} // namespace pennant::competitions
