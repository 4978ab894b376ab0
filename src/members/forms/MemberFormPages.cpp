// The Member Details window's pages with their own data: membership package
// and terms, the club and seasons, baseball/softball; the exits of the name
// editors; the main window's commands the window runs.
#include "members/forms/MemberForm.h"
#include "core/MainCommand.h"
#include "members/forms/EditPermitForm.h"
#include "members/forms/MemberClubsForm.h"
#include "members/forms/MemberSeasonForm.h"

#include "core/ErrorBox.h"
#include "core/FailureShownAs.h"
#include "core/GlobalState.h"
#include "core/Language.h"
#include "core/MaindataModule.h"
#include "members/forms/EditMemberTypeForm.h"
#include "core/Pictures.h"
#include "core/Terminology.h"
#include "reports/ReportSupport.h"
#include "core/Rights.h"
#include "members/MemberClubs.h"
#include "members/MemberSeasons.h"
#include "members/MemberServices.h"
#include "members/MembershipPackage.h"
#include "shell/forms/ExportGrid.h"
#include "shell/forms/PreviewForm.h"
#include "platform/ui/WaitCursor.h"
#include "platform/db/UpperCase.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QComboBox>
#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant {

namespace {

// True while the record is open for change. The handlers below ask this before setValue, since a
// data set that is merely browsed has no record to write into.
bool editing(const db::DataSet &ds)
{
    return ds.state() == db::DataSetState::Edit || ds.state() == db::DataSetState::Insert;
}

// The flag columns hold the letters T and F, not booleans.
QString tf(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }

} // namespace

// Membership Details -----------------------------------------------------------------------

void TMemberForm::buildMembershipPage()
{
    using ui::FieldKind;
    QWidget *inner = addFieldsPage(
        QStringLiteral("tabMembershipDetails"), QStringLiteral("Membership Details"),
        {{"JOINING_FEE", "Joining Fee", FieldKind::Number},
         {"FEE", "Fee", FieldKind::Number},
         {"TAX", "Tax", FieldKind::Number},
         {"FINANCIAL_BALANCE", "Balance Total", FieldKind::Number, {}, 2},
         {"PAID", "Amount Paid", FieldKind::Number},
         {"TOTAL_FINANCIAL_BALANCE", "Balance Owing", FieldKind::Number, {}, 2},
         {"DUE_DATE", "Balance (Due Date)", FieldKind::Date},
         {"FIRST_REGISTERED", "First Registered Date", FieldKind::Date},
         {"LAST_REGISTERED", "Last Registered Date", FieldKind::Date},
         {"DURATION", "Duration", FieldKind::Number, {}, 0},
         {"DURATIONTYPE", "Duration Type", FieldKind::Lookup,
          ui::Lookup::fromPairs({{QStringLiteral("days"), "days"},
                                 {QStringLiteral("months"), "months"},
                                 {QStringLiteral("weeks"), "weeks"},
                                 {QStringLiteral("years"), "years"}})},
         {"REG_UNTIL_DATE", "Registered Until Date", FieldKind::Date},
         {"IS_ACTIVE", "Financial", FieldKind::Check},
         {"LIFEMEMBER", "Life Member", FieldKind::Check},
         {"MAILINGLIST", "Mailing List", FieldKind::Check},
         {"DECEASED", "Deceased", FieldKind::Check}},
        FIBMemberQuery);
    auto *layout = static_cast<QVBoxLayout *>(inner->layout());

    // The package pick, bound on its own so that a declined choice shows the row again.
    QList<ui::FieldDef> package{{"MEMBERTYPEID", "Membership Package", FieldKind::Lookup,
                                 ui::Lookup::fromDataSet(FIBMemberTypeQuery, QStringLiteral("MEMBERTYPEID"),
                                                         QStringLiteral("DESCRIPTION"))}};
    package[0].readOnlyWhen = [this](const db::DataSet &) { return fieldReadOnly(QStringLiteral("MEMBERTYPEID")); };
    // The same record as the page above, under a second binding. revert() on this one can then put
    // the package back without touching what was typed in the other fields.
    auto binding = std::make_unique<ui::FieldBindings>(FIBMemberQuery, package, inner);
    packageBinding_ = binding.get();
    auto *row = new QHBoxLayout;
    row->addWidget(binding->panel(), 1);
    auto *packages = new QPushButton(QStringLiteral("..."), inner);
    packages->setObjectName(QStringLiteral("btnQuickEditPackages"));
    packages->setToolTip(QStringLiteral("Add/Edit Membership Packages"));
    packages->setAutoDefault(false);
    row->addWidget(packages);
    layout->insertLayout(0, row);
    // bindings_ owns the binding from here on; packageBinding_ is a plain pointer and stays valid
    // as long as the entry is not removed from the list.
    bindings_.push_back(std::move(binding));
    connect(packages, &QPushButton::clicked, this, [this] { MemberPackagesButtonClick(); });
    // activated comes from a pick by the user and not from a change made in code, so revert() on
    // the binding does not lead back into the handler.
    if (auto *combo = qobject_cast<QComboBox *>(packageBinding_->editor(QStringLiteral("MEMBERTYPEID"))))
        connect(combo, &QComboBox::activated, this, [this, combo](int index) {
            DB_MembershipPackageCloseUp(index >= 0 ? combo->itemData(index) : QVariant());
        });

    auto *police = new QGroupBox(QStringLiteral("Police Check Data"), inner);
    auto *pl = new QVBoxLayout(police);
    QList<ui::FieldDef> checks{{"POLICECHECKDATE", "Police Check Date", FieldKind::Date},
                               {"POLICECHECKEXPDATE", "Police Check Exp Date", FieldKind::Date},
                               {"POLICECHECKID", "Police Check Number"}};
    // The closure outlives the loop, so it keeps its own copy of the field name instead of a
    // reference to d.
    for (ui::FieldDef &d : checks)
        d.readOnlyWhen = [this, f = d.field](const db::DataSet &) { return fieldReadOnly(f); };
    auto policeBinding = std::make_unique<ui::FieldBindings>(FIBMemberQuery, checks, police);
    pl->addWidget(policeBinding->panel());
    bindings_.push_back(std::move(policeBinding));
    layout->addWidget(police);
}

// Reads the package list anew for this member. Runs when the page is shown and after the packages
// window, so that packages changed there appear. A member without a package passes 0 as the
// current one.
void TMemberForm::LoadMemberPackages()
{
    RunCommand(QStringLiteral("reading the membership packages"), [&] {
        FIBMemberTypeQuery.close();
        FIBMemberTypeQuery.setParam(QStringLiteral("MemberType"),
                                    FIBMemberQuery.isNull(QStringLiteral("MEMBERTYPEID"))
                                        ? 0 : FIBMemberQuery.value(QStringLiteral("MEMBERTYPEID")).toInt());
        FIBMemberTypeQuery.open();
    });
    // The editor has to show the record's value against the new list. The binding is missing until
    // buildMembershipPage has run.
    if (packageBinding_)
        packageBinding_->revert();
}

// Carries out a pick in the package box. It finds the package's row, lets ChooseMemberPackage work
// on the member record with it, writes an action for any outcome but Nothing, and at the end sets
// the box back to what the record holds, whether the choice was taken or not.
void TMemberForm::DB_MembershipPackageCloseUp(const QVariant &key)
{
    if (!editing(FIBMemberQuery) || fieldReadOnly(QStringLiteral("MEMBERTYPEID")))
        return;
    // Stays at its default when the key is null or invalid, and is passed on like that to stand
    // for no package.
    MemberPackage chosen;
    if (!key.isNull() && key.isValid()) {
        // locate also makes the row current, which PackageOfRow needs. A key that is not in the
        // list changes nothing in the record.
        if (!FIBMemberTypeQuery.locate(QStringLiteral("MEMBERTYPEID"), key)) {
            packageBinding_->revert();
            return;
        }
        chosen = PackageOfRow(FIBMemberTypeQuery);
    }
    const PackageChoiceOutcome outcome = ChooseMemberPackage(FIBMemberQuery, chosen, ShownPackageID);
    if (outcome != PackageChoiceOutcome::Nothing) {
        // Logged with the member's save (and dropped with its cancel).
        const QString user = MaindataModule().UserID.isEmpty() ? UserRights().UserID : MaindataModule().UserID;
        // A failure to write the action is shown but does not call the choice back.
        try {
            WriteMemberAction(writeTransaction(), 9, FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt(), user);
        } catch (const std::exception &e) {
            showRefusal(e);
        }
    }
    packageBinding_->revert();
}

// Watches the member record and works out expiry and balances again when a column they depend on
// changes. Calling it a second time adds no second subscription while the first is alive; it just
// switches the handlers on again.
void TMemberForm::AttachFieldHandlers()
{
    handlersActive_ = true;
    if (fieldHandlers_.dataSetAlive())
        return;
    fieldHandlers_ = FIBMemberQuery.subscribe([this](const db::DataSetChange &change) {
        // Skips changes made while the handlers are off, while values are being restored, or while
        // the calculations below are running. Without inHandler_, a column set by a calculation
        // could start it again and recurse.
        if (change.kind != db::DataSetChange::FieldChanged || !handlersActive_ || inHandler_ || restoring_
            || !editing(FIBMemberQuery) || change.field < 0)
            return;
        const QString field = FIBMemberQuery.field(change.field).name;
        const bool expiry = IsExpiryColumn(field), balance = IsBalanceColumn(field);
        if (!expiry && !balance)
            return;
        inHandler_ = true;
        try {
            if (expiry)
                ApplyExpiry(FIBMemberQuery);
            if (balance)
                ApplyBalances(FIBMemberQuery);
        } catch (const std::exception &e) {
            // The expiry or balance could not be worked out: say so rather
            // than leave an old value looking current.
            showRefusal(e);
        }
        // Reached after a failure too, because the exception was caught above; otherwise one bad
        // value would switch the calculations off for good.
        inHandler_ = false;
    });
}

