/*
 * Edits one club, or in transfer mode one club of another association, on tabbed pages.
 * OpenFormWith opens the record and then has build() make the pages over the data sets, so it must
 * run before the window is shown. The club and its clearance method are cached updates in tr_,
 * which store() writes and commits together and reject() throws away. The lists run in read-only
 * transactions of their own, so they can be refreshed while the club is being edited. Most lists
 * wait for their tab: pageEntered loads them.
 */
#include "organisation/forms/ClubsForm.h"

#include "organisation/Clubs.h"
#include "core/CommandWindowRights.h"
#include "organisation/CustomFields.h"
#include "organisation/Officials.h"
#include "organisation/forms/CachedRows.h"
#include "organisation/forms/StoredLogo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListEditForm.h"
#include "organisation/forms/CustomFieldsForm.h"
#include "organisation/forms/LeaguesForms.h"
#include "organisation/forms/OfficialsPage.h"
#include "organisation/forms/PostcodeForms.h"
#include "organisation/forms/TeamsForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/Pictures.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "mail/forms/MessageEditorForm.h"
#include "members/MemberDetails.h"
#include "members/MemberServices.h"
#include "members/forms/MemberForm.h"
#include "shell/forms/EditorHelpers.h"
#include "shell/forms/ExportGrid.h"
#include "shell/forms/PreviewForm.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pennant::organisation {

namespace {

// With the folder "out" and the name "Rovers", "Officials for %1" becomes "out/Officials for
// Rovers". A separator is added only when the folder lacks one; an empty folder gives the bare
// name. No extension is added here.
QString exportBase(const QString &pattern, const QString &name)
{
    QString folder = Globals().ExportFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder + pattern.arg(name);
}

// Takes the whole model and not the selection: a line of headings, then the rows as displayed
// text. Tabs between cells and line feeds between rows let a spreadsheet split them into cells.
void copyGrid(QTableView *grid)
{
    QStringList lines;
    QAbstractItemModel *m = grid->model();
    QStringList head;
    for (int c = 0; c < m->columnCount(); ++c)
        head << m->headerData(c, Qt::Horizontal).toString();
    lines << head.join(QLatin1Char('\t'));
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        lines << cells.join(QLatin1Char('\t'));
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

} // namespace

// club_ and method_ share tr_, so one commit covers both; the other data sets take the connection
// and get their own transactions. The lambdas read clubId_ when they are called, because it is not
// set until OpenFormWith.
TClubsForm::TClubsForm(db::Connection &connection, QWidget *parent)
    : TTabbedRecordForm(connection, QStringLiteral("ClubsForm"), QStringLiteral("Club Administration"),
                        QStringLiteral("updating club data"), parent),
      club_(tr_), method_(tr_),
      leagues_(connection, db::TransactionOptions::readOnlyCommitted()),
      countries_(connection, db::TransactionOptions::readOnlyCommitted()),
      active_(connection, db::TransactionOptions::readOnlyCommitted()),
      inactive_(connection, db::TransactionOptions::readOnlyCommitted()),
      officials_(connection, db::TransactionOptions::readOnlyCommitted()),
      teams_(connection, db::TransactionOptions::readOnlyCommitted()),
      comps_(connection, db::TransactionOptions::readOnlyCommitted()),
      logo_(connection, [this] { return ClubPhotoSlot(clubId_); }, previewLogo, QStringLiteral("updating club logo")),
      officialsPage_(*this, connection, officials_,
                     {EntityClub, [this] { return clubId_; }, [this] { return clubId_; },
                      [](int member) { ShowMemberForm(member); }})
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::Clubs1Click));
    // The click handlers reach the league window and the image editor through these function
    // members and not directly.
    showLeagueForm = [this](int leagueId, const QString &mode) {
        TLeaguesForm form(connection_, this);
        form.OpenFormWith(leagueId, mode);
        form.exec();
    };
    previewLogo = [this](const QString &file, QString *accepted) { return PreviewImageFile(file, this, accepted); };
    editLogo = [this](const QImage &logo, QString *edited) {
        return ShowImagePreview(logo, Globals().Idctrl.CropOption, Globals().Idctrl.CropRatio, false, edited, this);
    };
    for (db::DataSet *ds : {&active_, &inactive_, &officials_, &teams_, &comps_, &leagues_, &countries_})
        ds->setUpdateMode(db::UpdateMode::ReadOnly);
    // With cached updates, post() keeps a change in memory until store() applies it, which is what
    // lets Cancel discard rows already posted.
    club_.setCachedUpdates(true);
    club_.setUpdateMode(db::UpdateMode::EditInsert);
    method_.setCachedUpdates(true);
    method_.setUpdateMode(db::UpdateMode::EditInsert);
    method_.setSelectSql(ClubTransferMethodSql());
    // All three columns are needed to find the row to update: the entity id alone does not tell
    // entity types or the two location types apart.
    method_.setUpdateTable(QStringLiteral("TRANSFERMETHODS"),
                           {QStringLiteral("ENTITYID"), QStringLiteral("ENTITYTYPE"), QStringLiteral("LOCATIONTYPE")});
    countries_.setSelectSql(CountryChoiceSql());
}

