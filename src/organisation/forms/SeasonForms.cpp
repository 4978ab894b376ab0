/*
 * Runs the two list windows for seasons and age groups and the record forms that write one row of
 * each. A list window reads through its own read-only data set and hands the base class two
 * functions: one opens a record form, one sets the buttons for the current row. To add or edit,
 * the window draws or reads a key and passes it to the form's OpenFormWith, which works on a
 * separate, writable data set. On OK the check runs before store(), and a season form then updates
 * Globals() in afterSave().
 */
#include "organisation/forms/SeasonForms.h"

#include "core/CommandWindowRights.h"

#include "organisation/SeasonAdministration.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"

#include <platform/db/DbError.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::organisation {

namespace {

// A fresh key of a generator code; raises when none can be drawn.
int newKey(const QString &code)
{
    return NextTableID(code, true).toInt();
}

} // namespace

// ---------------------------------------------------------------- TOnlineRecordForm

TOnlineRecordForm::TOnlineRecordForm(db::Connection &connection, const QString &selectSql, const QString &table,
                                     const QString &keyField, const QString &keyParam, const QString &savePhrase,
                                     QWidget *parent)
    : RecordDialog(parent), record_(connection), keyField_(keyField), keyParam_(keyParam)
{
    setSavePhrase(savePhrase);
    record_.setSelectSql(selectSql);
    record_.setUpdateTable(table, {keyField});
    record_.setUpdateMode(db::UpdateMode::EditInsert);
    // Opened on -1 so that the record is already open when the subclass's constructor binds
    // editors to it through build(). OpenFormWith puts in the real key later.
    record_.setParam(keyParam_, -1);
    record_.open();
}

void TOnlineRecordForm::build(const QList<ui::FieldDef> &fields, Check check)
{
    check_ = std::move(check);
    buildRecord(record_, fields);
}

void TOnlineRecordForm::OpenFormWith(int key)
{
    // The parameter has to change before the refresh, which fetches the row for it. With key 12
    // and a row 12 in the table the form edits that row; without one it appends a row and gives it
    // 12.
    record_.setParam(keyParam_, key);
    RefreshDataSet(record_, true);
    if (record_.isEmpty()) {
        record_.append();
        // The key field is read-only in both forms below, so a new row has to get its number here.
        record_.setValue(keyField_, key);
    } else {
        record_.edit();
    }
    fields()->focusFirstEditable();
}

// Runs the subclass's check on the values now in the record. A refusal's text is passed on; an
// empty string means no objection, which is also the answer when no check was given.
QString TOnlineRecordForm::validate()
{
    if (const auto refusal = check_ ? check_(record_) : std::nullopt)
        return *refusal;
    return {};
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
          [](const db::DataSet &r) {
              // The dates are passed as QVariant, so a date left empty reaches the check as an
              // empty value instead of being converted first.
              return CheckSeasonRecord(r.value(QStringLiteral("SEASONNAME")).toString(),
                                       r.value(QStringLiteral("CLEARANCESTART")), r.value(QStringLiteral("CLEARANCEEND")));
          });
}

// Adoption uses the record's own transaction and comes before the base class stores, so its rows
// and the season row share one commit or rollback. The key it needs is there even for a new row,
// set by OpenFormWith.
void TSeasonForm::store()
{
    const int seasonId = record().value(QStringLiteral("SEASON_ID")).toInt();
    adopted_ = AdoptFirstSeason(record().transaction(), seasonId);
    TOnlineRecordForm::store();
}

