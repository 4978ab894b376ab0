/*
 * Edits the IDCTRL settings row in a tabbed dialog, whole or cut down to one tab by the mode. The
 * constructor opens the lookups and the row, puts the row into edit and then builds the tabs,
 * whose bindings carry values between editors and row. The bindings must be submitted, as
 * validate() does, before store() uses the row; afterSave() then brings the global copies into
 * line, and saveFailed() makes the row editable again. Logos, the program path setting and the
 * career games update are written when chosen, without waiting for OK.
 */
#include "shell/forms/IDControlForm.h"

#include "shell/forms/PreviewForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/IdctrlCopies.h"
#include "core/MaindataModule.h"
#include "core/Pictures.h"
#include "core/ShellHelpers.h"
#include "core/DataSetActions.h"
#include "core/SystemConfiguration.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/FieldBindings.h"

#include <platform/db/Transaction.h>

#include <memory>
#include <QAction>
#include <QButtonGroup>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pennant {

using ui::FieldDef;
using ui::FieldKind;
using ui::Lookup;

namespace {

// The values become strings, which suits columns that hold letters such as F and T; the lookups
// for WASHOUT_RESULT and NAME_ORDER pass integers straight to fromPairs instead.
QList<std::pair<QVariant, QString>> Pairs(std::initializer_list<std::pair<const char *, const char *>> list)
{
    QList<std::pair<QVariant, QString>> pairs;
    for (const auto &[value, caption] : list)
        pairs.append({QString::fromUtf8(value), QString::fromUtf8(caption)});
    return pairs;
}

const QString CourtwiseExe = QStringLiteral("Courtwise Exe");

} // namespace

// The numbers are tab positions from buildTabs(): 0 is General Preferences, 5 is Logos/Images and
// 7 is Clearances; the remaining tabs share the preferences page. Moving a page() call means
// changing the numbers here, in the constructor's mode switch and in tabEntered().
QString TIDControlForm::HelpPage(int tab)
{
    if (tab == 0 || tab == 5)
        return QStringLiteral("Setup-1\\organisation-setup.htm");
    if (tab == 7)
        return QStringLiteral("membership\\clearance-preferences-and-defaults");
    return QStringLiteral("Setup-1\\preferences.htm");
}

TIDControlForm::TIDControlForm(Mode mode, db::Connection &connection, ShellOuterWindows &outerWindows, QWidget *parent)
    : RecordDialog(parent), mode_(mode), conn_(connection), outerWindows_(outerWindows), idctrl_(connection),
      sports_(connection), countries_(connection), levels_(connection), layouts_(connection), seasons_(connection)
{
    setObjectName(QStringLiteral("IDControlForm"));
    setWindowTitle(QStringLiteral("System Configuration"));
    previewLogo = [this](const QImage &picture, bool viewOnly, QString *outFile) {
        if (viewOnly) {
            ViewImage(picture, this);
            return false;
        }
        return ShowImagePreview(picture, 2, 0, false, outFile, this);
    };
    idctrl_.setName(QStringLiteral("FIBIDCtrlQuery"));
    idctrl_.setSelectSql(SettingsRowSelect());
    idctrl_.setUpdateTable(QStringLiteral("IDCTRL"), {QStringLiteral("REGISTRATION_NAME")});
    registerDataSet(QStringLiteral("FIBIDCtrlQuery"), idctrl_);
    sports_.setSelectSql(SportChoicesSelect());
    countries_.setSelectSql(CountryChoicesSelect());
    levels_.setSelectSql(CareerLevelChoicesSelect());
    layouts_.setSelectSql(LayoutChoicesSelect());
    seasons_.setSelectSql(SeasonChoicesSelect());
    // A lookup that fails to open is only logged, so one missing list does not keep the settings
    // from being edited. The settings row itself is opened outside this try block, and its failure
    // ends the construction.
    for (db::DataSet *ds : {&sports_, &countries_, &levels_, &layouts_, &seasons_}) {
        try {
            ds->open();
        } catch (const std::exception &e) {
            qWarning("A lookup of the System Configuration could not be opened: %s", e.what());
        }
    }
    idctrl_.open();
    // Kept as they were when the form opened: afterSave() compares the sport with the saved one to
    // see whether it changed, and the career games question compares the level.
    shownDefaultSport_ = idctrl_.value(QStringLiteral("DEFAULT_SPORT"));
    shownCareerLevel_ = idctrl_.value(QStringLiteral("COMP_TYPES"));
    // The row goes into edit before the tabs are built, because the path check run by tabEntered()
    // may already put values into it.
    idctrl_.edit();

    setSavePhrase(QStringLiteral("updating system information"));
    QVBoxLayout *content = buildRecord(idctrl_);
    Pages = new QTabWidget(this);
    buildTabs();
    content->addWidget(Pages);
    ShowHints = new QCheckBox(QStringLiteral("Show Hints"), this);
    ShowHints->setChecked(ReadSetting(QStringLiteral("Show Hints"), 0, QStringLiteral("I"), true, ProductKey).toInt() == 1);
    buttonRow()->insertWidget(0, ShowHints);
    OKBtn = btnOK;
    CancelBtn = btnCancel;
    HelpBtn = btnHelp;

    // Hides the other tabs instead of removing them, so the remaining one keeps its index and
    // tabEntered() and HelpPage() still recognise it.
    const auto onlyTab = [this](int keep) {
        for (int i = 0; i < Pages->count(); ++i)
            Pages->setTabVisible(i, i == keep);
        Pages->setCurrentIndex(keep);
    };
    switch (mode_) {
    case Mode::NextNumbers:
        setWindowTitle(QStringLiteral("Next Number Control"));
        onlyTab(3);
        break;
    case Mode::StatsProduct:
        setWindowTitle(QStringLiteral("Courtwise Preferences"));
        onlyTab(6);
        break;
    case Mode::Preferences: {
        setWindowTitle(QStringLiteral("Preferences"));
        // The boxes are filled from POSTCODEOPTIONS in this mode only. In the other modes they
        // stay unticked, so writing them back there would wipe the stored options.
        const auto options = ReadPostCodeOptions(idctrl_.value(QStringLiteral("POSTCODEOPTIONS")).toString());
        for (int i = 0; i < 5; ++i)
            PostCodeBoxes[size_t(i)]->setChecked(options[size_t(i)]);
        Pages->setTabVisible(3, false);
        // Decided once from the stored sport: 6 shows the Courtwise tab, and another value hides
        // it, as does a null one, which toInt() turns into 0.
        Pages->setTabVisible(6, idctrl_.value(QStringLiteral("DEFAULT_SPORT")).toInt() == 6);
        Pages->setCurrentIndex(0);
        break;
    }
    }
    showLogos();
    CheckSeasonsLocked();
    // Connected after the tabs are built and the mode has picked its tab, so the changes of
    // current tab on the way do not run the checks. The explicit call then does the work of
    // entering the first tab.
    connect(Pages, &QTabWidget::currentChanged, this, &TIDControlForm::tabEntered);
    tabEntered(Pages->currentIndex());
}