TClubsForm::~TClubsForm()
{
    // The watch's callback uses this form and club_, so it is ended while both still exist.
    suburbWatch_.reset();
}

// The order matters: transfer_ decides the SQL and the update table, the data sets are opened
// next, and build() comes after them because its editors and lookups are bound to them. The watch
// and the logo follow, as they need the finished window.
void TClubsForm::OpenFormWith(int clubId, const QString &mode, int leagueId)
{
    clubId_ = clubId;
    mode_ = mode;
    leagueId_ = leagueId;
    transfer_ = IsTransferMode(mode);

    method_.setParam(QStringLiteral("ClubID"), clubId);
    method_.setParam(QStringLiteral("LType"), LocationType(transfer_));
    method_.open();
    // A club without a row for this location type gets one preset to E, which the General page
    // shows as Email. It is written together with the club on OK.
    if (method_.isEmpty()) {
        method_.append();
        method_.setValue(QStringLiteral("ENTITYID"), clubId);
        method_.setValue(QStringLiteral("ENTITYTYPE"), 2);
        method_.setValue(QStringLiteral("METHOD"), QStringLiteral("E"));
        method_.setValue(QStringLiteral("LOCATIONTYPE"), LocationType(transfer_));
    } else {
        method_.edit();
    }

    leagues_.setSelectSql(ClubLeagueChoiceSql(transfer_));
    RefreshDataSet(leagues_, {RefreshTransaction::Commit});
    RefreshDataSet(countries_, {RefreshTransaction::Commit});
    club_.setSelectSql(ClubRecordSql(transfer_));
    club_.setUpdateTable(ClubTable(transfer_), {QStringLiteral("CLUB_ID")});
    club_.setParam(QStringLiteral("ClubID"), clubId);
    club_.open();
    // An id without a record means a new club. The caller has to bring the key with it, since the
    // row is appended under the id passed in and no key is taken here.
    isNew_ = club_.isEmpty();
    if (isNew_) {
        club_.append();
        club_.setValue(QStringLiteral("CLUB_ID"), clubId);
        if (leagueId > 0)
            club_.setValue(QStringLiteral("LEAGUE_ID"), leagueId);
        ApplyNewClubDefaults(club_, transfer_);
    } else {
        club_.edit();
        // A blank INCORPORATED, spaces included, becomes F inside the open edit, so it is written
        // with the next save even when the user changes nothing else.
        if (club_.value(QStringLiteral("INCORPORATED")).toString().trimmed().isEmpty())
            club_.setValue(QStringLiteral("INCORPORATED"), QStringLiteral("F"));
    }
    // The league is locked only for a new club started from a given league; an existing club
    // opened with a league id can still be moved to another. The League field reads this flag in
    // build().
    leagueFixed_ = leagueId > 0 && isNew_;
    if (!transfer_) {
        // One data set for each custom lookup field, with code types from -81 (n = 1) to -90 (n =
        // 10). They are held by pointer, so their addresses stay the same while the vector grows,
        // and they must be here before build() refers to them.
        for (int n = 1; n <= 10; ++n) {
            auto ds = std::make_unique<db::DataSet>(connection_, db::TransactionOptions::readOnlyCommitted());
            ds->setUpdateMode(db::UpdateMode::ReadOnly);
            ds->setSelectSql(ClubLookupChoicesSql());
            ds->setParam(QStringLiteral("CodeType"), -80 - n);
            ds->open();
            customLookups_.push_back(std::move(ds));
        }
        customDefs_.setSelectSql(CustomFieldLayoutSql());
        customDefs_.setParam(QStringLiteral("TableName"), QStringLiteral("CLUBS"));
        customDefs_.open();
        active_.setSelectSql(ClubActiveMembersSql());
        inactive_.setSelectSql(ClubInactiveMembersSql());
        officials_.setSelectSql(ClubOfficialsSql(Globals().InterfaceLanguage));
        teams_.setSelectSql(ClubTeamsSql());
        comps_.setSelectSql(TeamCompetitionsSql());
        for (db::DataSet *ds : {&active_, &inactive_, &officials_, &teams_})
            ds->setParam(QStringLiteral("ClubID"), clubId);
        // -1 is used where there is no team, here until the teams are loaded and later when the
        // club has none.
        comps_.setParam(QStringLiteral("TeamID"), -1);
        LoadOfficials();
    }
    build();
    if (transfer_)
        setWindowTitle(QStringLiteral("Clubs for Transfer Administration"));
    // Subscribed after the values above are set, so opening an existing club does not itself start
    // a postcode look-up. The field index is compared because the subscription reports changes of
    // the other fields too.
    if (!isNew_) {
        suburbWatch_ = club_.subscribe([this](const db::DataSetChange &c) {
            if (c.kind == db::DataSetChange::FieldChanged && c.field == club_.fieldIndex(QStringLiteral("SUBURB")))
                suburbChanged();
        });
    }
    // Comes after build(), which creates the label the logo is drawn in.
    if (!transfer_)
        logo_.show();
    // The notes would take Enter as a new line; eventFilter() turns it into OK.
    if (QWidget *notes = editor(QStringLiteral("NOTES")))
        notes->installEventFilter(this);
    pages_->setCurrentIndex(0);
    if (QWidget *name = editor(QStringLiteral("NAME")))
        name->setFocus();
}

