/*
 * Enters or edits one official: a member holding a position with a league, club, team,
 * competition, venue or match. The dialog has two panels: the first picks the member, and the
 * second holds the details of the row. An existing official, or a member given by the caller, goes
 * straight to the details. The record works either on its own transaction, which is committed on
 * save, or on one lent by another window, which is left for that window to commit or roll back.
 * The lookup lists have read-only transactions of their own, so reloading them does not touch the
 * record's transaction.
 */
#include "organisation/forms/OfficialForm.h"
#include "core/CommandWindowRights.h"

#include "organisation/forms/OrganisationOuterWindows.h"
#include "members/forms/AddMemberWizardForm.h"

#include "organisation/Officials.h"
#include "organisation/forms/CodesForms.h"
#include "organisation/forms/EditClubForm.h"
#include "organisation/forms/LeaguesForms.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "members/MemberServices.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/ListEditForm.h>

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace pennant::organisation {

// The record gets a transaction of its own here and shared_ stays null, which makes store commit
// and reject roll back.
TEditOfficialForm::TEditOfficialForm(db::Connection &connection, QWidget *parent)
    : RecordDialog(parent), connection_(connection), official_(connection),
      members_(connection, db::TransactionOptions::readOnlyCommitted()),
      entities_(connection, db::TransactionOptions::readOnlyCommitted()),
      positions_(connection, db::TransactionOptions::readOnlyCommitted())
{
    build();
}

// The record joins the lender's transaction, while the three lists use its connection separately.
// The transaction must have a connection, since it is dereferenced here, and must outlive the
// form. A non-null shared_ is what keeps store, rollBackSave and reject from ending it.
TEditOfficialForm::TEditOfficialForm(db::Transaction &shared, QWidget *parent)
    : RecordDialog(parent), connection_(*shared.connection()), official_(shared),
      members_(*shared.connection(), db::TransactionOptions::readOnlyCommitted()),
      entities_(*shared.connection(), db::TransactionOptions::readOnlyCommitted()),
      positions_(*shared.connection(), db::TransactionOptions::readOnlyCommitted()),
      shared_(&shared)
{
    build();
}

namespace {

// An official is its entity's data: the command of the entity's window (a
// match's officials are an allocation of match officials; an entity not yet
// chosen, the member's).
MainCommand officialCommand(int entityKind)
{
    switch (entityKind) {
    case EntityLeague: return MainCommand::Leagues1Click;
    case EntityClub: return MainCommand::Clubs1Click;
    case EntityTeam: return MainCommand::Teams1Click;
    case EntityCompetition: return MainCommand::Details1Click;
    case EntityVenue: return MainCommand::VenueAdministrationClick;
    case EntityMatch: return MainCommand::UmpireAllocationByCompetition;
    default: return MainCommand::MemberAdminClick;
    }
}

} // namespace

// Shared set-up of both constructors. It runs before the entity, kind and code type are known, so
// the open methods load the lists again with the real values.
void TEditOfficialForm::build()
{
    // The command is given as a function because entityKind_ is set after this point and can
    // change while the window is open.
    ui::declareCommand(this, CommandWindowRights(MainCommand::MemberAdminClick,
                                                 [this] { return officialCommand(entityKind_); }));
    setObjectName(QStringLiteral("EditOfficialForm"));
    setWindowTitle(QStringLiteral("Officials Entry Form - Select a player"));

    official_.setSelectSql(OfficialRecordSql());
    official_.setUpdateTable(QStringLiteral("OFFICIALS"), {QStringLiteral("OFFICIALID")});
    official_.setUpdateMode(db::UpdateMode::EditInsert);
    // With cached updates a post keeps the row in memory until applyUpdates. That lets store flag
    // the member and write the row together, and lets reject drop a posted row that was not yet
    // written.
    official_.setCachedUpdates(true);
    // A placeholder key: the data set is opened now, and openOfficial sets the real one.
    official_.setParam(QStringLiteral("OfficialID"), -1);
    official_.open();
    // The member list gets its SQL but is not opened here. loadMembers fills it when a member has
    // to be picked, so opening the form for a known member does not read the list.
    members_.setUpdateMode(db::UpdateMode::ReadOnly);
    members_.setSelectSql(OfficialMembersSql());
    members_.setParam(QStringLiteral("ClubID"), 0);
    entities_.setUpdateMode(db::UpdateMode::ReadOnly);
    entities_.setSelectSql(OfficialEntitySql(EntityMatch));
    entities_.open();
    positions_.setUpdateMode(db::UpdateMode::ReadOnly);
    positions_.setSelectSql(OfficialPositionsSql(Globals().InterfaceLanguage, false));
    positions_.setParam(QStringLiteral("CodeType"), codeType_);
    positions_.open();
    registerDataSet(QStringLiteral("FIBOfficialQuery"), official_);
    registerDataSet(QStringLiteral("FIBMemberQuery"), members_);
    registerDataSet(QStringLiteral("FIBEntityQuery"), entities_);
    registerDataSet(QStringLiteral("FIBOfficialTypesQuery"), positions_);

    QVBoxLayout *root = buildRecord(official_);
    setSavePhrase(QStringLiteral("updating official data"));
    btnOK->setText(QStringLiteral("OK"));

    // Member selection.
    pnlSelect_ = new QWidget(this);
    auto *sel = new QVBoxLayout(pnlSelect_);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Search by Surname"), pnlSelect_));
    edtSearch = new QLineEdit(pnlSelect_);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    // The filter lets the arrow keys and Enter work the member list while the typing focus stays
    // in the search box.
    edtSearch->installEventFilter(this);
    searchRow->addWidget(edtSearch, 1);
    chkShowAll = new QCheckBox(QStringLiteral("Show All Members"), pnlSelect_);
    chkShowAll->setObjectName(QStringLiteral("chkShowAll"));
    searchRow->addWidget(chkShowAll);
    sel->addLayout(searchRow);
    memberGrid_ = new ui::DataGrid(members_,
                                 {{"SURNAME", "Surname", ui::FieldKind::Text},
                                  {"FIRST_NAME", "First Name", ui::FieldKind::Text},
                                  {"DATE_OF_BIRTH", "Date of Birth", ui::FieldKind::Date},
                                  {"TELEPHONE", "Phone No", ui::FieldKind::Text},
                                  {"CLUBNAME", "Club Name", ui::FieldKind::Text}},
                                 pnlSelect_);
    memberGrid_->setObjectName(QStringLiteral("grdMembers"));
    sel->addWidget(memberGrid_, 1);
    auto *selButtons = new QHBoxLayout;
    lblCount = new QLabel(pnlSelect_);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    selButtons->addWidget(lblCount);
    selButtons->addStretch(1);
    btnNewMember = ui::AddButton(pnlSelect_, selButtons, "btnNewMember", QStringLiteral("New Member"));
    // This OK just picks the member and moves on to the details. The dialog's own btnOK saves the
    // record.
    btnSelect = ui::AddButton(pnlSelect_, selButtons, "btnSelect", QStringLiteral("OK"));
    btnSelectCancel = ui::AddButton(pnlSelect_, selButtons, "btnSelectCancel", QStringLiteral("Cancel"));
    sel->addLayout(selButtons);
    root->addWidget(pnlSelect_, 1);

    // Details.
    pnlDetails_ = new QWidget(this);
    auto *det = new QVBoxLayout(pnlDetails_);
    ui::FieldDef kindDef("ENTITYTYPE", "Official Type", ui::FieldKind::Lookup,
                         ui::Lookup::fromPairs({{1, QStringLiteral("League/Association")},
                                                {2, QStringLiteral("Club")},
                                                {3, QStringLiteral("Team")},
                                                {4, QStringLiteral("Competition")},
                                                {5, QStringLiteral("Venue")},
                                                {6, QString()}}));
    // The flag is read when the rule is evaluated, so the open methods can still set it after the
    // field has been built.
    kindDef.readOnlyWhen = [this](const db::DataSet &) { return !entityKindEnabled_; };
    fields_ = new ui::FieldBindings(
        official_,
        {{"SURNAME", "Surname", ui::FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly},
         {"FIRST_NAME", "First Name", ui::FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly},
         {"OFFICIALID", "Official ID", ui::FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly},
         kindDef,
         {"ENTITYID", "Entity", ui::FieldKind::Lookup,
          ui::Lookup::fromDataSet(entities_, QStringLiteral("ENTITYKEY"), QStringLiteral("ENTITYNAME"))},
         {"TYPEID", "Official Position", ui::FieldKind::Lookup,
          ui::Lookup::fromDataSet(positions_, QStringLiteral("UNIQUEID"), QStringLiteral("DISPLAYNAME"))},
         {"STARTDATE", "Start Date", ui::FieldKind::Date},
         {"ENDDATE", "End Date", ui::FieldKind::Date},
         {"ISACTIVE", "Active", ui::FieldKind::Check},
         {"REGNO", "Registration No", ui::FieldKind::Text}},
        pnlDetails_);
    det->addWidget(fields_->panel());
    lblEntity_ = fields_->label(QStringLiteral("ENTITYID"));
    auto *quick = new QHBoxLayout;
    btnAddEntity = ui::AddButton(pnlDetails_, quick, "btnAddEntity", QStringLiteral("Add/Edit Entities"));
    btnAddPosition = ui::AddButton(pnlDetails_, quick, "btnAddPosition", QStringLiteral("..."));
    btnAddPosition->setToolTip(QStringLiteral("Add/Edit Official Positions"));
    quick->addStretch(1);
    det->addLayout(quick);
    root->addWidget(pnlDetails_);
    pnlDetails_->hide();

    // There is no row to save until a member is chosen; showDetails enables the button.
    btnOK->setEnabled(false);

    connect(edtSearch, &QLineEdit::textChanged, this, &TEditOfficialForm::SearchChanged);
    connect(chkShowAll, &QCheckBox::clicked, this, &TEditOfficialForm::ShowAllMembersClick);
    connect(memberGrid_, &ui::DataGrid::rowActivated, this, &TEditOfficialForm::SelectMemberClick);
    connect(btnSelect, &QPushButton::clicked, this, &TEditOfficialForm::SelectMemberClick);
    connect(btnSelectCancel, &QPushButton::clicked, this, &TEditOfficialForm::reject);
    connect(btnNewMember, &QPushButton::clicked, this, &TEditOfficialForm::NewMemberClick);
    connect(btnAddEntity, &QPushButton::clicked, this, &TEditOfficialForm::AddEntityClick);
    connect(btnAddPosition, &QPushButton::clicked, this, &TEditOfficialForm::AddPositionClick);

    // Reloads the entity list when the user changes the kind. loadingKind_ mutes this while
    // beginNewRow fills the row. The work waits for the event loop, so the lists and editors are
    // not reloaded in the middle of the field's own change notice. The timer is tied to this form
    // and does not fire once the form is gone.
    kindWatch_ = official_.subscribe([this](const db::DataSetChange &c) {
        if (c.kind == db::DataSetChange::FieldChanged && !loadingKind_
            && c.field == official_.fieldIndex(QStringLiteral("ENTITYTYPE")))
            QTimer::singleShot(0, this, [this] { entityKindChanged(); });
    });
}

TEditOfficialForm::~TEditOfficialForm()
{
    // Ends the subscription while the members its callback uses still exist.
    kindWatch_.reset();
}

// Asks for isHidden and not isVisible, because a panel inside a dialog not yet shown counts as
// invisible though nobody has hidden it.
bool TEditOfficialForm::selectionShown() const
{
    return !pnlSelect_->isHidden();
}

// Callers test isEmpty afterwards to tell an existing official from a new one. The flag is true
// only when the form owns its transaction.
void TEditOfficialForm::openOfficial(int officialId)
{
    official_.setParam(QStringLiteral("OfficialID"), officialId);
    RefreshDataSet(official_, !shared_);
}

// codeType_ and coachingOnly_ must be set before this call. The SQL itself depends on the language
// and on coachingOnly_, so it is replaced, not just run again with another parameter.
void TEditOfficialForm::loadPositions()
{
    positions_.setSelectSql(OfficialPositionsSql(Globals().InterfaceLanguage, coachingOnly_));
    positions_.setParam(QStringLiteral("CodeType"), codeType_);
    RefreshDataSet(positions_, {RefreshTransaction::Commit});
}

// Swaps the SELECT behind the ENTITYID lookup for that of the given kind and fits the label,
// editor and button to it. The editor is disabled for a match. When a row is already shown, the
// caller follows up with fields_->revert so that the editor picks up the new list.
void TEditOfficialForm::loadEntities(int kind)
{
    entities_.setSelectSql(OfficialEntitySql(kind));
    RefreshDataSet(entities_, {RefreshTransaction::Commit});
    if (lblEntity_)
        lblEntity_->setText(OfficialEntityLabel(kind));
    if (QWidget *e = fields_->editor(QStringLiteral("ENTITYID")))
        e->setEnabled(kind != EntityMatch);
    btnAddEntity->setVisible(kind == EntityLeague || kind == EntityClub || kind == EntityTeam || kind == EntityVenue);
}

// The club filter applies when a club was given and "Show All Members" is not ticked; otherwise
// ClubID is 0. With clubFilter_ 12 the query gets 12, and after ticking the box it gets 0.
void TEditOfficialForm::loadMembers()
{
    const bool filtered = clubFilter_ > 0 && !chkShowAll->isChecked();
    members_.setParam(QStringLiteral("ClubID"), filtered ? clubFilter_ : 0);
    RefreshDataSet(members_, {RefreshTransaction::Commit});
    lblCount->setText(ui::CountText(members_.recordCount(), QStringLiteral("members")));
}

// Opens an existing official for editing, or starts a new one by letting the user pick the member.
// The state fields are set first because the load methods read them. For a new official no row
// exists yet: SelectMemberClick appends it, so cancelling the selection leaves nothing to undo.
void TEditOfficialForm::OpenFormWith(int memberId, int entityId, int entityKind, int position, int officialId,
                                     int clubFilter, int codeType)
{
    Q_UNUSED(memberId);
    Q_UNUSED(position);
    entityKind_ = entityKind;
    entityId_ = entityId;
    clubFilter_ = clubFilter;
    codeType_ = codeType;
    coachingOnly_ = false;
    entityKindEnabled_ = false;
    loadPositions();
    loadEntities(entityKind);
    openOfficial(officialId);
    if (!official_.isEmpty()) {
        isNewRow_ = false;
        official_.edit();
        showDetails();
        return;
    }
    isNewRow_ = true;
    // The box has a use only when there is a club filter to lift. setChecked does not emit
    // clicked, so resetting it loads nothing by itself and loadMembers is called below.
    chkShowAll->setVisible(clubFilter_ > 0);
    chkShowAll->setChecked(false);
    loadMembers();
    pnlDetails_->hide();
    pnlSelect_->show();
    btnOK->setEnabled(false);
    edtSearch->setFocus();
}

// Opens the details directly, as the member is already known. A new row takes the given names and
// looks up the member's online ID; an existing row keeps its own data, and the position passed in
// is not applied to it.
void TEditOfficialForm::OpenForMember(int memberId, int entityId, int entityKind, int position, int officialId,
                                      const QString &firstName, const QString &surname, int codeType,
                                      bool coachingOnly)
{
    entityKind_ = entityKind;
    entityId_ = entityId;
    clubFilter_ = 0;
    codeType_ = codeType;
    coachingOnly_ = coachingOnly;
    // The kind can be chosen only when the caller fixed neither the entity nor the coaching
    // positions. Entity 0 without coachingOnly leaves it open; entity 7 locks it.
    entityKindEnabled_ = entityId <= 0 && !coachingOnly;
    loadPositions();
    loadEntities(entityKind);
    openOfficial(officialId);
    if (!official_.isEmpty()) {
        isNewRow_ = false;
        official_.edit();
    } else {
        isNewRow_ = true;
        beginNewRow(memberId, MemberOnlineId(connection_, memberId), firstName, surname);
        // Must follow beginNewRow, which sets TYPEID to 0.
        if (position > 0)
            official_.setValue(QStringLiteral("TYPEID"), position);
    }
    showDetails();
}

// Appends the official's row and fills it from the member and the state set by the open method.
// The row stays in insert state for the user to complete, and nothing is written to the database
// before store.
void TEditOfficialForm::beginNewRow(int playerId, const QVariant &onlineId, const QString &firstName,
                                    const QString &surname)
{
    // The key is fetched before the append, so a failure here leaves no half-filled row behind.
    const int key = NextTableID(QStringLiteral("Officials"), true).toInt();
    // Setting ENTITYTYPE below would otherwise queue a reload of the entity list, which the open
    // method has already loaded for this kind.
    loadingKind_ = true;
    official_.append();
    official_.setValue(QStringLiteral("OFFICIALID"), key);
    official_.setValue(QStringLiteral("PLAYERID"), playerId);
    official_.setValue(QStringLiteral("ENTITYTYPE"), entityKind_);
    if (entityId_ > 0)
        official_.setValue(QStringLiteral("ENTITYID"), entityId_);
    // 0 stands for no position chosen yet; real positions are taken as greater than 0.
    official_.setValue(QStringLiteral("TYPEID"), 0);
    official_.setValue(QStringLiteral("ISACTIVE"), QStringLiteral("T"));
    // Without a positive online ID the field is left unset and no 0 is stored in it.
    if (!onlineId.isNull() && onlineId.toLongLong() > 0)
        official_.setValue(QStringLiteral("MEMBERONLINEID"), onlineId);
    official_.setValue(QStringLiteral("CODETYPE"), codeType_);
    official_.setValue(QStringLiteral("RECSTATUS"), 1);
    // The names are set by hand because the new row was not read through the SELECT, and the
    // read-only name fields would have nothing to show.
    official_.setValue(QStringLiteral("SURNAME"), surname);
    official_.setValue(QStringLiteral("FIRST_NAME"), firstName);
    loadingKind_ = false;
}

// Switches from picking to details and closes the member list, which is why the search and step
// methods first test whether it is open. The final revert fills the editors from the current row,
// so the row must be complete before this call.
void TEditOfficialForm::showDetails()
{
    pnlSelect_->hide();
    if (members_.isOpen())
        members_.close();
    pnlDetails_->show();
    btnOK->setEnabled(true);
    setWindowTitle(QStringLiteral("Officials Entry Form - Enter official details"));
    fields_->revert();
    adjustSize();
}

// Reached from the OK button, from activating a grid row and from Enter in the search box. The
// member's values are read before showDetails closes the list they come from.
void TEditOfficialForm::SelectMemberClick()
{
    if (!members_.isOpen() || members_.isEmpty())
        return;
    RunCommand(QStringLiteral("updating official data"), [this] {
        beginNewRow(members_.value(QStringLiteral("PLAYER_ID")).toInt(), members_.value(QStringLiteral("ONLINEID")),
                    members_.value(QStringLiteral("FIRST_NAME")).toString(),
                    members_.value(QStringLiteral("SURNAME")).toString());
        showDetails();
    });
}

void TEditOfficialForm::ShowAllMembersClick()
{
    RunCommand(QStringLiteral("loading members"), [this] { loadMembers(); });
}

// Moves to a surname starting with the text, ignoring case: "smi" finds "Smith". Clearing the box
// leaves the current row where it is.
void TEditOfficialForm::SearchChanged(const QString &text)
{
    if (text.isEmpty() || !members_.isOpen())
        return;
    members_.locate(QStringLiteral("SURNAME"), text,
                    int(db::LocateOption::CaseInsensitive) | int(db::LocateOption::PartialKey));
}

// Moves up or down and wraps round at the ends; rows count from 1. With 5 members, a step down
// from row 5 gives 6 and so row 1, and a step up from row 1 gives 0 and so row 5.
void TEditOfficialForm::StepMember(int step)
{
    if (!members_.isOpen() || members_.isEmpty())
        return;
    const int count = members_.recordCount();
    int row = members_.recNo() + step;
    if (row < 1)
        row = count;
    else if (row > count)
        row = 1;
    members_.setRecNo(row);
}

// Returning true consumes the key. Otherwise Enter would go on to the dialog and could press its
// default button instead of choosing the member.
bool TEditOfficialForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtSearch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            StepMember(key == Qt::Key_Up ? -1 : 1);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SelectMemberClick();
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

// The list is read again only when the wizard returns a positive member number; the user then
// picks the new member from it.
void TEditOfficialForm::NewMemberClick()
{
    RunCommand(QString(), [this] {
        if (AddMemberWithWizard(clubFilter_) > 0)
            loadMembers();
    });
}

void TEditOfficialForm::AddEntityClick()
{
    // The row's kind comes first, because the user may have just changed it while entityKind_
    // follows a moment later through the timer.
    const int kind = official_.isOpen() && !official_.isEmpty()
                         ? official_.value(QStringLiteral("ENTITYTYPE")).toInt()
                         : entityKind_;
    // Typed values go into the row before another window opens, since the revert at the end
    // refills the editors from the row and would discard them.
    if (const QString problem = fields_->submit(); !problem.isEmpty()) {
        ShowErrorMessage(problem);
        return;
    }
    // The league and club lists are this folder's own; the team and venue
    // lists the program's.
    if (kind == EntityLeague)
        OpenAsMainCommand(MainCommand::Leagues1Click,
                          [this] { OpenLeagueList(connection_, QStringLiteral("League"), this); });
    else if (kind == EntityClub)
        OpenAsMainCommand(MainCommand::Clubs1Click, [this] { OpenClubList(connection_, QStringLiteral("Clubs"), this); });
    else
        OuterWindows().showEntityAdministration(kind);
    // The entity list is read again whatever happened in the other window, so additions and
    // renamed entries show up in the lookup.
    RunCommand(QStringLiteral("loading entities"), [this, kind] {
        loadEntities(kind);
        fields_->revert();
    });
}

// Lets the user pick or maintain positions in the codes window and puts the chosen one into the
// row. Pending input is submitted first for the same reason as in AddEntityClick, and a problem
// with it is raised as an exception for RunCommand to handle.
void TEditOfficialForm::AddPositionClick()
{
    RunCommand(QStringLiteral("loading official positions"), [this] {
        CheckWrite(NoArea, wkAdd);
        if (!ui::HasPendingEdits(official_))
            return;
        if (const QString problem = fields_->submit(); !problem.isEmpty())
            throw EPYCException(problem);
        // A result below 1 means that no code was chosen, and the row and the list stay as they
        // are.
        const int code = ShowCodesWindow(connection_, codeType_, true, coachingOnly_);
        if (code < 1)
            return;
        // The list is reloaded before TYPEID is set, so that the lookup can show the name of a
        // position created a moment ago.
        loadPositions();
        official_.setValue(QStringLiteral("TYPEID"), code);
        fields_->revert();
    });
}

void TEditOfficialForm::entityKindChanged()
{
    // This runs later than the change that caused it, and by then the row may have been posted or
    // cancelled.
    if (!ui::HasPendingEdits(official_))
        return;
    const int kind = official_.value(QStringLiteral("ENTITYTYPE")).toInt();
    // Two quick changes queue two calls. The first loads the list for the final kind, and the
    // second finds nothing left to do.
    if (kind == entityKind_)
        return;
    // The new kind also changes the command whose rights apply to this window, through the
    // function given in build.
    entityKind_ = kind;
    RunCommand(QStringLiteral("loading entities"), [this, kind] {
        loadEntities(kind);
        fields_->revert();
    });
}

QString TEditOfficialForm::validate()
{
    // Nothing changed: nothing to save.
    if (!official_.isOpen() || official_.isEmpty() || (!ui::HasPendingEdits(official_) && !official_.hasPendingUpdates()))
        throw Shown();
    // isNewRow_ is passed along so that the check can tell a new official from an edited one. No
    // refusal becomes an empty string, which lets the save go on.
    const auto refusal = CheckOfficialRow(
        official_.value(QStringLiteral("TYPEID")), official_.value(QStringLiteral("STARTDATE")),
        official_.value(QStringLiteral("ENDDATE")), isNewRow_, official_.value(QStringLiteral("ENTITYTYPE")).toInt(),
        official_.value(QStringLiteral("ENTITYID")));
    return refusal.value_or(QString());
}

// The post moves the row into the cache, the member is flagged, and applyUpdates then writes the
// row. An exception on the way leaves the commit undone, so neither change is kept without the
// other.
void TEditOfficialForm::store()
{
    // The row and the member's flags, in one transaction.
    db::Transaction &tr = official_.transaction();
    if (ui::HasPendingEdits(official_))
        official_.post();
    // The flags are written through the transaction directly, so it must be running before the
    // first statement.
    tr.ensureStarted();
    const int codeType = official_.value(QStringLiteral("CODETYPE")).toInt();
    // With a lent transaction the row is written but not committed. The coaching result is kept
    // for SavedCoachingPosition, from which the opener learns what to flag.
    if (shared_) {
        // The member window keeps the member's flags in the record it edits;
        // its OK commits the row with them.
        savedCoaching_ = codeType == OfficialPositionCodeType
                         && IsCoachingPosition(tr, official_.value(QStringLiteral("TYPEID")));
        official_.applyUpdates();
        return;
    }
    // The position is looked up only for the position code type; with another code type the &&
    // stops early and the coaching flag is false.
    FlagOfficialMember(tr, official_.value(QStringLiteral("PLAYERID")).toInt(), codeType,
                       codeType == OfficialPositionCodeType
                           && IsCoachingPosition(tr, official_.value(QStringLiteral("TYPEID"))));
    official_.applyUpdates();
    tr.commit();
}

void TEditOfficialForm::rollBackSave(bool posted)
{
    // A shared transaction holds the work of the window that lent it: the
    // row stays in this window to be corrected, the transaction as it was.
    if (!shared_) {
        RecordDialog::rollBackSave(posted);
        return;
    }
}

// The post in store may already have taken the row out of edit state. It is put back so that the
// user can correct it and validate finds pending edits on the next OK. An error here is swallowed,
// as the failed save is what the user needs to hear about.
void TEditOfficialForm::saveFailed()
{
    try {
        if (official_.state() == db::DataSetState::Browse && !official_.isEmpty())
            official_.edit();
    } catch (const std::exception &) {
    }
}

// Undoes the work from the inside out: first the open edit, then the posted but cached row, then
// the transaction if it belongs to this form. Errors are swallowed so that a failed undo does not
// keep the window open.
void TEditOfficialForm::reject()
{
    try {
        if (ui::HasPendingEdits(official_))
            official_.cancel();
        if (official_.hasPendingUpdates())
            official_.cancelUpdates();
        if (!shared_ && official_.transaction().isActive())
            official_.transaction().rollback();
    } catch (const std::exception &) {
    }
    // With a lent transaction the window closes through Form, passing over RecordDialog's own
    // cancel handling.
    if (shared_) {
        Form::reject();
        return;
    }
    RecordDialog::reject();
}

// Edits a position inside the caller's transaction. Saved means that the row was written to that
// transaction, not that it was committed: the caller must still commit, and store the member's
// coaching flag. CoachingPosition is false when the dialog was cancelled.
MemberPositionResult ShowMemberPositionWindow(db::Transaction &tr, const MemberPositionRequest &r)
{
    TEditOfficialForm form(tr, QApplication::activeWindow());
    form.OpenForMember(r.MemberID, r.EntityID, r.EntityType, r.TypeID, r.OfficialID, r.FirstName, r.Surname, r.CodeType,
                       r.FixedType);
    MemberPositionResult result;
    result.Saved = form.exec() == QDialog::Accepted;
    result.CoachingPosition = result.Saved && form.SavedCoachingPosition();
    return result;
}

} // namespace pennant::organisation
