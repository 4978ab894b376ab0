#include "platform/ui/Form.h"

#include "platform/ui/FormPosition.h"
#include "platform/dialogs/Hooks.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace pennant::ui {

// --- FormBehaviour

void FormBehaviour::beforeShow()
{
    shown_ = true;
    if (setUp_)
        return;
    setUp_ = true;
    setupForm(form_);
    if (remember_)
        ApplySavedFormSize(form_);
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

// --- Form

Form::Form(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags), behaviour_(this) {}

Form::~Form() = default;

void Form::registerDataSet(const QString &name, const db::DataSet &dataSet) { behaviour_.registerDataSet(name, dataSet); }

void Form::setVisible(bool visible)
{
    if (visible && !isVisible())
        behaviour_.beforeShow();
    QDialog::setVisible(visible);
}

void Form::helpRequested() { showHelp(); }

void Form::done(int result)
{
    behaviour_.closing();
    QDialog::done(result);
}

void Form::keyPressEvent(QKeyEvent *event)
{
    if (behaviour_.handleKey(event->key())) {
        helpRequested();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- FormWidget

FormWidget::FormWidget(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags), behaviour_(this) {}

FormWidget::~FormWidget() = default;

void FormWidget::registerDataSet(const QString &name, const db::DataSet &dataSet)
{
    behaviour_.registerDataSet(name, dataSet);
}

void FormWidget::setVisible(bool visible)
{
    if (visible && !isVisible())
        behaviour_.beforeShow();
    QWidget::setVisible(visible);
}

void FormWidget::helpRequested() { showHelp(); }

void FormWidget::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        behaviour_.closing();
}

void FormWidget::keyPressEvent(QKeyEvent *event)
{
    if (behaviour_.handleKey(event->key())) {
        helpRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- FormMainWindow

FormMainWindow::FormMainWindow(QWidget *parent, Qt::WindowFlags flags) : QMainWindow(parent, flags), behaviour_(this) {}

FormMainWindow::~FormMainWindow() = default;

void FormMainWindow::registerDataSet(const QString &name, const db::DataSet &dataSet)
{
    behaviour_.registerDataSet(name, dataSet);
}

void FormMainWindow::setVisible(bool visible)
{
    if (visible && !isVisible())
        behaviour_.beforeShow();
    QMainWindow::setVisible(visible);
}

void FormMainWindow::helpRequested() { showHelp(); }

void FormMainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        behaviour_.closing();
}

void FormMainWindow::keyPressEvent(QKeyEvent *event)
{
    if (behaviour_.handleKey(event->key())) {
        helpRequested();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace pennant::ui
