#include "shell/forms/FormSetup.h"

#include "shell/GlobalState.h"

#include <platform/ui/Hooks.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QWidget>

namespace pennant {

namespace {
const char *OriginalText = "pennantOriginalText";

QString original(QObject *o, const QString &current)
{
    const QVariant v = o->property(OriginalText);
    if (v.isValid())
        return v.toString();
    o->setProperty(OriginalText, current);
    return current;
}
} // namespace

QColor PlatformColour(unsigned value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

void SetupForm(QWidget *form)
{
    const QString name = form->objectName();
    if (name.toUpper() != QLatin1String("PENNANTRYMAINFORM") && !name.contains(QLatin1String("NavCentreForm"))) {
        form->setAutoFillBackground(true);
        QPalette pal = form->palette();
        pal.setColor(QPalette::Window,
                     PlatformColour(Globals().TestMode ? Globals().TestModeColour : Globals().FormColour));
        form->setPalette(pal);
    }
    form->setWindowTitle(ui::applyTerminology(original(form, form->windowTitle())));
    for (QLabel *l : form->findChildren<QLabel *>())
        if (!l->text().isEmpty())
            l->setText(ui::applyTerminology(original(l, l->text())));
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) {
        b->setText(ui::applyTerminology(original(b, b->text())));
        if (!b->toolTip().isEmpty())
            b->setToolTip(ui::applyTerminology(b->toolTip()));
    }
    for (QGroupBox *g : form->findChildren<QGroupBox *>())
        g->setTitle(ui::applyTerminology(original(g, g->title())));
    for (QTabWidget *t : form->findChildren<QTabWidget *>())
        for (int i = 0; i < t->count(); ++i) {
            const QString key = QStringLiteral("pennantTab%1").arg(i);
            QVariant v = t->property(key.toLatin1());
            if (!v.isValid())
                t->setProperty(key.toLatin1(), v = t->tabText(i));
            t->setTabText(i, ui::applyTerminology(v.toString()));
        }
    for (QComboBox *c : form->findChildren<QComboBox *>())
        for (int i = 0; i < c->count(); ++i)
            c->setItemText(i, ui::applyTerminology(c->itemText(i)));
    for (QMenu *m : form->findChildren<QMenu *>()) {
        m->setTitle(ui::applyTerminology(original(m, m->title())));
        for (QAction *a : m->actions())
            a->setText(ui::applyTerminology(original(a, a->text())));
    }
}

void SetShapeButtonState(QAbstractButton *button, bool enabled)
{
    if (!button)
        return;
    const int fill = button->property("fillIndex").toInt();
    if (fill == 11 || fill == 12)
        button->setProperty("fillListIndex", enabled ? 0 : 1);
    else if (fill == 32 || fill == 33)
        button->setProperty("fillIndex", enabled ? 32 : 33);
    else if (fill == 34)
        button->setProperty("fillListIndex", enabled ? 0 : 2);
    else if (button->objectName().contains(QLatin1String("small"), Qt::CaseInsensitive))
        button->setProperty("fillIndex", enabled ? 5 : 10);
    else
        button->setProperty("fillIndex", enabled ? 1 : 8);
    button->setEnabled(enabled);
}

bool IsScreen96Dpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return !screen || qRound(screen->logicalDotsPerInchX()) == 96;
}

} // namespace pennant
