/*
 * Collects the first choices for a new member in a dialog and hands them to the full member form.
 * AddMemberWithWizard fills a NewMemberRecord with defaults, ShowAddMemberWizard lets the user
 * change it, and TMemberForm receives the result. Inside the dialog the record goes as query
 * parameters into FIBRecord, the bindings move values between that dataset and the editors, and
 * btnOKClick copies them back into Record. The pick lists have to be open before a record is
 * loaded, because a missing season is filled in from the season list.
 */
#include "members/forms/AddMemberWizardForm.h"

#include "core/CommandWindowRights.h"
#include "core/MainCommand.h"
#include "members/MemberOuterWindows.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "members/MemberSeasons.h"
#include "members/MemberServices.h"
#include "members/MembershipPackage.h"
#include "members/forms/EditMemberTypeForm.h"
#include "members/forms/MemberDialogParts.h"
#include "members/forms/MemberForm.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace pennant {

namespace {

// The record's fields: the four choices, the eight role flags, main role, sex, title.
const char *const roleFields[] = {"ISPLAYER", "ISCOACH", "ISUMPIRE", "ISOFFICIAL", "ISMISC", "ISVOLUNTEER", "ISOTHER1", "ISOTHER2"};
// roleFields, roleCaptions and mainRoleValues share one index: position 2 is ISUMPIRE, "Match
// Official" and 'U'. The flag arrays in LoadRecord and btnOKClick use the same order, so a role
// must be added or moved in all five. Positions 6 and 7 are the custom roles.
const char *const roleCaptions[] = {"Player", "Coach", "Match Official", "Official", "Miscellaneous", "Volunteer", "Other 1",
                                    "Other 2"};
const char mainRoleValues[] = {'P', 'C', 'U', 'O', 'M', 'V', '1', '2'};

// The role parameters of the record query are passed as this text; btnOKClick turns the field
// values back into bools.
QString tf(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }

// The custom roles of the settings; when they cannot be read the failure is
// shown and none are used.
OtherRoleSettings otherRoleSettings(db::Connection &conn)
{
    OtherRoleSettings settings;
    RunCommand(QStringLiteral("reading the custom role settings"),
               [&] { settings = db::readOnly(conn, [](db::Transaction &tr) { return ReadOtherRoleSettings(tr); }); });
    return settings;
}

} // namespace