// Makes a page with the grid at layout index 0 and a row for the count at index 1; callers add
// their own buttons below or insert between the two. A null count means no count label; otherwise
// the new label is handed back through it for the Load methods to fill. exportName holds %1 for
// the club's name.
QTableView *TClubsForm::addListPage(const QString &name, const QString &caption, db::DataSet &ds,
                                    QList<ui::FieldDef> columns, QLabel **count, const QString &exportName)
{
    auto *page = new QWidget(pages_);
    auto *layout = new QVBoxLayout(page);
    auto *grid = new ui::DataGrid(ds, std::move(columns), page);
    layout->addWidget(grid, 1);
    auto *row = new QHBoxLayout;
    if (count) {
        *count = new QLabel(page);
        row->addWidget(*count);
    }
    row->addStretch(1);
    layout->addLayout(row);
    addPage(page, name, caption);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid, exportName](const QPoint &pos) {
        QMenu menu(grid);
        // Read when the menu opens, so the file name follows a club name changed since the page
        // was built.
        const QString name = club_.value(QStringLiteral("NAME")).toString();
        // The first argument of ExportGrid picks the format: 1 for Excel, 3 for CSV and 2 for
        // HTML, which is not the menu's order. The captures are copies, so the actions do not
        // depend on the slot's parameters.
        menu.addAction(QStringLiteral("Excel"), [=] { RunCommand(QString(), [=] { ExportGrid(1, grid, exportBase(exportName, name)); }); });
        menu.addAction(QStringLiteral("CSV"), [=] { RunCommand(QString(), [=] { ExportGrid(3, grid, exportBase(exportName, name)); }); });
        menu.addAction(QStringLiteral("HTML"), [=] { RunCommand(QString(), [=] { ExportGrid(2, grid, exportBase(exportName, name)); }); });
        menu.addAction(QStringLiteral("To Clipboard"), [grid] { copyGrid(grid); });
        menu.exec(grid->viewport()->mapToGlobal(pos));
    });
    return grid;
}

