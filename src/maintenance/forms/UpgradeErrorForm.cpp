/*
 * Lists the recorded upgrade errors in a read-only grid and writes the lines the user picks to a
 * file for a later run. The rows are read from the database at the first show into an item model,
 * which from then on is the only source: the repair takes line number, code and statement from the
 * model and does not query again. The repair button is usable only while the list has rows. The
 * folder for the file has to be set before a repair is started.
 */
#include "maintenance/forms/UpgradeErrorForm.h"

#include "maintenance/Upgrade.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/dialogs/Hooks.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::maintenance {

namespace {
// The order is shared by the captions, the field names and the items of each row in FormShow, so a
// new column has to be added at the same place in all of them. ColCount stays last because it
// serves as the number of columns.
enum Column { ColLine, ColMessage, ColDateTime, ColSql, ColCode, ColCount };
}

// Only builds the window; nothing is read until it is shown. The connection is kept by reference
// and must outlive the form.
TUpgradeErrorForm::TUpgradeErrorForm(db::Connection &connection, QWidget *parent)
    : Form(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("UpgradeErrorForm"));
    setWindowTitle(QStringLiteral("Upgrade Log"));
    resize(884, 564);

    LabelErrors = new QLabel(QStringLiteral("Errors :"), this);
    m_model = new QStandardItemModel(0, ColCount, this);
    const QStringList captions = {QStringLiteral("Line"), QStringLiteral("Error Message"), QStringLiteral("Date Time"),
                                  QStringLiteral("Upgrade Line"), QStringLiteral("Code")};
    const QStringList fields = {QStringLiteral("LINENO"), QStringLiteral("ERRORMESSAGE"),
                                QStringLiteral("UPGRADEDATETIME"), QStringLiteral("SQLTEXT"), QStringLiteral("LINECODE")};
    for (int c = 0; c < ColCount; ++c) {
        m_model->setHeaderData(c, Qt::Horizontal, ui::applyTerminology(captions.at(c)));
        // The field name sits beside the visible caption under its own role, so a column can be
        // identified even when the terminology changes its caption.
        m_model->setHeaderData(c, Qt::Horizontal, fields.at(c), Qt::UserRole);
    }
    cxUpgradeErrorGridView = new QTableView(this);
    cxUpgradeErrorGridView->setModel(m_model);
    cxUpgradeErrorGridView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxUpgradeErrorGridView->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxUpgradeErrorGridView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Without sorting the rows keep the order in which the statement delivers them.
    cxUpgradeErrorGridView->setSortingEnabled(false);
    cxUpgradeErrorGridView->setWordWrap(true);
    cxUpgradeErrorGridView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    cxUpgradeErrorGridView->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    RepairButton = new QPushButton(QStringLiteral("Repair Errors"), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    // Stays off until FormShow has found at least one row.
    RepairButton->setEnabled(false);
    // A file that could not be written is shown as a refusal.
    connect(RepairButton, &QPushButton::clicked, this,
            [this] { RunCommand({.shows = CommandShows::Refusals}, [this] { RepairErrorsClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });  // also Escape

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(RepairButton);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelErrors);
    layout->addWidget(cxUpgradeErrorGridView, 1);
    layout->addLayout(buttons);
}

void TUpgradeErrorForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // Qt sends a show event each time the window is shown again. The flag limits the load to the
    // first, so a later show does not drop the user's selection.
    if (!m_loaded) {
        m_loaded = true;
        FormShow();
    }
}

void TUpgradeErrorForm::FormShow()
{
    // Emptied first, so that calling this again replaces the rows instead of adding to them.
    m_model->removeRows(0, m_model->rowCount());
    try {
        db::readOnly(m_connection, [&](db::Transaction &tr) {
            db::Query q(tr, UpgradeErrorListStatement());
            for (q.open(); !q.eof(); q.next()) {
                QList<QStandardItem *> row;
                auto *line = new QStandardItem(QString::number(q.asInt("LINENO")));
                // The number is also kept as an integer, which RepairErrorsClick reads back
                // instead of parsing the displayed text.
                line->setData(q.asInt("LINENO"), Qt::UserRole);
                row << line << new QStandardItem(q.asString("ERRORMESSAGE"))
                    << new QStandardItem(
                           q.asDateTime("UPGRADEDATETIME").toString(QStringLiteral("dd/MM/yyyy hh:mm AP")))
                    << new QStandardItem(q.asString("SQLTEXT")) << new QStandardItem(q.asString("LINECODE"));
                // The model takes ownership of the items.
                m_model->appendRow(row);
            }
        });
        LabelErrors->setText(ui::applyTerminology(QStringLiteral("Upgrade Errors")) + QStringLiteral(" : ") +
                             QString::number(m_model->rowCount()));
    } catch (const std::exception &) {
        // A failure halfway through would leave the rows read so far. They are removed so that a
        // partial list cannot be taken for the whole one or offered for repair. The exception ends
        // here and no message is shown.
        m_model->removeRows(0, m_model->rowCount());
    }
    // Runs after success and failure alike, so an emptied list also turns the button off.
    RepairButton->setEnabled(m_model->rowCount() > 0);
}

void TUpgradeErrorForm::RepairErrorsClick()
{
    QItemSelectionModel *selection = cxUpgradeErrorGridView->selectionModel();
    // With nothing selected the repair covers the whole list, and the selection made here shows
    // the user what the question is about.
    if (!selection->hasSelection())
        cxUpgradeErrorGridView->selectAll();
    // Gives one index for each selected row, not for each cell, so the number in the question is
    // the number of lines.
    QModelIndexList rows = selection->selectedRows();
    // The selection model does not promise rows in list order. Picking row 5 and then row 2 must
    // still yield 2, 5, because the lines are handed on in this order.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    if (!ui::dialogs().confirm(QStringLiteral("A specstrap file containing the %1 selected line(s) will be created. This "
                                              "will attempt to run the failed upgrade lines again the next time the data "
                                              "is started. Do you wish to do this?")
                                   .arg(rows.size()),
                               ui::Icon::Question))
        return;
    QList<UpgradeErrorLine> chosen;
    for (const QModelIndex &index : rows) {
        const int r = index.row();
        chosen.append({m_model->item(r, ColLine)->data(Qt::UserRole).toInt(), m_model->item(r, ColCode)->text(),
                       m_model->item(r, ColSql)->text()});
    }
    // If writing throws, the success message below is never reached, and the exception goes to the
    // caller, which for the button is its RunCommand.
    WriteSpecstrapFile(SpecstrapFolder, SpecstrapLines(chosen));
    ui::dialogs().message(QStringLiteral("A specstrap file has been created. Please run the data location to see if the "
                                         "error(s) can be repaired."),
                          ui::Icon::Information);
}

} // namespace pennant::maintenance