// Leaving without saving ends here: the row is closed and a transaction still active is rolled
// back. Exceptions are swallowed because one that left a destructor would end the program.
TIDControlForm::~TIDControlForm()
{
    try {
        idctrl_.close();
        if (idctrl_.transaction().isActive())
            idctrl_.transaction().rollback();
    } catch (...) {
    }
}

// Builds the pages in the order that fixes their index, from 0 for General Preferences to 9 for
// Seasons. The tribunal report's name is read from the settings row along the way, so with a
// closed row it would be missing from the choices. Code that uses editor() has to follow the
// page() call for its column, as the binding does not exist before.
void TIDControlForm::buildTabs()
{
    // Makes one scrollable tab: bound editors first, then the optional extra widget, then stretch
    // that keeps both at the top. The bindings_ list owns each binding, so that editor(),
    // validate() and the career games update can go through all of them; a page without fields
    // adds none.
    const auto page = [this](const QString &caption, QList<FieldDef> fields, QWidget *extra = nullptr) {
        auto *area = new QScrollArea;
        auto *inner = new QWidget;
        auto *v = new QVBoxLayout(inner);
        if (!fields.isEmpty()) {
            bindings_.push_back(std::make_unique<ui::FieldBindings>(idctrl_, std::move(fields), inner));
            v->addWidget(bindings_.back()->panel());
        }
        if (extra)
            v->addWidget(extra);
        v->addStretch();
        area->setWidget(inner);
        area->setWidgetResizable(true);
        Pages->addTab(area, caption);
        return inner;
    };
    const Lookup sports = Lookup::fromDataSet(sports_, QStringLiteral("ID"), QStringLiteral("SPORTNAME"));
    CareerGamesBtn = new QPushButton(QStringLiteral("Update Career Games"));
    connect(CareerGamesBtn, &QPushButton::clicked, this, &TIDControlForm::UpdateCareerGamesClick);
    CustomFieldsBtn = new QPushButton(QStringLiteral("Configure Custom Fields"));
    CustomFieldsBtn->setObjectName(QStringLiteral("CustomFieldsBtn"));
    connect(CustomFieldsBtn, &QPushButton::clicked, this, &TIDControlForm::ConfigureCustomFieldsClick);
    auto *generalButtons = new QWidget;
    auto *gb = new QHBoxLayout(generalButtons);
    gb->setContentsMargins(0, 0, 0, 0);
    gb->addWidget(CareerGamesBtn);
    gb->addWidget(CustomFieldsBtn);
    gb->addStretch();
    page(QStringLiteral("General Preferences"),
         {{"DEFAULT_SPORT", "Default Sport", FieldKind::Lookup, sports},
          {"DEFAULTCOUNTRYID", "Default Country", FieldKind::Lookup,
           Lookup::fromDataSet(countries_, QStringLiteral("COUNTRYID"), QStringLiteral("COUNTRYNAME"))},
          {"DEFAULT_STATE", "Default State/Region/County"},
          {"NO_CLUB_ALLOWED", "Generic/General Club Active", FieldKind::Check},
          {"ENABLE3X3", "Enable 3x3", FieldKind::Check},
          {"ALLGAMESFORFINALS", "Finals Qualification", FieldKind::Lookup,
           Lookup::fromPairs(Pairs({{"F", "Competition Games"}, {"T", "All Team Games"}, {"A", "All Player Games"}}))},
          {"COMP_TYPES", "Use this level for Career Games/Goals", FieldKind::Lookup,
           Lookup::fromDataSet(levels_, QStringLiteral("UNIQUEID"), QStringLiteral("DISPLAYNAME"))},
          {"ROLLING_RESULTS", "Rolling Results Input", FieldKind::Check},
          {"HOME_GROUND_FLAG", "Use Home Venues in Fixture", FieldKind::Check},
          {"USEUMPIREPAYMENTS", "Use Match Official Payments", FieldKind::Check},
          {"DOCAREER", "Always calculate career statistics", FieldKind::Check},
          {"COUNTBYES", "Use Byes for Finals Qualification", FieldKind::Check},
          {"HOME_TEAM_SCORE", "Washout Configuration: home score"},
          {"AWAY_TEAM_SCORE", "Washout Configuration: away score"},
          {"WASHOUT_RESULT", "Washout Winner", FieldKind::Lookup,
           Lookup::fromPairs({{0, QStringLiteral("Home Team Wins")}, {1, QStringLiteral("Away Team Wins")},
                              {2, QStringLiteral("Drawn")}})},
          {"SPECIALCLASHMODE", "Clash Resolution Mode", FieldKind::Lookup,
           Lookup::fromPairs(Pairs({{"F", "Normal"}, {"T", "Special"}}))},
          {"SUBVENUEPREFIX", "SubVenue Prefix"},
          {"USECLUBSASUMPIRES", "Use Clubs as Match Officials", FieldKind::Check},
          {"USETEAMSASUMPIRES", "Use Teams as Match Officials", FieldKind::Check},
          {"EDITSENDOFFS", "Edit Send Offs", FieldKind::Check},
          {"TRIBUNALAFTER", "Hearing is .. days after offence", FieldKind::Number},
          {"UPLOADTRIBUNALFOR", "Upload offences for", FieldKind::Number},
          {"JUNIORAGE", "Junior Age", FieldKind::Number},
          {"JUNIORDATE", "Junior Date", FieldKind::Date},
          {"ALTERNATEIDLABEL", "Alternate ID Label"},
          {"USEALTERNATEID", "Use Alternate ID", FieldKind::Check},
          {"OFF_SEASON_ACTIVE_LABEL", "Off Season Active Label"},
          {"USEREGISTEREDGRADE", "Use Registered Grade", FieldKind::Check},
          {"CHECKFORDUPLICATES", "Check for duplicates when adding members", FieldKind::Check},
          {"USEUNUSEDMEMBERIDS", "Refresh member screen while adding", FieldKind::Check},
          {"PREFERRED_LAYOUT", "Default Member Layout", FieldKind::Lookup,
           Lookup::fromDataSet(layouts_, QStringLiteral("LAYOUTID"), QStringLiteral("NAME"))},
          {"MAIDEFAULT", "M.A.I.", FieldKind::Lookup,
           Lookup::fromPairs(Pairs({{"P", "Player"}, {"C", "Coach"}, {"U", "Match Official"}, {"O", "Official"},
                                    {"M", "Miscellaneous"}, {"V", "Volunteer"}}))},
          {"PLAYERBYDEFAULT", "New members are players", FieldKind::Check},
          {"UMPIREBYDEFAULT", "New members are match officials", FieldKind::Check},
          {"OFFICIALBYDEFAULT", "New members are officials", FieldKind::Check},
          {"MISCBYDEFAULT", "New members are miscellaneous officials", FieldKind::Check},
          {"COACHBYDEFAULT", "New members are coaches", FieldKind::Check},
          {"VOLUNTEERBYDEFAULT", "New members are volunteers", FieldKind::Check},
          {"PLAYERTITLEDEFAULT", "Default Title", FieldKind::Lookup,
           Lookup::fromPairs(Pairs({{"", ""}, {"Mr.", "Mr."}, {"Mrs.", "Mrs."}, {"Ms.", "Ms."}, {"Miss", "Miss"},
                                    {"Dr.", "Dr."}, {"Other", "Other"}}))},
          {"NAME_ORDER", "Member Name Display", FieldKind::Lookup,
           Lookup::fromPairs({{0, QStringLiteral("Surname / First Name")}, {1, QStringLiteral("First Name /  Surname")}})},
          {"CROPOPTION", "Member Image Cropping", FieldKind::Lookup,
           Lookup::fromPairs(Pairs({{"N", "None"}, {"M", "Manual"}, {"A", "Automatic"}}))},
          {"CROPRATIO", "Crop Ratio", FieldKind::Number, {}, 2}},
         generalButtons);
    page(QStringLiteral("Organisation Details"), {{"REGISTRATION_NAME", "Organisation Name:"},
                                                  {"ACN", "Corporation Number:"},
                                                  {"ABN", "Business Number:"}});
    page(QStringLiteral("Email"), {{"ASSOCIATIONEMAIL", "Organisation Email Address"},
                                   {"CCEMAIL", "CC Email Address on all Organisation Email", FieldKind::Check}});
    QList<FieldDef> counters;
    for (const TCounterCaption &c : NextNumberCounters())
        counters.append(FieldDef(c.Column, c.Caption, FieldKind::Number, {}, 0));
    auto *warning = new QLabel(QStringLiteral("WARNING: Changing these values may result in system errors."));
    QWidget *counterPage = page(QStringLiteral("Next Number Control"), counters, warning);
    Q_UNUSED(counterPage);
    for (const TCounterCaption &c : NextNumberCounters()) {
        QWidget *edit = editor(QString::fromLatin1(c.Column));
        if (!edit)
            continue;
        auto *fix = new QAction(QStringLiteral("&AutoFix Code Value"), edit);
        const QString column = QString::fromLatin1(c.Column);
        connect(fix, &QAction::triggered, this, [this, column] { AutoFixCodeValue(column); });
        edit->addAction(fix);
        edit->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    // The tribunal report is one of the reports folder (the name kept is kept
    // as a choice when that folder no longer holds it).
    QList<std::pair<QVariant, QString>> reportFiles;
    // An empty ReportDir is handled apart because QDir takes an empty path as the current
    // directory and would list whatever reports lie there.
    const QStringList inFolder =
        Globals().ReportDir.isEmpty()
            ? QStringList()
            : QDir(Globals().ReportDir).entryList({QStringLiteral("*.rpt")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : inFolder)
        reportFiles.append({name, name});
    const QString tribunalReport = idctrl_.isOpen() && !idctrl_.isEmpty()
                                       ? idctrl_.value(QStringLiteral("TRIBUNAL_REPORT_TITLE")).toString().trimmed()
                                       : QString();
    if (!tribunalReport.isEmpty() && !inFolder.contains(tribunalReport, Qt::CaseInsensitive))
        reportFiles.append({tribunalReport, tribunalReport});
    page(QStringLiteral("Reports"), {{"CATCH_PHRASE", "Report Header Text (Catch Phrase 1)"},
                                     {"MEMBERCARD_REPORT_TITLE", "Member ID Card Report Name"},
                                     {"TRIBUNAL_REPORT_TITLE", "Tribunal Report Name", FieldKind::Lookup,
                                      Lookup::fromPairs(reportFiles)}});
    // Logos.
    auto *logos = new QWidget;
    auto *grid = new QVBoxLayout(logos);
    // Makes the row for one logo and fills the label members passed by reference. The inner
    // lambdas copy which, because they run on later clicks when the parameter no longer exists.
    const auto logoRow = [&](int which, QLabel *&image, QLabel *&info, QLabel *&captionLabel, const QString &caption) {
        captionLabel = new QLabel(caption);
        grid->addWidget(captionLabel);
        image = new QLabel;
        image->installEventFilter(this);
        image->setObjectName(QStringLiteral("Logo%1Image").arg(which));
        image->setFixedSize(160, 120);
        image->setFrameShape(QFrame::Box);
        info = new QLabel;
        auto *choose = new QPushButton(QStringLiteral("..."));
        choose->setObjectName(QStringLiteral("Logo%1Choose").arg(which));
        choose->setToolTip(QStringLiteral("Choose the logo's picture"));
        auto *clear = new QPushButton(QStringLiteral("Clear"));
        clear->setObjectName(QStringLiteral("Logo%1Clear").arg(which));
        const TGlobalState &g = Globals();
        // A logo named by the client configuration counts as fixed, and its choose, camera and
        // clear buttons are hidden.
        const bool fixed = !g.ClientConfigPath.isEmpty() && !(which == 1 ? g.ClientLogo.Logo1 : g.ClientLogo.Logo2).isEmpty();
        // The picture from a scanner or camera (or a file, through the capture object).
        auto *camera = new QPushButton(QStringLiteral("Camera..."));
        camera->setObjectName(QStringLiteral("Logo%1Camera").arg(which));
        camera->setToolTip(QStringLiteral("Take the logo's picture with a scanner or camera"));
        connect(camera, &QPushButton::clicked, this, [this, which] { cameraLogo(which); });
        choose->setVisible(!fixed);
        camera->setVisible(!fixed);
        clear->setVisible(!fixed);
        connect(choose, &QPushButton::clicked, this, [this, which] { chooseLogo(which); });
        connect(clear, &QPushButton::clicked, this, [this, which] {
            // The right to delete is checked before the question, so a user without it is not
            // asked to confirm something that will be refused. The null image passed to SetLogo()
            // stands for the removal.
            if (!AllowedWrite(NoArea, wkDelete))
                return;
            if (ui::dialogs().confirm(QStringLiteral("Are you sure you wish to remove this picture?")))
                SetLogo(which, QImage());
        });
        auto *row = new QHBoxLayout;
        row->addWidget(image);
        row->addWidget(info);
        row->addWidget(choose);
        row->addWidget(camera);
        row->addWidget(clear);
        row->addStretch();
        grid->addLayout(row);
    };
    logoRow(1, Logo1Image, Logo1Info, Logo1Caption,
            QStringLiteral("(Appears on Nav Centre and top left of all reports.)"));
    logoRow(2, Logo2Image, Logo2Info, Logo2Caption, QStringLiteral("(Appears on the top right of most reports.)"));
    if (const TGlobalState &g = Globals();
        !g.ClientConfigPath.isEmpty() && !g.ClientLogo.Logo1.isEmpty() && g.ClientLogo.Logo2.isEmpty()) {
        Logo1Caption->setText(QStringLiteral("Appears on top left of all reports"));
        Logo2Caption->setText(QStringLiteral("Appears on Nav Centre and top right of many reports"));
    }
    page(QStringLiteral("Logos/Images"), {}, logos);
    // The statistics product: its program file (kept in a workstation
    // setting), exporters, export folder and version.
    auto *product = new QWidget;
    auto *pl = new QVBoxLayout(product);
    pl->setContentsMargins(0, 0, 0, 0);
    const auto pathButton = [&](const char *name) {
        auto *b = new QPushButton(QStringLiteral("..."));
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QStringLiteral("Choose the folder"));
        b->setAutoDefault(false);
        return b;
    };
    HoopExeEdit = new QLineEdit;
    HoopExeEdit->setObjectName(QStringLiteral("HoopExeEdit"));
    HoopExeEdit->setReadOnly(true);
    HoopExeEdit->setText(ReadSetting(CourtwiseExe, QString(), QStringLiteral("S"), true, ProductKey).toString());
    ProgramFileBtn = pathButton("ProgramFileBtn");
    TeamExporterBtn = pathButton("TeamExporterBtn");
    MatchExporterBtn = pathButton("MatchExporterBtn");
    ExportFolderBtn = pathButton("ExportFolderBtn");
    auto *exeRow = new QHBoxLayout;
    exeRow->addWidget(new QLabel(QStringLiteral("Courtwise Program")));
    exeRow->addWidget(HoopExeEdit, 1);
    exeRow->addWidget(ProgramFileBtn);
    pl->addLayout(exeRow);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("Browse:")));
    pathRow->addWidget(new QLabel(QStringLiteral("Team Exporter")));
    pathRow->addWidget(TeamExporterBtn);
    pathRow->addWidget(new QLabel(QStringLiteral("Match Exporter")));
    pathRow->addWidget(MatchExporterBtn);
    pathRow->addWidget(new QLabel(QStringLiteral("Export Folder")));
    pathRow->addWidget(ExportFolderBtn);
    pathRow->addStretch();
    pl->addLayout(pathRow);
    Australian = new QRadioButton(QStringLiteral("Australian"));
    International = new QRadioButton(QStringLiteral("International"));
    auto *versions = new QButtonGroup(product);
    versions->addButton(Australian);
    versions->addButton(International);
    auto *versionRow = new QHBoxLayout;
    versionRow->addWidget(new QLabel(QStringLiteral("Version")));
    versionRow->addWidget(Australian);
    versionRow->addWidget(International);
    versionRow->addStretch();
    pl->addLayout(versionRow);
    connect(ProgramFileBtn, &QPushButton::clicked, this, &TIDControlForm::ChooseProgramFile);
    connect(TeamExporterBtn, &QPushButton::clicked, this, &TIDControlForm::ChooseTeamExporter);
    connect(MatchExporterBtn, &QPushButton::clicked, this, &TIDControlForm::ChooseMatchExporter);
    connect(ExportFolderBtn, &QPushButton::clicked, this, &TIDControlForm::ChooseExportFolder);
    // The clicked signal comes from the user and not from setChecked(), so showVersion() and
    // ChooseMatchExporter() can set the buttons without changing HOOPEXP2 through VersionChosen().
    connect(Australian, &QRadioButton::clicked, this, [this] { VersionChosen(QStringLiteral("Australian")); });
    connect(International, &QRadioButton::clicked, this, [this] { VersionChosen(QStringLiteral("International")); });
    page(QStringLiteral("Courtwise"),
         {{"HOOPEXP1", "Team Exporter to Courtwise"},
          {"HOOPEXP2", "Match Exporter from Courtwise"},
          {"PENNANTHOOPFOLDER", "Pennantry Courtwise Export Folder"}},
         product);
    page(QStringLiteral("Clearances"),
         {{"CLEARANCEREPORT", "Clearance Report"},
          {"OUTWARDCLEARANCEINST", "Outward Clearance Instructions"},
          {"INWARDCLEARANCEINSTRUCTIO", "Inward Clearance Instructions"},
          {"INTERNALCLEARANCEINSTRUCT", "Internal Clearance Instructions"},
          {"AUTO_APPROVED_CLEARANCES", "Auto Approve Clearances", FieldKind::Check},
          {"ARCHIVECLEARANCEAFTER", "Upload Clearances for (days)", FieldKind::Number},
          {"UPLOADALLCLEARANCES", "Upload All Clearances", FieldKind::Check},
          {"WORKING", "Working Days", FieldKind::Check},
          {"INTERNAL_TIME_LIMIT", "Internal Clearance Time Limit", FieldKind::Number}});
    auto *postal = new QWidget;
    auto *pv = new QVBoxLayout(postal);
    // The position of a caption is the position of its option in the five values of
    // POSTCODEOPTIONS, so reordering the captions would give the stored ticks another meaning.
    const char *const postalCaptions[5] = {"Automatic Lookup", "Use State/Region as part of lookup",
                                           "Use Default State/Region if no data", "Use country as part of lookup",
                                           "Use Default Country if no data"};
    for (int i = 0; i < 5; ++i) {
        PostCodeBoxes[size_t(i)] = new QCheckBox(QString::fromLatin1(postalCaptions[i]));
        pv->addWidget(PostCodeBoxes[size_t(i)]);
    }
    page(QStringLiteral("Postal Code Lookup"), {}, postal);
    const Lookup seasons = Lookup::fromDataSet(seasons_, QStringLiteral("SEASON_ID"), QStringLiteral("SEASONNAME"));
    page(QStringLiteral("Seasons"), {{"CURRENT_SEASON_ID", "Current Season", FieldKind::Lookup, seasons},
                                     {"NEW_REG_SEASON_ID", "New Season for Registrations", FieldKind::Lookup, seasons}});
    // "Enable 3x3" belongs to one customer edition.
    const TGlobalState &g = Globals();
    // Without a client configuration the box stays visible; with one it shows for ClientID 0003
    // only. Hiding it leaves the binding and its column in place.
    if (QWidget *box = editor(QStringLiteral("ENABLE3X3")); box && !g.ClientConfigPath.isEmpty())
        box->setVisible(g.ClientID == QLatin1String("0003"));
    // The activated signal is sent when the user picks an item, not when code sets it, so filling
    // the form does not apply a sport. A choice without a value is ignored, since toInt() would
    // turn it into sport 0.
    if (auto *sport = qobject_cast<QComboBox *>(editor(QStringLiteral("DEFAULT_SPORT"))))
        connect(sport, QOverload<int>::of(&QComboBox::activated), this, [this, sport](int) {
            const QVariant chosen = sport->currentData();
            if (chosen.isValid() && !chosen.isNull())
                DefaultSportChosen(chosen.toInt());
        });
}

