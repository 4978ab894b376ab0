/*
 * Lets the user set up one uploader profile and saves or drops the whole change as a unit.
 * OpenFormWith reads or creates the row, learns the profile's type from it, and then builds the
 * header and the pages that type needs. The profile row and its upload items are edited in one
 * transaction, tr_, which OK commits and Cancel rolls back. Pending edits live in field bindings
 * that must be submitted before the row is read, while secrets stay in plain edits outside the
 * row. Actions on competitions and excluded rounds run in transactions of their own, so Cancel
 * does not take them back.
 */
#include "sync/forms/KestrelbySetupForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Language.h"
#include "core/MailSettings.h"
#include "core/ShellHelpers.h"
#include "core/UploaderSecrets.h"
#include "core/Rights.h"
#include "fixtures/forms/Pickers.h"
#include "mail/MailTransports.h"
#include "mail/forms/WorkstationSetupForm.h"
#include "platform/db/Connection.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FieldBindings.h"
#include "platform/ui/PageTabs.h"
#include "reports/forms/ParamExpertForm.h"
#include "sync/ExcludedRounds.h"
#include "sync/UploaderProfile.h"
#include "sync/WarehouseApi.h"
#include "sync/forms/PTXTYXFrame.h"
#include "sync/forms/RoundsNotUploadedForm.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <platform/db/Refresh.h>

namespace pennant::sync {

namespace {

constexpr int MailPage = 2;  // the workstation configuration's "Email" page
constexpr int ProxyPage = 3; // ... and its "Web Settings" page

// The warehouse's answer on a league.
TKestrelbySetupForm::TLeagueLookup lookupOnlineLeague(const QString &baseUrl, const QString &leagueId,
                                                      const QString &apiKey)
{
    TKestrelbySetupForm::TLeagueLookup result;
    QString reference, message;
    // One text comes back for both outcomes. It is kept as LeagueName when the league was found
    // and as Error otherwise. An empty Error with Found false is what btnTestKBIDWHouseClick
    // reports as details that fit no league. The reference is not used here.
    result.Found = LookupOnlineLeague(baseUrl, leagueId, apiKey, reference, message);
    (result.Found ? result.LeagueName : result.Error) = message;
    return result;
}

// The workstation's SMTP server setting as stored: empty when the workstation has none.
QString smtpServerSetting()
{
    // The setting is trimmed so that a value of blanks counts as no server. It belongs to the
    // workstation, not to the profile, and is read under the same name, type letter and key that
    // storeSmtpServer writes.
    return ReadSetting(QStringLiteral("SMTP Server"), QString(), QStringLiteral("S"), true, LauncherKey)
        .toString()
        .trimmed();
}

// Writes at once and outside tr_, so a server accepted during OK stays stored even if the save
// stops afterwards or the form is cancelled.
void storeSmtpServer(const QString &server)
{
    WriteSetting(QStringLiteral("SMTP Server"), server, QStringLiteral("S"), true, LauncherKey);
}

// The type's tabs (in order) as the profile's type shows them.
QStringList tabsOf(int type)
{
    // The shared Tallyboard, Playtrace and Tavrix branch of buildPages takes its title from the
    // first entry here; the other branches spell their titles themselves, so a title changed here
    // has to be changed there too. An unknown type gives an empty list, on which first() must not
    // be called.
    switch (type) {
    case CompetitionUploader: return {QStringLiteral("User Information"), QStringLiteral("Competition")};
    case MembershipUploader: return {QStringLiteral("User Details")};
    case OnlineResultsUploader: return {QStringLiteral("Online Results")};
    case TallyboardUploader: return {QStringLiteral("Tallyboard")};
    case PlaytraceUploader: return {QStringLiteral("Playtrace")};
    case Tavrix3on3Uploader: return {QStringLiteral("Tavrix 3on3")};
    case WarehouseUploader: return {QStringLiteral("KBI DataWarehouse")};
    default: return {};
    }
}

// The first half of each pair is what SERVERTYPE stores. MailClientChanged compares with "O" and
// SaveBtnClick with "S", so the letters must stay in step with those two methods.
const QList<std::pair<QVariant, QString>> mailClients = {{QStringLiteral("S"), QStringLiteral("Pennantry SMTP Mail")},
                                                         {QStringLiteral("O"), QStringLiteral("Outlook Mail")}};

} // namespace

// profile_, itemsAll_ and itemsSport_ are built on tr_, so one commit or rollback settles all
// three. The sports lists and comps_ take the connection instead and stay outside that unit. The
// constructor opens no data and adds no pages; OpenFormWith has to succeed before the form is
// shown.
TKestrelbySetupForm::TKestrelbySetupForm(db::Connection &connection, QWidget *parent)
    : Form(parent), connection_(connection), tr_(connection), profile_(tr_), itemsAll_(tr_), itemsSport_(tr_),
      sports_(connection, db::TransactionOptions::readOnlyCommitted()),
      sportLookup_(connection, db::TransactionOptions::readOnlyCommitted()), comps_(connection)
{
    setObjectName(QStringLiteral("KestrelbySetupForm"));
    setWindowTitle(QStringLiteral("Kestrelby Uploader Configuration"));
    resize(900, 640);
    // The function members set from here on are defaults that can be replaced before use. The
    // picked value goes through toInt, which turns an answer that is not a number into 0, and
    // btnAddClick takes anything not above 0 as no choice.
    pickCompetition = [](const QString &sql, const QVariantList &params) {
        QString caption = QStringLiteral("Select competition to add to profile");
        return PickFromSQLList(sql, QStringLiteral("2"), QStringLiteral("Comp ID\nCompetition\nSport\nCurrent Profile"),
                               caption, params)
            .toInt();
    };
    pickDate = [](const QString &caption) { return PickDate(QString(), caption); };
    // True means the rounds form was accepted; EditExcludedRounds1Click reloads the competitions
    // just in that case.
    openExcludedRounds = [this](int compId) {
        TRoundsNotUploadedForm form(connection_, this);
        form.OpenRoundsFor(compId, false);
        return form.exec() == QDialog::Accepted;
    };
    openWorkstationSetup = [this](int page) { mail::OpenWorkstationSetupAsCommand(this, page); };
    testMembership = TestMembershipSettings;
    lookupLeague = lookupOnlineLeague;
    listSmtpServers = mail::ListSmtpServers;

    auto *root = new QVBoxLayout(this);
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("HeaderPanel"));
    root->addWidget(header);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    ui::setPagesAtLeft(Pages);
    root->addWidget(Pages, 1);
    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default unless told otherwise, so Enter in an edit
        // would press one. Turning this off keeps Enter from saving or cancelling half-typed
        // settings; the buttons on the pages do the same.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch(1);
    btnOK = button("btnOK", QStringLiteral("OK"));
    btnCancel = button("btnCancel", QStringLiteral("Cancel"));
    btnHelp = button("btnHelp", QStringLiteral("Help"));
    root->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &TKestrelbySetupForm::CancelBtnClick);
    connect(btnHelp, &QPushButton::clicked, this, [this] { helpRequested(); });
}

