#include "members/forms/MemberClubsForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/UserRights.h"
#include "members/Contracts.h"
#include "members/MemberClubs.h"
#include "members/MemberSeasons.h"
#include "members/forms/MemberDialogParts.h"
#include "members/forms/MemberForm.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant {

namespace {

QTableView *makeGrid(QWidget *parent, db::DataSet &ds, const QList<ui::FieldDef> &columns, const QString &name)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(new ui::DataSetModel(ds, columns, grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace

// The row dialog -------------------------------------------------------------------------------

TEditMemberClubForm::TEditMemberClubForm(db::DataSet &row, const QString &caption, QWidget *parent)
    : RecordDialog(parent)
{
    setObjectName(QStringLiteral("EditMemberClubForm"));
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Editing Member Club") : caption);
    using ui::FieldKind;
    QVBoxLayout *main = buildRecord(
        row, {{"RECSTATUS", "Status:", FieldKind::Lookup,
               ui::Lookup::fromPairs({{1, QStringLiteral("Current")}, {0, QStringLiteral("Historical")}})},
              {"STARTDATE", "Start Date:", FieldKind::Date},
              {"ENDDATE", "End Date:", FieldKind::Date}});
    auto *clubRow = new QHBoxLayout;
    clubRow->addWidget(new QLabel(QStringLiteral("Club:"), this));
    club_ = new QLabel(row.value(QStringLiteral("CLUBNAME")).toString(), this);
    club_->setObjectName(QStringLiteral("lblClub"));
    clubRow->addWidget(club_, 1);
    main->insertLayout(0, clubRow);
    main->addStretch();
    resize(350, 246);
}

TEditMemberClubForm::~TEditMemberClubForm() = default;

void TEditMemberClubForm::store()
{
    if (IsEditing(record()))
        record().post();
}

void TEditMemberClubForm::rollBackSave(bool) {}

QString TEditMemberClubForm::failureText(const QString &message) const { return message; }

void TEditMemberClubForm::reject() { ui::Form::done(2); }

// The list -------------------------------------------------------------------------------------

TMemberClubsForm::TMemberClubsForm(db::Transaction &tr, QWidget *parent)
    : Form(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint
                       | Qt::WindowCloseButtonHint),
      tr_(tr), FIBMemberClubQuery(tr), FIBAvailableQuery(tr)
{
    setObjectName(QStringLiteral("MemberClubsForm"));
    setWindowTitle(QStringLiteral("Member Club Administration"));
    FIBMemberClubQuery.setName(QStringLiteral("FIBMemberClubQuery"));
    FIBMemberClubQuery.setSelectSql(MemberClubRowsSql());
    FIBMemberClubQuery.setUpdateTable(QStringLiteral("MEMBERCLUBS"), {QStringLiteral("MEMBERCLUB_ID")});
    FIBMemberClubQuery.setParam(QStringLiteral("PlayerID"), -1);
    FIBMemberClubQuery.setParam(QStringLiteral("r1"), 0);
    FIBMemberClubQuery.setParam(QStringLiteral("r2"), 1);
    FIBMemberClubQuery.beforePost = [](db::DataSet &ds) {
        CheckMemberClubDates(ds.value(QStringLiteral("RECSTATUS")).toInt(), ds.value(QStringLiteral("STARTDATE")).toDate(),
                             ds.value(QStringLiteral("ENDDATE")).toDate());
    };
    registerDataSet(QStringLiteral("FIBMemberClubQuery"), FIBMemberClubQuery);
    FIBAvailableQuery.setSelectSql(ClubsToJoinSql());
    FIBAvailableQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    registerDataSet(QStringLiteral("FIBAvailableQuery"), FIBAvailableQuery);
    try {
        FIBMemberClubQuery.open();
        FIBAvailableQuery.open();
    } catch (const db::DbError &e) {
        ShowErrorMessage(e.message(), QStringLiteral("opening the member clubs"));
    }

    auto *main = new QVBoxLayout(this);
    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("lblHeading"));
    main->addWidget(heading_);
    auto *belonged = new QGroupBox(QStringLiteral("Clubs Belonged To"), this);
    auto *bl = new QVBoxLayout(belonged);
    memberGrid_ = makeGrid(belonged, FIBMemberClubQuery,
                           {{"CLUBNAME", "Clubs Belonged To"}, {"STATUS", "Status"},
                            {"STARTDATE", "Start Date", ui::FieldKind::Date}, {"ENDDATE", "End Date", ui::FieldKind::Date}},
                           QStringLiteral("grdMemberClubs"));
    bl->addWidget(memberGrid_);
    bl->addWidget(new QLabel(QStringLiteral("Double click to edit Club record"), belonged));
    main->addWidget(belonged, 1);

    auto *middle = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("Add"), this);
    add->setObjectName(QStringLiteral("btnAdd"));
    auto *remove = new QPushButton(QStringLiteral("Remove"), this);
    remove->setObjectName(QStringLiteral("btnRemove"));
    auto *quick = new QPushButton(QStringLiteral("..."), this);
    quick->setObjectName(QStringLiteral("btnQuickAddClub"));
    quick->setToolTip(QStringLiteral("Add/Edit Clubs"));
    for (QPushButton *b : {add, remove, quick}) {
        b->setAutoDefault(false);
        middle->addWidget(b);
    }
    middle->addStretch();
    main->addLayout(middle);

    auto *available = new QGroupBox(QStringLiteral("Available Clubs"), this);
    auto *al = new QVBoxLayout(available);
    availableGrid_ = makeGrid(available, FIBAvailableQuery, {{"NAME", "Available Clubs"}}, QStringLiteral("grdAvailableClubs"));
    al->addWidget(availableGrid_);
    count_ = new QLabel(available);
    count_->setObjectName(QStringLiteral("lblClubCount"));
    al->addWidget(count_);
    main->addWidget(available, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral(" Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    for (QPushButton *b : {close, help}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(remove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    connect(close, &QPushButton::clicked, this, [this] { done(1); });
    connect(quick, &QPushButton::clicked, this, [this] {
        RunMemberWindowCommand(QStringLiteral("Clubs1Click"), QStringLiteral("Clubs"));
        reload();
    });
    connect(memberGrid_, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        FIBMemberClubQuery.setRecNo(i.row() + 1);
        EditMemberClub();
    });
    connect(availableGrid_, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        FIBAvailableQuery.setRecNo(i.row() + 1);
        btnAddClick();
    });
    for (QTableView *g : {memberGrid_, availableGrid_}) {
        db::DataSet *ds = g == memberGrid_ ? &FIBMemberClubQuery : &FIBAvailableQuery;
        connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [ds](const QModelIndex &current) {
                    if (current.isValid() && ds->state() == db::DataSetState::Browse)
                        ds->setRecNo(current.row() + 1);
                });
    }
    setFixedSize(454, 536);
}

