/*
 * Runs the modal window that creates or edits one TRIBUNAL row. build() lays out the window;
 * OpenFormWith then loads or appends the row in case_, refills the pick lists and, the first time,
 * builds the editors. Typed values stay in the editors until submitFields moves them into case_,
 * so handlers that depend on them submit first, and those that refill a list revert the editors
 * afterwards. On OK, validate decides whether store may write, and reject drops what is unsaved.
 * The functions at the end open the window for other parts of the program, with Tag choosing what
 * is locked.
 */
#include "organisation/forms/TribunalForm.h"

#include "core/CommandWindowRights.h"

#include "organisation/Tribunal.h"
#include "organisation/forms/CodesForms.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/SqlHelpers.h"
#include "core/Terminology.h"
#include "core/Rights.h"
#include "fixtures/forms/GroundsForm.h"
#include "members/MemberServices.h"
#include "reports/forms/ParamExpertForm.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataGrid.h>
#include <platform/ui/ListEditForm.h>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace pennant::organisation {

namespace {

// Blank text counts as empty as well as an invalid or null value: "  " is empty, while the number
// 0 is not, because its text is "0".
bool empty(const QVariant &v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }

} // namespace

// The form owns the save here: shared_ stays null, so store commits and reject rolls back. The
// five lists read in read-only transactions apart from the one that writes the case, so they can
// be reloaded at any moment without touching it.
TTribunalForm::TTribunalForm(db::Connection &connection, QWidget *parent)
    : RecordDialog(parent), connection_(connection), case_(connection),
      offences_(connection, db::TransactionOptions::readOnlyCommitted()),
      comps_(connection, db::TransactionOptions::readOnlyCommitted()),
      teams_(connection, db::TransactionOptions::readOnlyCommitted()),
      venues_(connection, db::TransactionOptions::readOnlyCommitted()),
      matchInfo_(connection, db::TransactionOptions::readOnlyCommitted())
{
    build();
}

// Only case_ joins the opener's transaction. The lists still read in transactions of their own, so
// they do not see rows the opener has not committed. The transaction must have a connection, since
// it is dereferenced here, and must outlive the form, which keeps just a pointer to it.
TTribunalForm::TTribunalForm(db::Transaction &shared, QWidget *parent)
    : RecordDialog(parent), connection_(*shared.connection()), shared_(&shared), case_(shared),
      offences_(*shared.connection(), db::TransactionOptions::readOnlyCommitted()),
      comps_(*shared.connection(), db::TransactionOptions::readOnlyCommitted()),
      teams_(*shared.connection(), db::TransactionOptions::readOnlyCommitted()),
      venues_(*shared.connection(), db::TransactionOptions::readOnlyCommitted()),
      matchInfo_(*shared.connection(), db::TransactionOptions::readOnlyCommitted())
{
    build();
}

TTribunalForm::~TTribunalForm()
{
    // The subscription goes first, so that no field change can call back into the form while the
    // bindings are taken down. case_ is still alive at this point, as members are destroyed after
    // this body.
    watch_.reset();
    fields_.clear();
}

