/*
 * Edits one stored description row, or adds it when the competition, round and pool have none yet.
 * OpenFormWith must run before the window is used: it loads the row, builds the bound fields on
 * its first call and decides through newRow_ which key fields are locked. Edits stay in the data
 * set's cache until store() applies and commits them. checkEntry holds the rules for saving and is
 * shared by Save, which lets the exception out, and validate, which turns it into text.
 */
#include "results/forms/RoundDescForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/RecordNames.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "results/MatchPickerQuery.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pennant::results {

TRoundDescForm::TRoundDescForm(db::Connection &connection, QWidget *parent)
    : ui::RecordDialog(parent), FIBRoundDescQuery(connection),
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
    // With cached updates, post() only keeps the row in memory, so cancelUpdates() can still drop
    // it and nothing is written before applyUpdates().
    FIBRoundDescQuery.setCachedUpdates(true);
    FIBCompQuery.setSelectSql(RoundDescCompsSelect());
    FIBGroupsQuery.setSelectSql(RoundDescPoolsSelect());

    content_ = buildRecord(FIBRoundDescQuery);
    content_->setObjectName(QStringLiteral("RoundDescLayout"));
    // The field panel joins this same layout at the first OpenFormWith, so it lands below the
    // note.
    note_ = new QLabel(QStringLiteral("Note: This information is used only for displaying results on the Kestrelby "
                                      "Web Site"),
                       this);
    note_->setWordWrap(true);
    content_->addWidget(note_);
}

TRoundDescForm::~TRoundDescForm() = default;

void TRoundDescForm::openPools(int compId)
{
    // Both tests matter: a reopened window for the same competition keeps its list, while a list
    // whose opening failed is not open and is tried again. poolsOf_ starts at -1, so competition 0
    // is also queried the first time.
    if (poolsOf_ == compId && FIBGroupsQuery.isOpen())
        return;
    poolsOf_ = compId;
    FIBGroupsQuery.close();
    FIBGroupsQuery.setParam(QStringLiteral("CompID"), compId);
    FIBGroupsQuery.open();
}

void TRoundDescForm::OpenFormWith(int compId, int roundNo, int groupNo)
{
    RefreshDataSet(FIBCompQuery, {RefreshTransaction::Commit});
    openPools(compId);
    FIBRoundDescQuery.close();
    FIBRoundDescQuery.setParam(QStringLiteral("CompID"), compId);
    FIBRoundDescQuery.setParam(QStringLiteral("RoundNo"), roundNo);
    FIBRoundDescQuery.setParam(QStringLiteral("GroupNo"), groupNo);
    FIBRoundDescQuery.open();
    // No row for the three keys means a new one is appended below. With compId 0 and no row found,
    // the competition can be chosen; with compId 12 and no row, only the round and pool stay open
    // to change.
    newRow_ = FIBRoundDescQuery.isEmpty();
    compChoosable_ = newRow_ && compId == 0;

    // The fields are bound once. Later calls reuse them, and the read-only rules read newRow_ and
    // compChoosable_ through this, so they follow the row opened last.
    if (!RecordDialog::fields()) {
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
        // The indexes are positions in the list above: 4 is ROUNDNO, 5 is COMPID and 6 is GROUPNO.
        // Inserting a field before them means changing these numbers.
        defs[4].readOnlyWhen = keyLocked;
        defs[5].readOnlyWhen = [this](const db::DataSet &) { return !compChoosable_; };
        defs[6].readOnlyWhen = keyLocked;
        content_->addWidget(rebindFields(defs)->panel());
        // A competition chosen: its pools become the choices.
        sub_ = FIBRoundDescQuery.subscribe([this](const db::DataSetChange &c) {
            if (c.kind == db::DataSetChange::FieldChanged &&
                c.field == FIBRoundDescQuery.fieldIndex(QStringLiteral("COMPID")))
                openPools(FIBRoundDescQuery.value(QStringLiteral("COMPID")).toInt());
        });
    }
    if (newRow_) {
        FIBRoundDescQuery.append();
        // If this reports a field change, openPools finds the competition it has just loaded and
        // returns at once.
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

// Stops at the first problem, in the order right, field input, abbreviation, description, and puts
// the focus in the empty field where it can.
void TRoundDescForm::checkEntry()
{
    // A round's first description adds a row; a stored one is changed.
    if (newRow_)
        CheckWrite(NoArea, wkAdd);
    else
        CheckWrite(NoArea, wkEdit);
    // Must come before the tests below, which read the data set and not the editors.
    if (const QString problem = fields().submit(); !problem.isEmpty())
        throw EPYCException(problem);
    // Trimmed first, so an entry of spaces counts as missing.
    if (FIBRoundDescQuery.value(QStringLiteral("ABBREV")).toString().trimmed().isEmpty()) {
        if (QWidget *e = fields().editor(QStringLiteral("ABBREV")))
            e->setFocus();
        throw EPYCException(QStringLiteral("You must enter an abbreviation"));
    }
    if (FIBRoundDescQuery.value(QStringLiteral("ROUNDNAME")).toString().trimmed().isEmpty()) {
        if (QWidget *e = fields().editor(QStringLiteral("ROUNDNAME")))
            e->setFocus();
        throw EPYCException(QStringLiteral("You must enter a round description"));
    }
}

bool TRoundDescForm::Save()
{
    checkEntry();
    return save();
}

QString TRoundDescForm::validate()
{
    try {
        checkEntry();
    } catch (const EPYCException &e) {
        return e.message();
    }
    return {};
}

// The order is fixed: post() moves the edit into the cache, applyUpdates() sends it to the
// database, and commit() makes it permanent.
void TRoundDescForm::store()
{
    FIBRoundDescQuery.post();
    FIBRoundDescQuery.applyUpdates();
    FIBRoundDescQuery.transaction().commit();
}

QString TRoundDescForm::failureText(const QString &message) const
{
    return QStringLiteral("An error has occurred in saving the round description, the error message is ") + message;
}

void TRoundDescForm::saveFailed()
{
    // Nothing is written; the row stays as typed for another try.
    if (FIBRoundDescQuery.state() == db::DataSetState::Browse && !FIBRoundDescQuery.isEmpty())
        FIBRoundDescQuery.edit();
}

void TRoundDescForm::reject()
{
    try {
        if (FIBRoundDescQuery.isOpen()) {
            // cancel() drops the edit in progress, and cancelUpdates() drops a row already posted
            // to the cache.
            FIBRoundDescQuery.cancel();
            FIBRoundDescQuery.cancelUpdates();
        }
    } catch (const std::exception &) {
        // Cancel closes also when the edit cannot be thrown away.
    }
    RecordDialog::reject();
}

} // namespace pennant::results
