/*
 * Asks the user what should become of one player of an imported game and returns the answer as a
 * choice value. The constructor only builds the widgets and gives the query its select; the rows
 * are read on the first showing, when the team and competition of the call are bound. From then on
 * the grid's current row and the query's current record are kept in step, because the match takes
 * its member from the record and not from the grid. Each button stores its choice before it closes
 * the dialog, and Execute passes that choice on only after an accept.
 */
#include "import/forms/MatchImportedPlayerForm.h"

#include "import/GameExportImport.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::gameimport {

TfrmMatchImportedPlayer::TfrmMatchImportedPlayer(db::Connection &connection, const TImportedPlayerCall &call,
                                                 QWidget *parent)
    : ui::Form(parent), FIBPlayerTeamQuery(connection, db::TransactionOptions::readOnlyCommitted()),
      conn_(connection), call_(call)
{
    setObjectName(QStringLiteral("frmMatchImportedPlayer"));
    setWindowTitle(QStringLiteral("Match Imported Player"));
    registerDataSet(QStringLiteral("FIBPlayerTeamQuery"), FIBPlayerTeamQuery);
    FIBPlayerTeamQuery.setSelectSql(ImportedPlayerListSelect());
    FIBPlayerTeamQuery.setUpdateMode(db::UpdateMode::ReadOnly);

    lblHeader = new QLabel(this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont bold = lblHeader->font();
    bold.setBold(true);
    lblHeader->setFont(bold);
    lblHeader->setWordWrap(true);

    cxPlayerGrid = new QTableView(this);
    cxPlayerGrid->setObjectName(QStringLiteral("cxPlayerGrid"));
    cxPlayerGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxPlayerGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxPlayerGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    cxPlayerGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    cxPlayerGrid->horizontalHeader()->setMinimumHeight(30);
    model_ = new ui::DataSetModel(FIBPlayerTeamQuery,
                                  {{"PLAYER_ID", "Player ID"},
                                   {"SURNAME", "Surname"},
                                   {"FIRST_NAME", "First Name"},
                                   {"DATE_OF_BIRTH", "Date of Birth", ui::FieldKind::Date},
                                   {"PLAYNO", "No"}},
                                  this);
    cxPlayerGrid->setModel(model_);
    // The grid counts rows from 0 and the query counts records from 1, so clicking grid row 2
    // moves the query to record 3. The comparison skips the move when the query already stands
    // there, as it does after FormShow selects the located row.
    connect(cxPlayerGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.row() + 1 != FIBPlayerTeamQuery.recNo())
                    FIBPlayerTeamQuery.setRecNo(current.row() + 1);
            });
    connect(cxPlayerGrid, &QTableView::doubleClicked, this, [this] { btnMatchClick(); });

    btnMatch = new QPushButton(QStringLiteral("Match and Import"), this);
    btnMatch->setObjectName(QStringLiteral("btnMatch"));
    btnAddNew = new QPushButton(QStringLiteral("Add as New Player"), this);
    btnAddNew->setObjectName(QStringLiteral("btnAddNew"));
    btnAddNew->setDefault(true);
    btnIgnore = new QPushButton(QStringLiteral("Ignore"), this);
    btnIgnore->setObjectName(QStringLiteral("btnIgnore"));
    connect(btnMatch, &QPushButton::clicked, this, [this] { btnMatchClick(); });
    connect(btnAddNew, &QPushButton::clicked, this, [this] { btnAddNewClick(); });
    connect(btnIgnore, &QPushButton::clicked, this, [this] { btnIgnoreClick(); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnMatch);
    buttons->addWidget(btnAddNew);
    buttons->addWidget(btnIgnore);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(lblHeader);
    lay->addWidget(cxPlayerGrid, 1);
    lay->addLayout(buttons);
    resize(690, 454);
}

TfrmMatchImportedPlayer::~TfrmMatchImportedPlayer() = default;

// A dialog that is hidden and shown again gets another show event. The flag keeps FormShow to the
// first one, so a later event doesn't reload the list and drop the row the user had chosen.
void TfrmMatchImportedPlayer::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmMatchImportedPlayer::FormShow()
{
    const QString teamName = db::scalar(conn_, TeamNameSelect(), {call_.teamId}).toString();
    lblHeader->setText(ImportedPlayerHeader(call_.firstName, call_.surname, teamName));
    // FormShow is public and can run again, so the query is closed before it gets new parameters.
    FIBPlayerTeamQuery.close();
    FIBPlayerTeamQuery.setParam(QStringLiteral("TID"), call_.teamId);
    FIBPlayerTeamQuery.setParam(QStringLiteral("CID"), call_.compId);
    FIBPlayerTeamQuery.open();
    if (!FIBPlayerTeamQuery.isEmpty()) {
        // The result of the search isn't tested: whichever record the query stands on afterwards
        // is the one selected, with record 1 becoming grid row 0.
        FIBPlayerTeamQuery.locate(QStringLiteral("SURNAME"), call_.surname, int(db::LocateOption::CaseInsensitive));
        cxPlayerGrid->selectRow(FIBPlayerTeamQuery.recNo() - 1);
    }
    // Nothing to match with on an empty list: no member 0 is ever taken.
    btnMatch->setEnabled(!FIBPlayerTeamQuery.isEmpty());
}

// A double click in the grid arrives here too, and disabling the button doesn't stop that, so the
// empty list is tested again before a member id is read.
void TfrmMatchImportedPlayer::btnMatchClick()
{
    if (FIBPlayerTeamQuery.isEmpty())
        return;
    choice_ = {TImportedPlayerChoice::Match, FIBPlayerTeamQuery.value(QStringLiteral("PLAYER_ID")).toInt()};
    accept();
}

void TfrmMatchImportedPlayer::btnAddNewClick()
{
    choice_ = {TImportedPlayerChoice::AddNew, 0};
    accept();
}

void TfrmMatchImportedPlayer::btnIgnoreClick()
{
    choice_ = {};
    reject();
}

// The choice is returned by value because the form lives only as long as this call. Any ending
// other than an accept gives a default choice, whatever the form holds by then.
TImportedPlayerChoice TfrmMatchImportedPlayer::Execute(db::Connection &connection, const TImportedPlayerCall &call,
                                                       QWidget *parent)
{
    TfrmMatchImportedPlayer form(connection, call, parent);
    if (form.exec() != QDialog::Accepted)
        return {};
    return form.choice();
}

void ShowPlayersNotImported(const QStringList &players)
{
    if (!players.isEmpty())
        ui::dialogs().message(NotImportedText(players), ui::Icon::Error);
}

} // namespace pennant::gameimport