void TTribunalForm::build()
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::PlayerTribunalAdministration1Click));
    setObjectName(QStringLiteral("TribunalForm"));
    setWindowTitle(QStringLiteral("Tribunal Appearance Administration"));

    case_.setSelectSql(TribunalCaseSql());
    case_.setUpdateTable(QStringLiteral("TRIBUNAL"), {QStringLiteral("TRIBUNAL_ID")});
    case_.setUpdateMode(db::UpdateMode::EditInsert);
    // With cached updates a post() stays in memory. The row reaches the database only at
    // applyUpdates() in store, which is why reject has to drop both the open edit and the cached
    // change.
    case_.setCachedUpdates(true);
    // Opened on key -1 so that the data set is open before a case is chosen; OpenFormWith closes
    // it and opens it again with the real key.
    case_.setParam(QStringLiteral("TribunalID"), -1);
    case_.open();
    for (db::DataSet *ds : {&offences_, &comps_, &teams_, &venues_, &matchInfo_})
        ds->setUpdateMode(db::UpdateMode::ReadOnly);
    offences_.setSelectSql(TribunalOffencesSql(Globals().InterfaceLanguage));
    comps_.setSelectSql(TribunalCompetitionsSql());
    teams_.setSelectSql(TribunalTeamsSql());
    venues_.setSelectSql(TribunalVenuesSql());
    matchInfo_.setSelectSql(TribunalMatchInfoSql());
    registerDataSet(QStringLiteral("FIBTribunalQuery"), case_);
    registerDataSet(QStringLiteral("FIBOffenceQuery"), offences_);
    registerDataSet(QStringLiteral("FIBCompQuery"), comps_);
    registerDataSet(QStringLiteral("FIBTeamQuery"), teams_);
    registerDataSet(QStringLiteral("FIBVenueQuery"), venues_);
    registerDataSet(QStringLiteral("FIBMatchQuery"), matchInfo_);

    root_ = buildRecord(case_);
    setSavePhrase(QStringLiteral("updating Tribunal data"));

    // The charged member and the witness.
    auto *people = new QGridLayout;
    // The label and button parameters are references to pointers, so each call fills in the form's
    // own members. It has to run before the object names are set and the clicks are connected
    // below.
    const auto personRow = [&](int row, const QString &caption, QLabel *&name, QLabel *&club, QPushButton *&pick,
                               const char *pickName, const QString &tip) {
        people->addWidget(new QLabel(caption, this), row, 0);
        name = new QLabel(this);
        club = new QLabel(this);
        name->setMinimumWidth(220);
        people->addWidget(name, row, 1);
        people->addWidget(club, row, 2);
        pick = new QPushButton(QStringLiteral("..."), this);
        pick->setObjectName(QString::fromLatin1(pickName));
        // Buttons in a Qt dialog are auto-default unless told otherwise, and Enter in an editor
        // could then open the member pick.
        pick->setAutoDefault(false);
        pick->setToolTip(tip);
        people->addWidget(pick, row, 3);
    };
    personRow(0, QStringLiteral("Player:"), lblPlayerName, lblPlayerClub, btnPickPlayer, "btnPickPlayer",
              QStringLiteral("Select the player for the tribunal offence by clicking here"));
    personRow(1, QStringLiteral("Witness:"), lblWitnessName, lblWitnessClub, btnPickWitness, "btnPickWitness",
              QStringLiteral("Select the witness for the tribunal offence by clicking here"));
    lblPlayerName->setObjectName(QStringLiteral("lblPlayerName"));
    lblPlayerClub->setObjectName(QStringLiteral("lblPlayerClub"));
    lblWitnessName->setObjectName(QStringLiteral("lblWitnessName"));
    lblWitnessClub->setObjectName(QStringLiteral("lblWitnessClub"));
    people->setColumnStretch(2, 1);
    root_->addLayout(people);

    // The editors come with the case (its result list holds its own result).
    fieldArea_ = new QWidget(this);
    root_->addWidget(fieldArea_, 1);

    // Created here because showMatchDetails and the subscription use it, but placed only when
    // buildFields adds it to the Offence group, which also gives it a new parent.
    grpMatchDetails = new QGroupBox(QStringLiteral("Details"), this);
    grpMatchDetails->setObjectName(QStringLiteral("grpMatchDetails"));
    auto *details = new QHBoxLayout(grpMatchDetails);
    lblMatchInfo = new QLabel(grpMatchDetails);
    lblMatchInfo->setObjectName(QStringLiteral("lblMatchInfo"));
    details->addWidget(lblMatchInfo, 1);
    details->addWidget(new QLabel(QStringLiteral("Date:"), grpMatchDetails));
    lblMatchDate = new QLabel(grpMatchDetails);
    lblMatchDate->setObjectName(QStringLiteral("lblMatchDate"));
    details->addWidget(lblMatchDate);
    details->addWidget(new QLabel(QStringLiteral("Time:"), grpMatchDetails));
    lblMatchTime = new QLabel(grpMatchDetails);
    lblMatchTime->setObjectName(QStringLiteral("lblMatchTime"));
    details->addWidget(lblMatchTime);
    grpMatchDetails->hide();

    btnPickMatch = addButton("btnPickMatch", QStringLiteral("Select Match..."));
    btnPickMatch->setToolTip(QStringLiteral("Select the match where the tribunal offence occurred"));
    btnNoHearing = addButton("btnNoHearing", QStringLiteral("No Hearing"));
    btnOffences = addButton("btnOffences", QStringLiteral("Offences..."));
    btnOffences->setToolTip(QStringLiteral("Add/Edit Tribunal Offences"));
    btnAddVenue = addButton("btnAddVenue", QStringLiteral("New Venue..."));
    btnAddVenue->setToolTip(QStringLiteral("Add a new tribunal venue"));

    connect(btnPickPlayer, &QPushButton::clicked, this, [this] { PickMember(false); });
    connect(btnPickWitness, &QPushButton::clicked, this, [this] { PickMember(true); });
    connect(btnPickMatch, &QPushButton::clicked, this, &TTribunalForm::PickMatchClick);
    connect(btnNoHearing, &QPushButton::clicked, this, &TTribunalForm::NoHearingClick);
    connect(btnOffences, &QPushButton::clicked, this, &TTribunalForm::OffencesClick);
    connect(btnAddVenue, &QPushButton::clicked, this, &TTribunalForm::AddVenueClick);

    // Reacts to values set in case_ from any source, whether an editor, a pick or OpenForMatch.
    // Setting CHARGE_DATE can therefore also move HEARING_DATE, and the order in which callers set
    // fields matters.
    watch_ = case_.subscribe([this](const db::DataSetChange &c) {
        if (c.kind != db::DataSetChange::FieldChanged)
            return;
        if (c.field == case_.fieldIndex(QStringLiteral("CHARGE_DATE")))
            chargeDateChanged();
        else if (c.field == case_.fieldIndex(QStringLiteral("MATCH_ID")))
            showMatchDetails();
    });
}

