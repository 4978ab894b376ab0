/*
 * Shows one member for editing and writes the window's data back as a single save. OpenMember
 * loads the rows and puts them in edit or insert state, FormShow fills defaults and takes a
 * snapshot, and SaveBtnClick submits the editors, checks the values and passes the data sets to
 * SaveMemberRows. The member's data sets share tr_, which is read-only until writeTransaction
 * replaces it, so one commit or rollback covers them together. Pick lists have transactions of
 * their own and are not affected by that. The flags isNew_, restoring_ and Closing tell handlers
 * which phase the window is in.
 */
#include "members/forms/MemberForm.h"

#include "core/CommandWindowRights.h"

#include "members/forms/MemberContractsPage.h"

#include "core/ErrorBox.h"
#include "core/RecordChanged.h"
#include "core/KeyAllocation.h"
#include "core/GlobalState.h"
#include "core/SharedDataSets.h"
#include "core/MaindataModule.h"
#include "core/ShellHelpers.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "mail/forms/MessageEditorForm.h"
#include "members/MemberClubs.h"
#include "members/MemberDetails.h"
#include "members/MemberSeasons.h"
#include "members/MemberServices.h"
#include "members/MembershipPackage.h"
#include "shell/forms/EditorHelpers.h"
#include "platform/db/UpperCase.h"
#include "platform/ui/PageTabs.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/FieldBinding.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pennant {

namespace {

struct CodeList {
    int codeType;
    const char *field;
    const char *caption;
};
// The position in this table is used elsewhere: codeLists_ is filled in the same order, the button
// hints in buildWindow follow it, and OpenMember refreshes the list at position 6 by number. An
// entry cannot be moved or inserted without changing those places too.
const CodeList kCodeLists[] = {
    {-8, "ETHNICITYID", "Ethnicity"},     {-9, "OCCUPATIONID", "Occupation"}, {-10, "HAIRCOLOURID", "Hair Colour"},
    {-11, "EYECOLOURID", "Eye Colour"},   {-91, "PREFERREDLANG", "Preferred Language"},
    {-31, "DOCTYPE", "ID Document Type"}, {-33, "FAVTEAM1", "State Team"},
    {-34, "FAVTEAM2", "National Team"},
};

// Indexed by the numeric value of MemberRole, as roleBoxes_ is. The first three, PLAYER, COACH and
// UMPIRE, have read-only boxes in the header; buildHeader relies on their being at positions 0 to
// 2.
const char *const kRoleColumns[8] = {"PLAYER", "COACH", "UMPIRE", "OFFICIAL", "MISC", "VOLUNTEER", "OTHER1", "OTHER2"};

// Should the map come back empty, each switch read through setting() is off and each
// settingValue() is null.
QVariantMap readSettings(db::Connection &conn)
{
    QVariantMap row;
    RunCommand(QStringLiteral("reading the member settings"),
               [&] { row = db::readOnly(conn, [](db::Transaction &tr) { return ReadSettingsRow(tr); }); });
    return row;
}

// The number is fetched in an action of its own on the connection, so the window's read-only
// transaction need not become a read-write one for it. CancelBtnClick does not hand an unused
// number back.
QVariant nextPlayerId(db::Connection &conn)
{
    return db::inAction(conn, [](db::Transaction &tr) { return db::nextGeneratorValue(tr, QStringLiteral("GEN_PLAYER_ID")); });
}

// Values are listed by field position, and callers compare or refill by that same position. A list
// therefore fits only a data set with the same select.
QVariantList rowValues(const db::DataSet &ds)
{
    QVariantList values;
    for (int i = 0; i < ds.fieldCount(); ++i)
        values << ds.value(i);
    return values;
}

// Gives a null QChar for a null or blank value; " p" gives 'P'. Callers use the null character to
// mean that there is no main area.
QChar firstChar(const QVariant &v)
{
    const QString s = v.toString().trimmed();
    return s.isEmpty() ? QChar() : s.at(0).toUpper();
}

QString tf(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }

bool editingState(const db::DataSet &ds)
{
    return ds.state() == db::DataSetState::Edit || ds.state() == db::DataSetState::Insert;
}

} // namespace

// A switch is on when its text is T after trimming and upper-casing, so " t " counts as on, while
// "1", "TRUE" and a missing column count as off.
bool TMemberForm::setting(const char *name) const
{
    return settingValue(name).toString().trimmed().toUpper() == QLatin1String("T");
}

// Names are looked up in upper case, so "MemberFields" finds MEMBERFIELDS. An unknown name gives a
// null value, not an error.
QVariant TMemberForm::settingValue(const char *name) const
{
    return settings_.value(QString::fromLatin1(name).toUpper());
}