// Opens the data first and builds the editors on top of it. The sequence matters: lists, record,
// bindings, then the buttons that look widgets up by name.
TAddMemberWizardForm::TAddMemberWizardForm(db::Connection &conn, QWidget *parent)
    : Form(parent),
      FIBRecord(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBClubQuery(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBSeasonQuery(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBAgeGroupQuery(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBMemberTypeQuery(conn, db::TransactionOptions::readOnlyCommitted())
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::MemberAdminClick));
    setObjectName(QStringLiteral("AddMemberWizardForm"));
    setWindowTitle(QStringLiteral("Add Member Wizard"));
    FIBRecord.setName(QStringLiteral("FIBRecord"));
    FIBRecord.setSelectSql(NewMemberRecordSql());
    // The dataset works in a read-only transaction, so edits stay cached in it as a buffer for the
    // editors until btnOKClick reads them out.
    FIBRecord.setCachedUpdates(true);
    FIBRecord.setUpdateMode(db::UpdateMode::Edit);
    FIBClubQuery.setSelectSql(NewMemberClubChoicesSql());
    FIBSeasonQuery.setSelectSql(NewMemberSeasonChoicesSql());
    FIBAgeGroupQuery.setSelectSql(AgeGroupChoicesWithNoneSql());
    FIBMemberTypeQuery.setSelectSql(PackageChoicesWithNoneSql());
    registerDataSet(QStringLiteral("FIBClubQuery"), FIBClubQuery);
    registerDataSet(QStringLiteral("FIBSeasonQuery"), FIBSeasonQuery);
    registerDataSet(QStringLiteral("FIBAgeGroupQuery"), FIBAgeGroupQuery);
    registerDataSet(QStringLiteral("FIBMemberTypeQuery"), FIBMemberTypeQuery);
    for (db::DataSet *ds : {&FIBClubQuery, &FIBSeasonQuery, &FIBAgeGroupQuery, &FIBMemberTypeQuery})
        ds->setUpdateMode(db::UpdateMode::ReadOnly);
    // Must come before LoadRecord, which may call takeTheOnlySeason, and that needs the season
    // list open to count its rows.
    OpenLookupLists();
    // Loads the form's initial Record so that the bindings below are built on an open dataset.
    // ShowAddMemberWizard loads the caller's record afterwards.
    LoadRecord(Record);

    using ui::FieldKind;
    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    // The four pick lists, each with its quick-add button.
    const struct {
        // The button text is the suffix of an object name, "btnQuickAdd" plus "Club" for instance,
        // and has to agree with the names passed to quickAddButton below. The key column is the
        // one whose value is stored in the record's field.
        const char *field, *caption, *button, *hint;
        db::DataSet *list;
        const char *key, *name;
    } picks[] = {
        {"CLUBID", "Club:", "Club", "Edit/Add Clubs", &FIBClubQuery, "CLUB_ID", "NAME"},
        {"SEASONID", "Season:", "Season", "Edit/Add Seasons", &FIBSeasonQuery, "SEASON_ID", "SEASONNAME"},
        {"AGEGROUPID", "Age Group:", "AgeGroups", "Edit/Add Age Groups", &FIBAgeGroupQuery, "AGEGROUP_ID", "NAME"},
        {"MEMBERTYPEID", "Member Package Season:", "MemberTypes", "Edit/Add Member Packages", &FIBMemberTypeQuery,
         "MEMBERTYPEID", "DESCRIPTION"},
    };
    for (const auto &p : picks) {
        // Each pick gets its own bindings object, and so its own panel, which lets the quick-add
        // button sit beside it in the row.
        auto b = std::make_unique<ui::FieldBindings>(
            FIBRecord,
            QList<ui::FieldDef>{{p.field, p.caption, FieldKind::Lookup,
                                 ui::Lookup::fromDataSet(*p.list, QString::fromLatin1(p.key), QString::fromLatin1(p.name))}},
            this);
        auto *row = new QHBoxLayout;
        row->addWidget(b->panel(), 1);
        auto *quick = new QPushButton(QStringLiteral("..."), this);
        quick->setObjectName(QStringLiteral("btnQuickAdd") + QString::fromLatin1(p.button));
        quick->setToolTip(QString::fromLatin1(p.hint));
        // Push buttons in a Qt dialog are auto-default unless told otherwise, so Enter in a field
        // could open one of these windows instead of confirming the dialog.
        quick->setAutoDefault(false);
        quick->setFixedWidth(28);
        row->addWidget(quick);
        left->addLayout(row);
        bindings_.push_back(std::move(b));
    }
    // Connected after the loop because quickAddButton finds the buttons among the form's children.
    // Clubs are the one list that asks for the add right here, through the last argument.
    connect(quickAddButton(QStringLiteral("Club")), &QPushButton::clicked, this,
            [this] { quickAdd([] { MemberWindows().runMainCommand(MainCommand::Clubs1Click); }, FIBClubQuery, true); });
    connect(quickAddButton(QStringLiteral("Season")), &QPushButton::clicked, this,
            [this] {
                quickAdd([] { MemberWindows().runMainCommand(MainCommand::SeasonsClick); }, FIBSeasonQuery, false);
                // The first season of a new database, added here, is the one the member joins.
                const QVariant season = FIBRecord.value(QStringLiteral("SEASONID"));
                // A season that is set and still listed is kept. Otherwise the record changes only
                // if the list now holds exactly one season; with two or more the choice is left to
                // the user.
                if (season.isNull() || !FIBSeasonQuery.locate(QStringLiteral("SEASON_ID"), season))
                    takeTheOnlySeason();
            });
    connect(quickAddButton(QStringLiteral("AgeGroups")), &QPushButton::clicked, this,
            [this] { quickAdd([] { MemberWindows().runMainCommand(MainCommand::AgeGroupsOnline1Click); }, FIBAgeGroupQuery, false); });
    connect(quickAddButton(QStringLiteral("MemberTypes")), &QPushButton::clicked, this,
            [this] {
                quickAdd(
                    [this] {
                        // The package window is opened directly with this dialog passed to it,
                        // while the other three buttons go through runMainCommand.
                        OpenAsMainCommand(MainCommand::MemberTypes1Click,
                                          [this] { OpenMembershipPackages(MaindataModule().MainFIBDatabase, this); });
                    },
                    FIBMemberTypeQuery, false);
            });

    // Title (typed or picked) and sex.
    auto person = std::make_unique<ui::FieldBindings>(
        FIBRecord,
        QList<ui::FieldDef>{{"TITLE", "Title:", FieldKind::Text},
                            {"SEX", "Sex:", FieldKind::Lookup,
                             ui::Lookup::fromPairs({{QStringLiteral("M"), "M"}, {QStringLiteral("F"), "F"}})}},
        this);
    // The drop-down is added only when the title editor really is a line edit; the field stays
    // free text, and the menu is just a shortcut for typing.
    if (auto *title = qobject_cast<QLineEdit *>(person->editor(QStringLiteral("TITLE")))) {
        auto *pick = title->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
        auto *menu = new QMenu(title);
        menu->setObjectName(QStringLiteral("ComboTitleList"));
        // The first entry is shown as a blank but stores an empty title, which gives the user a
        // way to clear the field.
        for (const char *t : {"", "Mr.", "Mrs.", "Ms.", "Miss", "Dr.", "Other"})
            menu->addAction(*t ? QString::fromLatin1(t) : QStringLiteral(" "), title, [this, title, t] {
                // Text set by the program does not raise Qt's textEdited signal, so the record is
                // written explicitly too and does not depend on the binding noticing the change.
                title->setText(QString::fromLatin1(t));
                FIBRecord.setValue(QStringLiteral("TITLE"), QString::fromLatin1(t));
            });
        connect(pick, &QAction::triggered, title,
                [title, menu] { menu->popup(title->mapToGlobal(title->rect().bottomLeft())); });
    }
    left->addWidget(person->panel());
    bindings_.push_back(std::move(person));
    left->addStretch();
    top->addLayout(left, 3);

    // The roles and the main role.
    roles_ = new QGroupBox(QStringLiteral("Member Type"), this);
    roles_->setObjectName(QStringLiteral("grpMemberType"));
    auto *rl = new QVBoxLayout(roles_);
    QList<ui::FieldDef> roleDefs;
    // All eight check boxes are created, custom roles included; those not in use are hidden
    // further down.
    for (int i = 0; i < 8; ++i)
        roleDefs.append(ui::FieldDef(roleFields[i], roleCaptions[i], FieldKind::Check));
    // The configurable roles in use keep their check box and main-role choice, under their names.
    const OtherRoleSettings other = otherRoleSettings(conn);
    QString captions[8];
    bool used[8];
    for (int i = 0; i < 8; ++i) {
        captions[i] = QString::fromLatin1(roleCaptions[i]);
        used[i] = true;
    }
    // The six fixed roles are always offered, and the settings decide about the two custom ones.
    // If Use[0] is on with the name "Scorer", check box 6 and main role '1' are both called
    // "Scorer"; if Use[1] is off, '2' is missing from the main roles.
    for (int n : {0, 1}) {
        used[6 + n] = other.Use[n];
        if (used[6 + n])
            captions[6 + n] = other.Name[n];
    }
    for (int i = 0; i < 8; ++i)
        if (used[i])
            mainRoles_.append({QString(QLatin1Char(mainRoleValues[i])), captions[i]});
    // Added after mainRoles_ is complete, since the lookup is built from the pairs present at this
    // point.
    roleDefs.append(ui::FieldDef(QStringLiteral("MAI"), QStringLiteral("M.A.I."), FieldKind::Lookup,
                                 ui::Lookup::fromPairs(mainRoles_)));
    auto roleBindings = std::make_unique<ui::FieldBindings>(FIBRecord, roleDefs, roles_);
    for (int n : {0, 1})
        if (auto *box = qobject_cast<QCheckBox *>(roleBindings->editor(QString::fromLatin1(roleFields[6 + n])))) {
            box->setText(captions[6 + n]);
            // An unused role is hidden, not removed, so a flag already set in the record still
            // passes through to the result on OK.
            box->setVisible(used[6 + n]);
        }
    rl->addWidget(roleBindings->panel());
    bindings_.push_back(std::move(roleBindings));
    top->addWidget(roles_, 2);
    main->addLayout(top);
    const DialogButtons b = AddDialogButtons(this, main, [this] { btnOKClick(); }, [this] { reject(); });
    ok_ = b.ok;
    cancel_ = b.cancel;
    resize(635, 339);
}

// The bindings refer to FIBRecord and to child widgets. Clearing them in the destructor body
// releases them while both still exist, because members and child widgets are destroyed after it.
TAddMemberWizardForm::~TAddMemberWizardForm() { bindings_.clear(); }

QWidget *TAddMemberWizardForm::editor(const QString &field) const { return ui::EditorOf(bindings_, field); }

// Gives null when no button has that name.
QPushButton *TAddMemberWizardForm::quickAddButton(const QString &name) const
{
    return findChild<QPushButton *>(QStringLiteral("btnQuickAdd") + name);
}

void TAddMemberWizardForm::OpenLookupLists()
{
    // Each list has a RunCommand of its own, so a failure to open one is reported and the others
    // are still tried.
    for (db::DataSet *ds : {&FIBClubQuery, &FIBSeasonQuery, &FIBAgeGroupQuery, &FIBMemberTypeQuery}) {
        RunCommand(QStringLiteral("opening the pick lists"),
                   [&] { RefreshDataSet(*ds, {RefreshTransaction::Commit}); });
    }
}

void TAddMemberWizardForm::LoadRecord(const NewMemberRecord &rec)
{
    // Kept whole because btnOKClick starts from it and replaces just the fields this dialog edits.
    Record = rec;
    RunCommand(QStringLiteral("opening the new member's details"), [&] {
        // The query takes its values from parameters, so it is closed, given the new ones and
        // opened again.
        FIBRecord.close();
        FIBRecord.setParam(QStringLiteral("ClubID"), rec.ClubID);
        FIBRecord.setParam(QStringLiteral("SeasonID"), rec.SeasonID);
        FIBRecord.setParam(QStringLiteral("AgeGroupID"), rec.AgeGroupID);
        FIBRecord.setParam(QStringLiteral("MemberTypeID"), rec.MemberTypeID);
        const bool flags[] = {rec.IsPlayer, rec.IsCoach, rec.IsUmpire, rec.IsOfficial,
                              rec.IsMisc,   rec.IsVolunteer, rec.IsOther1, rec.IsOther2};
        for (int i = 0; i < 8; ++i)
            FIBRecord.setParam(QString::fromLatin1(roleFields[i]), tf(flags[i]));
        // A null character goes in as an empty string, and btnOKClick maps an empty string back to
        // a null character.
        FIBRecord.setParam(QStringLiteral("MAI"), rec.MAI.isNull() ? QString() : QString(rec.MAI));
        FIBRecord.setParam(QStringLiteral("Sex"), rec.Sex.isNull() ? QString() : QString(rec.Sex));
        FIBRecord.setParam(QStringLiteral("Title"), rec.Title);
        FIBRecord.open();
        // The row has to be in edit state before the season below, or any editor, can set a value.
        FIBRecord.edit();
        // No season named: the association's only season is the one the member joins.
        const QVariant season = FIBRecord.value(QStringLiteral("SEASONID"));
        // Null, 0 and negative ids such as -1 all count as no season.
        if (season.isNull() || season.toInt() <= 0)
            takeTheOnlySeason();
    });
}

void TAddMemberWizardForm::takeTheOnlySeason()
{
    // With no season or several there is no obvious choice, so the record is left as it is.
    if (!FIBSeasonQuery.isOpen() || FIBSeasonQuery.recordCount() != 1)
        return;
    FIBSeasonQuery.first();
    FIBRecord.setValue(QStringLiteral("SEASONID"), FIBSeasonQuery.value(QStringLiteral("SEASON_ID")));
    // Makes the editors show the record again, which drops input not yet submitted; quickAdd
    // therefore submits before it gets here. During the constructor's first load there are no
    // bindings yet and the loop does nothing.
    for (const auto &b : bindings_)
        b->revert();
}

void TAddMemberWizardForm::quickAdd(const std::function<void()> &open, db::DataSet &list, bool clubAddRight)
{
    if (clubAddRight) {
        // A refusal leaves before anything is submitted, opened or read again.
        if (!AllowedWrite(NoArea, wkAdd))
            return;
    }
    // Saves what has been typed into the record, because the revert at the end reloads the editors
    // from it. Problems found here are not shown; btnOKClick submits again and reports them.
    for (const auto &b : bindings_)
        b->submit();
    RunCommand(EveryFailureIn(QString()), open);
    // Read again also after a refusal, so that what was added can be chosen at once.
    RunCommand(QStringLiteral("opening the pick lists"), [&] { RefreshDataSet(list, {RefreshTransaction::Commit}); });
    // The pick lists show the rows read again, with the choices made so far.
    for (const auto &b : bindings_)
        b->revert();
}

void TAddMemberWizardForm::btnOKClick()
{
    // The first field with a problem stops the OK and leaves the dialog open with Record
    // unchanged.
    for (const auto &b : bindings_)
        if (const QString problem = b->submit(); !problem.isEmpty()) {
            ShowErrorMessage(problem);
            return;
        }
    // What each pick list shows: an id that is not in its list is no choice (-1).
    auto chosen = [this](const char *field, db::DataSet &list, const char *key) {
        const QVariant v = FIBRecord.value(QString::fromLatin1(field));
        // The -1 test covers the entries that stand for none, and locate covers ids that are no
        // longer listed: age group 12, once deleted, comes back as -1. A successful locate also
        // moves the list to that row.
        if (v.isNull() || v.toInt() == -1 || !list.locate(QString::fromLatin1(key), v.toInt()))
            return -1;
        return v.toInt();
    };
    const int season = chosen("SEASONID", FIBSeasonQuery, "SEASON_ID");
    // Season is the one required choice; club, age group and package may each end up as -1.
    if (season == -1) {
        ShowErrorMessage(
            QStringLiteral("You must select a season to add the member to. Add a new season if none are present."));
        return;
    }
    // Built in a copy, so values the dialog does not show carry over from the loaded record.
    NewMemberRecord r = Record;
    r.ClubID = chosen("CLUBID", FIBClubQuery, "CLUB_ID");
    r.AgeGroupID = chosen("AGEGROUPID", FIBAgeGroupQuery, "AGEGROUP_ID");
    r.SeasonID = season;
    r.MemberTypeID = chosen("MEMBERTYPEID", FIBMemberTypeQuery, "MEMBERTYPEID");
    // Pointers in the order of roleFields, so the loop can store each check box in its own member.
    bool *flags[] = {&r.IsPlayer, &r.IsCoach, &r.IsUmpire, &r.IsOfficial, &r.IsMisc, &r.IsVolunteer, &r.IsOther1, &r.IsOther2};
    for (int i = 0; i < 8; ++i)
        *flags[i] = ui::isTrueValue(FIBRecord.value(QString::fromLatin1(roleFields[i])));
    const QString mai = FIBRecord.value(QStringLiteral("MAI")).toString();
    // The main role is a single character, so the first one is enough; an empty field means none
    // was chosen.
    r.MAI = mai.isEmpty() ? QChar() : mai.at(0);
    const QString sex = FIBRecord.value(QStringLiteral("SEX")).toString();
    r.Sex = sex.isEmpty() ? QChar() : sex.at(0);
    r.Title = FIBRecord.value(QStringLiteral("TITLE")).toString().trimmed();
    Record = r;
    accept();
}

// Fills the dialog from rec and returns true on OK. After a cancel rec gets back the values it
// came with, because Record is replaced only in btnOKClick once every check has passed.
bool ShowAddMemberWizard(NewMemberRecord &rec)
{
    TAddMemberWizardForm form(MaindataModule().MainFIBDatabase);
    form.LoadRecord(rec);
    const bool ok = form.exec() == QDialog::Accepted;
    rec = form.Record;
    return ok;
}

// Returns false when the settings cannot be read, and rec is then left untouched.
bool InitNewMemberDefaults(NewMemberRecord &rec, int clubId, bool matchOfficialMode)
{
    NewMemberSettings settings;
    settings.RegistrationSeasonID = Globals().Idctrl.NewRegSeasonID;
    settings.MatchOfficialMode = matchOfficialMode;
    if (!RunCommand(QStringLiteral("reading the defaults of a new member"), [&] {
            db::readOnly(MaindataModule().MainFIBDatabase,
                         [&](db::Transaction &tr) { ReadNewMemberSettings(tr, settings); });
        }))
        return false;
    InitNewMemberRecord(rec, settings);
    // Has to follow InitNewMemberRecord so that the caller's club takes precedence over the
    // default. A clubId of 0 or less keeps the default.
    if (clubId > 0)
        rec.ClubID = clubId;
    return true;
}

// Returns the new member's id, or 0 when the defaults cannot be read, the wizard is cancelled or
// the member form does not end with result 1.
int AddMemberWithWizard(int clubId)
{
    // The right to add is checked before any setting is read or window shown.
    CheckWrite(NoArea, wkAdd);
    NewMemberRecord rec;
    if (!InitNewMemberDefaults(rec, clubId))
        return 0;
    if (!ShowAddMemberWizard(rec))
        return 0;
    TMemberForm form;
    // The wizard's choices are handed over before OpenMember is called, so they are in place when
    // the form sets up the member.
    form.NewMember = rec;
    const int id = form.OpenMember(-9999);
    return form.exec() == 1 ? id : 0;
}

} // namespace pennant