// Must run after the case is loaded, because the result list takes in the stored RESULT. Later
// calls return at once: fieldArea_ can hold only one layout, and the existing bindings go on
// working with case_.
void TTribunalForm::buildFields()
{
    if (!fields_.empty())
        return;
    // Tag is read when the lambda is called, not when the editors are built, so the opener may set
    // it after OpenFormWith as long as the window is not yet shown.
    const auto locked = [this](const db::DataSet &) { return Tag == 2 || Tag == 3; };
    ui::FieldDef comp("COMP_ID", "Competition", ui::FieldKind::Lookup,
                      ui::Lookup::fromDataSet(comps_, QStringLiteral("COMP_ID"), QStringLiteral("NAME")));
    comp.readOnlyWhen = locked;
    ui::FieldDef team("TEAM_ID", "Team", ui::FieldKind::Lookup,
                      ui::Lookup::fromDataSet(teams_, QStringLiteral("TEAM_ID"), QStringLiteral("NAME")));
    team.readOnlyWhen = locked;
    ui::FieldDef match("MATCH_ID", "Match No", ui::FieldKind::Number, {}, 0);
    match.readOnlyWhen = locked;
    // The result is stored in the program's own words and shown in the customer's.
    QList<std::pair<QVariant, QString>> results;
    for (const QString &r : TribunalResults())
        results.append({r, r});
    // A stored result that is not among TribunalResults() gets an entry of its own. Without it the
    // box would have no item for the value the case already holds.
    const QString stored = case_.isEmpty() ? QString() : case_.value(QStringLiteral("RESULT")).toString();
    if (!stored.isEmpty() && !TribunalResults().contains(stored))
        results.append({stored, stored});
    ui::FieldDef result("RESULT", "Result", ui::FieldKind::Lookup, ui::Lookup::fromPairs(results));
    // Narrower than the lock above: with Tag 3 the competition, team and match are fixed, but the
    // result can still be entered.
    result.readOnlyWhen = [this](const db::DataSet &) { return Tag == 2; };
    const ui::Lookup types = ui::Lookup::fromPairs(TribunalPenaltyTypes());

    auto *grid = new QGridLayout(fieldArea_);
    grid->setContentsMargins(0, 0, 0, 0);
    // Makes one titled box, binds its fields to case_ and places it in the grid. The bindings are
    // kept in fields_, in the order of the calls, which is also the order in which submitFields
    // goes through them. The returned layout lets the caller add more below the editors, as the
    // Offence group does with the match details.
    const auto group = [&](const QString &title, QList<ui::FieldDef> defs, int row, int col, int colSpan = 1) {
        auto *box = new QGroupBox(title, fieldArea_);
        auto *l = new QVBoxLayout(box);
        fields_.push_back(std::make_unique<ui::FieldBindings>(case_, std::move(defs), box));
        l->addWidget(fields_.back()->panel());
        grid->addWidget(box, row, col, 1, colSpan);
        return l;
    };
    QVBoxLayout *offence = group(QStringLiteral("Offence"),
                                 {comp, team, match, {"CHARGE_DATE", "Charge Date", ui::FieldKind::Date},
                                  {"OFFENCE", "Offence", ui::FieldKind::Lookup,
                                   ui::Lookup::fromDataSet(offences_, QStringLiteral("DISPLAYNAME"),
                                                           QStringLiteral("DISPLAYNAME"))},
                                  {"REPORTER", "Reporter", ui::FieldKind::Text}},
                                 0, 0);
    offence->addWidget(grpMatchDetails);
    group(QStringLiteral("Hearing"),
          {{"HEARING_DATE", "Hearing Date", ui::FieldKind::Date},
           {"HEARINGTIME", "Hearing Time", ui::FieldKind::Time},
           {"VENUE", "Hearing Venue", ui::FieldKind::Lookup,
            ui::Lookup::fromDataSet(venues_, QStringLiteral("GROUND_ID"), QStringLiteral("NAME"))},
           result},
          0, 1);
    group(QStringLiteral("Penalty"),
          {{"PENALTY_MATCHES", "Penalty", ui::FieldKind::Number, {}, 2},
           {"PENALTY_TYPE", "Penalty Type", ui::FieldKind::Lookup, types},
           {"EXPIRY_DATE", "Expiry Date", ui::FieldKind::Date}},
          1, 0);
    group(QStringLiteral("Suspended Penalty"),
          {{"SUSPENDED_PENALTY", "Suspended Penalty", ui::FieldKind::Number, {}, 2},
           {"SUSP_PENALTY_TYPE", "Suspended Penalty Type", ui::FieldKind::Lookup, types},
           {"PENALTY_EXPIRY_DATE", "Suspended Penalty Expiry Date", ui::FieldKind::Date}},
          1, 1);
    group(QStringLiteral("Notes"), {{"NOTES", "Notes", ui::FieldKind::Text}}, 2, 0, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    if (QWidget *notes = editor(QStringLiteral("NOTES")))
        notes->setMaximumHeight(110);

    // activated comes only from a choice by the user, not from a change of index made in code.
    // Reverting the editors or loading a case therefore does not overwrite the stored penalty with
    // the usual one.
    if (auto *box = qobject_cast<QComboBox *>(editor(QStringLiteral("OFFENCE"))))
        connect(box, &QComboBox::activated, this,
                [this, box](int index) { OffenceChosen(box->itemData(index).toString()); });
    if (auto *box = qobject_cast<QComboBox *>(editor(QStringLiteral("COMP_ID"))))
        connect(box, &QComboBox::activated, this, [this, box](int index) {
            RunCommand(QStringLiteral("loading teams"), [this, box, index] {
                ensureEditing();
                // The choice is put into case_ before CompetitionChosen, because loadTeams reads
                // COMP_ID from there and not from the box.
                case_.setValue(QStringLiteral("COMP_ID"), box->itemData(index));
                CompetitionChosen();
            });
        });
}

QWidget *TTribunalForm::editor(const QString &field) const { return ui::EditorOf(fields_, field); }

// Stops at the first group that reports a problem and returns its text; the groups before it are
// by then already in case_. An empty string means that every group was accepted.
QString TTribunalForm::submitFields()
{
    for (const auto &f : fields_)
        if (const QString problem = f->submit(); !problem.isEmpty())
            return problem;
    return {};
}

// Only a row in Browse is switched to edit. A row being inserted stays in Insert, which
// chargeDateChanged relies on to recognise a case that has not been posted, and an empty data set
// is left alone.
void TTribunalForm::ensureEditing()
{
    if (case_.state() == db::DataSetState::Browse && !case_.isEmpty())
        case_.edit();
}

void TTribunalForm::OpenFormWith(int TribunalID, int PlayerID)
{
    tribunalId_ = TribunalID;
    if (case_.isOpen())
        case_.close();
    // The key is a query parameter, so the data set is closed first and the new value takes effect
    // at the open below.
    case_.setParam(QStringLiteral("TribunalID"), TribunalID);
    case_.open();
    if (case_.isEmpty()) {
        isNew_ = true;
        // The row exists only in memory until OK. The key and status are set at once, since no
        // editor offers them.
        case_.append();
        case_.setValue(QStringLiteral("TRIBUNAL_ID"), TribunalID);
        case_.setValue(QStringLiteral("RECSTATUS"), TribunalCurrent);
    } else {
        isNew_ = false;
        case_.edit();
    }
    // The lists come after the row because they take the competition and team from it, and before
    // the editors because the editors look up their texts in them.
    reloadLists();
    buildFields();
    showPlayer();
    showWitness();
    showMatchDetails();
    // PlayerID is not stored here; it only decides whether to ask. EditSendOffCase passes 0, for
    // instance, and the pick then opens only if no case with that key was found.
    if (isNew_ && PlayerID == 0)
        PickMember(false);
}

void TTribunalForm::OpenForMatch(int TribunalID, int PlayerID, int TeamID, int CompID, const QDate &ChargeDate,
                                 const QDate &HearingDate, const QString &Result, int MatchID)
{
    OpenFormWith(TribunalID, PlayerID);
    ensureEditing();
    // Keys of 0 or less are stored as null, so a caller passes 0 for a team, competition or match
    // it does not have.
    const auto idOrNull = [](int id) { return id > 0 ? QVariant(id) : QVariant(); };
    case_.setValue(QStringLiteral("PLAYER_ID"), idOrNull(PlayerID));
    case_.setValue(QStringLiteral("TEAM_ID"), idOrNull(TeamID));
    case_.setValue(QStringLiteral("COMP_ID"), idOrNull(CompID));
    // The charge date must go in before the hearing date. In a new case it triggers
    // chargeDateChanged, which works out a hearing date, and the next line then replaces that with
    // the caller's. With a setting of 14 days and today passed for both, the hearing is first
    // today plus 14 and ends as today. In the other order the caller's date would be lost.
    case_.setValue(QStringLiteral("CHARGE_DATE"), ChargeDate.isValid() ? QVariant(ChargeDate) : QVariant());
    case_.setValue(QStringLiteral("HEARING_DATE"), HearingDate.isValid() ? QVariant(HearingDate) : QVariant());
    case_.setValue(QStringLiteral("MATCH_ID"), idOrNull(MatchID));
    // The caller's text is in the customer's words, while RESULT holds the program's own. An empty
    // Result leaves the value of an existing case as it is.
    if (!Result.isEmpty())
        case_.setValue(QStringLiteral("RESULT"), RevertTerminology(Result));
    // OpenFormWith filled the lists from the row as it was then. The competition and team may have
    // changed since, so the lists are read again before the editors are reverted to case_.
    reloadLists();
    for (const auto &f : fields_)
        f->revert();
    showPlayer();
    showWitness();
    showMatchDetails();
}

// Needs case_ to be on its row. A null competition is passed as 0, because toInt() gives 0 for it.
// The team list keeps the filter state it had, so a refresh does not undo the choice of a
// competition.
void TTribunalForm::reloadLists()
{
    offences_.setParam(QStringLiteral("TribID"), tribunalId_);
    RefreshDataSet(offences_, false);
    comps_.setParam(QStringLiteral("CompID"), case_.value(QStringLiteral("COMP_ID")).toInt());
    RefreshDataSet(comps_, false);
    RefreshDataSet(venues_, false);
    loadTeams(teamsFiltered_);
}

// Filtered, the query gets the competition of the case, such as 12; unfiltered it gets 0. The team
// of the case is passed both ways.
void TTribunalForm::loadTeams(bool filtered)
{
    teams_.close();
    teams_.setParam(QStringLiteral("CompID"), filtered ? case_.value(QStringLiteral("COMP_ID")).toInt() : 0);
    teams_.setParam(QStringLiteral("TeamID"), case_.value(QStringLiteral("TEAM_ID")).toInt());
    teams_.open();
}

// COMP_ID must already be in case_. The filter stays on for later reloads. Only the group that
// holds the team editor is reverted, so the other groups are left as typed.
void TTribunalForm::CompetitionChosen()
{
    teamsFiltered_ = true;
    loadTeams(true);
    if (QWidget *box = editor(QStringLiteral("TEAM_ID")))
        for (const auto &f : fields_)
            if (f->editor(QStringLiteral("TEAM_ID")) == box)
                f->revert();
}

void TTribunalForm::showPlayer()
{
    showMember(QStringLiteral("PLAYER_ID"), lblPlayerName, lblPlayerClub, QStringLiteral("No Player Selected"));
}

void TTribunalForm::showWitness()
{
    showMember(QStringLiteral("WITNESS"), lblWitnessName, lblWitnessClub, QStringLiteral("No Witness Selected"));
}

// Takes the key from case_, so a member who has been chosen but not saved is shown too. The name
// and club are read in a short read-only transaction, apart from the one that saves the case.
void TTribunalForm::showMember(const QString &field, QLabel *name, QLabel *club, const QString &none)
{
    const QVariant id = case_.isEmpty() ? QVariant() : case_.value(field);
    if (empty(id)) {
        name->setText(ApplyTerminology(none));
        club->clear();
        return;
    }
    const TTribunalMemberShown shown =
        db::readOnly(connection_, [&](db::Transaction &tr) { return TribunalMemberShown(tr, id); });
    name->setText(shown.name);
    club->setText(shown.club);
}

void TTribunalForm::showMatchDetails()
{
    const int match = case_.isEmpty() ? 0 : case_.value(QStringLiteral("MATCH_ID")).toInt();
    if (match <= 0) {
        grpMatchDetails->hide();
        return;
    }
    // When the read fails the labels and the box stay as they were. A match that is not found is
    // no failure: the box is shown with blank texts.
    if (!RunCommand(QStringLiteral("reading the match"), [&] {
            matchInfo_.close();
            matchInfo_.setParam(QStringLiteral("Match_ID"), match);
            matchInfo_.open();
        }))
        return;
    lblMatchInfo->setText(matchInfo_.isEmpty() ? QString() : matchInfo_.value(QStringLiteral("MATCHINFO")).toString());
    lblMatchDate->setText(matchInfo_.isEmpty() ? QString()
                                               : matchInfo_.value(QStringLiteral("MATCH_DATE")).toDate().toString(
                                                     QStringLiteral("dd/MM/yyyy")));
    lblMatchTime->setText(matchInfo_.isEmpty()
                              ? QString()
                              : matchInfo_.value(QStringLiteral("MATCH_TIME")).toTime().toString(QStringLiteral("HH:mm")));
    grpMatchDetails->show();
}

// While a new row is still in Insert, each change to a charge date that is not empty sets the
// hearing date again, over one already entered. A charge on 3 March with a setting of 14 gives 17
// March. Once the row has been posted its state is no longer Insert, and the dates are independent
// even though isNew_ stays true.
void TTribunalForm::chargeDateChanged()
{
    // A new case is heard TribunalAfter days after the charge; an existing
    // case keeps its hearing date.
    if (!isNew_ || case_.state() != db::DataSetState::Insert)
        return;
    const QVariant charge = case_.value(QStringLiteral("CHARGE_DATE"));
    if (empty(charge))
        return;
    try {
        const int days = NextTableID(QStringLiteral("TribunalAfter"), false).toInt();
        case_.setValue(QStringLiteral("HEARING_DATE"), charge.toDate().addDays(days));
    } catch (const std::exception &) {
        // The default is a convenience: without the setting the date stays as it is.
    }
}

void TTribunalForm::PickMember(bool witness)
{
    RunCommand(QString(), [this, witness] {
        QString title = witness ? QStringLiteral("Please select witness for this offence")
                                : QStringLiteral("Please select player for this offence");
        const QVariantList row = PickManyFromSQLList(
            TribunalMemberPickSql(), QStringLiteral("2"),
            QStringLiteral("Member ID\nSurname\nFirst Name\nDate of Birth\nClub Name\nSuspended until date"), title,
            false, {}, false);
        // An empty row means nothing was picked; the key is then 0 and the case is left unchanged.
        const int key = row.isEmpty() ? 0 : row.first().toInt();
        if (key <= 0)
            return;
        // Typed values go into case_ before the pick is stored, and a problem in them stops the
        // handler before the member is changed.
        if (const QString problem = submitFields(); !problem.isEmpty())
            throw EPYCException(problem);
        ensureEditing();
        case_.setValue(witness ? QStringLiteral("WITNESS") : QStringLiteral("PLAYER_ID"), key);
        QLabel *name = witness ? lblWitnessName : lblPlayerName;
        QLabel *club = witness ? lblWitnessClub : lblPlayerClub;
        // The indexes follow the column headings above: 1 is the surname, 2 the first name and 4
        // the club. The labels are filled from the picked row, so no second lookup is needed.
        name->setText(row.value(2).toString() + QLatin1Char(' ') + row.value(1).toString());
        club->setText(row.value(4).toString());
    });
}

void TTribunalForm::PickMatchClick()
{
    RunCommand(QStringLiteral("reading the matches"), [this] {
        // The competition and team are checked in case_, so what stands in the editors has to be
        // moved there first.
        if (const QString problem = submitFields(); !problem.isEmpty())
            throw EPYCException(problem);
        const QVariant comp = case_.value(QStringLiteral("COMP_ID"));
        const QVariant team = case_.value(QStringLiteral("TEAM_ID"));
        if (empty(comp) || empty(team))
            throw EPYCException(QStringLiteral("Please select a competition and team before choosing the match."));
        QString title = QStringLiteral("Select the match where the tribunal offence occurred");
        const QVariant key = PickFromSQLList(TribunalMatchPickSql(), QStringLiteral("3"),
                                             QStringLiteral("Match ID\nRound\nDate\nTeam 1\nTeam 2"), title,
                                             {comp.toInt(), team.toInt(), team.toInt()});
        if (key.toInt() <= 0)
            return;
        ensureEditing();
        case_.setValue(QStringLiteral("MATCH_ID"), key.toInt());
        const QVariant date =
            db::readOnly(connection_, [&](db::Transaction &tr) { return TribunalMatchDate(tr, key.toInt()); });
        // The match date becomes the charge date, which in a new case also moves the hearing date
        // through the subscription. A null date clears the charge date and leaves the hearing date
        // alone, since chargeDateChanged returns on an empty value.
        case_.setValue(QStringLiteral("CHARGE_DATE"), date);
        showMatchDetails();
    });
}

void TTribunalForm::NoHearingClick()
{
    if (!ui::dialogs().confirm(ApplyTerminology(QStringLiteral("This will clear the Hearing information, proceed?"))))
        return;
    RunCommand(QString(), [this] {
        // Submitting has to come before the clearing. Afterwards it would write the date, time and
        // venue still standing in the editors back into the case. RESULT is in the same group but
        // is kept.
        if (const QString problem = submitFields(); !problem.isEmpty())
            throw EPYCException(problem);
        ensureEditing();
        for (const char *f : {"HEARING_DATE", "HEARINGTIME", "VENUE"})
            case_.setValue(QString::fromLatin1(f), QVariant());
    });
}

void TTribunalForm::OffencesClick()
{
    RunCommand(QStringLiteral("loading offences"), [this] {
        CheckWrite(NoArea, wkAdd);
        if (const QString problem = submitFields(); !problem.isEmpty())
            throw EPYCException(problem);
        // Typed values are in case_ by now, so the reverts after the codes window bring them back
        // together with the refreshed list. Without the submit above they would be lost.
        ShowCodesWindow(connection_, TribunalOffenceCodeType, false, false);
        RefreshDataSet(offences_, false);
        for (const auto &f : fields_)
            f->revert();
    });
}

void TTribunalForm::AddVenueClick()
{
    RunCommand(QStringLiteral("loading tribunal venues"), [this] {
        CheckWrite(NoArea, wkAdd);
        if (const QString problem = submitFields(); !problem.isEmpty())
            throw EPYCException(problem);
        const int ground = NextTableID(QStringLiteral("Grounds"), true).toInt();
        {
            TGroundsForm venue(connection_, this);
            venue.OpenFormWith(ground, GetTribunalVenueCodeID(connection_), 0);
            venue.exec();
        }
        RefreshDataSet(venues_, false);
        for (const auto &f : fields_)
            f->revert();
    });
}

// The case stores the offence's display text, not its code. The usual penalty replaces the one in
// the case: a FIELDSIZE of 2 gives PENALTY_MATCHES 2. An offence missing from the list keeps the
// penalty as it is, and one without a usual type keeps the penalty type.
void TTribunalForm::OffenceChosen(const QString &offence)
{
    RunCommand(QString(), [this, offence] {
        if (offence.isEmpty())
            return;
        ensureEditing();
        case_.setValue(QStringLiteral("OFFENCE"), offence);
        if (!offences_.locate(QStringLiteral("DISPLAYNAME"), offence, int(db::LocateOption::CaseInsensitive)))
            return;
        case_.setValue(QStringLiteral("PENALTY_MATCHES"), offences_.value(QStringLiteral("FIELDSIZE")));
        if (const auto type = OffencePenaltyType(offences_.value(QStringLiteral("CNVCODE")).toString()))
            case_.setValue(QStringLiteral("PENALTY_TYPE"), *type);
    });
}

void TTribunalForm::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the reverts below from discarding what has been typed.
    if (!event->spontaneous()) {
        const bool locked = Tag == 2 || Tag == 3;
        // The charged member of a case that exists, or that a match reported, stays.
        btnPickPlayer->setVisible(isNew_ && Tag == 0);
        btnPickMatch->setEnabled(!locked);
        for (const auto &f : fields_)
            f->revert();
        // With a locked case the competition is read-only, so the focus starts at the first editor
        // after the locked ones.
        QWidget *focus = editor(locked ? QStringLiteral("CHARGE_DATE") : QStringLiteral("COMP_ID"));
        if (focus)
            focus->setFocus();
    }
    RecordDialog::showEvent(event);
}