TKestrelbySetupForm::~TKestrelbySetupForm()
{
    // The bindings were built on the data sets and on widgets of this form. Clearing them here
    // ends them while both still exist, whatever the order of the members; the child widgets go
    // later, in the base class destructor.
    bindings_.clear();
}

bool TKestrelbySetupForm::OpenFormWith(int profileId)
{
    // Read first because the new profile's defaults, the name of the description column and the
    // item and sport queries all depend on it.
    language_ = InterfaceLanguageCode();
    const bool opened = RunCommand(QStringLiteral("opening the upload profile"), [&] {
        profile_.setSelectSql(UploaderProfileSql());
        profile_.setUpdateTable(QStringLiteral("KBYUPLOADERPROFILES"), {QStringLiteral("PROFILEID")});
        if (mode_ == SetupNewMode) {
            // The new profile and its copy of profile 1's items stay in the
            // form's transaction until OK.
            profileId_ = NextUploaderProfileId(tr_);
            profile_.setParam(QStringLiteral("ProfileID"), profileId_);
            profile_.open();
            // The new row stays in its insert state until SaveBtnClick posts it. The items copied
            // from profile 1 just below are written through tr_, and the item sets read through
            // tr_ as well, so the pages show the copies before anything is committed.
            profile_.append();
            SetNewProfileDefaults(tr_, profile_, profileId_, Globals().DefaultSport, language_);
            CopyProfileItems(tr_, 1, profileId_);
        } else {
            profileId_ = profileId;
            const int type = UploaderProfileType(tr_, profileId_);
            if (type < 0)
                throw EPYCException(QStringLiteral("The upload profile %1 does not exist.").arg(profileId_));
            // A password (the warehouse: its API key) still in the row moves
            // to the secret store before the row is read.
            const bool warehouse = type == WarehouseUploader;
            // The type has to be known by now, since it decides whether the stored secret is an
            // API key or a password.
            const TUploaderCredentials stored = ReadUploaderCredentials(connection_, profileId_, warehouse);
            // One field carries either secret: the API key for a warehouse profile, the password
            // for the others. buildPages puts it into the matching edit, and beforePost compares
            // the typed password with it. A new profile does not pass here.
            savedPassword_ = warehouse ? stored.ApiKey : stored.Password;
            profile_.setParam(QStringLiteral("ProfileID"), profileId_);
            profile_.open();
            if (profile_.isEmpty())
                throw EPYCException(QStringLiteral("The upload profile %1 does not exist.").arg(profileId_));
            // Puts the row into edit state at once, so that submitted editors and setValue calls
            // can change it. This needs a current row, hence the check for an empty result
            // although a type was found before.
            profile_.edit();
        }
        type_ = profile_.value(QStringLiteral("UPLOADERTYPE")).toInt();
        // Kept as the name to return to when the user declines a changed one in beforePost. For a
        // new profile it is the name the defaults gave, if they gave one.
        savedUserName_ = profile_.value(QStringLiteral("KBYUSERNAME"));
        if (type_ == MembershipUploader)
            userNameLocked_ = MembershipUserNameLocked(tr_, savedUserName_);
        if (type_ == WarehouseUploader) {
            warehouseLocked_ = HasWarehouseSyncHistory(connection_, profileId_);
        }
    });
    if (!opened)
        return false;
    // Widgets are built after the row is loaded because the header shows type_, and the pages
    // depend on type_, the two lock flags and the saved secret. A failed load returns before this
    // point, leaving the form without pages.
    buildHeader(findChild<QWidget *>(QStringLiteral("HeaderPanel")));
    buildPages();
    // Subscribed last, so the defaults of a new profile and the building of the editors raise none
    // of these messages. Changes without a field index are skipped because the name lookup needs a
    // valid one.
    sportWatch_ = profile_.subscribe([this](const db::DataSetChange &c) {
        if (c.kind != db::DataSetChange::FieldChanged || c.field < 0)
            return;
        const QString field = profile_.field(c.field).name.toUpper();
        if (field == QLatin1String("SERVERTYPE"))
            MailClientChanged();
        else if (field == QLatin1String("DEFAULT_SPORT"))
            warnDefaultSport();
    });
    return true;
}

QLineEdit *TKestrelbySetupForm::DescriptionEdit() const
{
    // The column depends on the interface language, so callers ask here instead of naming a field.
    // The cast gives null when there is no such editor yet or it is not a line edit.
    return qobject_cast<QLineEdit *>(Editor(ProfileDescriptionColumn(language_)));
}

QWidget *TKestrelbySetupForm::Editor(const QString &field) const
{
    return ui::EditorOf(bindings_, field);
}

QStringList TKestrelbySetupForm::VisibleTabs() const
{
    QStringList out;
    // Looks at the outer tabs alone; the inner tabs of the Competition page belong to
    // CompetitionPages and are not listed.
    for (int i = 0; i < Pages->count(); ++i)
        if (Pages->isTabVisible(i))
            out << Pages->tabText(i);
    return out;
}

ui::FieldBindings *TKestrelbySetupForm::bind(QWidget *host, QList<ui::FieldDef> fields)
{
    // bindings_ owns the object and the caller gets a plain pointer, valid until the destructor
    // clears the list. Being in the list matters: SaveBtnClick and both test buttons submit what
    // is found there, in the order of building.
    bindings_.push_back(std::make_unique<ui::FieldBindings>(profile_, std::move(fields), host));
    return bindings_.back().get();
}

void TKestrelbySetupForm::buildHeader(QWidget *host)
{
    // A host that already has a layout was filled before, so a second call adds nothing. As the
    // header is built before the pages, its binding is submitted first and its problems are told
    // first.
    if (!host || host->layout())
        return;
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    ui::FieldBindings *head = bind(host, {{ProfileDescriptionColumn(language_), "Profile Description:", ui::FieldKind::Text},
                                          {"ISACTIVE", "Active Profile:", ui::FieldKind::Check}});
    row->addWidget(head->panel(), 1);
    auto *typeBox = new QFormLayout;
    lblProfileType = new QLabel(ui::applyTerminology(UploaderTypeName(type_)), host);
    lblProfileType->setObjectName(QStringLiteral("lblProfileType"));
    typeBox->addRow(QStringLiteral("Profile Type:"), lblProfileType);
    row->addLayout(typeBox);
}

