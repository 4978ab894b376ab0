#include "platform/ui/Form.h"

#include "platform/ui/FormPosition.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/Hooks.h"
#include "platform/ui/FieldBindings.h"

#include <QTimer>

namespace pennant::ui {

// --- FormBehaviour

void FormBehaviour::beforeShow()
{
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
    if (behaviour_.openingFailed())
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