void TMemberForm::MemberPackagesButtonClick()
{
    if (!OpenAsMainCommand(MainCommand::MemberTypes1Click,
                           [this] { OpenMembershipPackages(MaindataModule().MainFIBDatabase, this); }))
        return;
    LoadMemberPackages();
}

void TMemberForm::GradeButtonClick()
{
    MemberWindows().runMainCommand(MainCommand::Grades1Click);
    RunCommand(QStringLiteral("reading the grades"), [&] {
        FIBGradeQuery.refresh();
    });
}

// Baseball/Softball --------------------------------------------------------------------------

void TMemberForm::buildBaseballPage()
{
    using ui::FieldKind;
    // These flags live in a record of their own, FIBPlaybaseQuery, which TabSheetSoftBaseShow
    // opens. The main area of interest sits on the same page but is a column of the member record,
    // so it gets a separate binding below.
    QWidget *inner = addFieldsPage(QStringLiteral("tabBaseballSoftball"), QStringLiteral("Baseball/Softball"),
                                   {{"NON_NATIONAL", "Non National", FieldKind::Check},
                                    {"LH_HITTER", "LH Hitter", FieldKind::Check},
                                    {"RH_HITTER", "RH Hitter", FieldKind::Check},
                                    {"LH_PITCHER", "LH Pitcher", FieldKind::Check},
                                    {"RH_PITCHER", "RH Pitcher", FieldKind::Check},
                                    {"TBALL", "TBaller", FieldKind::Check},
                                    {"MASTERS", "Masters", FieldKind::Check},
                                    {"SLOW_PITCH", "Slow Pitch", FieldKind::Check},
                                    {"LIFE_MEMBER", "Life Member", FieldKind::Check},
                                    {"PARTICIPATING_IN_SCORER", "Scorer", FieldKind::Check}},
                                   FIBPlaybaseQuery);
    QList<ui::FieldDef> mai{{"MAI", "Main Area of Interest", FieldKind::Lookup,
                             ui::Lookup::fromPairs({{QStringLiteral("P"), "Player"},
                                                    {QStringLiteral("C"), "Coach"},
                                                    {QStringLiteral("U"), "Match Official"},
                                                    {QStringLiteral("A"), "Administrator"},
                                                    {QStringLiteral("S"), "Scorer"},
                                                    {QStringLiteral("T"), "TBaller"},
                                                    {QStringLiteral("M"), "Masters"},
                                                    {QStringLiteral("I"), "Miscellaneous"}})}};
    mai[0].readOnlyWhen = [this](const db::DataSet &) { return fieldReadOnly(QStringLiteral("MAI")); };
    auto binding = std::make_unique<ui::FieldBindings>(FIBMemberQuery, mai, inner);
    static_cast<QVBoxLayout *>(inner->layout())->addWidget(binding->panel());
    if (auto *combo = qobject_cast<QComboBox *>(binding->editor(QStringLiteral("MAI")))) {
        combo->setObjectName(QStringLiteral("MainRoleChoice"));
        // The pick is written at once and not with the other fields, because MainRoleClick goes on
        // to set flags that go with it. Choosing Coach stores C and calls MainRoleClick with C.
        connect(combo, &QComboBox::activated, this, [this, combo](int index) {
            if (!editing(FIBMemberQuery) || fieldReadOnly(QStringLiteral("MAI")))
                return;
            const QString key = index >= 0 ? combo->itemData(index).toString() : QString();
            // An empty key is stored as null, and the null QChar then falls to the default case of
            // MainRoleClick.
            FIBMemberQuery.setValue(QStringLiteral("MAI"), key.isEmpty() ? QVariant() : QVariant(key));
            MainRoleClick(key.isEmpty() ? QChar() : key.at(0));
        });
    }
    bindings_.push_back(std::move(binding));
}

void TMemberForm::TabSheetSoftBaseShow()
{
    // Closing and opening the record again would throw away flags already ticked but not saved.
    if (baseballLoaded_)
        return;
    const QVariant id = FIBMemberQuery.value(QStringLiteral("PLAYER_ID"));
    RunCommand(QStringLiteral("opening baseball data"), [&] {
        FIBPlaybaseQuery.close();
        FIBPlaybaseQuery.setParam(QStringLiteral("PlayerID"), id);
        FIBPlaybaseQuery.open();
        // A member without a row gets a new one with the ten flags of the page set to F, so none
        // of them is left null; an existing row is put in edit. Either way the data set ends up
        // open for change, which MainRoleClick checks before it ticks a flag.
        if (FIBPlaybaseQuery.isEmpty()) {
            FIBPlaybaseQuery.append();
            FIBPlaybaseQuery.setValue(QStringLiteral("PLAYER_ID"), id);
            for (const char *f : {"NON_NATIONAL", "LH_HITTER", "RH_HITTER", "LH_PITCHER", "RH_PITCHER", "TBALL",
                                  "MASTERS", "SLOW_PITCH", "LIFE_MEMBER", "PARTICIPATING_IN_SCORER"})
                FIBPlaybaseQuery.setValue(QString::fromLatin1(f), QStringLiteral("F"));
        } else {
            FIBPlaybaseQuery.edit();
        }
        // Set last and inside the command, so a failed open leaves it false and the next visit
        // tries again.
        baseballLoaded_ = true;
    });
}

// Brings the role flags in line with the chosen main role. A, I, S, T and M add a flag and leave
// the others as they are; P, C and U take theirs from the seasons.
void TMemberForm::MainRoleClick(QChar choice)
{
    if (!editing(FIBMemberQuery))
        return;
    switch (choice.unicode()) {
    case 'A':
        FIBMemberQuery.setValue(QStringLiteral("OFFICIAL"), QStringLiteral("T"));
        break;
    case 'I':
        FIBMemberQuery.setValue(QStringLiteral("MISC"), QStringLiteral("T"));
        break;
    case 'S':
    case 'T':
    case 'M': {
        // Loads the baseball record if that has not happened yet. Should the load fail, the data
        // set is not in edit and the flag is passed over.
        TabSheetSoftBaseShow();
        const char *column = choice == QLatin1Char('S') ? "PARTICIPATING_IN_SCORER" : choice == QLatin1Char('T') ? "TBALL" : "MASTERS";
        if (editing(FIBPlaybaseQuery))
            FIBPlaybaseQuery.setValue(QString::fromLatin1(column), QStringLiteral("T"));
        break;
    }
    case 'P':
    case 'C':
    case 'U':
        // These three flags are worked out from the member's seasons, so the pick alone does not
        // tick them.
        recalcSeasonRoles();
        break;
    default:
        break;
    }
    MemberTypeClick(nullptr);
}

// Pages shown --------------------------------------------------------------------------------

void TMemberForm::pageShown(int index)
{
    QWidget *w = pages_->widget(index);
    if (!w)
        return;
    // By the page's name: its tab shows the customer's words.
    const QString name = w->objectName();
    // Page names lead to the loading each page needs. A page not caught by the first tests is
    // treated as a role page when its name begins with tab and it holds an inner tab widget of the
    // matching name: tabCoach would need PageControlCoach, since mid(3) drops the first three
    // letters.
    if (name == QLatin1String("tabBaseballSoftball"))
        TabSheetSoftBaseShow();
    else if (name == QLatin1String("tabMembershipDetails"))
        LoadMemberPackages();
    else if (name == QLatin1String("tabPlayer")) {
        // The career captions name the competition level whose games count.
        QString level;
        RunCommand(QStringLiteral("reading the career level"), [&] {
            level = CodeName(tr_, Globals().Idctrl.CareerLevel).trimmed();
        });
        const std::pair<const char *, const char *> captions[] = {{"CAREER_GAMES", "Career Games"},
                                                                  {"CAREERGOALS", "Career Goals"}};
        // The field may be on any of the bindings, and label() gives null on those that lack it.
        // With the level Senior the caption becomes Career Games and, on a second line, (Senior).
        // Without a level the plain caption stands.
        for (const auto &[field, text] : captions)
            for (const auto &b : bindings_)
                if (QLabel *l = b->label(QString::fromLatin1(field)))
                    l->setText(level.isEmpty() ? QString::fromLatin1(text)
                                               : QStringLiteral("%1\n(%2)").arg(QString::fromLatin1(text), level));
        // The inner tab in front gets no change signal of its own when the outer page comes up, so
        // it is loaded from here.
        PageControlPlayerInfoChange();
    }
    else if (name == QLatin1String("tabSeasons") && !seasonsLoaded_) {
        // Read on the first visit. From then on seasonsLoaded_ also tells MemberClubsClick that
        // the lists are in use and must be refreshed.
        LoadClubSeasons();
        LoadLeagueSeasons();
        seasonsLoaded_ = true;
    } else if (name.startsWith(QLatin1String("tab"))
               && w->findChild<QTabWidget *>(QStringLiteral("PageControl") + name.mid(3)))
        roleTabShown(w);
    else if (name == QLatin1String("tabAdditionalInfo"))
        RunCommand(QStringLiteral("reading the member pick lists"), [&] {
            for (db::DataSet *ds : {codeLists_[0].get(), codeLists_[1].get(), codeLists_[2].get(),
                                    codeLists_[3].get(), codeLists_[4].get(), &FIBCountryQuery})
                ds->refresh();
        });
}

// Clubs and seasons --------------------------------------------------------------------------