// Asks the bindings in page order and returns the first editor for the column, or null when no
// page binds it, so callers test the result.
QWidget *TIDControlForm::editor(const QString &column) const
{
    for (const auto &b : bindings_)
        if (QWidget *w = b->editor(column))
            return w;
    return nullptr;
}

// Takes the value worked out by AutoFixCounterValue() and puts it into the edited row, where it
// waits for OK. The result is true only if that happened: without a value, or after a failure that
// RunCommand() reports, fixed is still false.
bool TIDControlForm::AutoFixCodeValue(const QString &column)
{
    bool fixed = false;
    (void)RunCommand(EveryFailureIn(QStringLiteral("fixing the code value")), [&] {
        const auto value = AutoFixCounterValue(conn_, column);
        if (!value)
            return;
        idctrl_.setValue(column, *value);
        fixed = true;
    });
    return fixed;
}

void TIDControlForm::DefaultSportChosen(int sport)
{
    (void)RunCommand(EveryFailureIn(QStringLiteral("updating the default sport")),
                     [&] { ApplyDefaultSportChoice(conn_, sport); });
}

// Saves the settings row together with the career games, without closing the form. It submits the
// editors, asks with the level's name, saves, and then reloads the row and puts it back into edit,
// so that work can go on and OK can save again.
void TIDControlForm::UpdateCareerGamesClick()
{
    // Until submitted, the row may still hold the old level while the box shows the new one.
    for (const auto &b : bindings_)
        if (const QString problem = b->submit(); !problem.isEmpty()) {
            ui::dialogs().message(problem, ui::Icon::Error);
            return;
        }
    const QVariant level = idctrl_.value(QStringLiteral("COMP_TYPES"));
    QString levelName = level.toString();
    if (levels_.isOpen() && levels_.locate(QStringLiteral("UNIQUEID"), level))
        levelName = levels_.value(QStringLiteral("DISPLAYNAME")).toString();
    // With level 3 at opening and still 3 here, the user is asked whether to repeat the update;
    // after a change to 4 the question names the new level instead.
    const QString question =
        level == shownCareerLevel_
            ? QStringLiteral("The selected level has not changed, are you sure to wish to update all Career Games "
                             "based on Competition level %1?")
                  .arg(levelName)
            : QStringLiteral("The career level is now %1. Do you wish to update all Career Games based on this "
                             "Competition level?")
                  .arg(levelName);
    if (!ui::dialogs().confirm(question))
        return;
    // One action: the settings row and the members' career games are
    // written together, or neither is.
    const int careerLevel = idctrl_.value(QStringLiteral("COMP_TYPES")).toInt();
    const int defaultSport = idctrl_.value(QStringLiteral("DEFAULT_SPORT")).toInt();
    if (!RunCommand(EveryFailureIn(QStringLiteral("updating the career games")), [&] {
            SaveSettingsWithCareerGames(idctrl_, careerLevel, defaultSport, SportKind(defaultSport));
        })) {
        // The row is read again and what was typed is kept to be saved again.
        ReadAgainKeepingValues(idctrl_);
        return;
    }
    RefreshDataSet(idctrl_, false);
    TGlobalState &g = Globals();
    // The copies are taken after the reload, so they show what is stored. shownDefaultSport_ is
    // left alone, so a changed sport still gets its reports and notification from afterSave() on
    // OK.
    g.Idctrl.CareerLevel = idctrl_.value(QStringLiteral("COMP_TYPES")).toInt();
    g.DefaultSport = idctrl_.value(QStringLiteral("DEFAULT_SPORT")).toInt();
    shownCareerLevel_ = idctrl_.value(QStringLiteral("COMP_TYPES"));
    idctrl_.edit();
    ui::dialogs().message(QStringLiteral("Career games update is now complete"));
}

