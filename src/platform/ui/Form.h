#pragma once
// The one base of every window.
//
//     class TTeamsForm : public ui::Form {
//     public:
//         explicit TTeamsForm(QWidget *parent) : Form(parent) {
//             setObjectName("TeamsForm");            // the name its position is kept under
//             setWindowTitle("Teams");               // program's words; the set-up applies the terminology
//             ... build the controls ...
//             registerDataSet("FIBTeamsQuery", teams_);   // F12 shows its select text
//         }
//     };
//
// What a Form does by itself:
//   - the first time it is shown, before it appears: the form set-up every
//     window gets (ui::setupForm: the customer's words on its captions, the
//     form colour, the key preview that gives F12 to support), then its saved
//     size and position (ApplySavedFormSize: only when "Remember Form Sizes"
//     is on and the form can be resized) - once, not at every showing; then
//     it is made to fit the screen (ui::fitToScreen: contents too tall or
//     wide scroll, the buttons at the bottom stay in sight);
//   - when it closes (accept, reject, the close box, Escape): its position is
//     saved under its name (SaveFormPosition; objectName, else the class name
//     without a leading "T");
//   - F1, and helpRequested() (which a Help button may call), open the help
//     centre through the help hook;
//   - closed by its close box while it holds unsaved changes
//     (hasUnsavedChanges(): by default something typed into its bound
//     editors and not yet saved), it asks "Close without saving your
//     changes?" first; No keeps it open. Its own Cancel or Close button, and
//     Escape (which is Cancel), close without asking;
//   - a window where results or statistics are typed registers the data it
//     types into (registerTypedData, platform/ui/TypedWork.h): then Escape,
//     the close box and Cancel (reject()) never drop what was typed without
//     the typed-work question, which offers to save it, lose it or go back.
//     Such a window's own reject() asks first (typedWorkConsent()) before it
//     throws anything away.
//
// FormWidget is the same for windows that are not dialogs (those that live in
// the main window's work area), FormMainWindow for the one window that holds
// the menu, tool bar and work area.

#include "platform/dialogs/Hooks.h"
#include "platform/dialogs/WindowOpening.h"
#include "platform/ui/TypedWork.h"

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QString>

#include <optional>

namespace pennant::db {
class DataSet;
}

namespace pennant::ui {

// The behaviour shared by Form and FormWidget.
class FormBehaviour
{
public:
    // A window built under a command's runner takes part in its opening
    // (platform/dialogs/WindowOpening.h): it closes at once when the opening
    // failed.
    explicit FormBehaviour(QWidget *form) : form_(form), opening_(openingOfNewWindow()), typed_(form) {}

    // Before the first showing: set-up and saved position (once).
    void beforeShow();
    // When the form closes: its position is saved (once per showing).
    void closing();
    bool isSetUp() const { return setUp_; }
    // Whether the size and position are restored and saved (default true).
    bool remembersPosition() const { return remember_; }
    void setRemembersPosition(bool on) { remember_ = on; }
    void registerDataSet(const QString &name, const db::DataSet &dataSet);
    // F1: true when it was used.
    bool handleKey(int key);
    // True when a bound editor panel of the form (FieldBindings) holds changes.
    static bool fieldsModified(const QWidget *form);
    // With Changes, asks whether to close without saving them; true: close.
    static bool mayClose(bool changes);
    // True when the opening this window took part in failed before it showed.
    bool openingFailed() const { return ui::openingFailed(opening_); }
    TypedWork &typedWork() { return typed_; }
    const TypedWork &typedWork() const { return typed_; }

private:
    QWidget *form_;
    std::shared_ptr<OpeningState> opening_;
    TypedWork typed_;
    bool setUp_ = false;
    bool shown_ = false;
    bool remember_ = true;
};

// The base behaviour on a Qt window class: Form, FormWidget and
// FormMainWindow below are this over QDialog, QWidget and QMainWindow.
template <class Base>
class FormBase : public Base
{
public:
    explicit FormBase(QWidget *parent = nullptr, Qt::WindowFlags flags = {}) : Base(parent, flags), behaviour_(this) {}