TMemberClubsForm::~TMemberClubsForm() { CancelEditing(FIBMemberClubQuery); }

QString TMemberClubsForm::memberName() const { return memberName_; }

void TMemberClubsForm::OpenMemberClubs(int playerId)
{
    playerId_ = playerId;
    try {
        memberName_ = ContractPlayerName(tr_, playerId).toString();
    } catch (const db::DbError &e) {
        ShowErrorMessage(e.message(), QStringLiteral("opening the member clubs"));
    }
    heading_->setText(QStringLiteral("Club Membership list for %1").arg(memberName_));
    reload();
}

void TMemberClubsForm::reload()
{
    try {
        FIBMemberClubQuery.close();
        FIBMemberClubQuery.setParam(QStringLiteral("PlayerID"), playerId_);
        FIBMemberClubQuery.open();
        FIBAvailableQuery.refresh();
    } catch (const db::DbError &e) {
        ShowErrorMessage(e.message(), QStringLiteral("reading the member clubs"));
    }
    count_->setText(QStringLiteral("%1 clubs").arg(FIBAvailableQuery.recordCount()));
}

bool TMemberClubsForm::runRowDialog(const QString &caption)
{
    TEditMemberClubForm dialog(FIBMemberClubQuery, caption, this);
    const bool ok = dialog.exec() == 1;
    if (!ok)
        CancelEditing(FIBMemberClubQuery);
    return ok;
}