// Transfer mode gets the General and Notes pages alone, without the logo. Members, officials,
// teams and custom fields are made only for the association's own clubs, and their data sets have
// their SQL set only in that case.
void TClubsForm::build()
{
    QVBoxLayout *root = buildRecord(club_);
    auto *top = new QHBoxLayout;
    pages_ = new QTabWidget(this);
    top->addWidget(pages_, 1);
    if (!transfer_) {
        auto *logoBox = new QVBoxLayout;
        logo_.build(this, logoBox, {.side = 160, .alignment = Qt::AlignCenter, .buttonsInARow = false});
        top->addLayout(logoBox);
        // These are the widgets of logo_ under the form's own names, not second ones. The filter
        // on the label is what brings its double-click to EditLogoClick.
        lblLogo = logo_.label;
        lblLogo->installEventFilter(this);
        btnLoadLogo = logo_.btnLoad;
        btnCameraLogo = logo_.btnCamera;
        btnClearLogo = logo_.btnClear;
    }
    root->addLayout(top, 1);

    // General details.
    ui::FieldDef league("LEAGUE_ID", "League/Association", ui::FieldKind::Lookup,
                        ui::Lookup::fromDataSet(leagues_, QStringLiteral("ID"), QStringLiteral("NAME")));
    league.readOnlyWhen = [this](const db::DataSet &) { return leagueFixed_; };
    // COUNTRY uses NAME both as key and as text, so the country's name itself is stored, whereas
    // LEAGUE_ID stores the league's ID and shows its name.
    QList<ui::FieldDef> general{
        {"NAME", "Club Name"},
        ui::FieldDef(QStringLiteral("ABBREVIATION"), Globals().ClubAbbrevCaption),
        league,
        {"CONTACTNAME", "Contact Name"},
        {"ADDRESS1", "Address 1"},
        {"ADDRESS2", "Address 2"},
        {"SUBURB", "Suburb"},
        {"STATE", "State"},
        {"POSTCODE", "Postcode"},
        {"COUNTRY", "Country", ui::FieldKind::Lookup,
         ui::Lookup::fromDataSet(countries_, QStringLiteral("NAME"), QStringLiteral("NAME"))},
        {"PHONE", "Phone"},
        {"ALT_PHONE", "Alt. Phone"},
        {"FACSIMILE", "Fax"},
        {"PAGER", "Mobile"},
        {"INTERNET", "Email "},
        {"EMAIL2", "Email 2"},
        {"ESTAB_YEAR", "Established", ui::FieldKind::Number, {}, 0},
        {"INCORPORATED", "Incorporated", ui::FieldKind::Check},
        {"INC_DATE", "Incorporation Date", ui::FieldKind::Date},
        {"ACN", "Corporation No"},
    };
    // A transfer club keeps its officers as three plain fields, because it has no Officials page.
    if (transfer_) {
        general += QList<ui::FieldDef>{{"SECRETARY", "Secretary"}, {"PRESIDENT", "President"}, {"MANAGER", "Manager"}};
    } else {
        general += QList<ui::FieldDef>{
            {"CLUBTYPE", "Club Type", ui::FieldKind::Lookup, ui::Lookup::fromPairs(ClubTypeChoices())},
            {"CLUBAGETYPE", "Age Type", ui::FieldKind::Lookup, ui::Lookup::fromPairs(ClubAgeTypeChoices())},
            {"CONTACT2TITLE", "Contact 2 Title"}, {"CONTACT2NAME", "Contact 2 Name"},
            {"CONTACT2EMAIL", "Contact 2 Email"}, {"CONTACT3TITLE", "Contact 3 Title"},
            {"CONTACT3NAME", "Contact 3 Name"}, {"CONTACT3EMAIL", "Contact 3 Email"},
            {"HOMEGROUNDNAME", "Home Ground"}, {"GROUNDADDRESS", "Ground Address"},
            {"GROUNDSUBURB", "Ground Suburb"}, {"GROUNDPOSTCODE", "Ground Postcode"},
            {"CLUBCOLOURS", "Club Colours"}};
    }
    QWidget *generalPage = addFieldPage(QStringLiteral("tabGeneral"), QStringLiteral("General"), general, club_);
    // METHOD belongs to method_ and not to club_, so it cannot join the list above and has
    // bindings of its own, placed under the other fields.
    auto *methodBindings = new ui::FieldBindings(
        method_,
        {{"METHOD", "Communicate with this club by", ui::FieldKind::Lookup,
          ui::Lookup::fromPairs({{QStringLiteral("E"), QStringLiteral("Email")}, {QStringLiteral("F"), QStringLiteral("Fax")}})}},
        generalPage);
    generalPage->layout()->addWidget(methodBindings->panel());
    auto *generalButtons = new QHBoxLayout;
    btnQuickAddLeague = ui::AddButton(generalPage, generalButtons, "btnQuickAddLeague", QStringLiteral("Add League"));
    btnPostcode = ui::AddButton(generalPage, generalButtons, "btnPostcode", QStringLiteral("Postcode"));
    btnEmail = ui::AddButton(generalPage, generalButtons, "btnEmail", QStringLiteral("Email"));
    btnEmail2 = ui::AddButton(generalPage, generalButtons, "btnEmail2", QStringLiteral("Email 2"));
    generalButtons->addStretch(1);
    // The cast is not checked: the page made by addFieldPage has to have a QVBoxLayout.
    static_cast<QVBoxLayout *>(generalPage->layout())->addLayout(generalButtons);
    // Hidden whenever the form was opened for a given league, also for an existing club whose
    // league can still be changed.
    btnQuickAddLeague->setVisible(leagueId_ <= 0);
    connect(btnQuickAddLeague, &QPushButton::clicked, this, &TClubsForm::QuickAddLeagueClick);
    connect(btnPostcode, &QPushButton::clicked, this, &TClubsForm::PostcodeClick);
    connect(btnEmail, &QPushButton::clicked, this, [this] { EmailClick(QStringLiteral("INTERNET")); });
    connect(btnEmail2, &QPushButton::clicked, this, [this] { EmailClick(QStringLiteral("EMAIL2")); });

    // Bond and notes ("Notes" only for another association's club).
    if (transfer_)
        addFieldPage(QStringLiteral("tabNotes"), QStringLiteral("Notes"), {{"NOTES", "Notes"}}, club_);
    else
        addFieldPage(QStringLiteral("tabBondNotes"), QStringLiteral("Bond/Notes"),
                {{"BOND", "Bond", ui::FieldKind::Number, {}, 2}, {"BOND_EXPIRY", "Bond Expiry", ui::FieldKind::Date},
                 {"NOTES", "Notes"}},
                club_);

    if (!transfer_) {
        const QList<ui::FieldDef> memberColumns{
            {"TITLE", "Title"}, {"SURNAME", "Surname"}, {"FIRST_NAME", "First Name"}, {"SEX", "Sex"},
            {"DATE_OF_BIRTH", "Date of Birth", ui::FieldKind::Date}, {"AGE", "Age"},
            {"IS_ACTIVE", "Financial", ui::FieldKind::Check}, {"LAST_RECD_GAME", "Last Recd Game"},
            {"CAREERGAMES", "Career Games"}, {"PLAYER_ID", "Member ID"}};
        auto *activeGrid = addListPage(QStringLiteral("tabActiveMembers"), QStringLiteral("Active Members"), active_,
                                       memberColumns, &lblActiveCount, QStringLiteral("Active Members for %1"));
        auto *inactiveGrid = addListPage(QStringLiteral("tabInactiveMembers"), QStringLiteral("Inactive Members"),
                                         inactive_, memberColumns, &lblInactiveCount,
                                         QStringLiteral("Inactive Members for %1"));
        activePage_ = activeGrid->parentWidget();
        inactivePage_ = inactiveGrid->parentWidget();
        // Each button works on the list of its own grid; the pointer copy in list is what the
        // lambda captures.
        for (auto [grid, ds] : {std::pair{activeGrid, &active_}, std::pair{inactiveGrid, &inactive_}}) {
            auto *b = new QPushButton(QStringLiteral("Edit Member Details"), grid->parentWidget());
            b->setAutoDefault(false);
            static_cast<QVBoxLayout *>(grid->parentWidget()->layout())->addWidget(b);
            db::DataSet *list = ds;
            connect(b, &QPushButton::clicked, this, [this, list] { EditMemberClick(*list, QStringLiteral("PLAYER_ID")); });
        }

        // addListPage returns a QTableView but creates a ui::DataGrid, so this cast holds as long
        // as it goes on doing so.
        auto *officialsGrid = static_cast<ui::DataGrid *>(
            addListPage(QStringLiteral("tabOfficials"), QStringLiteral("Officials"), officials_,
                        TOfficialsPage::Columns(), nullptr, QStringLiteral("Officials for %1")));
        officialsListPage_ = officialsGrid->parentWidget();
        officialsPage_.addButtons(officialsGrid, static_cast<QVBoxLayout *>(officialsGrid->parentWidget()->layout()));
        // Loaded now that the grid and its buttons exist; entering the tab reads the list again.
        LoadOfficials();

        teamsGrid_ = static_cast<ui::DataGrid *>(
            addListPage(QStringLiteral("tabClubTeams"), QStringLiteral("Club Teams"), teams_,
                        {{"TEAM_ID", "Team ID"}, {"TEAMNAME", "Team Name"}, {"LADDER_NAME", "Ladder Name"},
                         {"VENUE", "Home Ground/Venue"}, {"PHONE", "Phone"}, {"MOBILE", "Mobile"},
                         {"INTERNET", "Email"}},
                        nullptr, QStringLiteral("Team Details for %1")));
        QWidget *teamPage = teamsPage_ = teamsGrid_->parentWidget();
        compsGrid_ = new ui::DataGrid(comps_,
                                    {{"NAME", "Competition Name"}, {"ABBREVIATION", "Abbreviation"},
                                     {"START_DATE", "Start Date", ui::FieldKind::Date},
                                     {"STARTED", "Started", ui::FieldKind::Check},
                                     {"LAST_ROUND_PLAYED", "Last Round Played"},
                                     {"FINALS_DRAWN_UP", "Finals Drawn Up", ui::FieldKind::Check},
                                     {"COMP_ID", "Comp ID"}, {"NUM_ROUNDS", "Rounds"},
                                     {"ISCURRENT", "Current", ui::FieldKind::Check}},
                                    teamPage);
        // Index 1 puts the competitions directly under the teams grid, which is at 0, and above
        // the row addListPage made.
        static_cast<QVBoxLayout *>(teamPage->layout())->insertWidget(1, compsGrid_, 1);
        auto *teamButtons = new QHBoxLayout;
        lblChampPts = new QLabel(teamPage);
        lblChampPts->setObjectName(QStringLiteral("lblChampPts"));
        // Read once while the page is built; the label does not follow later changes of CHAMPPTS.
        lblChampPts->setText(QStringLiteral("club Championship Points: %1")
                                 .arg(club_.value(QStringLiteral("CHAMPPTS")).toDouble()));
        teamButtons->addWidget(lblChampPts);
        teamButtons->addStretch(1);
        btnEditTeam = ui::AddButton(teamPage, teamButtons, "btnEditTeam", QStringLiteral("Edit Team"));
        static_cast<QVBoxLayout *>(teamPage->layout())->addLayout(teamButtons);
        connect(btnEditTeam, &QPushButton::clicked, this, &TClubsForm::EditTeamClick);
        // Moving to another team refills the competitions below it. Until LoadTeams has run,
        // comps_ is closed and teamsLoaded_ false, so a scroll before that queries nothing.
        teams_.afterScroll = [this](db::DataSet &) {
            if (!comps_.isOpen() && !teamsLoaded_)
                return;
            RunCommand(QString(), [this] {
                comps_.setParam(QStringLiteral("TeamID"),
                                teams_.isEmpty() ? -1 : teams_.value(QStringLiteral("TEAM_ID")).toInt());
                RefreshDataSet(comps_, {RefreshTransaction::Commit});
            });
        };

        // Custom fields.
        QList<ui::FieldDef> custom;
        // These loops make 45 fields: 15 text, 10 number, 10 lookup, 5 true/false and 5 date. The
        // column name is the prefix and the number, such as CUSTOMTF1, with a general caption to
        // start from.
        for (int n = 1; n <= 15; ++n)
            custom.append(ui::FieldDef(QStringLiteral("CUSTOMTF%1").arg(n), QStringLiteral("Custom Text Field %1").arg(n)));
        for (int n = 1; n <= 10; ++n)
            custom.append(ui::FieldDef(QStringLiteral("CUSTOMNF%1").arg(n), QStringLiteral("Custom Number Field %1").arg(n),
                                       ui::FieldKind::Number));
        // Field n uses customLookups_[n - 1], so CUSTOMLUF1 shows the choices of code type -81.
        // The ten data sets made in OpenFormWith must exist by now, or the index runs past the
        // end.
        for (int n = 1; n <= 10; ++n)
            custom.append(ui::FieldDef(QStringLiteral("CUSTOMLUF%1").arg(n), QStringLiteral("Custom Lookup Field %1").arg(n),
                                       ui::FieldKind::Lookup,
                                       ui::Lookup::fromDataSet(*customLookups_[n - 1], QStringLiteral("UNIQUEID"),
                                                               QStringLiteral("NAME"))));
        for (int n = 1; n <= 5; ++n)
            custom.append(ui::FieldDef(QStringLiteral("CUSTOMBF%1").arg(n), QStringLiteral("Custom True/False Field %1").arg(n),
                                       ui::FieldKind::Check));
        for (int n = 1; n <= 5; ++n)
            custom.append(ui::FieldDef(QStringLiteral("CUSTOMDTF%1").arg(n), QStringLiteral("Custom Date Field %1").arg(n),
                                       ui::FieldKind::Date));
        addCustomFieldPage(custom, club_, QStringLiteral("CLUBS"), QStringLiteral("Clubs"));
        ApplyCustomFieldLayout();
        // Connected after the pages are added, because QTabWidget also reports a current page when
        // the first one goes in, and that would start loading in the middle of build().
        connect(pages_, &QTabWidget::currentChanged, this, &TClubsForm::pageEntered);
    }

    registerDataSet(QStringLiteral("FIBClubQuery"), club_);
    registerDataSet(QStringLiteral("FIBTransferMethodQuery"), method_);
    registerDataSet(QStringLiteral("FIBActiveMembersQuery"), active_);
    registerDataSet(QStringLiteral("FIBInactiveMembersQuery"), inactive_);
    registerDataSet(QStringLiteral("FIBOfficialsQuery"), officials_);
    registerDataSet(QStringLiteral("FIBTeamsQuery"), teams_);
}

