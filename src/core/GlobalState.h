#pragma once
// The program-wide state every part of the program reads: the command-line
// values, the workstation settings read when the main window is created, and
// the copies of the database-wide settings row IDCTRL made at every opening of
// a database. One instance, Globals(); its members start with the values the
// program starts with.

#include "core/BoundSql.h"
#include "core/CommandLine.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

namespace pennant {

// What the customer edition lets the member, club, season and age-group
// windows do, on top of the user's own rights.
struct TClientRights {
    bool CanAdd = true;
    bool CanEdit = true;
    bool CanDelete = true;
};

// One of the four extra member identifiers (ExtraID1 to ExtraID4).
struct TCustomIDSetting {
    quint8 Number = 0;  // 1..4
    QString Name;       // the field's caption, at most 20 characters
    bool Visible = false;
    bool ReadOnly = true;
};

// The customer edition's pictures, file names relative to the program folder.
struct TClientLogo {
    QString Manager;   // the Data Manager window
    QString NavLogo;   // the Navigation Centre
    QString Wait;      // the wait window
    QString AboutLogo; // the About box
    QString Splash;    // the splash screen
    QString Logo1;     // the main window's two logos
    QString Logo2;
    QString Icon;      // the application icon
};

// The synchronisation upload profile in use (filled from the profile when a
// synchronisation runs).
struct TSyncProfileRecord {
    QString AttachFileName = QStringLiteral("membersync.txt");
};

// The copies of IDCTRL (loaded by LoadIdctrlCopies, IdctrlCopies.h).
struct TIdctrlCopies {
    qint16 JuniorAge = 0;
    QDate JuniorDate;
    int CareerLevel = 0;
    bool NoClubAllowed = false;
    bool AutoApprovedClearances = false;
    bool MonitorSuspensions = false;
    bool RollingResults = false;
    int NameOrder = 0;
    bool CheckForDuplicates = false;
    bool UseTeamsAsUmpires = false;
    bool UseClubsAsUmpires = false;
    bool DoCareer = false;
    QString DefaultCountry;
    bool Enable3x3 = false;
    QString DefaultState;
    quint8 UseClearances = 0;
    QString PlayerTitleDefault;
    bool UseUmpirePayments = true;
    quint8 CropOption = 2; // 0 automatic, 1 manual, 2 none
    double CropRatio = 0;
    int CurrentSeasonID = 0;
    int NewRegSeasonID = 0;
    QString NewRegSeasonName;
    bool SpecialClashMode = true;
};

struct TGlobalState {
    TCommandLine CommandLine;

    // Look.
    QString SkinName = QStringLiteral("GlassOceans");
    unsigned FormColour = 0x00BBEDF3;      // 0x00BBGGRR
    unsigned TestModeColour = 0x00C080FF;
    unsigned GridHighlightColour = 0x0053BAE1;
    unsigned GridSelectionColour = 0x00E7FFFF;
    unsigned FocusColour = 0x00FFEDC8;
    unsigned UnfocusedColour = 0x00F0F0F0; // the usual button-face colour
    QString ClubAbbrevCaption = QStringLiteral("Abbreviation");
    // Set when the main window is made on a screen that is not at 96 dots per inch.
    bool LargeFonts = false;

    // What crash reports carry: the subject and the message.
    QString CrashReportSubject;
    QString CrashReportMessage;

    // Customer edition.
    QString ClientID;
    QString ClientConfigPath;
    bool ClientUsePlayers = true;
    bool NewDBUseTeamsAsUmpires = true, NewDBUseClubsAsUmpires = true, NewDBUseUmpirePayments = true;
    QString ClientSportFilter, NewDBDefaultCountry, NewDBDefaultState;
    TClientRights ClientMemberRights, ClientClubRights;
    TClientRights ClientSeasonRights{true, true, false}, ClientAgeGroupRights{true, true, false};
    // Entries 1 to 4 (entry 0 is not used): Number = the entry's index.
    std::array<TCustomIDSetting, 5> CustomIDs = [] {
        std::array<TCustomIDSetting, 5> ids;
        for (int n = 0; n < 5; ++n)
            ids[n].Number = quint8(n);
        return ids;
    }();
    TClientLogo ClientLogo;
    int DisplayLogoMode = 1; // the Navigation Centre's logo: 1 the first, else the second
    QString DefaultReportHeaderText, DefaultReportFooterText;
    // Width / height of the settings row's two logos; 0 without a logo.
    double Logo1AspectRatio = 0, Logo2AspectRatio = 0;
    TSyncProfileRecord SyncProfileRecord;

    // Workstation.
    QString ReportDir, CustomReportDir, ExportFolder, ImportFolder;
    bool ReportShading = true, HideMissingReports = true, ShowLanguages = true, RememberFormSizes = true;
    int InstallationType = 0;
    QString RegistrationName;
    int NewDatabasePageSize = 4096;
    bool TestMode = false;
    bool UseAdminCredentials = true;
    QString InterfaceLanguage = QStringLiteral("EN"); // "EN", "FR" or "ES"
    // The release notes and the manual (the manual's name follows the language).
    QString ReleaseNotesFileName = QStringLiteral("PYC_Release_Notes.pdf");
    QString HelpFileName = QStringLiteral("Pennantry Vantory Manual.pdf");
    int FirstLevelPoolGroupNo = 101;
    bool HasNationalCustomFields = false;
    bool AtProgramStart = true;

    // The open database.
    int CurrentLocation = 0;
    QString CurrentLocationDescription;
    TIdctrlCopies Idctrl;
    int DefaultSport = 0;
    int DefaultSportKind = 0;         // SportKind(DefaultSport)

    // The member list: its current filter (empty or starting "where "), the
    // where line of the query it last opened, and the joins that follow
    // "From Playraw p" in the current view; reports, labels and exports of the
    // listed members read them. Values travel as parameters with the text.
    TBoundSql MemberListWhere, CurrentMemberWhere, MemberListJoins;
    // The member-view choice of the Workstation Configuration last confirmed
    // in this run: -1 not confirmed yet, 0 "Use Default View", 1 "Remember my own".
    int MemberViewChoice = -1;
    // The member a clearance window opened from the member list takes at
    // once (0: none); the member list sets it and resets it afterwards.
    int ClearanceMemberID = 0;
    QStringList CompetitionSportIDs;  // distinct Sport_ID of COMP, ascending, as texts
};

TGlobalState &Globals();

// The full path of a picture of the customer edition: Kind 0 splash screen,
// 1 Navigation Centre, 2 About box, 3 wait window, 4 Data Manager, 5 and 6 the
// main window's two logos. Empty when the edition names no such picture (or
// Kind is none of these). ProgramFolder empty: the program folder of the settings store.
QString ClientLogoPath(int kind, const QString &programFolder = {});

// The eight finals actions, in the order the finals wizard compares them.
const QStringList &FinalsActionCaptions();

} // namespace pennant