void TMemberForm::LoadMemberClubs(int clubId)
{
    // "Multiple Clubs Selected" for more than one current row of an existing
    // club, else that row's club; without a row the club given. The two data
    // sets keep their statements prepared from one member to the next.
    QString text;
    // text is filled inside the command and shown after it, so a failed read blanks the caption
    // instead of leaving an earlier club there.
    RunCommand(QStringLiteral("reading the member's clubs"), [&] {
        FIBMemberClubQuery.close();
        FIBMemberClubQuery.setParam(QStringLiteral("PID"), FIBMemberQuery.value(QStringLiteral("PLAYER_ID")));
        FIBMemberClubQuery.open();
        if (FIBMemberClubQuery.recordCount() > 1) {
            text = QStringLiteral("Multiple Clubs Selected");
        } else if (FIBMemberClubQuery.recordCount() == 1) {
            text = FIBMemberClubQuery.value(QStringLiteral("NAME")).toString();
        } else {
            // Reached when the member has no current club row. MemberClubsClick passes -1 here,
            // having no club to offer, and the caption stays empty unless a club has that id.
            FIBClubNameQuery.close();
            FIBClubNameQuery.setParam(QStringLiteral("CID"), clubId);
            FIBClubNameQuery.open();
            if (!FIBClubNameQuery.isEmpty())
                text = FIBClubNameQuery.value(QStringLiteral("NAME")).toString();
        }
    });
    if (clubName_)
        clubName_->setText(text);
}

QString TMemberForm::clubText() const { return clubName_ ? clubName_->text() : QString(); }

QWidget *TMemberForm::notCurrentBox() const { return notCurrentBox_; }

namespace {

// Columns shared by the club and the league list; the club list has the club's name in front. The
// OTHER columns are part of both lists, and buildSeasonsPage hides the ones not in use.
QList<ui::FieldDef> seasonColumns(bool withClub, const QString &other1, const QString &other2)
{
    using ui::FieldKind;
    QList<ui::FieldDef> c;
    if (withClub)
        c.append(ui::FieldDef("CLUBNAME", "Club"));
    c += QList<ui::FieldDef>{{"SEASONNAME", "Season"}, {"AGEGROUP", "Age Group"}, {"PACKAGE", "Member Package"},
                             {"STATUS", "Status"}};
    const std::pair<const char *, const char *> dated[] = {{"PLAYER", "Player"}, {"COACH", "Coach"}, {"UMPIRE", "Match Official"}};
    const QString roleNames[3] = {QStringLiteral("Player"), QStringLiteral("Coach"), QStringLiteral("Match Official")};
    const char *dates[3][2] = {{"DATEINPLAYER", "DATEOUTPLAYER"}, {"DATEINCOACH", "DATEOUTCOACH"}, {"DATEINUMPIRE", "DATEOUTUMPIRE"}};
    // Four columns for each role. The round for Coach gives COACH, COACHFINANCIAL, DATEINCOACH and
    // DATEOUTCOACH, headed Coach, Coach Financial, Coach Date In and Coach Date Out. The UMPIRE
    // columns are headed Match Official.
    for (int i = 0; i < 3; ++i) {
        c.append(ui::FieldDef(QString::fromLatin1(dated[i].first), roleNames[i], FieldKind::Check));
        c.append(ui::FieldDef(QString::fromLatin1(dated[i].first) + QStringLiteral("FINANCIAL"), roleNames[i] + QStringLiteral(" Financial"), FieldKind::Check));
        c.append(ui::FieldDef(QString::fromLatin1(dates[i][0]), roleNames[i] + QStringLiteral(" Date In"), FieldKind::Date));
        c.append(ui::FieldDef(QString::fromLatin1(dates[i][1]), roleNames[i] + QStringLiteral(" Date Out"), FieldKind::Date));
    }
    c.append(ui::FieldDef(QStringLiteral("OTHER1"), other1, FieldKind::Check));
    c.append(ui::FieldDef(QStringLiteral("OTHER1FINANCIAL"), other1 + QStringLiteral(" financial"), FieldKind::Check));
    c.append(ui::FieldDef(QStringLiteral("OTHER2"), other2, FieldKind::Check));
    c.append(ui::FieldDef(QStringLiteral("OTHER2FINANCIAL"), other2 + QStringLiteral(" financial"), FieldKind::Check));
    return c;
}

} // namespace

// Builds the two season lists and their buttons but reads nothing; pageShown loads them on the
// first visit. The page name tabSeasons is what pageShown looks for.
void TMemberForm::buildSeasonsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabSeasons"));
    auto *layout = new QVBoxLayout(page);
    const QString other1 = settingValue("Other1Name").toString().isEmpty() ? QStringLiteral("Other 1") : settingValue("Other1Name").toString();
    const QString other2 = settingValue("Other2Name").toString().isEmpty() ? QStringLiteral("Other 2") : settingValue("Other2Name").toString();
    // Returns the grid and its button row, so that the code below can give the club list an Add
    // button and leave the league list with Edit alone.
    auto makeList = [&](const QString &caption, const QString &name, db::DataSet &ds, bool withClub) {
        auto *box = new QGroupBox(caption, page);
        auto *l = new QVBoxLayout(box);
        auto *grid = new QTableView(box);
        grid->setObjectName(name);
        grid->setModel(new ui::DataSetModel(ds, seasonColumns(withClub, other1, other2), grid));
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The model was set as a DataSetModel a few lines above. columnOf finds columns by name
        // because the club list is one column longer, which shifts its OTHER columns by one place.
        auto *model = static_cast<ui::DataSetModel *>(grid->model());
        for (const char *f : {"OTHER1", "OTHER1FINANCIAL"})
            grid->setColumnHidden(model->columnOf(QString::fromLatin1(f)), !setting("UseOther1"));
        for (const char *f : {"OTHER2", "OTHER2FINANCIAL"})
            grid->setColumnHidden(model->columnOf(QString::fromLatin1(f)), !setting("UseOther2"));
        l->addWidget(grid);
        auto *buttons = new QHBoxLayout;
        l->addLayout(buttons);
        layout->addWidget(box, 1);
        return std::make_pair(grid, buttons);
    };
    auto [clubGrid, clubButtons] = makeList(QStringLiteral("Club Season"), QStringLiteral("cxGridClubSeason"), FIBClubSeasonQuery, true);
    auto [leagueGrid, leagueButtons] = makeList(QStringLiteral("League Season"), QStringLiteral("cxGridLeagueSeason"), FIBLeagueSeasonQuery, false);
    clubSeasons_ = clubGrid;
    leagueSeasons_ = leagueGrid;
    // The button has no parent at first. Adding it to the row gives it the group box as parent, as
    // the row already belongs to that box's layout.
    auto button = [this](QHBoxLayout *row, const QString &text, const QString &name) {
        auto *b = new QPushButton(text);
        b->setObjectName(name);
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    connect(button(clubButtons, QStringLiteral("Add"), QStringLiteral("btnSmallAddClubSeason")), &QPushButton::clicked,
            this, [this] { btnSmallAddClubSeasonClick(); });
    connect(button(clubButtons, QStringLiteral("Edit"), QStringLiteral("btnSmallEditClubSeason")), &QPushButton::clicked,
            this, [this] { EditSeason(false); });
    clubButtons->addStretch();
    connect(button(leagueButtons, QStringLiteral("Edit"), QStringLiteral("btnSmallEditLeagueSeason")), &QPushButton::clicked,
            this, [this] { EditSeason(true); });
    leagueButtons->addStretch();
    connect(clubGrid, &QTableView::doubleClicked, this, [this] { EditSeason(false); });
    connect(leagueGrid, &QTableView::doubleClicked, this, [this] { EditSeason(true); });
    pages_->addTab(page, QStringLiteral("Seasons"));
}

// close() comes first so that open() runs the query again with the PLAYER_ID now in the record.
// The position in the list is lost by this, and callers that need it locate the row again.
void TMemberForm::LoadClubSeasons()
{
    RunCommand(QStringLiteral("reading the club seasons"), [&] {
        FIBClubSeasonQuery.close();
        FIBClubSeasonQuery.setParam(QStringLiteral("PID"), FIBMemberQuery.value(QStringLiteral("PLAYER_ID")));
        FIBClubSeasonQuery.open();
    });
}

void TMemberForm::LoadLeagueSeasons()
{
    RunCommand(QStringLiteral("reading the league seasons"), [&] {
        FIBLeagueSeasonQuery.close();
        FIBLeagueSeasonQuery.setParam(QStringLiteral("PID"), FIBMemberQuery.value(QStringLiteral("PLAYER_ID")));
        FIBLeagueSeasonQuery.open();
    });
}

// Counts from 0 as the grid does, with -1 for no choice; record numbers are one higher.
int TMemberForm::selectedSeasonRow(bool league) const
{
    QTableView *grid = league ? leagueSeasons_ : clubSeasons_;
    const QModelIndex current = grid ? grid->currentIndex() : QModelIndex();
    return current.isValid() ? current.row() : -1;
}

QString TMemberForm::memberNameText() const
{
    // Takes the text in the name editors when they are line edits, so that titles show what is
    // typed even before it has been submitted; otherwise the record's value.
    auto text = [this](const char *field) {
        if (auto *e = qobject_cast<QLineEdit *>(editor(QString::fromLatin1(field))))
            return e->text();
        return FIBMemberQuery.value(QString::fromLatin1(field)).toString();
    };
    return text("FIRST_NAME") + QLatin1Char(' ') + text("SURNAME");
}

