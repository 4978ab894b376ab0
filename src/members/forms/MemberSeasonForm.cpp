/*
 * Edits one member season row through bound editors, inside a transaction that the caller owns.
 * The constructor opens the data sets before it binds editors to them; OpenMemberSeason then loads
 * the real row and puts it into edit state, and the editors' values reach that row through submit.
 * OK posts the row and Cancel drops the edit, but neither commits, so the caller decides whether a
 * posted row lasts. The two buttons beside the lists open other windows and read the list again
 * afterwards without losing the choices made.
 */
#include "members/forms/MemberSeasonForm.h"
#include "core/MainCommand.h"
#include "members/MemberOuterWindows.h"

#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Rights.h"
#include "members/MemberSeasons.h"
#include "members/MembershipPackage.h"
#include "core/MaindataModule.h"
#include "members/forms/EditMemberTypeForm.h"
#include "members/forms/MemberForm.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/dialogs/Dialogs.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace pennant {

// The season row and the clubs are read in the caller's transaction, so they see its uncommitted
// changes. The age group and package lists get read-only transactions of their own on the same
// connection, as they only supply choices.
TMemberSeasonForm::TMemberSeasonForm(db::Transaction &tr, QWidget *parent)
    : Form(parent),
      tr_(tr),
      FIBMemberSeasonQuery(tr),
      FIBClubsQuery(tr),
      FIBAgeGroupQuery(*tr.connection(), db::TransactionOptions::readOnlyCommitted()),
      FIBPackageQuery(*tr.connection(), db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("MemberSeasonForm"));
    setWindowTitle(QStringLiteral("Editing Member Seasons"));
    FIBMemberSeasonQuery.setName(QStringLiteral("FIBMemberSeasonQuery"));
    FIBMemberSeasonQuery.setSelectSql(MemberSeasonRowSql());
    FIBMemberSeasonQuery.setUpdateTable(QStringLiteral("MEMBERSEASONS"), {QStringLiteral("MEMBERSEASON_ID")});
    // The -1 here and for the clubs below only fills the parameter so that the data sets can open;
    // OpenMemberSeason sets the real ids.
    FIBMemberSeasonQuery.setParam(QStringLiteral("MID"), -1);
    FIBMemberSeasonQuery.setParam(QStringLiteral("Name"), QString());
    registerDataSet(QStringLiteral("FIBMemberSeasonQuery"), FIBMemberSeasonQuery);
    FIBClubsQuery.setSelectSql(SeasonClubChoicesSql());
    FIBClubsQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    FIBClubsQuery.setParam(QStringLiteral("PID"), -1);
    FIBAgeGroupQuery.setSelectSql(AgeGroupChoicesSql());
    FIBPackageQuery.setSelectSql(PackageChoicesSql());
    for (db::DataSet *ds : {&FIBMemberSeasonQuery, &FIBClubsQuery, &FIBAgeGroupQuery, &FIBPackageQuery}) {
        RunCommand(QStringLiteral("opening the member season"), [&] {
            ds->open();
        });
    }

    auto *main = new QVBoxLayout(this);
    auto *names = new QGridLayout;
    memberName_ = new QLabel(this);
    memberName_->setObjectName(QStringLiteral("lblMemberName"));
    season_ = new QLabel(this);
    season_->setObjectName(QStringLiteral("lblSeason"));
    club_ = new QLabel(this);
    club_->setObjectName(QStringLiteral("lblClub"));
    names->addWidget(new QLabel(QStringLiteral("Member Name:"), this), 0, 0);
    names->addWidget(memberName_, 0, 1);
    names->addWidget(new QLabel(QStringLiteral("Season:"), this), 1, 0);
    names->addWidget(season_, 1, 1);
    names->addWidget(new QLabel(QStringLiteral("Club:"), this), 2, 0);
    names->addWidget(club_, 2, 1);
    main->addLayout(names);

    using ui::FieldKind;
    using ui::ReadOnlyRule;
    // Each lookup pairs the key stored in the season row with the name shown for it. The key can
    // be named differently in the list: MEMBER_PACKAGE_ID holds a MEMBERTYPEID.
    bindings_ = std::make_unique<ui::FieldBindings>(
        FIBMemberSeasonQuery,
        QList<ui::FieldDef>{
            {"CLUB_ID", "Club:", FieldKind::Lookup,
             ui::Lookup::fromDataSet(FIBClubsQuery, QStringLiteral("CLUB_ID"), QStringLiteral("NAME"))},
            {"PLAYER", "Player", FieldKind::Check},
            {"COACH", "Coach", FieldKind::Check},
            {"UMPIRE", "Match Official", FieldKind::Check},
            {"OTHER1", "Other1", FieldKind::Check},
            {"OTHER2", "Other2", FieldKind::Check},
            {"PLAYERFINANCIAL", "Player Financial", FieldKind::Check},
            {"COACHFINANCIAL", "Coach Financial", FieldKind::Check},
            {"UMPIREFINANCIAL", "Match Official Financial", FieldKind::Check},
            {"OTHER1FINANCIAL", "Other1 Financial", FieldKind::Check},
            {"OTHER2FINANCIAL", "Other2 Financial", FieldKind::Check},
            {"DATEINPLAYER", "Date in Player:", FieldKind::Date, {}, -1, ReadOnlyRule::ReadOnly},
            {"DATEINCOACH", "Date in Coach:", FieldKind::Date, {}, -1, ReadOnlyRule::ReadOnly},
            {"DATEINUMPIRE", "Date in Match\nOfficial:", FieldKind::Date, {}, -1, ReadOnlyRule::ReadOnly},
            {"AGE_GROUP_ID", "Age Group:", FieldKind::Lookup,
             ui::Lookup::fromDataSet(FIBAgeGroupQuery, QStringLiteral("AGEGROUP_ID"), QStringLiteral("NAME"))},
            {"MEMBER_PACKAGE_ID", "Member Package:", FieldKind::Lookup,
             ui::Lookup::fromDataSet(FIBPackageQuery, QStringLiteral("MEMBERTYPEID"), QStringLiteral("DESCRIPTION"))}},
        this);
    main->addWidget(bindings_->panel());

    // Each list's quick-edit button stands beside its list.
    const auto quickButton = [this](const char *name, const QString &hint, const QString &field) {
        auto *b = new QPushButton(QStringLiteral("..."), this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        b->setAutoDefault(false);
        bindings_->addBeside(field, b);
        return b;
    };
    auto *ageGroups = quickButton("btnEditAgeGroups", QStringLiteral("Edit/Add Age Groups"), QStringLiteral("AGE_GROUP_ID"));
    auto *packages =
        quickButton("btnEditPackages", QStringLiteral("Edit/Add Member Packages"), QStringLiteral("MEMBER_PACKAGE_ID"));
    // After the window the list is read again and shown with the choices made so far.
    auto quickEdit = [this](const std::function<void()> &open, db::DataSet &list) {
        // Puts the editors' values into the row first, because the revert at the end fills the
        // editors from the row again; without this step, choices not yet submitted would be lost.
        bindings_->submit();
        open();
        RunCommand(QStringLiteral("reading the list"), [&] {
            list.refresh();
        });
        bindings_->revert();
    };
    // The slot keeps its own copy of quickEdit, which is a local of the constructor and is gone by
    // the time of a click. The list is passed by reference and is a member of the form.
    connect(ageGroups, &QPushButton::clicked, this, [this, quickEdit] {
        quickEdit([] { MemberWindows().runMainCommand(MainCommand::AgeGroupsOnline1Click); }, FIBAgeGroupQuery);
    });
    connect(packages, &QPushButton::clicked, this, [this, quickEdit] {
        quickEdit(
            [this] {
                OpenAsMainCommand(MainCommand::MemberTypes1Click,
                                  [this] { OpenMembershipPackages(MaindataModule().MainFIBDatabase, this); });
            },
            FIBPackageQuery);
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    for (QPushButton *b : {ok_, cancel_, help}) {
        // Keeps Enter in an editor from pressing one of these buttons, which a dialog otherwise
        // does with its auto-default buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
}

// The bindings go first, so that no editor is still tied to the row when its edit is cancelled.
// This also covers a dialog closed without OK or Cancel. Errors are swallowed because an exception
// leaving a destructor would end the program.
TMemberSeasonForm::~TMemberSeasonForm()
{
    bindings_.reset();
    try {
        if (FIBMemberSeasonQuery.state() == db::DataSetState::Edit)
            FIBMemberSeasonQuery.cancel();
    } catch (...) {
    }
}

QWidget *TMemberSeasonForm::editor(const QString &field) const { return bindings_->editor(field); }

// Reads the lists before the row, so that the lookups have their choices when the row arrives. On
// success the row is left in edit state, which OK and Cancel both test for. When no row has this
// id, the labels and editors are left as they were.
void TMemberSeasonForm::OpenMemberSeason(bool showClubChoice, const QString &memberName, qint64 memberSeasonId)
{
    showClubChoice_ = showClubChoice;
    bool empty = false;
    RunCommand(QStringLiteral("opening the member season"), [&] {
        FIBAgeGroupQuery.refresh();
        FIBPackageQuery.refresh();
        // The club choices depend on the member, whom the caller does not pass, so the member's id
        // is taken from the season row.
        const int playerId = SeasonRowMemberID(tr_, memberSeasonId);
        // Closed and opened again so that the new parameter takes effect; the season row below is
        // handled the same way.
        FIBClubsQuery.close();
        FIBClubsQuery.setParam(QStringLiteral("PID"), playerId);
        FIBClubsQuery.open();
        FIBMemberSeasonQuery.close();
        FIBMemberSeasonQuery.setParam(QStringLiteral("MID"), memberSeasonId);
        FIBMemberSeasonQuery.setParam(QStringLiteral("Name"), memberName);
        FIBMemberSeasonQuery.open();
        if (FIBMemberSeasonQuery.isEmpty()) {
            // The return leaves only the lambda, so the flag tells the method to stop as well.
            empty = true;
            return;
        }
        // A row of the current season without an age group takes the one of the birth date.
        if (FIBMemberSeasonQuery.value(QStringLiteral("SEASON_ID")).toInt() == Globals().Idctrl.CurrentSeasonID
            && FIBMemberSeasonQuery.isNull(QStringLiteral("AGE_GROUP_ID"))) {
            // Zero or less means that no age group was found, and the field then stays empty. A
            // group that is found is only set in the edited row: it is written by OK and dropped
            // by Cancel.
            if (const int group = AgeGroupForBirthDate(tr_, MemberBirthDate(tr_, playerId)); group > 0) {
                FIBMemberSeasonQuery.edit();
                FIBMemberSeasonQuery.setValue(QStringLiteral("AGE_GROUP_ID"), group);
            }
        }
        // The age group step may already have started the edit, so it is started here only if it
        // has not.
        if (FIBMemberSeasonQuery.state() != db::DataSetState::Edit)
            FIBMemberSeasonQuery.edit();
    });
    if (empty)
        return;
    memberName_->setText(FIBMemberSeasonQuery.value(QStringLiteral("MEMBERNAME")).toString());
    season_->setText(FIBMemberSeasonQuery.value(QStringLiteral("SEASONNAME")).toString());
    club_->setText(FIBMemberSeasonQuery.value(QStringLiteral("CLUBNAME")).toString());
    // The club appears either as plain text or as a list to choose from, never both; the list's
    // caption is shown or hidden with it.
    club_->setVisible(!showClubChoice);
    if (QWidget *e = bindings_->editor(QStringLiteral("CLUB_ID")))
        e->setVisible(showClubChoice);
    if (QLabel *l = bindings_->label(QStringLiteral("CLUB_ID")))
        l->setVisible(showClubChoice);
    applyOtherRoles();
}

// Fits the check boxes of the two custom roles to the settings. Index 0 stands for OTHER1 and
// OTHER1FINANCIAL, index 1 for OTHER2 and OTHER2FINANCIAL. A role in use with the name "Trainer"
// gets the captions "Trainer" and "Trainer financial"; the boxes of an unused role are hidden and
// keep their old captions.
void TMemberSeasonForm::applyOtherRoles()
{
    OtherRoleSettings settings;
    RunCommand(QStringLiteral("reading the custom role settings"), [&] {
        settings = ReadOtherRoleSettings(tr_);
    });
    for (int n = 0; n < 2; ++n) {
        const bool use = settings.Use[n];
        const QString &name = settings.Name[n];
        const QString role = QStringLiteral("OTHER%1").arg(n + 1);
        auto *box = qobject_cast<QCheckBox *>(editor(role));
        auto *financial = qobject_cast<QCheckBox *>(editor(role + QStringLiteral("FINANCIAL")));
        for (QCheckBox *b : {box, financial})
            if (b)
                b->setVisible(use);
        if (use && box && financial) {
            box->setText(name);
            financial->setText(name + QStringLiteral(" financial"));
        }
    }
}

// Hides the club list again on each showing. As showClubChoice_ starts as false, this also holds
// for a form shown before OpenMemberSeason was called.
void TMemberSeasonForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    if (!showClubChoice_)
        if (QWidget *e = bindings_->editor(QStringLiteral("CLUB_ID")))
            e->setVisible(false);
}

// Checks the right to edit, then submits the editors, then posts. Each step that fails returns
// before done, so the dialog stays open with the user's input.
void TMemberSeasonForm::OKBtnClick()
{
    if (FIBMemberSeasonQuery.state() == db::DataSetState::Edit && !AllowedWrite(NoArea, wkEdit))
        return;
    // An empty text means that the values were accepted; otherwise the text says what is wrong and
    // nothing is posted.
    if (const QString problem = bindings_->submit(); !problem.isEmpty()) {
        ui::dialogs().message(problem, ui::Icon::Warning);
        return;
    }
    if (!RunCommand(QStringLiteral("updating season data"), [&] {
            if (FIBMemberSeasonQuery.state() == db::DataSetState::Edit)
                FIBMemberSeasonQuery.post();
        }))
        return;
    // 1 equals QDialog::Accepted. Cancel ends with 2, which is neither Accepted nor Rejected (0),
    // so a caller should compare with 1 and not just test for non-zero.
    done(1);
}

void TMemberSeasonForm::CancelBtnClick()
{
    // Drops the values submitted so far, along with an age group filled in on opening. A database
    // error here is ignored so that the dialog can still close.
    try {
        if (FIBMemberSeasonQuery.state() == db::DataSetState::Edit)
            FIBMemberSeasonQuery.cancel();
    } catch (const db::DbError &) {
    }
    done(2);
}

} // namespace pennant
