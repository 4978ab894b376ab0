// Skins: which controls of a form take the look and which keep their own,
// unknown names, and which shown windows the controller hands to its handler.

#include "platform/ui/Skins.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace pennant;
using namespace pennant::ui;

namespace {

// A property that was never set reads back as an invalid QVariant, whose string is empty, so ""
// here means the skin did not mark the widget.
QString skinOf(const QWidget *w)
{
    return w->property("pennantSkin").toString();
}

// A sample form mixing controls that take a skin with ones that keep their look. Members are
// initialised in the order declared, so a parent must stand before the children that name it.
// Child widgets belong to their Qt parents; only form and model are held by value.
struct Form {
    QWidget form;
    QStandardItemModel model{2, 2};
    QLineEdit *edit = new QLineEdit(&form);
    QSpinBox *spin = new QSpinBox(&form);
    QGroupBox *group = new QGroupBox("Main", &form);
    QTableView *gridInGroup = new QTableView(group);
    QCheckBox *check = new QCheckBox("Active", group);
    QGroupBox *header = new QGroupBox("Header", &form);
    QLabel *headerLabel = new QLabel("Title", header);
    QGroupBox *red = new QGroupBox("Warning", &form);
    QTabWidget *pages = new QTabWidget(&form);
    // Has no parent until addTab in the constructor takes it over.
    QWidget *page = new QWidget;
    QTableView *gridOnPage = new QTableView(page);
    QComboBox *combo = new QComboBox(page);
    QWidget *frame = new QWidget(&form); // a reusable part of a form holding a grid and a button
    QTreeView *gridInFrame = new QTreeView(frame);
    QPushButton *button = new QPushButton("OK", frame);
    // A child of the form by ownership, yet a window of its own, so skinning the form must stop
    // here.
    QDialog *ownedDialog = new QDialog(&form);
    QPushButton *dialogButton = new QPushButton("Close", ownedDialog);

    explicit Form(const QString &headerName = "pnlHeader")
    {
        form.setObjectName("ClubsForm");
        header->setObjectName(headerName);
        QPalette p = red->palette();
        // An explicit window colour is what sets this box apart from the plain group, and the
        // first test expects it to keep that colour.
        p.setColor(QPalette::Window, Qt::red);
        red->setPalette(p);
        pages->addTab(page, "General");
        gridInGroup->setModel(&model);
        gridOnPage->setModel(&model);
        gridInFrame->setModel(&model);
    }
};

} // namespace

