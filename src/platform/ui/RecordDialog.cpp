/*
 * Carries one row of a data set from its opened edit to a commit or a rollback, behind a frame of
 * editors with OK, Cancel and Help. A derived window calls buildRecord() first, since that sets
 * the record and the button row the other methods work on. OK runs save(), which goes through the
 * right to write, the editors, validate(), beforePost() and store(); a refusal on the way ends it
 * with the window open. store() and save() share posted_, which tells the rollback how far the
 * write had come.
 */
#include "platform/ui/RecordDialog.h"

#include "platform/db/DbError.h"
#include "platform/db/DbErrorText.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/Hooks.h"
#include "platform/ui/ListEditForm.h"
#include "platform/ui/WindowRights.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::ui {

RecordDialog::RecordDialog(QWidget *parent) : Form(parent) {}

RecordDialog::~RecordDialog() = default;

QVBoxLayout *RecordDialog::buildRecord(db::DataSet &record, const QList<FieldDef> &fields)
{
    QVBoxLayout *content = buildRecord(record);
    fields_ = new FieldBindings(record, fields, this);
    content->addWidget(fields_->panel());
    return content;
}

FieldBindings *RecordDialog::rebindFields(const QList<FieldDef> &fields)
{
    // The old bindings go before the new ones are made, so two sets do not hold the record at
    // once. A pointer kept from an earlier fields() call is dead after this.
    delete fields_;
    fields_ = new FieldBindings(*record_, fields, this);
    return fields_;
}

QVBoxLayout *RecordDialog::buildRecord(db::DataSet &record)
{
    record_ = &record;
    // The typed-work question's Yes is OK.
    setTypedWorkSave([this] { return save(); });
    auto *root = new QVBoxLayout(this);
    auto *content = new QVBoxLayout;
    root->addLayout(content, 1);
    buttons_ = new QHBoxLayout;
    buttons_->addStretch(1);
    auto button = [this](const char *name, const QString &text) { return AddButton(this, buttons_, name, text); };
    btnOK = button("btnOK", QStringLiteral("OK"));
    btnCancel = button("btnCancel", QStringLiteral("Cancel"));
    btnHelp = button("btnHelp", QStringLiteral("Help"));
    root->addLayout(buttons_);
    connect(btnOK, &QPushButton::clicked, this, [this] { save(); });
    connect(btnCancel, &QPushButton::clicked, this, &RecordDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { helpRequested(); });
    return content;
}

// The row ends in four items (stretch, OK, Cancel, Help), so count() - 4 is the stretch's place.
// The first extra button finds 4 items and goes in at 0, the second finds 5 and goes in at 1: they
// stand in the order added. Appending to buttonRow() after Help would shift that place.
QPushButton *RecordDialog::addButton(const char *name, const QString &text)
{
    QPushButton *b = AddButton(this, nullptr, name, text);
    // Before the stretch that pushes OK, Cancel and Help to the right.
    buttons_->insertWidget(buttons_->count() - 4, b);
    return b;
}

void RecordDialog::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // Only the first showing takes the snapshot: taken again after a hide, it would make changes
    // already entered look like the starting state.
    if (!shownOnce_) {
        shownOnce_ = true;
        rememberShown();
        if (fields_)
            fields_->focusFirstEditable();
    }
}

bool RecordDialog::hasUnsavedChanges() const
{
    if (!record_ || !record_->isOpen())
        return false;
    return Form::hasUnsavedChanges() || hasOtherChanges();
}

QString RecordDialog::failureText(const QString &message) const
{
    // Terminology is applied to the fixed wording and the save phrase only; the message follows on
    // its own line, unaltered.
    return applyTerminology(QStringLiteral("An error has occurred in ") + savePhrase_
                            + QStringLiteral(". The error message was"))
        + QLatin1Char('\n') + message;
}

void RecordDialog::showError(const QString &text) { dialogs().message(text, Icon::Error); }

void RecordDialog::rollBackSave(bool posted)
{
    // This runs while save() handles a failure, so an exception of its own is swallowed here; let
    // out, it would keep the first error from being shown.
    try {
        db::Transaction &tr = record_->transaction();
        if (tr.isActive())
            tr.rollback();
        // Posted but not committed: show what the table holds.
        if (posted && record_->isOpen())
            record_->refresh();
    } catch (const std::exception &) {
    }
}

bool RecordDialog::save()
{
    if (!record_ || !record_->isOpen())
        return false;
    // The window's command allows the add or edit of its row, else nothing is written.
    if (!windowAllows(this, record_->state() == db::DataSetState::Insert ? WindowAdds : WindowEdits))
        return false;
    if (fields_) {
        if (const QString problem = fields_->submit(); !problem.isEmpty()) {
            showError(problem);
            return false;
        }
    }
    // Shown derives from std::exception, so its handler has to stand ahead of the general one, or
    // a refusal already shown would bring up a second message.
    try {
        if (const QString refusal = validate(); !refusal.isEmpty()) {
            showError(refusal);
            return false;
        }
    } catch (const Shown &) {
        return false;
    } catch (const db::DbError &e) {
        showError(failureText(db::UserText(e)));
        return false;
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return false;
    }
    // Cleared for each attempt, so that a failure before the post does not count as posted because
    // of an earlier try.
    posted_ = false;
    try {
        beforePost();
        store();
    } catch (const Shown &) {
        rollBackSave(posted_);
        saveFailed();
        return false;
    } catch (const db::DbError &e) {
        // The rollback comes before the message, so the transaction is not held open while the box
        // waits for the user.
        rollBackSave(posted_);
        saveFailed();
        showError(failureText(db::UserText(e)));
        return false;
    } catch (const std::exception &e) {
        rollBackSave(posted_);
        saveFailed();
        showError(failureText(QString::fromUtf8(e.what())));
        return false;
    }
    // Outside the try: the row is committed by now, so an exception from afterSave() must not lead
    // to a rollback.
    afterSave();
    if (closeOnSave_)
        Form::accept();
    return true;
}

void RecordDialog::store()
{
    if (record_->state() == db::DataSetState::Edit || record_->state() == db::DataSetState::Insert)
        record_->post();
    // Set between post and commit: a failed post leaves it false, a failed commit finds it true.
    posted_ = true;
    record_->transaction().commit();
}

void RecordDialog::reject()
{
    // A window that registers typed work asks before anything is thrown away.
    const TypedWorkConsent consent = typedWorkConsent();
    if (!consent)
        return;
    if (record_) {
        // A failing cancel or rollback is swallowed, so that the window still closes.
        try {
            if (record_->isOpen() && record_->state() != db::DataSetState::Browse)
                record_->cancel();
            if (record_->transaction().isActive())
                record_->transaction().rollback();
        } catch (const std::exception &) {
        }
    }
    Form::reject();
}

} // namespace pennant::ui