// Writes all three role flags from the member's seasons, so a role no longer found there goes back
// to F. Reading through tr_ lets season changes made in this window count before they are kept.
// Does nothing unless the member record is open for change.
void TMemberForm::recalcSeasonRoles()
{
    if (!editing(FIBMemberQuery))
        return;
    RunCommand(QStringLiteral("reading the member's seasons"), [&] {
        const MemberSeasonRoles r = RolesFromCurrentSeasons(tr_, FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt());
        FIBMemberQuery.setValue(QStringLiteral("PLAYER"), tf(r.Player));
        FIBMemberQuery.setValue(QStringLiteral("COACH"), tf(r.Coach));
        FIBMemberQuery.setValue(QStringLiteral("UMPIRE"), tf(r.Umpire));
    });
}

// Opens the season dialog on the chosen row of one list and, if accepted, reads that list again
// and returns to the same season. showClubChoice counts for club seasons alone.
void TMemberForm::EditSeason(bool league, bool showClubChoice)
{
    db::DataSet &list = league ? FIBLeagueSeasonQuery : FIBClubSeasonQuery;
    if (!list.isOpen() || list.isEmpty())
        return;
    // Without a choice in the grid the data set's current record is taken.
    if (const int row = selectedSeasonRow(league); row >= 0 && row < list.recordCount())
        list.setRecNo(row + 1);
    // Kept aside because the reload closes the data set and with it the current record.
    const QVariant id = list.value(QStringLiteral("MEMBERSEASON_ID"));
    int result = 2;
    {
        // Asks for the write transaction before the dialog exists, so that a failure is reported
        // and the user does not fill in a season that could not be stored. The dialog then works
        // on tr_.
        if (!RunCommand(QStringLiteral("updating season data"), [&] {
            writeTransaction();
        }))
            return;
        TMemberSeasonForm dialog(tr_, this);
        dialog.OpenMemberSeason(league ? false : showClubChoice, memberNameText(), id.toLongLong());
        result = dialog.exec();
    }
    if (result != 1)
        return;
    if (league) {
        LoadLeagueSeasons();
        FIBLeagueSeasonQuery.locate(QStringLiteral("MEMBERSEASON_ID"), id);
        recalcSeasonRoles();
    } else {
        LoadClubSeasons();
        FIBClubSeasonQuery.locate(QStringLiteral("MEMBERSEASON_ID"), id);
    }
    MemberTypeClick(nullptr);
}

// Adds one season for the member with the roles ticked now, shows both lists afresh and opens the
// new club season for editing. fromWarning is set by btnAddtoCurrentSeasonClick and lets
// notCurrentBox_ disappear afterwards.
void TMemberForm::addSeason(int seasonId, bool fromWarning)
{
    if (seasonId <= 0)
        return;
    MemberSeasonRoles roles;
    roles.Player = ui::isTrueValue(FIBMemberQuery.value(QStringLiteral("PLAYER")));
    roles.Coach = ui::isTrueValue(FIBMemberQuery.value(QStringLiteral("COACH")));
    roles.Umpire = ui::isTrueValue(FIBMemberQuery.value(QStringLiteral("UMPIRE")));
    const QVariant club = FIBMemberQuery.value(QStringLiteral("CLUB_ID"));
    MemberSeasonResult r;
    // A member without a club is passed as -1. If the add fails, the lists and notCurrentBox_ stay
    // as they are.
    if (!RunCommand(QStringLiteral("adding the member season"), [&] {
        r = AddMemberSeason(writeTransaction(), FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt(), club.isNull() ? -1 : club.toInt(),
                            seasonId, roles);
    }))
        return;
    LoadClubSeasons();
    LoadLeagueSeasons();
    seasonsLoaded_ = true;
    if (FIBClubSeasonQuery.locate(QStringLiteral("MEMBERSEASON_ID"), r.MemberSeasonIDClub)) {
        // recNo counts from 1 and grid rows from 0. EditSeason works on the row chosen in the
        // grid, so this has to happen before it is called.
        if (clubSeasons_)
            clubSeasons_->selectRow(FIBClubSeasonQuery.recNo() - 1);
        EditSeason(false, true);
        // Runs even if the dialog was cancelled, because the season itself has already been added.
        recalcSeasonRoles();
        MemberTypeClick(nullptr);
        if (fromWarning && notCurrentBox_)
            notCurrentBox_->setVisible(false);
    }
}

void TMemberForm::btnSmallAddClubSeasonClick()
{
    QList<std::pair<int, QString>> seasons;
    if (!RunCommand(QStringLiteral("reading the seasons"), [&] {
            seasons = AllSeasons(tr_);
        }))
        return;
    QStringList items;
    // The list keeps the order of seasons, so the index chosen leads straight back to the season's
    // id. Season 12 named Summer appears as 12 Summer.
    for (const auto &s : seasons)
        items << QStringLiteral("%1 %2").arg(s.first).arg(s.second);
    const int chosen = ui::dialogs().chooseFromList(QStringLiteral("Season"), QStringLiteral("Please select a season"), items, -1);
    if (chosen < 0 || chosen >= seasons.size())
        return;
    addSeason(seasons.at(chosen).first, false);
}

void TMemberForm::btnAddtoCurrentSeasonClick()
{
    addSeason(Globals().Idctrl.NewRegSeasonID, true);
}

void TMemberForm::MemberClubsClick()
{
    // The member clubs window lists, adds and ends the member's clubs, in
    // this window's transaction.
    RunCommand(QStringLiteral("updating member club data"), [&] {
        TMemberClubsForm form(writeTransaction());
        form.OpenMemberClubs(FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt());
        form.exec();
    });
    LoadMemberClubs(-1);
    // Lists not yet shown are skipped; pageShown reads them when the page is first opened.
    if (seasonsLoaded_) {
        LoadClubSeasons();
        LoadLeagueSeasons();
    }
}

// Name exits ---------------------------------------------------------------------------------

void TMemberForm::DB_FirstnameExit(QWidget *sender)
{
    // The check is for a new member still being entered. checkingDuplicate_ keeps it from starting
    // again when a window it opens takes the focus from a name field and causes another exit.
    if (Closing || !isVisible() || checkingDuplicate_ || !isNew_ || !checkForDuplicates_
        || FIBMemberQuery.state() != db::DataSetState::Insert)
        return;
    // Reads the editors and not the record, as the text may not have been submitted when the field
    // is left.
    auto text = [this](const char *field) {
        auto *e = qobject_cast<QLineEdit *>(editor(QString::fromLatin1(field)));
        return e ? e->text().trimmed() : QString();
    };
    const QString surname = text("SURNAME"), first = text("FIRST_NAME"), dobText = text("DATE_OF_BIRTH");
    if (surname.isEmpty() || first.isEmpty() || dobText.isEmpty())
        return;
    // The text must have two digits for day and month: 05/03/2010 is read as 5 March 2010. An
    // unfinished date gives an invalid QDate, and the check waits for a later exit.
    const QDate dob = QDate::fromString(dobText, QStringLiteral("dd/MM/yyyy"));
    if (!dob.isValid())
        return;
    // Surname, first name and date of birth in one string, with the names in upper case so that a
    // change of case alone does not count. The line breaks keep the parts apart: AB with C does
    // not equal A with BC.
    const QString key = db::upperCase(surname) + QLatin1Char('\n') + db::upperCase(first) + QLatin1Char('\n') + dob.toString(Qt::ISODate);
    if (key == confirmedDuplicateKey_)
        return;
    checkingDuplicate_ = true;
    // A failed unarchiving of the other member is shown, and the form closes.
    DuplicateResult r{DuplicateOutcome::Close, 0};
    (void)RunCommand(CommandFailures{.shows = CommandShows::Refusals}, [&] {
        r = CheckDuplicateMember(MaindataModule().MainFIBDatabase, surname, first,
                                 FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt(), dob);
    });
    checkingDuplicate_ = false;
    switch (r.Outcome) {
    case DuplicateOutcome::Continue:
        // The user accepted this combination, so leaving the fields again does not repeat the
        // question. Changing any of the three parts gives a new key and a new check.
        confirmedDuplicateKey_ = key;
        break;
    case DuplicateOutcome::LoadOther:
        OpenMember(r.OtherID);
        break;
    case DuplicateOutcome::Close:
        CancelBtnClick();
        break;
    }
    Q_UNUSED(sender);
}

} // namespace pennant

