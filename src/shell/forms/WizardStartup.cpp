/*
 * Leads the user through six pages that edit the settings row, two upload profiles and the
 * workstation's own mail and printer settings. The constructor starts one transaction, opens the
 * three rows in it for editing and binds the page controls to them; finishWizard copies the
 * controls into the rows and commits, and the destructor rolls back what is still open. Logos, the
 * list of shown reports and the global default sport change at once, outside that transaction.
 * Help texts hang on the controls as properties, are picked up by the event filter and reach the
 * help label through a timer.
 */
#include "shell/forms/WizardStartup.h"

#include "core/ErrorBox.h"
#include "core/Pictures.h"
#include "shell/forms/PreviewForm.h"
#include "core/GlobalState.h"
#include "core/DataSetActions.h"
#include "core/SystemConfiguration.h"
#include "core/UploaderSecrets.h"
#include <platform/db/Statements.h>
#include "platform/db/Connection.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/Hooks.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/FieldBindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pennant {

using ui::FieldDef;
using ui::FieldKind;
using ui::Lookup;

// Shown by RefreshHint while hint_ is empty, that is, after a page change until the pointer enters
// a control that has a text.
const QString TWizardStartup::NoHint = QStringLiteral("Move the cursor over a control to get help");

namespace {

const QString GoogleSmtpServer = QStringLiteral("smtp.gmail.com");
// Holds a control's help text; its presence also tells hint() that the event filter is already
// installed.
const char *const HintProperty = "pennantStartupHint";

// Reads one workstation setting. The pages use kind "S" for texts, "I" for whole numbers and "B"
// for yes/no values; finishWizard has to write a setting with the same name and kind as it is read
// here.
QVariant Machine(const char *name, const QVariant &fallback, const char *kind)
{
    return ReadSetting(QString::fromLatin1(name), fallback, QString::fromLatin1(kind), true, ProductKey);
}

void SetMachine(const char *name, const QVariant &value, const char *kind)
{
    WriteSetting(QString::fromLatin1(name), value, QString::fromLatin1(kind), true, ProductKey);
}

} // namespace