// Saves the picture at once through the connection, apart from the edited row and its OK, and then
// draws both logos again from the database. When the save reports false, the labels keep what they
// showed.
bool TIDControlForm::SetLogo(int which, const QImage &picture)
{
    if (!SavePictureToBlob(conn_, LogoSlot(which), picture))
        return false;
    showLogos();
    return true;
}

// Loads each logo from the database and fits it into its label of 160 by 120: a picture of 400 x
// 100 is shown at 160 x 40 and described with ratio 4.00. Without a picture the label and the text
// are cleared, and the early return keeps the division away from a height of 0.
void TIDControlForm::showLogos()
{
    const auto show = [this](int which, QLabel *image, QLabel *info) {
        const QImage logo = LoadPictureFromBlob(conn_, LogoSlot(which));
        if (logo.isNull()) {
            image->clear();
            info->clear();
            return;
        }
        image->setPixmap(QPixmap::fromImage(logo.scaled(image->size(), Qt::KeepAspectRatio)));
        info->setText(QStringLiteral("Size : %1 x %2\nAspect Ratio : %3")
                          .arg(logo.width())
                          .arg(logo.height())
                          .arg(QString::number(double(logo.width()) / logo.height(), 'f', 2)));
    };
    show(1, Logo1Image, Logo1Info);
    show(2, Logo2Image, Logo2Info);
}