QWidget *TKestrelbySetupForm::page(const QString &title)
{
    auto *w = new QWidget(Pages);
    // The object name is the title without its spaces: "User Information" becomes
    // "TabUserInformation". Changing a title therefore changes the name by which the page can be
    // found.
    w->setObjectName(QStringLiteral("Tab") + QString(title).remove(QLatin1Char(' ')));
    // Each page gets a vertical layout right away. The helpers in buildPages cast the host's
    // layout to QVBoxLayout without a check, so the layout has to be of this kind.
    new QVBoxLayout(w);
    Pages->addTab(w, title);
    return w;
}

QLineEdit *TKestrelbySetupForm::secretEditor(ui::FieldBindings *panel, int row, const QString &caption, const char *name)
{
    // A row of the panel's own labelled rows, so that it lines up with them.
    auto *form = qobject_cast<QFormLayout *>(panel->panel()->layout());
    // A plain edit, not bound to a field, so the secret does not enter profile_ when the bindings
    // are submitted. The caller keeps the pointer, buildPages fills it and SaveBtnClick hands its
    // text to the secret store.
    auto *edit = new QLineEdit(panel->panel());
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(200);
    // The row counts from 0 and pushes later rows down. With Username in row 0, inserting at 1
    // puts the password right below it. The panel must be laid out by a QFormLayout.
    form->insertRow(row, caption, edit);
    return edit;
}

void TKestrelbySetupForm::buildFlagsFrame(QWidget *host, int kind)
{
    auto *frame = new TfraPTXTYX(connection_, kind, host);
    frame->Prepare();
    host->layout()->addWidget(frame);
}

void TKestrelbySetupForm::buildPages()
{
    using ui::FieldKind;
    using ui::ReadOnlyRule;
    const bool beta = IsBetaVersion(QCoreApplication::arguments(), std::nullopt);
    // Applies to the URL of the membership and online results types. The Tallyboard, Playtrace and
    // Tavrix pages bind their URL without this rule, and a competition profile shows no URL
    // because beforePost writes it.
    const ReadOnlyRule urlRule = beta ? ReadOnlyRule::Editable : ReadOnlyRule::ReadOnly;
    auto addPanel = [](QWidget *host, ui::FieldBindings *b) { host->layout()->addWidget(b->panel()); };
    auto stretch = [](QWidget *host) { static_cast<QVBoxLayout *>(host->layout())->addStretch(1); };
    auto pushButton = [this](QWidget *host, const char *name, const QString &text) {
        auto *b = new QPushButton(text, host);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        auto *row = new QHBoxLayout;
        row->addWidget(b);
        row->addStretch(1);
        static_cast<QVBoxLayout *>(host->layout())->addLayout(row);
        return b;
    };
    const ui::FieldDef userName{"KBYUSERNAME", "Username:", FieldKind::Text};
    const QString pagePassword = QStringLiteral("Password:");

    // A type without a case here ends up with the header and no tabs. edtPassword, edtApiKey and
    // edtMailServer exist just for the types whose branch creates them, which is why later code
    // tests each pointer before using it.
    switch (type_) {
    case CompetitionUploader: {
        QWidget *user = page(QStringLiteral("User Information"));
        ui::FieldBindings *account =
            bind(user, {userName,
                        {"SENDERADDRESS", "Sender Email:", FieldKind::Text},
                        {"SERVERTYPE", "Mail Client", FieldKind::Lookup, ui::Lookup::fromPairs(mailClients)}});
        addPanel(user, account);
        // The order of the two insertions matters. The panel starts as Username, Sender Email,
        // Mail Client; the password goes in at row 1 and then the mail server at row 2, which
        // gives Username, Password, Mail Server, Sender Email, Mail Client. Swapped, the server
        // would land below Sender Email.
        edtPassword = secretEditor(account, 1, pagePassword, "edtPassword");
        auto *mailRow = new QHBoxLayout;
        // Shows the workstation's setting, not the profile's MAILSERVER column, which other types
        // use for a setup key or a league ID. It is read-only because it changes through the
        // workstation set-up or the server search in smtpHostChecked.
        edtMailServer = new QLineEdit(smtpServerSetting(), user);
        edtMailServer->setObjectName(QStringLiteral("edtMailServer"));
        edtMailServer->setReadOnly(true);
        auto *mailButton = new QPushButton(QStringLiteral("..."), user);
        mailButton->setObjectName(QStringLiteral("btnEditMailServer"));
        mailButton->setAutoDefault(false);
        connect(mailButton, &QPushButton::clicked, this, &TKestrelbySetupForm::EditMailServerPropertiesButtonClick);
        mailRow->addWidget(edtMailServer, 1);
        mailRow->addWidget(mailButton);
        qobject_cast<QFormLayout *>(account->panel()->layout())->insertRow(2, QStringLiteral("Mail Server (SMTP):"), mailRow);
        stretch(user);
        buildCompetitionPages(page(QStringLiteral("Competition")));
        break;
    }
    case MembershipUploader: {
        QWidget *p = page(QStringLiteral("User Details"));
        // A copy of the shared definition, so the lock applies to this page alone. The flag was
        // set by OpenFormWith from the stored user name, before the editors are built.
        ui::FieldDef locked = userName;
        locked.readOnlyWhen = [this](const db::DataSet &) { return userNameLocked_; };
        ui::FieldBindings *details =
            bind(p, {locked,
                     {"UPLOADERADDRESS", "Synchronisation URL:", FieldKind::Text, {}, -1, urlRule},
                     {"ATTACHFILENAME", "Attachment Filename:", FieldKind::Text},
                     {"LASTSYNCTIME", "Last Sync Time:", FieldKind::DateTime, {}, -1, ReadOnlyRule::ReadOnly}});
        addPanel(p, details);
        edtPassword = secretEditor(details, 1, pagePassword, "edtPassword");
        if (QWidget *edit = Editor(QStringLiteral("KBYUSERNAME")); edit && userNameLocked_)
            edit->setToolTip(UserNameLockedHint);
        connect(pushButton(p, "btnProxySettings", QStringLiteral("Proxy Settings")), &QPushButton::clicked, this,
                &TKestrelbySetupForm::ButtonProxySettingsClick);
        connect(pushButton(p, "btnTestSettings", QStringLiteral("Test Settings")), &QPushButton::clicked, this,
                &TKestrelbySetupForm::ButtonTestSettingsClick);
        stretch(p);
        break;
    }
    case OnlineResultsUploader: {
        QWidget *p = page(QStringLiteral("Online Results"));
        ui::FieldBindings *account =
            bind(p, {{"UPLOADERADDRESS", "Online Results URL:", FieldKind::Text, {}, -1, urlRule}, userName});
        addPanel(p, account);
        // Row 2 here, not 1, because the URL comes before the user name in this panel.
        edtPassword = secretEditor(account, 2, pagePassword, "edtPassword");
        auto group = [&](const QString &title, QList<ui::FieldDef> fields) {
            auto *box = new QGroupBox(title, p);
            auto *layout = new QVBoxLayout(box);
            layout->addWidget(bind(box, std::move(fields))->panel());
            p->layout()->addWidget(box);
        };
        group(QStringLiteral("Import Options"), {{"SCORES", "Scores", FieldKind::Check},
                                                 {"PLAYERS", "Players", FieldKind::Check},
                                                 {"PROMPTS", "Prompts", FieldKind::Check}});
        group(QStringLiteral("Statistics Options"),
              {{"REBUILDSTATS", "Rebuild after Import", FieldKind::Check},
               {"REBUILDSTATSOPTION", "Stats to Rebuild", FieldKind::Lookup,
                ui::Lookup::fromPairs({{0, QStringLiteral("Season Only")}, {1, QStringLiteral("Season and Career")}})}});
        group(QStringLiteral("Ladder Rebuild Options"),
              {{"REBUILDLADDEROPTION", "Rebuild when", FieldKind::Lookup,
                ui::Lookup::fromPairs({{0, QStringLiteral("Round Complete")}, {1, QStringLiteral("Any Games Played")}})}});
        group(QStringLiteral("Exclude Options"), {{"IMPORTLOCKED", "Locked Matches", FieldKind::Check}});
        stretch(p);
        break;
    }
    case TallyboardUploader:
    case PlaytraceUploader:
    case Tavrix3on3Uploader: {
        const QString name = tabsOf(type_).first();
        QWidget *p = page(name);
        // The columns change their meaning with the type. MAILSERVER is the setup key for
        // Tallyboard and the league ID for the warehouse; PLAYERS is an import option for online
        // results and the picture upload here; IMPORTLOCKED is full data for Tavrix, locked
        // matches for online results and the choice of URL for the warehouse. Code reading them
        // must look at the type first.
        QList<ui::FieldDef> fields = {userName, {"UPLOADERADDRESS", "", FieldKind::Text}};
        fields[1].caption = name + QStringLiteral(" URL:");
        if (type_ == TallyboardUploader)
            fields.append({"MAILSERVER", "Setup Key:", FieldKind::Text});
        if (type_ != Tavrix3on3Uploader)
            fields += QList<ui::FieldDef>{{"DAYSTOUPLOAD", "Days to Upload:", FieldKind::Number, {}, 0},
                                          {"PLAYERS", "Upload Pictures", FieldKind::Check}};
        else
            fields.append({"IMPORTLOCKED", "Upload Full Data", FieldKind::Check});
        ui::FieldBindings *account = bind(p, fields);
        addPanel(p, account);
        edtPassword = secretEditor(account, 1, pagePassword, "edtPassword");
        // The frame's kind is the distance from TallyboardUploader, so Tallyboard gives 0.
        // Renumbering the uploader types would change which kind the other two get.
        buildFlagsFrame(p, type_ - TallyboardUploader);
        stretch(p);
        break;
    }
    case WarehouseUploader: {
        QWidget *p = page(QStringLiteral("KBI DataWarehouse"));
        // Once the profile has synchronised, the league, the choice of URL and the API key are
        // fixed together, as they name the source its history belongs to. The test button stays
        // usable.
        const ReadOnlyRule lockRule = warehouseLocked_ ? ReadOnlyRule::ReadOnly : ReadOnlyRule::Editable;
        ui::FieldBindings *account = bind(p, {{"MAILSERVER", "League ID:", FieldKind::Text, {}, -1, lockRule},
                             {"IMPORTLOCKED", "Warehouse URL", FieldKind::Lookup,
                              ui::Lookup::fromPairs({{QStringLiteral("F"), QStringLiteral("Test URL")},
                                                     {QStringLiteral("T"), QStringLiteral("Production URL")}}),
                              -1, lockRule},
                             {"LASTSYNCTIME", "Last Sync Time:", FieldKind::DateTime, {}, -1, ReadOnlyRule::ReadOnly}});
        addPanel(p, account);
        edtApiKey = secretEditor(account, 0, QStringLiteral("API Key:"), "edtApiKey");
        edtApiKey->setReadOnly(warehouseLocked_);
        connect(pushButton(p, "btnTestKBIDWHouse", QStringLiteral("Test Settings")), &QPushButton::clicked, this,
                &TKestrelbySetupForm::btnTestKBIDWHouseClick);
        stretch(p);
        break;
    }
    default:
        break;
    }
    if (edtPassword)
        edtPassword->setText(savedPassword_);
    if (edtApiKey)
        edtApiKey->setText(savedPassword_);
}