// A returned text refuses the save and an empty one lets it go on. The refusals are checked before
// the questions, so the user is not asked to confirm a case that cannot be saved anyway.
QString TTribunalForm::validate()
{
    if (const QString problem = submitFields(); !problem.isEmpty())
        return problem;
    ensureEditing();
    TTribunalCaseValues v;
    v.playerId = case_.value(QStringLiteral("PLAYER_ID"));
    v.offence = case_.value(QStringLiteral("OFFENCE"));
    v.matchId = case_.value(QStringLiteral("MATCH_ID"));
    v.penalty = case_.value(QStringLiteral("PENALTY_MATCHES"));
    v.penaltyType = case_.value(QStringLiteral("PENALTY_TYPE"));
    v.expiryDate = case_.value(QStringLiteral("EXPIRY_DATE"));
    // The result and the send-off text go through the same terminology, so that
    // TribunalCaseRefusal compares them in the same words.
    v.result = ApplyTerminology(case_.value(QStringLiteral("RESULT")).toString());
    v.sendOffShown = ApplyTerminology(QStringLiteral("SEND OFF"));
    v.sendOffRefusal =
        ApplyTerminology(QStringLiteral("You must enter the offence for which the player received the send off"));
    if (const QString refusal = TribunalCaseRefusal(v); !refusal.isEmpty())
        return refusal;
    for (const QString &question : TribunalCaseQuestions(v))
        if (ui::dialogs().ask(ApplyTerminology(question), ui::Button::Yes | ui::Button::No, ui::Icon::Warning)
            != ui::Button::Yes)
            throw Shown();
    return {};
}

