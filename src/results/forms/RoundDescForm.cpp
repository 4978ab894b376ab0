#include "results/forms/RoundDescForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/RecordNames.h"
#include "core/UserRights.h"
#include "results/MatchPickerQuery.h"

#include <platform/dialogs/Dialogs.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::results {

TRoundDescForm::TRoundDescForm(db::Connection &connection, QWidget *parent)
    : ui::Form(parent), FIBRoundDescQuery(connection),
      FIBCompQuery(connection, db::TransactionOptions::readOnlyCommitted()),
      FIBGroupsQuery(connection, db::TransactionOptions::readOnlyCommitted()), conn_(connection)
{
    setObjectName(QStringLiteral("RoundDescForm"));
    setWindowTitle(QStringLiteral("Edit Round Description"));
    registerDataSet(QStringLiteral("FIBRoundDescQuery"), FIBRoundDescQuery);
    FIBRoundDescQuery.setSelectSql(RoundDescSelect());
    FIBRoundDescQuery.setInsertSql(RoundDescInsertSql());
    FIBRoundDescQuery.setUpdateSql(RoundDescUpdateSql());
    FIBRoundDescQuery.setDeleteSql(RoundDescDeleteSql());
    FIBRoundDescQuery.setCachedUpdates(true);
    FIBCompQuery.setSelectSql(RoundDescCompsSelect());
    FIBGroupsQuery.setSelectSql(RoundDescPoolsSelect());

    note_ = new QLabel(QStringLiteral("Note: This information is used only for displaying results on the Kestrelby "
                                      "Web Site"),
                       this);
    note_->setWordWrap(true);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    connect(ok, &QPushButton::clicked, this, [this] {
        try {
            Save();
        } catch (const EPYCException &e) {
            ui::dialogs().message(e.message(), ui::Icon::Error);
        }
    });
    connect(cancel, &QPushButton::clicked, this, [this] { CancelEntry(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto *lay = new QVBoxLayout(this);
    lay->setObjectName(QStringLiteral("RoundDescLayout"));
    lay->addLayout(buttons);
    lay->insertWidget(0, note_);
}

TRoundDescForm::~TRoundDescForm() = default;

void TRoundDescForm::openPools(int compId)
{
    if (poolsOf_ == compId && FIBGroupsQuery.isOpen())
        return;
    poolsOf_ = compId;
    FIBGroupsQuery.close();
    FIBGroupsQuery.setParam(QStringLiteral("CompID"), compId);
    FIBGroupsQuery.open();
}

void TRoundDescForm::OpenFormWith(int compId, int roundNo, int groupNo)
{
    FIBCompQuery.close();
    if (FIBCompQuery.transaction().isActive())
        FIBCompQuery.transaction().commit();
    FIBCompQuery.open();
    openPools(compId);
    FIBRoundDescQuery.close();
    FIBRoundDescQuery.setParam(QStringLiteral("CompID"), compId);
    FIBRoundDescQuery.setParam(QStringLiteral("RoundNo"), roundNo);
    FIBRoundDescQuery.setParam(QStringLiteral("GroupNo"), groupNo);
    FIBRoundDescQuery.open();
    newRow_ = FIBRoundDescQuery.isEmpty();
    compChoosable_ = newRow_ && compId == 0;

    if (!fields_) {
        const auto keyLocked = [this](const db::DataSet &) { return !newRow_; };
        QList<ui::FieldDef> defs{
            {"COMPNAME", "Competition", ui::FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly},
            {"GROUPNAME", "Pool", ui::FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly},
            {"ABBREV", "Abbreviation", ui::FieldKind::Text},
            {"ROUNDNAME", "Description", ui::FieldKind::Text},
            {"ROUNDNO", "Round", ui::FieldKind::Number, {}, 0},
            {"COMPID", "Choose Competition", ui::FieldKind::Lookup,
             ui::Lookup::fromDataSet(FIBCompQuery, QStringLiteral("COMP_ID"), QStringLiteral("NAME"))},
            {"GROUPNO", "Choose Pool", ui::FieldKind::Lookup,
             ui::Lookup::fromDataSet(FIBGroupsQuery, QStringLiteral("GROUPNO"), QStringLiteral("GROUPNAME"))},
        };
        defs[4].readOnlyWhen = keyLocked;
        defs[5].readOnlyWhen = [this](const db::DataSet &) { return !compChoosable_; };
        defs[6].readOnlyWhen = keyLocked;
        fields_ = std::make_unique<ui::FieldBindings>(FIBRoundDescQuery, defs, this);
        static_cast<QVBoxLayout *>(layout())->insertWidget(1, fields_->panel());
        // A competition chosen: its pools become the choices.
        sub_ = FIBRoundDescQuery.subscribe([this](const db::DataSetChange &c) {
            if (c.kind == db::DataSetChange::FieldChanged &&
                c.field == FIBRoundDescQuery.fieldIndex(QStringLiteral("COMPID")))
                openPools(FIBRoundDescQuery.value(QStringLiteral("COMPID")).toInt());
        });
    }
    if (newRow_) {
        FIBRoundDescQuery.append();
        FIBRoundDescQuery.setValue(QStringLiteral("COMPID"), compId);
        FIBRoundDescQuery.setValue(QStringLiteral("ROUNDNO"), roundNo);
        FIBRoundDescQuery.setValue(QStringLiteral("GROUPNO"), groupNo);
        if (compId != 0) {
            if (const std::optional<QString> name = CompetitionName(FIBCompQuery.transaction(), compId))
                FIBRoundDescQuery.setValue(QStringLiteral("COMPNAME"), *name);
        }
    } else {
        FIBRoundDescQuery.edit();
    }
}

bool TRoundDescForm::Save()
{
    // A round's first description adds a row; a stored one is changed.
    if (newRow_)
        CheckAddRight();
    else
        CheckEditRight();
    if (const QString problem = fields_->submit(); !problem.isEmpty())
        throw EPYCException(problem);
    if (FIBRoundDescQuery.value(QStringLiteral("ABBREV")).toString().trimmed().isEmpty()) {
        if (QWidget *e = fields_->editor(QStringLiteral("ABBREV")))
            e->setFocus();
        throw EPYCException(QStringLiteral("You must enter an abbreviation"));
    }
    if (FIBRoundDescQuery.value(QStringLiteral("ROUNDNAME")).toString().trimmed().isEmpty()) {
        if (QWidget *e = fields_->editor(QStringLiteral("ROUNDNAME")))
            e->setFocus();
        throw EPYCException(QStringLiteral("You must enter a round description"));
    }
    try {
        FIBRoundDescQuery.post();
        FIBRoundDescQuery.applyUpdates();
        FIBRoundDescQuery.transaction().commit();
    } catch (const std::exception &e) {
        // Nothing is written; the row stays as typed for another try.
        if (FIBRoundDescQuery.transaction().isActive())
            FIBRoundDescQuery.transaction().rollback();
        ui::dialogs().message(
            QStringLiteral("An error has occurred in saving the round description, the error message is ") +
                FailureMessage(e),
            ui::Icon::Error);
        if (FIBRoundDescQuery.state() == db::DataSetState::Browse && !FIBRoundDescQuery.isEmpty())
            FIBRoundDescQuery.edit();
        return false;
    }
    newRow_ = false;
    accept();
    return true;
}

void TRoundDescForm::CancelEntry()
{
    try {
        FIBRoundDescQuery.cancel();
        FIBRoundDescQuery.cancelUpdates();
        if (FIBRoundDescQuery.transaction().isActive())
            FIBRoundDescQuery.transaction().rollback();
    } catch (const std::exception &) {
        // Cancel closes also when the rollback fails.
    }
    reject();
}

} // namespace pennant::results
