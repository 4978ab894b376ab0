#include "organisation/forms/SeasonForms.h"

#include "organisation/SeasonAdministration.h"
#include "organisation/forms/AdminGrid.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/UserRights.h"

#include <platform/db/DbError.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace pennant::organisation {

namespace {

// A fresh key of a generator code; EPYCException when none can be drawn.
int newKey(const QString &code)
{
    bool ok = false;
    const int key = NextTableID(code, true).toInt(&ok);
    if (!ok)
        throw EPYCException(QStringLiteral("A new key for %1 could not be drawn.").arg(code));
    return key;
}

} // namespace

// ---------------------------------------------------------------- TOnlineRecordForm

TOnlineRecordForm::TOnlineRecordForm(db::Connection &connection, const QString &selectSql, const QString &table,
                                     const QString &keyField, const QString &keyParam, const QString &savePhrase,
                                     QWidget *parent)
    : Form(parent), record_(connection), keyField_(keyField), keyParam_(keyParam), savePhrase_(savePhrase)
{
    record_.setSelectSql(selectSql);
    record_.setUpdateTable(table, {keyField});
    record_.setUpdateMode(db::UpdateMode::EditInsert);
    record_.setParam(keyParam_, -1);
    record_.open();
}

void TOnlineRecordForm::build(const QList<ui::FieldDef> &fields, Check check)
{
    check_ = std::move(check);
    fields_ = new ui::FieldBindings(record_, fields, this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = AddButton(this, buttons, "btnOK", "OK");
    btnCancel = AddButton(this, buttons, "btnCancel", "Cancel");
    btnHelp = AddButton(this, buttons, "btnHelp", "Help");
    auto *root = new QVBoxLayout(this);
    root->addWidget(fields_->panel());
    root->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &TOnlineRecordForm::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TOnlineRecordForm::helpRequested);
}

void TOnlineRecordForm::OpenFormWith(int key)
{
    record_.close();
    if (record_.transaction().isActive())
        record_.transaction().rollback();
    record_.setParam(keyParam_, key);
    record_.open();
    if (record_.isEmpty()) {
        record_.append();
        record_.setValue(keyField_, key);
    } else {
        record_.edit();
    }
    fields_->focusFirstEditable();
}

bool TOnlineRecordForm::OKBtnClick()
{
    if (const QString problem = fields_->submit(); !problem.isEmpty()) {
        ShowErrorMessage(problem);
        return false;
    }
    if (const auto refusal = check_ ? check_(record_) : std::nullopt) {
        ShowErrorMessage(*refusal);
        return false;
    }
    try {
        record_.post();
        record_.transaction().commit();
    } catch (const std::exception &e) {
        try {
            if (record_.transaction().isActive())
                record_.transaction().rollback();
        } catch (const std::exception &) {
        }
        ShowErrorMessage(FailureMessage(e), savePhrase_);
        return false;
    }
    accept();
    return true;
}

void TOnlineRecordForm::reject()
{
    try {
        if (record_.isOpen() && record_.state() != db::DataSetState::Browse)
            record_.cancel();
        if (record_.transaction().isActive())
            record_.transaction().rollback();
    } catch (const std::exception &) {
    }
    Form::reject();
}

TSeasonForm::TSeasonForm(db::Connection &connection, QWidget *parent)
    : TOnlineRecordForm(connection, SeasonRecordSql(), QStringLiteral("SEASONS"), QStringLiteral("SEASON_ID"),
                        QStringLiteral("SID"), QStringLiteral("saving season data"), parent)
{
    setObjectName(QStringLiteral("SeasonForm"));
    setWindowTitle(QStringLiteral("Editing Seasons"));
    build({{"SEASON_ID", "Season ID", ui::FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly},
           {"SEASONNAME", "Name", ui::FieldKind::Text},
           {"SEASONORDER", "Order", ui::FieldKind::Number, {}, 0},
           {"CLEARANCESTART", "Clearance Start Date", ui::FieldKind::Date},
           {"CLEARANCEEND", "Clearance End Date", ui::FieldKind::Date}},
          [](const db::DataSet &r) { return CheckSeasonRecord(r.value(QStringLiteral("SEASONNAME")).toString()); });
}

TAgeGroupsForm::TAgeGroupsForm(db::Connection &connection, QWidget *parent)
    : TOnlineRecordForm(connection, AgeGroupRecordSql(), QStringLiteral("AGEGROUPS"), QStringLiteral("AGEGROUP_ID"),
                        QStringLiteral("AGID"), QStringLiteral("saving age group data"), parent)
{
    setObjectName(QStringLiteral("AgeGroupsForm"));
    setWindowTitle(QStringLiteral("Editing Age Groups"));
    build({{"AGEGROUP_ID", "Age Group ID", ui::FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly},
           {"NAME", "Name", ui::FieldKind::Text},
           {"DOBSTART", "DOB Start Date", ui::FieldKind::Date},
           {"DOBEND", "DOB End Date", ui::FieldKind::Date},
           {"GENDER", "Gender", ui::FieldKind::Lookup, ui::Lookup::fromPairs(GenderChoices())}},
          [](const db::DataSet &r) {
              return CheckAgeGroupRecord(r.value(QStringLiteral("NAME")).toString(),
                                         r.value(QStringLiteral("DOBSTART")), r.value(QStringLiteral("DOBEND")));
          });
}

