/*
 * Lets the user manage statistics profiles: one form lists the profiles and can add, edit, delete,
 * apply or export them, the other edits a single profile. The editor keeps the profile record open
 * in an edit transaction of its own, while each change to its statistics is written at once in a
 * separate action and followed by reloadLists. CodeType, chosen by the tab, decides which
 * statistics are listed and which commands are offered. A new profile is stored before its form
 * appears, so cancelling has to delete it again. OpenProfile must run before the editor is shown,
 * and SetSportFilter loads the administration list.
 */
#include "ladders/forms/StatsProfileForms.h"
#include "core/Language.h"

#include "core/ChooseOption.h"
#include "core/GlobalState.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "ladders/StatProfiles.h"
#include "ladders/StatValues.h"
#include "shell/forms/FormCommon.h"
#include "platform/sys/MessageText.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/FieldBindings.h"
#include "reports/DefinitionFiles.h"
#include "shell/forms/WaitForm.h"

#include <platform/db/Connection.h>
#include <platform/db/Statements.h>
#include <platform/dialogs/Dialogs.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant {

using namespace statforms;

namespace {

// Qt gives the selected rows in no useful order, so they are sorted into grid order: picking row 5
// and then row 2 yields 2, 5. A grid without a model has no selection model and yields an empty
// list.
QList<int> selectedRows(QTableView *grid)
{
    QList<int> rows;
    if (grid->selectionModel())
        for (const QModelIndex &i : grid->selectionModel()->selectedRows())
            rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The order must match StatProfileCodeTypes, because a tab's index is used directly as the index
// into that list and back.
const QStringList TabCaptions{QStringLiteral("Player Match Stats"), QStringLiteral("Team Match Stats"),
                              QStringLiteral("Player Season Stats"), QStringLiteral("Round Stats"),
                              QStringLiteral("Team Season Stats")};

} // namespace

// ------------------------------------------------------------ TStatsProfileForm

TStatsProfileForm::TStatsProfileForm(db::Connection &conn, QWidget *parent)
    : ui::Form(parent), FIBProfile(conn), FIBSports(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBActive(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBInactive(conn, db::TransactionOptions::readOnlyCommitted()), conn_(conn), Lang(InterfaceLanguageCode())
{
    setObjectName(QStringLiteral("StatsProfileForm"));
    setWindowTitle(QStringLiteral("Editing Stats Profile"));
    registerDataSet(QStringLiteral("FIBProfile"), FIBProfile);
    FIBSports.setSelectSql(StatSportsSelect(Lang));
    FIBProfile.setSelectSql(StatProfileSelect(Lang));
    FIBProfile.setUpdateTable(QStringLiteral("STATPROFILE"), {QStringLiteral("PROFILEID")});
    // Runs on each post of the profile. NAME is kept equal to the name in the interface language,
    // the only name field this form edits, and a missing AUTOREBUILD is stored as T.
    FIBProfile.beforePost = [this](db::DataSet &ds) {
        ds.setValue(QStringLiteral("NAME"), ds.value(QStringLiteral("NAME_") + Lang));
        if (ds.value(QStringLiteral("AUTOREBUILD")).isNull())
            ds.setValue(QStringLiteral("AUTOREBUILD"), QStringLiteral("T"));
    };
    // The name field depends on the language code: with a Lang of EN the editor works on NAME_EN,
    // the same field beforePost copies from.
    Fields = new ui::FieldBindings(
        FIBProfile,
        {ui::FieldDef(QStringLiteral("NAME_") + Lang, QStringLiteral("Profile Name")),
         ui::FieldDef(QStringLiteral("SPORTID"), QStringLiteral("Sport"), ui::FieldKind::Lookup,
                      ui::Lookup::fromDataSet(FIBSports, QStringLiteral("ID"), QStringLiteral("SPORTNAME")), -1,
                      ui::ReadOnlyRule::Editable),
         ui::FieldDef(QStringLiteral("AUTOREBUILD"), QStringLiteral("Auto Rebuild Player Stats"), ui::FieldKind::Check)},
        this);
    // Locked by default; OpenProfile unlocks it for a new profile only.
    Fields->editor(QStringLiteral("SPORTID"))->setEnabled(false);

    Tabs = new QTabBar(this);
    for (const QString &c : TabCaptions)
        Tabs->addTab(c);
    ActiveGrid = makeGrid(this);
    ActiveGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ActiveGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    InactiveGrid = makeGrid(this);
    InactiveGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Set once, as these columns are the same for each tab, unlike the active grid, whose model
    // ShowCodeType rebuilds. AddClick needs UNIQUEID, which is read from the dataset and not
    // shown.
    InactiveGrid->setModel(new ui::DataSetModel(FIBInactive,
                                                {{"CODEID", "Stat No"},
                                                 {"CODEABBREV", "Abbreviation"},
                                                 {"CODENAME", "Stat Name"},
                                                 {"CALCULATED", "Calculated", ui::FieldKind::Check}},
                                                InactiveGrid));
    ActiveLabel = new QLabel(this);
    InactiveLabel = new QLabel(this);
    auto *add = new QPushButton(QStringLiteral("Add"), this);
    auto *remove = new QPushButton(QStringLiteral("Remove"), this);
    UpButton = new QPushButton(QStringLiteral("Up"), this);
    DownButton = new QPushButton(QStringLiteral("Down"), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);

    auto *lists = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(ActiveLabel);
    left->addWidget(ActiveGrid);
    auto *mid = new QVBoxLayout;
    mid->addStretch();
    mid->addWidget(add);
    mid->addWidget(remove);
    mid->addWidget(UpButton);
    mid->addWidget(DownButton);
    mid->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(InactiveLabel);
    right->addWidget(InactiveGrid);
    lists->addLayout(left, 3);
    lists->addLayout(mid);
    lists->addLayout(right, 2);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(Fields->panel());
    lay->addWidget(Tabs);
    lay->addLayout(lists);
    lay->addWidget(buttons);

    Popup = new QMenu(this);
    // An index outside the list, such as -1 for no tab, falls back to code type -4.
    connect(Tabs, &QTabBar::currentChanged, this,
            [this](int i) { RunCommand(ShowFailures, [this, i] { ShowCodeType(StatProfileCodeTypes.value(i, -4)); }); });
    connect(add, &QPushButton::clicked, this, [this] { RunCommand(ShowFailures, [this] { AddClick(); }); });
    connect(remove, &QPushButton::clicked, this, [this] { RunCommand(ShowFailures, [this] { RemoveClick(); }); });
    // A double click does the same as the button between the lists: here it adds the statistic,
    // and in the active list it removes it.
    connect(InactiveGrid, &QTableView::doubleClicked, this, [this] { RunCommand(ShowFailures, [this] { AddClick(); }); });
    connect(ActiveGrid, &QTableView::doubleClicked, this, [this] { RunCommand(ShowFailures, [this] { RemoveClick(); }); });
    connect(UpButton, &QPushButton::clicked, this, [this] { RunCommand(ShowFailures, [this] { MoveClick(true); }); });
    connect(DownButton, &QPushButton::clicked, this, [this] { RunCommand(ShowFailures, [this] { MoveClick(false); }); });
    connect(ActiveGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { activeMenu()->popup(ActiveGrid->viewport()->mapToGlobal(pos)); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { RunCommand(ShowFailures, [this] { OKClick(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { CancelClick(); });
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { helpRequested(); });
    // Acts only on the sport column of a new profile, since an existing one cannot change its
    // sport. The argument is the top left cell of the changed range.
    connect(Fields->model(), &ui::DataSetModel::dataChanged, this, [this](const QModelIndex &a) {
        // Another sport: the profile is saved and both lists reloaded.
        if (a.column() == Fields->model()->columnOf(QStringLiteral("SPORTID")) && IsNew)
            RunCommand(ShowFailures, [this] {
                // The order matters: submit brings the editors' values into the record, commitAll
                // makes them visible to other transactions, and only then can the lists, which
                // read committed data in transactions of their own, follow the new sport.
                Fields->submit();
                commitAll();
                reloadLists();
            });
    });
    resize(820, 560);
}

TStatsProfileForm::~TStatsProfileForm() = default;

// Opens the profile with this id, or creates one when no row is found; the administration form
// passes -1 for that. ProfileID ends up as the id really in use.
void TStatsProfileForm::OpenProfile(int profileId)
{
    // The sports are loaded first, so the lookup has its rows when the profile appears.
    RefreshDataSet(FIBSports, false);
    FIBProfile.close();
    FIBProfile.setParam(QStringLiteral("ProfileID"), profileId);
    FIBProfile.open();
    if (FIBProfile.isEmpty()) {
        // The new profile is created for the default sport in its own action and then read back
        // like a stored one. IsNew remembers this, so that CancelClick can delete the row.
        profileId = db::inAction(conn_, [](db::Transaction &tr) { return CreateStatProfile(tr, Globals().DefaultSport); });
        IsNew = true;
        FIBProfile.close();
        FIBProfile.setParam(QStringLiteral("ProfileID"), profileId);
        FIBProfile.open();
    }
    ProfileID = profileId;
    // The record stays in edit state while the form is open, which is what the post in OKClick
    // relies on.
    FIBProfile.edit();
    Fields->editor(QStringLiteral("SPORTID"))->setEnabled(IsNew);
    Tabs->setCurrentIndex(0);
    // Needed besides setCurrentIndex, because a fresh tab bar already stands at 0 and then sends
    // no currentChanged, which would leave the lists unloaded.
    ShowCodeType(StatProfileCodeTypes.first());
}

// Switches the form to another kind of statistic: buttons, columns of the active grid, then the
// contents of both lists. It can be reached from the tab bar or called directly.
void TStatsProfileForm::ShowCodeType(int codeType)
{
    CodeType = codeType;
    const int tab = StatProfileCodeTypes.indexOf(codeType);
    if (tab >= 0 && Tabs->currentIndex() != tab) {
        // The tab bar is only brought into line here. Without the blocker its currentChanged would
        // call this method a second time.
        const QSignalBlocker block(Tabs);
        Tabs->setCurrentIndex(tab);
    }
    // Round statistics cannot be moved, so both buttons are hidden; MoveClick and activeMenu keep
    // to the same rule. They also show DISPLAYNAME in place of the number, abbreviation and name
    // columns.
    const bool round = codeType == RoundStatsCodeType;
    UpButton->setVisible(!round);
    DownButton->setVisible(!round);
    QList<ui::FieldDef> cols;
    if (round)
        cols << ui::FieldDef("DISPLAYORDER", "Order") << ui::FieldDef("DISPLAYNAME", "Stat Name");
    else
        cols << ui::FieldDef("DISPLAYORDER", "Order") << ui::FieldDef("CODEID", "Stat No")
             << ui::FieldDef("CODEABBREV", "Abbreviation") << ui::FieldDef("CODENAME", "Stat Name");
    cols << ui::FieldDef("DISPLAYNO", "Top N");
    // Only code type -7 has a default sort field, and activeMenu offers the sort commands for the
    // same type. The direction is stored as 0 for ascending and 1 for descending.
    if (codeType == -7)
        cols << ui::FieldDef("DEFAULTSORT", "Sort Field", ui::FieldKind::Lookup,
                             ui::Lookup::fromPairs({{QStringLiteral("T"), QStringLiteral("Yes")},
                                                    {QStringLiteral("F"), QStringLiteral("No")}}))
             << ui::FieldDef("SORTDIR", "Sort Order", ui::FieldKind::Lookup,
                             ui::Lookup::fromPairs({{0, QStringLiteral("Asc")}, {1, QStringLiteral("Desc")}}));
    cols << ui::FieldDef("CALC", "Calculated", ui::FieldKind::Check)
         << ui::FieldDef("UPLOADTOWEB", "Upload to Web", ui::FieldKind::Check);
    auto *old = ActiveModel;
    ActiveModel = new ui::DataSetModel(FIBActive, cols, ActiveGrid);
    ActiveGrid->setModel(ActiveModel);
    // The grid already uses the new model at this point, so the old one can go; on the first call
    // it is null.
    delete old;
    // setModel gives the view a new selection model, so the grid has to be tied to the dataset
    // again after each change of model.
    followGrid(ActiveGrid, FIBActive);
    reloadLists();
}

// Reads both lists again for the current CodeType and ProfileID. Pass a CODEID to stay on that
// statistic after a change, or 0 to keep no row.
void TStatsProfileForm::reloadLists(int keepCodeId)
{
    FIBActive.setSelectSql(ProfileActiveStatsSelect(Lang));
    FIBActive.setParam(QStringLiteral("CodeType"), CodeType);
    FIBActive.setParam(QStringLiteral("ProfileID"), ProfileID);
    // Code 0 becomes a null variant, meaning there is no key to look for.
    const QVariant keep = keepCodeId != 0 ? QVariant(keepCodeId) : QVariant();
    const bool kept = RefreshDataSet(FIBActive, {.keyField = QStringLiteral("CODEID"), .key = keep});
    // The inactive list is simply closed and opened again, since no row in it has to be kept.
    FIBInactive.close();
    FIBInactive.setSelectSql(ProfileInactiveStatsSelect(Lang));
    FIBInactive.setParam(QStringLiteral("CodeType"), CodeType);
    FIBInactive.setParam(QStringLiteral("ProfileID"), ProfileID);
    FIBInactive.open();
    ActiveLabel->setText(sys::countOf(FIBActive.recordCount(), QStringLiteral("active statistics")));
    InactiveLabel->setText(sys::countOf(FIBInactive.recordCount(), QStringLiteral("inactive statistics")));
    // Record numbers start at 1 and grid rows at 0, so record 4 is row 3. If the statistic is no
    // longer in the list, no row is selected here.
    if (kept)
        ActiveGrid->selectRow(FIBActive.recNo() - 1);
}

// Returns CODEIDs in grid order from the top. Rows past the record count are skipped, so a
// selection made on a longer list cannot read beyond the end.
QList<int> TStatsProfileForm::selectedActiveCodes() const
{
    QList<int> codes;
    for (int r : selectedRows(ActiveGrid))
        if (r < FIBActive.recordCount())
            codes << FIBActive.value(r, FIBActive.fieldIndex(QStringLiteral("CODEID"))).toInt();
    return codes;
}

// The statistic the single-row commands act on: the topmost selected row, else the dataset's
// current record, else 0 for an empty list. With rows 2 and 5 selected it is the one in row 2.
int TStatsProfileForm::currentActiveCode() const
{
    const QList<int> sel = selectedActiveCodes();
    if (!sel.isEmpty())
        return sel.first();
    return FIBActive.recordCount() > 0 ? FIBActive.value(QStringLiteral("CODEID")).toInt() : 0;
}

// Stores the profile fields while the form stays open. After the commit the record is read again
// and put back into edit state, so typing can go on and OKClick can post later.
void TStatsProfileForm::commitAll()
{
    if (FIBProfile.state() != db::DataSetState::Browse)
        FIBProfile.post();
    FIBProfile.transaction().commit();
    FIBProfile.refresh();
    FIBProfile.edit();
}

// Copies the selected inactive statistics into the profile. These go by UNIQUEID, while the
// commands on the active list go by CODEID. The ids are in grid order, and without a selection
// nothing is written.
void TStatsProfileForm::AddClick()
{
    CheckWrite(NoArea, wkAdd);
    if (FIBInactive.isEmpty())
        return;
    QList<int> ids;
    for (int r : selectedRows(InactiveGrid))
        ids << FIBInactive.value(r, FIBInactive.fieldIndex(QStringLiteral("UNIQUEID"))).toInt();
    if (ids.isEmpty())
        return;
    db::inAction(conn_, [&](db::Transaction &tr) { AddStatDefinitions(tr, ProfileID, CodeType, ids, Lang); });
    reloadLists();
}

void TStatsProfileForm::RemoveClick()
{
    CheckWrite(NoArea, wkDelete);
    // The codes are taken before the question, so the number asked about and the rows removed come
    // from the same list. No row is kept afterwards, because the selected ones are gone.
    const QList<int> codes = selectedActiveCodes();
    if (codes.isEmpty())
        return;
    if (!ui::dialogs().confirm(
            QStringLiteral("Are you sure you wish to remove the %1 selected stat(s)?").arg(codes.size())))
        return;
    db::inAction(conn_, [&](db::Transaction &tr) { RemoveStatDefinitions(tr, ProfileID, CodeType, codes); });
    reloadLists();
}

// Moves one statistic up or down. Having no selection is allowed, as currentActiveCode then falls
// back to the current record, but with several selected it would be unclear which one to move.
void TStatsProfileForm::MoveClick(bool up)
{
    if (CodeType == RoundStatsCodeType || FIBActive.isEmpty())
        return;
    if (selectedActiveCodes().size() > 1) {
        ui::dialogs().message(QStringLiteral("Please select no more than one stat for moving"));
        return;
    }
    const int code = currentActiveCode();
    db::inAction(conn_, [&](db::Transaction &tr) { return MoveStatDefinition(tr, ProfileID, CodeType, code, up); });
    // Reloads even when the move changed nothing, and the same statistic is selected again, so
    // repeated clicks carry it further.
    reloadLists(code);
}

void TStatsProfileForm::EditTopN()
{
    if (FIBActive.isEmpty())
        return;
    const int code = currentActiveCode();
    // The dataset's current record need not be the topmost selected row, so it is moved there
    // first; otherwise the box could offer the value of another statistic. The edit commands below
    // do the same.
    FIBActive.locate(QStringLiteral("CODEID"), code);
    const auto typed = ui::dialogs().inputText(QStringLiteral("Edit Top N"), QStringLiteral("Enter new value for Top N"),
                                               FIBActive.value(QStringLiteral("DISPLAYNO")).toString());
    // Only a cancelled box stops here. An emptied entry is still an answer and goes on to
    // SetStatTopN as text.
    if (!typed)
        return;
    db::inAction(conn_, [&](db::Transaction &tr) { SetStatTopN(tr, ProfileID, CodeType, code, *typed); });
    reloadLists(code);
}

// Follows the same steps as EditTopN for the DISPLAYNAME field. The menu offers both only for
// round statistics, the one type whose grid shows this name.
void TStatsProfileForm::EditDisplayName()
{
    if (FIBActive.isEmpty())
        return;
    const int code = currentActiveCode();
    FIBActive.locate(QStringLiteral("CODEID"), code);
    const auto typed = ui::dialogs().inputText(QStringLiteral("Edit Display Name"),
                                               QStringLiteral("Enter new Display Name for this stat"),
                                               FIBActive.value(QStringLiteral("DISPLAYNAME")).toString());
    if (!typed)
        return;
    db::inAction(conn_, [&](db::Transaction &tr) { SetStatDisplayName(tr, ProfileID, CodeType, code, *typed); });
    reloadLists(code);
}

void TStatsProfileForm::SetDefaultSort()
{
    if (FIBActive.isEmpty())
        return;
    const int code = currentActiveCode();
    FIBActive.locate(QStringLiteral("CODEID"), code);
    // Read once before the dialogs, since both the question and the direction list mention it.
    const QString name = FIBActive.value(QStringLiteral("CODENAME")).toString();
    if (!ui::dialogs().confirm(
            QStringLiteral("Are you sure that you wish to set %1 as the default sort field?").arg(name)))
        return;
    // The list index is itself the stored direction: 0 for ascending, 1 for descending. A SORTDIR
    // other than 0 preselects descending, and a negative result means the list was cancelled.
    const int dir = ui::dialogs().chooseFromList(QStringLiteral("Sort Direction"),
                                                 QStringLiteral("Select the sort direction for %1").arg(name),
                                                 {QStringLiteral("Ascending"), QStringLiteral("Descending")},
                                                 FIBActive.value(QStringLiteral("SORTDIR")).toInt() != 0 ? 1 : 0);
    if (dir < 0)
        return;
    // No code type is passed, as the menu offers this command for one type only.
    db::inAction(conn_, [&](db::Transaction &tr) { SetDefaultSortStat(tr, ProfileID, code, dir); });
    reloadLists(code);
}

// The menu enables this only when the statistic's DEFAULTSORT is true. Unlike setting it, no
// direction has to be asked for.
void TStatsProfileForm::RemoveDefaultSort()
{
    if (FIBActive.isEmpty())
        return;
    const int code = currentActiveCode();
    FIBActive.locate(QStringLiteral("CODEID"), code);
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure that you wish to remove %1 as the default sort field?")
                                   .arg(FIBActive.value(QStringLiteral("CODENAME")).toString())))
        return;
    db::inAction(conn_, [&](db::Transaction &tr) { RemoveDefaultSortStat(tr, ProfileID, code); });
    reloadLists(code);
}

void TStatsProfileForm::ChangeCalculatedStatus()
{
    const QList<int> codes = selectedActiveCodes();
    // The whole selection is tested, not just one row. The test has to turn down an empty
    // selection, because codes.first() below needs at least one entry.
    if (!db::inAction(conn_,
                      [&](db::Transaction &tr) { return CanChangeCalculatedStatus(tr, ProfileID, CodeType, codes); }))
        return;
    const int code = codes.first();
    FIBActive.locate(QStringLiteral("CODEID"), code);
    // The stored state only selects the wording of the question; the toggle call is given the
    // statistic, not the new state.
    const bool on = ui::isTrueValue(FIBActive.value(QStringLiteral("CALC")));
    if (!ui::dialogs().confirm(on ? QStringLiteral("Would you like to turn off auto-calculation for this stat?")
                                  : QStringLiteral("Would you like to turn on auto-calculation for this stat?")))
        return;
    db::inAction(conn_, [&](db::Transaction &tr) { return ToggleStatCalculated(tr, ProfileID, CodeType, code); });
    reloadLists(code);
}

// Works on one statistic, the one from currentActiveCode, so unlike the calculated status it also
// accepts a list with no row selected.
void TStatsProfileForm::ChangeUploadToWeb()
{
    if (FIBActive.isEmpty())
        return;
    const int code = currentActiveCode();
    FIBActive.locate(QStringLiteral("CODEID"), code);
    const bool on = ui::isTrueValue(FIBActive.value(QStringLiteral("UPLOADTOWEB")));
    if (!ui::dialogs().confirm(on ? QStringLiteral("Would you like to turn off \"Upload to Web\" for this stat?")
                                  : QStringLiteral("Would you like to turn on \"Upload to Web\" for this stat?")))
        return;
    db::inAction(conn_, [&](db::Transaction &tr) { ToggleStatUploadToWeb(tr, ProfileID, CodeType, code); });
    reloadLists(code);
}

// Rebuilds the same menu at each request, because its entries depend on the code type and the
// selected rows. With no active statistics the menu comes back empty.
QMenu *TStatsProfileForm::activeMenu()
{
    Popup->clear();
    if (FIBActive.isEmpty())
        return Popup;
    // Wraps a member function so that a failure in a menu command is reported like one in a button
    // click. MoveClick takes an argument, so its entries are added by hand.
    auto add = [this](const QString &text, void (TStatsProfileForm::*f)()) {
        return Popup->addAction(text, this, [this, f] { RunCommand(ShowFailures, [this, f] { (this->*f)(); }); });
    };
    if (CodeType != RoundStatsCodeType) {
        Popup->addAction(QStringLiteral("Move Up"), this, [this] { RunCommand(ShowFailures, [this] { MoveClick(true); }); });
        Popup->addAction(QStringLiteral("Move Down"), this, [this] { RunCommand(ShowFailures, [this] { MoveClick(false); }); });
    } else {
        add(QStringLiteral("Edit Top No"), &TStatsProfileForm::EditTopN);
        add(QStringLiteral("Edit Display Name"), &TStatsProfileForm::EditDisplayName);
    }
    if (CodeType == -7) {
        add(QStringLiteral("Set as default Sort Field"), &TStatsProfileForm::SetDefaultSort);
        QAction *remove = add(QStringLiteral("Remove as default Sort Field"), &TStatsProfileForm::RemoveDefaultSort);
        // Moves the dataset to the statistic the command would act on, so DEFAULTSORT is read from
        // that row.
        FIBActive.locate(QStringLiteral("CODEID"), currentActiveCode());
        remove->setEnabled(ui::isTrueValue(FIBActive.value(QStringLiteral("DEFAULTSORT"))));
    }
    // The same test as in ChangeCalculatedStatus decides whether the entry appears at all; the
    // command tests again when it runs.
    const QList<int> codes = selectedActiveCodes();
    if (db::inAction(conn_,
                     [&](db::Transaction &tr) { return CanChangeCalculatedStatus(tr, ProfileID, CodeType, codes); }))
        add(QStringLiteral("Change Calculated Status"), &TStatsProfileForm::ChangeCalculatedStatus);
    add(QStringLiteral("Change Upload to Web Status"), &TStatsProfileForm::ChangeUploadToWeb);
    return Popup;
}

// Stores the profile's own fields; the statistics were already written by their own actions.
// Returns false with the form still open when submit reports a problem, for which an empty text
// means success.
bool TStatsProfileForm::OKClick()
{
    const QString problem = Fields->submit();
    if (!problem.isEmpty()) {
        ui::dialogs().message(problem, ui::Icon::Error);
        return false;
    }
    FIBProfile.post();
    FIBProfile.transaction().commit();
    // Set before accept, so that a reject arriving while the form closes is not taken for a
    // cancel.
    closing_ = true;
    accept();
    return true;
}

// Takes back the unsaved profile fields. Changes to the statistics of an existing profile were
// written by their own actions and stay, while a new profile is deleted altogether.
void TStatsProfileForm::CancelClick()
{
    closing_ = true;
    if (FIBProfile.state() != db::DataSetState::Browse)
        FIBProfile.cancel();
    // The form's own transaction is ended before the delete below, which works on the same profile
    // in another transaction.
    if (FIBProfile.transaction().isActive())
        FIBProfile.transaction().rollback();
    if (IsNew)
        RunCommand(ShowFailures, [this] { db::inAction(conn_, [&](db::Transaction &tr) { DeleteStatProfile(tr, ProfileID); }); });
    // Calls the base class directly; the override in this class would only check closing_ and end
    // up at the same place.
    ui::Form::reject();
}

// Escape and the window's close button reach a dialog through reject, so they are sent through
// CancelClick and clean up like the Cancel button. Once closing_ is set the call goes straight to
// the base class.
void TStatsProfileForm::reject()
{
    if (!closing_) {
        CancelClick();
        return;
    }
    ui::Form::reject();
}

QString TStatsProfileForm::activeCountText() const
{
    return ActiveLabel->text();
}

QString TStatsProfileForm::inactiveCountText() const
{
    return InactiveLabel->text();
}

// ------------------------------------------------------------ TEditStatsProfileForm

std::function<QStringList(db::Connection &, const QString &)> &TEditStatsProfileForm::PickCompetitions()
{
    // Returned by reference, so a caller can put another function in place of this dialog. There
    // is one for the whole program, and a replacement stays until it is set again.
    static std::function<QStringList(db::Connection &, const QString &)> pick =
        [](db::Connection &conn, const QString &sql) -> QStringList {
        ui::Form dlg;
        dlg.setWindowTitle(QStringLiteral("Select Competitions to apply this profile to"));
        db::DataSet comps(conn, db::TransactionOptions::readOnlyCommitted());
        // The order is added to the given select, which therefore must not have one of its own; 3
        // means its third column.
        comps.setSelectSql(sql + QStringLiteral(" order by 3"));
        comps.open();
        auto *grid = makeGrid(&dlg);
        // In this mode each click switches one row on or off, so several competitions can be
        // picked without holding a key.
        grid->setSelectionMode(QAbstractItemView::MultiSelection);
        grid->setModel(new ui::DataSetModel(comps,
                                            {{"COMP_ID", "Comp ID"},
                                             {"COMPETITIONNAME", "Competition Name"},
                                             {"STATUS", "Status"},
                                             {"PROFILENAME", "Current Stats Profile"}},
                                            grid));
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
        auto *lay = new QVBoxLayout(&dlg);
        lay->addWidget(grid);
        lay->addWidget(buttons);
        // Cancelling and accepting with no row selected both return an empty list, and ApplyClick
        // treats the two alike.
        if (dlg.exec() != QDialog::Accepted)
            return {};
        QStringList ids;
        // Field 0 is taken as the id, so the competition id has to be the first column of the
        // select.
        for (int r : selectedRows(grid))
            ids << comps.value(r, 0).toString();
        return ids;
    };
    return pick;
}

TEditStatsProfileForm::TEditStatsProfileForm(db::Connection &conn, QWidget *parent)
    : ui::Form(parent), FIBProfiles(conn, db::TransactionOptions::readOnlyCommitted()), conn_(conn)
{
    setObjectName(QStringLiteral("EditStatsProfileForm"));
    setWindowTitle(QStringLiteral("Statistics Profile Administration"));
    registerDataSet(QStringLiteral("FIBProfiles"), FIBProfiles);
    Grid = makeGrid(this);
    Grid->setModel(new ui::DataSetModel(FIBProfiles,
                                        {{"PROFILEID", "Profile No"},
                                         {"PROFILENAME", "Profile Name"},
                                         {"SPORTNAME", "Sport"},
                                         {"AUTOREBUILD", "Auto Stats Rebuild", ui::FieldKind::Check}},
                                        Grid));
    followGrid(Grid, FIBProfiles);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    CountLabel = new QLabel(this);
    AllSports = new QCheckBox(QStringLiteral("Show all Sports"), this);
    Search = new QLineEdit(this);
    auto *add = new QPushButton(QStringLiteral("Add"), this);
    EditButton = new QPushButton(QStringLiteral("Edit"), this);
    DeleteButton = new QPushButton(QStringLiteral("Delete"), this);
    ApplyButton = new QPushButton(QStringLiteral("Apply"), this);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    auto *top = new QHBoxLayout;
    top->addWidget(Search);
    top->addWidget(AllSports);
    top->addStretch();
    top->addWidget(CountLabel);
    auto *row = new QHBoxLayout;
    for (QPushButton *b : {add, EditButton, DeleteButton, ApplyButton})
        row->addWidget(b);
    row->addStretch();
    row->addWidget(help);
    row->addWidget(close);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Grid);
    lay->addLayout(row);

    connect(add, &QPushButton::clicked, this, [this] { RunCommand(ShowFailures, [this] { AddClick(); }); });
    connect(EditButton, &QPushButton::clicked, this, [this] { RunCommand(ShowFailures, [this] { EditClick(); }); });
    connect(Grid, &QTableView::doubleClicked, this, [this] { RunCommand(ShowFailures, [this] { EditClick(); }); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { RunCommand(ShowFailures, [this] { DeleteClick(); }); });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { RunCommand(ShowFailures, [this] { ApplyClick(); }); });
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    connect(help, &QPushButton::clicked, this, [this] { helpRequested(); });
    // The check box says the opposite of the member: ticked means OnlyCurrentSport is false. The
    // member is set first, as RefreshProfiles builds its select from it.
    connect(AllSports, &QCheckBox::toggled, this, [this](bool on) {
        OnlyCurrentSport = !on;
        RunCommand(ShowFailures, [this] { RefreshProfiles(); });
    });
    // Jumps to the first profile whose name begins with the typed text, ignoring case: \"ne\"
    // finds \"Netball\". Nothing is filtered, and without a match the selection stays where it
    // was.
    connect(Search, &QLineEdit::textEdited, this, [this](const QString &text) {
        for (int r = 0; r < FIBProfiles.recordCount(); ++r)
            if (FIBProfiles.value(r, FIBProfiles.fieldIndex(QStringLiteral("PROFILENAME")))
                    .toString()
                    .startsWith(text, Qt::CaseInsensitive)) {
                Grid->selectRow(r);
                break;
            }
    });
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Export Stat Profile Configuration File"), this,
                       [this] { RunCommand(ShowFailures, [this] { ExportClick(); }); });
        menu.exec(Grid->viewport()->mapToGlobal(pos));
    });
    resize(640, 420);
}

TEditStatsProfileForm::~TEditStatsProfileForm() = default;

// Loads the list as well as setting the filter, then selects the first profile of the default
// sport if there is one.
void TEditStatsProfileForm::SetSportFilter(bool onlyCurrentSport, int)
{
    OnlyCurrentSport = onlyCurrentSport;
    {
        // Without the blocker, changing the box would run its toggled handler and load the list an
        // extra time.
        const QSignalBlocker block(AllSports);
        AllSports->setChecked(!onlyCurrentSport);
    }
    RefreshProfiles();
    if (FIBProfiles.locate(QStringLiteral("SPORTID"), Globals().DefaultSport))
        Grid->selectRow(FIBProfiles.recNo() - 1);
}

// Hides the button instead of disabling it, so the choice lasts: RefreshProfiles only switches the
// enabled state.
void TEditStatsProfileForm::SetApplyVisible(bool visible)
{
    ApplyButton->setVisible(visible);
}

// Reads the profiles allowed by the client's sport filter and the current sport setting. Edit,
// Delete and Apply are enabled only when there is a row to act on.
void TEditStatsProfileForm::RefreshProfiles()
{
    FIBProfiles.close();
    FIBProfiles.setSelectSql(StatProfilesSelect(InterfaceLanguageCode(), Globals().ClientSportFilter.trimmed(),
                                                OnlyCurrentSport, Globals().DefaultSport));
    FIBProfiles.open();
    Grid->resizeColumnsToContents();
    CountLabel->setText(sys::countOf(FIBProfiles.recordCount(), QStringLiteral("profiles")));
    const bool rows = FIBProfiles.recordCount() > 0;
    EditButton->setEnabled(rows);
    DeleteButton->setEnabled(rows);
    ApplyButton->setEnabled(rows);
    // The first row is taken only when nothing is selected, so an existing selection is left
    // alone.
    if (rows && !Grid->selectionModel()->hasSelection())
        Grid->selectRow(0);
}

// Gives -1 for an empty list, which the commands test as a negative id and then stop.
int TEditStatsProfileForm::currentProfile() const
{
    return FIBProfiles.recordCount() > 0 ? FIBProfiles.value(QStringLiteral("PROFILEID")).toInt() : -1;
}

// Opens the profile editor and returns its dialog result. An id that no profile has, such as -1,
// makes the editor create one.
int TEditStatsProfileForm::runProfileForm(int id)
{
    TStatsProfileForm form(conn_, this);
    form.OpenProfile(id);
    // With the callback set, the form is shown without waiting and result is read as soon as the
    // callback returns. The callback therefore has to accept or reject the form itself, and must
    // not keep the reference, because the form ends with this method.
    if (onProfileFormShown) {
        form.show();
        onProfileFormShown(form);
        return form.result();
    }
    return form.exec();
}

void TEditStatsProfileForm::AddClick()
{
    CheckWrite(NoArea, wkAdd);
    const int result = runProfileForm(-1);
    // Refreshed after a cancel too, since the editor stores a new profile on opening and deletes
    // it again when cancelled.
    RefreshProfiles();
    if (result == QDialog::Accepted && FIBProfiles.recordCount() > 0) {
        // Takes the last row as the new profile, which needs a select that lists the newest one
        // last.
        FIBProfiles.last();
        Grid->selectRow(FIBProfiles.recordCount() - 1);
    }
}

void TEditStatsProfileForm::EditClick()
{
    CheckWrite(NoArea, wkEdit);
    const int id = currentProfile();
    if (id < 0)
        return;
    if (runProfileForm(id) == QDialog::Accepted) {
        // The reload can change the row order, so the profile is found again by its id and not by
        // its old row.
        RefreshProfiles();
        if (FIBProfiles.locate(QStringLiteral("PROFILEID"), id))
            Grid->selectRow(FIBProfiles.recNo() - 1);
    }
}

void TEditStatsProfileForm::DeleteClick()
{
    CheckWrite(NoArea, wkDelete);
    // The id is fixed before the question is asked, so the answer applies to the profile that was
    // current at the click.
    const int id = currentProfile();
    if (id < 0)
        return;
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure that you wish to delete this statistics profile?"),
                               ui::Icon::Warning))
        return;
    db::inAction(conn_, [&](db::Transaction &tr) { DeleteStatProfile(tr, id); });
    RefreshProfiles();
}