// Active members and teams are read on the first visit and then kept; inactive members and
// officials are read again on each visit. Going back to the Active Members tab therefore runs no
// query, while going back to Inactive Members does.
void TClubsForm::pageEntered(int index)
{
    // By the page itself: its tab shows the customer's words.
    QWidget *entered = pages_->widget(index);
    RunCommand(QString(), [this, entered] {
        if (!entered)
            return;
        if (entered == activePage_ && !activeLoaded_)
            LoadActiveMembers();
        else if (entered == inactivePage_)
            LoadInactiveMembers();
        else if (entered == officialsListPage_)
            LoadOfficials();
        else if (entered == teamsPage_ && !teamsLoaded_)
            LoadTeams();
    });
}

void TClubsForm::LoadActiveMembers()
{
    // The commit concerns the list's own transaction. The club being edited lives in tr_ and is
    // not touched.
    RefreshDataSet(active_, {RefreshTransaction::Commit});
    // Set after the refresh, so a load that throws is tried again on the next visit to the tab.
    activeLoaded_ = true;
    if (lblActiveCount)
        lblActiveCount->setText(ui::CountText(active_.recordCount(), QStringLiteral("members")));
}

void TClubsForm::LoadInactiveMembers()
{
    RefreshDataSet(inactive_, {RefreshTransaction::Commit});
    if (lblInactiveCount)
        lblInactiveCount->setText(ui::CountText(inactive_.recordCount(), QStringLiteral("members")));
}