// Data sets given tr_ take part in the window's transaction. Those given the database with their
// own options stay outside it, so the pick lists do not depend on tr_ being committed or rolled
// back while the window is open.
TMemberForm::TMemberForm(QWidget *parent)
    : Form(parent),
      tr_(MaindataModule().MainFIBDatabase, db::TransactionOptions::readOnlyCommitted()),
      FIBMemberQuery(tr_),
      FIBPlayerDetailsQuery(tr_),
      FIBPlayerClubQuery(MaindataModule().MainFIBDatabase, db::TransactionOptions::readOnlyCommitted()),
      FIBGradeQuery(MaindataModule().MainFIBDatabase, db::TransactionOptions::readOnlyCommitted()),
      FIBCountryQuery(MaindataModule().MainFIBDatabase, db::TransactionOptions::readOnlyCommitted()),
      FIBMemberTypeQuery(MaindataModule().MainFIBDatabase, db::TransactionOptions::readOnlyCommitted()),
      FIBPlaybaseQuery(tr_),
      FIBPhotoQuery(tr_),
      FIBMemberClubQuery(tr_),
      FIBPlayerTeamsQuery(tr_),
      FIBPlayerGameQuery(tr_),
      FIBPermitQuery(tr_),
      FIBPermitHistoryQuery(tr_),
      FIBClearanceQuery(tr_),
      FIBTribunalQuery(tr_),
      FIBCoachQuery(tr_),
      FIBUmpireQuery(tr_),
      FIBUmpireTypeQuery(MaindataModule().MainFIBDatabase, db::TransactionOptions::readOnlyCommitted()),
      FIBGamesCoachedQuery(tr_),
      FIBGamesOfficiatedQuery(tr_),
      FIBUmpireGamesQuery(tr_),
      FIBUmpirePaymentsQuery(tr_),
      FIBBaseCareerQuery(tr_),
      FIBCompCareerQuery(tr_),
      FIBAggregateCareerQuery(tr_),
      FIBClubNameQuery(tr_),
      FIBClubSeasonQuery(tr_),
      FIBLeagueSeasonQuery(tr_)
{
    setObjectName(QStringLiteral("MemberForm"));
    setWindowTitle(QStringLiteral("Member Details"));
    ui::declareCommand(this, CommandWindowRights(MainCommand::MemberAdminClick));
    db::Connection &conn = MaindataModule().MainFIBDatabase;

    // The column lists and switches of the settings.
    settings_ = readSettings(conn);
    // settings_ must be filled by now, because these lists and the switches below are read from it
    // through settingValue.
    CompulsoryFields = CompulsoryMemberFields(settingValue("MemberFields").toString(), Globals().ClientID);
    HiddenFields = ColumnNameLines(settingValue("HiddenFields").toString());
    ReadOnlyFields = ColumnNameLines(settingValue("ReadOnlyFields").toString());
    checkForDuplicates_ = setting("CheckforDuplicates");
    canEdit_ = MayWrite(NoArea, wkEdit);
    // A null setting leaves the age that junior_ already holds; converting the null would make it
    // 0.
    if (!settingValue("JuniorAge").isNull())
        junior_.JuniorAge = settingValue("JuniorAge").toInt();
    junior_.JuniorDate = settingValue("JuniorDate").toDate();

    FIBMemberQuery.setName(QStringLiteral("FIBMemberQuery"));
    FIBMemberQuery.setSelectSql(MemberRowSql());
    FIBMemberQuery.setUpdateTable(QStringLiteral("PLAYRAW"), {QStringLiteral("PLAYER_ID")});
    FIBMemberQuery.setParam(QStringLiteral("ID"), -1);
    // Runs on each append to the member data set. While restoring_ is set it does nothing: the
    // refill puts back the values typed before, including PLAYER_ID, and a second key or fresh
    // role defaults would replace what the user had.
    FIBMemberQuery.onNewRecord = [this](db::DataSet &ds) {
        if (restoring_)
            return;
        ds.setValue(QStringLiteral("PLAYER_ID"), nextPlayerId(MaindataModule().MainFIBDatabase));
        const char *defaults[8] = {"PlayerbyDefault", "CoachbyDefault", "UmpirebyDefault", "OfficialbyDefault",
                                   "MiscbyDefault", "VolunteerbyDefault", "Other1byDefault", "Other2byDefault"};
        // These are the defaults of the settings. ApplyNewMemberDefaults runs after the append in
        // OpenMember and overwrites the eight role columns and MAI with the values of NewMember.
        for (int i = 0; i < 8; ++i)
            ds.setValue(QString::fromLatin1(kRoleColumns[i]), settingValue(defaults[i]));
        ds.setValue(QStringLiteral("MAI"), settingValue("MAIDefault"));
        ds.setValue(QStringLiteral("RECSTATUS"), 1);
    };
    // The compulsory columns are tested again at the post itself, so a post that does not come
    // through the checks of SaveBtnClick is held to them too. The problem is thrown because a
    // handler without a return value has no other way to stop the post.
    FIBMemberQuery.beforePost = [this](db::DataSet &ds) {
        // The message names a column by the label the user sees, taken from the first binding that
        // has one. A column without a label gives an empty caption here.
        const QString problem = CompulsoryFieldProblem(ds, CompulsoryFields, [this](const QString &field) {
            for (const auto &b : bindings_)
                if (QLabel *l = b->label(field))
                    return l->text();
            return QString();
        });
        if (!problem.isEmpty())
            throw db::DbError(problem);
        // Only an edited row has old values to compare with; a new row got its RECSTATUS of 1 in
        // onNewRecord.
        if (ds.state() == db::DataSetState::Edit)
            ds.setValue(QStringLiteral("RECSTATUS"),
                        RecStatusAfterPost(ds.oldValue(QStringLiteral("IS_ACTIVE")),
                                           ds.value(QStringLiteral("IS_ACTIVE")),
                                           ds.oldValue(QStringLiteral("RECSTATUS")).toInt(),
                                           ds.value(QStringLiteral("RECSTATUS")).toInt()));
    };
    registerDataSet(QStringLiteral("FIBMemberQuery"), FIBMemberQuery);

    FIBPlayerDetailsQuery.setName(QStringLiteral("FIBPlayerDetailsQuery"));
    FIBPlayerDetailsQuery.setSelectSql(PlayerDetailsRowSql());
    FIBPlayerDetailsQuery.setUpdateTable(QStringLiteral("PLAYERDETAILS"), {QStringLiteral("PLAYER_ID")});
    FIBPlayerDetailsQuery.setParam(QStringLiteral("PlayerID"), -1);
    registerDataSet(QStringLiteral("FIBPlayerDetailsQuery"), FIBPlayerDetailsQuery);

    FIBPlayerClubQuery.setSelectSql(MemberClubChoicesSql());
    FIBGradeQuery.setSelectSql(MemberGradeChoicesSql());
    FIBCountryQuery.setSelectSql(CountryChoicesSql());
    FIBMemberTypeQuery.setName(QStringLiteral("FIBMemberTypeQuery"));
    FIBMemberTypeQuery.setSelectSql(MemberPackageListSql());
    FIBMemberTypeQuery.setParam(QStringLiteral("MemberType"), 0);
    registerDataSet(QStringLiteral("FIBMemberTypeQuery"), FIBMemberTypeQuery);
    FIBPlaybaseQuery.setName(QStringLiteral("FIBPlaybaseQuery"));
    FIBPlaybaseQuery.setSelectSql(PlaybaseRowSql());
    FIBPlaybaseQuery.setUpdateTable(QStringLiteral("PLAYBASE"), {QStringLiteral("PLAYER_ID")});
    FIBPlaybaseQuery.setParam(QStringLiteral("PlayerID"), -1);
    registerDataSet(QStringLiteral("FIBPlaybaseQuery"), FIBPlaybaseQuery);
    FIBPhotoQuery.setName(QStringLiteral("FIBPhotoQuery"));
    FIBPhotoQuery.setSelectSql(PlayerPhotoRowSql());
    FIBPhotoQuery.setUpdateTable(QStringLiteral("PLAYERPHOTO"), {QStringLiteral("PLAYER_ID")});
    FIBPhotoQuery.setParam(QStringLiteral("Player_ID"), -1);
    registerDataSet(QStringLiteral("FIBPhotoQuery"), FIBPhotoQuery);
    FIBMemberClubQuery.setName(QStringLiteral("FIBMemberClubQuery"));
    FIBMemberClubQuery.setSelectSql(MemberCurrentClubsSql());
    FIBMemberClubQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    registerDataSet(QStringLiteral("FIBMemberClubQuery"), FIBMemberClubQuery);
    FIBPlayerTeamsQuery.setName(QStringLiteral("FIBPlayerTeamsQuery"));
    FIBPlayerTeamsQuery.setSelectSql(PlayerTeamsSql());
    FIBPlayerTeamsQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    registerDataSet(QStringLiteral("FIBPlayerTeamsQuery"), FIBPlayerTeamsQuery);
    FIBPlayerGameQuery.setName(QStringLiteral("FIBPlayerGameQuery"));
    FIBPlayerGameQuery.setSelectSql(PlayerGamesSql());
    FIBPlayerGameQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    registerDataSet(QStringLiteral("FIBPlayerGameQuery"), FIBPlayerGameQuery);
    FIBPermitQuery.setName(QStringLiteral("FIBPermitQuery"));
    FIBPermitQuery.setSelectSql(MemberPermitsSql());
    FIBPermitQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    registerDataSet(QStringLiteral("FIBPermitQuery"), FIBPermitQuery);
    FIBPermitHistoryQuery.setName(QStringLiteral("FIBPermitHistoryQuery"));
    FIBPermitHistoryQuery.setSelectSql(PermitHistorySql());
    FIBPermitHistoryQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    registerDataSet(QStringLiteral("FIBPermitHistoryQuery"), FIBPermitHistoryQuery);
    FIBClearanceQuery.setName(QStringLiteral("FIBClearanceQuery"));
    FIBClearanceQuery.setSelectSql(MemberClearanceSelect());
    FIBClearanceQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    registerDataSet(QStringLiteral("FIBClearanceQuery"), FIBClearanceQuery);
    FIBTribunalQuery.setName(QStringLiteral("FIBTribunalQuery"));
    FIBTribunalQuery.setSelectSql(MemberTribunalSql());
    FIBTribunalQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    registerDataSet(QStringLiteral("FIBTribunalQuery"), FIBTribunalQuery);
    FIBClubNameQuery.setSelectSql(ClubNameSql());
    FIBClubNameQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    FIBClubSeasonQuery.setName(QStringLiteral("FIBClubSeasonQuery"));
    FIBClubSeasonQuery.setSelectSql(ClubSeasonListSql());
    FIBClubSeasonQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    FIBClubSeasonQuery.setParam(QStringLiteral("PID"), -1);
    registerDataSet(QStringLiteral("FIBClubSeasonQuery"), FIBClubSeasonQuery);
    FIBLeagueSeasonQuery.setName(QStringLiteral("FIBLeagueSeasonQuery"));
    FIBLeagueSeasonQuery.setSelectSql(LeagueSeasonListSql());
    FIBLeagueSeasonQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    FIBLeagueSeasonQuery.setParam(QStringLiteral("PID"), -1);
    registerDataSet(QStringLiteral("FIBLeagueSeasonQuery"), FIBLeagueSeasonQuery);
    // One data set for each entry, in table order. They are held through pointers because the
    // lookups built in buildWindow refer to them.
    for (const CodeList &c : kCodeLists) {
        auto ds = std::make_unique<db::DataSet>(conn, db::TransactionOptions::readOnlyCommitted());
        ds->setSelectSql(CodeListSql());
        ds->setParam(QStringLiteral("T"), c.codeType);
        codeLists_.push_back(std::move(ds));
    }
    std::vector<db::DataSet *> lists{&FIBPlayerClubQuery, &FIBGradeQuery, &FIBCountryQuery, &FIBMemberTypeQuery};
    for (auto &ds : codeLists_)
        lists.push_back(ds.get());
    // Each list is opened in a command of its own, so a failure is handled for that list alone.
    for (db::DataSet *ds : lists) {
        RunCommand(QStringLiteral("opening the member pick lists"), [&] {
            ds->open();
        });
    }
    FIBCoachQuery.setName(QStringLiteral("FIBCoachQuery"));
    FIBCoachQuery.setSelectSql(CoachDetailsRowSql());
    FIBCoachQuery.setUpdateTable(QStringLiteral("COACHDETAILS"), {QStringLiteral("PLAYER_ID")});
    FIBCoachQuery.setParam(QStringLiteral("ID"), -1);
    registerDataSet(QStringLiteral("FIBCoachQuery"), FIBCoachQuery);
    FIBUmpireQuery.setName(QStringLiteral("FIBUmpireQuery"));
    FIBUmpireQuery.setSelectSql(UmpireDetailsRowSql());
    FIBUmpireQuery.setUpdateTable(QStringLiteral("UMPIREDETAILS"), {QStringLiteral("UMPIREID")});
    FIBUmpireQuery.setParam(QStringLiteral("ID"), -1);
    registerDataSet(QStringLiteral("FIBUmpireQuery"), FIBUmpireQuery);
    // Opened without a row so that the editors know their fields.
    FIBCoachQuery.open();
    FIBUmpireQuery.open();
    FIBMemberQuery.open();
    FIBPlayerDetailsQuery.open();
    FIBPlaybaseQuery.open();
    FIBClubSeasonQuery.open();
    FIBLeagueSeasonQuery.open();

    // The editors are bound to fields, so the data sets and pick lists have to be open before the
    // window is built.
    buildWindow();
    // The filter is set on the application because keys go to the focused editor, not to the
    // window. eventFilter therefore sees events of other windows too and has to sort them out. Qt
    // drops the filter when this object is destroyed.
    qApp->installEventFilter(this);
}

db::Transaction &TMemberForm::writeTransaction()
{
    // The window reads in a read-only transaction, which costs next to
    // nothing to start; a read-write one costs a synchronous write of the
    // database header, so it starts at the window's first write and from
    // then on carries every read and write of the window.
    if (tr_.isActive() && !tr_.options().readOnly)
        return tr_;
    // Options take effect when a transaction starts, so the read-only one has to end before they
    // change. It holds no changes, so committing it loses nothing.
    if (tr_.isActive())
        tr_.commit();
    tr_.setOptions(db::TransactionOptions());
    tr_.start();
    return tr_;
}

// Drops whatever the window has written but not committed, so callers must first copy the values
// they want to keep. The transaction is not started here; as in the constructor, the next step is
// to open or refresh a data set.
void TMemberForm::readOnlyAgain()
{
    if (tr_.isActive())
        tr_.rollback();
    tr_.setOptions(db::TransactionOptions::readOnlyCommitted());
}

TMemberForm::~TMemberForm()
{
    // The bindings go first, while both the data sets and the widgets they connect still exist:
    // the data sets are members, destroyed after this body, and the child widgets go later still,
    // with the base class.
    bindings_.clear();
    roleBindings_.clear();
    fieldHandlers_.reset();
    // An exception must not leave a destructor, so failures of closing or rolling back are
    // swallowed. A transaction still running here was not saved and is rolled back.
    try {
        FIBClubSeasonQuery.close();
        FIBLeagueSeasonQuery.close();
        FIBPlaybaseQuery.close();
        FIBPhotoQuery.close();
        FIBMemberQuery.close();
        FIBPlayerDetailsQuery.close();
        if (tr_.isActive())
            tr_.rollback();
    } catch (...) {
    }
}