    // Names a data set the form reads, for support (F12 copies every
    // registered name and select text). The data set must live as long as the form.
    void registerDataSet(const QString &name, const db::DataSet &dataSet) { behaviour_.registerDataSet(name, dataSet); }
    // True once the form set-up ran (at the first showing).
    bool isSetUp() const { return behaviour_.isSetUp(); }
    // Off: the form neither restores nor saves its size and position.
    void setRemembersPosition(bool on) { behaviour_.setRemembersPosition(on); }

    void setVisible(bool visible) override
    {
        if (visible && !this->isVisible())
            behaviour_.beforeShow();
        Base::setVisible(visible);
    }

    // Opens the help centre (the Help button and F1).
    virtual void helpRequested() { showHelp(); }

    // True while the window holds changes not saved (see above).
    virtual bool hasUnsavedChanges() const { return FormBehaviour::fieldsModified(this); }

    // Typed work (platform/ui/TypedWork.h). Names a data set results or
    // statistics are typed into (also for support, as registerDataSet), with
    // what it holds in words; it must live as long as the form.
    void registerTypedData(const QString &name, db::DataSet &dataSet, std::function<QString()> what)
    {
        registerDataSet(name, dataSet);
        behaviour_.typedWork().add(dataSet, std::move(what));
    }
    // Typed work kept outside data sets: the lines naming it (none: nothing).
    void registerTypedWork(std::function<QStringList()> typed) { behaviour_.typedWork().add(std::move(typed)); }
    // The typed-work question's Yes: true when what was typed is stored.
    void setTypedWorkSave(std::function<bool()> save) { behaviour_.typedWork().setSave(std::move(save)); }
    // What the registered data sets hold now is the window's own reading.
    void settleTypedWork() { behaviour_.typedWork().settle(); }
    // What was typed and not saved, one line each (open editors hand theirs in first).
    QStringList typedWork() { return behaviour_.typedWork().typed(); }
    QList<const db::DataSet *> typedDataSets() const { return behaviour_.typedWork().dataSets(); }
    bool guardsTypedWork() const { return behaviour_.typedWork().guarded(); }
    // Whether this closing may drop what was typed (asks once per closing).
    TypedWorkConsent typedWorkConsent() { return behaviour_.typedWork().consent(); }

protected:
    // A window that refuses to close ignores the event before calling this.
    void closeEvent(QCloseEvent *event) override
    {
        // A dialog's close box ends in its reject(), which asks nothing more
        // in the same closing.
        std::optional<TypedWorkConsent> consent;
        if (this->isVisible() && guardsTypedWork()) {
            consent.emplace(behaviour_.typedWork().consent());
            if (!*consent) {
                event->ignore();
                return;
            }
        } else if (this->isVisible() && !FormBehaviour::mayClose(hasUnsavedChanges())) {
            event->ignore();
            return;
        }
        Base::closeEvent(event);
        if (event->isAccepted())
            behaviour_.closing();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (behaviour_.handleKey(event->key())) {
            helpRequested();
            return;
        }
        Base::keyPressEvent(event);
    }

    FormBehaviour behaviour_;
};

class Form : public FormBase<QDialog>
{
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~Form() override;

    // A window whose opening failed before it showed is not shown (Rejected).
    int exec() override;

public slots:
    // Cancel, Escape and the close box: asks about typed work first.
    void reject() override;

protected:
    // Accept, reject, Escape and the close box all end here.
    void done(int result) override;
};

class FormWidget : public FormBase<QWidget>
{
    Q_OBJECT
public:
    explicit FormWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~FormWidget() override;
};

class FormMainWindow : public FormBase<QMainWindow>
{
    Q_OBJECT
public:
    explicit FormMainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~FormMainWindow() override;
};

} // namespace pennant::ui
