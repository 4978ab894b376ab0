#include "platform/ui/FormPosition.h"

#include "platform/settings/SettingsStore.h"
#include "platform/sys/Errors.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMetaObject>
#include <QScreen>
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

bool isUsablePosition(const QWidget *form, QPoint position)
{
    if (position == QPoint(0, 0))
        return false;
    // The start of the title bar must be where the user can reach it.
    const QRect head(position, QSize(qMin(qMax(form->width(), 1), 200), 20));
    const auto reachable = [&](const QRect &area) {
        const QRect seen = area.intersected(head);
        return seen.width() >= qMin(head.width(), 50) && seen.height() >= 10;
    };
    if (!form->isWindow())
        return form->parentWidget() && reachable(form->parentWidget()->rect());
    for (const QScreen *screen : QGuiApplication::screens())
        if (reachable(screen->availableGeometry()))
            return true;
    return false;
}

QWidget *formOwner(const QWidget *form)
{
    if (QWidget *parent = form->parentWidget())
        return parent->window();
    if (QWidget *active = QApplication::activeWindow(); active && active != form)
        return active;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != form && top->isVisible() && qobject_cast<QMainWindow *>(top))
            return top;
    return nullptr;
}

void centreOnOwner(QWidget *form)
{
    if (!form->isWindow()) {
        if (const QWidget *parent = form->parentWidget())
            form->move(qMax(0, (parent->width() - form->width()) / 2), qMax(0, (parent->height() - form->height()) / 2));
        return;
    }
    const QWidget *owner = formOwner(form);
    const QRect over = owner ? owner->frameGeometry() : QRect();
    const QScreen *screen = owner ? owner->screen() : form->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QPoint centre = over.isValid() ? over.center() : area.center();
    QPoint pos = centre - QPoint(form->width() / 2, form->height() / 2);
    if (area.isValid()) {
        // Kept on the owner's screen, the top-left corner first.
        pos.setX(qMax(area.left(), qMin(pos.x(), area.right() + 1 - form->width())));
        pos.setY(qMax(area.top(), qMin(pos.y(), area.bottom() + 1 - form->height())));
    }
    form->move(pos);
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
    const int left = store.read(name + QStringLiteral("\\Left"), form->x(), I, ProductKey).toInt();
    const int width = store.read(name + QStringLiteral("\\Width"), form->width(), I, ProductKey).toInt();
    const int height = store.read(name + QStringLiteral("\\Height"), form->height(), I, ProductKey).toInt();
    const int top = store.read(name + QStringLiteral("\\Top"), form->y(), I, ProductKey).toInt();
    form->resize(width, height);
    // A window that would open in the corner or where nobody can see it
    // opens in the middle of its owner.
    if (ui::isUsablePosition(form, QPoint(left, top)))
        form->move(left, top);
    else
        ui::centreOnOwner(form);
}

void ApplySavedFormSize(QWidget *form)
{
    if (form && ui::rememberFormSizes() && ui::isSizeable(form))
        RestoreFormPosition(form);
}

} // namespace pennant