void TKestrelbySetupForm::buildCompetitionPages(QWidget *host)
{
    using ui::FieldKind;
    using ui::ReadOnlyRule;
    CompetitionPages = new QTabWidget(host);
    CompetitionPages->setObjectName(QStringLiteral("CompetitionPages"));
    host->layout()->addWidget(CompetitionPages);
    const QList<std::pair<QVariant, QString>> generation = {{QStringLiteral("S"), QStringLiteral("Query")},
                                                            {QStringLiteral("R"), QStringLiteral("Report")}};
    const QList<ui::FieldDef> itemColumns = {
        {"ITEMNAME", "File Type", FieldKind::Text, {}, -1, ReadOnlyRule::ReadOnly},
        {"RPTNAME", "Report/Section Name", FieldKind::Text, {}, -1, ReadOnlyRule::ReadOnly},
        {"IS_ACTIVE", "Active", FieldKind::Check},
        {"COMPONENTTYPE", "Generation Type", FieldKind::Lookup, ui::Lookup::fromPairs(generation), -1,
         ReadOnlyRule::ReadOnly}};
    RunCommand(QStringLiteral("opening the upload items"), [&] {
        // Both sets write to the same table and differ by the letter given to the query: L for
        // items of all sports, C for those of one sport. The three key columns are needed to tell
        // the rows apart, as one profile can hold the same code for several sports.
        for (db::DataSet *items : {&itemsAll_, &itemsSport_}) {
            items->setSelectSql(UploaderItemsSql(items == &itemsAll_ ? QLatin1Char('L') : QLatin1Char('C'), language_));
            items->setUpdateTable(QStringLiteral("KBYUPLOADER"),
                                  {QStringLiteral("PROFILEID"), QStringLiteral("CODEID"), QStringLiteral("SPORTID")});
            items->setUpdateMode(db::UpdateMode::Edit);
            items->setParam(QStringLiteral("ProfileID"), profileId_);
        }
        // Only the list for all sports can be opened here. itemsSport_ still lacks its SportID,
        // which openSportItems sets from the current row of sports_.
        itemsAll_.open();
        sports_.setSelectSql(SetupSportsSql(language_, Globals().ClientSportFilter));
        sports_.setUpdateMode(db::UpdateMode::ReadOnly);
        sports_.open();
        // Starts the sports list at the profile's default sport, so the first call of
        // openSportItems below loads that sport's items.
        sports_.locate(QStringLiteral("ID"), profile_.value(QStringLiteral("DEFAULT_SPORT")));
        // A set of its own for the lookup, because each move of the cursor in sports_ reloads the
        // sport's items.
        sportLookup_.setSelectSql(SetupSportsSql(language_, Globals().ClientSportFilter, false));
        sportLookup_.setUpdateMode(db::UpdateMode::ReadOnly);
        sportLookup_.open();
    });
    auto itemsPage = [&](const QString &title, db::DataSet &items, QTableView *&grid, const char *gridName,
                         QWidget *left) {
        auto *w = new QWidget(CompetitionPages);
        w->setObjectName(QStringLiteral("Tab") + QString(title).remove(QLatin1Char(' ')));
        auto *layout = new QHBoxLayout(w);
        if (left)
            layout->addWidget(left);
        auto *right = new QVBoxLayout;
        grid = new QTableView(w);
        grid->setObjectName(QString::fromLatin1(gridName));
        auto *model = new ui::DataSetModel(items, itemColumns, grid);
        // The item names are kept in the program's words.
        model->displayHook = [nameColumn = model->columnOf(QStringLiteral("ITEMNAME"))](
                                 int column, const QVariant &value) -> std::optional<QString> {
            if (column != nameColumn || value.isNull())
                return std::nullopt;
            return ui::applyTerminology(value.toString());
        };
        grid->setModel(model);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->setColumnWidth(0, 160);
        grid->setColumnWidth(1, 180);
        // Connected after setModel, which gives the view its selection model. Rows count from 0
        // and records from 1, so selecting row 2 moves the set to record 3, and the query panel
        // bound to the same set follows. The comparison avoids setting a record that is already
        // current.
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                [&items](const QModelIndex &current) {
                    if (current.isValid() && items.isOpen() && items.recNo() != current.row() + 1)
                        items.setRecNo(current.row() + 1);
                });
        right->addWidget(grid, 3);
        ui::FieldBindings *text = nullptr;
        // Made directly because bind() ties its fields to profile_, while this panel belongs to
        // the item set. It still goes into bindings_, so it is submitted and cleared with the
        // rest.
        bindings_.push_back(std::make_unique<ui::FieldBindings>(
            items, QList<ui::FieldDef>{{"SQLTEXT", "Query Text", FieldKind::Text, {}, -1, ReadOnlyRule::ReadOnly}}, w));
        text = bindings_.back().get();
        right->addWidget(text->panel(), 1);
        layout->addLayout(right, 1);
        CompetitionPages->addTab(w, title);
    };
    grdSports = new ui::DataGrid(sports_, {{"DISPLAYNAME", "Sport", FieldKind::Text}}, CompetitionPages);
    grdSports->setObjectName(QStringLiteral("grdSports"));
    grdSports->setMaximumWidth(220);
    // Set after sports_ was opened and positioned, so those steps do not trigger it. The explicit
    // call on the next line does the first load; from then on each scroll of the sports grid does
    // it.
    sports_.afterScroll = [this](db::DataSet &) { openSportItems(); };
    openSportItems();
    itemsPage(QStringLiteral("Sport Specific"), itemsSport_, grdSportItems, "grdSportItems", grdSports);
    itemsPage(QStringLiteral("All Sports"), itemsAll_, grdAllItems, "grdAllItems", nullptr);

    // Competitions.
    auto *w = new QWidget(CompetitionPages);
    w->setObjectName(QStringLiteral("TabCompetitions"));
    auto *layout = new QVBoxLayout(w);
    ui::FieldBindings *sport = bind(
        w, {{"DEFAULT_SPORT", "Default Sport for this Profile", FieldKind::Lookup,
             ui::Lookup::fromDataSet(sportLookup_, QStringLiteral("ID"), QStringLiteral("DISPLAYNAME"))}});
    layout->addWidget(sport->panel());
    auto *note = new QLabel(QStringLiteral("The sport specific reports of this sport are used for the upload; the sport "
                                           "should match the sport of the competitions in this profile."),
                            w);
    note->setWordWrap(true);
    layout->addWidget(note);
    comps_.setSelectSql(ProfileCompetitionsSql());
    comps_.setUpdateMode(db::UpdateMode::ReadOnly);
    comps_.setParam(QStringLiteral("ProfileID"), profileId_);
    // The column has no counterpart in the query: its text comes from roundTexts_, looked up by
    // competition, and a competition without an entry shows "None". It is defined before
    // RefreshCompetitions at the end of this method loads the data.
    comps_.setCalculatedFields(
        {QStringLiteral("ROUNDSNOTUPLOADED")},
        [this](db::CalcRow &r) {
            r.setValue(QStringLiteral("ROUNDSNOTUPLOADED"),
                       roundTexts_.value(r.value(QStringLiteral("COMP_ID")).toInt(), QStringLiteral("None")));
        },
        db::FieldType::VarChar, 1000);
    grdCompetitions = new ui::DataGrid(comps_,
                                       {{"NAME", "Competition Name", FieldKind::Text},
                                        {"SPORT", "Sport", FieldKind::Text},
                                        {"UPLOADTOWEB", "Upload", FieldKind::Check},
                                        {"ROUNDSNOTUPLOADED", "Rounds Not Uploaded", FieldKind::Text}},
                                       w);
    grdCompetitions->setObjectName(QStringLiteral("grdCompetitions"));
    grdCompetitions->setToolTip(QStringLiteral("Right Click grid for more options"));
    grdCompetitions->horizontalHeader()->setStretchLastSection(true);
    grdCompetitions->setColumnWidth(0, 220);
    layout->addWidget(grdCompetitions, 1);
    auto *bottom = new QHBoxLayout;
    lblCompCount = new QLabel(w);
    lblCompCount->setObjectName(QStringLiteral("lblCompCount"));
    btnAddCompetition = new QPushButton(QStringLiteral("Add"), w);
    btnAddCompetition->setObjectName(QStringLiteral("btnAddCompetition"));
    btnAddCompetition->setAutoDefault(false);
    btnAddCompetition->setToolTip(QStringLiteral("Add an existing competition to this upload profile"));
    bottom->addWidget(lblCompCount);
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(QStringLiteral("Right Click grid for more options"), w));
    bottom->addWidget(btnAddCompetition);
    layout->addLayout(bottom);
    connect(btnAddCompetition, &QPushButton::clicked, this, &TKestrelbySetupForm::btnAddClick);

    CompetitionMenu = new QMenu(grdCompetitions);
    CompetitionMenu->setObjectName(QStringLiteral("CompetitionMenu"));
    CompetitionMenu->addAction(QStringLiteral("Edit Excluded Rounds for this Competition"), this,
                               &TKestrelbySetupForm::EditExcludedRounds1Click);
    // The action is kept because its caption is rewritten each time the menu opens. The object
    // name stays the same, so it can be found whichever caption it shows.
    QAction *upload = CompetitionMenu->addAction(QStringLiteral("Don't upload this competition"), this,
                                                 &TKestrelbySetupForm::Uploadthiscompetition1Click);
    upload->setObjectName(QStringLiteral("Uploadthiscompetition1"));
    CompetitionMenu->addAction(QStringLiteral("Remove all Excluded Rounds"), this,
                               &TKestrelbySetupForm::RemoveallExcludedRounds1Click);
    CompetitionMenu->addAction(QStringLiteral("Add Excluded Rounds by Date Range"), this,
                               &TKestrelbySetupForm::AddexcludedroundsbyDateRange1Click);
    grdCompetitions->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdCompetitions, &QWidget::customContextMenuRequested, this, [this, upload](const QPoint &at) {
        // The caption names what a click will do, the opposite of the current state: an uploading
        // competition offers "Don't upload". An empty list counts as not uploading, and the click
        // then does nothing because currentCompetition gives 0.
        const bool uploading = comps_.isOpen() && !comps_.isEmpty() &&
                               ui::isTrueValue(comps_.value(QStringLiteral("UPLOADTOWEB")));
        upload->setText(ui::applyTerminology(uploading ? QStringLiteral("Don't upload this competition")
                                                       : QStringLiteral("Upload this competition")));
        // For a scroll area the position of this signal is in viewport coordinates, so it is
        // mapped through the viewport; mapping through the grid would shift the menu by the
        // header.
        CompetitionMenu->popup(grdCompetitions->viewport()->mapToGlobal(at));
    });
    CompetitionPages->addTab(w, QStringLiteral("Competitions"));
    // Comes last because it fills the grid and the count label created above.
    RefreshCompetitions();
}