namespace pennant {

// Photo --------------------------------------------------------------------------------------

void TMemberForm::buildPhotoBox(QWidget *group)
{
    auto *box = new QWidget(group);
    box->setObjectName(QStringLiteral("PhotoBox"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    photo_ = new QLabel(box);
    photo_->setObjectName(QStringLiteral("Photo"));
    // The 120 by 120 picture area of ShowMemberPhoto plus one pixel of frame on every side.
    photo_->setFixedSize(122, 122);
    photo_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    photo_->setFrameShape(QFrame::Box);
    photo_->setToolTip(QStringLiteral("*.jpg is the preferred image format.\nTo get the ideal aspect ratio for member "
                                      "photos, preview the ID card\nand find the tool tip located on the member photo."));
    // With this policy Qt builds the right-click menu from the label's own actions, so the one
    // added below is all it needs.
    photo_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *clearItem = new QAction(QStringLiteral("&Clear Photo"), photo_);
    clearItem->setObjectName(QStringLiteral("ClearPhoto1"));
    photo_->addAction(clearItem);
    connect(clearItem, &QAction::triggered, this, [this] { ClearPhoto1Click(); });
    // A label has no signal for a double click, so its events pass through the form's event filter
    // first.
    photo_->installEventFilter(this);
    l->addWidget(photo_);
    // The buttons stand under the photo, one above the other, so that the
    // photo and its buttons take a column beside the name fields and the
    // tabs below keep the height of the screen.
    auto *buttons = new QVBoxLayout;
    const std::tuple<const char *, const char *, const char *> defs[] = {
        {"CameraButton", "Camera...", "Take a photo from Camera/Scanner"},
        {"LoadPhotoButton", "Load...", "Load a photo from a saved graphics file"},
        {"btnClearPhoto", "Clear", "Clear the existing photo"}};
    for (const auto &[name, text, hint] : defs) {
        auto *b = new QPushButton(QString::fromLatin1(text), box);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromLatin1(hint));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    l->addLayout(buttons);
    // The buttons are looked up by the names in defs; a name changed there must be changed here,
    // or nothing is connected.
    connect(box->findChild<QPushButton *>(QStringLiteral("CameraButton")), &QPushButton::clicked, this, [this] { CameraPhotoClick(); });
    connect(box->findChild<QPushButton *>(QStringLiteral("LoadPhotoButton")), &QPushButton::clicked, this,
            [this] { LoadPhotoClick(); });
    connect(box->findChild<QPushButton *>(QStringLiteral("btnClearPhoto")), &QPushButton::clicked, this,
            [this] { ClearPhoto1Click(); });
    l->addStretch();
    if (auto *beside = qobject_cast<QBoxLayout *>(group->layout()))
        beside->setDirection(QBoxLayout::LeftToRight);
    group->layout()->addWidget(box);
}

// Reads the photo record and leaves it open for change, whether found or new, because storePhoto
// works only on a record in edit or insert.
void TMemberForm::LoadMemberPhoto(int playerId)
{
    // Emptied first, so a failed read shows no photo and not the one of another member.
    photoImage_ = QImage();
    RunCommand(QStringLiteral("opening the member photo"), [&] {
        FIBPhotoQuery.close();
        FIBPhotoQuery.setParam(QStringLiteral("Player_ID"), playerId);
        FIBPhotoQuery.open();
        if (FIBPhotoQuery.isEmpty()) {
            FIBPhotoQuery.append();
            FIBPhotoQuery.setValue(QStringLiteral("PLAYER_ID"), playerId);
        } else {
            FIBPhotoQuery.edit();
            // IMAGETYPE goes with the bytes to be decoded, so the two columns belong together and
            // storePhoto sets both.
            photoImage_ = PictureFromBlob(FIBPhotoQuery.value(QStringLiteral("PHOTO")).toByteArray(),
                                          FIBPhotoQuery.value(QStringLiteral("IMAGETYPE")).toInt());
        }
    });
    ShowMemberPhoto();
}

// Brings HasPhoto and the label in line with photoImage_. The flag is set even before the label
// exists, as editing and clearing the photo depend on it.
void TMemberForm::ShowMemberPhoto()
{
    HasPhoto = !photoImage_.isNull();
    if (!photo_)
        return;
    if (!HasPhoto) {
        // The default picture: no photo stored.
        photo_->setPixmap(QPixmap());
        photo_->setText(QStringLiteral("No Photo"));
        return;
    }
    // Scales for display only; photoImage_ keeps its full size. The aspect ratio is kept, so a
    // picture of 600 by 800 still measures 3 to 4 in the box.
    const QRect fit = FitImageInBox(photoImage_.size(), QRect(0, 0, 120, 120), QStringLiteral("Top"));
    photo_->setText(QString());
    photo_->setPixmap(QPixmap::fromImage(photoImage_.scaled(fit.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// The camera, a loaded file, an edited photo and a cleared one all reach the photo record through
// here. A null image clears it. The record is changed but not posted.
void TMemberForm::storePhoto(const QImage &picture)
{
    if (!editing(FIBPhotoQuery))
        return;
    if (picture.isNull()) {
        FIBPhotoQuery.setValue(QStringLiteral("PHOTO"), QVariant());
        FIBPhotoQuery.setValue(QStringLiteral("IMAGETYPE"), 0);
    } else {
        FIBPhotoQuery.setValue(QStringLiteral("PHOTO"), JpegBytes(picture));
        FIBPhotoQuery.setValue(QStringLiteral("IMAGETYPE"), 4);
    }
    photoImage_ = picture;
    ShowMemberPhoto();
}

void TMemberForm::CameraPhotoClick()
{
    if (!editing(FIBPhotoQuery))
        return;
    // WebCameraCameraStop goes back to this picture when no new one is stored.
    cameraBackup_ = photoImage_;
    // The camera may answer after the form is gone. QPointer turns null then, and the answer is
    // dropped instead of reaching a deleted object.
    QPointer<TMemberForm> self(this);
    RunCommand([&] {
        TakeCameraPicture(this, [self](const QString &jpeg) {
            if (self)
                self->WebCameraCameraStop(jpeg);
        });
    });
}

void TMemberForm::WebCameraCameraStop(const QString &jpegFile)
{
    // An empty name means that no picture was taken. The record is checked again because time has
    // passed since the button was pressed.
    if (!jpegFile.isEmpty() && editing(FIBPhotoQuery)) {
        QString out;
        if (ShowImagePreview(QImage(jpegFile), Globals().Idctrl.CropOption, Globals().Idctrl.CropRatio, true, &out, this)) {
            // The preview may name no file of its own; the camera's file is then used as it is.
            const QImage taken(out.isEmpty() ? jpegFile : out);
            if (!taken.isNull()) {
                storePhoto(taken);
                return;
            }
        }
    }
    // Reached after a cancel, an unreadable picture or a record not open for change. The record
    // itself was not touched, so just the display is set back.
    photoImage_ = cameraBackup_;
    ShowMemberPhoto();
}

void TMemberForm::LoadPhotoClick()
{
    if (!editing(FIBPhotoQuery))
        return;
    const QString file = ui::dialogs().openFileName(QStringLiteral("Load a photo"), QString(),
                                                    QStringLiteral("Jpeg Files(*.jpg)"));
    if (file.isEmpty())
        return;
    const QImage picture(file);
    // The file dialog filters by name alone; whether the content is a picture shows when it is
    // read.
    if (picture.isNull()) {
        ui::dialogs().message(
            QStringLiteral("Image file is corrupted. Please try loading in a graphics editor and re-saving as jpg"),
            ui::Icon::Warning);
        return;
    }
    const int mode = Globals().Idctrl.CropOption;
    QString out;
    if (ShowImagePreview(picture, mode, Globals().Idctrl.CropRatio, true, &out, this)) {
        // An empty name or an unreadable file gives a null image, and the picture as loaded is
        // then stored.
        const QImage edited(out);
        storePhoto(edited.isNull() ? picture : edited);
    }
}

// Opens the present photo in the preview again. Here a missing result leaves the stored photo as
// it is, since there is no new picture to fall back on.
void TMemberForm::PhotoDblClick()
{
    if (!HasPhoto || !editing(FIBPhotoQuery))
        return;
    QString out;
    if (ShowImagePreview(photoImage_, 2, Globals().Idctrl.CropRatio, false, &out, this)) {
        const QImage edited(out);
        if (!edited.isNull())
            storePhoto(edited);
    }
}

void TMemberForm::ClearPhoto1Click()
{
    if (!HasPhoto || !editing(FIBPhotoQuery))
        return;
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to remove this photo?")))
        return;
    storePhoto(QImage());
}

} // namespace pennant

namespace pennant {

// Custom fields ------------------------------------------------------------------------------

QList<std::pair<QString, QString>> MemberCustomColumns(bool national)
{
    // Column and design caption of every custom field, family by family.
    const QString p = national ? QStringLiteral("NAT") : QString();
    // 45 pairs in all: 15 text, 10 number, 5 date, 10 lookup and 5 true/false. The order counts,
    // since buildCustomFieldsPage hands out its lookup lists in it, and so do the words of the
    // captions, from which it picks the kind of editor.
    QList<std::pair<QString, QString>> out;
    // The first six text fields are CUSTOM1 to CUSTOM6, the rest CUSTOMTF7 to CUSTOMTF15.
    for (int i = 1; i <= 15; ++i)
        out.append({p + (i <= 6 ? QStringLiteral("CUSTOM%1").arg(i) : QStringLiteral("CUSTOMTF%1").arg(i)),
                    QStringLiteral("Custom Text Field %1").arg(i)});
    // The plain CUSTOM numbers run on: number fields 1 to 4 are CUSTOM7 to CUSTOM10, then come
    // CUSTOMNF5 to CUSTOMNF10. In the national set number field 1 is NATCUSTOM7.
    for (int i = 1; i <= 10; ++i)
        out.append({p + (i <= 4 ? QStringLiteral("CUSTOM%1").arg(i + 6) : QStringLiteral("CUSTOMNF%1").arg(i)),
                    QStringLiteral("Custom Number Field %1").arg(i)});
    // Date fields 1 and 2 are CUSTOM11 and CUSTOM12, followed by CUSTOMDTF3 to CUSTOMDTF5.
    for (int i = 1; i <= 5; ++i)
        out.append({p + (i <= 2 ? QStringLiteral("CUSTOM%1").arg(i + 10) : QStringLiteral("CUSTOMDTF%1").arg(i)),
                    QStringLiteral("Custom Date Field %1").arg(i)});
    // Lookup fields 1 to 3 are CUSTOM13 to CUSTOM15, followed by CUSTOMLUF4 to CUSTOMLUF10.
    for (int i = 1; i <= 10; ++i)
        out.append({p + (i <= 3 ? QStringLiteral("CUSTOM%1").arg(i + 12) : QStringLiteral("CUSTOMLUF%1").arg(i)),
                    QStringLiteral("Custom Lookup Field %1").arg(i)});
    for (int i = 1; i <= 5; ++i)
        out.append({p + QStringLiteral("CUSTOMBF%1").arg(i), QStringLiteral("Custom T/F Field %1").arg(i)});
    return out;
}

namespace {

// The code list for each lookup field, by position: field 4 uses entry 3, which is -57. The order
// must stay in step with the lookup columns of MemberCustomColumns. The numbers have gaps, so they
// cannot be worked out from the field number.
const int kCustomLookupTypes[10] = {-50, -51, -52, -57, -58, -59, -60, -61, -62, -63};
const int kNationalLookupTypes[10] = {-53, -54, -55, -64, -65, -66, -67, -68, -69, -70};

} // namespace

// Builds the national or the ordinary custom fields page: first ten lookup lists, then one field
// for each column of MemberCustomColumns, then, on the ordinary page, the extra ids and the
// buttons. Captions here are the design ones; applyCustomFields puts in the configured ones.
void TMemberForm::buildCustomFieldsPage(bool national)
{
    using ui::FieldKind;
    db::Connection &conn = MaindataModule().MainFIBDatabase;
    auto &lists = national ? nationalLookups_ : customLookups_;
    for (int i = 0; i < 10; ++i) {
        auto ds = std::make_unique<db::DataSet>(conn, db::TransactionOptions::readOnlyCommitted());
        ds->setSelectSql(CodeListSql());
        ds->setParam(QStringLiteral("T"), national ? kNationalLookupTypes[i] : kCustomLookupTypes[i]);
        RunCommand(QStringLiteral("opening the member pick lists"), [&] {
            ds->open();
        });
        // Added even when the open failed, so that position i still belongs to lookup field i + 1.
        lists.push_back(std::move(ds));
    }
    QList<ui::FieldDef> defs;
    int lookup = 0;
    for (const auto &[column, caption] : MemberCustomColumns(national)) {
        FieldKind kind = FieldKind::Auto;
        ui::Lookup choices;
        // The kind comes from the words in the design caption. A text field matches none of them
        // and stays Auto.
        if (caption.contains(QLatin1String("Number")))
            kind = FieldKind::Number;
        else if (caption.contains(QLatin1String("Date")))
            kind = FieldKind::Date;
        else if (caption.contains(QLatin1String("T/F")))
            kind = FieldKind::Check;
        else if (caption.contains(QLatin1String("Lookup"))) {
            kind = FieldKind::Lookup;
            // lookup counts the lookup fields met so far. There are ten of them and ten lists; one
            // more field would reach past the end.
            choices = ui::Lookup::fromDataSet(*lists[std::size_t(lookup++)], QStringLiteral("UNIQUEID"), QStringLiteral("NAME"));
        }
        defs.append(ui::FieldDef(column, caption, kind, choices));
    }
    if (!national)
        for (int i = 1; i <= 4; ++i)
            defs.append(ui::FieldDef(QStringLiteral("EXTRAID%1").arg(i), QStringLiteral("Extra ID %1").arg(i)));
    QWidget *inner = addFieldsPage(national ? QStringLiteral("tabNationalCustomFields") : QStringLiteral("tabCustomFields"),
                                   national ? QStringLiteral("National Custom Fields") : QStringLiteral("Custom Fields"),
                                   defs, FIBMemberQuery);
    if (national)
        return;
    auto *row = new QHBoxLayout;
    const std::tuple<const char *, const char *, const char *> buttons[] = {
        {"btnConfigureCustomFields", "Configure Custom Fields", ""},
        {"btnEditLookupCodes", "Edit Lookup Field Data", ""},
        {"btnQuickEditLookup2", "...", "Add/Edit  Custom Lookup Field 2"},
        {"btnQuickEditLookup3", "...", "Add/Edit Custom Lookup Field 3"}};
    for (const auto &[name, text, hint] : buttons) {
        auto *b = new QPushButton(QString::fromLatin1(text), inner);
        b->setObjectName(QString::fromLatin1(name));
        if (*hint)
            b->setToolTip(QString::fromLatin1(hint));
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    row->addStretch();
    static_cast<QVBoxLayout *>(inner->layout())->addLayout(row);
    connect(inner->findChild<QPushButton *>(QStringLiteral("btnConfigureCustomFields")), &QPushButton::clicked, this, [this] {
        if (!AllowedWrite(raConfig, wkNone))
            return;
        MemberWindows().editCustomFields(QStringLiteral("PLAYRAW"));
        // Captions and visible fields may have changed in the editor, so they are applied to the
        // open page.
        SetUpCustomFields();
    });
    connect(inner->findChild<QPushButton *>(QStringLiteral("btnEditLookupCodes")), &QPushButton::clicked, this, [this] {
        try {
            ShowAreaCodesEditor(QStringLiteral("Members"), UserRights());
        } catch (const std::exception &e) {
            showRefusal(e);
        }
        RefreshCustomLookups();
    });
    for (int n : {2, 3})
        connect(inner->findChild<QPushButton *>(QStringLiteral("btnQuickEditLookup%1").arg(n)), &QPushButton::clicked, this,
                [this, n] {
                    try {
                        // Button 2 edits entry 1 of the types, -51, and refreshes list 1; arrays
                        // and lists count from 0, fields from 1.
                        EditCodesDialog(MaindataModule().MainFIBDatabase, kCustomLookupTypes[n - 1], false, false);
                        customLookups_[std::size_t(n - 1)]->refresh();
                    } catch (const std::exception &e) {
                        showRefusal(e);
                    }
                });
}

void TMemberForm::RefreshCustomLookups()
{
    RunCommand(QStringLiteral("reading the custom field lists"), [&] {
        for (db::DataSet *ds : {codeLists_[7].get()})
            ds->refresh();
        for (auto &ds : customLookups_)
            ds->refresh();
    });
}

// Puts the configured captions and visibility on fields already built. If the settings cannot be
// read, the page keeps what it shows.
void TMemberForm::applyCustomFields(bool national)
{
    QMap<QString, CustomFieldShow> fields;
    QString nationalId = QStringLiteral("National ID");
    if (!RunCommand(QStringLiteral("reading the custom fields"), [&] {
            // Read in a short transaction of its own on the main connection, apart from the
            // member's changes in tr_.
            fields = db::readOnly(MaindataModule().MainFIBDatabase, [&](db::Transaction &tr) {
                return MemberCustomFields(tr, national, national ? nullptr : &nationalId);
            });
        }))
        return;
    // Shows or hides a field with its label. An empty caption keeps the present text. A check box
    // carries its text itself, so the caption goes there as well as to a label, if it has one.
    auto setShown = [this](const QString &column, bool shown, const QString &caption) {
        QWidget *e = editor(column);
        if (!e)
            return;
        e->setVisible(shown);
        if (auto *check = qobject_cast<QCheckBox *>(e)) {
            if (!caption.isEmpty())
                check->setText(caption);
        }
        for (const auto &b : bindings_)
            if (QLabel *l = b->label(column)) {
                l->setVisible(shown);
                if (!caption.isEmpty())
                    l->setText(caption);
            }
    };
    for (const auto &[column, caption] : MemberCustomColumns(national)) {
        const auto it = fields.constFind(column);
        // A column without a setting is left as it is, except CUSTOM6, which the ordinary page
        // hides.
        if (it != fields.constEnd())
            setShown(column, it->Shown, it->Caption);
        else if (!national && column == QLatin1String("CUSTOM6"))
            setShown(column, false, QString());
    }
    if (national)
        return;
    for (const auto &b : bindings_)
        if (QLabel *l = b->label(QStringLiteral("NATIONALID")))
            l->setText(nationalId);
    for (const TCustomIDSetting &id : Globals().CustomIDs) {
        if (id.Number < 1 || id.Number > 4)
            continue;
        const QString column = QStringLiteral("EXTRAID%1").arg(id.Number);
        // Captions are cut to 20 characters; an empty name leaves the design caption, such as
        // Extra ID 2, in place.
        setShown(column, id.Visible, id.Name.left(20));
        if (auto *e = qobject_cast<QLineEdit *>(editor(column))) {
            if (id.ReadOnly) {
                e->setReadOnly(true);
                e->setStyleSheet(QStringLiteral("background-color: #E1BA53;"));
            } else {
                e->setStyleSheet(QString());
            }
        }
    }
}

void TMemberForm::SetUpCustomFields() { applyCustomFields(false); }

void TMemberForm::SetUpNationalCustomFields()
{
    RunCommand(QStringLiteral("reading the custom field lists"), [&] {
        for (auto &ds : nationalLookups_)
            ds->refresh();
    });
    applyCustomFields(true);
}

// The Player page's lists: competition games and permits -------------------------------------

namespace {

// The games of one team and competition of the teams list.
class GamesOfTeam : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // The filter must run after both values are stored, as it tests the rows against them.
    void showTeam(const QVariant &team, const QVariant &comp)
    {
        team_ = team;
        comp_ = comp;
        invalidateFilter();
    }

protected:
    // A row passes when both its team and its competition match. The team alone could mix the
    // games of several competitions: with team 12 in competition 3 chosen, a game of team 12 in
    // competition 4 stays out.
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        // The source has to be a DataSetModel; buildPlayerInfoTabs sets no other.
        auto *m = static_cast<ui::DataSetModel *>(sourceModel());
        const int t = m->columnOf(QStringLiteral("TEAMID")), c = m->columnOf(QStringLiteral("COMP_ID"));
        // Without a team no game is shown. showTeam with two empty values uses this to clear the
        // list, and it is also the state before the first call.
        if (t < 0 || c < 0 || !team_.isValid())
            return false;
        return m->index(row, t, parent).data(Qt::EditRole).toInt() == team_.toInt()
               && m->index(row, c, parent).data(Qt::EditRole).toInt() == comp_.toInt();
    }

private:
    QVariant team_, comp_;
};

} // namespace

// The common grid of the member pages: whole rows, one at a time, no editing. The model is not
// given a parent here, so the caller must see to its lifetime, usually by making the page its
// parent.
QTableView *MemberPageGrid(QWidget *parent, const QString &name, QAbstractItemModel *model)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);  // a double click does nothing
    return grid;
}

// Builds the inner tabs of the Player page. The lists set up here are not read yet:
// PageControlPlayerInfoChange loads them when their tab comes to the front.
void TMemberForm::buildPlayerInfoTabs(QWidget *playerPage)
{
    using ui::FieldKind;
    auto *tabs = new QTabWidget(playerPage);
    tabs->setObjectName(QStringLiteral("PageControlPlayerInfo"));
    playerInfo_ = tabs;

    // Competition games: the teams, and under the chosen team its games.
    auto *games = new QWidget;
    games->setObjectName(QStringLiteral("TabSheetSeasonGames"));
    auto *gl = new QVBoxLayout(games);
    teamsGrid_ = MemberPageGrid(games, QStringLiteral("cxGridPlayerTeams"),
                              new ui::DataSetModel(FIBPlayerTeamsQuery,
                                                   {{"COMPNAME", "Competition"},
                                                    {"START_DATE", "Start Date", FieldKind::Date},
                                                    {"TEAMNAME", "Team Name"},
                                                    {"FINALSQUAL", "Qualifying Games"},
                                                    {"FINALS", "Finals?", FieldKind::Lookup,
                                                     ui::Lookup::fromPairs({{QStringLiteral("T"), "Yes"}, {QStringLiteral("F"), "No"}})},
                                                    {"SEX", "Sex"},
                                                    {"STATUS", "Status"}},
                                                   games));
    gl->addWidget(teamsGrid_);
    // Holds the games of all the member's teams in one list. TEAMID and COMP_ID are there for the
    // filter, which finds them by name, and are hidden from the user further down.
    auto *gamesModel = new ui::DataSetModel(FIBPlayerGameQuery,
                                            {{"MATCH_DATE", "Date", FieldKind::Date},
                                             {"MATCH_TIME", "Time", FieldKind::Time},
                                             {"ROUNDNO", "Round"},
                                             {"TEAM1", "Team 1"},
                                             {"TEAM2", "Team 2"},
                                             {"VENUE", "Venue"},
                                             {"PLAYED", "Played", FieldKind::Check},
                                             {"RESULTDESC1", "Result"},
                                             {"PAYMENT", "Pay", FieldKind::Number, {}, 2},
                                             {"TEAMID", "TeamID"},
                                             {"COMP_ID", "Comp_ID"}},
                                            games);
    auto *filter = new GamesOfTeam(games);
    filter->setSourceModel(gamesModel);
    gamesGrid_ = MemberPageGrid(games, QStringLiteral("cxGridPlayerGames"), filter);
    // The filter drops rows and not columns, so column numbers of the source model hold for the
    // grid too.
    gamesGrid_->setColumnHidden(gamesModel->columnOf(QStringLiteral("TEAMID")), true);
    gamesGrid_->setColumnHidden(gamesModel->columnOf(QStringLiteral("COMP_ID")), true);
    gamesGrid_->setColumnHidden(gamesModel->columnOf(QStringLiteral("PAYMENT")), !setting("UseUmpirePayments"));
    gl->addWidget(gamesGrid_);
    addExportMenu(gamesGrid_, QStringLiteral("Games played by"));
    auto showGames = [this, filter] {
        const QModelIndex current = teamsGrid_->currentIndex();
        if (!current.isValid() || !FIBPlayerTeamsQuery.isOpen() || FIBPlayerTeamsQuery.isEmpty()) {
            filter->showTeam(QVariant(), QVariant());
            return;
        }
        // TEAM_ID and COMP_ID are not columns of the teams grid, so they are read from the record,
        // which must first be moved to the chosen row.
        FIBPlayerTeamsQuery.setRecNo(current.row() + 1);
        filter->showTeam(FIBPlayerTeamsQuery.value(QStringLiteral("TEAM_ID")), FIBPlayerTeamsQuery.value(QStringLiteral("COMP_ID")));
    };
    // The selection model comes with the model set in MemberPageGrid. Setting another model later
    // would replace it and cut this connection.
    connect(teamsGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, showGames);
    // Kept for LoadGameHistory, which has to apply the filter without waiting for a signal.
    showTeamGames_ = showGames;
    tabs->addTab(games, QStringLiteral("Competition Games"));

    buildRecordPages(tabs);

    // Permits: those applying to this player, and the earlier ones.
    auto *permits = new QWidget;
    permits->setObjectName(QStringLiteral("TabSheetPermits"));
    auto *pl = new QVBoxLayout(permits);
    pl->addWidget(new QLabel(QStringLiteral("Permits applying to this player"), permits));
    permitsGrid_ = MemberPageGrid(permits, QStringLiteral("cxGridPermits"),
                                new ui::DataSetModel(FIBPermitQuery,
                                                     {{"CLUB_NAME", "Club Name"},
                                                      {"ISACTIVE", "Active", FieldKind::Check},
                                                      {"STARTDATE", "Start Date", FieldKind::Date},
                                                      {"ENDDATE", "End Date", FieldKind::Date},
                                                      {"DESCRIPTION", "Description"}},
                                                     permits));
    pl->addWidget(permitsGrid_);
    auto *buttons = new QHBoxLayout;
    const std::pair<const char *, const char *> defs[] = {
        {"btnSmallAddPermit", "Add"}, {"btnSmallEditPermit", "Edit"}, {"btnSmallDeletePermit", "Delete"}};
    for (const auto &[name, text] : defs) {
        auto *b = new QPushButton(QString::fromLatin1(text), permits);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    pl->addLayout(buttons);
    pl->addWidget(new QLabel(QStringLiteral("Permits history"), permits));
    pl->addWidget(MemberPageGrid(permits, QStringLiteral("cxGridPermitHistory"),
                               new ui::DataSetModel(FIBPermitHistoryQuery,
                                                    {{"CLUB_NAME", "Club Name"},
                                                     {"PERMIT_DATE", "Permit Date", FieldKind::Date},
                                                     {"DESCRIPTION", "Description"}},
                                                    permits)));
    connect(permits->findChild<QPushButton *>(QStringLiteral("btnSmallAddPermit")), &QPushButton::clicked, this,
            [this] { btnSmallAddPermitClick(); });
    connect(permits->findChild<QPushButton *>(QStringLiteral("btnSmallEditPermit")), &QPushButton::clicked, this,
            [this] { btnSmallEditPermitClick(); });
    connect(permits->findChild<QPushButton *>(QStringLiteral("btnSmallDeletePermit")), &QPushButton::clicked, this,
            [this] { btnSmallDeletePermitClick(); });
    tabs->addTab(permits, QStringLiteral("Permits"));

    buildCareerPage(tabs);

    static_cast<QVBoxLayout *>(playerPage->layout())->addWidget(tabs, 1);
    // Connected after the tabs are in place, since adding the first one already changes the
    // current tab and would start a load too early.
    connect(tabs, &QTabWidget::currentChanged, this, [this] { PageControlPlayerInfoChange(); });
}

void TMemberForm::PageControlPlayerInfoChange()
{
    if (!playerInfo_)
        return;
    // By the page's name: its tab shows the customer's words.
    const QWidget *current = playerInfo_->currentWidget();
    const QString tab = current ? current->objectName() : QString();
    // rebuild_ is shown on the games and career tabs and hidden on the others. It may not exist.
    if (rebuild_)
        rebuild_->setVisible(tab == QLatin1String("TabSheetSeasonGames") || tab == QLatin1String("TabSheetCareerStats"));
    // Games, clearances and tribunal records are kept once a read has succeeded, so a failed one
    // is tried again on the next visit; permits and career figures are read on every visit.
    if (tab == QLatin1String("TabSheetSeasonGames") && !teamsLoaded_)
        LoadTeamHistory();
    else if (tab == QLatin1String("TabSheetPermits"))
        LoadPermits();
    else if (tab == QLatin1String("TabSheetCareerStats"))
        LoadCareerStats();
    else if (tab == QLatin1String("TabSheetClearances") && !FIBClearanceQuery.isOpen())
        LoadClearances();
    else if (tab == QLatin1String("TabSheetTribunal") && !FIBTribunalQuery.isOpen())
        LoadTribunal();
}

// Gives a grid a right-click menu for export. It is built anew for each click, and its visible
// entries carry a format number as data, which ExportMemberGrid receives.
void TMemberForm::addExportMenu(QTableView *grid, const QString &baseText)
{
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid, baseText](const QPoint &pos) {
        QMenu menu(grid);
        QMenu *exports = menu.addMenu(QStringLiteral("Export"));
        exports->addAction(QStringLiteral("Microsoft Word"))->setVisible(false);
        const std::pair<const char *, int> items[] = {{"Excel", 1}, {"CSV File", 3}, {"XML File", 4}, {"HTML", 2}};
        for (const auto &[text, format] : items) {
            exports->addAction(QString::fromLatin1(text))->setData(format);
        }
        // 0 does not go to ExportGrid: ExportMemberGrid handles it itself.
        exports->addAction(QStringLiteral("Clipboard"))->setData(0);
        if (QAction *chosen = menu.exec(grid->viewport()->mapToGlobal(pos)); chosen && chosen->data().isValid())
            ExportMemberGrid(grid, baseText, chosen->data().toInt());
    });
}

void TMemberForm::ExportMemberGrid(QTableView *grid, const QString &baseText, int format)
{
    if (format == 0) {
        // Every row of the grid, captions first, as tab-separated lines.
        QAbstractItemModel *m = grid->model();
        QStringList lines, cells;
        // Hidden columns are left out of both the captions and the rows, so the two line up. For
        // the games grid this drops TEAMID and COMP_ID.
        for (int c = 0; c < m->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                cells << m->headerData(c, Qt::Horizontal).toString();
        lines << cells.join(QLatin1Char('\t'));
        // The rows come from the grid's own model, which for games is the filter, so the games of
        // the chosen team are copied and not all.
        for (int r = 0; r < m->rowCount(); ++r) {
            cells.clear();
            for (int c = 0; c < m->columnCount(); ++c)
                if (!grid->isColumnHidden(c))
                    cells << m->index(r, c).data().toString();
            lines << cells.join(QLatin1Char('\t'));
        }
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
        return;
    }
    try {
        ExportGrid(format, grid, baseText + QLatin1Char(' ') + memberNameText());
    } catch (const std::exception &e) {
        showRefusal(e);
    }
}

void TMemberForm::buildRecordPages(QTabWidget *tabs)
{
    using ui::FieldKind;
    // Builds one list page. The report is passed as a pointer to a member function, so the same
    // code serves both pages and each menu prints its own.
    auto addPage = [&](const char *name, const char *caption, const char *gridName, db::DataSet &ds,
                       QList<ui::FieldDef> columns, const char *reportItem,
                       void (TMemberForm::*print)()) {
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(name));
        auto *l = new QVBoxLayout(page);
        QTableView *grid = MemberPageGrid(page, QString::fromLatin1(gridName), new ui::DataSetModel(ds, columns, page));
        l->addWidget(grid);
        // Each list's menu offers only its own report.
        auto *report = new QAction(QString::fromLatin1(reportItem), grid);
        connect(report, &QAction::triggered, this, print);
        grid->addAction(report);
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        tabs->addTab(page, QString::fromLatin1(caption));
        return grid;
    };
    clearancesGrid_ = addPage("TabSheetClearances", "Clearances", "cxGridClearances", FIBClearanceQuery,
                              {{"CLEARANCETYPE", "Type"},
                               {"APPLICATION_DATE", "Application Date", FieldKind::Date},
                               {"FINALISATION_DATE", "Finalisation Date", FieldKind::Date},
                               {"CRESULT", "Result"},
                               {"SOURCECLUB", "Club From"},
                               {"DESTINATIONCLUB", "Club to"},
                               {"SOURCELEAGUE", "Source League"},
                               {"DESTINATIONLEAGUE", "Destination League"}},
                              "Clearance Report", &TMemberForm::ClearanceReportClick);
    tribunalGrid_ = addPage("TabSheetTribunal", "Tribunal", "cxGridTribunal", FIBTribunalQuery,
                            {{"CHARGE_DATE", "Charge Date", FieldKind::Date},
                             {"HEARING_DATE", "Hearing Date", FieldKind::Date},
                             {"OFFENCE", "Offence"},
                             {"RESULT", "Result"},
                             {"REPORTER", "Reporter"},
                             {"PENALTY_MATCHES", "Penalty", FieldKind::Number},
                             {"PENALTY_TYPE", "Penalty Type"},
                             {"STATUS", "Status"}},
                            "Tribunal Report", &TMemberForm::TribunalReportClick);
}

void TMemberForm::LoadClearances()
{
    ui::WaitCursor hourglass;
    RunCommand(QStringLiteral("reading the member's clearances"), [&] {
        FIBClearanceQuery.close();
        FIBClearanceQuery.setParam(QStringLiteral("PlayerID"), FIBMemberQuery.value(QStringLiteral("PLAYER_ID")));
        FIBClearanceQuery.open();
        if (clearancesGrid_)
            clearancesGrid_->resizeColumnsToContents();
    });
    hourglass.restore();
}

void TMemberForm::LoadTribunal()
{
    ui::WaitCursor hourglass;
    RunCommand(QStringLiteral("reading the member's tribunal records"), [&] {
        FIBTribunalQuery.close();
        FIBTribunalQuery.setParam(QStringLiteral("PlayerID"), FIBMemberQuery.value(QStringLiteral("PLAYER_ID")));
        FIBTribunalQuery.open();
        if (tribunalGrid_)
            tribunalGrid_->resizeColumnsToContents();
    });
    hourglass.restore();
}

void TMemberForm::TribunalReportClick()
{
    try {
        PrintTribunalReport(FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt());
    } catch (const std::exception &e) {
        showRefusal(e);
    }
}

void TMemberForm::ClearanceReportClick()
{
    // Printing needs the reports right and the report's file.
    if (!AllowedWrite(raReports, wkNone))
        return;
    // The name is joined on directly, so ReportFolder has to return a path that ends with a
    // separator.
    const QString file = ReportFolder(false, Globals().InterfaceLanguage) + QStringLiteral("Clearances_O.rpt");
    if (!QFileInfo(file).isFile()) {
        ui::dialogs().message(
            QStringLiteral("The clearance report \"Clearances_O.rpt\" is not in the report folder %1.")
                .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath())),
            ui::Icon::Error);
        return;
    }
    try {
        // The filter limits the report to this member; for PLAYER_ID 42 it reads
        // {Clearanc.Player_ID}=42.
        ShowReportWithFilter(file,
                             ApplyTerminology(QStringLiteral("Clearance Report for ")) + memberNameText(),
                             QStringLiteral("{Clearanc.Player_ID}=%1").arg(FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt()),
                             false);
    } catch (const std::exception &e) {
        showRefusal(e);
    }
}

// Reads the teams and then the games, which are shown under the chosen team. If the teams cannot
// be read, the games are left alone and teamsLoaded_ stays as it was, so the tab can try again.
void TMemberForm::LoadTeamHistory()
{
    if (!RunCommand(QStringLiteral("reading the member's teams"), [&] {
        FIBPlayerTeamsQuery.close();
        FIBPlayerTeamsQuery.setParam(QStringLiteral("PlayerID"), FIBMemberQuery.value(QStringLiteral("PLAYER_ID")));
        FIBPlayerTeamsQuery.open();
        teamsLoaded_ = true;
    }))
        return;
    LoadGameHistory();
}

// Reads the member's games for all teams at once; changing the team afterwards needs no query,
// just the filter.
void TMemberForm::LoadGameHistory()
{
    RunCommand(QStringLiteral("reading the member's games"), [&] {
        FIBPlayerGameQuery.close();
        FIBPlayerGameQuery.setParam(QStringLiteral("PlayerID"), FIBMemberQuery.value(QStringLiteral("PLAYER_ID")));
        FIBPlayerGameQuery.open();
    });
    if (teamsGrid_ && FIBPlayerTeamsQuery.isOpen() && !FIBPlayerTeamsQuery.isEmpty())
        teamsGrid_->setCurrentIndex(teamsGrid_->model()->index(0, 0));
    // Called directly because currentRowChanged does not come when the row is already current, nor
    // when there are no teams; the filter would then keep old values.
    if (showTeamGames_)
        showTeamGames_();
}

void TMemberForm::LoadPermits()
{
    RunCommand(QStringLiteral("reading the member's permits"), [&] {
        for (db::DataSet *ds : {&FIBPermitQuery, &FIBPermitHistoryQuery}) {
            ds->close();
            ds->setParam(QStringLiteral("PlayerID"), FIBMemberQuery.value(QStringLiteral("PLAYER_ID")));
            ds->open();
        }
    });
    // Edit and Delete need a permit to work on; isOpen() covers a failed read. Add stays
    // available.
    const bool any = FIBPermitQuery.isOpen() && !FIBPermitQuery.isEmpty();
    for (const char *name : {"btnSmallEditPermit", "btnSmallDeletePermit"})
        if (auto *b = findChild<QPushButton *>(QString::fromLatin1(name)))
            b->setEnabled(any);
}

void TMemberForm::btnSmallAddPermitClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    // -1 takes the place of a permit id when there is none yet.
    openPermit(-1);
}