void TClubsForm::LoadOfficials()
{
    officialsPage_.load();
}

void TClubsForm::LoadTeams()
{
    // Set before the refresh, because moving to a row can call teams_.afterScroll, which checks
    // this flag while comps_ is still closed.
    teamsLoaded_ = true;
    RefreshDataSet(teams_, {RefreshTransaction::Commit});
    // Done here as well as in afterScroll, so the competitions are right for a club without teams
    // too: TeamID is then -1.
    comps_.setParam(QStringLiteral("TeamID"), teams_.isEmpty() ? -1 : teams_.value(QStringLiteral("TEAM_ID")).toInt());
    RefreshDataSet(comps_, {RefreshTransaction::Commit});
    if (btnEditTeam)
        btnEditTeam->setEnabled(!teams_.isEmpty());
}

void TClubsForm::EditMemberClick(db::DataSet &list, const QString &keyField)
{
    RunCommand(QStringLiteral("updating member data"), [&] {
        if (!list.isOpen() || list.isEmpty())
            return;
        // The key is kept before the member window opens, because the reloads below lose the
        // current row.
        const QVariant member = list.value(keyField);
        ShowMemberForm(member.toInt());
        // Both lists are read again, since the edit may have changed which of them the member
        // belongs in. If the member has left this list, locate() finds nothing and that is not
        // treated as an error.
        LoadActiveMembers();
        LoadInactiveMembers();
        list.locate(keyField, member);
    });
}

