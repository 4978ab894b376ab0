/*
 * Builds the launcher window of an open database: a side panel with logo, date and four fixed
 * buttons, and tabs of command buttons made from one table. Each click passes its caption to
 * clickButton, which handles a few captions itself and runs the others as main commands, looked up
 * in the current tab. Every showing applies the words again, fits the tab captions, restores the
 * last tab and reloads the logo. Closing asks the user first, then CloseDatabaseNow sets closing_
 * and emits databaseClosed; closing_ keeps that path from running twice.
 */
#include "app/NavCentreForm.h"
#include "core/Pictures.h"

#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "shell/forms/FormSetup.h"
#include "core/MaindataModule.h"
#include "core/Terminology.h"
#include "core/Rights.h"
#include "maintenance/SchemaMaintenance.h"
#include "core/ShellHelpers.h"
#include "app/MainCommands.h"
#include "app/MainForm.h"

#include <platform/db/Transaction.h>

#include <platform/settings/SettingsStore.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/dialogs/Hooks.h>

#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pennant {

const QString NavSupportAddress = QStringLiteral("support@kestrelby.com");
// Opened both by the Help button and by the second link of the credit line.
const QString NavHelpAddress = QStringLiteral("https://help.kestrelby.com/pennantry/navigation-centre/");

int &DisplayLogoMode()
{
    // A reference is returned, so an assignment through this function changes the global state
    // itself; FormActivate reads it to choose the logo.
    return Globals().DisplayLogoMode;
}

namespace {
// A tab bar whose tabs are as high as their captions: a caption broken onto
// two lines gets the height of two (a plain tab bar sizes every tab for one
// line and cuts the second off).
class CaptionLinesTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        // The base class has already allowed for one line, so one line spacing is added per line
        // break: "Daily\nAdmin" has one break and grows by one line.
        size.rheight() += int(tabText(index).count(QLatin1Char('\n'))) * fontMetrics().lineSpacing();
        return size;
    }
};

class NavTabWidget : public QTabWidget {
public:
    // setTabBar is protected in QTabWidget, which is why a subclass is needed. Qt requires the
    // call before the first tab is added, so it stands in the constructor.
    explicit NavTabWidget(QWidget *parent) : QTabWidget(parent) { setTabBar(new CaptionLinesTabBar(this)); }
};

struct NavButton {
    // The caption is also the key: it becomes the object name and is what clickButton compares, so
    // it must be unique within its tab. "Teams" may stand in two tabs because only the current one
    // is searched.
    const char *caption;
    std::optional<MainCommand> command; // none: handled by the form
};
struct NavTab {
    const char *name;
    const char *caption;
    std::vector<NavButton> buttons;
};

