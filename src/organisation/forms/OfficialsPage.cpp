/*
 * Runs the officials list inside an entity's window. A button or an activated row starts a
 * command, which checks the user's right, opens the official's window or asks about ending the
 * position, and then has load() read the shared dataset again. Either buildPage() or addButtons()
 * supplies the grid and buttons, and both end in connectList(), so one of them has to run before a
 * click can arrive. What differs between the entity windows comes in through Setup, whose
 * callbacks are called only when a command needs them.
 */
#include "organisation/forms/OfficialsPage.h"

#include "core/ErrorBox.h"
#include "core/Rights.h"
#include "organisation/forms/OfficialForm.h"
#include "organisation/forms/TabbedRecordForm.h"

#include <platform/db/DataSet.h>
#include <platform/db/Refresh.h>
#include <platform/ui/DataGrid.h>
#include <platform/ui/ListEditForm.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pennant::organisation {

namespace {

const QString UpdatingOfficials = QStringLiteral("updating official data");

} // namespace

// The window, connection and dataset are kept as references, so all three must outlive the page.
TOfficialsPage::TOfficialsPage(TTabbedRecordForm &owner, db::Connection &connection, db::DataSet &officials,
                               Setup setup)
    : owner_(owner), connection_(connection), officials_(officials), setup_(std::move(setup))
{
}

QList<ui::FieldDef> TOfficialsPage::Columns()
{
    return {{"OFFICIAL_NAME", "Officials Name"}, {"OFFICIAL_POSITION", "Official Position"},
            {"STARTDATE", "Start Date", ui::FieldKind::Date}, {"ENDDATE", "End Date", ui::FieldKind::Date},
            {"ISACTIVE", "Active", ui::FieldKind::Check}, {"REGNO", "Registration No"}};
}

void TOfficialsPage::buildPage(QTabWidget *pages)
{
    auto *page = new QWidget(pages);
    page->setObjectName(QStringLiteral("tabOfficials"));
    auto *layout = new QVBoxLayout(page);
    grid = new ui::DataGrid(officials_, Columns(), page);
    grid->setObjectName(QStringLiteral("grdOfficials"));
    layout->addWidget(grid, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    btnAdd = ui::AddButton(page, row, "btnAddOfficial", QStringLiteral("Add"));
    btnEdit = ui::AddButton(page, row, "btnEditOfficial", QStringLiteral("Edit"));
    // The object name changes together with the caption, so a look-up by name must know which kind
    // of window it is in.
    btnDelete = ui::AddButton(page, row, setup_.removes ? "btnRemoveOfficial" : "btnDeleteOfficial",
                              setup_.removes ? QStringLiteral("Remove") : QStringLiteral("Delete"));
    layout->addLayout(row);
    pages->addTab(page, QStringLiteral("Officials"));
    connectList();
}

void TOfficialsPage::addButtons(ui::DataGrid *list, QBoxLayout *pageLayout)
{
    // The grid already sits on the caller's page, so the new buttons take that page as their
    // parent.
    grid = list;
    QWidget *page = grid->parentWidget();
    auto *row = new QHBoxLayout;
    btnAdd = ui::AddButton(page, row, "btnAddOfficial", QStringLiteral("Add"));
    btnEdit = ui::AddButton(page, row, "btnEditOfficial", QStringLiteral("Edit"));
    btnDelete = ui::AddButton(page, row, "btnDeleteOfficial", QStringLiteral("Delete"));
    auto *member = ui::AddButton(page, row, "btnOfficialMember", QStringLiteral("Edit Member Details"));
    row->addStretch(1);
    pageLayout->addLayout(row);
    // Passing false skips the edit right, because this button only opens the member's window.
    QObject::connect(member, &QPushButton::clicked, &owner_, [this] { memberClick(false); });
    connectList();
}

// The page is no QObject, so the owner window is the receiver and the connections end with it. The
// lambdas still hold this page, which must therefore live as long as clicks can arrive.
void TOfficialsPage::connectList()
{
    QObject::connect(btnAdd, &QPushButton::clicked, &owner_, [this] { addClick(); });
    QObject::connect(btnEdit, &QPushButton::clicked, &owner_, [this] { editClick(); });
    QObject::connect(grid, &ui::DataGrid::rowActivated, &owner_, [this] { editClick(); });
    QObject::connect(btnDelete, &QPushButton::clicked, &owner_, [this] { deleteClick(); });
}

bool TOfficialsPage::hasRow() const
{
    return officials_.isOpen() && !officials_.isEmpty();
}

void TOfficialsPage::load()
{
    // The key is read before the refresh, which replaces the rows; without a row it stays null and
    // nothing is sought afterwards.
    const QVariant key = hasRow() ? officials_.value(QStringLiteral("OFFICIALID")) : QVariant();
    RefreshDataSet(officials_,
                   {.transaction = RefreshTransaction::Commit, .keyField = QStringLiteral("OFFICIALID"), .key = key});
    const bool rows = !officials_.isEmpty();
    // The buttons are null until the page is built, and load() may run before that. Add needs no
    // row and is left alone.
    if (btnEdit)
        btnEdit->setEnabled(rows);
    if (btnDelete)
        btnDelete->setEnabled(rows);
}

// The list is read again even when the window was cancelled. Member and position go in as 0
// because the page knows neither.
void TOfficialsPage::openOfficial(int entityId, int officialId)
{
    TEditOfficialForm form(connection_, &owner_);
    form.OpenFormWith(0, entityId, setup_.entity, 0, officialId, setup_.clubFilter(), OfficialPositionCodeType);
    owner_.showOfficialForm(form);
    load();
}

void TOfficialsPage::addClick()
{
    RunCommand(UpdatingOfficials, [this] {
        CheckWrite(NoArea, wkAdd);
        // -1 stands for no existing row, so the window begins with the choice of a member.
        openOfficial(setup_.entityId(), -1);
    });
}

void TOfficialsPage::editClick()
{
    RunCommand(UpdatingOfficials, [this] {
        CheckWrite(NoArea, wkEdit);
        if (!hasRow())
            return;
        // The entity is taken from the row itself here, while addClick() has to ask the window for
        // it.
        openOfficial(officials_.value(QStringLiteral("ENTITYID")).toInt(),
                     officials_.value(QStringLiteral("OFFICIALID")).toInt());
    });
}

void TOfficialsPage::deleteClick()
{
    RunCommand(UpdatingOfficials, [this] {
        CheckWrite(NoArea, wkDelete);
        if (!hasRow())
            return;
        // A declined question changes nothing, so the list is read again only after a true result.
        if (AskAndEndOfficial(connection_, officials_.value(QStringLiteral("OFFICIALID")).toInt(),
                              officials_.value(QStringLiteral("OFFICIAL_NAME")).toString(),
                              officials_.value(QStringLiteral("OFFICIAL_POSITION")).toString(),
                              setup_.removes ? QStringLiteral("remove") : QStringLiteral("delete")))
            load();
    });
}

void TOfficialsPage::memberClick(bool askEdit)
{
    RunCommand(QStringLiteral("updating member data"), [this, askEdit] {
        if (askEdit)
            CheckWrite(NoArea, wkEdit);
        if (!hasRow())
            return;
        setup_.showMember(officials_.value(QStringLiteral("PLAYERID")).toInt());
        // The member's window may have changed the name or registration number shown in the list.
        load();
    });
}

} // namespace pennant::organisation
