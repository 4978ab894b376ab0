// The role pages of the Member Details window: coach and match-official
// details, positions held, accreditations, Teams Coached, the games coached
// and officiated, and a match official's payments.

#include "members/forms/MemberForm.h"
#include "members/forms/PlayerDiscForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/FailureShownAs.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/Language.h"
#include "core/MaindataModule.h"
#include "core/SqlHelpers.h"
#include "core/Terminology.h"
#include "core/Rights.h"
#include "members/MemberRoles.h"
#include "members/MemberServices.h"
#include "reports/ReportSupport.h"
#include "platform/ui/WaitCursor.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace pennant {

namespace {

using RoleList = TMemberForm::RoleList;

// One list of a role page: positions (CodeType set) or accreditations
// (PersonType set).
struct RoleListDef {
    // Doubles as the row's index: def() and the per-list containers use int(list) as a subscript,
    // so a row has to stand at the position of its enumerator.
    RoleList list;
    // The key is joined to "FIB", "TabSheet", "cxGrid" and "btnAdd" to make object names, and
    // roleButton() and roleInnerPageShown() find widgets through those names. Two rows with the
    // same key would be confused with each other.
    const char *key;      // the names of its grid and buttons
    // Zero in an accreditation row. A non-zero value selects the positions SQL and columns and
    // makes OFFICIALID the key field.
    int codeType;         // positions: the CODES type of the positions
    // Zero in a positions row. A non-zero value sends Add and Edit to the accreditation dialog,
    // which receives this number. Each row of the table sets exactly one of codeType and
    // personType.
    int personType;       // accreditations: ACCREDITATIONS.PERSONTYPE
    // Used by AddRoleRow() only; EditRoleRow() passes on the ENTITYTYPE stored in the row being
    // edited.
    int entityType;       // positions: where a new one is held
    // Handed to the positions window as FixedType.
    bool fixedType;       // positions: the entity type cannot be changed
};

// The order must follow RoleList, since def() indexes the table without searching it. CoachTeams
// and OfficialPositions share code type -14, and a change to one list can show in the other, so
// afterPositionWindow() reloads them together.
constexpr RoleListDef kRoleLists[] = {
    {RoleList::CoachTeams, "CoachTeams", -14, 0, 3, true},
    {RoleList::CoachAccred, "CoachAccred", 0, 2, 0, false},
    {RoleList::UmpAccred, "UmpAccred", 0, 3, 0, false},
    {RoleList::OfficialPositions, "OfficialPositions", -14, 0, 2, false},
    {RoleList::OfficialAccred, "OfficialAccred", 0, 4, 0, false},
    {RoleList::MiscPositions, "MiscPositions", -16, 0, 2, false},
    {RoleList::MiscAccred, "MiscAccred", 0, 5, 0, false},
    {RoleList::VolunteerPositions, "VolunteerPositions", -56, 0, 2, false},
    {RoleList::VolunteerAccred, "VolunteerAccred", 0, 6, 0, false},
    {RoleList::Other1Positions, "Other1Positions", -92, 0, 2, false},
    {RoleList::Other1Accred, "Other1Accred", 0, 7, 0, false},
    {RoleList::Other2Positions, "Other2Positions", -93, 0, 2, false},
    {RoleList::Other2Accred, "Other2Accred", 0, 8, 0, false},
};

// No range check is made, so RoleList::Count, the value a page without a list carries, must not be
// passed in. Callers reach it with the list of a PageKind::List page or with a named list.
const RoleListDef &def(RoleList list) { return kRoleLists[int(list)]; }

// A page of a role tab: a list, the game lists, or a fields page.
enum class PageKind { List, GamesCoached, GamesOfficiated, UmpireGames, Availability };
// The list member has meaning only when kind is List. The other kinds leave it at Count, and
// buildRolePages() does not look at it for them.
struct RolePageDef {
    const char *caption;
    PageKind kind;
    RoleList list = RoleList::Count;
};
// The caption is more than display text: with its spaces removed it becomes part of the object
// names of the tab page and its inner tab widget, and buildRolePages() compares it to decide which
// tabs get a detail row.
struct RoleTabDef {
    const char *caption;
    QList<RolePageDef> pages;
};

// Gives the layout from which buildRolePages() creates the tabs, in this order. Renaming "Coach"
// or "Match Official" here also means changing the comparisons in buildRolePages() and the names
// "tabCoach" and "tabMatchOfficial" in roleTabShown(); otherwise the detail rows are neither built
// nor loaded.
const QList<RoleTabDef> &roleTabs()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const QList<RoleTabDef> tabs = {
        {"Coach",
         {{"Teams Coached", PageKind::List, RoleList::CoachTeams},
          {"Coaching Accreditations", PageKind::List, RoleList::CoachAccred},
          {"Games Coached", PageKind::GamesCoached}}},
        {"Match Official",
         {{"Games Officiated", PageKind::UmpireGames},
          {"Accreditations", PageKind::List, RoleList::UmpAccred},
          {"Availability", PageKind::Availability}}},
        {"Official",
         {{"Positions Held", PageKind::List, RoleList::OfficialPositions},
          {"Official Accreditations", PageKind::List, RoleList::OfficialAccred},
          {"Games Officiated", PageKind::GamesOfficiated}}},
        {"Miscellaneous",
         {{"Positions Held", PageKind::List, RoleList::MiscPositions},
          {"Accreditations", PageKind::List, RoleList::MiscAccred}}},
        {"Volunteer",
         {{"Positions Held", PageKind::List, RoleList::VolunteerPositions},
          {"Accreditations", PageKind::List, RoleList::VolunteerAccred}}},
        {"Other 1",
         {{"Positions Held", PageKind::List, RoleList::Other1Positions},
          {"Accreditations", PageKind::List, RoleList::Other1Accred}}},
        {"Other 2",
         {{"Positions Held", PageKind::List, RoleList::Other2Positions},
          {"Accreditations", PageKind::List, RoleList::Other2Accred}}},
    };
    return tabs;
}