// Without the right to edit, all fields asked about are read-only, whatever the settings list. The
// name is upper-cased before it is compared.
bool TMemberForm::fieldReadOnly(const QString &field) const
{
    return !canEdit_ || ReadOnlyFields.contains(field.toUpper());
}

// Adds a scrolling tab whose editors are bound to the given data set, and returns the inner
// widget. Its layout is a QVBoxLayout, which the callers rely on when they cast it to add buttons
// under the fields.
QWidget *TMemberForm::addFieldsPage(const QString &name, const QString &caption, QList<ui::FieldDef> defs,
                                    db::DataSet &ds)
{
    // The read-only list of the settings is applied to member columns only; editors of other data
    // sets keep the rules in their own definitions. The field name is copied into the handler
    // because the definitions are moved away below.
    if (&ds == &FIBMemberQuery)
        for (ui::FieldDef &d : defs)
            d.readOnlyWhen = [this, f = d.field](const db::DataSet &) { return fieldReadOnly(f); };
    auto *page = new QScrollArea;
    page->setObjectName(name);
    page->setWidgetResizable(true);
    auto *inner = new QWidget(page);
    auto *layout = new QVBoxLayout(inner);
    auto b = std::make_unique<ui::FieldBindings>(ds, std::move(defs), inner);
    layout->addWidget(b->panel());
    page->setWidget(inner);
    bindings_.push_back(std::move(b));
    pages_->addTab(page, caption);
    return inner;
}

void TMemberForm::buildHeader(QWidget *host)
{
    auto *layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto addGroup = [&](const QString &title, QList<ui::FieldDef> defs) {
        // A field defined as read-only keeps that rule; the others follow fieldReadOnly, which is
        // asked again when needed instead of being fixed here.
        for (ui::FieldDef &d : defs)
            if (d.readOnly != ui::ReadOnlyRule::ReadOnly)
                d.readOnlyWhen = [this, f = d.field](const db::DataSet &) { return fieldReadOnly(f); };
        auto *box = new QGroupBox(title, host);
        auto *l = new QVBoxLayout(box);
        auto b = std::make_unique<ui::FieldBindings>(FIBMemberQuery, std::move(defs), box);
        l->addWidget(b->panel());
        bindings_.push_back(std::move(b));
        layout->addWidget(box);
        return box;
    };
    // Name order: with NameOrder not 0 the upper name edit holds the first name.
    const bool firstNameFirst = Globals().Idctrl.NameOrder != 0;
    const ui::FieldDef upper = firstNameFirst ? ui::FieldDef("FIRST_NAME", "First Name") : ui::FieldDef("SURNAME", "Surname");
    const ui::FieldDef lower = firstNameFirst ? ui::FieldDef("SURNAME", "Surname") : ui::FieldDef("FIRST_NAME", "First Name");
    QGroupBox *nameGroup = addGroup(QStringLiteral("Name/Photo Details"),
             {{"TITLE", "Title"},
              upper,
              lower,
              {"MIDDLENAME", "Middle Name"},
              {"PREFERREDNAME", "Preferred Name"},
              {"SEX", "Gender", ui::FieldKind::Lookup, ui::Lookup::fromPairs({{QStringLiteral("M"), "M"}, {QStringLiteral("F"), "F"}})},
              {"UPLOADTOWEB", "Upload to Web", ui::FieldKind::Check},
              {"RECSTATUS", "Member Record Active", ui::FieldKind::Check}});
    buildPhotoBox(nameGroup);
    // The title: any text, or one of the usual forms picked from its list.
    if (auto *title = qobject_cast<QLineEdit *>(editor(QStringLiteral("TITLE")))) {
        auto *pick = title->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
        pick->setObjectName(QStringLiteral("DB_TitlePick"));
        auto *menu = new QMenu(title);
        menu->setObjectName(QStringLiteral("DB_TitleList"));
        for (const char *t : {"Mr.", "Mrs.", "Ms.", "Miss", "Dr.", "Other"})
            menu->addAction(QString::fromLatin1(t), title, [this, title, t] {
                // The menu can be opened on a read-only title as well, so the choice has to be
                // refused here.
                if (title->isReadOnly())
                    return;
                // QLineEdit emits neither textEdited nor editingFinished for setText, so the field
                // is set beside the editor instead of waiting for the editor to report a change.
                title->setText(QString::fromLatin1(t));
                if (editingState(FIBMemberQuery))
                    FIBMemberQuery.setValue(QStringLiteral("TITLE"), QString::fromLatin1(t));
            });
        connect(pick, &QAction::triggered, title, [title, menu] { menu->popup(title->mapToGlobal(title->rect().bottomLeft())); });
    }
    // Leaving either name, like leaving the birth date below, runs DB_FirstnameExit. A
    // confirmation given there spares the user the same question on OK.
    for (const char *name : {"SURNAME", "FIRST_NAME"})
        if (auto *e = qobject_cast<QLineEdit *>(editor(QString::fromLatin1(name))))
            connect(e, &QLineEdit::editingFinished, this, [this, e] { DB_FirstnameExit(e); });
    if (QWidget *e = editor(QStringLiteral("UPLOADTOWEB")))
        e->setToolTip(QStringLiteral("If unchecked this members details will not be uploaded to the Kestrelby Web site"));

    QGroupBox *ids = addGroup(QStringLiteral("ID Details"),
                              {{"PLAYER_ID", "ID:", ui::FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly},
                               {"ALTERNATE_ID", "Alternate ID"},
                               {"NATIONALID", "National ID"},
                               {"DATE_OF_BIRTH", "DOB:", ui::FieldKind::Date}});
    age_ = new QLabel(ids);
    age_->setObjectName(QStringLiteral("Age_Calc"));
    ids->layout()->addWidget(age_);
    if (auto *dob = qobject_cast<QLineEdit *>(editor(QStringLiteral("DATE_OF_BIRTH"))))
        connect(dob, &QLineEdit::editingFinished, this, [this, dob] {
            updateAge();
            DB_FirstnameExit(dob);
        });

    QList<std::pair<QVariant, QString>> mai{{QStringLiteral("P"), "Player"},    {QStringLiteral("C"), "Coach"},
                                            {QStringLiteral("U"), "Match Official"}, {QStringLiteral("O"), "Official"},
                                            {QStringLiteral("M"), "Miscellaneous"}, {QStringLiteral("V"), "Volunteer"}};
    // The areas "1" and "2" are offered only when their switches are on, under the name from the
    // settings or, if that is empty, under "Other 1" and "Other 2".
    if (setting("UseOther1"))
        mai.append({QStringLiteral("1"), settingValue("Other1Name").toString().isEmpty()
                                              ? QStringLiteral("Other 1") : settingValue("Other1Name").toString()});
    if (setting("UseOther2"))
        mai.append({QStringLiteral("2"), settingValue("Other2Name").toString().isEmpty()
                                              ? QStringLiteral("Other 2") : settingValue("Other2Name").toString()});
    QGroupBox *types = addGroup(QStringLiteral("Member Type"),
                                {{"PLAYER", "Player", ui::FieldKind::Check, {}, -1, ui::ReadOnlyRule::ReadOnly},
                                 {"COACH", "Coach", ui::FieldKind::Check, {}, -1, ui::ReadOnlyRule::ReadOnly},
                                 {"UMPIRE", "Match Official", ui::FieldKind::Check, {}, -1, ui::ReadOnlyRule::ReadOnly},
                                 {"OFFICIAL", "Official", ui::FieldKind::Check},
                                 {"MISC", "Miscellaneous", ui::FieldKind::Check},
                                 {"VOLUNTEER", "Volunteer", ui::FieldKind::Check},
                                 {"OTHER1", "Other 1", ui::FieldKind::Check},
                                 {"OTHER2", "Other 2", ui::FieldKind::Check},
                                 {"MAI", "M.A.I.", ui::FieldKind::Lookup, ui::Lookup::fromPairs(mai)}});
    auto *maiNote = new QLabel(QStringLiteral("M.A.I. = Main Area of Interest"), types);
    types->layout()->addWidget(maiNote);
    for (int i = 0; i < 8; ++i) {
        // The cast gives null when a column has no check box, so roleBoxes_ may hold nulls and its
        // users test for them.
        roleBoxes_[i] = qobject_cast<QCheckBox *>(editor(QString::fromLatin1(kRoleColumns[i])));
        // The first three boxes follow the season records and only explain themselves in a
        // tooltip. The others report clicks, not state changes, so loading a member does not run
        // MemberTypeClick.
        if (i < 3 && roleBoxes_[i])
            roleBoxes_[i]->setToolTip(QStringLiteral(
                "Player, Coach and Match Official types are set by setting the status in the Seasons Tab"));
        else if (roleBoxes_[i])
            connect(roleBoxes_[i], &QCheckBox::clicked, this, [this, i] { MemberTypeClick(roleBoxes_[i]); });
    }
    // The activated signal comes from a user's choice only. Values shown by the binding therefore
    // do not start the changes that DBRadioGroupMAIClick makes to the roles.
    if (auto *maiBox = qobject_cast<QComboBox *>(editor(QStringLiteral("MAI"))))
        connect(maiBox, &QComboBox::activated, this, [this, maiBox](int index) {
            if (!editingState(FIBMemberQuery) || fieldReadOnly(QStringLiteral("MAI")))
                return;
            const QString key = index >= 0 ? maiBox->itemData(index).toString() : QString();
            // An empty key is stored as null, not as empty text. The field is set before
            // DBRadioGroupMAIClick runs, so the role changes start from the new main area.
            FIBMemberQuery.setValue(QStringLiteral("MAI"), key.isEmpty() ? QVariant() : QVariant(key));
            DBRadioGroupMAIClick(firstChar(key));
        });

    auto *club = new QGroupBox(QStringLiteral("Club Details"), host);
    auto *cl = new QVBoxLayout(club);
    clubName_ = new QLabel(club);
    clubName_->setObjectName(QStringLiteral("lblClubName"));
    cl->addWidget(clubName_);
    auto *clubs = new QPushButton(QStringLiteral("Add/Edit Clubs"), club);
    clubs->setObjectName(QStringLiteral("ClubsButton"));
    clubs->setAutoDefault(false);
    cl->addWidget(clubs);
    connect(clubs, &QPushButton::clicked, this, [this] { MemberClubsClick(); });
    // The warning of a member not registered in the registration season.
    notCurrentBox_ = new QWidget(club);
    notCurrentBox_->setObjectName(QStringLiteral("cxGroupBoxNotCurrent"));
    auto *warn = new QHBoxLayout(notCurrentBox_);
    warn->setContentsMargins(0, 0, 0, 0);
    notCurrent_ = new QLabel(notCurrentBox_);
    notCurrent_->setObjectName(QStringLiteral("lblNotCurrent"));
    notCurrent_->setWordWrap(true);
    warn->addWidget(notCurrent_, 1);
    auto *add = new QPushButton(QStringLiteral("Add"), notCurrentBox_);
    add->setObjectName(QStringLiteral("btnAddtoCurrentSeason"));
    add->setAutoDefault(false);
    warn->addWidget(add);
    // The box around this button is shown by FormShow only for an existing member who is not
    // registered in the registration season.
    connect(add, &QPushButton::clicked, this, [this] { btnAddtoCurrentSeasonClick(); });
    cl->addWidget(notCurrentBox_);
    cl->addStretch();
    layout->addWidget(club);
}