TEST(Skins, EachControlFollowsItsRule)
{
    Form f;
    // Taken before any skin is applied, since these are the colours the grids must still have
    // afterwards.
    const QColor gridBase = f.gridInGroup->palette().color(QPalette::Base);
    const QColor frameGridBase = f.gridInFrame->palette().color(QPalette::Base);
    ApplySkinToForm(&f.form, "GlassOceans");
    const QColor skinBase = skinPalette("GlassOceans").color(QPalette::Base);
    // If the skin's base colour equalled the grid's, the checks that grids kept theirs would pass
    // even for a skinned grid.
    ASSERT_NE(skinBase, gridBase);

    struct Case {
        const char *what;
        QWidget *widget;
        bool skinned;
    };
    const Case cases[] = {
        {"line edit", f.edit, true},
        {"group box", f.group, true},
        {"check box", f.check, true},
        {"combo box", f.combo, true},
        {"page control", f.pages, true},
        {"button on a frame", f.button, true},
        {"label on a header group box", f.headerLabel, true},
        {"grid in a group box", f.gridInGroup, false},
        {"grid on a page", f.gridOnPage, false},
        {"grid on a frame", f.gridInFrame, false},
        {"header group box", f.header, false},
        {"red group box", f.red, false},
        {"spin box (not listed)", f.spin, false},
        {"the form itself", &f.form, false},
        {"button of a window the form owns", f.dialogButton, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(skinOf(c.widget), c.skinned ? "GlassOceans" : "");
    }
    EXPECT_EQ(f.edit->palette().color(QPalette::Base), skinBase);
    // Grids keep the colours they had, although their group box took the skin.
    EXPECT_EQ(f.gridInGroup->palette().color(QPalette::Base), gridBase);
    EXPECT_EQ(f.gridInFrame->palette().color(QPalette::Base), frameGridBase);
    EXPECT_EQ(f.gridOnPage->viewport()->palette().color(QPalette::Base), gridBase);
    EXPECT_EQ(f.red->palette().color(QPalette::Window), QColor(Qt::red));

    // Another skin later: the skinned controls change, the grids still keep theirs.
    ApplySkinToForm(&f.form, "Lillian");
    // The property holds the name of the latest skin, so a second call replaces the first.
    EXPECT_EQ(skinOf(f.edit), "Lillian");
    EXPECT_EQ(f.group->palette().color(QPalette::Window), skinPalette("Lillian").color(QPalette::Window));
    EXPECT_EQ(f.gridInGroup->palette().color(QPalette::Base), gridBase);
}

TEST(Skins, HeaderNameInAnyCaseAndUnknownNames)
{
    for (const char *name : {"PNLHEADER", "pnlheader", "PnlHeader"}) {
        Form f(name);
        ApplySkinToForm(&f.form, "Coffee");
        EXPECT_EQ(skinOf(f.header), "") << name;
    }
    // The header rule takes the whole name: a longer name that merely starts with it gets the skin
    // like an ordinary group box.
    Form other("pnlHeaderLeft");
    ApplySkinToForm(&other.form, "Coffee");
    EXPECT_EQ(skinOf(other.header), "Coffee");

    EXPECT_EQ(skinNames().first(), DefaultSkinName);
    EXPECT_TRUE(skinNames().contains("GlassOceans"));
    EXPECT_TRUE(skinNames().contains("Lillian"));
    EXPECT_EQ(skinLookName("glassoceans"), "GlassOceans");
    for (const char *unknown : {"", "Blueprint", "Coffee "}) {
        EXPECT_EQ(skinLookName(unknown), "Coffee") << unknown;
        EXPECT_EQ(skinPalette(unknown), skinPalette("Coffee")) << unknown;
    }
    Form f;
    ApplySkinToForm(&f.form, "Blueprint");
    // The widget is marked with the look in use, Coffee, and not with the name that was asked for.
    EXPECT_EQ(skinOf(f.edit), "Coffee");
    // The looks really differ.
    EXPECT_NE(skinPalette("Coffee").color(QPalette::Window), skinPalette("GlassOceans").color(QPalette::Window));
    EXPECT_NE(skinPalette("Lillian").color(QPalette::Window), skinPalette("GlassOceans").color(QPalette::Window));
}

TEST(Skins, TheControllerHandsEveryShownFormToItsHandlerWhileOn)
{
    // A reference to a shared controller, so what is changed here outlasts the test unless it is
    // put back at the end.
    TSkinController &c = skinController();
    ASSERT_FALSE(c.isActive()); // off unless someone switches it on
    QStringList seen;
    c.setSkinName("GlassOceans");
    // The handler may change the name or clear use before the form is skinned. It captures the
    // local seen by reference and so must be replaced before the test returns.
    const auto previous = c.setSkinFormHandler([&](QWidget *form, QString &name, bool &use) {
        // Noted before the name is changed, which is why Other is listed with GlassOceans although
        // it ends up with Lillian.
        seen << form->objectName() + "=" + name;
        if (form->objectName() == "Refused")
            use = false;
        else if (form->objectName() == "Other")
            name = "Lillian";
    });
    c.setActive(true);

    QWidget plain;
    plain.setObjectName("Plain");
    QWidget refused;
    refused.setObjectName("Refused");
    QWidget other;
    other.setObjectName("Other");
    QMenu menu;
    menu.setObjectName("Menu");
    menu.addAction("Item");
    QMdiArea area;
    area.setObjectName("Area");
    auto *child = new QWidget;
    // The handler is expected to get this inner widget, not the sub-window frame around it.
    child->setObjectName("Child");
    QMdiSubWindow *sub = area.addSubWindow(child);
    for (QWidget *w : {&plain, &refused, &other, static_cast<QWidget *>(&menu), static_cast<QWidget *>(&area)})
        w->show();
    sub->show();

    // Sorted so that the comparison does not depend on the order in which the forms were handed
    // over. The exact list also proves that each form came once and that the menu did not come at
    // all.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"Area=GlassOceans", "Child=GlassOceans", "Other=GlassOceans",
                                 "Plain=GlassOceans", "Refused=GlassOceans"}));
    EXPECT_EQ(skinOf(&plain), "GlassOceans");
    EXPECT_EQ(skinOf(&refused), "");
    EXPECT_EQ(skinOf(&other), "Lillian");

    c.setActive(false);
    seen.clear();
    QWidget later;
    later.show();
    EXPECT_TRUE(seen.isEmpty());
    c.setSkinFormHandler(previous);
    c.setSkinName(DefaultSkinName);
}