// Chooses the grid columns by the same tests that choose the SQL in buildRolePages(): Teams
// Coached first, then positions, then accreditations. A column's field name has to be one that the
// matching query delivers.
QList<ui::FieldDef> listColumns(RoleList list)
{
    using ui::FieldKind;
    // Teams Coached also has a code type, so it must be tested before the general positions case
    // or it would get the positions columns.
    if (list == RoleList::CoachTeams)
        return {{"TEAMNAME", "Team Name"},
                {"COACHTYPE", "Description"},
                {"STARTDATE", "Date", FieldKind::Date},
                {"ENDDATE", "Expiry Date", FieldKind::Date},
                {"SEX", "Gender"},
                {"ISACTIVE", "Active", FieldKind::Check}};
    if (def(list).codeType != 0) {
        QList<ui::FieldDef> c{{"OFFICIAL_POSITION", "Official Position"},
                              {"STARTDATE", "Start Date", FieldKind::Date},
                              {"ENDDATE", "End Date", FieldKind::Date},
                              {"ISACTIVE", "Active", FieldKind::Check},
                              {"POSITIONTYPE", "Position Type"},
                              {"ENTITY", "Name"}};
        // The position lists share one SQL text, but only the Official tab shows the registration
        // number.
        if (list == RoleList::OfficialPositions)
            c << ui::FieldDef("REGNO", "Registration No");
        return c;
    }
    return {{"SPORTNAME", "Sport"},
            {"TYPENAME", "Type"},
            {"LEVELNAME", "Level"},
            {"PROVIDER", "Provider"},
            {"STARTDATE", "Start Date", FieldKind::Date},
            {"ENDDATE", list == RoleList::CoachAccred ? "Expiry Date" : "End Date", FieldKind::Date},
            {"ISACTIVE", "Active", FieldKind::Check}};
}

// Formats an amount with two decimals for the payment summary, both for the zeros shown at first
// and for the figures read later.
QString moneyText(double value)
{
    // The system's currency format; without one (the C locale) "$1,234.50".
    const QLocale locale;
    if (!locale.currencySymbol().isEmpty())
        return locale.toCurrencyString(value, locale.currencySymbol(), 2);
    // The minus sign is put before the dollar sign and the amount is formatted without its own
    // sign: -5 gives "-$5.00", not "$-5.00".
    return (value < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + locale.toString(std::abs(value), 'f', 2);
}

// True while a row is being edited or inserted. Most writes to a field in the click handlers are
// guarded by it, because the member, coach or official row may not be open for editing at that
// moment. Open is tested first, so a closed set answers false without its state being read.
bool editingState(const db::DataSet &ds)
{
    return ds.isOpen() && (ds.state() == db::DataSetState::Edit || ds.state() == db::DataSetState::Insert);
}

// Asks for the kinds of write with no area; a refusal is shown by Show.
bool refused(unsigned kinds, const std::function<void(const std::exception &)> &show)
{
    // CheckWrite() reports a refusal by throwing. Catching it here turns that into a plain true,
    // so a handler only has to return, and the user has already seen the reason.
    try {
        CheckWrite(NoArea, kinds);
        return false;
    } catch (const std::exception &e) {
        show(e);
        return true;
    }
}

} // namespace

// Building -------------------------------------------------------------------------------------

