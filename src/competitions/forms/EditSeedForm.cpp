/*
 * Shows the seeding systems in a grid on top of the generic list editor, which is steered here by
 * a definition and three callbacks. Adding and editing both go through openSystem, which hands the
 * list's own data set to the system editor, so both windows work on the same row. When that editor
 * closes, the list is read again and the key is returned so that the row can be found.
 */
#include "competitions/forms/EditSeedForm.h"

#include "core/CommandWindowRights.h"
#include "core/Rights.h"

#include "competitions/forms/SeedForm.h"

#include "competitions/SeedingSystems.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/SqlHelpers.h>
#include <core/UserRights.h>
#include <platform/dialogs/Dialogs.h>

#include <QLabel>
#include <QPushButton>

namespace pennant::competitions {

TEditSeedForm::TEditSeedForm(db::Connection &conn, QWidget *parent)
    : ListEditForm(systems_, parent), conn_(conn), systems_(conn)
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::EditSeedTemplates1Click));
    setObjectName(QStringLiteral("EditSeedForm"));
    setWindowTitle(QStringLiteral("Seeding Administration"));
    systems_.setName(QStringLiteral("SeedQuery"));
    systems_.setSelectSql(SeedingSystemListStatement());
    systems_.setUpdateTable(QStringLiteral("SEEDINGSYSTEMS"), {QStringLiteral("ID")});
    // Edits to a row are held in the data set; openSystem relies on this when it appends a row
    // before the editor opens.
    systems_.setCachedUpdates(true);
    OpenDataSet(systems_);

    ui::ListEditDef def;
    def.dataSetName = QStringLiteral("SeedQuery");
    def.grid = {{"ID", "ID"},
                {"NAME", "Seeding System"},
                {"NUMCOMPETITORS", "Number of Competitors"},
                {"NUMSEEDS", "Number of Seeds"}};
    def.keyField = QStringLiteral("ID");
    def.countNoun = QStringLiteral("seeding systems");
    def.keepGridLayout = false;
    def.deletePhrase = QStringLiteral("deleting data");
    def.closeText = QStringLiteral("Close");
    def.rights = ListWriteRights();
    editor().openRecord = [this](bool adding) { return openSystem(adding); };
    // Only Yes lets the deletion go on; No and Cancel both return false.
    editor().beforeDelete = [] {
        return ui::dialogs().askYesNoCancel(QStringLiteral("Are you sure you want to delete this seeding system?"),
                                            ui::Icon::Warning)
            == ui::Button::Yes;
    };
    editor().removeCurrent = [this] { DeleteSeedingSystem(conn_, systems_.value(QStringLiteral("ID")).toInt()); };
    build(def);
    btnAdd->setText(QStringLiteral("Add"));
    btnEdit->setText(QStringLiteral("Edit"));
    btnDelete->setText(QStringLiteral("Delete"));
    btnHelp->setText(QStringLiteral("Help"));
}

TEditSeedForm::~TEditSeedForm() = default;

QString TEditSeedForm::countText() const
{
    return lblCount->text();
}

// With onSeedFormShown set, the editor is shown without its own event loop, driven by the
// callback, and its result is read straight afterwards. OpenFormWith has to come before either way
// of showing.
int TEditSeedForm::runSeedForm(int id, bool isNew)
{
    TSeedForm form(conn_, systems_, isNew, this);
    form.OpenFormWith(id);
    if (onSeedFormShown) {
        form.show();
        onSeedFormShown(form);
        return form.result();
    }
    return form.exec();
}

// For a new system the key is fetched first and the row filled with defaults, since the editor
// works on the list's current row. The result of the editor is not looked at: the refresh below
// serves saved and cancelled edits alike.
QVariant TEditSeedForm::openSystem(bool adding)
{
    int key = 0;
    if (adding) {
        key = NextSeedingSystemId(conn_);
        systems_.append();
        systems_.setValue(QStringLiteral("ID"), key);
        systems_.setValue(QStringLiteral("NAME"), QString::fromUtf8(NewSeedingSystemName));
        systems_.setValue(QStringLiteral("NUMCOMPETITORS"), NewSeedingSystemCompetitors);
        systems_.setValue(QStringLiteral("NUMSEEDS"), NewSeedingSystemSeeds);
    } else {
        key = systems_.value(QStringLiteral("ID")).toInt();
    }
    runSeedForm(key, adding);
    // Whatever the system editor left unsaved in the list's transaction goes.
    RefreshDataSet(systems_, true);
    return key;
}

void OpenSeedTemplates(db::Connection &conn, QWidget *parent)
{
    TEditSeedForm form(conn, parent);
    form.exec();
}

} // namespace pennant::competitions
