#pragma once
// Driving a window where results or statistics are typed: Escape, the close
// box and Cancel, with nothing typed (no question, the window closes) and
// with a figure typed and left open in its editor (the typed-work question
// names it; Cancel goes back to it, No closes and stores nothing, Yes saves
// it). Offscreen, on the caller's database.
#include <platform/dialogs/ScriptedDialogs.h>
#include <platform/ui/Form.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace pennant::testing {

// The windows the tests drive, by class: the source scan finds exactly these.
inline const QSet<QString> &DrivenTypedWindows()
{
    static const QSet<QString> all = {
        QStringLiteral("TGeneralResultsForm"),     QStringLiteral("TCricketResultsForm"),
        QStringLiteral("TQuickEntryForm"),         QStringLiteral("TEditPlayerCricketstats"),
        QStringLiteral("TEditPlayerMatchForm"),    QStringLiteral("TPlayerRolesForm"),
        QStringLiteral("TEditCareerStats"),
    };
    return all;
}

struct TypedWindow
{
    std::unique_ptr<ui::Form> form;   // built and opened, not shown yet
    std::function<void()> type;       // types Typed and leaves the editor open
    std::function<QString()> held;    // the figure as the window holds it now
};

struct TypedWindowCase
{
    const char *name;
    const char *window;                           // its class
    QString typed;                                // what is typed
    const char *named;                            // words of the question naming it
    std::function<TypedWindow()> open;
    std::function<QStringList()> stored;          // the rows the window writes
};

// Types Text into the editor of a field, or into a grid cell opened for it;
// the editor stays open.
inline void TypeInto(QWidget *field, const QString &text)
{
    ASSERT_TRUE(field);
    field->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        spin->selectAll();
    else if (auto *line = field->findChild<QLineEdit *>())
        line->selectAll(), field = line;
    QTest::keyClicks(field, text);
}

inline void TypeIntoCell(QAbstractItemView *grid, const QModelIndex &cell, const QString &text)
{
    ASSERT_TRUE(grid && cell.isValid());
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    QWidget *editor = nullptr;
    for (QWidget *w : grid->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->metaObject()->userProperty().isValid() && !w->isHidden())
            editor = w;
    ASSERT_TRUE(editor) << "no editor opened on the cell";
    TypeInto(editor, text);
}

enum class Way { Escape, CloseBox, Cancel };

inline const char *WayName(Way way)
{
    return way == Way::Escape ? "Escape" : way == Way::CloseBox ? "close box" : "Cancel";
}

inline void CloseBy(Way way, ui::Form &form)
{
    switch (way) {
    case Way::Escape:
        QTest::keyClick(&form, Qt::Key_Escape);
        break;
    case Way::CloseBox:
        form.close();
        break;
    case Way::Cancel: {
        QPushButton *cancel = nullptr;
        for (QPushButton *b : form.findChildren<QPushButton *>())
            if (b->text().remove(QLatin1Char('&')) == QLatin1String("Cancel"))
                cancel = b;
        ASSERT_TRUE(cancel) << "the window has no Cancel button";
        cancel->click();
        break;
    }
    }
    QApplication::processEvents();
}

inline void DriveTypedWindow(ui::ScriptedDialogs &script, const TypedWindowCase &c)
{
    SCOPED_TRACE(c.name);
    const Way ways[] = {Way::Escape, Way::CloseBox, Way::Cancel};
    // Nothing typed: no question, the window closes.
    for (Way way : ways) {
        SCOPED_TRACE(std::string("nothing typed, ") + WayName(way));
        TypedWindow w = c.open();
        ASSERT_TRUE(w.form);
        EXPECT_TRUE(DrivenTypedWindows().contains(QString::fromLatin1(w.form->metaObject()->className())
                                                      .section(QStringLiteral("::"), -1)));
        EXPECT_TRUE(w.form->guardsTypedWork());
        w.form->show();
        script.clear();
        CloseBy(way, *w.form);
        EXPECT_TRUE(script.asked().isEmpty()) << script.asked().value(0).text.toStdString();
        EXPECT_FALSE(w.form->isVisible());
    }
    const QStringList before = c.stored();
    // Typed, its editor still open: named; Cancel goes back to it, No
    // closes and stores nothing.
    for (Way way : ways) {
        SCOPED_TRACE(std::string("typed, ") + WayName(way));
        TypedWindow w = c.open();
        w.form->show();
        w.type();
        script.clear();
        script.answer(ui::Button::Cancel, QString::fromLatin1(c.named));
        CloseBy(way, *w.form);
        EXPECT_EQ(script.pending(), 0);
        ASSERT_EQ(script.asked().size(), 1);
        EXPECT_TRUE(script.asked()[0].text.startsWith("The following has been entered in this window and not saved:"))
            << script.asked()[0].text.toStdString();
        EXPECT_TRUE(w.form->isVisible());
        EXPECT_EQ(w.held().toDouble(), c.typed.toDouble()) << w.held().toStdString();
        script.clear();
        script.answer(ui::Button::No, QString::fromLatin1(c.named));
        CloseBy(way, *w.form);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(script.asked().size(), 1);
        EXPECT_FALSE(w.form->isVisible());
        w.form.reset();
        EXPECT_EQ(c.stored(), before);
    }
    // Yes saves what was typed, and the window closes.
    {
        SCOPED_TRACE("typed, saved");
        TypedWindow w = c.open();
        w.form->show();
        w.type();
        script.clear();
        script.answer(ui::Button::Yes, QString::fromLatin1(c.named));
        CloseBy(Way::CloseBox, *w.form);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_FALSE(w.form->isVisible());
        w.form.reset();
        EXPECT_NE(c.stored(), before);
    }
}

} // namespace pennant::testing
