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

#include <functional>

namespace pennant {

namespace {
const char *OriginalText = "pennantOriginalText";
const char *WordsText = "pennantWordsText";     // the text the set-up last gave
const char *DataOwnsText = "pennantDataOwnsText"; // the window wrote its own text since

QString original(QObject *o, const QString &current)
{
    const QVariant v = o->property(OriginalText);
    if (v.isValid())
        return v.toString();
    o->setProperty(OriginalText, current);
    return current;
}

// Gives a caption its words: the designed text through the terminology. A
// text the window wrote after an earlier set-up (a count, a name, a state)
// is its data's and stays as it is, at every later set-up.
void applyWords(QObject *o, const QString &current, const std::function<void(const QString &)> &set)
{
    if (o->property(DataOwnsText).toBool())
        return;
    const QVariant given = o->property(WordsText);
    if (given.isValid() && given.toString() != current) {
        o->setProperty(DataOwnsText, true);
        return;
    }
    const QString words = ui::applyTerminology(original(o, current));
    o->setProperty(WordsText, words);
    set(words);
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
    applyWords(form, form->windowTitle(), [form](const QString &t) { form->setWindowTitle(t); });
    for (QLabel *l : form->findChildren<QLabel *>())
        if (!l->text().isEmpty() && !partOfCalendar(l, form))
            applyWords(l, l->text(), [l](const QString &t) { l->setText(t); });
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>())
        if (!partOfCalendar(b, form))
            applyWords(b, b->text(), [b](const QString &t) { b->setText(t); });
    for (QGroupBox *g : form->findChildren<QGroupBox *>())
        applyWords(g, g->title(), [g](const QString &t) { g->setTitle(t); });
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
        applyWords(m, m->title(), [m](const QString &t) { m->setTitle(t); });
        for (QAction *a : m->actions())
            applyWords(a, a->text(), [a](const QString &t) { a->setText(t); });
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