void TMemberClubsForm::btnAddClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    try {
        if (!FIBAvailableQuery.isOpen() || FIBAvailableQuery.isEmpty())
            throw EPYCException(QStringLiteral("There are no available clubs to add"));
    } catch (const std::exception &e) {
        ShowDialogFailure(e, QString());
        return;
    }
    const int clubId = FIBAvailableQuery.value(QStringLiteral("CLUB_ID")).toInt();
    const QString clubName = FIBAvailableQuery.value(QStringLiteral("NAME")).toString();
    if (ui::dialogs().ask(QStringLiteral("Add %1 as a member of club %2?").arg(memberName_, clubName),
                          ui::Button::Yes | ui::Button::No, ui::Icon::Question) != ui::Button::Yes)
        return;
    try {
        auto count = [&](MemberClubRows which) { return CountMemberClubRows(tr_, playerId_, clubId, which); };
        if (count(MemberClubRows::Kept) > 0
            && ui::dialogs().ask(QStringLiteral("The member already has a record for this club, are you sure that you "
                                                "wish to add another one?"),
                                 ui::Button::Yes | ui::Button::No, ui::Icon::Warning) != ui::Button::Yes)
            return;
        if (count(MemberClubRows::Removed) > 0) {
            // A club the member was removed from: the old rows come back.
            RestoreRemovedMemberClub(tr_, playerId_, clubId);
            reload();
            return;
        }
        const MemberSeasonRoles roles = MemberOwnRoles(tr_, playerId_);
        const qint64 id = db::nextGeneratorValue(tr_, QStringLiteral("GEN_MEMBERCLUB_ID"));
        AddMemberSeason(tr_, playerId_, clubId, Globals().Idctrl.NewRegSeasonID, roles);
        FIBMemberClubQuery.append();
        FIBMemberClubQuery.setValue(QStringLiteral("MEMBERCLUB_ID"), id);
        FIBMemberClubQuery.setValue(QStringLiteral("PLAYER_ID"), playerId_);
        FIBMemberClubQuery.setValue(QStringLiteral("CLUB_ID"), clubId);
        FIBMemberClubQuery.setValue(QStringLiteral("RECSTATUS"), 1);
        FIBMemberClubQuery.setValue(QStringLiteral("CLUBNAME"), clubName);
    } catch (const std::exception &e) {
        ShowDialogFailure(e, QStringLiteral("updating member clubs"));
        reload();
        return;
    }
    runRowDialog(QStringLiteral("Adding member to new club"));
    reload();
}

void TMemberClubsForm::EditMemberClub()
{
    if (!FIBMemberClubQuery.isOpen() || FIBMemberClubQuery.isEmpty())
        return;
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    try {
        FIBMemberClubQuery.edit();
    } catch (const std::exception &e) {
        ShowDialogFailure(e, QStringLiteral("updating member clubs"));
        return;
    }
    runRowDialog(QStringLiteral("Editing Member Club Details"));
    reload();
}

void TMemberClubsForm::btnRemoveClick()
{
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    try {
        if (FIBMemberClubQuery.recordCount() < 2)
            throw EPYCException(QStringLiteral("The member must have at least one club record"));
    } catch (const std::exception &e) {
        ShowDialogFailure(e, QString());
        return;
    }
    const QString club = FIBMemberClubQuery.value(QStringLiteral("CLUBNAME")).toString();
    if (ui::dialogs().ask(QStringLiteral("Are you sure that you wish to remove %1 from club %2?").arg(memberName_, club),
                          ui::Button::Yes | ui::Button::No, ui::Icon::Question) == ui::Button::No)
        return;
    try {
        FIBMemberClubQuery.edit();
        FIBMemberClubQuery.setValue(QStringLiteral("RECSTATUS"), -1);
        // A removal needs no dates.
        FIBMemberClubQuery.post();
    } catch (const std::exception &e) {
        CancelEditing(FIBMemberClubQuery);
        ShowDialogFailure(e, QStringLiteral("deleting member club"));
    }
    reload();
}

} // namespace pennant