// The order of the steps matters: the profiles are created and the passwords read before the rows
// are opened, the rows are opened before controls are bound to them, and the help texts come last
// because they look up controls of finished pages.
TWizardStartup::TWizardStartup(db::Connection &connection, ShellOuterWindows &outerWindows, QWidget *parent)
    : WizardBase(parent), conn_(connection), outerWindows_(outerWindows), tr_(connection), idctrl_(tr_), profile1_(tr_), profile2_(tr_),
      sports_(connection), countries_(connection)
{
    setObjectName(QStringLiteral("WizardStartup"));
    setWindowTitle(QStringLiteral("Welcome to the %1 Startup Wizard").arg(QGuiApplication::applicationDisplayName()));
    setCancelQuestion(QStringLiteral("Any details you have changed will be lost, continue?"));
    setChecksOnBack(true);
    // Held in a replaceable function so that LogoDoubleClick does not depend on the window. A
    // view-only preview reports false, so nothing is stored after it. The editing preview runs
    // with crop mode 2 (none) and is not plain, so OK without a change also gives false and the
    // logo is not written again.
    previewLogo = [this](const QImage &picture, bool viewOnly, QString *outFile) {
        if (viewOnly) {
            ViewImage(picture, this);
            return false;
        }
        return ShowImagePreview(picture, 2, 0, false, outFile, this);
    };
    // The help label is refreshed by polling, so a new text can appear up to half a second after
    // the pointer enters a control.
    HintTimer.setInterval(500);
    connect(&HintTimer, &QTimer::timeout, this, &TWizardStartup::RefreshHint);

    // The standard profiles exist before they are edited (committed at once).
    (void)RunCommand(EveryFailureIn(QStringLiteral("updating competition profile")),
                     [&] { EnsureUploaderProfiles(conn_, ResultsServiceUploadAddress); });
    // The stored passwords of both profiles, read before the rows are opened
    // for editing (a password still in a row moves to the store now).
    QString storedPasswords[2];
    // Profile 1 fills element 0 and profile 2 element 1. Each is read in a command of its own, and
    // an element not read stays empty.
    for (int profileId : {1, 2})
        (void)RunCommand(EveryFailureIn(QStringLiteral("reading the upload password")), [&] {
            storedPasswords[profileId - 1] = ReadUploaderCredentials(conn_, profileId, false).Password;
        });
    // This one row serves three pages (organisation, competition, clearances and reports), so
    // their changes collect in the same edit and are posted together.
    idctrl_.setName(QStringLiteral("FIBIDCtrlQuery"));
    idctrl_.setSelectSql(SettingsRowSelect());
    idctrl_.setUpdateTable(QStringLiteral("IDCTRL"), {QStringLiteral("REGISTRATION_NAME")});
    profile1_.setSelectSql(UploaderProfileSelect(1));
    profile1_.setUpdateTable(QStringLiteral("KBYUPLOADERPROFILES"), {QStringLiteral("PROFILEID")});
    profile2_.setSelectSql(UploaderProfileSelect(2));
    profile2_.setUpdateTable(QStringLiteral("KBYUPLOADERPROFILES"), {QStringLiteral("PROFILEID")});
    sports_.setSelectSql(SportChoicesSelect());
    countries_.setSelectSql(CountryChoicesSelect());
    // Each list is opened in its own try block: a failure is logged, the other list is still
    // opened and the wizard goes on.
    for (db::DataSet *ds : {&sports_, &countries_}) {
        try {
            ds->open();
        } catch (const std::exception &e) {
            qWarning("A lookup of the start-up wizard could not be opened: %s", e.what());
        }
    }
    // The settings row and both profiles work in this transaction, so it starts before they are
    // opened and stays open as long as the user is on the pages. The two lookups were made on the
    // connection and do not need it.
    tr_.start();
    idctrl_.open();
    // Taken before the user can type. finishWizard compares it with the name shown in Preferences
    // to tell whether that name was merely a copy of this one.
    openedName_ = idctrl_.value(QStringLiteral("REAL_REGISTRATION_NAME")).toString().trimmed();
    profile1_.open();
    profile2_.open();
    idctrl_.edit();
    // A profile row can still be absent here, and there is then nothing to put into edit mode;
    // later code that sets profile values tests isEmpty for the same reason.
    if (!profile1_.isEmpty())
        profile1_.edit();
    if (!profile2_.isEmpty())
        profile2_.edit();

    // Creates a panel of controls for some columns of a row. The binding is owned by bindings_,
    // and since the list holds pointers, the address returned stays valid while more are added.
    // Being in that list is also what makes editor() find the fields and finishWizard submit them.
    const auto bound = [this](db::DataSet &ds, QList<FieldDef> fields, QWidget *into) {
        bindings_.push_back(std::make_unique<ui::FieldBindings>(ds, std::move(fields), into));
        return bindings_.back().get();
    };
    const auto pageWidget = [](QWidget *content = nullptr) {
        auto *w = new QWidget;
        auto *v = new QVBoxLayout(w);
        if (content)
            v->addWidget(content);
        return std::make_pair(w, v);
    };

    // 0: organisation.
    auto [organisation, orgLayout] = pageWidget();
    orgLayout->addWidget(bound(idctrl_,
                               {{"REAL_REGISTRATION_NAME", "Organisation Name"},
                                {"DEFAULT_SPORT", "Default Sport", FieldKind::Lookup,
                                 Lookup::fromDataSet(sports_, QStringLiteral("ID"), QStringLiteral("SPORTNAME"))},
                                {"ASSOCIATIONEMAIL", "Organisation Email Address"},
                                {"CCEMAIL", "CC Email Address on all Association Email", FieldKind::Check}},
                               organisation)
                             ->panel());
    addPage({QStringLiteral("Organisation Details"), organisation, {}, [this] { return checkOrganisation(); }});
    // activated is emitted for a choice by the user, not when the row's value is loaded, so
    // opening the wizard does not trigger DefaultSportChosen. An entry without a value is skipped,
    // because a null would be converted to sport 0.
    if (auto *sport = qobject_cast<QComboBox *>(editor(QStringLiteral("DEFAULT_SPORT"))))
        connect(sport, QOverload<int>::of(&QComboBox::activated), this, [this, sport](int) {
            if (sport->currentData().isValid() && !sport->currentData().isNull())
                DefaultSportChosen(sport->currentData().toInt());
        });

    // 1: logos, each stored at once (they stay after Cancel).
    auto [logos, logoLayout] = pageWidget();
    for (int which : {1, 2}) {
        logoLayout->addWidget(new QLabel(which == 1 ? QStringLiteral("Logo 1 (Appears on Nav Centre and top left of reports)")
                                                    : QStringLiteral("Logo 2 (Appears on top right of most reports)")));
        auto *image = new QLabel(logos);
        image->setObjectName(QStringLiteral("Logo%1Image").arg(which));
        image->setFixedSize(160, 120);
        image->setFrameShape(QFrame::Box);
        (which == 1 ? Logo1Image : Logo2Image) = image;
        auto *choose = new QPushButton(QStringLiteral("..."), logos);
        choose->setToolTip(QStringLiteral("Choose the logo's picture"));
        auto *clear = new QPushButton(QStringLiteral("Clear"), logos);
        const TGlobalState &g = Globals();
        // A logo supplied by the client configuration hides its two buttons. The test is made per
        // logo: a configuration that supplies only logo 1 leaves the buttons of logo 2 visible.
        const bool fixed =
            !g.ClientConfigPath.isEmpty() && !(which == 1 ? g.ClientLogo.Logo1 : g.ClientLogo.Logo2).isEmpty();
        choose->setVisible(!fixed);
        clear->setVisible(!fixed);
        connect(choose, &QPushButton::clicked, this, [this, which] {
            // Turning down the preview leads back to the file dialog for another choice;
            // cancelling the file dialog ends the loop and leaves the logo as it was.
            for (;;) {
                const QString file = ui::dialogs().openFileName(QStringLiteral("Select an Image"), {},
                                                                QStringLiteral("Jpeg Files(*.jpg)|*.jpg"));
                if (file.isEmpty())
                    return;
                QString edited;
                if (PreviewImageFile(file, this, &edited)) {
                    // The stored picture is the one accepted in the preview, loaded from the file
                    // named by edited, not the file first chosen.
                    SetLogo(which, QImage(edited));
                    return;
                }
            }
        });
        // Removal takes the same path as a new picture, with a null image in its place.
        connect(clear, &QPushButton::clicked, this, [this, which] {
            if (ui::dialogs().confirm(QStringLiteral("Are you sure you wish to remove this picture?")))
                SetLogo(which, QImage());
        });
        auto *row = new QHBoxLayout;
        row->addWidget(image);
        row->addWidget(choose);
        row->addWidget(clear);
        row->addStretch();
        logoLayout->addLayout(row);
        // Needed for the double click. hint() below installs the same filter once more, which Qt
        // treats as moving it and not as adding a second one, so an event is still handled once.
        image->installEventFilter(this);
        hint(image, QStringLiteral("Logos\n\nDouble Click the images to preview\n\nClick the buttons above to change "
                                   "image"));
    }
    addPage({QStringLiteral("Organisation Logos"), logos});

    // 2: upload accounts.
    auto [uploads, upLayout] = pageWidget();
    // Builds the controls of one upload account and hands them back through the reference
    // parameters, which are the window's members. The tick and the user name are two bindings of
    // the same row, because the user name sits inside the group that is disabled while the tick is
    // off, and the tick has to stay outside it.
    const auto account = [&](db::DataSet &profile, const QString &box, const QString &group, QCheckBox *&tick,
                             QGroupBox *&details, QLineEdit *&user, QLineEdit *&password) {
        ui::FieldBindings *b = bound(profile, {{"ISACTIVE", box.toUtf8().constData(), FieldKind::Check}}, uploads);
        upLayout->addWidget(b->panel());
        tick = qobject_cast<QCheckBox *>(b->editor(QStringLiteral("ISACTIVE")));
        details = new QGroupBox(group, uploads);
        auto *dl = new QVBoxLayout(details);
        ui::FieldBindings *d = bound(profile, {{"KBYUSERNAME", "Username"}}, details);
        dl->addWidget(d->panel());
        user = qobject_cast<QLineEdit *>(d->editor(QStringLiteral("KBYUSERNAME")));
        // The password is kept in the workstation's secret store, never in
        // the profile row: its editor is not bound to the column.
        password = new QLineEdit(details);
        password->setEchoMode(QLineEdit::Password);
        // When the panel is laid out as a form, the password becomes its next row and lines up
        // with the user name; with another layout it goes below the panel under a label of its
        // own.
        if (auto *rows = qobject_cast<QFormLayout *>(d->panel()->layout())) {
            rows->addRow(QStringLiteral("Password"), password);
        } else {
            dl->addWidget(new QLabel(QStringLiteral("Password"), details));
            dl->addWidget(password);
        }
        upLayout->addWidget(details);
        // toggled also reports changes made by the program, so the group follows the tick when a
        // value is loaded into it as well as when the user clicks.
        if (tick)
            connect(tick, &QCheckBox::toggled, this, &TWizardStartup::syncUploadGroups);
        hint(tick, QStringLiteral("Upload Data\n\nCompetition data - Fixtures and Results\n\nSynchronise Membership "
                                  "data - Players in Clubs, Match Official Accreditations etc..."));
        hint(details, QStringLiteral("Upload Details\n\nContact Kestrelby to obtain an upload username and password."
                                     "\n\nThe upload email address is the sender address that appears on upload "
                                     "emails."));
    };
    account(profile1_, QStringLiteral("Upload Competition Data?"), QStringLiteral("Competition Upload Details"),
            UploadCompetition, CompetitionDetails, CompetitionUser, CompetitionPassword);
    account(profile2_, QStringLiteral("Synchronise Membership Data?"),
            QStringLiteral("Membership Synchronisation Details"), SyncMembership, MembershipDetails, MembershipUser,
            MembershipPassword);
    CompetitionPassword->setObjectName(QStringLiteral("CompetitionPassword"));
    MembershipPassword->setObjectName(QStringLiteral("MembershipPassword"));
    // The passwords read before the rows were opened are put in here by hand, since no binding
    // fills these editors; finishWizard likewise stores them by hand.
    CompetitionPassword->setText(storedPasswords[0]);
    MembershipPassword->setText(storedPasswords[1]);
    addPage({QStringLiteral("Upload Details"), uploads, {}, [this] { return checkUploads(); }});
    // Sets the starting state: a tick that has not changed since it was connected has emitted
    // nothing, so without this call the group of an unticked account would stay enabled.
    syncUploadGroups();

    // 3: competition.
    auto [competition, compLayout] = pageWidget();
    compLayout->addWidget(bound(idctrl_,
                                {{"ROLLING_RESULTS", "Rolling Results Input", FieldKind::Check},
                                 {"HOME_GROUND_FLAG", "Use Home Venues in Fixture", FieldKind::Check},
                                 {"USEUMPIREPAYMENTS", "Use Match Official Payments", FieldKind::Check},
                                 {"DEFAULTCOUNTRYID", "Default Country", FieldKind::Lookup,
                                  Lookup::fromDataSet(countries_, QStringLiteral("COUNTRYID"),
                                                      QStringLiteral("COUNTRYNAME"))},
                                 {"DEFAULT_STATE", "Default State/Region/County"},
                                 {"NO_CLUB_ALLOWED", "Generic/General Club Active", FieldKind::Check},
                                 {"USETEAMSASUMPIRES", "Use Teams as Match Officials", FieldKind::Check},
                                 {"USECLUBSASUMPIRES", "Use Clubs as Match Officials", FieldKind::Check}},
                                competition)
                              ->panel());
    addPage({QStringLiteral("Competition"), competition});

    // 4: clearances and reports.
    auto [clearances, clLayout] = pageWidget();
    clLayout->addWidget(bound(idctrl_,
                              {{"CATCH_PHRASE", "Report Header Text (Catch Phrase 1)"},
                               {"ARCHIVECLEARANCEAFTER", "Upload Clearances for (days)", FieldKind::Number},
                               {"AUTOARCHIVECLEARANCES", "Archive clearances after this time", FieldKind::Check},
                               {"UPLOADALLCLEARANCES", "Upload All Clearances", FieldKind::Check}},
                              clearances)
                            ->panel());
    addPage({QStringLiteral("Clearances and Reports"), clearances});

    // 5: the workstation.
    auto *station = new QWidget;
    auto *sl = new QVBoxLayout(station);
    Printer = new QComboBox(station);
    Printer->setObjectName(QStringLiteral("Printer"));
    MailClient = new QComboBox(station);
    MailClient->setObjectName(QStringLiteral("MailClient"));
    // The order is part of the stored data: the index is saved as "Last Mail Client", and the code
    // tests for 0 (internal) and 1 (Outlook) by number.
    MailClient->addItems({QStringLiteral("Internal SMTP mail"), QStringLiteral("Outlook Mail")});
    Google = new QCheckBox(QStringLiteral("This is a Google gmail account"), station);
    SmtpServer = new QLineEdit(station);
    SmtpServer->setObjectName(QStringLiteral("SmtpServer"));
    SmtpPort = new QLineEdit(station);
    SmtpPort->setObjectName(QStringLiteral("SmtpPort"));
    EmailAddress = new QLineEdit(station);
    EmailAddress->setObjectName(QStringLiteral("EmailAddress"));
    // The list order is the order on the page from top to bottom. The labels are made without a
    // parent and get the page as parent when the layout takes them.
    for (QWidget *w : std::initializer_list<QWidget *>{new QLabel(QStringLiteral("Default Printer")), Printer,
                                                       new QLabel(QStringLiteral("Default Mail Client")), MailClient,
                                                       Google, new QLabel(QStringLiteral("Outgoing Mail Server (SMTP)")),
                                                       SmtpServer, new QLabel(QStringLiteral("Port")), SmtpPort,
                                                       new QLabel(QStringLiteral("E-Mail Address")), EmailAddress})
        sl->addWidget(w);
    SmtpAuthentication = new QPushButton(QStringLiteral("SMTP Authentication"), station);
    SmtpAuthentication->setObjectName(QStringLiteral("SmtpAuthentication"));
    // Keeps Enter in one of the text fields from pressing this button.
    SmtpAuthentication->setAutoDefault(false);
    sl->addWidget(SmtpAuthentication);
    sl->addStretch();
    connect(SmtpAuthentication, &QPushButton::clicked, this, [this] { outerWindows_.editSmtpAuthentication(this); });
    SmtpServer->setText(Machine("SMTP Server", QString(), "S").toString());
    SmtpPort->setText(Machine("SMTP Server Port", QStringLiteral("25"), "S").toString());
    EmailAddress->setText(Machine("Sender E-Mail Address", QString(), "S").toString());
    // A workstation whose mail was never set up starts on the desktop's mail
    // program, which needs nothing from this page; internal mail keeps its
    // checks whenever it is chosen.
    const int lastClient = Machine("Last Mail Client", -1, "I").toInt();
    // True only if no client was ever saved (-1) and both texts are blank. With -1 and a stored
    // server it is false, and the page starts on internal mail; with a saved 1 it is false too,
    // but the next line selects Outlook for that value anyway.
    mailNeverSetUp_ =
        lastClient < 0 && SmtpServer->text().trimmed().isEmpty() && EmailAddress->text().trimmed().isEmpty();
    MailClient->setCurrentIndex(lastClient == 1 || mailNeverSetUp_ ? 1 : 0);
    Google->setChecked(Machine("GMail", false, "B").toBool());
    // Setting the index from code does not emit activated, so the Google tick, which applies to
    // internal mail, has to be brought into line here by hand.
    Google->setEnabled(MailClient->currentIndex() == 0);
    // Without a mail program the choice of Outlook is taken back: index 1 gives the message, then
    // index 0, and the last line enables Google again because it reads the index after the
    // correction. Resetting the index does not call this handler a second time.
    connect(MailClient, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        if (index == 1 && !mailProgramFound_) {
            ui::dialogs().message(QStringLiteral("Neither Microsoft Outlook nor Outlook Express appear to be installed "
                                                 "on your computer. You need to install one of these in order to use "
                                                 "this feature."),
                                  ui::Icon::Error);
            MailClient->setCurrentIndex(0);
        }
        Google->setEnabled(MailClient->currentIndex() == 0);
    });
    // clicked is emitted for the user's click and not for setChecked, so loading the stored tick
    // above leaves the stored server and port in the fields.
    connect(Google, &QCheckBox::clicked, this, [this](bool on) {
        if (on) {
            SmtpServer->setText(GoogleSmtpServer);
            SmtpPort->setText(QStringLiteral("587"));
            // The reminder is tied to the saved setting: it appears while the account has not yet
            // been saved as a Google one, and not when the user unticks and ticks again on a
            // workstation already set up so.
            if (!Machine("GMail", false, "B").toBool())
                ui::dialogs().message(QStringLiteral("You must select the Authentication button below and enter your "
                                                     "GMail account username and password"),
                                      ui::Icon::Warning);
        } else {
            // The store is not written before the wizard finishes, so it still holds the server
            // that ticking replaced in the field.
            SmtpServer->setText(Machine("SMTP Server", QString(), "S").toString());
            SmtpPort->setText(QStringLiteral("25"));
        }
    });
    addPage({QStringLiteral("Workstation Settings"), station, {}, [this] { return checkMail(); }});

    // The hint line's texts.
    const QString title = QGuiApplication::applicationDisplayName();
    // Gives the text to the editor and to its label, so that pointing at either shows it. The
    // label can be on any page, hence the search through all the bindings.
    const auto both = [this](const QString &field, const QString &text) {
        hint(editor(field), text);
        for (const auto &b : bindings_)
            if (QLabel *l = b->label(field))
                hint(l, text);
    };
    both(QStringLiteral("REAL_REGISTRATION_NAME"), QStringLiteral("Organisation Name\n\nThe name of your organisation"));
    both(QStringLiteral("DEFAULT_SPORT"), QStringLiteral("Default Sport\n\nThe default sport used for new competitions"));
    both(QStringLiteral("ASSOCIATIONEMAIL"), QStringLiteral("Organisation Email Address\n\nThis is the sender address "
                                                            "used for group emails and clearance emails."));
    both(QStringLiteral("ROLLING_RESULTS"),
         QStringLiteral("Rolling Results Input\n\nUse this if all results for a round are entered at the same time. "
                        "Checking this will cause %1 to automatically scroll through the matches in the round until "
                        "all results are entered.")
             .arg(title));
    both(QStringLiteral("HOME_GROUND_FLAG"), QStringLiteral("Use Home Venues in Fixture\n\nUse this if you have "
                                                            "home/away matches played at home team venues."));
    both(QStringLiteral("USEUMPIREPAYMENTS"),
         QStringLiteral("Use Match Official Payments\n\nDo you want %1 to manage your match official payments?\n\n"
                        "Match Official payments can be calculated based on Competition Grade, Match Official Type "
                        "and Accreditation Level.")
             .arg(title));
    // Fields that belong together share one text.
    for (const char *field : {"DEFAULTCOUNTRYID", "DEFAULT_STATE"})
        both(QString::fromLatin1(field), QStringLiteral("Default State and Country\n\nWhen adding new members, these "
                                                        "will be their default state and country."));
    both(QStringLiteral("NO_CLUB_ALLOWED"),
         QStringLiteral("Generic/General Club Active\n\nPlayers belonging to the General Club will be able to belong "
                        "to any team.\n\nCheck this option if the league has no clubs, or if you want particular "
                        "players to be able to play for any team."));
    for (const char *field : {"USETEAMSASUMPIRES", "USECLUBSASUMPIRES"})
        both(QString::fromLatin1(field), QStringLiteral("Match Official\n\nAllows you to assign teams and clubs as "
                                                        "match officials, as well as players."));
    for (const char *field : {"ARCHIVECLEARANCEAFTER", "AUTOARCHIVECLEARANCES", "UPLOADALLCLEARANCES"})
        both(QString::fromLatin1(field),
             QStringLiteral("Upload Details\n\nIf 'Upload All Clearances' is unchecked, only finalised clearances "
                            "(players moving between clubs or leagues) will be uploaded.\n\nIf 'Archive clearances "
                            "after this time' is checked, clearances will be copied to an archive database after this "
                            "time."));
    both(QStringLiteral("CATCH_PHRASE"),
         QStringLiteral("Report Header\n\nThis text will appear at the top  of all reports."));
    hint(Printer, QStringLiteral("Default Printer\n\nThe printer used by this workstation. You can specify different "
                                 "printers for Reports, ID cards and Clearances later in Workstation configuration."));
    hint(SmtpServer, QStringLiteral("Outgoing Mail Server\n\nThe server that your email client uses to send mail(not "
                                    "required for Outlook mail).\n\nCheck your email program for outgoing mail server "
                                    "or contact your ISP."));
    hint(SmtpPort, QStringLiteral("Port\n\nThe port used to talk to your email client.\n\nShould be left at 25 in "
                                  "most cases"));
    hint(EmailAddress, QStringLiteral("Email Address\n\nYour email address which will be the from address used when "
                                      "internal mail is sent\n\nIf Outlook mail is sent, then the reply email will be "
                                      "the one setup in Outlook,not the one entered here"));
    hint(SmtpAuthentication, QStringLiteral("SMTP Authentication\n\nUse only if your ISP's mail server requires you "
                                            "to login to send email"));
    HintTimer.start();
}