// Created at the first save and used again by later attempts in the same window, so store and
// rollBackSave work on the same savepoint.
db::Savepoint &TTribunalForm::caseSave()
{
    if (!caseSave_)
        caseSave_ = std::make_unique<db::Savepoint>(case_.transaction(), QStringLiteral("TRIBUNAL_CASE"));
    return *caseSave_;
}

// The order matters. The savepoint is set before anything is written, the row is posted to the
// cache and then applied, and only then is the suspension worked out, so that it can take in this
// case's new expiry. Both writes end together in the commit or, in a shared transaction, wait for
// the opener's.
void TTribunalForm::store()
{
    db::Transaction &tr = case_.transaction();
    tr.ensureStarted();
    if (shared_) {
        // The opener's transaction holds its own work: only this save goes back on failure.
        caseSave().set();
    }
    if (ui::HasPendingEdits(case_))
        case_.post();
    case_.applyUpdates();
    UpdateMemberSuspension(tr, case_.value(QStringLiteral("PLAYER_ID")).toInt());
    if (shared_)
        caseSave().release();
    else
        tr.commit();
}

void TTribunalForm::rollBackSave(bool)
{
    // An exception in here is dropped, so it cannot take the place of the failure that made the
    // rollback necessary.
    try {
        db::Transaction &tr = case_.transaction();
        if (shared_) {
            if (tr.isActive())
                caseSave().undo();
        } else if (tr.isActive()) {
            tr.rollback();
        }
    } catch (const std::exception &) {
    }
}