void TKestrelbySetupForm::openSportItems()
{
    RunCommand(QStringLiteral("opening the upload items"), [&] {
        // An edit of the sport left behind goes into the form's transaction first.
        if (itemsSport_.isOpen() &&
            (itemsSport_.state() == db::DataSetState::Edit || itemsSport_.state() == db::DataSetState::Insert))
            itemsSport_.post();
        itemsSport_.close();
        // With no sport in the list, -1 is passed as the sport. The set is closed first so that
        // the new value takes effect when it opens again.
        itemsSport_.setParam(QStringLiteral("SportID"), sports_.isEmpty() ? QVariant(-1) : sports_.value(QStringLiteral("ID")));
        itemsSport_.open();
    });
}

void TKestrelbySetupForm::RefreshCompetitions()
{
    // Profiles of the other types have no competition grid, so there is nothing to reload.
    if (!grdCompetitions)
        return;
    RunCommand(QStringLiteral("reading the competitions of the profile"), [&] {
        // The texts of the excluded rounds must be read before comps_ is refreshed, since its
        // calculated column looks them up in roundTexts_. The other order would show the texts of
        // the previous load.
        roundTexts_ = db::readOnly(connection_,
                                   [&](db::Transaction &read) { return ProfileRoundsNotUploaded(read, profileId_); });
        RefreshDataSet(comps_, {.transaction = RefreshTransaction::Commit, .keyField = QStringLiteral("COMP_ID")});
    });
    lblCompCount->setText(ui::CountText(comps_.isOpen() ? comps_.recordCount() : 0, QStringLiteral("competitions")));
}