// Attaches a help text to a control. A null control is ignored, which lets callers pass the result
// of a lookup directly. A second call for the same control replaces the text without installing
// the filter again.
void TWizardStartup::hint(QWidget *control, const QString &text)
{
    if (!control)
        return;
    if (!control->property(HintProperty).isValid())
        control->installEventFilter(this);
    control->setProperty(HintProperty, text);
}

bool TWizardStartup::eventFilter(QObject *watched, QEvent *event)
{
    // Only entering is watched. A text therefore stays after the pointer has left the control,
    // until it enters another one with a text or the page changes; controls without the property
    // leave hint_ alone.
    if (event->type() == QEvent::Enter) {
        const QVariant text = watched->property(HintProperty);
        if (text.isValid())
            hint_ = text.toString();
    }
    // The double click is consumed here; every other event, including the Enter handled above,
    // goes on to the base class.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == Logo1Image || watched == Logo2Image)) {
        LogoDoubleClick(watched == Logo1Image ? 1 : 2);
        return true;
    }
    return WizardBase::eventFilter(watched, event);
}

// Runs at each timer tick and directly from pageShown. The comparison uses the text after the
// terminology has been applied, because that is what the label holds; the label is touched only
// when the text differs.
void TWizardStartup::RefreshHint()
{
    const QString text = ui::applyTerminology(hint_.isEmpty() ? NoHint : hint_);
    if (lblHelp->text() != text)
        lblHelp->setText(text);
}