void TMemberForm::buildWindow()
{
    auto *main = new QVBoxLayout(this);
    auto *header = new QWidget(this);
    buildHeader(header);
    main->addWidget(header);

    // The tab widget must exist before the pages are built, because addFieldsPage adds each new
    // page to it.
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("MemberPages"));
    ui::setPagesAtLeft(pages_);
    main->addWidget(pages_, 1);

    QWidget *contact = addFieldsPage(QStringLiteral("tabContactDetails"), QStringLiteral("Contact Details"),
                  {{"ADDRESS_1", "Address"},
                   {"ADDRESS_2", "Address 2"},
                   {"SUBURB", "Suburb/Town"},
                   {"POSTCODE", "Post Code"},
                   {"STATE", "State/Region"},
                   {"COUNTRY", "Country"},
                   {"INTERNET", "Email"},
                   {"EMAIL2", "Email 2"},
                   {"TELEPHONE", "Home Phone"},
                   {"WORK_PHONE", "Work Phone"},
                   {"MOBILE", "Mobile"},
                   {"FACSIMILE", "Fax"},
                   {"PAGER", "Pager"},
                   {"EMERGENCY_CONTACT", "Emergency Contact"},
                   {"EMERGENCYCONTACTNUMBER", "Emergency Contact Number"},
                   {"NOTES", "Notes"}},
                  FIBMemberQuery);
    {
        auto *row = new QHBoxLayout;
        auto *postcode = new QPushButton(QStringLiteral("Postal Code..."), contact);
        postcode->setObjectName(QStringLiteral("btnQuickAddPostCode"));
        postcode->setToolTip(QStringLiteral("Lookup postal code data"));
        auto *mail = new QPushButton(QStringLiteral("Send Email..."), contact);
        mail->setObjectName(QStringLiteral("EmailButton"));
        row->addWidget(postcode);
        row->addWidget(mail);
        row->addStretch();
        // The cast is sound because addFieldsPage gives the widget it returns a QVBoxLayout.
        static_cast<QVBoxLayout *>(contact->layout())->addLayout(row);
        connect(postcode, &QPushButton::clicked, this, [this] { btnQuickAddPostCodeClick(); });
        connect(mail, &QPushButton::clicked, this, [this] { EmailMemberClick(); });
        addEmail2Button();
    }
    buildMembershipPage();
    QList<ui::FieldDef> parents;
    // Builds the sixteen parent fields from two prefixes and eight endings: n = 1 with FIRST_NAME
    // gives column PARENT_1_FIRST_NAME, captioned "Parent 1 First Name".
    for (int n = 1; n <= 2; ++n) {
        const QString p = QStringLiteral("PARENT_%1_").arg(n);
        const QString c = QStringLiteral("Parent %1 ").arg(n);
        for (const auto &[col, cap] : QList<std::pair<QString, QString>>{
                 {"TITLE", "Title"}, {"FIRST_NAME", "First Name"}, {"SURNAME", "Surname"}, {"PHONE1", "Phone 1"},
                 {"PHONE2", "Phone 2"}, {"MOBILE", "Mobile"}, {"EMAIL1", "Email 1"}, {"EMAIL2", "Email 2"}})
            parents.append(ui::FieldDef(p + col, c + cap));
    }
    addFieldsPage(QStringLiteral("tabParentDetails"), QStringLiteral("Parent Details"), parents, FIBMemberQuery);
    QList<ui::FieldDef> info{{"BIRTHCERTNO", "Birth Certificate No."}, {"PASSPORTNO", "Passport No."},
                             {"DOCUMENTNO", "ID Document No."}};
    // One index serves both the table and the data sets: entry 0 binds ETHNICITYID to
    // codeLists_[0], which was opened with code type -8.
    for (std::size_t i = 0; i < codeLists_.size(); ++i)
        info.append(ui::FieldDef(QString::fromLatin1(kCodeLists[i].field), QString::fromLatin1(kCodeLists[i].caption),
                                 ui::FieldKind::Lookup,
                                 ui::Lookup::fromDataSet(*codeLists_[i], QStringLiteral("UNIQUEID"), QStringLiteral("NAME"))));
    info += QList<ui::FieldDef>{{"HEIGHT", "Height"},
                 {"WEIGHT", "Weight"},
                 {"COUNTRYOBID", "Country of Birth", ui::FieldKind::Lookup,
                  ui::Lookup::fromDataSet(FIBCountryQuery, QStringLiteral("COUNTRYID"), QStringLiteral("NAME"))},
                 {"CITYOFRESIDENCE", "City of Residence"},
                 {"LOYALTYNO", "Loyalty No."},
                 {"LOYALTYPTS", "Loyalty Points"},
                 {"LASTUPDATED", "Last Updated", ui::FieldKind::DateTime, {}, -1, ui::ReadOnlyRule::ReadOnly}};
    QWidget *infoPage = addFieldsPage(QStringLiteral("tabAdditionalInfo"), QStringLiteral("Additional Info."), info, FIBMemberQuery);
    auto *codeButtons = new QHBoxLayout;
    for (std::size_t i = 0; i < codeLists_.size(); ++i) {
        // The hints are in the order of kCodeLists, one for each entry; a new code list needs a
        // hint here, or the index runs past the end.
        const char *hints[] = {"Add/Edit Ethnicity", "Add/Edit Occupations", "Add/Edit Hair Colours",
                               "Add/Edit Eye Colours", "Add/Edit Languages", "Add/Edit ID Document Types",
                               "Add/Edit State Teams", "Add/Edit National Teams"};
        auto *button = new QPushButton(QStringLiteral("..."), infoPage);
        // As narrow as its three dots: eight of them at a button's usual width are wider than the page.
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 18);
        button->setObjectName(QStringLiteral("btnQuickEdit") + QString::fromLatin1(kCodeLists[i].field));
        button->setToolTip(QString::fromLatin1(hints[i]));
        codeButtons->addWidget(button);
        // The position is captured by value, since the loop variable is gone by the time of a
        // click.
        connect(button, &QPushButton::clicked, this, [this, i] { QuickEditCodes(int(i)); });
    }
    codeButtons->addStretch();
    static_cast<QVBoxLayout *>(infoPage->layout())->addLayout(codeButtons);
    buildSeasonsPage();
    QWidget *playerPage = addFieldsPage(QStringLiteral("tabPlayer"), QStringLiteral("Player"),
                  {{"PLAYER_ACTIVE", "Player Active", ui::FieldKind::Check},
                   {"OFF_SEASON_ACTIVE",
                    settingValue("Off_Season_Active_Label").toString().isEmpty()
                        ? QStringLiteral("Off Season Active") : settingValue("Off_Season_Active_Label").toString(),
                    ui::FieldKind::Check},
                   {"CAREER_GAMES", "Career Games", ui::FieldKind::Number},
                   {"CAREERGOALS", "Career Goals", ui::FieldKind::Number},
                   {"JUNIOR", "Junior", ui::FieldKind::Check},
                   {"SENIOR", "Senior", ui::FieldKind::Check},
                   {"VETERAN", "Veteran", ui::FieldKind::Check},
                   {"DEFAULT_GRADE", "Registered Grade", ui::FieldKind::Lookup,
                    ui::Lookup::fromDataSet(FIBGradeQuery, QStringLiteral("GRADE_ID"), QStringLiteral("NAME"))}},
                  FIBPlayerDetailsQuery);
    {
        auto *grades = new QPushButton(QStringLiteral("Grades..."), playerPage);
        grades->setObjectName(QStringLiteral("btnGrades"));
        grades->setToolTip(QStringLiteral("Add/Edit Grades"));
        grades->setAutoDefault(false);
        static_cast<QVBoxLayout *>(playerPage->layout())->addWidget(grades, 0, Qt::AlignLeft);
        connect(grades, &QPushButton::clicked, this, [this] { GradeButtonClick(); });
        buildPlayerInfoTabs(playerPage);
    }
    const int kind = Globals().DefaultSportKind;
    // Career goals are shown for sport kinds 1, 5, 10 and 22 only. The label belongs to the
    // binding, not to the editor, so it has to be hidden separately.
    if (QWidget *goals = editor(QStringLiteral("CAREERGOALS")); goals && !(kind == 1 || kind == 5 || kind == 10 || kind == 22)) {
        goals->setVisible(false);
        for (const auto &b : bindings_)
            if (QLabel *l = b->label(QStringLiteral("CAREERGOALS")))
                l->setVisible(false);
    }
    buildRolePages();
    buildGroupsPage();
    buildTagsPage();
    buildBaseballPage();
    buildCustomFieldsPage(false);
    buildCustomFieldsPage(true);
    // The page reads through tr_ but gets the write transaction through a callback. Building or
    // viewing it therefore starts no read-write transaction; that happens at its first call of the
    // callback.
    contracts_ = new TMemberContractsPage(tr_, [this]() -> db::Transaction & { return writeTransaction(); });
    contracts_->gamesChanged = [this] { LoadGameHistory(); };
    pages_->addTab(contracts_, QStringLiteral("Contracts"));
    // Connected after the pages are added, because adding the first tab to an empty QTabWidget
    // already emits currentChanged and would run pageShown on a half-built window.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) { pageShown(index); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    okPlus_ = new QPushButton(QStringLiteral("OK+"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    help_ = new QPushButton(QStringLiteral("Help"), this);
    // None of these is a default button: Enter is taken by handleKey, which can leave it to the
    // notes editor.
    for (QPushButton *b : {ok_, okPlus_, cancel_, help_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] { SaveBtnClick(false); });
    connect(okPlus_, &QPushButton::clicked, this, [this] { SaveBtnClick(true); });
    connect(cancel_, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(help_, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, 0, QStringLiteral("Membership")); });
}

