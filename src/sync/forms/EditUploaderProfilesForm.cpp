/*
 * Shows the uploader profiles in a grid and works either as a picker or as a maintenance list,
 * decided once by the list mode given to the constructor. The constructor opens a read-only query,
 * gives the editor its callbacks and then builds the grid. Picking stores the current row's id
 * before accepting, whereas managing sends the same OK path on to the edit action. Deletion passes
 * through the editor's callbacks first, and the profile's stored password and API key are cleared
 * only after that has succeeded.
 */
#include "sync/forms/EditUploaderProfilesForm.h"

#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Language.h"
#include "core/UploaderSecrets.h"
#include "core/Rights.h"
#include "platform/db/Connection.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/EmptyText.h"
#include "platform/ui/MCYesNoForm.h"
#include "sync/UploaderProfileList.h"
#include "sync/UploaderSetup.h"
#include "sync/forms/KestrelbySetupForm.h"

#include <QPushButton>
#include <QHeaderView>
#include <QTableView>

namespace pennant::sync {

// Base classes are constructed before members, so profiles_ does not exist yet when ListEditForm
// receives it. Its SQL, update mode and opening therefore have to wait for the constructor body.
TEditUploaderProfilesForm::TEditUploaderProfilesForm(db::Connection &connection, int listMode, QWidget *parent)
    : ListEditForm(profiles_, parent), connection_(connection), profiles_(connection), listMode_(listMode)
{
    setObjectName(QStringLiteral("EditUploaderProfilesForm"));
    setWindowTitle(QStringLiteral("Uploader Profiles"));
    profiles_.setSelectSql(UploaderProfileListSql(InterfaceLanguageCode(), Globals().DefaultSport));
    profiles_.setUpdateMode(db::UpdateMode::ReadOnly);
    profiles_.open();
    // The form is shown only when OpenFormWith accepts the profile; otherwise the call ends
    // without a dialog.
    openSetup = [this](int profileId, int mode) {
        TKestrelbySetupForm form(connection_, this);
        form.SetMode(mode);
        if (form.OpenFormWith(profileId))
            form.exec();
    };

    ui::ListEditDef def;
    def.dataSetName = QStringLiteral("UploaderProfilesQuery");
    def.grid = {{"PROFILE", "Uploader Profile", ui::FieldKind::Text},
                {"LASTGENERATIONDATE", "Last Generated", ui::FieldKind::DateTime},
                // a competition profile's last upload, the others' last synchronisation
                {"LASTTIME", "Last Uploaded/Synchronised", ui::FieldKind::DateTime},
                {"ISACTIVE", "Active", ui::FieldKind::Check}};
    def.gridName = QStringLiteral("grdProfiles");
    def.keyField = QStringLiteral("PROFILEID");
    def.rights = ListWriteRights();
    // One condition switches off all three editing actions in selection mode, and the button
    // handlers below test the mode again for themselves.
    def.canAdd = def.canEdit = def.canDelete = !IsSelectionMode();
    def.closeText = IsSelectionMode() ? QStringLiteral("Cancel") : QStringLiteral("Close");
    // Edit and Add open the set-up form; the list is read again afterwards.
    editor().openRecord = [this](bool adding) {
        // Adding has no row to read, so the id is a null QVariant. Its toInt gives 0, which is
        // what openSetup receives together with SetupNewMode.
        const QVariant id = adding ? QVariant() : profiles_.value(QStringLiteral("PROFILEID"));
        openSetup(id.toInt(), adding ? SetupNewMode : SetupEditMode);
        return id;
    };
    editor().beforeDelete = [this] {
        const int id = profiles_.value(QStringLiteral("PROFILEID")).toInt();
        // Essential profiles are refused before the question is asked, so the user never confirms
        // a deletion that cannot take place.
        if (IsEssentialUploaderProfile(id)) {
            ui::dialogs().message(EssentialProfileMessage, ui::Icon::Warning);
            return false;
        }
        const int answer = ui::TMCYesNoForm::Ask(QStringLiteral("Delete Uploader Profile?"),
                                                 QStringLiteral("Do you want to delete the Uploader Profile now?"),
                                                 false, 0);
        return answer == ui::TMCYesNoForm::mrYes || answer == ui::TMCYesNoForm::mrOk;
    };
    editor().removeCurrent = [this] {
        // The rows are deleted in the data set's own transaction, so they belong to the same unit
        // of work as the list.
        DeleteUploaderProfileRows(profiles_.transaction(), profiles_.value(QStringLiteral("PROFILEID")).toInt());
    };
    editor().rowActivated = [this] { btnOKClick(); };
    build(def);
    grid()->verticalHeader()->setDefaultSectionSize(30);
    grid()->setMinimumWidth(680);
    grid()->setWordWrap(false);
    ui::SetEmptyText(grid(), QStringLiteral("<No templates to display>"));
    // The widths add up to 630 (220 + 150 + 200 + 60), which fits inside the minimum grid width of
    // 680 set above.
    for (const auto &[column, width] : {std::pair{0, 220}, {1, 150}, {2, 200}, {3, 60}})
        grid()->setColumnWidth(column, width);

    btnOK = editor().addButton("btnOK", QStringLiteral("OK"));
    btnOK->setVisible(IsSelectionMode());
    connect(btnOK, &QPushButton::clicked, this, &TEditUploaderProfilesForm::btnOKClick);
    // Delete forgets the profile's secrets once its rows are gone.
    if (btnDelete) {
        // With null receiver and slot this removes every handler of the click. Any handler left
        // connected would run as well as btnDeleteClick, and one click would then start two
        // deletions.
        disconnect(btnDelete, &QPushButton::clicked, nullptr, nullptr);
        connect(btnDelete, &QPushButton::clicked, this, &TEditUploaderProfilesForm::btnDeleteClick);
    }
}

TEditUploaderProfilesForm::~TEditUploaderProfilesForm() = default;

void TEditUploaderProfilesForm::btnOKClick()
{
    // The OK button is hidden in management mode, but an activated row still arrives here and is
    // treated as Edit.
    if (!IsSelectionMode()) {
        btnEditClick();
        return;
    }
    if (profiles_.isEmpty())
        return;
    selectedProfile_ = profiles_.value(QStringLiteral("PROFILEID")).toInt();
    accept();
}

void TEditUploaderProfilesForm::btnCancelClick()
{
    selectedProfile_ = 0;
    reject();
}

void TEditUploaderProfilesForm::btnEditClick()
{
    if (!IsSelectionMode())
        editRecord();
}

void TEditUploaderProfilesForm::btnAddClick()
{
    if (!IsSelectionMode())
        addRecord();
}

void TEditUploaderProfilesForm::btnDeleteClick()
{
    if (IsSelectionMode() || profiles_.isEmpty())
        return;
    // The id is read before the deletion, because afterwards the current row is no longer the
    // deleted profile.
    const int id = profiles_.value(QStringLiteral("PROFILEID")).toInt();
    if (deleteRecord())
        RunCommand(QStringLiteral("deleting the uploader profile"), [&] {
            StoreUploaderPassword(connection_.database(), id, QString());
            StoreUploaderApiKey(connection_.database(), id, QString());
        });
}

} // namespace pennant::sync