void TClubsForm::EditTeamClick()
{
    RunCommand(QString(), [this] {
        if (teams_.isEmpty())
            return;
        // 0 is passed when no competition is loaded or the team has none.
        const int comp = comps_.isOpen() && !comps_.isEmpty() ? comps_.value(QStringLiteral("COMP_ID")).toInt() : 0;
        TTeamsForm::Open(connection_, TTeamsForm::ModeEdit, comp, teams_.value(QStringLiteral("TEAM_ID")).toInt(), 1);
        // Reads the teams again however the team window was closed, so changes made there show up
        // in the grid.
        LoadTeams();
    });
}

void TClubsForm::LoadLogoClick() { logo_.loadClick(); }

// The picture is stored at once through the connection and not in tr_, so a later Cancel of the
// club does not take it back.
void TClubsForm::EditLogoClick()
{
    RunCommand(QStringLiteral("updating photo information"), [this] {
        if (!logo_.hasLogo())
            return;
        CheckWrite(NoArea, wkEdit);
        QString edited;
        // The editor hands back the path of a file, not an image. False or an empty path means
        // nothing is to be stored, and so does a file that cannot be decoded below.
        if (!editLogo(LoadPictureFromBlob(connection_, ClubPhotoSlot(clubId_)), &edited) || edited.isEmpty())
            return;
        const QImage picture(edited);
        if (picture.isNull())
            return;
        if (!SavePictureToBlob(connection_, ClubPhotoSlot(clubId_), picture))
            throw db::DbError(QStringLiteral("The logo could not be stored."));
        logo_.show();
    });
}

void TClubsForm::CameraLogoClick() { logo_.cameraClick(); }

void TClubsForm::ClearLogoClick() { logo_.clearClick(); }

void TClubsForm::QuickAddLeagueClick()
{
    RunCommand(QStringLiteral("updating league data"), [this] {
        // Asked before a key is taken; the league window asks again.
        CheckCommandWrite(MainCommand::Leagues1Click, wkAdd);
        // Puts what was typed into the data sets before another window opens and before the
        // editors are reverted at the end. A problem is thrown so that RunCommand shows it and no
        // key is taken.
        if (const QString problem = submitAll(); !problem.isEmpty())
            throw EPYCException(problem);
        // The key's table and the window's mode must go together: ToFroms with "transferleagues",
        // Leagues with "league".
        const int key = NextTableID(transfer_ ? QStringLiteral("ToFroms") : QStringLiteral("Leagues"), true).toInt();
        showLeagueForm(key, transfer_ ? QStringLiteral("transferleagues") : QStringLiteral("league"));
        // Adds the new league to the choices only; the club's LEAGUE_ID is not set to it.
        RefreshDataSet(leagues_, {RefreshTransaction::Commit});
        for (const auto &b : bindings_)
            b->revert();
    });
}