void TEditStatsProfileForm::ApplyClick()
{
    CheckWrite(NoArea, wkEdit);
    const int id = currentProfile();
    if (id < 0)
        return;
    // The sport's name fills the option texts, and its id limits the competitions offered for
    // picking.
    const QString sport = FIBProfiles.value(QStringLiteral("SPORTNAME")).toString();
    const int sportId = FIBProfiles.value(QStringLiteral("SPORTID")).toInt();
    QString choice = QStringLiteral("How would you like to apply this profile?");
    const int option = ChooseOption(QStringLiteral("Apply Stats Profile"), choice,
                                    {QStringLiteral("To all %1 Competitions").arg(sport),
                                     QStringLiteral("To %1 Competitions which use this profile").arg(sport),
                                     QStringLiteral("To Competitions I select")},
                                    1);
    // The options count from 1. The first two share one call: option 2 passes true to reach only
    // the competitions that already use this profile, and option 1 passes false for all of them.
    if (option == 1 || option == 2) {
        db::inAction(conn_,
                     [&](db::Transaction &tr) { ApplyStatProfileToComps(tr, id, option == 2, Globals().ClientID); });
        return;
    }
    // Any result other than the third option, such as a closed dialog, ends here with nothing
    // changed.
    if (option != 3)
        return;
    // The first pair of brackets fetches the stored function and the second calls it.
    const QStringList ids = PickCompetitions()(conn_, StatProfileCompetitionsSQL(sportId));
    if (ids.isEmpty())
        return;
    TWaitForm wait(this);
    wait.setLine(0, QStringLiteral("Applying stats profile, please wait..."));
    wait.showNow();
    // The chosen competitions are all updated in one action, not one action each.
    db::inAction(conn_, [&](db::Transaction &tr) {
        ApplyStatProfileToChosen(tr, id, ids, Globals().ClientID,
                                 [&](const QString &name) { wait.setLine(1, QStringLiteral("Updating ") + name); });
    });
}