// The order of the entries is the tab index. clickButton uses that index to find the clicked
// button's tab, and the setting "LastTab" stores it, so moving an entry changes which tab a stored
// number opens.
const std::vector<NavTab> &navTabs()
{
    // Built at the first call and kept for the whole run, so references into the table stay valid.
    static const std::vector<NavTab> tabs = {
        {"TabConfig", "Configuration",
         {{"Preferences", MainCommand::Preferences1Click}, {"Workstation Configuration", MainCommand::WorkstationConfiguration1Click},
          {"Uploader Configuration", MainCommand::btnKestrelbySetupClick}, {"Reports Maintenance", MainCommand::Reports1Click},
          {"Security Levels", MainCommand::SecurityLevelAdministration1Click}, {"User Administration", MainCommand::UserAdministration1Click}}},
        {"TabMembership", "Membership",
         {{"Clubs", MainCommand::Clubs1Click}, {"Teams", MainCommand::Teams1Click}, {"Members", MainCommand::MemberAdminClick},
          {"Email Centre", MainCommand::EmailMembersGroups1Click}, {"Tribunal", MainCommand::PlayerTribunalAdministration1Click},
          {"Clearances", MainCommand::OutwardClearances1Click}}},
        {"TabCompetitions", "Competitions",
         {{"Competition Details", MainCommand::Details1Click}, {"Teams", MainCommand::Teams1Click}, {"Regrading", MainCommand::Regrading1Click},
          {"Fixture Generation", MainCommand::GenerateFixture1Click}, {"Edit Fixture", MainCommand::EditaRound1Click},
          {"Fixture Grid", MainCommand::FixtureGrid1Click}, {"Generate Finals Fixtures", MainCommand::Finals1Click},
          {"Edit Finals Fixtures", MainCommand::EditFixture1Click}, {"Clash Resolution", MainCommand::ClashResolution1Click},
          {"Venues", MainCommand::VenueAdministrationClick}, {"Custom Fixtures", MainCommand::CustomFixtures1Click},
          {"Match Types", MainCommand::EditFinalsTypes1Click}}},
        {"TabDailyAdmin", "Daily Admin",
         {{"Match Official Pay", MainCommand::UmpirePaymentsClick}, {"Ladder Design", MainCommand::LadderDesignClick},
          {"Full Match Entry", MainCommand::FullMatchEntry1Click}, {"Ladders", MainCommand::ViewLadder1Click}, {"Statistics", {}},
          {"Quick Entry by Date", MainCommand::QuickEntrybyDate1Click}, {"Match Official Allocation", MainCommand::UmpireAllocation1Click},
          {"Voting", {}}, {"Finals Match Results", MainCommand::MatchResults1Click},
          {"Match Official Maintenance", MainCommand::MemberAdminClick}}},
        {"TabSeasonRollover", "Season Rollover",
         {{"Archive Competitions", MainCommand::Archive1Click}, {"Unarchive Competitions", MainCommand::UnarchiveCompetitions1Click}}},
    };
    return tabs;
}

// Changes only the text shown; the click handlers and object names keep the caption without line
// breaks.
QString buttonText(const QString &caption)
{
    if (caption == QLatin1String("Match Types") || caption == QLatin1String("Ladder Design"))
        return caption;
    if (caption == QLatin1String("Match Official Pay"))
        return QStringLiteral("Match Official\nPay");
    if (caption == QLatin1String("Quick Entry by Date"))
        return QStringLiteral("Quick Entry\nby Date");
    // Every other caption breaks at each space, so "Generate Finals Fixtures" takes three lines
    // and "Clubs" stays on one.
    return QString(caption).replace(QLatin1Char(' '), QLatin1Char('\n'));
}
} // namespace