void TClubsForm::PostcodeClick()
{
    RunCommand(QString(), [this] {
        // The choice starts from the suburb in the data set, so what is still in the editors has
        // to be put there first.
        if (const QString problem = submitAll(); !problem.isEmpty())
            throw EPYCException(problem);
        const QString suburb = club_.value(QStringLiteral("SUBURB")).toString();
        const auto pick = TEditPostcodeForm::Pick(connection_, suburb, club_.value(QStringLiteral("COUNTRY")).toString());
        if (!pick)
            return;
        // POSTCODE goes in before SUBURB: for an existing club, setting the suburb calls
        // suburbChanged(), which must find the picked postcode already there. An unchanged suburb
        // is not written, so it starts no look-up.
        club_.setValue(QStringLiteral("POSTCODE"), pick->PostCode);
        const QString kept = SuburbAfterPostcodePick(suburb, pick->Suburb);
        if (kept != suburb)
            club_.setValue(QStringLiteral("SUBURB"), kept);
    });
}

void TClubsForm::suburbChanged()
{
    RunCommand(QString(), [this] {
        QString postcode = club_.value(QStringLiteral("POSTCODE")).toString();
        const QString before = postcode;
        // postcode goes in with the current value and may come back changed.
        LookupPostcode(connection_, club_.value(QStringLiteral("SUBURB")).toString(),
                       club_.value(QStringLiteral("STATE")).toString(), postcode);
        // An empty result never wipes out a postcode, and an equal one is not written. Writing
        // POSTCODE reaches the watch again, but the watch reacts only to SUBURB, so this does not
        // loop.
        if (!postcode.isEmpty() && postcode != before)
            club_.setValue(QStringLiteral("POSTCODE"), postcode);
    });
}

// Both email buttons come here with their own column, INTERNET or EMAIL2. The right is checked
// before the editors are read.
void TClubsForm::EmailClick(const QString &field)
{
    RunCommand(QString(), [this, field] {
        CheckWrite(raEmail);
        if (const QString problem = submitAll(); !problem.isEmpty())
            throw EPYCException(problem);
        const QString to = club_.value(field).toString().trimmed();
        // Leaves without a message when there is no address, and before a message number is taken.
        if (to.isEmpty())
            return;
        const int id = NextTableID(QStringLiteral("Messages"), true).toInt();
        mail::TMessageEditorForm editor(this);
        editor.OpenFormWith(id, to, QString(), QString(), QString(), QString(), QString(), false, QString(),
                            QStringLiteral("MailBox"));
        editor.exec();
    });
}

// Returns the text of the first problem, or an empty string when the club may be saved. What was
// typed is submitted first, so the name tested is the one on the screen; a name of spaces counts
// as none.
QString TClubsForm::validate()
{
    if (const QString problem = submitAll(); !problem.isEmpty())
        return problem;
    if (club_.value(QStringLiteral("NAME")).toString().trimmed().isEmpty()) {
        // The name is on the first page, which has to be in front before its editor can take the
        // focus.
        pages_->setCurrentIndex(0);
        if (QWidget *name = editor(QStringLiteral("NAME")))
            name->setFocus();
        return QStringLiteral("You must enter a name for the club");
    }
    return {};
}

void TClubsForm::store()
{
    // The club and its clearance method, in the form's one transaction.
    if (ui::HasPendingEdits(club_))
        club_.post();
    // post() is called only on a row in edit or insert, as a row may already have been posted by
    // an earlier attempt.
    if (ui::HasPendingEdits(method_))
        method_.post();
    tr_.ensureStarted();
    // Both sets of updates are written before the one commit, so the club and its method are saved
    // together or not at all. An exception leaves before the commit.
    club_.applyUpdates();
    method_.applyUpdates();
    tr_.commit();
}

// Both rows return to edit, so the user can correct them and the next OK posts them again.
void TClubsForm::saveFailed() { EditAgain({&club_, &method_}); }

void TClubsForm::reject()
{
    // The rows are discarded before the dialog closes. QDialog sends Esc here as well, so that
    // route drops the changes just as Cancel does.
    DiscardRows(tr_, {&club_, &method_});
    RecordDialog::reject();
}

bool TClubsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblLogo && event->type() == QEvent::MouseButtonDblClick) {
        EditLogoClick();
        return true;
    }
    // Enter saves the club also while the notes have the focus.
    if (event->type() == QEvent::KeyPress && watched == editor(QStringLiteral("NOTES"))) {
        // The main and the keypad Enter are both taken, and modifiers are not looked at, so
        // Shift+Enter saves too. Returning true keeps the line break out of the notes.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OKBtnClick();
            return true;
        }
    }
    return RecordDialog::eventFilter(watched, event);
}

} // namespace pennant::organisation