void TTribunalForm::saveFailed()
{
    // The case stays as typed (its change is still to be written), open for correction.
    try {
        // A failure after post() finds the row in Browse, where it could not be changed. A failure
        // before it finds the row still in edit or insert, and this does nothing.
        ensureEditing();
    } catch (const std::exception &) {
    }
}

void TTribunalForm::reject()
{
    try {
        // The open edit is cancelled first, then a change that an earlier failed save had already
        // posted to the cache. The transaction is rolled back only if it is the form's own.
        if (ui::HasPendingEdits(case_))
            case_.cancel();
        if (case_.hasPendingUpdates())
            case_.cancelUpdates();
        if (!shared_ && case_.transaction().isActive())
            case_.transaction().rollback();
    } catch (const std::exception &) {
    }
    // In shared mode the opener's transaction must stay as it is, so the window closes through
    // Form and passes over RecordDialog's own handling.
    if (shared_) {
        Form::reject();
        return;
    }
    RecordDialog::reject();
}

void AddTribunalAppearance(db::Connection &conn, int playerId)
{
    const int id = NextTableID(QStringLiteral("Tribunal"), true).toInt();
    const QDate today = QDate::currentDate();
    TTribunalForm form(conn, QApplication::activeWindow());
    // Tag stays 0, so nothing is locked. Team, competition and match are 0 and become null, and
    // the hearing date passed here replaces the one worked out from the charge date.
    form.OpenForMatch(id, playerId, 0, 0, today, today, QString(), 0);
    form.exec();
}

void OpenMatchTribunalCase(db::Connection &conn, int tribunalId, int playerId, int teamId, int compId,
                           const QDate &chargeDate, const QDate &hearingDate, const QString &result, int matchId,
                           bool reportedOffence)
{
    TTribunalForm form(conn, QApplication::activeWindow());
    // Set before the case is opened, and in force when the window is shown. If the case already
    // exists, the values passed below replace its own in case_, but reach the database only on OK.
    form.Tag = reportedOffence ? 3 : 2;
    form.OpenForMatch(tribunalId, playerId, teamId, compId, chargeDate, hearingDate, result, matchId);
    form.exec();
}

void EditSendOffCase(db::Connection &conn, int tribunalId)
{
    TTribunalForm form(conn, QApplication::activeWindow());
    form.Tag = 2;
    form.OpenFormWith(tribunalId, 0);
    form.exec();
}

bool EditReportedOffence(db::Transaction &tr, int tribunalId)
{
    TTribunalForm form(tr, QApplication::activeWindow());
    form.Tag = 3;
    form.OpenFormWith(tribunalId, 0);
    // True means the case and the suspension date have been written into tr, not that they are
    // committed; that is left to the caller.
    return form.exec() == QDialog::Accepted;
}

} // namespace pennant::organisation
