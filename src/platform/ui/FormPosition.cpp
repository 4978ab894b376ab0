#include "platform/ui/FormPosition.h"

#include "platform/settings/SettingsStore.h"
#include "platform/sys/Errors.h"

#include <QLayout>
#include <QMetaObject>
#include <QWidget>

namespace pennant {

namespace {
bool rememberSizes = true;
}

namespace ui {

bool rememberFormSizes() { return rememberSizes; }
void setRememberFormSizes(bool on) { rememberSizes = on; }

QString formSettingsName(const QWidget *form)
{
    if (!form->objectName().isEmpty())
        return form->objectName();
    QString name = QString::fromLatin1(form->metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    if (colon >= 0)
        name = name.mid(colon + 2);
    if (name.size() > 1 && name.startsWith(QLatin1Char('T')) && name.at(1).isUpper())
        name.remove(0, 1);
    return name;
}

bool isSizeable(const QWidget *form)
{
    if (form->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint))
        return false;
    if (form->layout() && form->layout()->sizeConstraint() == QLayout::SetFixedSize)
        return false;
    return form->minimumSize() != form->maximumSize();
}

} // namespace ui

void SaveFormPosition(QWidget *form)
{
    if (!form || form->isMinimized())
        return;
    const QString name = ui::formSettingsName(form);
    try {
        settings::SettingsEditor store(false);
        store.write(name + QStringLiteral("\\Width"), form->width(), QStringLiteral("I"), ProductKey);
        store.write(name + QStringLiteral("\\Height"), form->height(), QStringLiteral("I"), ProductKey);
        store.write(name + QStringLiteral("\\Left"), form->x(), QStringLiteral("I"), ProductKey);
        store.write(name + QStringLiteral("\\Top"), form->y(), QStringLiteral("I"), ProductKey);
        store.write(name + QStringLiteral("\\Maximised"), form->isMaximized(), QStringLiteral("B"), ProductKey);
        store.commit();
    } catch (const EInOutError &e) {
        settings::reportError(e.message());
    }
}

void RestoreFormPosition(QWidget *form)
{
    if (!form)
        return;
    const QString name = ui::formSettingsName(form);
    const settings::SettingsEditor store(false);
    const QString I = QStringLiteral("I");
    if (store.read(name + QStringLiteral("\\Maximised"), false, QStringLiteral("B"), ProductKey).toBool()) {
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
        return;
    }
    const int left = store.read(name + QStringLiteral("\\Left"), qMax(0, form->x()), I, ProductKey).toInt();
    form->move(left, form->y());
    const int width = store.read(name + QStringLiteral("\\Width"), form->width(), I, ProductKey).toInt();
    form->resize(width, form->height());
    const int height = store.read(name + QStringLiteral("\\Height"), form->height(), I, ProductKey).toInt();
    form->resize(form->width(), height);
    const int top = store.read(name + QStringLiteral("\\Top"), qMax(0, form->y()), I, ProductKey).toInt();
    form->move(form->x(), top);
}

void ApplySavedFormSize(QWidget *form)
{
    if (form && ui::rememberFormSizes() && ui::isSizeable(form))
        RestoreFormPosition(form);
}

} // namespace pennant