int TKestrelbySetupForm::currentCompetition() const
{
    // 0 stands for no current competition, and the menu actions on a single competition stop on
    // it.
    if (!comps_.isOpen() || comps_.isEmpty())
        return 0;
    return comps_.value(QStringLiteral("COMP_ID")).toInt();
}

void TKestrelbySetupForm::warnDefaultSport()
{
    const QVariant sport = profile_.value(QStringLiteral("DEFAULT_SPORT"));
    // Compares with the value the row had before the edit. Going from sport 2 to 5 warns; going
    // back to 2 stays silent, as the profile is then unchanged.
    if (sport == profile_.oldValue(QStringLiteral("DEFAULT_SPORT")))
        return;
    ui::Lookup names = ui::Lookup::fromDataSet(sportLookup_, QStringLiteral("ID"), QStringLiteral("DISPLAYNAME"));
    ui::dialogs().message(QStringLiteral("You have changed the default sport for this profile,the sport specific "
                                         "reports for %1 will now be used to upload to Kestrelby.")
                              .arg(names.textOf(sport)),
                          ui::Icon::Warning);
}

void TKestrelbySetupForm::MailClientChanged()
{
    if (profile_.value(QStringLiteral("SERVERTYPE")).toString() != QLatin1String("O"))
        return;
    if (mail::OutlookInstalled() || mail::IsOutlookExpressInstalled())
        return;
    ui::dialogs().message(QStringLiteral("Neither Microsoft Outlook or Outlook Express appear to be installed on your "
                                         "computer. You need to install one of them in order to use this feature."),
                          ui::Icon::Error);
    // This change comes back through the profile's subscription and calls the method again; that
    // call ends at the first check because the value is no longer "O".
    profile_.setValue(QStringLiteral("SERVERTYPE"), QStringLiteral("S"));
}

QString TKestrelbySetupForm::typedUserName() const
{
    // Reads the row, not the editor, so the bindings must have been submitted for the latest
    // typing to be seen. SaveBtnClick and ButtonTestSettingsClick both do that first.
    return profile_.isOpen() ? profile_.value(QStringLiteral("KBYUSERNAME")).toString() : QString();
}

bool TKestrelbySetupForm::smtpHostChecked()
{
    const QString host = ServiceMailHost();
    ui::dialogs().message(QStringLiteral("It is not recommended that you use %1 as the SMTP server. %2 will now attempt "
                                         "to find your SMTP server.")
                              .arg(host, QGuiApplication::applicationDisplayName()),
                          ui::Icon::Warning);
    // What follows depends on how many servers turn up: none keeps the present host, one is
    // offered for confirmation, several go to a choice list. Each path returns true, and declining
    // does not stop the save.
    QStringList servers;
    if (listSmtpServers)
        listSmtpServers(servers);
    QString chosen;
    if (servers.isEmpty()) {
        ui::dialogs().message(QStringLiteral("No SMTP server data found, please ask your internet provider for "
                                             "assistance.\nIn the meantime %1 will be used.")
                                  .arg(host),
                              ui::Icon::Warning);
        return true;
    }
    if (servers.size() == 1) {
        const QString server = servers.first().trimmed();
        if (!ui::dialogs().confirm(
                QStringLiteral("The mail server %1 has been detected. Do you wish to use this server?").arg(server)))
            return true;
        chosen = server;
        ui::dialogs().message(QStringLiteral("Mail Server has been updated to %1").arg(server));
    } else {
        chosen = mail::ChooseSmtpServer(servers, host);
    }
    // An empty choice leaves the setting alone. Otherwise the edit is updated too, because
    // SaveBtnClick reads the server from it for its checks right after this call.
    if (!chosen.isEmpty()) {
        edtMailServer->setText(chosen);
        storeSmtpServer(chosen);
    }
    return true;
}