// Ends the edit when the window goes, whichever way it was left. The datasets are closed before
// the transaction they run on is rolled back, and a transaction that has already ended is skipped.
// Exceptions stop here, because one leaving a destructor would terminate the program.
TWizardStartup::~TWizardStartup()
{
    try {
        idctrl_.close();
        profile1_.close();
        profile2_.close();
        if (tr_.isActive())
            tr_.rollback();
    } catch (...) {
    }
}

// Finds controls bound to a column, on whichever page they are. The password editors and the
// workstation controls are not bound and are reached through their members.
QWidget *TWizardStartup::editor(const QString &field) const
{
    return ui::EditorOf(bindings_, field);
}

// Disabling a group keeps what was typed in it, and finishWizard stores the passwords whatever the
// ticks say. The null tests allow a call while the second account's controls have not been built
// yet.
void TWizardStartup::syncUploadGroups()
{
    if (CompetitionDetails && UploadCompetition)
        CompetitionDetails->setEnabled(UploadCompetition->isChecked());
    if (MembershipDetails && SyncMembership)
        MembershipDetails->setEnabled(SyncMembership->isChecked());
}

// The profile value waits in the open row for finishWizard, whereas the global default and the
// reports shown for the sport change immediately, the latter in a transaction of its own. The
// settings row is not touched here, since its binding carries the choice.
void TWizardStartup::DefaultSportChosen(int sport)
{
    if (profile1_.isOpen() && !profile1_.isEmpty())
        profile1_.setValue(QStringLiteral("DEFAULT_SPORT"), sport);
    Globals().DefaultSport = sport;
    (void)RunAction(EveryFailureIn(QStringLiteral("updating the default sport")), conn_,
                    [&](db::Transaction &tr) { ShowReportsOfSport(tr, sport); });
}