// ---------------------------------------------------------------- TEditSeasonsForm

TEditSeasonsForm::TEditSeasonsForm(db::Connection &connection, QWidget *parent)
    : Form(parent), connection_(connection), seasons_(connection, db::TransactionOptions::readOnlyCommitted()),
      comps_(connection, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("EditSeasonsForm"));
    setWindowTitle(QStringLiteral("Season Administration"));
    seasons_.setSelectSql(SeasonListSql());
    seasons_.setUpdateMode(db::UpdateMode::ReadOnly);
    seasons_.open();
    comps_.setSelectSql(SeasonCompetitionsSql());
    comps_.setUpdateMode(db::UpdateMode::ReadOnly);
    comps_.setParam(QStringLiteral("SeasonID"), -1);
    comps_.open();

    grid_ = new TAdminGrid(seasons_,
                           {{"SEASON_ID", "Season ID", ui::FieldKind::Number, {}, 0},
                            {"SEASONORDER", "Order", ui::FieldKind::Number, {}, 0},
                            {"SEASONNAME", "Season Name", ui::FieldKind::Text},
                            {"CLEARANCESTART", "Clearance Start Date", ui::FieldKind::Date},
                            {"CLEARANCEEND", "Clearance End Date", ui::FieldKind::Date},
                            {"CURRENTSEASON", "Current Season", ui::FieldKind::Check},
                            {"NEWREG", "New Reg Season", ui::FieldKind::Check}},
                           this);
    grid_->setObjectName(QStringLiteral("grdSeasons"));
    auto *compGrid = new TAdminGrid(comps_,
                                    {{"NAME", "Competition", ui::FieldKind::Text},
                                     {"START_DATE", "Start Date", ui::FieldKind::Date},
                                     {"LAST_ROUND_PLAYED", "Last Round", ui::FieldKind::Number, {}, 0},
                                     {"STARTED", "Fixtured", ui::FieldKind::Check},
                                     {"STATUS", "Status", ui::FieldKind::Text}},
                                    this);
    compGrid->setObjectName(QStringLiteral("grdCompetitions"));
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(grid_);
    split->addWidget(compGrid);
    const TAdminButtonBar bar = LayOutAdminList(this, split, {{"btnAdd", "&Add"}, {"btnEdit", "&Edit"}});
    btnAdd = bar.own[0];
    btnEdit = bar.own[1];
    lblCount = bar.count;
    btnHelp = bar.help;
    btnClose = bar.close;
    registerDataSet(QStringLiteral("FIBSeasonsQuery"), seasons_);
    registerDataSet(QStringLiteral("FIBCompsQuery"), comps_);

    connect(btnAdd, &QPushButton::clicked, this, &TEditSeasonsForm::AddBtnClick);
    connect(btnEdit, &QPushButton::clicked, this, &TEditSeasonsForm::EditBtnClick);
    connect(grid_, &TAdminGrid::rowActivated, this, &TEditSeasonsForm::EditBtnClick);
    connect(btnHelp, &QPushButton::clicked, this, &TEditSeasonsForm::helpRequested);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_->dataModel(), &ui::DataSetModel::currentRowChanged, this, [this] { currentChanged(); });
    connect(grid_->dataModel(), &QAbstractItemModel::modelReset, this, [this] { currentChanged(); });
    currentChanged();
}

TEditSeasonsForm::~TEditSeasonsForm() = default;

void TEditSeasonsForm::currentChanged()
{
    const bool hasRow = seasons_.isOpen() && seasons_.recNo() > 0;
    const TClientRights &rights = Globals().ClientSeasonRights;
    btnAdd->setEnabled(rights.CanAdd);
    btnEdit->setEnabled(hasRow && CanEditSeason(rights, seasons_.value(QStringLiteral("LOCKED"))));
    lblCount->setText(CountText(seasons_.isOpen() ? seasons_.recordCount() : 0, QStringLiteral("seasons")));
    RunCommand(QStringLiteral("reading the competitions of the season"), [&] {
        comps_.close();
        comps_.setParam(QStringLiteral("SeasonID"), hasRow ? seasons_.value(QStringLiteral("SEASON_ID")) : QVariant(-1));
        comps_.open();
    });
}

void TEditSeasonsForm::Reload(const QVariant &seasonId)
{
    ReloadAdminList(grid_, QStringLiteral("SEASON_ID"), seasonId, QStringLiteral("reading the seasons"));
    currentChanged();
}