bool TKestrelbySetupForm::beforePost()
{
    // Written at each save, as a competition profile has no field for the address; whatever the
    // row held before is replaced.
    if (type_ == CompetitionUploader)
        profile_.setValue(QStringLiteral("UPLOADERADDRESS"), ServiceUploadAddress());
    const QString saved = savedUserName_.toString();
    // Asked when a stored name was changed, not when the first one is entered. The warehouse type
    // is left out because its page has no user name. Answering No puts the old name back and the
    // save continues with it.
    if (type_ != WarehouseUploader && !saved.isEmpty() && typedUserName() != saved &&
        ui::dialogs().ask(QStringLiteral("You have changed the uploader username. If this does not match the one "
                                         "provided by Kestrelby then the upload will not work. Do you wish to keep "
                                         "your change?"),
                          ui::Button::Yes | ui::Button::No, ui::Icon::Warning) == ui::Button::No) {
        profile_.setValue(QStringLiteral("KBYUSERNAME"), savedUserName_);
    }
    if (edtPassword && !savedPassword_.isEmpty() && edtPassword->text() != savedPassword_ &&
        ui::dialogs().ask(QStringLiteral("You have changed the uploader password. If this does not match the one "
                                         "provided by Kestrelby then the upload will not work. Do you wish to keep "
                                         "your change?"),
                          ui::Button::Yes | ui::Button::No, ui::Icon::Warning) == ui::Button::No) {
        // Restores the edit itself, since SaveBtnClick stores the password from there. This method
        // therefore has to run before the secret is stored.
        edtPassword->setText(savedPassword_);
    }
    // A name of blanks counts as missing and gets the type's default.
    if (profile_.value(QStringLiteral("ATTACHFILENAME")).toString().trimmed().isEmpty())
        profile_.setValue(QStringLiteral("ATTACHFILENAME"), DefaultAttachFileName(type_));
    return true;
}

bool TKestrelbySetupForm::SaveBtnClick()
{
    // Creating a profile needs the right to add, changing one the right to edit.
    if (!profile_.isOpen() || !AllowedWrite(NoArea, mode_ == SetupNewMode ? wkAdd : wkEdit))
        return false;
    // Moves the typed values into the data sets. It must come before everything below, which reads
    // profile_. The first problem is shown and ends the save with the form still open.
    for (const auto &b : bindings_)
        if (const QString problem = b->submit(); !problem.isEmpty()) {
            ui::dialogs().message(problem, ui::Icon::Error);
            return false;
        }
    const bool active = ui::isTrueValue(profile_.value(QStringLiteral("ISACTIVE")));
    // Concerns an active competition profile that sends by SMTP through the service's own mail
    // host. It runs before the values are gathered because it may replace the text of
    // edtMailServer.
    if (active && type_ == CompetitionUploader &&
        profile_.value(QStringLiteral("SERVERTYPE")).toString() == QLatin1String("S") && edtMailServer &&
        NamesServiceMailHost(edtMailServer->text()))
        smtpHostChecked();
    TUploaderSetupValues values;
    values.UploaderType = type_;
    values.Active = active;
    values.MailServer = edtMailServer ? edtMailServer->text() : QString();
    values.UserName = typedUserName();
    values.Password = edtPassword ? edtPassword->text() : QString();
    values.SenderAddress = profile_.value(QStringLiteral("SENDERADDRESS")).toString();
    values.SetupKey = profile_.value(QStringLiteral("MAILSERVER")).toString();
    // All problems are shown, one message after another, before the save stops, so the user can
    // mend them in one go.
    const QStringList problems = UploaderSetupProblems(values);
    for (const QString &problem : problems)
        ui::dialogs().message(problem, ui::Icon::Warning);
    if (!problems.isEmpty())
        return false;
    // beforePost sets fields and the row is posted afterwards, both of which need an edit state. A
    // row that is still being edited or inserted is left as it is.
    if (profile_.state() == db::DataSetState::Browse)
        profile_.edit();
    if (!beforePost())
        return false;
    // The secret is stored first, then the pending item edits and the profile row are posted, and
    // one commit makes the rows permanent. If a step fails the form stays open, so the user can
    // press OK again or cancel.
    const bool ok = RunCommand(QStringLiteral("saving upload profile"), [&] {
        if (edtPassword)
            StoreUploaderPassword(connection_.database(), profileId_, edtPassword->text());
        if (edtApiKey)
            StoreUploaderApiKey(connection_.database(), profileId_, edtApiKey->text());
        for (db::DataSet *items : {&itemsAll_, &itemsSport_})
            if (items->isOpen() &&
                (items->state() == db::DataSetState::Edit || items->state() == db::DataSetState::Insert))
                items->post();
        profile_.post();
        tr_.commit();
    });
    if (!ok)
        return false;
    // Tells reject that there is nothing left to roll back.
    saved_ = true;
    done(QDialog::Accepted);
    return true;
}

void TKestrelbySetupForm::CancelBtnClick()
{
    reject();
}

// Reached by the Cancel button and, as in any Qt dialog, by Escape. A rollback that throws is
// swallowed so that the window closes all the same.
void TKestrelbySetupForm::reject()
{
    // Nothing of the profile or its items is kept; a new profile and its
    // copied items go with it.
    if (!saved_ && tr_.isActive()) {
        try {
            tr_.rollback();
        } catch (const std::exception &) {
        }
    }
    Form::reject();
}

void TKestrelbySetupForm::btnAddClick()
{
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    // Counts first, so that a profile which already has every competition gets a message instead
    // of an empty pick list.
    int outside = 0;
    if (!RunCommand(QStringLiteral("adding a competition"), [&] {
            outside = db::readOnly(connection_,
                                   [&](db::Transaction &read) { return CompetitionsOutsideProfile(read, profileId_); });
        }))
        return;
    if (outside == 0) {
        ui::dialogs().message(QStringLiteral("All current competitions are already part of this profile"));
        return;
    }
    int compId = 0;
    if (!RunCommand(QStringLiteral("adding a competition"),
                    [&] { compId = pickCompetition(CompetitionsToAddSql(), {profileId_}); }) ||
        compId <= 0)
        return;
    // Written in a transaction of its own, so the competition stays in the profile even if the
    // form is cancelled later.
    RunAction(QStringLiteral("adding a competition"), connection_,
              [&](db::Transaction &tr) { AssignCompetitionToProfile(tr, compId, profileId_); });
    RefreshCompetitions();
}

