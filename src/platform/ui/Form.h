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
//     Escape (which is Cancel), close without asking.
//
// FormWidget is the same for windows that are not dialogs (those that live in
// the main window's work area), FormMainWindow for the one window that holds
// the menu, tool bar and work area.

#include "platform/dialogs/Hooks.h"
#include "platform/dialogs/WindowOpening.h"

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QString>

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
    explicit FormBehaviour(QWidget *form) : form_(form), opening_(openingOfNewWindow()) {}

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

private:
    QWidget *form_;
    std::shared_ptr<OpeningState> opening_;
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

protected:
    // A window that refuses to close ignores the event before calling this.
    void closeEvent(QCloseEvent *event) override
    {
        if (this->isVisible() && !FormBehaviour::mayClose(hasUnsavedChanges())) {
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