void TMemberForm::buildRolePages()
{
    using ui::FieldKind;
    const QString lang = InterfaceLanguageCode();
    // Creates one dataset per table row and appends it in table order, which is what lets
    // roleQueries_[int(list)] find the right one later. The sets are not opened here; a list is
    // read when its page is first shown.
    for (const RoleListDef &d : kRoleLists) {
        auto ds = std::make_unique<db::DataSet>(tr_);
        ds->setName(QStringLiteral("FIB%1Query").arg(QString::fromLatin1(d.key)));
        // The lists are only displayed through these sets. Adding, editing and deleting go through
        // separate windows and functions on the write transaction, after which the list is read
        // again.
        ds->setUpdateMode(db::UpdateMode::ReadOnly);
        // Teams Coached is tested before the code type, since its code type is non-zero too and it
        // needs its own SQL.
        ds->setSelectSql(d.list == RoleList::CoachTeams ? CoachTeamsSql(lang)
                         : d.codeType != 0             ? OfficialPositionsSql(lang)
                                                       : AccreditationsSql(lang));
        // Registered before the pointer is moved into roleQueries_. The move changes who owns the
        // dataset but not its address, so the reference given here stays good.
        registerDataSet(ds->name(), *ds);
        roleQueries_.push_back(std::move(ds));
    }

    FIBUmpireTypeQuery.setSelectSql(UmpireTypesSql(lang));
    FIBUmpireTypeQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    FIBGamesCoachedQuery.setSelectSql(GamesOfficialsSql(lang, true));
    FIBGamesCoachedQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    FIBGamesOfficiatedQuery.setSelectSql(GamesOfficialsSql(lang, false));
    FIBGamesOfficiatedQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    FIBUmpireGamesQuery.setSelectSql(UmpireGamesSql(lang));
    FIBUmpireGamesQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    FIBUmpirePaymentsQuery.setName(QStringLiteral("FIBUmpirePaymentsQuery"));
    FIBUmpirePaymentsQuery.setSelectSql(UmpirePaymentsSql());
    // Unlike the read-only sets above, payments are added and edited through this dataset itself,
    // so it needs a table to write to and RECEIPTID as the key that identifies a row.
    FIBUmpirePaymentsQuery.setUpdateTable(QStringLiteral("UMPIREPAYMENTS"), {QStringLiteral("RECEIPTID")});
    registerDataSet(QStringLiteral("FIBUmpirePaymentsQuery"), FIBUmpirePaymentsQuery);
    // Opened before the pages are built because the Official Type editor takes its choices from
    // this set. The codes button and each showing of the Match Official tab refresh it later.
    RunCommand(QStringLiteral("opening the match official types"), [&] {
        FIBUmpireTypeQuery.open();
    });

    // Turns the Pay column and the payments panel on or off. The widgets are created in both cases
    // and merely hidden.
    const bool payments = setting("UseUmpirePayments");
    for (const RoleTabDef &tab : roleTabs()) {
        const QString caption = QString::fromLatin1(tab.caption);
        auto *page = new QWidget;
        // roleTabShown() recognises the tab by this name: "Match Official" becomes
        // "tabMatchOfficial". The caption is copied first because remove() changes the string it
        // is called on.
        page->setObjectName(QStringLiteral("tab") + QString(caption).remove(QLatin1Char(' ')));
        auto *layout = new QVBoxLayout(page);

        // The detail row of a coach or match official.
        auto addDetails = [&](db::DataSet &ds, QList<ui::FieldDef> defs) {
            // The rule reads canEdit_ through the form whenever it is evaluated, so it follows a
            // later change of that flag instead of fixing the value it had while the page was
            // built.
            for (ui::FieldDef &d : defs)
                d.readOnlyWhen = [this](const db::DataSet &) { return !canEdit_; };
            auto b = std::make_unique<ui::FieldBindings>(ds, std::move(defs), page);
            layout->addWidget(b->panel());
            // The form keeps the bindings in one vector for both roles. roleEditor() searches it,
            // and the revert loops below run over the whole of it, so a binding left out would not
            // follow changes made directly to the datasets.
            roleBindings_.push_back(std::move(b));
        };
        if (caption == QLatin1String("Coach"))
            addDetails(FIBCoachQuery, {{"COACH_REGNO", "Coaching Registration No:"},
                                       {"INST_REGNO", "Instructor Registration No:"},
                                       {"COACH_ACTIVE", "Active", FieldKind::Check},
                                       {"COACH_OFFSEASONACTIVE", "Off Season Active", FieldKind::Check}});
        if (caption == QLatin1String("Match Official")) {
            addDetails(FIBUmpireQuery,
                       {{"UMPIRETYPE", "Official Type:", FieldKind::Lookup,
                         ui::Lookup::fromDataSet(FIBUmpireTypeQuery, QStringLiteral("UNIQUEID"), QStringLiteral("DISPLAYNAME"))},
                        {"UMPIRE_REGNO", "Registration No:"},
                        {"UMPIRE_OFFSEASONACTIVE", "Off Season Active", FieldKind::Check}});
            // Works only after addDetails() has stored its bindings, since roleEditor() looks
            // there. With the actions policy Qt builds the context menu from the widget's own
            // actions, so adding the action is enough to offer the command.
            if (QWidget *typeBox = roleEditor(QStringLiteral("UMPIRETYPE"))) {
                typeBox->setContextMenuPolicy(Qt::ActionsContextMenu);
                auto *clear = new QAction(ApplyTerminology(QStringLiteral("Clear Umpire Type")), typeBox);
                clear->setObjectName(QStringLiteral("ClearUmpireType"));
                typeBox->addAction(clear);
                connect(clear, &QAction::triggered, this, [this] { ClearUmpireTypeClick(); });
            }
            // The match-official types, picked from their codes window.
            auto *types = new QPushButton(QStringLiteral("..."), page);
            types->setObjectName(QStringLiteral("btnUmpireTypes"));
            types->setToolTip(ApplyTerminology(QStringLiteral("Add/Edit Match Official Types")));
            // Qt makes push buttons inside a dialog auto-default, and Enter could then press this
            // one. The buttons created further down are set the same way.
            types->setAutoDefault(false);
            layout->addWidget(types, 0, Qt::AlignLeft);
            connect(types, &QPushButton::clicked, this, [this] {
                // The dialog returns the chosen code. Anything below 1 counts as no choice and
                // leaves both the type list and the official's type as they were.
                const int code = EditCodesDialog(MaindataModule().MainFIBDatabase, -17, true, false);
                if (code < 1)
                    return;
                // The type list is refreshed before the value is set, so that a type added a
                // moment ago in the codes window can already be found by the lookup.
                RunCommand(QStringLiteral("reading the match official types"), [&] {
                    FIBUmpireTypeQuery.refresh();
                });
                // Without an official's row open for editing the refreshed list is still useful,
                // but there is nothing to store the choice in.
                if (editingState(FIBUmpireQuery))
                    FIBUmpireQuery.setValue(QStringLiteral("UMPIRETYPE"), code);
                // The value went into the dataset directly and not through its editor, so the
                // bindings are told to go back to what the dataset holds.
                for (const auto &b : roleBindings_)
                    b->revert();
            });
        }

        auto *inner = new QTabWidget(page);
        inner->setObjectName(QStringLiteral("PageControl") + QString(caption).remove(QLatin1Char(' ')));
        for (const RolePageDef &p : tab.pages) {
            auto *w = new QWidget;
            auto *l = new QVBoxLayout(w);
            switch (p.kind) {
            case PageKind::List: {
                const RoleListDef &d = def(p.list);
                const QString key = QString::fromLatin1(d.key);
                w->setObjectName(QStringLiteral("TabSheet") + key);
                // The model shows the list's dataset row by row, so grid row n stands for record n
                // + 1. currentRoleRow() and reloadRoleList() both convert on that basis.
                QTableView *grid = MemberPageGrid(w, QStringLiteral("cxGrid") + key,
                                            new ui::DataSetModel(*roleQueries_[int(p.list)], listColumns(p.list), w));
                // Kept by list number so that the handlers can find the selected row without
                // searching for the widget.
                roleGrids_[int(p.list)] = grid;
                l->addWidget(grid);
                auto *buttons = new QHBoxLayout;
                const RoleList list = p.list;
                // The three handlers have the same signature, so one loop can create and connect
                // the buttons of every list.
                const std::pair<const char *, void (TMemberForm::*)(RoleList)> actions[] = {
                    {"Add", &TMemberForm::AddRoleRow}, {"Edit", &TMemberForm::EditRoleRow},
                    {"Delete", &TMemberForm::DeleteRoleRow}};
                for (const auto &[action, handler] : actions) {
                    auto *b = new QPushButton(QString::fromLatin1(action), w);
                    // Must agree with the name roleButton() puts together, for example
                    // "btnEditCoachTeams". With a different name reloadRoleList() would not find
                    // the button to enable or disable it.
                    b->setObjectName(QStringLiteral("btn%1%2").arg(QString::fromLatin1(action), key));
                    b->setAutoDefault(false);
                    buttons->addWidget(b);
                    // The handler is captured by an initialiser because C++17 does not let a
                    // lambda capture a structured binding by its name alone.
                    connect(b, &QPushButton::clicked, this, [this, list, handler = handler] { (this->*handler)(list); });
                }
                buttons->addStretch();
                l->addLayout(buttons);
                // A double click does not depend on whether the Edit button is enabled, so
                // EditRoleRow() makes its own checks for a row and for the right to edit.
                connect(grid, &QAbstractItemView::doubleClicked, this, [this, list] { EditRoleRow(list); });
                break;
            }
            case PageKind::GamesCoached:
            case PageKind::GamesOfficiated: {
                // Both games pages have the same columns and differ only in dataset, names and
                // export title, so one branch builds them and this flag picks between the two.
                const bool coaching = p.kind == PageKind::GamesCoached;
                w->setObjectName(coaching ? QStringLiteral("TabGamesCoached") : QStringLiteral("TabGamesOfficiated"));
                QTableView *grid = MemberPageGrid(
                    w, coaching ? QStringLiteral("cxGridGamesCoached") : QStringLiteral("cxGridGamesOfficiated"),
                    new ui::DataSetModel(coaching ? FIBGamesCoachedQuery : FIBGamesOfficiatedQuery,
                                         {{"TEAMNAME", "Team"},
                                          {"POSN", "Type"},
                                          {"COMPNAME", "Competition"},
                                          {"MATCH", "Game"},
                                          {"VENUENAME", "Venue"},
                                          {"MATCH_DATE", "Date", FieldKind::Date},
                                          {"MATCH_TIME", "Time", FieldKind::Time}},
                                         w));
                (coaching ? gamesCoachedGrid_ : gamesOfficiatedGrid_) = grid;
                addExportMenu(grid, coaching ? QStringLiteral("Games coached by") : QStringLiteral("Games officiated by"));
                l->addWidget(grid);
                break;
            }
            case PageKind::UmpireGames: {
                w->setObjectName(QStringLiteral("TabSheetUmpiredGames"));
                l->addWidget(new QLabel(QStringLiteral("Matches Officiated"), w));
                umpireGamesGrid_ = MemberPageGrid(w, QStringLiteral("cxGridUmpireGames"),
                                            new ui::DataSetModel(FIBUmpireGamesQuery,
                                                                 {{"COMPNAME", "Competition"},
                                                                  {"ROUNDNO", "Round"},
                                                                  {"MATCHDATE", "Date", FieldKind::Date},
                                                                  {"TEAM1NAME", "Team 1"},
                                                                  {"TEAM2NAME", "Team 2"},
                                                                  {"UMPIRETYPE", "Type"},
                                                                  {"PAYRATE", "Pay", FieldKind::Number, {}, 2},
                                                                  {"MATCHSTATUS", "Status"}},
                                                                 w));
                // Column 6, counted from zero, is PAYRATE in the list above. Inserting or removing
                // a column before it means changing this number, or another column would be
                // hidden.
                umpireGamesGrid_->setColumnHidden(6, !payments);
                addExportMenu(umpireGamesGrid_, QStringLiteral("Games officiated by"));
                l->addWidget(umpireGamesGrid_, 2);
                auto *money = new QWidget(w);
                money->setObjectName(QStringLiteral("pnlPayments"));
                auto *ml = new QHBoxLayout(money);
                ml->setContentsMargins(0, 0, 0, 0);
                auto *left = new QVBoxLayout;
                left->addWidget(new QLabel(QStringLiteral("Payments"), money));
                paymentsGrid_ = MemberPageGrid(money, QStringLiteral("cxGridPayments"),
                                         new ui::DataSetModel(FIBUmpirePaymentsQuery,
                                                              {{"RECEIPTID", "Receipt ID"},
                                                               {"PAYMENTDATE", "Payment Date", FieldKind::Date},
                                                               {"AMOUNT", "Amount Paid", FieldKind::Number, {}, 2},
                                                               {"EXTERNALRECEIPTID", "External Receipt No"},
                                                               {"NOTES", "Notes"}},
                                                              money));
                left->addWidget(paymentsGrid_);
                auto *buttons = new QHBoxLayout;
                const std::pair<const char *, void (TMemberForm::*)()> actions[] = {
                    {"Add", &TMemberForm::AddPaymentClick},
                    {"Edit", &TMemberForm::EditPaymentClick},
                    {"Delete", &TMemberForm::DeletePaymentClick},
                    {"Print", &TMemberForm::PrintPaymentsClick}};
                for (const auto &[text, handler] : actions) {
                    auto *b = new QPushButton(QString::fromLatin1(text), money);
                    // updatePaymentButtons() looks the buttons up by these names, for example
                    // "btnEditPayment".
                    b->setObjectName(QStringLiteral("btn%1Payment").arg(QString::fromLatin1(text)));
                    b->setAutoDefault(false);
                    buttons->addWidget(b);
                    // The handlers take no argument; Qt drops the checked flag that clicked()
                    // sends, so the member pointer can be connected without a lambda.
                    connect(b, &QPushButton::clicked, this, handler);
                }
                buttons->addStretch();
                left->addLayout(buttons);
                connect(paymentsGrid_, &QAbstractItemView::doubleClicked, this, [this] { EditPaymentClick(); });
                ml->addLayout(left, 2);
                auto *summary = new QGroupBox(QStringLiteral("Payment Summary"), money);
                auto *sl = new QGridLayout(summary);
                const char *lines[] = {"Current Season Fees:", "Historical Season Fees:", "Total Payments Made:",
                                       "Balance Owing:"};
                // The line order is shared with the figures array in UmpireGamesQueryRefresh(),
                // which fills the labels by index: 0 current fees, 1 historical fees, 2 payments,
                // 3 balance. Reordering one side alone would put amounts beside the wrong
                // captions.
                for (int i = 0; i < 4; ++i) {
                    sl->addWidget(new QLabel(QString::fromLatin1(lines[i]), summary), i, 0);
                    // Shows zero until the official's figures have been read.
                    paymentSummary_[i] = new QLabel(moneyText(0), summary);
                    paymentSummary_[i]->setObjectName(QStringLiteral("lblPaymentSummary%1").arg(i));
                    paymentSummary_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    sl->addWidget(paymentSummary_[i], i, 1);
                }
                ml->addWidget(summary, 1);
                // Hidden rather than not created, because UmpireGamesQueryRefresh() writes to the
                // four labels whatever the setting is.
                money->setVisible(payments);
                l->addWidget(money, 1);
                break;
            }
            case PageKind::Availability: {
                w->setObjectName(QStringLiteral("TabSheetAvailability"));
                // The notes and the days below are bound to the same dataset as the Match Official
                // detail row. They therefore need no loading of their own: OpenUmpireDetails()
                // fills them, and roleInnerPageShown() has no case for this page.
                auto b = std::make_unique<ui::FieldBindings>(
                    FIBUmpireQuery, QList<ui::FieldDef>{{"UMPIRENOTES", "General Notes"}}, w);
                l->addWidget(b->panel());
                roleBindings_.push_back(std::move(b));
                auto *days = new QGroupBox(QStringLiteral("Days Available"), w);
                auto *dl = new QVBoxLayout(days);
                QList<ui::FieldDef> dayDefs;
                for (const char *day : {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"}) {
                    // The field name also supplies the label: "SUNDAY" is lowered to "sunday" and
                    // its first letter raised again, giving "Sunday".
                    QString text = QString::fromLatin1(day).toLower();
                    text[0] = text[0].toUpper();
                    dayDefs << ui::FieldDef(QString::fromLatin1(day), text, FieldKind::Check);
                }
                auto dayBindings = std::make_unique<ui::FieldBindings>(FIBUmpireQuery, dayDefs, days);
                dl->addWidget(dayBindings->panel());
                roleBindings_.push_back(std::move(dayBindings));
                l->addWidget(days);
                l->addStretch();
                break;
            }
            }
            inner->addTab(w, QString::fromLatin1(p.caption));
        }
        layout->addWidget(inner, 1);
        // Connected after the pages have been added, because adding the first page to an empty tab
        // widget makes it current and emits currentChanged. Connecting earlier would run the
        // loading code while the tab is still being built.
        connect(inner, &QTabWidget::currentChanged, this, [this, inner] { roleInnerPageShown(inner); });
        pages_->addTab(page, caption);
    }
}

// Finds a list's button by its object name, for example "btnDelete" followed by "UmpAccred". The
// result is null when there is no such button, and the caller tests for that.
QPushButton *TMemberForm::roleButton(RoleList list, const QString &action) const
{
    return findChild<QPushButton *>(QStringLiteral("btn") + action + QString::fromLatin1(def(list).key));
}

// Looks through the bindings of both roles for the editor of a field, so it finds nothing before
// buildRolePages() has added them.
QWidget *TMemberForm::roleEditor(const QString &field) const
{
    return ui::EditorOf(roleBindings_, field);
}

// Showing --------------------------------------------------------------------------------------

void TMemberForm::roleTabShown(QWidget *tab)
{
    // The object name tells which role has a detail row to load. The other tabs go straight on to
    // their inner page.
    const QString name = tab->objectName();
    if (name == QLatin1String("tabCoach"))
        OpenCoachDetails();
    if (name == QLatin1String("tabMatchOfficial")) {
        // Comes before OpenUmpireDetails() so that the lookup has the current types when the
        // official's row is shown.
        RunCommand(QStringLiteral("reading the match official types"), [&] {
            FIBUmpireTypeQuery.refresh();
        });
        // The accreditations are read again at every showing.
        if (FIBMemberQuery.isOpen())
            LoadRoleList(RoleList::UmpAccred);
        OpenUmpireDetails();
    }
    // Showing an outer tab does not change the current page of the inner tab widget, so
    // currentChanged is not emitted and the visible page has to be loaded from here.
    if (auto *inner = tab->findChild<QTabWidget *>())
        roleInnerPageShown(inner);
}

// Loads the inner page that has just become visible, if its dataset is still closed. It is called
// both by the inner tab widget's signal and by roleTabShown(), so a second call for the same page
// must do no harm; the isOpen() tests see to that.
void TMemberForm::roleInnerPageShown(QTabWidget *inner)
{
    QWidget *w = inner->currentWidget();
    if (!w || !FIBMemberQuery.isOpen())
        return;
    // Matches the page by name against the table, for example "TabSheetCoachTeams". A dataset that
    // is already open is taken as current and not read again here; changes made through the
    // handlers reload it themselves.
    for (const RoleListDef &d : kRoleLists)
        if (w->objectName() == QStringLiteral("TabSheet") + QString::fromLatin1(d.key)) {
            if (!roleQueries_[int(d.list)]->isOpen())
                LoadRoleList(d.list);
            // The page was one of the lists, so the names of the games pages need not be tried.
            return;
        }
    // The games pages follow the same rule: a closed set is read, an open one is kept. The two
    // games lists share a refresh function, told apart by its flag, while the match official's
    // page also reads the payments.
    if (w->objectName() == QLatin1String("TabGamesCoached") && !FIBGamesCoachedQuery.isOpen())
        GamesOfficialsQueryRefresh(true);
    else if (w->objectName() == QLatin1String("TabGamesOfficiated") && !FIBGamesOfficiatedQuery.isOpen())
        GamesOfficialsQueryRefresh(false);
    else if (w->objectName() == QLatin1String("TabSheetUmpiredGames") && !FIBUmpireGamesQuery.isOpen())
        UmpireGamesQueryRefresh();
}

void TMemberForm::OpenCoachDetails()
{
    // Once loaded, the row may hold changes not yet saved, and closing and reopening the set would
    // lose them. A member not marked as a coach gets no row either, because the code below would
    // otherwise append one for them.
    if (coachLoaded_ || !ui::isTrueValue(FIBMemberQuery.value(QStringLiteral("COACH"))))
        return;
    RunCommand(QStringLiteral("reading the coach details"), [&] {
        const QVariant id = FIBMemberQuery.value(QStringLiteral("PLAYER_ID"));
        FIBCoachQuery.close();
        FIBCoachQuery.setParam(QStringLiteral("ID"), id);
        FIBCoachQuery.open();
        // A coach without a detail row gets a new one with defaults, active and not active off
        // season; an existing row is put into edit. Either way the set ends in a state where
        // editingState() is true. The new row is not posted here.
        if (FIBCoachQuery.isEmpty()) {
            FIBCoachQuery.append();
            FIBCoachQuery.setValue(QStringLiteral("PLAYER_ID"), id);
            FIBCoachQuery.setValue(QStringLiteral("RECSTATUS"), FIBMemberQuery.value(QStringLiteral("RECSTATUS")));
            FIBCoachQuery.setValue(QStringLiteral("COACH_ACTIVE"), QStringLiteral("T"));
            FIBCoachQuery.setValue(QStringLiteral("COACH_OFFSEASONACTIVE"), QStringLiteral("F"));
        } else {
            FIBCoachQuery.edit();
        }
        // Reached only when all the steps above succeeded, so after a failure the flag stays false
        // and the next showing of the tab tries again.
        coachLoaded_ = true;
    });
    // The dataset has a different row now, so the editors are taken back to its values.
    for (const auto &b : roleBindings_)
        b->revert();
}

void TMemberForm::OpenUmpireDetails()
{
    // Guards values entered since the first load in the same way as coachLoaded_ does for the
    // coach. After that load, showing the tab again refreshes the types and accreditations but
    // leaves this row alone.
    if (umpireLoaded_)
        return;
    RunCommand(QStringLiteral("reading the match official details"), [&] {
        const QVariant id = FIBMemberQuery.value(QStringLiteral("PLAYER_ID"));
        FIBUmpireQuery.close();
        FIBUmpireQuery.setParam(QStringLiteral("ID"), id);
        FIBUmpireQuery.open();
        if (FIBUmpireQuery.isEmpty()) {
            FIBUmpireQuery.append();
            FIBUmpireQuery.setValue(QStringLiteral("UMPIREID"), id);
            // A new official starts out available on all seven days and active; off season
            // activity is set to "F" below. The row is keyed by the member's PLAYER_ID, stored as
            // UMPIREID.
            for (const char *day : {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY",
                                    "UMPIRE_ACTIVE"})
                FIBUmpireQuery.setValue(QString::fromLatin1(day), QStringLiteral("T"));
            FIBUmpireQuery.setValue(QStringLiteral("UMPIRE_OFFSEASONACTIVE"), QStringLiteral("F"));
        } else {
            FIBUmpireQuery.edit();
        }
        umpireLoaded_ = true;
    });
    for (const auto &b : roleBindings_)
        b->revert();
}

// The lists ------------------------------------------------------------------------------------

void TMemberForm::LoadRoleList(RoleList list)
{
    // Reads the list without naming a row to return to.
    reloadRoleList(list);
}

// Reads one list for the current member and then sets its buttons. A caller that has changed a row
// passes its key as keepKey, so the selection can return to that row although its position may
// have changed.
void TMemberForm::reloadRoleList(RoleList list, const QVariant &keepKey)
{
    const RoleListDef &d = def(list);
    db::DataSet &ds = *roleQueries_[int(list)];
    ui::WaitCursor hourglass;
    RunCommand(QStringLiteral("reading the member's roles"), [&] {
        ds.setParam(QStringLiteral("MemberID"), FIBMemberQuery.value(QStringLiteral("PLAYER_ID")));
        // Only the general positions SQL is given the code type. Teams Coached has one as well,
        // but its separate SQL is run with the member alone.
        if (d.codeType != 0 && list != RoleList::CoachTeams)
            ds.setParam(QStringLiteral("CT"), d.codeType);
        if (d.personType != 0)
            ds.setParam(QStringLiteral("PT"), d.personType);
        // keepKey has to be a value of this field: an OFFICIALID for positions and Teams Coached,
        // an ACCREDITATIONID for accreditations.
        const QString keyField = d.codeType != 0 ? QStringLiteral("OFFICIALID") : QStringLiteral("ACCREDITATIONID");
        // Record numbers start at 1 and grid rows at 0, so record 5 is selected as row 4.
        if (RefreshDataSet(ds, {.keyField = keyField, .key = keepKey}) && roleGrids_[int(list)])
            roleGrids_[int(list)]->selectRow(ds.recNo() - 1);
    });
    hourglass.restore();
    // Worked out after the read, whether or not it succeeded: a set left closed or empty turns
    // Edit and Delete off. Add is not touched, as it needs no existing row.
    const bool any = ds.isOpen() && !ds.isEmpty();
    for (const char *action : {"Edit", "Delete"})
        if (QPushButton *b = roleButton(list, QString::fromLatin1(action)))
            b->setEnabled(any);
}

// Makes the grid's selected row the dataset's current record, so that the value() calls that
// follow read the row the user sees selected. False means there is no row to act on, and the
// callers stop without a message.
bool TMemberForm::currentRoleRow(RoleList list)
{
    db::DataSet &ds = *roleQueries_[int(list)];
    if (!ds.isOpen() || ds.isEmpty())
        return false;
    // Adds 1 because grid rows count from 0 and records from 1. With no selected cell the dataset
    // stays on the record it was on.
    if (QTableView *grid = roleGrids_[int(list)]; grid && grid->currentIndex().isValid())
        ds.setRecNo(grid->currentIndex().row() + 1);
    return true;
}

void TMemberForm::AddRoleRow(RoleList list)
{
    const auto show = [this](const std::exception &e) { showRefusal(e); };
    if (refused(wkAdd, show))
        return;
    const RoleListDef &d = def(list);
    const int memberId = FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt();
    // Accreditations and positions are edited in different windows. The accreditation branch ends
    // here; the rest of the method deals with positions.
    if (d.personType != 0) {
        RunCommand(QStringLiteral("updating accreditation data"), [&] {
            TPlayerDiscForm dialog(writeTransaction(), this);
            // The -1 stands where EditRoleRow() passes an existing ACCREDITATIONID, and so asks
            // for a new record. Construction, opening and running all happen inside RunCommand(),
            // so a failure at any of these points is handled alike.
            dialog.OpenAccreditation(memberId, d.personType, -1);
            dialog.exec();
        });
        // Done whatever exec() returned, since the outcome of the dialog is not examined.
        reloadRoleList(list);
        return;
    }
    MemberPositionRequest request;
    request.MemberID = memberId;
    request.EntityType = d.entityType;
    // As with accreditations, -1 takes the place of the key of an existing record.
    request.OfficialID = -1;
    runPositionWindow(list, request);
    reloadRoleList(list);
    // The reloaded list decides here, not the result of the window: if it holds at least one
    // position, the member is marked as an official. The mark is set only while the member's
    // record is being edited.
    if (list == RoleList::OfficialPositions && roleQueries_[int(list)]->isOpen() && !roleQueries_[int(list)]->isEmpty()
        && editingState(FIBMemberQuery))
        FIBMemberQuery.setValue(QStringLiteral("OFFICIAL"), QStringLiteral("T"));
}

// The officials window on one of the member's positions, in the window's
// transaction; the member's own fields follow what it saved.
void TMemberForm::runPositionWindow(RoleList list, MemberPositionRequest request)
{
    const RoleListDef &d = def(list);
    // The request was passed by value, so completing it here leaves the caller's copy alone. Add
    // and Edit fill in what differs between them, and the names, code type and fixed type common
    // to both are set in this one place.
    request.FirstName = FIBMemberQuery.value(QStringLiteral("FIRST_NAME")).toString();
    request.Surname = FIBMemberQuery.value(QStringLiteral("SURNAME")).toString();
    request.CodeType = d.codeType;
    request.FixedType = d.fixedType;
    MemberPositionResult result;
    RunCommand(EveryFailureIn(QStringLiteral("updating official data")), [&] {
        result = MemberWindows().editPosition(writeTransaction(), request);
    });
    // Called even when nothing was saved, with false, so that the related list is still brought up
    // to date. Only a saved coaching position counts as making the member a coach.
    afterPositionWindow(list, result.Saved && result.CoachingPosition);
}

void TMemberForm::afterPositionWindow(RoleList list, bool coachingPosition)
{
    // A coaching position makes the member a coach, active.
    if (coachingPosition && editingState(FIBMemberQuery)) {
        // Must come before OpenCoachDetails(), which returns at once unless COACH is true.
        FIBMemberQuery.setValue(QStringLiteral("COACH"), QStringLiteral("T"));
        OpenCoachDetails();
        // Needed although a new coach row already starts active: when the row existed or had been
        // loaded earlier, OpenCoachDetails() does not change it, and an inactive coach would stay
        // inactive.
        if (coachLoaded_ && editingState(FIBCoachQuery))
            FIBCoachQuery.setValue(QStringLiteral("COACH_ACTIVE"), QStringLiteral("T"));
        for (const auto &b : roleBindings_)
            b->revert();
        MemberTypeClick(nullptr);
    }
    // Official positions and Teams Coached show the same team rows.
    if (list == RoleList::CoachTeams && roleQueries_[int(RoleList::OfficialPositions)]->isOpen())
        reloadRoleList(RoleList::OfficialPositions);
    // A list that has not been opened yet is skipped, as it will be read when its page is shown.
    // reloadRoleList() does not call back into this method, so the two lists cannot reload each
    // other endlessly.
    if (list == RoleList::OfficialPositions && roleQueries_[int(RoleList::CoachTeams)]->isOpen())
        reloadRoleList(RoleList::CoachTeams);
}

void TMemberForm::EditRoleRow(RoleList list)
{
    const auto show = [this](const std::exception &e) { showRefusal(e); };
    // The row is checked before the rights, so a double click on an empty list does nothing
    // instead of showing a refusal.
    if (!currentRoleRow(list))
        return;
    if (refused(wkEdit, show))
        return;
    const RoleListDef &d = def(list);
    db::DataSet &ds = *roleQueries_[int(list)];
    if (d.personType != 0) {
        // Read before the dialog opens and kept for the reload, which uses it to select the same
        // accreditation again.
        const QVariant key = ds.value(QStringLiteral("ACCREDITATIONID"));
        RunCommand(QStringLiteral("updating accreditation data"), [&] {
            TPlayerDiscForm dialog(writeTransaction(), this);
            dialog.OpenAccreditation(ds.value(QStringLiteral("PLAYERID")).toInt(), d.personType, key.toInt());
            dialog.exec();
        });
        reloadRoleList(list, key);
        return;
    }
    const QVariant key = ds.value(QStringLiteral("OFFICIALID"));
    // The entity and its type come from the row, not from the list's defaults, because a position
    // held elsewhere than the usual entity type must open as it was stored.
    MemberPositionRequest request;
    request.MemberID = FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt();
    request.EntityID = ds.value(QStringLiteral("ENTITYID")).toInt();
    request.EntityType = ds.value(QStringLiteral("ENTITYTYPE")).toInt();
    request.TypeID = ds.value(QStringLiteral("TYPEID")).toInt();
    request.OfficialID = key.toInt();
    runPositionWindow(list, request);
    // Runs after runPositionWindow() has refreshed the related list, and returns to the edited
    // position by its OFFICIALID.
    reloadRoleList(list, key);
}

void TMemberForm::DeleteRoleRow(RoleList list)
{
    const auto show = [this](const std::exception &e) { showRefusal(e); };
    if (!currentRoleRow(list))
        return;
    if (refused(wkDelete, show))
        return;
    const RoleListDef &d = def(list);
    db::DataSet &ds = *roleQueries_[int(list)];
    QString question;
    // The question, the delete function and the key are chosen together, so that confirming,
    // deleting and reloading can be written once for the three kinds of list.
    void (*remove)(db::Transaction &, int) = nullptr;
    int key = 0;
    // Tested before the code type, which Teams Coached also has; otherwise a coaching position
    // would be removed with DeleteOfficialPosition().
    if (list == RoleList::CoachTeams) {
        question = QStringLiteral("Are you sure you want to delete this coaching position?");
        remove = &DeleteCoachingPosition;
        key = ds.value(QStringLiteral("OFFICIALID")).toInt();
    } else if (d.codeType != 0) {
        question = QStringLiteral("Are you sure you wish to delete %1 from the position %2?")
                       .arg(memberNameText(), ds.value(QStringLiteral("OFFICIAL_POSITION")).toString());
        remove = &DeleteOfficialPosition;
        key = ds.value(QStringLiteral("OFFICIALID")).toInt();
    } else {
        question = QStringLiteral("Are you sure you want to delete this record?");
        remove = &DeleteAccreditation;
        key = ds.value(QStringLiteral("ACCREDITATIONID")).toInt();
    }
    if (!ui::dialogs().confirm(question))
        return;
    // writeTransaction() is called inside the innermost function, so a failure to get the
    // transaction is reported in the same way as a failure of the delete itself.
    RunCommand([&] { FailureShownAs(UpdateErrorText, [&] { remove(writeTransaction(), key); }); });
    reloadRoleList(list);
    // Refreshes the other list of team positions. False, because a deletion never makes the member
    // a coach; the COACH mark is not taken away here either. For an accreditation neither of the
    // list tests applies and the call changes nothing.
    afterPositionWindow(list, false);
}

void TMemberForm::ClearUmpireTypeClick()
{
    // With no row being edited, or no type set, there is nothing to clear, so the user is not
    // asked.
    if (!editingState(FIBUmpireQuery) || FIBUmpireQuery.isNull(QStringLiteral("UMPIRETYPE")))
        return;
    if (!ui::dialogs().confirm(
            ApplyTerminology(QStringLiteral("Are you sure you wish to remove the Match Official type from this Match Official?"))))
        return;
    // An empty QVariant stores null. Only the row being edited changes; it is not posted here.
    FIBUmpireQuery.setValue(QStringLiteral("UMPIRETYPE"), QVariant());
    for (const auto &b : roleBindings_)
        b->revert();
}

// Games and payments ---------------------------------------------------------------------------

void TMemberForm::GamesOfficialsQueryRefresh(bool coaching)
{
    // A reference to the chosen set, so the same close, parameter and open steps serve both pages.
    // The set is closed first so that it runs again with the current member's id.
    db::DataSet &ds = coaching ? FIBGamesCoachedQuery : FIBGamesOfficiatedQuery;
    ui::WaitCursor hourglass;
    RunCommand(QStringLiteral("reading the member's games"), [&] {
        ds.close();
        ds.setParam(QStringLiteral("PlayerID"), FIBMemberQuery.value(QStringLiteral("PLAYER_ID")));
        ds.open();
    });
    hourglass.restore();
}

void TMemberForm::UmpireGamesQueryRefresh()
{
    const int memberId = FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt();
    ui::WaitCursor hourglass;
    // Matches, payments and totals are read in one guarded step, in this order. If an earlier read
    // fails the later ones are not reached, and the summary labels keep their previous text.
    RunCommand(QStringLiteral("reading the match official's games"), [&] {
        FIBUmpireGamesQuery.close();
        FIBUmpireGamesQuery.setParam(QStringLiteral("MemberID"), memberId);
        FIBUmpireGamesQuery.open();
        FIBUmpirePaymentsQuery.close();
        FIBUmpirePaymentsQuery.setParam(QStringLiteral("UmpireID"), memberId);
        FIBUmpirePaymentsQuery.open();
        const UmpireMoney money = ReadUmpireMoney(tr_, memberId);
        // Same order as the captions built in buildRolePages(), with the balance last.
        const double figures[] = {money.Current, money.Historical, money.Payments, money.Balance()};
        for (int i = 0; i < 4; ++i)
            paymentSummary_[i]->setText(moneyText(figures[i]));
    });
    hourglass.restore();
    // Outside the guarded step, so the buttons also match the state of the payments set after a
    // failed read: a closed set turns them off.
    updatePaymentButtons();
}

QString TMemberForm::paymentSummary(int line) const
{
    // Valid lines are 0 to 3. Any other number, or a label that has not been created, gives an
    // empty string.
    return line >= 0 && line < 4 && paymentSummary_[line] ? paymentSummary_[line]->text() : QString();
}

void TMemberForm::updatePaymentButtons()
{
    const bool any = FIBUmpirePaymentsQuery.isOpen() && !FIBUmpirePaymentsQuery.isEmpty();
    // Add is left out on purpose of the rule: it works without a payment row, while these three
    // need at least one.
    for (const char *name : {"btnEditPayment", "btnDeletePayment", "btnPrintPayment"})
        if (auto *b = findChild<QPushButton *>(QString::fromLatin1(name)))
            b->setEnabled(any);
}

void TMemberForm::cancelPaymentEdit()
{
    // Acts only while a row is being edited or inserted, so calling it again after the row has
    // been dropped does nothing.
    if (FIBUmpirePaymentsQuery.isOpen() && FIBUmpirePaymentsQuery.state() != db::DataSetState::Browse)
        FIBUmpirePaymentsQuery.cancel();
}

void TMemberForm::AddPaymentClick()
{
    const auto show = [this](const std::exception &e) { showRefusal(e); };
    // Asks for both kinds of write, unlike EditPaymentClick(), which asks for wkEdit alone.
    if (refused(wkAdd | wkEdit, show))
        return;
    // Declared outside the guarded function because it is needed after the reload to find the new
    // row. It stays invalid if the work failed before a number was drawn.
    QVariant key;
    if (!RunCommand(EveryFailureIn(QStringLiteral("updating payment")), [&] {
            // Comes before the append, so a failure to get the write transaction leaves no
            // unfinished row in the payments set.
            writeTransaction();
            // append() needs an open set, and the payments may not have been read yet, or the last
            // read may have failed.
            if (!FIBUmpirePaymentsQuery.isOpen())
                UmpireGamesQueryRefresh();
            key = NextTableID(QStringLiteral("UmpPaymentID"), true);
            FIBUmpirePaymentsQuery.append();
            FIBUmpirePaymentsQuery.setValue(QStringLiteral("RECEIPTID"), key);
            FIBUmpirePaymentsQuery.setValue(QStringLiteral("UMPIREID"), FIBMemberQuery.value(QStringLiteral("PLAYER_ID")));
            // False from the window means the payment was not kept, so the appended row is
            // dropped. A failure anywhere in the function is covered by the second
            // cancelPaymentEdit(), reached when RunCommand() returns false.
            if (!MemberWindows().editUmpirePayment(FIBUmpirePaymentsQuery))
                cancelPaymentEdit();
        }))
        cancelPaymentEdit();
    // Run after success, cancel and failure alike, so the grid, totals and buttons show what is
    // stored. It closes and reopens the payments set, which loses the current row; that is why the
    // key is looked up again below.
    UmpireGamesQueryRefresh();
    // After a cancelled payment the number was drawn but no row has it, so locate() fails and
    // nothing is selected. When found, record 3 is selected as grid row 2.
    if (key.isValid() && FIBUmpirePaymentsQuery.locate(QStringLiteral("RECEIPTID"), key, 0) && paymentsGrid_)
        paymentsGrid_->selectRow(FIBUmpirePaymentsQuery.recNo() - 1);
}

void TMemberForm::EditPaymentClick()
{
    const auto show = [this](const std::exception &e) { showRefusal(e); };
    if (!FIBUmpirePaymentsQuery.isOpen() || FIBUmpirePaymentsQuery.isEmpty())
        return;
    if (refused(wkEdit, show))
        return;
    // The grid's selection decides which payment is edited. Its row is turned into a record number
    // before the key is read; in the other order the key could belong to a different payment.
    if (paymentsGrid_ && paymentsGrid_->currentIndex().isValid())
        FIBUmpirePaymentsQuery.setRecNo(paymentsGrid_->currentIndex().row() + 1);
    // Taken before the edit and used after the refresh, when the set has been reopened and the old
    // position no longer counts.
    const QVariant key = FIBUmpirePaymentsQuery.value(QStringLiteral("RECEIPTID"));
    if (!RunCommand(EveryFailureIn(QStringLiteral("updating payment")), [&] {
            writeTransaction();
            FIBUmpirePaymentsQuery.edit();
            if (!MemberWindows().editUmpirePayment(FIBUmpirePaymentsQuery))
                cancelPaymentEdit();
        }))
        cancelPaymentEdit();
    // Also run after a cancelled edit, with the payment selected again by its key, so the user
    // stays on the same row.
    UmpireGamesQueryRefresh();
    if (FIBUmpirePaymentsQuery.locate(QStringLiteral("RECEIPTID"), key, 0) && paymentsGrid_)
        paymentsGrid_->selectRow(FIBUmpirePaymentsQuery.recNo() - 1);
}

void TMemberForm::DeletePaymentClick()
{
    const auto show = [this](const std::exception &e) { showRefusal(e); };
    if (!FIBUmpirePaymentsQuery.isOpen() || FIBUmpirePaymentsQuery.isEmpty())
        return;
    if (refused(wkDelete, show))
        return;
    // Moves to the selected row before the question is asked, so the RECEIPTID read for the
    // deletion is that of the payment the user picked.
    if (paymentsGrid_ && paymentsGrid_->currentIndex().isValid())
        FIBUmpirePaymentsQuery.setRecNo(paymentsGrid_->currentIndex().row() + 1);
    // Only an explicit Yes goes on; any other answer, such as a closed message box, leaves the
    // payment alone.
    if (ui::dialogs().ask(QStringLiteral("Are you sure that you wish to remove this payment record?"),
                          ui::Button::Yes | ui::Button::No, ui::Icon::Warning)
        != ui::Button::Yes)
        return;
    RunCommand(QStringLiteral("deleting payment"), [&] {
        DeleteUmpirePayment(writeTransaction(), FIBUmpirePaymentsQuery.value(QStringLiteral("RECEIPTID")).toInt());
    });
    // Reads the totals again as well as the rows, since removing a payment changes the amount paid
    // and the balance.
    UmpireGamesQueryRefresh();
}

void TMemberForm::PrintPaymentsClick()
{
    // Asks for the reports area with no kind of write, as printing changes no data.
    if (!AllowedWrite(raReports, wkNone))
        return;
    // The missing runtime is thrown as an exception and caught a few lines on, so it is shown
    // through showRefusal() just like an error raised by the check itself.
    try {
        if (!CrystalRuntimeInstalled())
            throw EPYCException(QStringLiteral("Crystal reports doesn't appear to be installed\n"
                                               "Please contact Kestrelby Support for assistance"));
    } catch (const std::exception &e) {
        showRefusal(e);
        return;
    }
    // The file name is appended with nothing in between, so ReportFolder() has to return a path
    // that ends in a separator.
    const QString file = ReportFolder(false, Globals().InterfaceLanguage) + QStringLiteral("UmpirePayments_O.rpt");
    // Tested before the report is started, so a missing file gets its own message. isFile() is
    // also false for a folder of that name.
    if (!QFileInfo(file).isFile()) {
        ui::dialogs().message(
            ApplyTerminology(QStringLiteral("The Match Official payments report is not available in your reports folder")),
            ui::Icon::Error);
        return;
    }
    // The filter limits the report to the member shown: for PLAYER_ID 42 it reads
    // "{Playraw.Player_ID}=42". The id goes through toInt(), so only a number can enter the
    // expression.
    try {
        ShowReportWithFilter(file, ApplyTerminology(QStringLiteral("Match Official payments for")) + QLatin1Char(' ') + memberNameText(),
                             QStringLiteral("{Playraw.Player_ID}=%1").arg(FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt()),
                             false);
    } catch (const std::exception &e) {
        showRefusal(e);
    }
}

} // namespace pennant