QWidget *TMemberForm::page(const QString &name) const
{
    return TabPage(pages_, name);
}

QWidget *TMemberForm::editor(const QString &field) const
{
    // Finds an editor by column name among the bindings of the header and the field pages. Callers
    // check for null, since a column may have no editor.
    return ui::EditorOf(bindings_, field);
}

QWidget *TMemberForm::notesEditor() const { return editor(QStringLiteral("NOTES")); }

// Can be null, like the entries of roleBoxes_.
QCheckBox *TMemberForm::roleBox(MemberRole role) const { return roleBoxes_[int(role)]; }

// Opening ----------------------------------------------------------------------------------

int TMemberForm::OpenMember(int playerId)
{
    // A new member takes a key: nothing is prepared for a user the window refuses.
    if (!ui::windowMayOpen(this))
        return 0;
    // The grade, club, state-team and national-team lists are read again.
    RunCommand(QStringLiteral("reading the member pick lists"), [&] {
        for (db::DataSet *ds : {&FIBGradeQuery, &FIBPlayerClubQuery, codeLists_[6].get()})
            ds->refresh();
    });
    RefreshCustomLookups();
    // These still hold rows of the member shown before, as the window can be given another member
    // while it is open. They are closed before readOnlyAgain ends the transaction that most of
    // them read in.
    for (db::DataSet *ds : {&FIBClubSeasonQuery, &FIBLeagueSeasonQuery, &FIBPlaybaseQuery, &FIBPhotoQuery,
                            &FIBMemberClubQuery, &FIBClubNameQuery, &FIBPlayerTeamsQuery, &FIBPlayerGameQuery,
                            &FIBPermitQuery, &FIBPermitHistoryQuery, &FIBClearanceQuery, &FIBTribunalQuery,
                            &FIBBaseCareerQuery, &FIBCompCareerQuery, &FIBAggregateCareerQuery, &FIBCoachQuery,
                            &FIBUmpireQuery, &FIBGamesCoachedQuery, &FIBGamesOfficiatedQuery, &FIBUmpireGamesQuery,
                            &FIBUmpirePaymentsQuery})
        ds->close();
    for (auto &ds : roleQueries_)
        ds->close();
    for (db::DataSet *ds : {FIBGroupMemberQuery.get(), FIBTagQuery.get()})
        ds->close();
    // These flags belong to the closes above: a page's flag left true would claim that its data is
    // loaded although its data set is now closed.
    coachLoaded_ = false;
    umpireLoaded_ = false;
    teamsLoaded_ = false;
    baseballLoaded_ = false;
    seasonsLoaded_ = false;
    // A confirmation applies to the new member it was given for and must not pass to the next one.
    confirmedDuplicateKey_.clear();
    FIBPlayerDetailsQuery.close();
    FIBMemberQuery.close();
    // Rolls back whatever was written for the previous member, so none of it can be committed
    // together with the next one.
    readOnlyAgain();
    FIBMemberQuery.setParam(QStringLiteral("ID"), playerId);
    FIBMemberQuery.open();
    int id = playerId;
    // An id that finds no row means a new member, so there is no separate call for adding. Later
    // steps test isNew_ rather than the id.
    isNew_ = FIBMemberQuery.isEmpty();
    if (isNew_) {
        // The append runs onNewRecord, which takes the key; the id can be read only afterwards.
        // NewMember is applied last, so that it wins over the defaults of the settings.
        FIBMemberQuery.append();
        id = FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt();
        ApplyNewMemberDefaults();
    } else {
        FIBMemberQuery.edit();
    }
    // The photo, the contracts and the returned value use the real key, which for a new member
    // differs from the id asked for.
    LoadMemberPhoto(id);
    // A member without a club is passed on as -1, the same marker NewMember uses for no club.
    LoadMemberClubs(FIBMemberQuery.isNull(QStringLiteral("CLUB_ID")) ? -1
                                                                   : FIBMemberQuery.value(QStringLiteral("CLUB_ID")).toInt());
    // Has to follow the member row, because it reads PLAYER_ID and RECSTATUS from there.
    LoadPlayerDetails();
    contracts_->SetMember(id);
    MemberID = playerId;
    // A window already on screen gets no new show event, for example when the duplicate check
    // loads the other member, so the steps of FormShow are run by hand.
    if (isVisible())
        FormShow();
    return id;
}

// Lays the caller's wishes for a new member over the row just appended. It writes the role flags
// even when they are false, so a role that is on by default in the settings can be switched off
// here.
void TMemberForm::ApplyNewMemberDefaults()
{
    const NewMemberRecord &r = NewMember;
    db::DataSet &m = FIBMemberQuery;
    m.setValue(QStringLiteral("SEX"), QString(r.Sex));
    // An empty title leaves the column as the append made it.
    if (!r.Title.isEmpty())
        m.setValue(QStringLiteral("TITLE"), r.Title);
    // The order must match kRoleColumns, since the loop pairs them by position.
    const bool flags[8] = {r.IsPlayer, r.IsCoach, r.IsUmpire, r.IsOfficial, r.IsMisc, r.IsVolunteer, r.IsOther1, r.IsOther2};
    for (int i = 0; i < 8; ++i)
        m.setValue(QString::fromLatin1(kRoleColumns[i]), tf(flags[i]));
    m.setValue(QStringLiteral("MAI"), r.MAI.isNull() ? QVariant() : QVariant(QString(r.MAI)));
    // -1 stands for no club and is stored as null.
    m.setValue(QStringLiteral("CLUB_ID"), r.ClubID == -1 ? QVariant() : QVariant(r.ClubID));
}

// Opens the player's second row, which shares the member's key. If there is none, one is appended
// with starting values: active, no games or goals, and neither junior, senior nor veteran. Like
// the member row, it is stored only by the save.
void TMemberForm::LoadPlayerDetails()
{
    const QVariant id = FIBMemberQuery.value(QStringLiteral("PLAYER_ID"));
    FIBPlayerDetailsQuery.close();
    FIBPlayerDetailsQuery.setParam(QStringLiteral("PlayerID"), id);
    FIBPlayerDetailsQuery.open();
    if (FIBPlayerDetailsQuery.isEmpty()) {
        FIBPlayerDetailsQuery.append();
        FIBPlayerDetailsQuery.setValue(QStringLiteral("PLAYER_ID"), id);
        for (const char *f : {"PLAYER_ACTIVE", "OFF_SEASON_ACTIVE"})
            FIBPlayerDetailsQuery.setValue(QString::fromLatin1(f), QStringLiteral("T"));
        FIBPlayerDetailsQuery.setValue(QStringLiteral("CAREER_GAMES"), 0);
        FIBPlayerDetailsQuery.setValue(QStringLiteral("CAREERGOALS"), 0);
        for (const char *f : {"JUNIOR", "SENIOR", "VETERAN"})
            FIBPlayerDetailsQuery.setValue(QString::fromLatin1(f), QStringLiteral("F"));
        // Copied from the member, so that both rows start with the same status.
        FIBPlayerDetailsQuery.setValue(QStringLiteral("RECSTATUS"), FIBMemberQuery.value(QStringLiteral("RECSTATUS")));
    } else {
        FIBPlayerDetailsQuery.edit();
    }
}

// Showing ----------------------------------------------------------------------------------

void TMemberForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window.
    // Running FormShow then would jump back to the first page and take a new snapshot, which would
    // hide unsaved changes.
    if (!event->spontaneous())
        FormShow();
}

void TMemberForm::FillNulls()
{
    db::DataSet &m = FIBMemberQuery;
    // Values can be set only in edit or insert state.
    if (!editingState(m))
        return;
    const std::pair<const char *, QVariant> nulls[] = {
        {"IS_ACTIVE", QStringLiteral("T")}, {"ON_PERMIT", QStringLiteral("F")}, {"COACH", QStringLiteral("F")},
        {"UMPIRE", QStringLiteral("F")}, {"MISC", QStringLiteral("F")}, {"OFFICIAL", QStringLiteral("F")},
        {"JOINING_FEE", 0}, {"FEE", 0}, {"TAX", 0}, {"PAID", 0}, {"TOTAL_FINANCIAL_BALANCE", 0},
        {"FINANCIAL_BALANCE", 0}, {"LIFEMEMBER", QStringLiteral("F")}, {"MAILINGLIST", QStringLiteral("T")},
        {"DECEASED", QStringLiteral("F")}};
    // Only nulls are replaced; a stored "F" or 0 stays. Existing members are filled in as well,
    // and since the snapshot is taken later, this does not count as a change by the user.
    for (const auto &[field, value] : nulls)
        if (m.isNull(QString::fromLatin1(field)))
            m.setValue(QString::fromLatin1(field), value);
    // State and country come from the settings without a test for null, because the row is new.
    // The dates and switches after them may already have a value and are filled only if empty.
    if (m.state() == db::DataSetState::Insert) {
        m.setValue(QStringLiteral("STATE"), settingValue("Default_State"));
        m.setValue(QStringLiteral("COUNTRY"), settingValue("DefaultCountry"));
        m.setValue(QStringLiteral("COUNTRYID"), settingValue("DefaultCountryID"));
        for (const char *f : {"FIRST_REGISTERED", "LAST_REGISTERED"})
            if (m.isNull(QString::fromLatin1(f)))
                m.setValue(QString::fromLatin1(f), QDate::currentDate());
        if (m.isNull(QStringLiteral("UPLOADTOWEB")))
            m.setValue(QStringLiteral("UPLOADTOWEB"), QStringLiteral("T"));
        if (m.isNull(QStringLiteral("NONPLAYING")))
            m.setValue(QStringLiteral("NONPLAYING"), QStringLiteral("F"));
    }
}

