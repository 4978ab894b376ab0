// The main window's skin hook: the skin name comes from the workstation
// setting (default "Coffee"), every form but the main window gets its
// controls skinned, and the controller reaches the hook for forms shown.
// The shape buttons' pictures when they are switched on and off.

#include "StartupFixture.h"

#include "shell/forms/FormSetup.h"
#include "app/MainForm.h"

#include <platform/settings/SettingsStore.h>
#include <platform/ui/Skins.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace pennant;
using namespace pennant::test;

namespace {

class SkinHook : public StartupTest {
protected:
    std::unique_ptr<TPennantryMainForm> makeWindow() { return std::make_unique<TPennantryMainForm>(module, OpeningHooks{}); }
};

QString skinOf(const QWidget *w)
{
    return w->property("pennantSkin").toString();
}

} // namespace

TEST_F(SkinHook, TheSettingNamesTheSkinAndOnlyOtherFormsAreSkinned)
{
    auto w = makeWindow();
    EXPECT_FALSE(ui::skinController().isActive()); // offscreen windows keep Qt's look

    QWidget form;
    auto *edit = new QLineEdit(&form);
    QString name = "Lillian";
    bool use = false;
    w->PYCSkinControllerSkinForm(&form, name, use);
    EXPECT_EQ(name, "Coffee");
    EXPECT_TRUE(use);
    EXPECT_EQ(skinOf(edit), "Coffee");

    WriteSetting("Skin Name", "GlassOceans", "S", true, LauncherKey);
    w->PYCSkinControllerSkinForm(&form, name, use);
    EXPECT_EQ(name, "GlassOceans");
    EXPECT_EQ(skinOf(edit), "GlassOceans");

    // The main window is skinned by the controller alone; its controls are left.
    w->PYCSkinControllerSkinForm(w.get(), name, use);
    EXPECT_EQ(name, "GlassOceans");
    for (QLabel *l : w->findChildren<QLabel *>())
        EXPECT_EQ(skinOf(l), "");
}

TEST_F(SkinHook, TheControllerSkinsEveryFormShownThroughTheHook)
{
    WriteSetting("Skin Name", "Lillian", "S", true, LauncherKey);
    {
        auto w = makeWindow();
        ui::skinController().setActive(true);
        QWidget form;
        auto *edit = new QLineEdit(&form);
        form.show();
        ui::skinController().setActive(false);
        EXPECT_EQ(skinOf(&form), "Lillian");
        EXPECT_EQ(skinOf(edit), "Lillian");
    }
    // The window that is gone no longer handles forms.
    QWidget later;
    auto *edit = new QLineEdit(&later);
    ui::skinController().skinForm(&later);
    EXPECT_EQ(skinOf(edit), "");
}

TEST(ShapeButtons, ThePictureFollowsTheState)
{
    struct Case {
        const char *name;
        int fill;          // fill index before
        bool enabled;
        int fillAfter;     // fill index after
        int listAfter;     // second list index after (-1: not set)
    };
    const Case cases[] = {
        {"btnClubs", 11, false, 11, 1},     {"btnClubs", 12, true, 12, 0},
        {"btnTeams", 32, false, 33, -1},    {"btnTeams", 33, true, 32, -1},
        {"btnGrades", 34, false, 34, 2},    {"btnGrades", 34, true, 34, 0},
        {"btnPlayers", 1, false, 8, -1},    {"btnPlayers", 8, true, 1, -1},
        {"btnSmallAdd", 5, false, 10, -1},  {"btnSMALLAdd", 10, true, 5, -1},
        {"btnOther", 0, true, 1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.fill) + (c.enabled ? " on" : " off"));
        QPushButton b;
        b.setObjectName(c.name);
        b.setProperty("fillIndex", c.fill);
        b.setEnabled(!c.enabled);
        SetShapeButtonState(&b, c.enabled);
        EXPECT_EQ(b.isEnabled(), c.enabled);
        EXPECT_EQ(b.property("fillIndex").toInt(), c.fillAfter);
        EXPECT_EQ(b.property("fillListIndex").isValid() ? b.property("fillListIndex").toInt() : -1, c.listAfter);
    }
}