void TKestrelbySetupForm::btnDeleteClick()
{
    const int compId = currentCompetition();
    if (compId == 0 || !AllowedWrite(NoArea, wkEdit))
        return;
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to remove this competition from the upload profile?"),
                               ui::Icon::Warning))
        return;
    RunAction(QStringLiteral("removing a competition"), connection_,
              [&](db::Transaction &tr) { RemoveCompetitionFromProfile(tr, compId); });
    RefreshCompetitions();
}

void TKestrelbySetupForm::EditExcludedRounds1Click()
{
    const int compId = currentCompetition();
    if (compId == 0)
        return;
    if (openExcludedRounds(compId))
        RefreshCompetitions();
}

void TKestrelbySetupForm::Uploadthiscompetition1Click()
{
    const int compId = currentCompetition();
    if (compId == 0 || !AllowedWrite(NoArea, wkEdit))
        return;
    // The new state is the opposite of what the grid shows, so the value is read before the
    // refresh reloads the row.
    const bool uploading = ui::isTrueValue(comps_.value(QStringLiteral("UPLOADTOWEB")));
    RunAction(QStringLiteral("changing the upload of a competition"), connection_,
              [&](db::Transaction &tr) { SetCompetitionUpload(tr, compId, !uploading); });
    RefreshCompetitions();
}

void TKestrelbySetupForm::RemoveallExcludedRounds1Click()
{
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    // Works on the whole profile, not on the selected competition. The count is read first so that
    // the question can name it.
    int count = 0;
    if (!RunCommand(QStringLiteral("removing the excluded rounds"), [&] {
            count = db::readOnly(connection_,
                                 [&](db::Transaction &read) { return CountProfileExcludedRounds(read, profileId_); });
        }))
        return;
    if (count == 0) {
        ui::dialogs().message(QStringLiteral("There are no excluded rounds in the currently selected uploader profile"),
                              ui::Icon::Error);
        return;
    }
    if (!ui::dialogs().confirm(QStringLiteral("Confirm removal of %1 Excluded Rounds?").arg(count)))
        return;
    // The number reported afterwards is the one the removal returns, not the earlier count, since
    // the two come from separate transactions and rounds may have changed while the question was
    // open.
    int removed = 0;
    RunAction(QStringLiteral("removing the excluded rounds"), connection_,
              [&](db::Transaction &tr) { removed = RemoveProfileExcludedRounds(tr, profileId_); });
    if (removed > 0)
        ui::dialogs().message(QString::number(removed) +
                              QStringLiteral(" previously Excluded Rounds will now be included in the upload"));
    RefreshCompetitions();
}

void TKestrelbySetupForm::AddexcludedroundsbyDateRange1Click()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    const QDate start = pickDate(QStringLiteral("Select Start Date"));
    if (!start.isValid())
        return;
    const QDate end = pickDate(QStringLiteral("Select end date"));
    // The end must lie after the start. The same day twice, such as 5 May to 5 May, or a reversed
    // range ends the action without a message, just like a cancelled pick.
    if (!end.isValid() || start >= end)
        return;
    if (!RunAction(QStringLiteral("excluding the rounds"), connection_,
                   [&](db::Transaction &tr) { ExcludeRoundsByDateRange(tr, profileId_, start, end); }))
        return;
    RefreshCompetitions();
    ui::dialogs().message(QStringLiteral("Rounds played betweeen %1 and %2 have been added to Excluded Rounds")
                              .arg(start.toString(QStringLiteral("dd/MM/yyyy")), end.toString(QStringLiteral("dd/MM/yyyy"))));
}

void TKestrelbySetupForm::EditMailServerPropertiesButtonClick()
{
    openWorkstationSetup(MailPage);
    // Read again because the e-mail page may have changed the server.
    if (edtMailServer)
        edtMailServer->setText(smtpServerSetting());
}

void TKestrelbySetupForm::ButtonProxySettingsClick()
{
    openWorkstationSetup(ProxyPage);
}

void TKestrelbySetupForm::ButtonTestSettingsClick()
{
    if (ui::dialogs().ask(QStringLiteral("This will attempt to authenticate your username and password using the "
                                         "Synchronisation URL, please make sure that you are online before testing. Do "
                                         "you wish to continue?"),
                          ui::Button::Yes | ui::Button::No) == ui::Button::No)
        return;
    // Submitting fills the row in memory without posting it, so the test uses what is typed now
    // and Cancel can still drop it. The password comes straight from its edit.
    for (const auto &b : bindings_)
        if (const QString problem = b->submit(); !problem.isEmpty()) {
            ui::dialogs().message(problem, ui::Icon::Error);
            return;
        }
    const TSettingsTestResult r =
        testMembership(profile_.value(QStringLiteral("UPLOADERADDRESS")).toString(), typedUserName(),
                       edtPassword ? edtPassword->text() : QString());
    ui::dialogs().message(r.Text, r.Authenticated ? ui::Icon::Information : ui::Icon::Error);
}

void TKestrelbySetupForm::btnTestKBIDWHouseClick()
{
    for (const auto &b : bindings_)
        if (const QString problem = b->submit(); !problem.isEmpty()) {
            ui::dialogs().message(problem, ui::Icon::Error);
            return;
        }
    // IMPORTLOCKED holds "T" for the production URL and "F" for the test one. The base URL call
    // takes both as separate flags, so "T" is passed as false, true and "F" as true, false.
    const bool production = ui::isTrueValue(profile_.value(QStringLiteral("IMPORTLOCKED")));
    QString baseUrl;
    if (!RunCommand(QStringLiteral("testing the settings"), [&] {
            baseUrl = db::readOnly(
                connection_, [&](db::Transaction &read) { return OnlineApiBaseUrl(read, !production, production); });
        }))
        return;
    const TLeagueLookup r = lookupLeague(baseUrl, profile_.value(QStringLiteral("MAILSERVER")).toString(),
                                         edtApiKey ? edtApiKey->text() : QString());
    // Three outcomes are told apart: a league was found, the request failed with a message, or an
    // answer came without either, which means the ID and key fit no league.
    if (r.Found)
        ui::dialogs().message(QStringLiteral("These details give access to league :") + r.LeagueName);
    else if (!r.Error.isEmpty())
        ui::dialogs().message(QStringLiteral("There was a connection error, the message is ") + r.Error, ui::Icon::Error);
    else
        ui::dialogs().message(QStringLiteral("These details are not valid for any league"), ui::Icon::Error);
}

} // namespace pennant::sync