// The session's copies change only after the save has gone through; changed in store(), they would
// name a season that a failing commit takes back. When nothing was adopted, the session keeps the
// seasons it had.
void TSeasonForm::afterSave()
{
    if (!adopted_)
        return;
    const int seasonId = record().value(QStringLiteral("SEASON_ID")).toInt();
    Globals().Idctrl.CurrentSeasonID = seasonId;
    Globals().Idctrl.NewRegSeasonID = seasonId;
    Globals().Idctrl.NewRegSeasonName = record().value(QStringLiteral("SEASONNAME")).toString();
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
    : ListEditForm(seasons_, parent), connection_(connection),
      seasons_(connection, db::TransactionOptions::readOnlyCommitted()),
      comps_(connection, db::TransactionOptions::readOnlyCommitted())
{
    // The base class was given seasons_ before that member was constructed, so until now it could
    // hold no more than the reference. The query is set and opened before build(def) uses it.
    ui::declareCommand(this, CommandWindowRights(MainCommand::SeasonsClick));
    setObjectName(QStringLiteral("EditSeasonsForm"));
    setWindowTitle(QStringLiteral("Season Administration"));
    seasons_.setSelectSql(SeasonListSql());
    seasons_.setUpdateMode(db::UpdateMode::ReadOnly);
    seasons_.open();
    // Stays closed here: the query needs a SeasonID, which currentChanged() takes from the list's
    // current row.
    comps_.setSelectSql(SeasonCompetitionsSql());
    comps_.setUpdateMode(db::UpdateMode::ReadOnly);

    ui::ListEditDef def;
    def.grid = {{"SEASON_ID", "Season ID", ui::FieldKind::Number, {}, 0},
                {"SEASONORDER", "Order", ui::FieldKind::Number, {}, 0},
                {"SEASONNAME", "Season Name", ui::FieldKind::Text},
                {"CLEARANCESTART", "Clearance Start Date", ui::FieldKind::Date},
                {"CLEARANCEEND", "Clearance End Date", ui::FieldKind::Date},
                {"CURRENTSEASON", "Current Season", ui::FieldKind::Check},
                {"NEWREG", "New Reg Season", ui::FieldKind::Check}};
    def.gridName = QStringLiteral("grdSeasons");
    def.dataSetName = QStringLiteral("FIBSeasonsQuery");
    def.keyField = QStringLiteral("SEASON_ID");
    def.readPhrase = QStringLiteral("reading the seasons");
    def.countNoun = QStringLiteral("seasons");
    def.canDelete = false;
    def.closeText = QStringLiteral("&Close");
    def.rights = ListWriteRights();   // nothing is deleted here
    // Both functions are set before build(), so a row change during it finds them;
    // currentChanged() returns while there are no buttons yet.
    editor().openRecord = [this](bool adding) { return openSeasonForm(adding); };
    editor().rowChanged = [this] { currentChanged(); };
    build(def);
    auto *compGrid = new ui::DataGrid(comps_,
                                      {{"NAME", "Competition", ui::FieldKind::Text},
                                       {"START_DATE", "Start Date", ui::FieldKind::Date},
                                       {"LAST_ROUND_PLAYED", "Last Round", ui::FieldKind::Number, {}, 0},
                                       {"STARTED", "Fixtured", ui::FieldKind::Check},
                                       {"STATUS", "Status", ui::FieldKind::Text}},
                                      this);
    compGrid->setObjectName(QStringLiteral("grdCompetitions"));
    editor().body()->addWidget(compGrid);
    registerDataSet(QStringLiteral("FIBCompsQuery"), comps_);
    // Called once by hand, now that the buttons and the competition grid exist, so that both fit
    // the first row without waiting for a row change.
    currentChanged();
}

TEditSeasonsForm::~TEditSeasonsForm() = default;

void TEditSeasonsForm::currentChanged()
{
    if (!btnAdd)
        return;
    const bool hasRow = seasons_.isOpen() && seasons_.recNo() > 0;
    const TClientRights &rights = Globals().ClientSeasonRights;
    btnAdd->setEnabled(rights.CanAdd);
    // LOCKED is read only when there is a row, as && stops before it otherwise. Add needs no row
    // and depends on the right alone.
    btnEdit->setEnabled(hasRow && CanEditSeason(rights, seasons_.value(QStringLiteral("LOCKED"))));
    RunCommand(QStringLiteral("reading the competitions of the season"), [&] {
        // Without a season nothing is listed: a competition the wizard is
        // still making has no season yet (-1), which is no season's.
        comps_.close();
        if (!hasRow)
            return;
        // The query runs again for the new season. As it was closed first, the previous season's
        // competitions are gone even if opening fails.
        comps_.setParam(QStringLiteral("SeasonID"), seasons_.value(QStringLiteral("SEASON_ID")));
        comps_.open();
    });
}

void TEditSeasonsForm::Reload(const QVariant &seasonId) { editor().reload(seasonId); }

// Returns the key the form worked on, saved or cancelled alike, since the result of showSeasonForm
// is not looked at.
QVariant TEditSeasonsForm::openSeasonForm(bool adding)
{
    QVariant key = adding ? QVariant() : seasons_.value(QStringLiteral("SEASON_ID"));
    RunCommand(adding ? QStringLiteral("adding a season") : QStringLiteral("editing a season"), [&] {
        // Drawn inside RunCommand, so a failure is handled like one in the form. The key then
        // stays null and is returned so, and no form opens.
        if (adding)
            key = newKey(QStringLiteral("Seasons"));
        TSeasonForm form(connection_, this);
        form.OpenFormWith(key.toInt());
        showSeasonForm(form);
    });
    return key;
}

void TEditSeasonsForm::AddBtnClick() { addRecord(); }

// The Edit button's state is the rule, for a double-click as well.
void TEditSeasonsForm::EditBtnClick() { editRecord(); }

// ---------------------------------------------------------------- TEditAgeGroupsForm

TEditAgeGroupsForm::TEditAgeGroupsForm(db::Connection &connection, QWidget *parent)
    : ListEditForm(groups_, parent), connection_(connection),
      groups_(connection, db::TransactionOptions::readOnlyCommitted())
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::AgeGroupsOnline1Click));
    setObjectName(QStringLiteral("EditAgeGroupsForm"));
    setWindowTitle(QStringLiteral("Age Group Administration"));
    groups_.setSelectSql(AgeGroupListSql());
    groups_.setUpdateMode(db::UpdateMode::ReadOnly);
    groups_.open();
    ui::ListEditDef def;
    def.grid = {{"AGEGROUP_ID", "Age Group ID", ui::FieldKind::Number, {}, 0},
                {"NAME", "Age Group Name", ui::FieldKind::Text},
                {"DOBSTART", "DOB Start", ui::FieldKind::Date},
                {"DOBEND", "DOB End", ui::FieldKind::Date},
                {"SEX", "Gender", ui::FieldKind::Text}};
    def.gridName = QStringLiteral("grdAgeGroups");
    def.dataSetName = QStringLiteral("FIBAgeGroupsQuery");
    def.keyField = QStringLiteral("AGEGROUP_ID");
    def.readPhrase = QStringLiteral("reading the age groups");
    def.countNoun = QStringLiteral("age groups");
    def.canDelete = false;
    def.closeText = QStringLiteral("&Close");
    def.rights = ListWriteRights();   // nothing is deleted here
    editor().openRecord = [this](bool adding) { return openAgeGroupForm(adding); };
    // No second list hangs on this one, so a row change has only the buttons to set.
    editor().rowChanged = [this] { updateButtons(); };
    build(def);
    updateButtons();
}

