/*
 * Lets an administrator maintain security levels: a list window with check columns for the main
 * rights, and a dialog with a check box for each editable right. Both work on the one shared
 * levels data set, so the dialog edits the list's current row and not a copy. The list first puts
 * that row into insert or edit state, then runs the dialog and reads back the key of the saved
 * level. LEVELSTR becomes ticks when the dialog is built, and the ticks become LEVELSTR again just
 * before the row is posted.
 */
#include "organisation/forms/LevelsForms.h"

#include "core/CommandWindowRights.h"

#include "organisation/LevelRights.h"
#include "organisation/UserAdministration.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/MaindataModule.h"
#include "core/SharedDataSets.h"
#include "core/Rights.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/settings/SettingsStore.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::organisation {

namespace {

const QString LevelsGridKey = ProductKey + QStringLiteral("\\v7\\EditLevelFormGrid");
const QString LevelsGridLayout = QStringLiteral("Edit Levels Grid Layout");

} // namespace

// ---------------------------------------------------------------- TLevelsForm

TLevelsForm::TLevelsForm(db::DataSet &levels, QWidget *parent) : RecordDialog(parent), levels_(levels)
{
    setObjectName(QStringLiteral("LevelsForm"));
    setWindowTitle(QStringLiteral("Security Levels Administration"));
    QVBoxLayout *root = buildRecord(levels_, {{"LEVEL_", "Level", ui::FieldKind::Number, {}, 0,
                                               ui::ReadOnlyRule::EditableOnInsert},
                                              {"LEVELDESC", "Description", ui::FieldKind::Text}});
    auto *areas = new QGroupBox(QStringLiteral("Available Areas"), this);
    auto *grid = new QGridLayout(areas);
    const QList<LevelBox> &list = LevelEditorBoxes();
    // Rounds up to three columns, filled from top to bottom. With 10 boxes there are 4 rows, and
    // the box at index 5 lands in row 1, column 1. An empty list gives 0 rows, but then the loop
    // does not run and nothing is divided by it.
    const int rows = (int(list.size()) + 2) / 3;
    for (int i = 0; i < list.size(); ++i) {
        auto *box = new QCheckBox(QString::fromUtf8(list[i].caption), areas);
        box->setObjectName(QStringLiteral("chkPosition%1").arg(list[i].position));
        grid->addWidget(box, i % rows, i / rows);
        boxes_.append({list[i].position, box});
    }
    root->insertWidget(1, areas, 1);
    btnAllOn = addButton("btnAllOn", QStringLiteral("All On"));
    btnAllOff = addButton("btnAllOff", QStringLiteral("All Off"));
    connect(btnAllOn, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(btnAllOff, &QPushButton::clicked, this, [this] { setAll(false); });

    // The ticks are read from the row once, here, so the data set must already stand on the right
    // level when the dialog is constructed.
    const QString levelStr = levels_.value(QStringLiteral("LEVELSTR")).toString();
    for (const auto &[position, box] : boxes_)
        box->setChecked(LevelPositionGranted(levelStr, position));
}

QCheckBox *TLevelsForm::box(int position) const
{
    for (const auto &[p, b] : boxes_)
        if (p == position)
            return b;
    return nullptr;
}

void TLevelsForm::setAll(bool on)
{
    for (const auto &entry : boxes_)
        entry.second->setChecked(on);
}

// An empty string lets the save go on; other text is the reason for refusing it. The duplicate
// check runs for a new row alone: LEVEL_ can be edited on insert only, and an existing level would
// find itself.
QString TLevelsForm::validate()
{
    const QVariant level = levels_.value(QStringLiteral("LEVEL_"));
    if (level.isNull())
        return QStringLiteral("You must enter a level.");
    if (levels_.state() == db::DataSetState::Insert && LevelExists(levels_.transaction(), level))
        return QStringLiteral("This level already exists, please enter a new value.");
    return {};
}

// The check boxes are not bound to a field, so without this step the row would be posted with its
// old LEVELSTR and the changed ticks would be lost.
void TLevelsForm::beforePost()
{
    QSet<int> ticked;
    for (const auto &[position, box] : boxes_)
        if (box->isChecked())
            ticked.insert(position);
    levels_.setValue(QStringLiteral("LEVELSTR"), BuildLevelStr(ticked));
}

// Runs whichever level was saved, without comparing it with the user's own. It is skipped when the
// transaction has no connection or nobody is signed in.
void TLevelsForm::afterSave()
{
    // The signed-in user's own level may have changed: its rights hold at once.
    if (db::Connection *c = levels_.transaction().connection(); c && !UserRights().UserID.isEmpty())
        (void)UserRights().LoadFromLevel(*c);  // unreadable: every area refused, the safe side
}

QString TLevelsForm::failureText(const QString &message) const
{
    return QStringLiteral("An error has occurred saving this data, the error message is ") + message;
}

// Takes a snapshot for hasOtherChanges: one letter per box in the order of boxes_, not in the
// layout of LEVELSTR. Three boxes with the first and last ticked give "TFT".
void TLevelsForm::rememberShown()
{
    shownLevelStr_.clear();
    for (const auto &entry : boxes_)
        shownLevelStr_ += entry.second->isChecked() ? QLatin1Char('T') : QLatin1Char('F');
}

// Reports changed ticks, which the data set cannot know of before beforePost. From "TFT", ticking
// the second box gives "TTT", a change; unticking it again gives "TFT", no change.
bool TLevelsForm::hasOtherChanges() const
{
    QString now;
    for (const auto &entry : boxes_)
        now += entry.second->isChecked() ? QLatin1Char('T') : QLatin1Char('F');
    return now != shownLevelStr_;
}

// ---------------------------------------------------------------- TEditLevelsForm

TEditLevelsForm::TEditLevelsForm(QWidget *parent)
    : FormWidget(parent), levels_(MaindataModule().Shared.FIBLevelsQuery), list_(levels_, this)
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::SecurityLevelAdministration1Click));
    setObjectName(QStringLiteral("EditLevelsForm"));
    setWindowTitle(QStringLiteral("Security Levels Administration"));
    // The data set is shared, so another user of it may have opened it already.
    if (!levels_.isOpen())
        levels_.open();
    ui::ListEditDef def;
    def.grid = {{"LEVEL_", "Level", ui::FieldKind::Number, {}, 0},
                {"LEVELDESC", "Description", ui::FieldKind::Text}};
    // Positions count from 1 and the field list from 0, hence the minus one: position 1 takes the
    // field at index 0. LevelRightFields must have a name for each position among the list
    // columns.
    const QStringList &rightFields = TSharedDataSets::LevelRightFields();
    for (const LevelBox &c : LevelListColumns())
        def.grid.append(ui::FieldDef(rightFields.at(c.position - 1), QString::fromUtf8(c.caption),
                                     ui::FieldKind::Check));
    def.gridName = QStringLiteral("grdLevels");
    def.dataSetName = QStringLiteral("FIBLevelsQuery");
    def.gridKey = LevelsGridKey;
    def.gridLayoutName = LevelsGridLayout;
    def.keyField = QStringLiteral("LEVEL_");
    def.countNoun = QStringLiteral("levels");
    def.readPhrase = QStringLiteral("reading the security levels");
    def.closeText = QStringLiteral("&Close");
    def.rights = ListWriteRights();
    def.deletePhrase = QStringLiteral("deleting this data");
    list_.openRecord = [this](bool adding) { return openLevelForm(adding); };
    // Returning false stops the deletion. The user's own level is refused before the question is
    // asked, so nobody confirms a deletion that cannot happen.
    list_.beforeDelete = [this] {
        if (IsSignedInLevel(levels_.value(QStringLiteral("LEVEL_")).toInt())) {
            ui::dialogs().message(QStringLiteral("You cannot delete your current security level."));
            return false;
        }
        return ui::dialogs().confirm(
            QStringLiteral("Are you sure you want to delete this security level and all its data?"), ui::Icon::Warning);
    };
    list_.build(def);
    // The button pointers are copied after build, which creates the controls.
    btnAdd = list_.btnAdd;
    btnEdit = list_.btnEdit;
    btnDelete = list_.btnDelete;
    lblCount = list_.lblCount;
    btnHelp = list_.btnHelp;
    btnClose = list_.btnClose;
}

