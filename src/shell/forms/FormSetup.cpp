#include "shell/forms/FormSetup.h"

#include "core/GlobalState.h"

#include <platform/dialogs/Hooks.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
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

namespace {

FormKeyHandler &keyHandler()
{
    static FormKeyHandler handler;
    return handler;
}

// Hands the key presses of one form to the key handler, before its controls.
class FormKeyPreview : public QObject
{
public:
    explicit FormKeyPreview(QWidget *form) : QObject(form), form_(form)
    {
        setObjectName(QStringLiteral("pennantKeyPreview"));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !keyHandler())
            return false;
        // A key passed on from a control to its parents is seen once: where it
        // was pressed (the control with the focus), or at the form itself when
        // the focus is elsewhere.
        const QWidget *focus = QApplication::focusWidget();
        const bool here = focus && form_->isAncestorOf(focus) ? watched == focus : watched == form_;
        return here && keyHandler()(form_, static_cast<QKeyEvent *>(event));
    }

private:
    QWidget *form_;
};

void previewKeys(QWidget *form)
{
    if (form->findChild<FormKeyPreview *>(QStringLiteral("pennantKeyPreview"), Qt::FindDirectChildrenOnly))
        return;
    auto *preview = new FormKeyPreview(form);
    // Key presses of every control of the form pass the preview first.
    form->installEventFilter(preview);
    for (QWidget *w : form->findChildren<QWidget *>())
        w->installEventFilter(preview);
}

void setPointSize(QWidget *w, int points)
{
    QFont f = w->font();
    f.setPointSize(points);
    w->setFont(f);
}

void setHint(QWidget *w)
{
    const QVariant v = w->property("pennantOriginalHint");
    QString hint;
    if (v.isValid()) {
        hint = v.toString();
    } else {
        hint = w->toolTip();
        if (hint.isEmpty())
            return;
        w->setProperty("pennantOriginalHint", hint);
    }
    w->setToolTip(ui::applyTerminology(hint));
}

// The point size a control takes with large fonts; 0 keeps its own.
int largeFontSize(QWidget *w, bool splash)
{
    if (qobject_cast<QLabel *>(w))
        return splash ? 16 : 6;
    if (qobject_cast<QTableWidget *>(w))
        return 8;
    if (qobject_cast<QAbstractButton *>(w))
        return w->property("fillIndex").isValid() ? 8 : 6;
    if (qobject_cast<QAbstractItemView *>(w) || qobject_cast<QTabWidget *>(w) || qobject_cast<QGroupBox *>(w) ||
        qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QDateTimeEdit *>(w) ||
        qobject_cast<QAbstractSpinBox *>(w))
        return 6;
    return 0;
}

// A calendar's own buttons and labels show the month and year it is on:
// data, not words of the program (kept from the first setup, they would
// put the page shown at creation back over the one chosen since).
bool partOfCalendar(const QWidget *w, const QWidget *form)
{
    for (const QWidget *p = w->parentWidget(); p && p != form; p = p->parentWidget())
        if (qobject_cast<const QCalendarWidget *>(p))
            return true;
    return false;
}

} // namespace

void SetFormKeyHandler(FormKeyHandler handler)
{
    keyHandler() = std::move(handler);
}

void SetupForm(QWidget *form)
{
    const QString name = form->objectName();
    if (name.toUpper() != QLatin1String("PENNANTRYMAINFORM") && !name.contains(QLatin1String("NavCentreForm"))) {
        previewKeys(form);
        form->setAutoFillBackground(true);
        QPalette pal = form->palette();
        pal.setColor(QPalette::Window,
                     PlatformColour(Globals().TestMode ? Globals().TestModeColour : Globals().FormColour));
        form->setPalette(pal);
    }
    if (!QApplication::windowIcon().isNull())
        form->setWindowIcon(QApplication::windowIcon());
    for (QDateEdit *d : form->findChildren<QDateEdit *>())
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    if (Globals().LargeFonts) {
        const bool splash = name.toUpper() == QLatin1String("SPLASHSCREEN");
        for (QWidget *w : form->findChildren<QWidget *>())
            if (const int points = largeFontSize(w, splash))
                setPointSize(w, points);
    }
    if (form->property(ui::WordsAppliedProperty).toBool())
        return;
    form->setWindowTitle(ui::applyTerminology(original(form, form->windowTitle())));
    for (QLabel *l : form->findChildren<QLabel *>())
        if (!l->text().isEmpty() && !partOfCalendar(l, form))
            l->setText(ui::applyTerminology(original(l, l->text())));
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>())
        if (!partOfCalendar(b, form))
            b->setText(ui::applyTerminology(original(b, b->text())));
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
    for (QComboBox *c : form->findChildren<QComboBox *>()) {
        // The words apply to the items as designed, once; the chosen item stays chosen.
        QVariant v = c->property("pennantOriginalItems");
        if (!v.isValid() || v.toStringList().size() != c->count()) {
            QStringList items;
            for (int i = 0; i < c->count(); ++i)
                items << c->itemText(i);
            c->setProperty("pennantOriginalItems", v = items);
        }
        const QStringList items = v.toStringList();
        for (int i = 0; i < c->count(); ++i)
            c->setItemText(i, ui::applyTerminology(items.at(i)));
    }
    for (QMenu *m : form->findChildren<QMenu *>()) {
        m->setTitle(ui::applyTerminology(original(m, m->title())));
        for (QAction *a : m->actions())
            a->setText(ui::applyTerminology(original(a, a->text())));
    }
    for (QWidget *w : form->findChildren<QWidget *>())
        setHint(w);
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