void TMemberForm::btnSmallEditPermitClick()
{
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    if (!FIBPermitQuery.isOpen() || FIBPermitQuery.isEmpty())
        return;
    if (const QModelIndex current = permitsGrid_ ? permitsGrid_->currentIndex() : QModelIndex(); current.isValid())
        FIBPermitQuery.setRecNo(current.row() + 1);
    openPermit(FIBPermitQuery.value(QStringLiteral("PERMITID")).toInt());
}

// Shared by Add and Edit. The dialog runs inside the command, so an error while it opens is
// reported there and saved stays false, which leaves the lists as they are.
void TMemberForm::openPermit(int permitId)
{
    // The permit is kept or dropped with the member.
    bool saved = false;
    RunCommand(QStringLiteral("updating permit data"), [&] {
        TEditPermitForm dialog(writeTransaction(), this);
        dialog.OpenPermit(permitId, FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt());
        saved = dialog.exec() == 1;
    });
    if (saved)
        LoadPermits();
}

void TMemberForm::btnSmallDeletePermitClick()
{
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    if (!FIBPermitQuery.isOpen() || FIBPermitQuery.isEmpty())
        return;
    // The delete reads PERMITID from the current record, so it is moved to the row chosen in the
    // grid first.
    if (const QModelIndex current = permitsGrid_ ? permitsGrid_->currentIndex() : QModelIndex(); current.isValid())
        FIBPermitQuery.setRecNo(current.row() + 1);
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to delete this permit record?")))
        return;
    // Deleted with the member's save (and kept by its cancel).
    RunCommand([&] {
        FailureShownAs(UpdateErrorText,
                       [&] { DeletePermit(writeTransaction(), FIBPermitQuery.value(QStringLiteral("PERMITID"))); });
    });
    // Runs after a failure as well, so the list shows what is really stored.
    LoadPermits();
}

} // namespace pennant
