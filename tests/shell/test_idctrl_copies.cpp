// The program-wide copies of the settings row IDCTRL and their conversions.

#include "StartupFixture.h"

#include "core/IdctrlCopies.h"

using namespace pennant;
using namespace pennant::test;

namespace {

// One column of the row with one value, and the test the copies must pass once that value has been
// applied.
struct CopyCase {
    const char *column;
    QVariant value;
    // The std::function gives the lambdas, each of a type of its own, one common type so that they
    // fit in one array; the const reference keeps a check from changing the copies.
    std::function<bool(const TIdctrlCopies &)> holds;
};

TEST(IdctrlCopies, Conversions)
{
    // A default-made QVariant is null and stands for a database null in the cases below.
    const QVariant null;
    // A null has no common meaning, so columns are checked one by one: JUNIORAGE becomes 0,
    // CROPOPTION becomes 2, ROLLING_RESULTS becomes false, but SPECIALCLASHMODE becomes true.
    const CopyCase cases[] = {
        {"JUNIORAGE", 18, [](auto &c) { return c.JuniorAge == 18; }},
        {"JUNIORAGE", null, [](auto &c) { return c.JuniorAge == 0; }},
        {"JUNIORDATE", QDate(2024, 1, 1), [](auto &c) { return c.JuniorDate == QDate(2024, 1, 1); }},
        {"COMP_TYPES", 3, [](auto &c) { return c.CareerLevel == 3; }},
        {"NO_CLUB_ALLOWED", "y", [](auto &c) { return c.NoClubAllowed; }},
        {"NO_CLUB_ALLOWED", "F", [](auto &c) { return !c.NoClubAllowed; }},
        {"NO_CLUB_ALLOWED", "", [](auto &c) { return !c.NoClubAllowed; }},
        {"AUTO_APPROVED_CLEARANCES", "True", [](auto &c) { return c.AutoApprovedClearances; }},
        {"MONITOR_SUSPENSIONS", "T", [](auto &c) { return c.MonitorSuspensions; }},
        {"ROLLING_RESULTS", null, [](auto &c) { return !c.RollingResults; }},
        {"NAME_ORDER", null, [](auto &c) { return c.NameOrder == 0; }},
        {"NAME_ORDER", 1, [](auto &c) { return c.NameOrder == 1; }},
        {"CHECKFORDUPLICATES", "t", [](auto &c) { return c.CheckForDuplicates; }},
        {"USETEAMSASUMPIRES", "Y", [](auto &c) { return c.UseTeamsAsUmpires; }},
        {"USECLUBSASUMPIRES", "N", [](auto &c) { return !c.UseClubsAsUmpires; }},
        {"DOCAREER", "T", [](auto &c) { return c.DoCareer; }},
        {"DEFAULTCOUNTRY", "Australia", [](auto &c) { return c.DefaultCountry == "Australia"; }},
        {"ENABLE3X3", "T", [](auto &c) { return c.Enable3x3; }},
        {"DEFAULT_STATE", "VIC", [](auto &c) { return c.DefaultState == "VIC"; }},
        {"USECLEARANCES", 2, [](auto &c) { return c.UseClearances == 2; }},
        {"USECLEARANCES", 5, [](auto &c) { return c.UseClearances == 1; }},   // kept from before
        {"USECLEARANCES", null, [](auto &c) { return c.UseClearances == 1; }}, // kept
        {"PLAYERTITLEDEFAULT", "Mr", [](auto &c) { return c.PlayerTitleDefault == "Mr"; }},
        {"USEUMPIREPAYMENTS", "T", [](auto &c) { return c.UseUmpirePayments; }},
        {"USEUMPIREPAYMENTS", "Y", [](auto &c) { return !c.UseUmpirePayments; }}, // equal to "T" only
        {"CROPOPTION", null, [](auto &c) { return c.CropOption == 2; }},
        {"CROPOPTION", "N", [](auto &c) { return c.CropOption == 2; }},
        {"CROPOPTION", "M", [](auto &c) { return c.CropOption == 1; }},
        {"CROPOPTION", "A", [](auto &c) { return c.CropOption == 0; }},
        {"CROPOPTION", "X", [](auto &c) { return c.CropOption == 1; }}, // kept from before
        {"CROPRATIO", 1.5, [](auto &c) { return c.CropRatio == 1.5; }},
        {"CROPRATIO", null, [](auto &c) { return c.CropRatio == 0; }},
        {"SPECIALCLASHMODE", "F", [](auto &c) { return !c.SpecialClashMode; }},
        {"SPECIALCLASHMODE", null, [](auto &c) { return c.SpecialClashMode; }},
        {"SPECIALCLASHMODE", "x", [](auto &c) { return c.SpecialClashMode; }},
    };
    for (const CopyCase &k : cases) {
        // Fresh copies for each case, so that no result carries over into the next one.
        TIdctrlCopies copies;
        // These values must be set before the row is applied, because some cases expect them to
        // survive: USECLEARANCES 5 leaves the 1 standing, while 2 replaces it. Likewise CROPOPTION
        // "X" leaves 1, where "N" gives 2 and "A" gives 0.
        copies.UseClearances = 1; // a value from an earlier opening
        copies.CropOption = 1;
        ApplyIdctrlRow({{QString::fromLatin1(k.column), k.value}}, copies);
        // A failed case does not stop the loop; the message names its column and value, and a null
        // prints as nothing after the equals sign.
        EXPECT_TRUE(k.holds(copies)) << k.column << " = " << k.value.toString().toStdString();
    }
}

TEST(IdctrlCopies, RegistrationSeasonFallsBackToTheCurrentOne)
{
    // Both rows go into the same object, so the second must replace the 12 that the first one left
    // with its own 13.
    TIdctrlCopies c;
    ApplyIdctrlRow({{"CURRENT_SEASON_ID", 12}, {"NEW_REG_SEASON_ID", QVariant()}}, c);
    EXPECT_EQ(c.NewRegSeasonID, 12);
    ApplyIdctrlRow({{"CURRENT_SEASON_ID", 12}, {"NEW_REG_SEASON_ID", 13}}, c);
    EXPECT_EQ(c.NewRegSeasonID, 13);
}

class IdctrlFromDatabase : public StartupTest {};

TEST_F(IdctrlFromDatabase, ReadsTheRowAndTheSeasonName)
{
    // The season's name is stored here and not in IDCtrl, so loading has to find it through the
    // season's number.
    exec("insert into Seasons (Season_ID, SeasonName) values (4, 'Winter 2026')");
    // With New_Reg_Season_ID null, the registration season falls back to 4, and its name must then
    // be that of season 4.
    exec("update IDCtrl set Current_Season_ID=4, New_Reg_Season_ID=null, JuniorAge=17, UseClearances=2");
    TIdctrlCopies c;
    LoadIdctrlCopies(database.connection(), c);
    EXPECT_EQ(c.CurrentSeasonID, 4);
    EXPECT_EQ(c.NewRegSeasonID, 4);
    EXPECT_EQ(c.NewRegSeasonName, "Winter 2026");
    EXPECT_EQ(c.JuniorAge, 17);
    EXPECT_EQ(c.UseClearances, 2);
}

} // namespace
