#pragma once
// The record window of a list: the editors of one row (a field table) over
// OK, Cancel and Help. A record window is its field table and its rules:
//
//     class TSportForm : public ui::RecordDialog {
//     public:
//         TSportForm(db::DataSet &sports, QWidget *parent) : RecordDialog(parent)
//         {
//             setObjectName("SportForm");
//             setWindowTitle("Sport");
//             setSavePhrase("saving sport data");
//             QVBoxLayout *root = buildRecord(sports, {{"SPORTNAME", "Name"}, ...});
//             ... any other controls ...
//         }
//     protected:
//         QString validate() override { return name().isEmpty() ? "You must enter a name." : QString(); }
//     };
//
// The rules:
//   - The record is a data set whose current row its opener (or the window
//     itself) has put into insert or edit state; the editors show it.
//   - OK (save()): the editors are checked and written (a bad value is shown
//     and nothing is written), then validate() (a refusal text, or an
//     exception: a db::DbError is shown as the error "in <save phrase>", any
//     other as its message), then beforePost() (values the editors do not
//     hold), then the row is posted and its transaction committed: one
//     transaction. A failure anywhere rolls that transaction back, keeps the
//     row in edit with what was typed and the window open, and shows the
//     error. Saved, afterSave() runs and the window closes with Accepted.
//   - Cancel, Escape (and reject()) throw the edit away and roll the
//     transaction back: nothing is written. A window that registers typed
//     work (ui::Form) asks its question first; its Yes is OK.
//   - Closed by its close box with unsaved changes (what was typed
//     into any of its bound editors, and whatever hasOtherChanges() reports), it asks first (ui::Form); No
//     keeps it open.

#include "platform/ui/FieldBindings.h"
#include "platform/ui/Form.h"

#include <QString>

class QBoxLayout;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace pennant::ui {

class RecordDialog : public Form
{
    Q_OBJECT
public:
    explicit RecordDialog(QWidget *parent = nullptr);
    ~RecordDialog() override;

    db::DataSet &record() const { return *record_; }
    FieldBindings *fields() const { return fields_; }

    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;

    bool hasUnsavedChanges() const override;

public slots:
    // OK: see above. True when saved (the window then closes).
    bool save();
    // Cancel: the edit thrown away, the transaction rolled back, closed.
    void reject() override;

protected:
    // Builds the editors of Fields over Record and the window's frame: the
    // returned layout holds the editors and takes the window's other
    // controls; the buttons are at the foot (addButton() puts more at their
    // left). Once, in the constructor.
    QVBoxLayout *buildRecord(db::DataSet &record, const QList<FieldDef> &fields);
    // The same frame without a field table (a window whose editors are its own).
    QVBoxLayout *buildRecord(db::DataSet &record);
    QHBoxLayout *buttonRow() const { return buttons_; }
    // Binds Fields over the record again, for a window whose field table
    // depends on what it opens; the caller places the new panel.
    FieldBindings *rebindFields(const QList<FieldDef> &fields);
    // A push button named Name at the left of the button row (never the default).
    QPushButton *addButton(const char *name, const QString &text);

    // Off: a save keeps the window open (a window that goes on working with
    // the saved record, e.g. to send it); default on.
    void setCloseOnSave(bool on) { closeOnSave_ = on; }
    // "An error has occurred in <phrase>" of a failed save (default "saving the record").
    void setSavePhrase(const QString &phrase) { savePhrase_ = phrase; }
    // The text shown for a failed save; default the standard error box text
    // with the save phrase.
    virtual QString failureText(const QString &message) const;

    // The rules of the record, after the editors were written: a refusal
    // text keeps the window open with it. May throw (see above).
    virtual QString validate() { return {}; }
    // Sets what the editors do not hold, just before the post.
    virtual void beforePost() {}
    // Writes the record: by default posts the row and commits its
    // transaction. A window whose logic writes more (in one transaction)
    // does that here; it throws on failure (a db::DbError is shown "in
    // <save phrase>").
    virtual void store();
    // Thrown by store() or validate() when the refusal was shown already.
    struct Shown : std::exception {};
    // After the commit, before the window closes.
    virtual void afterSave() {}
    // Rolls the failed save back (by default its transaction; Posted: the
    // row was posted, the data set is read again).
    virtual void rollBackSave(bool posted);
    // After a failed post or commit was rolled back (the row still in edit).
    virtual void saveFailed() {}
    // Changes a window keeps outside its bound editors (check boxes of its own).
    virtual bool hasOtherChanges() const { return false; }
    // Remembers what the window's own controls show now (called at the first showing).
    virtual void rememberShown() {}

    void showEvent(QShowEvent *event) override;

private:
    void showError(const QString &text);

    db::DataSet *record_ = nullptr;
    FieldBindings *fields_ = nullptr;
    QHBoxLayout *buttons_ = nullptr;
    QString savePhrase_ = QStringLiteral("saving the record");
    bool shownOnce_ = false;
    bool posted_ = false;
    bool closeOnSave_ = true;
};

} // namespace pennant::ui