// Like the other page checks, returns an empty text when the page is in order, or else the message
// for the user, with the focus already on the field concerned.
QString TWizardStartup::checkOrganisation()
{
    auto *name = qobject_cast<QLineEdit *>(editor(QStringLiteral("REAL_REGISTRATION_NAME")));
    if (name && name->text().trimmed().isEmpty()) {
        name->setFocus();
        return QStringLiteral("You must enter an Organisation Name.");
    }
    return {};
}

QString TWizardStartup::checkUploads()
{
    // Trimming serves the test alone: a password of spaces counts as missing, but finishWizard
    // stores the text as it was typed.
    const auto filled = [](QLineEdit *user, QLineEdit *password) {
        return user && password && !user->text().trimmed().isEmpty() && !password->text().trimmed().isEmpty();
    };
    // An account that is not ticked may stay incomplete. The competition account is tested first,
    // so when both lack details its message is the one returned.
    if (UploadCompetition && UploadCompetition->isChecked() && !filled(CompetitionUser, CompetitionPassword)) {
        CompetitionUser->setFocus();
        return QStringLiteral("If you are uploading competition data you will need to enter an upload user name and "
                              "password.");
    }
    if (SyncMembership && SyncMembership->isChecked() && !filled(MembershipUser, MembershipPassword)) {
        MembershipUser->setFocus();
        return QStringLiteral("If you are synchronising membership data you will need to enter a synchronisation "
                              "user name and password.");
    }
    return {};
}