void TEditSeasonsForm::AddBtnClick()
{
    if (!btnAdd->isEnabled() || !RunCommand({}, [] { CheckAddRight(); }))
        return;
    QVariant key;
    RunCommand(QStringLiteral("adding a season"), [&] {
        key = newKey(QStringLiteral("Seasons"));
        TSeasonForm form(connection_, this);
        form.OpenFormWith(key.toInt());
        showSeasonForm(form);
    });
    Reload(key);
}

void TEditSeasonsForm::EditBtnClick()
{
    // The Edit button's state is the rule, for a double-click as well.
    if (!btnEdit->isEnabled() || seasons_.isEmpty() || !RunCommand({}, [] { CheckEditRight(); }))
        return;
    const QVariant key = seasons_.value(QStringLiteral("SEASON_ID"));
    RunCommand(QStringLiteral("editing a season"), [&] {
        TSeasonForm form(connection_, this);
        form.OpenFormWith(key.toInt());
        showSeasonForm(form);
    });
    Reload(key);
}

// ---------------------------------------------------------------- TEditAgeGroupsForm

TEditAgeGroupsForm::TEditAgeGroupsForm(db::Connection &connection, QWidget *parent)
    : Form(parent), connection_(connection), groups_(connection, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("EditAgeGroupsForm"));
    setWindowTitle(QStringLiteral("Age Group Administration"));
    groups_.setSelectSql(AgeGroupListSql());
    groups_.setUpdateMode(db::UpdateMode::ReadOnly);
    groups_.open();
    grid_ = new TAdminGrid(groups_,
                           {{"AGEGROUP_ID", "Age Group ID", ui::FieldKind::Number, {}, 0},
                            {"NAME", "Age Group Name", ui::FieldKind::Text},
                            {"DOBSTART", "DOB Start", ui::FieldKind::Date},
                            {"DOBEND", "DOB End", ui::FieldKind::Date},
                            {"SEX", "Gender", ui::FieldKind::Text}},
                           this);
    grid_->setObjectName(QStringLiteral("grdAgeGroups"));
    const TAdminButtonBar bar = LayOutAdminList(this, grid_, {{"btnAdd", "&Add"}, {"btnEdit", "&Edit"}});
    btnAdd = bar.own[0];
    btnEdit = bar.own[1];
    lblCount = bar.count;
    btnHelp = bar.help;
    btnClose = bar.close;
    registerDataSet(QStringLiteral("FIBAgeGroupsQuery"), groups_);
    connect(btnAdd, &QPushButton::clicked, this, &TEditAgeGroupsForm::AddBtnClick);
    connect(btnEdit, &QPushButton::clicked, this, &TEditAgeGroupsForm::EditBtnClick);
    connect(grid_, &TAdminGrid::rowActivated, this, &TEditAgeGroupsForm::EditBtnClick);
    connect(btnHelp, &QPushButton::clicked, this, &TEditAgeGroupsForm::helpRequested);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    updateButtons();
}

TEditAgeGroupsForm::~TEditAgeGroupsForm() = default;

void TEditAgeGroupsForm::updateButtons()
{
    const TClientRights &rights = Globals().ClientAgeGroupRights;
    btnAdd->setEnabled(rights.CanAdd);
    btnEdit->setEnabled(rights.CanEdit && groups_.isOpen() && !groups_.isEmpty());
    lblCount->setText(CountText(groups_.isOpen() ? groups_.recordCount() : 0, QStringLiteral("age groups")));
}

void TEditAgeGroupsForm::Reload(const QVariant &ageGroupId)
{
    ReloadAdminList(grid_, QStringLiteral("AGEGROUP_ID"), ageGroupId, QStringLiteral("reading the age groups"));
    updateButtons();
}

void TEditAgeGroupsForm::AddBtnClick()
{
    if (!btnAdd->isEnabled() || !RunCommand({}, [] { CheckAddRight(); }))
        return;
    QVariant key;
    RunCommand(QStringLiteral("adding an age group"), [&] {
        key = newKey(QStringLiteral("AgeGroups"));
        TAgeGroupsForm form(connection_, this);
        form.OpenFormWith(key.toInt());
        showAgeGroupForm(form);
    });
    Reload(key);
}

void TEditAgeGroupsForm::EditBtnClick()
{
    // "EDIT=N" holds for a double-click as for the button.
    if (!btnEdit->isEnabled() || groups_.isEmpty() || !RunCommand({}, [] { CheckEditRight(); }))
        return;
    const QVariant key = groups_.value(QStringLiteral("AGEGROUP_ID"));
    RunCommand(QStringLiteral("editing an age group"), [&] {
        TAgeGroupsForm form(connection_, this);
        form.OpenFormWith(key.toInt());
        showAgeGroupForm(form);
    });
    Reload(key);
}

} // namespace pennant::organisation