TNavCentreForm::TNavCentreForm(QWidget *parent) : ui::FormWidget(parent)
{
    setObjectName(QStringLiteral("NavCentreForm"));
    setRemembersPosition(false); // placed in the work area by the main window
    setWindowTitle(QStringLiteral("Navigation Centre"));
    setFixedSize(710, 431);
    auto *outer = new QHBoxLayout(this);
    auto *sidePanel = new QWidget(this);
    sidePanel->setFixedWidth(170);
    auto *side = new QVBoxLayout(sidePanel);
    side->setContentsMargins(0, 0, 0, 0);
    auto *logo = new QLabel(QStringLiteral("Pennantry\nVantory"), this);
    logo->setObjectName(QStringLiteral("NavTopLogoImage"));
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt; color: #1d4f91;"));
    side->addWidget(logo);
    // The association's logo sits in its own box (PlaceLogo).
    auto *logoBox = new QWidget(sidePanel);
    logoBox->setFixedSize(170, 130);
    LogoFrame = new QFrame(logoBox);
    LogoFrame->setObjectName(QStringLiteral("LogoFrame"));
    LogoFrame->setFrameShape(QFrame::Box);
    LogoFrame->hide();
    AssociationLogo = new QLabel(logoBox);
    AssociationLogo->setObjectName(QStringLiteral("AssociationLogo"));
    AssociationLogo->hide();
    side->addWidget(logoBox);
    // Created with the form as parent, but adding it to the layout moves it into the side panel,
    // as happens to the logo text and the buttons.
    lblPnlHeader2 = new QLabel(this);
    lblPnlHeader2->setAlignment(Qt::AlignCenter);
    side->addWidget(lblPnlHeader2);
    side->addStretch();
    const char *sideButtons[] = {"Reports", "Upload to Web", "Help", "Exit"};
    for (const char *caption : sideButtons) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setMinimumHeight(32);
        // The lambda takes its own copy of the caption, since it runs long after this loop has
        // ended.
        const QString c = QString::fromUtf8(caption);
        connect(b, &QPushButton::clicked, this, [this, c] { clickButton(c); });
        side->addWidget(b);
    }
    outer->addWidget(sidePanel);
    cxPCNavCentre = new NavTabWidget(this);
    // Every tab shows its whole caption: none is shortened, and a caption of
    // two words takes two lines when the tabs would not fit side by side.
    cxPCNavCentre->setElideMode(Qt::ElideNone);
    cxPCNavCentre->setUsesScrollButtons(false);
    for (const NavTab &tab : navTabs()) {
        // Needs no parent here: addTab gives the page to the tab widget, which then owns it and
        // its buttons.
        auto *page = new QWidget;
        page->setObjectName(QString::fromUtf8(tab.name));
        auto *grid = new QGridLayout(page);
        int i = 0;
        for (const NavButton &nb : tab.buttons) {
            auto *b = new QPushButton(buttonText(QString::fromUtf8(nb.caption)), page);
            b->setObjectName(QString::fromUtf8(nb.caption));
            b->setMinimumSize(110, 70);
            const QString c = QString::fromUtf8(nb.caption);
            connect(b, &QPushButton::clicked, this, [this, c] { clickButton(c); });
            // Four buttons to a row: the sixth button has i = 5 and goes to row 1, column 1.
            grid->addWidget(b, i / 4, i % 4);
            ++i;
        }
        // The row after the last one holds no buttons and takes all the spare height, so the
        // buttons stay together at the top of the page.
        grid->setRowStretch(grid->rowCount(), 1);
        cxPCNavCentre->addTab(page, QString::fromUtf8(tab.caption));
    }
    auto *right = new QVBoxLayout;
    right->addWidget(cxPCNavCentre);
    // The credit line with its two links follows the tab shown.
    auto *credit = new QLabel(QStringLiteral("<a href=\"mailto:%1\">%1</a> &nbsp; <a href=\"%2\">%2</a>")
                                  .arg(NavSupportAddress, NavHelpAddress));
    credit->setObjectName(QStringLiteral("CreditLine"));
    credit->setTextFormat(Qt::RichText);
    // The label does not open links by itself but emits linkActivated, so a link that fails to
    // open is handled by RunCommand.
    connect(credit, &QLabel::linkActivated, this,
            [](const QString &link) { (void)RunCommand([&] { ShellOpenFile(link); }); });
    // Must be set before tabChanging runs, which does nothing without it. The label has no parent
    // until that call puts it on a page.
    credit_ = credit;
    connect(cxPCNavCentre, &QTabWidget::currentChanged, this, &TNavCentreForm::tabChanging);
    tabChanging(0);
    outer->addLayout(right, 1);
}

// The width the tab bar may use before its captions must be broken.
int TNavCentreForm::tabAreaWidth() const
{
    // The form's width less the side panel and the margins of the layout.
    const QMargins m = layout() ? layout()->contentsMargins() : QMargins();
    // A layout can report a negative spacing when none is set; that counts as 0.
    const int spacing = layout() ? qMax(0, layout()->spacing()) : 0;
    // 170 is the side panel's fixed width from the constructor, and the two must change together.
    // With margins of 9 and a spacing of 6, the 710 pixel form leaves 710 - 170 - 18 - 6 = 516.
    return width() - 170 - m.left() - m.right() - spacing;
}

