/*
 * Edits the official type and pay rate of one allocation row that is already in edit. OpenFormWith
 * has to run before the dialog is shown: it remembers the row's values, opens the sport's types
 * and binds the editors. A type choice goes through TypeChosen, which writes the editors to the
 * row, computes the pay and may offer the type as the member's default. The dialog never posts the
 * row; ShowAllocationDetails is a caller that opens, edits and saves such a row itself.
 */
#include "organisation/forms/UmpireTypeForm.h"

#include "organisation/MatchOfficials.h"
#include "organisation/forms/CodesForms.h"

#include "core/SqlHelpers.h"
#include "shell/forms/DataSetSaving.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/FailureShownAs.h"
#include "core/GlobalState.h"
#include "core/Rights.h"
#include "members/MemberServices.h"

#include <platform/db/DbError.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/ListEditForm.h>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pennant::organisation {

TUmpireTypeForm::TUmpireTypeForm(db::Connection &connection, QWidget *parent)
    : Form(parent), connection_(connection), types_(connection, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("UmpireTypeForm"));
    setWindowTitle(QStringLiteral("Match Official Details"));
    types_.setName(QStringLiteral("FIBUmpireTypeQuery"));
    types_.setUpdateMode(db::UpdateMode::ReadOnly);
    types_.setSelectSql(OfficialTypesSql(Globals().InterfaceLanguage));
    // The types are not opened here; OpenFormWith sets the real sport and opens them.
    types_.setParam(QStringLiteral("SportID"), 0);
    registerDataSet(QStringLiteral("FIBUmpireTypeQuery"), types_);

    auto *root = new QVBoxLayout(this);
    lblOfficial = new QLabel(this);
    lblOfficial->setObjectName(QStringLiteral("lblOfficial"));
    QFont bold = lblOfficial->font();
    bold.setBold(true);
    lblOfficial->setFont(bold);
    lblOfficial->hide();
    root->addWidget(lblOfficial);
    root->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = ui::AddButton(this, buttons, "btnOK", QStringLiteral("OK"));
    btnOK->setDefault(true);
    btnCancel = ui::AddButton(this, buttons, "btnCancel", QStringLiteral("Cancel"));
    root->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TUmpireTypeForm::OKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TUmpireTypeForm::reject);
    setMinimumWidth(380);
}

TUmpireTypeForm::~TUmpireTypeForm() = default;

QComboBox *TUmpireTypeForm::typeBox() const
{
    return fields_ ? qobject_cast<QComboBox *>(fields_->editor(QStringLiteral("UMPIRETYPE"))) : nullptr;
}

QWidget *TUmpireTypeForm::payBox() const { return fields_ ? fields_->editor(QStringLiteral("PAYRATE")) : nullptr; }

// Binds the dialog to the row. The allocation is kept by pointer, so it has to outlive the dialog.
void TUmpireTypeForm::OpenFormWith(db::DataSet &allocation, int sportId, bool computeNow, const QString &label)
{
    allocation_ = &allocation;
    sportId_ = sportId;
    // Remembered before anything can change the row, so Cancel also takes back a pay computed on
    // opening: opened at 20 and recomputed to 35, the row returns to 20.
    openedType_ = allocation.value(QStringLiteral("UMPIRETYPE"));
    openedPay_ = allocation.value(QStringLiteral("PAYRATE"));
    types_.close();
    types_.setParam(QStringLiteral("SportID"), sportId);
    types_.open();

    delete fields_;
    fields_ = new ui::FieldBindings(
        allocation,
        {{"UMPIRETYPE", "Official Type", ui::FieldKind::Lookup,
          ui::Lookup::fromDataSet(types_, QStringLiteral("UNIQUEID"), QStringLiteral("DISPLAYNAME"))},
         {"PAYRATE", "Pay Rate", ui::FieldKind::Number, {}, 2}},
        this);
    auto *root = static_cast<QVBoxLayout *>(layout());
    auto *row = new QHBoxLayout;
    row->addWidget(fields_->panel(), 1);
    btnAddType = new QToolButton(this);
    btnAddType->setObjectName(QStringLiteral("btnAddType"));
    btnAddType->setText(QStringLiteral("..."));
    btnAddType->setToolTip(QStringLiteral("Add/Edit Umpire Types"));
    connect(btnAddType, &QToolButton::clicked, this, &TUmpireTypeForm::AddTypeClick);
    row->addWidget(btnAddType, 0, Qt::AlignTop);
    // Position 1 lies between the official's name and the stretch that the constructor added.
    root->insertLayout(1, row);
    // Qt emits activated for a choice by the user and not for a change made by code, so refreshing
    // the editors neither recomputes the pay nor asks about the default.
    if (QComboBox *box = typeBox())
        connect(box, &QComboBox::activated, this, [this] { TypeChosen(); });

    // The pay is shown only for an individual member, and only when umpire payments are in use;
    // teams and clubs have the box and its caption hidden.
    const bool member = allocation.value(QStringLiteral("UMPIRESTYLE")).toInt() == OfficialMember;
    const bool pay = member && Globals().Idctrl.UseUmpirePayments;
    if (QWidget *box = payBox())
        box->setVisible(pay);
    if (QLabel *caption = fields_->label(QStringLiteral("PAYRATE")))
        caption->setVisible(pay);
    // Has to be known before TypeChosen runs below, which reads it. For teams and clubs the
    // default type is not looked up at all.
    offerDefault_ =
        member && ValidDefaultOfficialType(connection_, allocation.value(QStringLiteral("UMPIREID")).toInt()) == 0;
    if (!label.isEmpty()) {
        lblOfficial->setText(label);
        lblOfficial->show();
    }
    if (computeNow)
        TypeChosen();
}