void TIDControlForm::cameraLogo(int which)
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    // The sources that answer at once have stopped when the call returns.
    auto taken = std::make_shared<QString>();
    // The callback holds its own share of the string, so it stays valid even if it is called after
    // this method has returned.
    if (!RunCommand([&] { TakeCameraPicture(this, [taken](const QString &jpeg) { *taken = jpeg; }); }))
        return;
    QString edited;
    // An empty name means that no picture was taken. Only a picture accepted in the preview is
    // stored, from the file named in edited.
    if (!taken->isEmpty() && PreviewImageFile(*taken, this, &edited))
        SetLogo(which, QImage(edited));
}

// Asks for a file until one is accepted: turning the preview down leads back to the file dialog,
// and cancelling that dialog ends the loop with the logo unchanged. The filter offers PNG files
// for the first logo only.
void TIDControlForm::chooseLogo(int which)
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    const QString filter = which == 1 ? QStringLiteral("Jpg files|*.jpg|PNG files|*.png")
                                      : QStringLiteral("Jpeg Files(*.jpg)|*.jpg");
    for (;;) {
        const QString file = ui::dialogs().openFileName(QStringLiteral("Select an Image"), {}, filter);
        if (file.isEmpty())
            return;
        QString edited;
        if (PreviewImageFile(file, this, &edited)) {
            SetLogo(which, QImage(edited));
            return;
        }
    }
}

