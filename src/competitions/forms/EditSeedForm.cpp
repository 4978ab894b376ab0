#include "competitions/forms/EditSeedForm.h"

#include "competitions/forms/SeedForm.h"

#include "competitions/SeedingSystems.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/SqlHelpers.h>
#include <core/UserRights.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::competitions {

TEditSeedForm::TEditSeedForm(db::Connection &conn, QWidget *parent) : Form(parent), conn_(conn), systems_(conn)
{
    setObjectName(QStringLiteral("EditSeedForm"));
    setWindowTitle(QStringLiteral("Seeding Administration"));
    systems_.setName(QStringLiteral("SeedQuery"));
    systems_.setSelectSql(SeedingSystemListStatement());
    systems_.setUpdateTable(QStringLiteral("SEEDINGSYSTEMS"), {QStringLiteral("ID")});
    systems_.setCachedUpdates(true);
    registerDataSet(QStringLiteral("SeedQuery"), systems_);
    OpenDataSet(systems_);

    auto *root = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    add_ = new QPushButton(QStringLiteral("Add"), this);
    edit_ = new QPushButton(QStringLiteral("Edit"), this);
    delete_ = new QPushButton(QStringLiteral("Delete"), this);
    tools->addWidget(add_);
    tools->addWidget(edit_);
    tools->addWidget(delete_);
    tools->addStretch();
    root->addLayout(tools);
    grid_ = new QTableView(this);
    grid_->setModel(new ui::DataSetModel(systems_,
                                         {{"ID", "ID"},
                                          {"NAME", "Seeding System"},
                                          {"NUMCOMPETITORS", "Number of Competitors"},
                                          {"NUMSEEDS", "Number of Seeds"}},
                                         grid_));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(grid_);
    count_ = new QLabel(this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(count_);
    bottom->addStretch();
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    bottom->addWidget(close);
    bottom->addWidget(help);
    root->addLayout(bottom);
    connect(add_, &QPushButton::clicked, this, &TEditSeedForm::AddSeedClick);
    connect(edit_, &QPushButton::clicked, this, &TEditSeedForm::EditSeedClick);
    connect(delete_, &QPushButton::clicked, this, &TEditSeedForm::DeleteSeedClick);
    connect(grid_, &QTableView::doubleClicked, this, &TEditSeedForm::EditSeedClick);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.row() + 1 != systems_.recNo())
                    systems_.setRecNo(current.row() + 1);
            });
    connect(close, &QPushButton::clicked, this, &TEditSeedForm::accept);
    connect(help, &QPushButton::clicked, this, &TEditSeedForm::helpRequested);
    afterOpen();
}

TEditSeedForm::~TEditSeedForm() = default;

QString TEditSeedForm::countText() const
{
    return count_->text();
}

void TEditSeedForm::afterOpen()
{
    count_->setText(QStringLiteral("%1 seeding systems").arg(systems_.recordCount()));
    edit_->setEnabled(systems_.recordCount() > 0);
    delete_->setEnabled(systems_.recordCount() > 0);
}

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

void TEditSeedForm::AddSeedClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    const int key = NextSeedingSystemId(conn_);
    systems_.append();
    systems_.setValue(QStringLiteral("ID"), key);
    systems_.setValue(QStringLiteral("NAME"), QString::fromUtf8(NewSeedingSystemName));
    systems_.setValue(QStringLiteral("NUMCOMPETITORS"), NewSeedingSystemCompetitors);
    systems_.setValue(QStringLiteral("NUMSEEDS"), NewSeedingSystemSeeds);
    runSeedForm(key, true);
    RefreshDataSet(systems_, true);
    systems_.locate(QStringLiteral("ID"), key);
    afterOpen();
}

void TEditSeedForm::EditSeedClick()
{
    if (systems_.isEmpty())
        return;
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    const int id = systems_.value(QStringLiteral("ID")).toInt();
    runSeedForm(id, false);
    RefreshDataSet(systems_, true);
    systems_.locate(QStringLiteral("ID"), id);
    afterOpen();
}

void TEditSeedForm::DeleteSeedClick()
{
    if (systems_.isEmpty())
        return;
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    if (ui::dialogs().askYesNoCancel(QStringLiteral("Are you sure you want to delete this seeding system?"),
                                     ui::Icon::Warning) == ui::Button::Yes) {
        try {
            DeleteSeedingSystem(conn_, systems_.value(QStringLiteral("ID")).toInt());
        } catch (const std::exception &e) {
            ShowErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("deleting data"));
        }
    }
    RefreshDataSet(systems_, true);
    afterOpen();
}

} // namespace pennant::competitions
