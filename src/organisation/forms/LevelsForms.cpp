#include "organisation/forms/LevelsForms.h"

#include "organisation/LevelRights.h"
#include "organisation/UserAdministration.h"
#include "organisation/forms/AdminGrid.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/MaindataModule.h"
#include "core/SharedDataSets.h"
#include "core/UserRights.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/settings/SettingsStore.h>
#include <platform/ui/GridLayout.h>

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

TLevelsForm::TLevelsForm(db::DataSet &levels, QWidget *parent) : Form(parent), levels_(levels)
{
    setObjectName(QStringLiteral("LevelsForm"));
    setWindowTitle(QStringLiteral("Security Levels Administration"));
    fields_ = new ui::FieldBindings(levels_,
                                    {{"LEVEL_", "Level", ui::FieldKind::Number, {}, 0,
                                      ui::ReadOnlyRule::EditableOnInsert},
                                     {"LEVELDESC", "Description", ui::FieldKind::Text}},
                                    this);
    auto *areas = new QGroupBox(QStringLiteral("Available Areas"), this);
    auto *grid = new QGridLayout(areas);
    const QList<LevelBox> &list = LevelEditorBoxes();
    const int rows = (int(list.size()) + 2) / 3;
    for (int i = 0; i < list.size(); ++i) {
        auto *box = new QCheckBox(QString::fromUtf8(list[i].caption), areas);
        box->setObjectName(QStringLiteral("chkPosition%1").arg(list[i].position));
        grid->addWidget(box, i % rows, i / rows);
        boxes_.append({list[i].position, box});
    }
    auto *buttons = new QHBoxLayout;
    btnAllOn = AddButton(this, buttons, "btnAllOn", "All On");
    btnAllOff = AddButton(this, buttons, "btnAllOff", "All Off");
    buttons->addStretch(1);
    btnOK = AddButton(this, buttons, "btnOK", "OK");
    btnCancel = AddButton(this, buttons, "btnCancel", "Cancel");
    btnHelp = AddButton(this, buttons, "btnHelp", "Help");
    auto *root = new QVBoxLayout(this);
    root->addWidget(fields_->panel());
    root->addWidget(areas, 1);
    root->addLayout(buttons);

    connect(btnAllOn, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(btnAllOff, &QPushButton::clicked, this, [this] { setAll(false); });
    connect(btnOK, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &TLevelsForm::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TLevelsForm::helpRequested);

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

void TLevelsForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    QWidget *first = fields_->editor(levels_.state() == db::DataSetState::Insert ? QStringLiteral("LEVEL_")
                                                                                 : QStringLiteral("LEVELDESC"));
    if (first)
        first->setFocus();
}

bool TLevelsForm::OKBtnClick()
{
    if (const QString problem = fields_->submit(); !problem.isEmpty()) {
        ShowErrorMessage(problem);
        return false;
    }
    try {
        const QVariant level = levels_.value(QStringLiteral("LEVEL_"));
        if (level.isNull())
            throw EPYCException(QStringLiteral("You must enter a level."));
        if (levels_.state() == db::DataSetState::Insert) {
            db::Query q(levels_.transaction(), QStringLiteral("Select Count(*) from Levels where Level_=:Level"));
            q.setParam(QStringLiteral("Level"), level);
            q.open();
            const int count = q.asInt(0);
            q.close();
            if (count > 0)
                throw EPYCException(QStringLiteral("This level already exists, please enter a new value."));
        }
    } catch (const EPYCException &e) {
        ShowErrorMessage(e.message());
        return false;
    } catch (const db::DbError &e) {
        ShowErrorMessage(QStringLiteral("An error has occurred saving this data, the error message is ")
                         + e.message());
        return false;
    }
    QSet<int> ticked;
    for (const auto &[position, box] : boxes_)
        if (box->isChecked())
            ticked.insert(position);
    try {
        levels_.setValue(QStringLiteral("LEVELSTR"), BuildLevelStr(ticked));
        levels_.post();
        levels_.transaction().commit();
    } catch (const std::exception &e) {
        try {
            if (levels_.transaction().isActive())
                levels_.transaction().rollback();
        } catch (const std::exception &) {
        }
        ShowErrorMessage(QStringLiteral("An error has occurred saving this data, the error message is ")
                         + FailureMessage(e));
        return false;
    }
    // The signed-in user's own level may have changed: its rights hold at once.
    if (db::Connection *c = levels_.transaction().connection(); c && !UserRights().UserID.isEmpty())
        UserRights().LoadFromLevel(*c);
    accept();
    return true;
}

void TLevelsForm::reject()
{
    try {
        if (levels_.isOpen() && levels_.state() != db::DataSetState::Browse)
            levels_.cancel();
        if (levels_.transaction().isActive())
            levels_.transaction().rollback();
    } catch (const std::exception &) {
    }
    Form::reject();
}

// ---------------------------------------------------------------- TEditLevelsForm

TEditLevelsForm::TEditLevelsForm(QWidget *parent)
    : FormWidget(parent), levels_(MaindataModule().Shared.FIBLevelsQuery)
{
    setObjectName(QStringLiteral("EditLevelsForm"));
    setWindowTitle(QStringLiteral("Security Levels Administration"));
    if (!levels_.isOpen())
        levels_.open();
    QList<ui::FieldDef> columns = {{"LEVEL_", "Level", ui::FieldKind::Number, {}, 0},
                                   {"LEVELDESC", "Description", ui::FieldKind::Text}};
    const QStringList &rightFields = TSharedDataSets::LevelRightFields();
    for (const LevelBox &c : LevelListColumns())
        columns.append(ui::FieldDef(rightFields.at(c.position - 1), QString::fromUtf8(c.caption),
                                    ui::FieldKind::Check));
    grid_ = new TAdminGrid(levels_, columns, this);
    grid_->setObjectName(QStringLiteral("grdLevels"));
    const TAdminButtonBar bar = LayOutAdminList(this, grid_, {{"btnAdd", "&Add"}, {"btnEdit", "&Edit"}, {"btnDelete", "&Delete"}});
    btnAdd = bar.own[0];
    btnEdit = bar.own[1];
    btnDelete = bar.own[2];
    lblCount = bar.count;
    btnHelp = bar.help;
    btnClose = bar.close;
    registerDataSet(QStringLiteral("FIBLevelsQuery"), levels_);

    connect(btnAdd, &QPushButton::clicked, this, &TEditLevelsForm::AddBtnClick);
    connect(btnEdit, &QPushButton::clicked, this, &TEditLevelsForm::EditBtnClick);
    connect(grid_, &TAdminGrid::rowActivated, this, &TEditLevelsForm::EditBtnClick);
    connect(btnDelete, &QPushButton::clicked, this, &TEditLevelsForm::DeleteBtnClick);
    connect(btnHelp, &QPushButton::clicked, this, &TEditLevelsForm::helpRequested);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    lblCount->setText(CountText(levels_.recordCount(), QStringLiteral("levels")));
}

TEditLevelsForm::~TEditLevelsForm() = default;

void TEditLevelsForm::Reload(const QVariant &level)
{
    ReloadAdminList(grid_, QStringLiteral("LEVEL_"), level, QStringLiteral("reading the security levels"), lblCount,
                    QStringLiteral("levels"));
}

void TEditLevelsForm::showEvent(QShowEvent *event)
{
    FormWidget::showEvent(event);
    if (!layoutRestored_) {
        layoutRestored_ = true;
        Reload(levels_.isOpen() && levels_.recNo() > 0 ? levels_.value(QStringLiteral("LEVEL_")) : QVariant());
        RestoreGridLayout(grid_, LevelsGridKey, LevelsGridLayout);
    }
}

void TEditLevelsForm::closeEvent(QCloseEvent *event)
{
    if (layoutRestored_)
        SaveGridLayout(grid_, LevelsGridKey, LevelsGridLayout);
    FormWidget::closeEvent(event);
}

void TEditLevelsForm::AddBtnClick()
{
    if (!RunCommand({}, [] { CheckAddRight(); }))
        return;
    if (!RunCommand(QStringLiteral("adding a security level"), [this] { levels_.append(); }))
        return;
    TLevelsForm form(levels_, this);
    const bool saved = showLevelForm(form) == QDialog::Accepted;
    if (levels_.state() != db::DataSetState::Browse)
        levels_.cancel();
    Reload(saved ? levels_.value(QStringLiteral("LEVEL_")) : QVariant());
}

void TEditLevelsForm::EditBtnClick()
{
    if (levels_.isEmpty() || !RunCommand({}, [] { CheckEditRight(); }))
        return;
    const QVariant level = levels_.value(QStringLiteral("LEVEL_"));
    if (!RunCommand(QStringLiteral("editing a security level"), [this] { levels_.edit(); }))
        return;
    TLevelsForm form(levels_, this);
    showLevelForm(form);
    if (levels_.state() != db::DataSetState::Browse)
        levels_.cancel();
    Reload(level);
}

void TEditLevelsForm::DeleteBtnClick()
{
    if (levels_.isEmpty() || !RunCommand({}, [] { CheckDeleteRight(); }))
        return;
    const int level = levels_.value(QStringLiteral("LEVEL_")).toInt();
    if (IsSignedInLevel(level)) {
        ui::dialogs().message(QStringLiteral("You cannot delete your current security level."));
        return;
    }
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you want to delete this security level and all its data?"),
                               ui::Icon::Warning)) {
        Reload(level);
        return;
    }
    try {
        levels_.remove();
        levels_.transaction().commit();
    } catch (const std::exception &e) {
        try {
            if (levels_.transaction().isActive())
                levels_.transaction().rollback();
        } catch (const std::exception &) {
        }
        ui::dialogs().message(QStringLiteral("An error has occurred deleting this data") + QLatin1Char('\n')
                                  + FailureMessage(e),
                              ui::Icon::Error);
    }
    Reload();
}

} // namespace pennant::organisation