void TUmpireTypeForm::SetAddMode(bool on)
{
    btnCancel->setVisible(!on);
}

void TUmpireTypeForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // A pay rate of exactly -1 has the pay computed on showing. If OpenFormWith has already
    // replaced it, nothing is computed a second time.
    if (allocation_ && allocation_->value(QStringLiteral("PAYRATE")).toDouble() == -1)
        TypeChosen();
    if (QComboBox *box = typeBox())
        box->setFocus();
}

// Needs a bound row. Each step depends on the one before, and a failure at any of them ends the
// method without the offer of a default type.
void TUmpireTypeForm::TypeChosen()
{
    if (!allocation_ || !fields_)
        return;
    // Puts the chosen type into the row, from which it is read just below.
    if (const QString problem = fields_->submit(); !problem.isEmpty()) {
        ui::dialogs().message(problem, ui::Icon::Error);
        return;
    }
    db::DataSet &row = *allocation_;
    const int style = row.value(QStringLiteral("UMPIRESTYLE")).toInt();
    const int type = row.value(QStringLiteral("UMPIRETYPE")).toInt();
    const int memberId = row.value(QStringLiteral("UMPIREID")).toInt();
    if (!RunCommand([&] {
            row.setValue(QStringLiteral("PAYRATE"),
                         MatchOfficialPay(connection_, style, type, row.value(QStringLiteral("MATCHID")).toInt()));
        }))
        return;
    // The offer is made only to a member who had no valid default type when the dialog opened, and
    // only for a real type, above 0.
    if (style != OfficialMember || !offerDefault_ || type <= 0)
        return;
    // A refusal leaves offerDefault_ set, so the next type choice asks again.
    if (!ui::dialogs().confirm(QStringLiteral("Would you like to set this as the default type for this umpire?")))
        return;
    // The default is written in an action of its own, apart from the allocation. Cancelling the
    // dialog afterwards restores the type and pay of the row but not the member's default.
    if (!RunCommand([&] {
            FailureShownAs(UpdateErrorText, [&] {
                db::inAction(connection_, [&](db::Transaction &tr) { SetDefaultOfficialType(tr, memberId, type); });
            });
        }))
        return;
    offerDefault_ = false;
    if (DefaultTypeChanged)
        DefaultTypeChanged(memberId);
}

void TUmpireTypeForm::OKClick()
{
    // What is typed in the pay box reaches the row before the dialog closes.
    if (fields_) {
        if (const QString problem = fields_->submit(); !problem.isEmpty()) {
            ui::dialogs().message(problem, ui::Icon::Error);
            return;
        }
    }
    accept();
}

// Qt dialogs send the Escape key here as well, so the old values also come back while Cancel is
// hidden.
void TUmpireTypeForm::reject()
{
    // Values can be put back only while the row is in edit or insert; in the browse state it is
    // left alone.
    if (allocation_ && allocation_->state() != db::DataSetState::Browse) {
        allocation_->setValue(QStringLiteral("UMPIRETYPE"), openedType_);
        allocation_->setValue(QStringLiteral("PAYRATE"), openedPay_);
        if (fields_)
            fields_->revert();
    }
    Form::reject();
}

void TUmpireTypeForm::AddTypeClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    RunCommand([&] {
        ShowCodesWindow(connection_, MatchOfficialTypeCodeType, false, false);
        // The types are read again before the editors are reverted, so the lookup can offer types
        // just added.
        RefreshDataSet(types_, false);
        if (fields_)
            fields_->revert();
    });
}

// Opens the match's allocations, picks the row, runs the dialog and saves after either button,
// since Cancel has by then put the old type and pay back.
void ShowAllocationDetails(db::Connection &connection, int matchId, int memberId, bool addMode)
{
    db::DataSet allocation(connection);
    allocation.setSelectSql(MatchAllocationsSql(Globals().InterfaceLanguage));
    allocation.setUpdateTable(QStringLiteral("MATCHUMPIRES"),
                              {QStringLiteral("MATCHID"), QStringLiteral("UMPIRESTYLE"), QStringLiteral("UMPIRENO")});
    allocation.setParam(QStringLiteral("MatchID"), matchId);
    // Tells a match without allocations from a failure: both end the function unsaved, but only a
    // failure is reported.
    bool none = false;
    if (!RunCommand(EveryFailureIn(QStringLiteral("updating match officials")), [&] {
        try {
            allocation.open();
            if (allocation.isEmpty()) {
                none = true;
                return;
            }
            // Without a member id, or when the member has no allocation in this match, the last
            // row is edited.
            if (memberId <= 0 || !allocation.locate({QStringLiteral("UMPIRESTYLE"), QStringLiteral("UMPIREID")},
                                                    {int(OfficialMember), memberId}))
                allocation.last();
            allocation.edit();
            {
                // The inner block destroys the form, whose editors are bound to the row, before
                // the row is saved.
                TUmpireTypeForm form(connection, QApplication::activeWindow());
                form.OpenFormWith(allocation, MatchSportID(connection, matchId), true,
                                  allocation.value(QStringLiteral("OFFICIALNAME")).toString());
                form.SetAddMode(addMode);
                form.exec();
            }
        } catch (const std::exception &) {
            // Leaves edit and ends the transaction before the error goes on to RunCommand, so no
            // half-made change stays open.
            if (allocation.isOpen() && allocation.state() != db::DataSetState::Browse)
                allocation.cancel();
            if (allocation.transaction().isActive())
                allocation.transaction().rollback();
            throw;
        }
    }) || none)
        return;
    // The row and its transaction's other writes commit together, or nothing does.
    if (!SaveDataSet(allocation, QStringLiteral("updating match officials"), true) &&
        allocation.state() != db::DataSetState::Browse)
        allocation.cancel();
}

} // namespace pennant::organisation