void TNavCentreForm::fitTabCaptions()
{
    // Through the tab widget, so that its pages move down when the tabs grow.
    const auto lines = [this](QChar from, QChar to) {
        for (int i = 0; i < cxPCNavCentre->count(); ++i)
            cxPCNavCentre->setTabText(i, cxPCNavCentre->tabText(i).replace(from, to));
    };
    // Captions broken at an earlier showing are joined first, so the width is measured on single
    // lines and they can return to one line when they fit again.
    lines(QLatin1Char('\n'), QLatin1Char(' '));
    // All the tabs are broken together or none is; a caption of one word has no space and stays as
    // it is.
    if (cxPCNavCentre->tabBar()->sizeHint().width() > tabAreaWidth())
        lines(QLatin1Char(' '), QLatin1Char('\n'));
}

// Moves the one credit label to the page at this index; an index without a page leaves it where it
// was.
void TNavCentreForm::tabChanging(int index)
{
    QWidget *page = cxPCNavCentre->widget(index);
    if (!page || !credit_)
        return;
    // setParent hides a widget, so the show() below is needed at every move.
    credit_->setParent(page);
    credit_->adjustSize();
    // The label starts 48 pixels above the foot of the page: at a height of 300 it stands at 252.
    // A page lower than 48 pixels puts it at 0.
    credit_->move(8, std::max(0, page->height() - 48));
    credit_->show();
}