void TMemberForm::FormShow()
{
    // Set by an earlier save or cancel; left true, it would make MemberTypeClick return at once
    // and the role tabs would not be updated.
    Closing = false;
    pages_->setCurrentIndex(0);
    const int kind = Globals().DefaultSportKind;
    if (QWidget *p = page(QStringLiteral("tabBaseballSoftball")))
        pages_->setTabVisible(pages_->indexOf(p), kind == 2 || kind == 4);
    SetUpCustomFields();
    if (Globals().HasNationalCustomFields)
        SetUpNationalCustomFields();
    if (QWidget *p = page(QStringLiteral("tabNationalCustomFields")))
        pages_->setTabVisible(pages_->indexOf(p), Globals().HasNationalCustomFields);
    // Lowered before FillNulls writes to the row; AttachFieldHandlers comes once the defaults and
    // the registration notice are in place.
    handlersActive_ = false;
    FillNulls();

    // Not registered in the registration season.
    const int season = Globals().Idctrl.NewRegSeasonID;
    // Starts as true, so that a new member, or a set-up without a registration season (id 0 or
    // less), shows no warning.
    bool registered = true;
    if (!isNew_ && season > 0) {
        // Unknown is not "registered": the user is told the read failed.
        RunCommand(QStringLiteral("reading the member's registrations"), [&] {
            registered = IsInRegistrationSeason(MaindataModule().MainFIBDatabase,
                                                FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt(), season);
        });
    }
    notCurrent_->setText(registered ? QString()
                                    : QStringLiteral("This member is NOT REGISTERED in season (%1) click to add")
                                          .arg(Globals().Idctrl.NewRegSeasonName));
    notCurrentBox_->setVisible(!registered);
    AttachFieldHandlers();
    ShownPackageID = FIBMemberQuery.value(QStringLiteral("MEMBERTYPEID")).toInt();

    // Alternate ID.
    if (QWidget *alt = editor(QStringLiteral("ALTERNATE_ID"))) {
        // Editor and label are hidden together. An empty label setting keeps the caption from the
        // field definition.
        const bool use = setting("UseAlternateID");
        alt->setVisible(use);
        for (const auto &b : bindings_)
            if (QLabel *l = b->label(QStringLiteral("ALTERNATE_ID"))) {
                l->setVisible(use);
                if (!settingValue("AlternateIDLabel").toString().isEmpty())
                    l->setText(settingValue("AlternateIDLabel").toString());
            }
    }
    updateAge();
    ApplyOtherRoleNames();
    // Without a clicked box this changes no data and only shows the tabs of the member's roles.
    MemberTypeClick(nullptr);
    // "OK+" saves and then asks for another new member, so it is offered for a new one only, and
    // only if the caller allows it.
    okPlus_->setVisible(isNew_ && OfferAddAnother);
    // Comes after the role tabs are set up, because the match official tab is hidden until
    // MemberTypeClick has shown it. A member without that role stays on the first page.
    if (OpenOnUmpireTab && FIBMemberQuery.value(QStringLiteral("UMPIRE")).toString() == QLatin1String("T"))
        if (QWidget *p = page(QStringLiteral("tabMatchOfficial")))
            pages_->setCurrentWidget(p);
    ApplyFieldLists();
    if (QWidget *first = editor(Globals().Idctrl.NameOrder != 0 ? QStringLiteral("FIRST_NAME") : QStringLiteral("SURNAME")))
        first->setFocus();
    // Last on purpose: everything this method wrote to the rows is then part of the loaded state,
    // and hasUnsavedChanges does not take it for the user's work.
    snapshotMember();
}

void TMemberForm::snapshotMember()
{
    loadedMember_ = rowValues(FIBMemberQuery);
    loadedDetails_ = rowValues(FIBPlayerDetailsQuery);
}

// Asking has an effect: the editors are submitted first, so that text still in an editor is
// compared too. Text that cannot be submitted counts as a change.
bool TMemberForm::hasUnsavedChanges()
{
    if (!submitAll().isEmpty())
        return true;
    // A read-write transaction begins only when a page is about to write, so one that is running
    // means there may be rows beyond the two snapshots to lose.
    if (tr_.isActive() && !tr_.options().readOnly)
        return true;
    return rowValues(FIBMemberQuery) != loadedMember_ || rowValues(FIBPlayerDetailsQuery) != loadedDetails_;
}

void TMemberForm::ApplyFieldLists()
{
    // Compulsory columns are marked pale yellow; hidden ones hide their text
    // editors (with their labels) and check boxes.
    for (const QString &field : CompulsoryFields)
        if (QWidget *e = editor(field))
            e->setStyleSheet(QStringLiteral("background-color: #FFFF62;"));
    for (const QString &field : HiddenFields) {
        // Date editors and pick lists stay: only text editors and check boxes hide.
        const int index = FIBMemberQuery.fieldIndex(field);
        // A column the member row does not have gives a negative index; it has no type to test and
        // goes straight on to the hiding below.
        if (index >= 0) {
            const db::FieldType type = FIBMemberQuery.field(index).type;
            if (type == db::FieldType::Date || type == db::FieldType::Timestamp
                || qobject_cast<QComboBox *>(editor(field)))
                continue;
        }
        // All bindings are tried, since the list of hidden columns does not say on which page a
        // field sits.
        for (const auto &b : bindings_)
            HideFieldControls(this, b->model(), field);
    }
}

void TMemberForm::ApplyOtherRoleNames()
{
    const char *use[2] = {"UseOther2", "UseOther1"};
    const char *name[2] = {"Other2Name", "Other1Name"};
    const char *fallback[2] = {"Other 2", "Other 1"};
    const char *pageName[2] = {"tabOther2", "tabOther1"};
    const int boxIndex[2] = {int(MemberRole::Other2), int(MemberRole::Other1)};
    // The arrays run in parallel: pass 0 handles Other 2 and pass 1 handles Other 1, and boxIndex
    // turns the pass into the position of the check box.
    for (int i = 0; i < 2; ++i) {
        QWidget *tab = page(QString::fromLatin1(pageName[i]));
        QCheckBox *box = roleBoxes_[boxIndex[i]];
        const bool on = setting(use[i]);
        if (box)
            box->setVisible(on);
        if (tab)
            pages_->setTabVisible(pages_->indexOf(tab), on);
        // A role that is switched off has just been hidden and needs no caption.
        if (!on)
            continue;
        QString text = settingValue(name[i]).toString();
        if (text.isEmpty())
            text = QString::fromLatin1(fallback[i]);
        if (box)
            box->setText(text);
        if (tab)
            pages_->setTabText(pages_->indexOf(tab), text);
    }
}

// Prefers the text in the editor, so the age follows typing before it is submitted. Text that is
// no full date, such as "12/03/" or "31/02/2010", is not valid and the stored date is used; with
// neither, the label is empty.
void TMemberForm::updateAge()
{
    QDate dob;
    if (auto *e = qobject_cast<QLineEdit *>(editor(QStringLiteral("DATE_OF_BIRTH"))))
        dob = QDate::fromString(e->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!dob.isValid())
        dob = FIBMemberQuery.value(QStringLiteral("DATE_OF_BIRTH")).toDate();
    // Named, so that the number beside the birth date does not read as another ID.
    age_->setText(dob.isValid()
                      ? QStringLiteral("Age: %1").arg(TMaindataModule::AgeInYears(dob, QDate::currentDate()))
                      : QString());
}

// Roles -----------------------------------------------------------------------------------------

void TMemberForm::MemberTypeClick(QCheckBox *clicked)
{
    // While the window is closing its data sets may already be closed, and there are no tabs worth
    // updating.
    if (Closing)
        return;
    auto checked = [this](MemberRole r) { return roleBoxes_[int(r)] && roleBoxes_[int(r)]->isChecked(); };
    // Called with null, the method skips this part and only refreshes the tabs. Otherwise the box
    // must be one of roleBoxes_, because its position is used as the role below.
    if (clicked && editingState(FIBMemberQuery)) {
        MemberRoleFlags f;
        f.Player = checked(MemberRole::Player);
        f.Coach = checked(MemberRole::Coach);
        f.Umpire = checked(MemberRole::Umpire);
        f.Official = checked(MemberRole::Official);
        f.Misc = checked(MemberRole::Misc);
        f.Volunteer = checked(MemberRole::Volunteer);
        f.Other1 = checked(MemberRole::Other1);
        f.Other2 = checked(MemberRole::Other2);
        int role = 0;
        while (role < 8 && roleBoxes_[role] != clicked)
            ++role;
        // The box's own column first, then the main area that follows it.
        FIBMemberQuery.setValue(QString::fromLatin1(kRoleColumns[role]), tf(clicked->isChecked()));
        // The main area is read before the change and passed in with the new flags.
        // MaiAfterRoleClick decides what it becomes.
        const QChar before = firstChar(FIBMemberQuery.value(QStringLiteral("MAI")));
        const QChar after = MaiAfterRoleClick(f, before, MemberRole(role), clicked->isChecked());
        // Written only when it differs, so an unaffected main area is not marked as changed; a
        // null character clears the column.
        if (after != before)
            FIBMemberQuery.setValue(QStringLiteral("MAI"), after.isNull() ? QVariant() : QVariant(QString(after)));
    }
    // The tabs of Other 1 and Other 2 are missing here because ApplyOtherRoleNames shows them by
    // their settings. Visibility is read from the row, not from the boxes, so it is also right
    // after a role was set in code.
    const std::pair<MemberRole, const char *> tabs[] = {
        {MemberRole::Player, "tabPlayer"},       {MemberRole::Coach, "tabCoach"},
        {MemberRole::Umpire, "tabMatchOfficial"}, {MemberRole::Official, "tabOfficial"},
        {MemberRole::Misc, "tabMiscellaneous"},  {MemberRole::Volunteer, "tabVolunteer"}};
    for (const auto &[role, name] : tabs)
        if (QWidget *p = page(QString::fromLatin1(name)))
            pages_->setTabVisible(pages_->indexOf(p),
                                  ui::isTrueValue(FIBMemberQuery.value(QString::fromLatin1(kRoleColumns[int(role)]))));
}

