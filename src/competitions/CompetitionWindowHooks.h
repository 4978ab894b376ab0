#pragma once
// The windows the competition form opens that other parts of the program
// build (team and member forms, regrading, the insert dialog, template, code
// and statistics editors, the tabs of dates and draws), and the opener of the
// competition form itself for the competition list, picker and finals wizard.
//
// Each is reached by name through a hook that the window installs when it is
// built into the program. Until then ShowCompetitionWindow tells the user
// through the dialogs service that the window is not available yet and
// returns false. No widget is involved here.

#include <QString>
#include <QVariantList>
#include <functional>

namespace pennant::competitions {

// Window names used by the competition form.
namespace windows {
inline constexpr const char *TeamForm = "Team Details";             // args: team id, competition id (0: new team)
inline constexpr const char *MemberForm = "Member Details";         // args: member id
inline constexpr const char *TeamMovement = "Regrading";            // args: competition id
inline constexpr const char *InsertTeams = "Select Teams to Insert"; // args: competition id
inline constexpr const char *FixtureTemplates = "Fixture Templates"; // args: view (0 all, 1 draw, 3 game, 4 finals), template id
inline constexpr const char *League = "League";                       // args: league id (a new one); true after OK
inline constexpr const char *Codes = "System Codes";                // args: code type
inline constexpr const char *StatProfiles = "Statistics Profiles";
inline constexpr const char *ResultTemplates = "Scoring Templates";
inline constexpr const char *FixtureGeneration = "Fixture Generation"; // args: competition id
inline constexpr const char *RoundDates = "Round and Exception Dates";  // args: competition id
inline constexpr const char *Officials = "Match Officials";           // args: competition id
inline constexpr const char *ActiveStats = "Active Statistics";       // args: competition id, sport id, name, kind
} // namespace windows

// A window hook: true when the window ended with OK (or did its work).
using CompetitionWindow = std::function<bool(const QVariantList &args)>;

// Installs the window of Name (an empty function: none); returns the one before.
CompetitionWindow SetCompetitionWindow(const QString &name, CompetitionWindow window);
bool HasCompetitionWindow(const QString &name);
// Opens the window, or says "The <Name> window is not available yet." and returns false.
bool ShowCompetitionWindow(const QString &name, const QVariantList &args = {});

// The Member Details window on a new member with the default member values,
// for a singles knockout's add command: returns the new member's id after
// OK, 0 after Cancel.
using NewMemberWindow = std::function<int()>;
NewMemberWindow SetNewMemberWindow(NewMemberWindow window);
// Opens it, or says "The Member Details window is not available yet." and returns 0.
int ShowNewMemberWindow();

// The competition form, for its openers: CompID, CompStyle, ExpectFixture.
struct TCompFormCall
{
    int compId = 0;
    int compStyle = 1;
    bool expectFixture = false;
};
using CompetitionFormOpener = std::function<bool(const TCompFormCall &)>;
CompetitionFormOpener SetCompetitionFormOpener(CompetitionFormOpener opener);
// True when the form ended with OK; false when it was cancelled or is not available.
bool ShowCompetitionForm(const TCompFormCall &call);

} // namespace pennant::competitions