void TEditStatsProfileForm::ExportClick()
{
    CheckWrite(raExport);
    const int id = currentProfile();
    if (id < 0)
        return;
    QString name = FIBProfiles.value(QStringLiteral("NAME")).toString().trimmed();
    // Slashes in the profile name would be read as folders in the suggested path: \"A/B Grade\"
    // becomes \"A B Grade.cfg\".
    name.replace(u'/', u' ').replace(u'\\', u' ');
    QString file = ui::dialogs().saveFileName(QStringLiteral("Export Stat Profile Configuration File"),
                                              QDir(Globals().ExportFolder).filePath(name + QStringLiteral(".cfg")),
                                              QStringLiteral("Configuration files|*.cfg"));
    if (file.isEmpty())
        return;
    // The ending is added before the test for an existing file, so the question concerns the file
    // really written: \"grades\" is tested as \"grades.cfg\".
    if (!file.endsWith(QStringLiteral(".cfg"), Qt::CaseInsensitive))
        file += QStringLiteral(".cfg");
    if (QFile::exists(file)
        && !ui::dialogs().confirm(QStringLiteral("This file already exists, do you wish to overwrite it?")))
        return;
    // The inner RunCommand names the task that failed in place of the general text used for the
    // menu entry. The success message appears only when the export returns true.
    RunCommand(QStringLiteral("exporting the stat profile definition"), [&] {
        if (reports::ExportStatProfileDefinition(conn_, id, file))
            ui::dialogs().message(QStringLiteral("Stat Profile definition has been saved to the file %1").arg(file));
    });
}

QString TEditStatsProfileForm::countText() const
{
    return CountLabel->text();
}

void ShowStatsProfileAdmin(db::Connection &conn, bool showApply, QWidget *parent)
{
    // The form lives only for this call. SetSportFilter has to come before exec, because it is
    // what loads the list; the constructor does not.
    TEditStatsProfileForm form(conn, parent);
    form.SetSportFilter(true, -1);
    form.SetApplyVisible(showApply);
    form.exec();
}

} // namespace pennant