// Makes the roles fit a newly chosen main area. The choice either has the season roles worked out
// again or switches one role column on; this method itself switches none off.
void TMemberForm::DBRadioGroupMAIClick(QChar mai)
{
    if (!editingState(FIBMemberQuery))
        return;
    const MaiChoiceEffect e = MaiChoiceEffectOf(mai);
    if (e.RecalcSeasonRoles) {
        recalcSeasonRoles();
    } else if (!e.SetColumn.isEmpty()) {
        FIBMemberQuery.setValue(e.SetColumn, QStringLiteral("T"));
    }
    // The roles may have changed without a click on a box, so the tabs are refreshed here.
    MemberTypeClick(nullptr);
}

// Saving and cancelling ------------------------------------------------------------------------

QString TMemberForm::submitAll()
{
    // Stops at the first binding that reports a problem and returns its text; those before it are
    // already submitted. An empty result means that the data sets hold everything typed, which the
    // checks and the save count on.
    for (const auto *list : {&bindings_, &roleBindings_})
        for (const auto &b : *list)
            if (QString problem = b->submit(); !problem.isEmpty())
                return problem;
    return {};
}

// Returns true when the save may go on. False means that the window now shows the other member or
// has been cancelled, and in the second case the flag is set as well.
bool TMemberForm::runDuplicateCheck(bool *closed)
{
    *closed = false;
    if (!isNew_ || !checkForDuplicates_ || FIBMemberQuery.state() != db::DataSetState::Insert)
        return true;
    const QString surname = FIBMemberQuery.value(QStringLiteral("SURNAME")).toString();
    const QString first = FIBMemberQuery.value(QStringLiteral("FIRST_NAME")).toString();
    const QDate dob = FIBMemberQuery.value(QStringLiteral("DATE_OF_BIRTH")).toDate();
    // The comparison needs both names and a birth date; with one of them missing there is nothing
    // to ask.
    if (surname.trimmed().isEmpty() || first.trimmed().isEmpty() || !dob.isValid())
        return true;
    // Names and a birth date let through at the exit of their editors are not asked about again.
    const QString key = db::upperCase(surname.trimmed()) + QLatin1Char('\n') + db::upperCase(first.trimmed()) + QLatin1Char('\n')
                        + dob.toString(Qt::ISODate);
    // Names differing only in case or outer spaces give the same key: " Smith", "ann" and 9 May
    // 2001 make SMITH, ANN and 2001-05-09 on three lines. Changing any of the three brings the
    // question back.
    if (key == confirmedDuplicateKey_)
        return true;
    // A failed unarchiving of the other member is shown, and the form closes.
    DuplicateResult r{DuplicateOutcome::Close, 0};
    (void)RunCommand(CommandFailures{.shows = CommandShows::Refusals}, [&] {
        r = CheckDuplicateMember(MaindataModule().MainFIBDatabase, surname, first,
                                 FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt(), dob);
    });
    switch (r.Outcome) {
    case DuplicateOutcome::Continue:
        // Kept because a later check may still stop this save; the next press of OK then does not
        // repeat the question.
        confirmedDuplicateKey_ = key;
        return true;
    case DuplicateOutcome::LoadOther:
        // Replaces the new member being typed with the existing one. False is returned so that the
        // save does not go on with the row just loaded.
        OpenMember(r.OtherID);
        return false;
    case DuplicateOutcome::Close:
        CancelBtnClick();
        *closed = true;
        return false;
    }
    return true;
}

void TMemberForm::SaveBtnClick(bool plus)
{
    // Adding and editing are separate rights, and the state of the member row tells which one this
    // save needs.
    if (!ui::windowAllows(this, FIBMemberQuery.state() == db::DataSetState::Insert ? ui::WindowAdds : ui::WindowEdits))
        return;
    // Comes before the checks, which read the data sets and not the editors.
    if (const QString problem = submitAll(); !problem.isEmpty()) {
        ui::dialogs().message(problem, ui::Icon::Warning);
        return;
    }
    db::DataSet &m = FIBMemberQuery;
    if (editingState(m)) {
        if (const QString problem = MemberNameProblem(m.value(QStringLiteral("SURNAME")).toString(),
                                                      m.value(QStringLiteral("FIRST_NAME")).toString());
            !problem.isEmpty()) {
            ui::dialogs().message(problem, ui::Icon::Warning);
            return;
        }
        bool closed = false;
        if (!runDuplicateCheck(&closed))
            return;
        // The same test as in beforePost, made early so that the user hears of a gap before a
        // write transaction is started.
        if (const QString problem = CompulsoryFieldProblem(m, CompulsoryFields, [this](const QString &field) {
                for (const auto &b : bindings_)
                    if (QLabel *l = b->label(field))
                        return l->text();
                return QString();
            });
            !problem.isEmpty()) {
            ui::dialogs().message(problem, ui::Icon::Warning);
            return;
        }
        // May change the row by clearing the address, so it has to come before the values are
        // copied below.
        switch (AskAboutEmail(m.value(QStringLiteral("INTERNET")).toString())) {
        case EmailDecision::Stop:
            return;
        case EmailDecision::Clear:
            m.setValue(QStringLiteral("INTERNET"), QVariant());
            break;
        case EmailDecision::Keep:
            break;
        }
    }

    // Copied after the last check and before anything is posted. If the save fails, its rollback
    // undoes the rows, and these lists are then the only record of what was typed.
    const QVariantList memberValues = rowValues(m);
    const QVariantList detailValues = rowValues(FIBPlayerDetailsQuery);
    const bool detailsWereNew = FIBPlayerDetailsQuery.state() == db::DataSetState::Insert;
    // The detail rows of the pages, to show again as they were after a failed save.
    struct Kept {
        db::DataSet *ds;
        bool open, wasNew;
        QVariantList values;
    };
    std::vector<Kept> kept;
    // For each page the state is kept beside the values: whether a row was being edited, and
    // whether it was new. A closed data set gives an empty list and is not reopened later.
    for (db::DataSet *ds : {&FIBPlaybaseQuery, &FIBPhotoQuery, &FIBCoachQuery, &FIBUmpireQuery})
        kept.push_back({ds, editingState(*ds), ds->state() == db::DataSetState::Insert,
                        ds->isOpen() ? rowValues(*ds) : QVariantList()});
    MemberSaveParts parts;
    // Replaces the read-only transaction by a read-write one if no page has done so yet. If that
    // fails, nothing has been posted and the window stays as it is.
    if (!RunCommand(QStringLiteral("saving member data"), [&] {
        parts.Transaction = &writeTransaction();
    }))
        return;
    parts.Member = &m;
    parts.PlayerDetails = &FIBPlayerDetailsQuery;
    parts.Baseball = &FIBPlaybaseQuery;
    parts.Photo = &FIBPhotoQuery;
    parts.RoleDetails = {&FIBCoachQuery, &FIBUmpireQuery};
    parts.IsNew = isNew_;
    parts.NewMember = NewMember;
    parts.Junior = junior_;
    parts.UserID = MaindataModule().UserID.isEmpty() ? UserRights().UserID : MaindataModule().UserID;
    bool saved = false;
    RunCommand(EveryFailureIn(QStringLiteral("saving member data")), [&] {
        try {
            // Hand-built: the window's own write transaction, which its data sets share.
            // It outlives the save: the save commits it once, a failure rolls all of it back.
            db::TransactionGuard save(*parts.Transaction);
            SaveMemberRows(parts);
            save.commit();
            // Set after the commit, so an exception from the commit itself also counts as not
            // saved and leaves the window open.
            saved = true;
        } catch (const std::exception &e) {
            // Another user saved this member since the window read it: nothing
            // was written. Reload shows what the member holds now; otherwise the
            // window keeps what was typed, on top of the other user's values.
            const bool changedMeanwhile = IsRecordChanged(e);
            if (changedMeanwhile && AskReloadChangedRecord()) {
                // Here the typed values are given up by choice, so neither restore below must run.
                reloadMember();
                return;
            }
            restoreAfterFailedSave(memberValues, detailValues, detailsWereNew);
            // Set again because restoreAfterFailedSave clears it on its way out; the appends below
            // must not run the new-record defaults either.
            restoring_ = true;
            for (const Kept &k : kept) {
                if (!k.open)
                    continue;
                try {
                    RefreshDataSet(*k.ds, false);
                    // A new row was rolled back, and an existing one may have been deleted
                    // meanwhile; both are appended again.
                    if (k.wasNew || k.ds->isEmpty())
                        k.ds->append();
                    else
                        k.ds->edit();
                    // Bounded by both lengths, and only differing values are set, so columns the
                    // user left alone are not marked as changed.
                    for (int i = 0; i < k.values.size() && i < k.ds->fieldCount(); ++i)
                        if (k.ds->value(i) != k.values.at(i))
                            k.ds->setValue(i, k.values.at(i));
                } catch (const std::exception &) {
                }
            }
            restoring_ = false;
            // Season changes of this window went with the rollback, so the lists on show no longer
            // match the database.
            rereadSeasons();
            if (!changedMeanwhile)
                throw;  // shown once the window holds what was typed again
        }
    });
    if (!saved)
        return;
    // Set before the dialog ends, so a reject that still arrives does not run the cancel steps
    // after a save.
    Closing = true;
    AddAnotherFlag() = plus;
    // 1 reports a saved member and 2, in CancelBtnClick, a cancelled one; ShowMemberForm returns
    // this number.
    done(1);
}