bool TIDControlForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && (watched == Logo1Image || watched == Logo2Image)) {
        LogoDoubleClick(watched == Logo1Image ? 1 : 2);
        return true;
    }
    return Form::eventFilter(watched, event);
}

void TIDControlForm::LogoDoubleClick(int which)
{
    const QImage logo = LoadPictureFromBlob(conn_, LogoSlot(which));
    if (logo.isNull() || !previewLogo)
        return;
    const TGlobalState &g = Globals();
    const bool viewOnly = which == 1 && !g.ClientConfigPath.isEmpty() && !g.ClientLogo.Logo1.isEmpty();
    QString edited;
    // viewOnly is tested here too, so the logo stays even if another function set as previewLogo
    // returns true. An empty file name is skipped because it would load as a null image, the value
    // that Clear passes to remove a logo.
    if (previewLogo(logo, viewOnly, &edited) && !viewOnly && !edited.isEmpty())
        SetLogo(which, QImage(edited));
}

void TIDControlForm::ConfigureCustomFieldsClick()
{
    RunCommand(EveryFailureIn(QStringLiteral("updating custom field data")), [this] {
        CheckWrite(raConfig, wkEdit);
        outerWindows_.editCustomFields(QStringLiteral("PLAYRAW"), this);
    });
}