// To be called once it is known whether a mail program is installed. The constructor puts a
// workstation without mail settings on Outlook; if there is no program, that default goes back to
// internal mail. A saved choice of Outlook is kept, because mailNeverSetUp_ is then false.
void TWizardStartup::SetMailProgramFound(bool found)
{
    mailProgramFound_ = found;
    if (!found && mailNeverSetUp_ && MailClient->currentIndex() == 1) {
        MailClient->setCurrentIndex(0);
        Google->setEnabled(true);
    }
}

// For internal mail, a missing address or port holds the user on the page, but a missing server
// does not: it leads to a search, and the check goes on even if that yields nothing. With an
// address and port 25 but no server found, the result is still empty.
QString TWizardStartup::checkMail()
{
    if (MailClient->currentIndex() != 0)
        return {};
    // Internal mail left wholly blank is mail not set up yet: the wizard
    // finishes without asking, and the mail server is entered later in the
    // workstation configuration. Once a server or an address is given, the
    // page's checks hold.
    if (SmtpServer->text().trimmed().isEmpty() && EmailAddress->text().trimmed().isEmpty())
        return {};
    if (SmtpServer->text().trimmed().isEmpty()) {
        const QString title = QGuiApplication::applicationDisplayName();
        ui::dialogs().message(QStringLiteral("You need to specify a SMTP server for internal email. %1 will now "
                                             "attempt to find your SMTP server.")
                                  .arg(title),
                              ui::Icon::Warning);
        // The search is a function supplied from outside; if none was set, it counts as having
        // found no server.
        const QStringList servers = listSmtpServers ? listSmtpServers() : QStringList{};
        if (servers.isEmpty()) {
            ui::dialogs().message(QStringLiteral("No SMTP server data found, please ask your internet provider for "
                                                 "assistance, and enter this data later in workstation configuration."),
                                  ui::Icon::Warning);
        } else if (servers.size() == 1) {
            if (ui::dialogs().confirm(QStringLiteral("The mail server %1 has been detected. Do you wish to use this "
                                                     "server?")
                                          .arg(servers.first()))) {
                SmtpServer->setText(servers.first());
                ui::dialogs().message(QStringLiteral("Mail Server has been updated to %1").arg(servers.first()));
            }
        } else {
            // The result is an index into servers; a negative one means that nothing was chosen,
            // and the field stays blank.
            const int chosen = ui::dialogs().chooseFromList(QStringLiteral("SMTP Server"),
                                                            QStringLiteral("Choose your SMTP server"), servers);
            if (chosen >= 0)
                SmtpServer->setText(servers.at(chosen));
        }
    }
    // Reached without an address only if a server had been entered, since both blank has already
    // returned above.
    if (EmailAddress->text().trimmed().isEmpty()) {
        EmailAddress->setFocus();
        return QStringLiteral("Please enter an email address, this is compulsory if using the internal mail client.");
    }
    if (SmtpPort->text().trimmed().isEmpty()) {
        SmtpPort->setFocus();
        return QStringLiteral("Please enter a port for the mail client, the default is 25.");
    }
    return {};
}