void TMemberForm::reloadMember()
{
    // The member's rows as the database holds them now, in edit state.
    restoring_ = true;
    RunCommand(EveryFailureIn(QStringLiteral("reading the member")), [&] {
        // Ends the failed transaction first, so the reads below see what other users have
        // committed since.
        readOnlyAgain();
        // Remembered now, because the loop closes the photo data set.
        const bool photoOpen = FIBPhotoQuery.isOpen();
        for (db::DataSet *ds : {&FIBMemberQuery, &FIBPlayerDetailsQuery, &FIBPlaybaseQuery, &FIBPhotoQuery}) {
            if (!ds->isOpen())
                continue;
            // A row still in edit or insert state is given up before the refresh, so that no typed
            // value stays over the stored one.
            if (ds->state() != db::DataSetState::Browse)
                ds->cancel();
            if (ds == &FIBPhotoQuery) {
                ds->close();
                continue;
            }
            RefreshDataSet(*ds, false);
            // If the member or a detail row is gone there is nothing to edit, and the data set
            // stays as it is.
            if (!ds->isEmpty())
                ds->edit();
        }
        // The photo as stored now, or a new one to take when there is none.
        if (photoOpen)
            LoadMemberPhoto(FIBMemberQuery.value(QStringLiteral("PLAYER_ID")).toInt());
    });
    restoring_ = false;
    rereadSeasons();
    updateAge();
}

void TMemberForm::rereadSeasons()
{
    // The season lists are read again from what the database kept.
    FIBClubSeasonQuery.close();
    FIBLeagueSeasonQuery.close();
    seasonsLoaded_ = false;
    // Only the page on show is read at once; for a hidden one the lowered flag is enough, as
    // pageShown runs when the user turns to it.
    if (pages_->currentWidget() == page(QStringLiteral("tabSeasons")))
        pageShown(pages_->currentIndex());
}

void TMemberForm::restoreAfterFailedSave(const QVariantList &memberValues, const QVariantList &detailValues,
                                         bool detailsWereNew)
{
    // Back to the row as it was typed, in edit or insert state, in a fresh
    // transaction (the failed one was rolled back whole).
    restoring_ = true;
    try {
        // The values were copied by the caller, so dropping the transaction here loses nothing.
        readOnlyAgain();
        auto refill = [](db::DataSet &ds, const QVariantList &values, bool asNew) {
            RefreshDataSet(ds, false);
            // A new member has no stored row to edit, so one is appended. With restoring_ set, the
            // append takes no new key, and the old PLAYER_ID comes back with the other values.
            if (asNew || ds.isEmpty())
                ds.append();
            else
                ds.edit();
            // Calculated columns are worked out by the data set and cannot be set. If the stored
            // surname is "Smith" and "Smyth" was typed, only that column is written again, so a
            // second try saves just the difference.
            for (int i = 0; i < values.size() && i < ds.fieldCount(); ++i)
                if (!ds.isCalculated(i) && ds.value(i) != values.at(i))
                    ds.setValue(i, values.at(i));
        };
        refill(FIBMemberQuery, memberValues, isNew_);
        refill(FIBPlayerDetailsQuery, detailValues, detailsWereNew);
    } catch (const std::exception &) {
    }
    // Reached after a failure too, since the exception is swallowed above; left true, it would
    // keep later new members from getting a key.
    restoring_ = false;
}

void TMemberForm::CancelBtnClick()
{
    // Set first, so that handlers set off by closing the data sets find the window on its way out.
    Closing = true;
    // Nothing of a new member reaches the database before OK: the rollback
    // takes back every row of the window.
    for (db::DataSet *ds : {&FIBClubSeasonQuery, &FIBLeagueSeasonQuery, &FIBPlaybaseQuery, &FIBPhotoQuery,
                            &FIBCoachQuery, &FIBUmpireQuery, &FIBUmpirePaymentsQuery, &FIBPlayerDetailsQuery,
                            &FIBMemberQuery})
        ds->close();
    // A database error in the rollback is ignored, because the window closes either way and there
    // is nothing left to save.
    try {
        if (tr_.isActive())
            tr_.rollback();
    } catch (const db::DbError &) {
    }
    AddAnotherFlag() = false;
    done(2);
}

// Closing the window by its frame reaches a QDialog as a reject, so it takes the same path as the
// Cancel button. Once Closing is set the cleaning up is done, and the base class may simply close.
void TMemberForm::reject()
{
    if (!Closing)
        CancelBtnClick();
    else
        Form::reject();
}

// Returns true when the key was used up and must not reach the editor. False leaves it to normal
// handling, as with Enter in the notes, which starts a new line.
bool TMemberForm::handleKey(QObject *target, int key)
{
    // Enter saves as OK unless it is typed into the notes; Escape cancels.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The notes editor may receive keys through a child widget, so its children are accepted
        // as well. A target that is no widget casts to null and is no child of it.
        if (target == notesEditor() || (notesEditor() && notesEditor()->isAncestorOf(qobject_cast<QWidget *>(target))))
            return false;
        SaveBtnClick(false);
        return true;
    }
    if (key == Qt::Key_Escape) {
        CancelBtnClick();
        return true;
    }
    return false;
}

bool TMemberForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == photo_ && event->type() == QEvent::MouseButtonDblClick) {
        PhotoDblClick();
        return true;
    }
    // Key preview: the window sees the keys of its editors first.
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto *w = qobject_cast<QWidget *>(watched);
        // The filter hears the whole application, so only widgets inside this window count: Enter
        // in a message box or in an editor opened over it must not save the member. Keys sent to
        // the window itself are left to keyPressEvent, which would otherwise handle them a second
        // time.
        if (w && w != this && w->window() == this && handleKey(watched, static_cast<QKeyEvent *>(event)->key()))
            return true;
    }
    return Form::eventFilter(watched, event);
}

void TMemberForm::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(this, event->key()))
        return;
    Form::keyPressEvent(event);
}

// Buttons -----------------------------------------------------------------------------------------

void TMemberForm::QuickEditCodes(int list)
{
    try {
        if (kCodeLists[list].codeType == -11)
            CheckWrite(raConfig);
        EditCodesDialog(MaindataModule().MainFIBDatabase, kCodeLists[list].codeType, false, false);
        // Read again once the dialog is closed, so the pick list offers the codes as they are now.
        codeLists_[list]->refresh();
    } catch (const std::exception &e) {
        showRefusal(e);
    }
}

void TMemberForm::btnQuickAddPostCodeClick()
{
    if (!editingState(FIBMemberQuery) || fieldReadOnly(QStringLiteral("POSTCODE")))
        return;
    // Brings a suburb that was just typed into the row, from where the search takes it.
    if (const QString problem = submitAll(); !problem.isEmpty()) {
        ui::dialogs().message(problem, ui::Icon::Warning);
        return;
    }
    const QString suburb = FIBMemberQuery.value(QStringLiteral("SUBURB")).toString();
    const std::optional<PostcodePick> pick =
        PickPostcode(suburb, FIBMemberQuery.value(QStringLiteral("STATE")).toString(),
                     FIBMemberQuery.value(QStringLiteral("COUNTRY")).toString());
    if (!pick)
        return;
    FIBMemberQuery.setValue(QStringLiteral("POSTCODE"), pick->PostCode);
    // The suburb typed and the one picked are merged by SuburbAfterPostcodePick; the column is
    // written only if the result differs.
    const QString kept = SuburbAfterPostcodePick(suburb, pick->Suburb);
    if (kept != suburb)
        FIBMemberQuery.setValue(QStringLiteral("SUBURB"), kept);
}

void TMemberForm::EmailMemberClick()
{
    // Submitted first, so that mail goes to the address on screen even if it is not saved yet.
    // Without an address the button does nothing.
    if (const QString problem = submitAll(); !problem.isEmpty()) {
        ui::dialogs().message(problem, ui::Icon::Warning);
        return;
    }
    const QString to = FIBMemberQuery.value(QStringLiteral("INTERNET")).toString().trimmed();
    if (!to.isEmpty())
        openMessageEditor(to);
}

void TMemberForm::openMessageEditor(const QString &to)
{
    try {
        // The message gets its number before the editor opens. A failure here is shown by
        // showRefusal and no editor appears.
        const QVariant id = NextTableID(QStringLiteral("Messages"), true);
        mail::TMessageEditorForm editor(this);
        editor.OpenFormWith(id.toInt(), to, QString(), QString(), QString(), QString(), QString(), false, QString(),
                            QStringLiteral("MailBox"));
        editor.exec();
    } catch (const std::exception &e) {
        showRefusal(e);
    }
}

// Database errors carry their own message and go to the error box; other exceptions show their
// text, read as UTF-8, as a warning.
void TMemberForm::showRefusal(const std::exception &e)
{
    if (const auto *dbe = dynamic_cast<const db::DbError *>(&e))
        ShowErrorMessage(dbe->message());
    else
        ui::dialogs().message(QString::fromUtf8(e.what()), ui::Icon::Warning);
}

int ShowMemberForm(int memberId, bool openOnUmpireTab)
{
    // Checked before the form is built, since the constructor already reads the settings and opens
    // the pick lists.
    CheckWrite(NoArea, wkEdit);
    TMemberForm form;
    form.OpenOnUmpireTab = openOnUmpireTab;
    // The member is loaded while the window is still hidden; exec then shows it, and the show
    // event runs FormShow once. OpenOnUmpireTab has to be set by then, because FormShow reads it.
    form.OpenMember(memberId);
    return form.exec();
}

} // namespace pennant