// Shows the picture with a frame around it; a null picture clears and hides both, so no logo of an
// earlier database remains.
void TNavCentreForm::PlaceLogo(const QPixmap &picture)
{
    const QRect box(24, 90, 150, 120);
    if (picture.isNull()) {
        AssociationLogo->clear();
        AssociationLogo->hide();
        LogoFrame->hide();
        return;
    }
    const QRect placed = FitImageInBox(picture.size(), box, QStringLiteral("Centre"), box);
    // Scaled to exactly the size of the placed rectangle, which is also the label's size below.
    const QPixmap fitted = picture.scaled(placed.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The box is drawn in the side panel's logo area.
    const QPoint origin(-box.left() + 10, -box.top() + 5);
    // The origin turns box coordinates into those of the 170 by 130 logo area: the corner (24, 90)
    // becomes (10, 5), which leaves 10 pixels at each side and 5 above and below the 150 by 120
    // box.
    AssociationLogo->setPixmap(fitted);
    AssociationLogo->setGeometry(placed.translated(origin));
    // One pixel larger than the picture on each side, so that the frame's line runs around it.
    LogoFrame->setGeometry(placed.adjusted(-1, -1, 1, 1).translated(origin));
    AssociationLogo->show();
    LogoFrame->show();
}

// Reloads the association's logo from the database. Called at every showing and after the
// Preferences command.
void TNavCentreForm::FormActivate()
{
    TMaindataModule *module = nullptr;
    try {
        // A data module that cannot be had is no error here: the window keeps the logo area as it
        // is.
        module = &MaindataModule();
    } catch (const std::exception &) {
        return;
    }
    if (!module->MainFIBDatabase.isConnected())
        return;
    // Mode 1 takes logo slot 1; every other value takes slot 2.
    const QImage logo = LoadPictureFromBlob(module->MainFIBDatabase, LogoSlot(DisplayLogoMode() == 1 ? 1 : 2));
    PlaceLogo(logo.isNull() ? QPixmap() : QPixmap::fromImage(logo));
}

int TNavCentreForm::LoadLastNavTab()
{
    try {
        // Any failure to read or convert the setting gives the first tab, so a bad setting cannot
        // stop the window from showing. The range is checked by the caller.
        return ReadSetting(QStringLiteral("LastTab"), 0, QStringLiteral("I"), true, ProductKey).toInt();
    } catch (...) {
        return 0;
    }
}

void TNavCentreForm::SaveLastNavTab(int index)
{
    WriteSetting(QStringLiteral("LastTab"), index, QStringLiteral("I"), true, ProductKey);
}

void TNavCentreForm::showEvent(QShowEvent *event)
{
    // Must come before fitTabCaptions, which measures the captions as they are shown.
    SetupForm(this); // again at every showing: another database may bring other words
    fitTabCaptions(); // the words and the font of the look may differ
    setWindowTitle(ui::applyTerminology(Globals().TestMode ? QStringLiteral("Navigation Centre (Test Mode)")
                                                           : QStringLiteral("Navigation Centre")));
    lblPnlHeader2->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    const int tab = LoadLastNavTab();
    // A stored number outside the tabs falls back to the first: with five tabs, 7 and -1 both give
    // 0.
    cxPCNavCentre->setCurrentIndex(tab >= 0 && tab < cxPCNavCentre->count() ? tab : 0);
    // The pages have their size now: the credit line goes to the foot of the
    // one shown (a tab already current sends no change).
    tabChanging(cxPCNavCentre->currentIndex());
    ui::FormWidget::showEvent(event);
    FormActivate();
}

void TNavCentreForm::StatisticsClick()
{
    // The right is checked before the list is offered, so a user without it is refused at once
    // instead of after choosing.
    if (!MayWrite(raPlayerStats)) {
        MainCommands().Run(MainCommand::CompetitionStatistics1Click); // shows the refusal
        return;
    }
    const int i = ui::dialogs().chooseFromList(
        QStringLiteral("Select the type of statistics"), QStringLiteral("Please select an option"),
        {QStringLiteral("Competition Statistics"), QStringLiteral("Career Statistics"), QStringLiteral("Round Statistics"),
         QStringLiteral("Team Season Statistics")},
        0);
    // In the order of the list above: the second choice, index 1, runs
    // AggregateCareerStatistics1Click. The two must be changed together.
    const MainCommand commands[] = {MainCommand::CompetitionStatistics1Click, MainCommand::AggregateCareerStatistics1Click,
                                    MainCommand::RoundStatistics1Click, MainCommand::TeamStatistics1Click};
    // A cancelled list gives an index outside the range, and nothing runs.
    if (i >= 0 && i < 4)
        MainCommands().Run(commands[i]);
}

void TNavCentreForm::VotingClick()
{
    if (!MayWrite(raVoting)) {
        MainCommands().Run(MainCommand::Voting1Click); // shows the refusal
        return;
    }
    const int what = ui::dialogs().chooseFromList(QStringLiteral("Voting Menu"), QStringLiteral("Select Voting Option"),
                                                  {QStringLiteral("Enter Votes"), QStringLiteral("View Vote Tallies")}, 0);
    // Leaving either list ends the whole action without running a command.
    if (what < 0)
        return;
    const int kind = ui::dialogs().chooseFromList(QStringLiteral("Voting Type Selection"),
                                                  QStringLiteral("Select Voting type"),
                                                  {QStringLiteral("Normal Voting"), QStringLiteral("Sponsor Voting")}, 0);
    if (kind < 0)
        return;
    // The row is the type of voting and the column the action: kind 1 with what 0 runs
    // EnterSponsorVotes1Click.
    const MainCommand commands[2][2] = {{MainCommand::Voting1Click, MainCommand::Viewtally1Click},
                                        {MainCommand::EnterSponsorVotes1Click, MainCommand::ViewSponsorVoteTally1Click}};
    MainCommands().Run(commands[kind][what]);
}

// Carries out the button with this caption. Statistics, Voting and Help return true even when the
// user backs out or the page fails to open; the others pass on the result of their command or of
// the closing. An unknown caption gives false.
bool TNavCentreForm::clickButton(const QString &caption)
{
    // Statistics and Voting have no command in the table, so they must be caught before the search
    // below, where they would only give false.
    if (caption == QLatin1String("Statistics")) {
        StatisticsClick();
        return true;
    }
    if (caption == QLatin1String("Voting")) {
        VotingClick();
        return true;
    }
    if (caption == QLatin1String("Reports"))
        return MainCommands().Run(MainCommand::btnReportCentreClick);
    if (caption == QLatin1String("Upload to Web"))
        return MainCommands().Run(MainCommand::UploadtoKestrelby1Click);
    if (caption == QLatin1String("Help")) {
        (void)RunCommand([] { ShellOpenFile(NavHelpAddress); });
        return true;
    }
    if (caption == QLatin1String("Exit")) {
        // Saved before the closing questions, so the tab is remembered even when the user then
        // cancels.
        SaveLastNavTab(cxPCNavCentre->currentIndex());
        return CloseDatabase(true);
    }
    // A command may stand in two tabs under different captions: "Members" and "Match Official
    // Maintenance" both run MemberAdminClick, and the caption decides MatchOfficialMode before the
    // command creates the window.
    const NavTab &tab = navTabs()[size_t(cxPCNavCentre->currentIndex())];
    for (const NavButton &nb : tab.buttons)
        if (caption == QLatin1String(nb.caption)) {
            // The member list opens as the list of members or of match officials.
            if (nb.command == MainCommand::MemberAdminClick)
                if (auto *main = qobject_cast<TPennantryMainForm *>(window()))
                    main->MatchOfficialMode = caption == QLatin1String("Match Official Maintenance");
            if (caption == QLatin1String("Preferences")) {
                // The result is kept so that the logo is reloaded whether or not the command ran.
                const bool ran = nb.command && MainCommands().Run(*nb.command);
                FormActivate(); // the logo may have changed
                return ran;
            }
            return nb.command && MainCommands().Run(*nb.command);
        }
    return false;
}

// Asks the user and closes the database; false means the user kept it open.
bool TNavCentreForm::CloseDatabase(bool fromExitButton)
{
    // Already closing: the answer is yes, without asking again.
    if (closing_)
        return true;
    // Only the value 1 brings the upload question. Cancel stops the closing, Yes runs the upload
    // first, and both Yes and No go on to the confirmation below.
    if (ReadSetting(QStringLiteral("Upload Prompt"), 0, QStringLiteral("I"), true, ProductKey).toInt() == 1) {
        const ui::Button b = ui::dialogs().ask(QStringLiteral("Do you want to update your Kestrelby website now?"),
                                               ui::Button::Yes | ui::Button::No | ui::Button::Cancel,
                                               ui::Icon::Question, ui::Button::NoButton,
                                               QStringLiteral("Upload to Kestrelby?"));
        if (b == ui::Button::Cancel)
            return false;
        if (b == ui::Button::Yes)
            MainCommands().Run(MainCommand::UploadtoKestrelby1Click);
    }
    if (!ui::dialogs().confirm(
            QStringLiteral("Close the %1 database now?").arg(Globals().CurrentLocationDescription),
            ui::Icon::Question, QStringLiteral("Exit Database")))
        return false;
    Q_UNUSED(fromExitButton);
    CloseDatabaseNow();
    return true;
}

// Closes without any question, for callers that have asked already or must not ask.
void TNavCentreForm::CloseDatabaseNow()
{
    if (closing_)
        return;
    // Set before the database work and the signal, so a call that comes back here meanwhile
    // returns at once and databaseClosed is not emitted twice.
    closing_ = true;

    // The report names go back to the program's own words, unless another
    // workstation still works with them (an unknown count is not 1).
    if (!TerminologyList().isEmpty() && MaindataModule().MainFIBDatabase.isConnected()) {
        // A count of 0 or 1 puts the names back; 2 or a negative count leaves them alone.
        const int users = maintenance::ActiveUserCount(MaindataModule().MainFIBDatabase);
        if (users >= 0 && users <= 1)
            (void)RunCommand(QStringLiteral("updating report names"), [] {  // a failure is shown; closing goes on
                (void)maintenance::UpdateReportTerminology([](const QString &t) { return RevertTerminology(t); },
                                                           Globals().InterfaceLanguage);
            });
    }

    // Cleared before the signal, so whoever handles databaseClosed already finds the name empty.
    Globals().CommandLine.CommandLineDBName.clear();
    emit databaseClosed();
}

void TNavCentreForm::closeEvent(QCloseEvent *event)
{
    // While closing_ is set the window closes without questions; otherwise a refusal in
    // CloseDatabase ignores the event and the window stays open.
    if (closing_ || CloseDatabase(false))
        ui::FormWidget::closeEvent(event);
    else
        event->ignore();
}

} // namespace pennant