void TIDControlForm::helpRequested()
{
    ShowHelpTopic(this, 0, HelpPage(Pages->currentIndex()));
}

// Refreshes what a tab shows when it is entered: 5 reloads the logos, 6 checks the program paths
// and 9 looks at the season lock again. In next-number mode only tab 3 is in view, so there is
// nothing to do.
void TIDControlForm::tabEntered(int index)
{
    if (mode_ == Mode::NextNumbers)
        return;
    if (index == 5 && idctrl_.isOpen())
        showLogos();
    if (index == 6)
        CheckStatsProductPaths();
    if (index == 9)
        CheckSeasonsLocked();
}

// Fills a set of paths from the row and the workstation setting, lets the namespace function of
// the same name check and adjust it, and passes on what differs from the copy taken before. The
// setting is written straight away, while the columns wait in the row. The version buttons come
// last, because the check may have changed HOOPEXP2, from which they are set.
void TIDControlForm::CheckStatsProductPaths()
{
    const auto text = [this](const char *column) {
        const QVariant v = idctrl_.value(QString::fromLatin1(column));
        return v.isNull() ? QString() : v.toString();
    };
    TStatsProductPaths paths{text("HOOPEXE"),
                             ReadSetting(CourtwiseExe, QString(), QStringLiteral("S"), true, ProductKey).toString(),
                             text("HOOPEXP1"), text("HOOPEXP2"), text("PENNANTHOOPFOLDER")};
    const TStatsProductPaths before = paths;
    // The qualifier is needed: inside the class the plain name finds this method, not the function
    // that takes the paths.
    pennant::CheckStatsProductPaths(paths, programFolder, programFilesFolder);
    if (paths.Setting != before.Setting) {
        WriteSetting(CourtwiseExe, paths.Setting, QStringLiteral("S"), true, ProductKey);
        HoopExeEdit->setText(paths.Setting);
    }
    // What the check found goes into the edited row and is saved with OK.
    const auto put = [this](const char *column, const QString &now, const QString &was) {
        // An unchanged path is not written again, and a path that the check emptied is stored as
        // null, not as an empty string.
        if (now != was)
            idctrl_.setValue(QString::fromLatin1(column), now.isEmpty() ? QVariant() : QVariant(now));
    };
    put("HOOPEXP1", paths.TeamExporter, before.TeamExporter);
    put("HOOPEXP2", paths.MatchExporter, before.MatchExporter);
    put("PENNANTHOOPFOLDER", paths.ExportFolder, before.ExportFolder);
    showVersion();
}

// Sets the radio buttons from the match exporter's path; a version that is neither name leaves
// both clear. An exclusive group does not let its checked button be cleared, so exclusivity is
// switched off for the change and on again for the user's clicks.
void TIDControlForm::showVersion()
{
    const QString version = StatsProductVersionOf(idctrl_.value(QStringLiteral("HOOPEXP2")).toString());
    auto *group = Australian->group();
    group->setExclusive(false);
    Australian->setChecked(version == QLatin1String("Australian"));
    International->setChecked(version == QLatin1String("International"));
    group->setExclusive(true);
}

void TIDControlForm::ChooseProgramFile()
{
    const QString current = idctrl_.value(QStringLiteral("HOOPEXE")).toString();
    const QString start = !current.isEmpty() ? QFileInfo(current).absolutePath()
                                             : StatsProductProgramFilesFolder(programFilesFolder);
    const QString file = ui::dialogs().openFileName(QStringLiteral("Courtwise Program"), start,
                                                    QStringLiteral("Courtwise|hoopgame*.exe"));
    if (file.isEmpty())
        return;
    // The column is saved with OK, but the setting is written now and stays even if the form is
    // cancelled.
    idctrl_.setValue(QStringLiteral("HOOPEXE"), file);
    HoopExeEdit->setText(file);
    WriteSetting(CourtwiseExe, file, QStringLiteral("S"), true, ProductKey);
}