// Saves in two parts. The workstation settings are written first, one by one and outside the
// transaction, so they remain even if the database part fails. The return value speaks for the
// database part alone.
bool TWizardStartup::finishWizard()
{
    SetMachine("SMTP Server", SmtpServer->text(), "S");
    SetMachine("SMTP Server Port", SmtpPort->text(), "S");
    SetMachine("Sender E-Mail Address", EmailAddress->text(), "S");
    SetMachine("Last Mail Client", MailClient->currentIndex(), "I");
    SetMachine("GMail", Google->isChecked(), "B");
    // Ticking Google switches authentication on; leaving it unticked does not switch it off,
    // because it may have been set for another server.
    if (Google->isChecked())
        SetMachine("Use Authentication", true, "B");
    // Comes after the writes above, so that the reload finds the new values.
    if (reloadMailSettings)
        reloadMailSettings();

    const bool saved = RunCommand(EveryFailureIn(QStringLiteral("updating system information")), [&] {
        // The controls are copied into the rows before anything is derived from those rows. A
        // problem with a field is turned into an exception, which leaves the block before a row is
        // posted.
        for (const auto &b : bindings_)
            if (const QString problem = b->submit(); !problem.isEmpty())
                throw std::runtime_error(problem.toStdString());
        // Brings the competition profile into line with the settings row. DefaultSportChosen does
        // this only for a choice made in the wizard; this also covers rows that already differed
        // when they were opened.
        if (!profile1_.isEmpty() &&
            profile1_.value(QStringLiteral("DEFAULT_SPORT")) != idctrl_.value(QStringLiteral("DEFAULT_SPORT")))
            profile1_.setValue(QStringLiteral("DEFAULT_SPORT"), idctrl_.value(QStringLiteral("DEFAULT_SPORT")));
        // The name Preferences shows follows the one typed here unless it was
        // set to something else of its own.
        const QString shownName = idctrl_.value(QStringLiteral("REGISTRATION_NAME")).toString().trimmed();
        // Example: the wizard opened with "North League" and Preferences shows the same, so typing
        // "North Union" changes both. If Preferences shows "NL Office", that name stays.
        if (shownName.isEmpty() || shownName == QLatin1String("My Organisation") || shownName == openedName_)
            idctrl_.setValue(QStringLiteral("REGISTRATION_NAME"),
                             idctrl_.value(QStringLiteral("REAL_REGISTRATION_NAME")).toString().trimmed());
        // The settings row and both profiles: one transaction.
        StoreUploaderPassword(conn_.database(), 1, CompetitionPassword->text());
        StoreUploaderPassword(conn_.database(), 2, MembershipPassword->text());
        PostAllAndCommit(tr_, {&idctrl_, &profile1_, &profile2_});
    });
    // The index is -1 if the workstation page was never shown or no printer was listed; the stored
    // printer is then left alone.
    if (saved && Printer->currentIndex() >= 0) {
        SetMachine("ReportPrinter", Printer->currentIndex(), "I");
        SetMachine("Report_Printer", Printer->currentText(), "S");
    }
    // The reasons to show the wizard again go, whatever became of the save.
    SetMachine("First Time Run", 0, "I");
    (void)RunCommand(EveryFailureIn(QStringLiteral("updating system information")),
                     [&] { ClearRunSetupWizard(conn_); });
    return saved;
}