TEditLevelsForm::~TEditLevelsForm() = default;

// Returns the key of the saved level, or an empty value when the row could not be opened or the
// dialog was cancelled. The row must be in insert or edit state before TLevelsForm is constructed,
// because the dialog takes it as it stands.
QVariant TEditLevelsForm::openLevelForm(bool adding)
{
    if (!RunCommand(adding ? QStringLiteral("adding a security level") : QStringLiteral("editing a security level"),
                    [&] { adding ? levels_.append() : levels_.edit(); }))
        return {};
    TLevelsForm form(levels_, this);
    if (showLevelForm(form) != QDialog::Accepted)
        return {};
    return levels_.value(QStringLiteral("LEVEL_"));
}

void TEditLevelsForm::Reload(const QVariant &level) { list_.reload(level); }

void TEditLevelsForm::showEvent(QShowEvent *event)
{
    FormWidget::showEvent(event);
    // The first showing alone reloads the list. It keeps the level that the shared data set stands
    // on, or passes an empty key when there is no current row.
    if (!reloaded_) {
        reloaded_ = true;
        Reload(levels_.isOpen() && levels_.recNo() > 0 ? levels_.value(QStringLiteral("LEVEL_")) : QVariant());
    }
    list_.shown();
}

void TEditLevelsForm::closeEvent(QCloseEvent *event)
{
    list_.closing();
    FormWidget::closeEvent(event);
}

void TEditLevelsForm::AddBtnClick() { list_.addRecord(); }

void TEditLevelsForm::EditBtnClick() { list_.editRecord(); }

void TEditLevelsForm::DeleteBtnClick() { list_.deleteRecord(); }

} // namespace pennant::organisation
