#include "platform/ui/Form.h"

#include "platform/ui/FormPosition.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/Hooks.h"
#include "platform/ui/FieldBindings.h"
#include "platform/ui/WindowRights.h"

#include <QHash>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace pennant::ui {

// --- The command a window declared

namespace {

struct Declared
{
    WindowRights rights;
    bool refused = false; // its opening was refused (and the refusal shown)
};

// The windows that declared a command, by widget.
QHash<const QWidget *, Declared> &declaredWindows()
{
    static QHash<const QWidget *, Declared> windows;
    return windows;
}

// The classes that declared one in this run, with the commands.
QMap<QString, QSet<QString>> &declaringClasses()
{
    static QMap<QString, QSet<QString>> classes;
    return classes;
}

// A window whose opening was refused closes (with the frame it stands in).
void closeRefused(QWidget *form)
{
    QWidget *frame = qobject_cast<QMdiSubWindow *>(form->parentWidget()) ? form->parentWidget() : form;
    QTimer::singleShot(0, frame, [frame = QPointer<QWidget>(frame)] {
        if (frame)
            frame->close();
    });
}

} // namespace

void declareCommand(QWidget *form, WindowRights rights)
{
    // In a constructor the most derived class built so far answers: the class that declares.
    if (!rights.command.isEmpty())
        declaringClasses()[QString::fromLatin1(form->metaObject()->className())].insert(rights.command);
    const bool known = declaredWindows().contains(form);
    declaredWindows()[form].rights = std::move(rights);
    if (!known)
        QObject::connect(form, &QObject::destroyed, [form] { declaredWindows().remove(form); });
}

bool windowMayOpen(QWidget *form)
{
    const auto it = declaredWindows().find(form);
    if (it == declaredWindows().end() || !it->rights.refusal)
        return true;
    if (it->refused)
        return false;
    const QString refusal = it->rights.refusal(WindowOpens);
    if (refusal.isEmpty())
        return true;
    it->refused = true;
    dialogs().message(refusal, Icon::Error);
    return false;
}

QString windowRefusal(const QWidget *widget, unsigned kinds)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const auto it = declaredWindows().constFind(w);
        if (it != declaredWindows().cend() && it->rights.refusal)
            return it->rights.refusal(kinds);
    }
    return {};
}

bool windowAllows(const QWidget *widget, unsigned kinds)
{
    const QString refusal = windowRefusal(widget, kinds);
    if (refusal.isEmpty())
        return true;
    dialogs().message(refusal, Icon::Error);
    return false;
}

QMap<QString, QStringList> declaredWindowCommands()
{
    QMap<QString, QStringList> classes;
    for (auto it = declaringClasses().cbegin(); it != declaringClasses().cend(); ++it) {
        QStringList commands(it.value().cbegin(), it.value().cend());
        commands.sort();
        classes.insert(it.key(), commands);
    }
    return classes;
}

// --- FormBehaviour

void FormBehaviour::beforeShow()
{
    // A window its command refuses does not stay open, however it was shown.
    if (!windowMayOpen(form_))
        closeRefused(form_);
    if (opening_) {
        // The opening ends once the window shows and its loop runs; a
        // failure kept meanwhile closes it (its runner shows the failure).
        QTimer::singleShot(0, form_, [form = form_, opening = std::move(opening_)] {
            if (!endOpening(opening))
                return;
            if (qobject_cast<QDialog *>(form))
                form->hide(); // ends its loop, Rejected
            else
                form->close();
        });
    }
    shown_ = true;
    if (setUp_)
        return;
    setUp_ = true;
    setupForm(form_);
    if (remember_)
        ApplySavedFormSize(form_);
    placeUnplacedWindow(form_);
    // Every window fits the screen it opens on, its buttons in sight, and
    // is wide enough for its title.
    fitToScreen(form_);
    fitTitle(form_);
    // Once laid out, every tab of its page controls in sight.
    QMetaObject::invokeMethod(form_, [form = form_] { showEveryTab(form); }, Qt::QueuedConnection);
}

void FormBehaviour::closing()
{
    if (!shown_)
        return;
    shown_ = false;
    if (remember_)
        SaveFormPosition(form_);
}

void FormBehaviour::registerDataSet(const QString &name, const db::DataSet &dataSet)
{
    registerFormDataSet(form_, name, dataSet);
}

bool FormBehaviour::handleKey(int key)
{
    if (key != Qt::Key_F1)
        return false;
    return true;
}

bool FormBehaviour::fieldsModified(const QWidget *form)
{
    const QList<FieldBindings *> panels = form->findChildren<FieldBindings *>();
    for (const FieldBindings *fields : panels)
        if (fields->isModified())
            return true;
    return false;
}

bool FormBehaviour::mayClose(bool changes)
{
    return !changes || dialogs().confirm(QStringLiteral("Close without saving your changes?"), Icon::Warning);
}

// --- Form, FormWidget, FormMainWindow

Form::Form(QWidget *parent, Qt::WindowFlags flags) : FormBase(parent, flags) {}

Form::~Form() = default;

int Form::exec()
{
    if (behaviour_.openingFailed() || !windowMayOpen(this))
        return QDialog::Rejected;
    return QDialog::exec();
}

void Form::reject()
{
    if (const TypedWorkConsent consent = typedWorkConsent())
        QDialog::reject();
}

void Form::done(int result)
{
    behaviour_.closing();
    QDialog::done(result);
}

FormWidget::FormWidget(QWidget *parent, Qt::WindowFlags flags) : FormBase(parent, flags) {}

FormWidget::~FormWidget() = default;

FormMainWindow::FormMainWindow(QWidget *parent, Qt::WindowFlags flags) : FormBase(parent, flags) {}

FormMainWindow::~FormMainWindow() = default;

} // namespace pennant::ui