// The labels are refreshed from the database and not from the picture passed in, so they show what
// is really stored, even when saving did not succeed.
bool TWizardStartup::SetLogo(int which, const QImage &picture)
{
    const bool stored = SavePictureToBlob(conn_, LogoSlot(which), picture);
    showLogos();
    return stored;
}

void TWizardStartup::LogoDoubleClick(int which)
{
    // The preview gets the stored picture in full size; the label holds only a copy scaled to its
    // box. An empty slot has nothing to preview.
    const QImage logo = LoadPictureFromBlob(conn_, LogoSlot(which));
    if (logo.isNull() || !previewLogo)
        return;
    const TGlobalState &g = Globals();
    const bool viewOnly = which == 1 && !g.ClientConfigPath.isEmpty() && !g.ClientLogo.Logo1.isEmpty();
    QString edited;
    // viewOnly is tested again because previewLogo can be replaced by a function that reports true
    // for a view. The file name must be there too, as an empty one would load as a null picture.
    if (previewLogo(logo, viewOnly, &edited) && !viewOnly && !edited.isEmpty())
        SetLogo(which, QImage(edited));
}

void TWizardStartup::showLogos()
{
    for (int which : {1, 2}) {
        QLabel *image = which == 1 ? Logo1Image : Logo2Image;
        const QImage logo = LoadPictureFromBlob(conn_, LogoSlot(which));
        // The whole picture is fitted into the 160 x 120 box: one of 800 x 400 is scaled by 0.2 to
        // 160 x 80, and a small one is enlarged.
        if (logo.isNull())
            image->clear();
        else
            image->setPixmap(QPixmap::fromImage(logo.scaled(image->size(), Qt::KeepAspectRatio)));
    }
}

// The index counts the addPage calls of the constructor from 0, so 1 is the logo page and 5 the
// workstation page; moving a page means changing these numbers. The help text is reset directly,
// so that the previous page's text does not linger until the next tick.
void TWizardStartup::pageShown(int index)
{
    hint_.clear();
    RefreshHint();
    if (index == 1)
        showLogos();
    // The printers are listed at the first showing of the page. On a later visit the list is
    // already filled and is left alone, which keeps the user's selection; an empty list is asked
    // for again.
    if (index != 5 || Printer->count() > 0)
        return;
    Printer->addItems(listPrinters ? listPrinters() : QStringList{});
    const int wanted = Machine("ReportPrinter", 0, "I").toInt();
    // A stored index outside the list falls back to the first printer: 3 with two printers gives
    // 0. With no printers the result is -1, which finishWizard takes as nothing to save.
    Printer->setCurrentIndex(wanted >= 0 && wanted < Printer->count() ? wanted : (Printer->count() ? 0 : -1));
}

// Adds nothing to the base class; unsaved row changes are discarded by the rollback in the
// destructor.
void TWizardStartup::reject()
{
    WizardBase::reject();
}

} // namespace pennant