void TIDControlForm::ChooseTeamExporter()
{
    const QString file = ui::dialogs().openFileName(QStringLiteral("Team Exporter to Courtwise"),
                                                    StatsProductProgramFolder(programFolder),
                                                    QStringLiteral("Team exporter|hooproster*.exe"));
    if (!file.isEmpty())
        idctrl_.setValue(QStringLiteral("HOOPEXP1"), file);
}

void TIDControlForm::ChooseMatchExporter()
{
    const QString file = ui::dialogs().openFileName(QStringLiteral("Match Exporter from Courtwise"),
                                                    StatsProductProgramFolder(programFolder),
                                                    QStringLiteral("Match exporter|court*.exe"));
    if (file.isEmpty())
        return;
    idctrl_.setValue(QStringLiteral("HOOPEXP2"), file);
    // Lower case lets COURTDUMP.EXE match as well. The group is exclusive, so the button that gets
    // true clears the other; setting the checked one to false has no effect by itself.
    const bool international = file.toLower().contains(QLatin1String("courtdump"));
    International->setChecked(international);
    Australian->setChecked(!international);
}

void TIDControlForm::ChooseExportFolder()
{
    const QString folder = ui::dialogs().chooseFolder(QStringLiteral("Pennantry Courtwise Export Folder"),
                                                      idctrl_.value(QStringLiteral("PENNANTHOOPFOLDER")).toString());
    if (!folder.isEmpty())
        idctrl_.setValue(QStringLiteral("PENNANTHOOPFOLDER"), folder);
}

void TIDControlForm::VersionChosen(const QString &version)
{
    // International stands for courtdump.exe and the other choice for courttally4.exe, both looked
    // for in the program folder. Only a file that exists goes into the row; otherwise HOOPEXP2
    // keeps its path.
    const QString file = QDir(StatsProductProgramFolder(programFolder))
                             .filePath(version == QLatin1String("International") ? QStringLiteral("courtdump.exe")
                                                                                  : QStringLiteral("courttally4.exe"));
    if (QFileInfo(file).isFile())
        idctrl_.setValue(QStringLiteral("HOOPEXP2"), file);
}

// Locks both season boxes when there is a synchronisation code. It only ever disables: an empty
// code, or one that could not be read, leaves the boxes as they are, so a later failed read does
// not open a lock already set.
void TIDControlForm::CheckSeasonsLocked()
{
    QString code;
    try {
        code = FirstSyncCode(conn_);
    } catch (const std::exception &e) {
        qWarning("The synchronisation code could not be read: %s", e.what());
    }
    if (code.isEmpty())
        return;
    for (const char *column : {"CURRENT_SEASON_ID", "NEW_REG_SEASON_ID"})
        if (QWidget *box = editor(QString::fromLatin1(column)))
            box->setEnabled(false);
}

// Submits the bindings one after another and returns the first problem as text; an empty string
// means that all went through. Bindings ahead of the failing one have been submitted by then, and
// those behind it have not.
QString TIDControlForm::validate()
{
    for (const auto &b : bindings_)
        if (const QString problem = b->submit(); !problem.isEmpty())
            return problem;
    return {};
}

void TIDControlForm::beforePost()
{
    // These boxes belong to no binding, so submit() does not see them and their state is turned
    // into text here.
    if (mode_ == Mode::Preferences) {
        std::array<bool, 5> options{};
        for (int i = 0; i < 5; ++i)
            options[size_t(i)] = PostCodeBoxes[size_t(i)]->isChecked();
        idctrl_.setValue(QStringLiteral("POSTCODEOPTIONS"), PostCodeOptionsText(options));
    }
}

void TIDControlForm::store()
{
    // The competition uploader's sport and the row in one transaction.
    SetCompetitionUploaderSport(idctrl_.transaction(), idctrl_.value(QStringLiteral("DEFAULT_SPORT")));
    // The uploader's sport has to be written before this call, since after the commit its change
    // would be left out of the save.
    PostAllAndCommit(idctrl_.transaction(), {&idctrl_});
}

void TIDControlForm::saveFailed()
{
    // The failed save stays open with what was typed.
    try {
        // A failed save can have ended the transaction, so one is started if needed before the row
        // is read.
        idctrl_.transaction().ensureStarted();
        // In Browse state the row has left edit and is read again with the typed values; in
        // another state it is left as it is.
        if (idctrl_.state() == db::DataSetState::Browse)
            ReadAgainKeepingValues(idctrl_);
    } catch (const std::exception &e) {
        qWarning("The settings row could not be edited again: %s", e.what());
    }
}

// Brings memory into line with the saved row. The row is read again first, so the comparison and
// the copies use the stored values.
void TIDControlForm::afterSave()
{
    RefreshDataSet(idctrl_, false);
    TGlobalState &g = Globals();
    // Only a changed sport runs this block. Both globals are set before the reports and the
    // callback, so code called from there already finds the new sport.
    if (idctrl_.value(QStringLiteral("DEFAULT_SPORT")) != shownDefaultSport_) {
        g.DefaultSport = idctrl_.value(QStringLiteral("DEFAULT_SPORT")).toInt();
        g.DefaultSportKind = SportKind(g.DefaultSport);
        try {
            // The settings are saved by now, so a failure here is logged and the remaining steps
            // still run.
            SetDefaultSportReports();
        } catch (const std::exception &e) {
            qWarning("The default sport's reports were not set: %s", e.what());
        }
        if (onDefaultSportChanged)
            onDefaultSportChanged();
    }
    LoadIdctrlCopies(conn_, g.Idctrl);
    WriteSetting(QStringLiteral("Show Hints"), ShowHints->isChecked() ? 1 : 0, QStringLiteral("I"), true, ProductKey);
    LoadLogoAspectRatios(conn_);
}

} // namespace pennant