TEditAgeGroupsForm::~TEditAgeGroupsForm() = default;

void TEditAgeGroupsForm::updateButtons()
{
    if (!btnAdd)
        return;
    const TClientRights &rights = Globals().ClientAgeGroupRights;
    btnAdd->setEnabled(rights.CanAdd);
    // No lock is asked about here, unlike for a season. An empty list disables Edit, because
    // openAgeGroupForm(false) would have no key to read.
    btnEdit->setEnabled(rights.CanEdit && groups_.isOpen() && !groups_.isEmpty());
}

void TEditAgeGroupsForm::Reload(const QVariant &ageGroupId) { editor().reload(ageGroupId); }

QVariant TEditAgeGroupsForm::openAgeGroupForm(bool adding)
{
    // An edit takes the key of the current row; for a new group it stays null until newKey() has
    // succeeded.
    QVariant key = adding ? QVariant() : groups_.value(QStringLiteral("AGEGROUP_ID"));
    RunCommand(adding ? QStringLiteral("adding an age group") : QStringLiteral("editing an age group"), [&] {
        if (adding)
            key = newKey(QStringLiteral("AgeGroups"));
        TAgeGroupsForm form(connection_, this);
        form.OpenFormWith(key.toInt());
        showAgeGroupForm(form);
    });
    return key;
}

void TEditAgeGroupsForm::AddBtnClick() { addRecord(); }

// "EDIT=N" holds for a double-click as for the button.
void TEditAgeGroupsForm::EditBtnClick() { editRecord(); }

void OpenSeasons(db::Connection &connection, QWidget *parent)
{
    // exec() returns when the window is closed; the form then goes out of scope and takes its data
    // sets with it. The connection is only borrowed and must outlive the window.
    TEditSeasonsForm form(connection, parent);
    form.exec();
}

void OpenAgeGroups(db::Connection &connection, QWidget *parent)
{
    TEditAgeGroupsForm form(connection, parent);
    form.exec();
}

} // namespace pennant::organisation
