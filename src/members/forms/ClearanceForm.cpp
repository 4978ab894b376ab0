/*
 * Runs the dialog for one clearance row, from choosing the member to saving it and sending it by
 * email or fax. Prepare loads or creates the row, builds the pages once and fills the lists; from
 * then on the controls, the change subscription and the member chooser all work on the same
 * clearance_ data set. In a save, beforePost sets proceed_ for store, and store sets
 * membersChanged_ for afterSave, so they have to run in that order. ProcessClick saves first,
 * reopens the stored row and then sends the message, which relies on savedId_ being up to date.
 */
#include "members/forms/ClearanceForm.h"

#include "core/ErrorBox.h"
#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/MaindataModule.h"
#include "core/ShellHelpers.h"
#include "core/SharedLookups.h"
#include "core/SqlHelpers.h"
#include "core/Terminology.h"
#include "core/Rights.h"
#include "mail/forms/MessageEditorForm.h"
#include "members/Clearances.h"
#include "members/MemberServices.h"
#include "members/forms/EditPlayerForm.h"
#include "members/forms/SelectMethodForm.h"
#include "reports/KBYCrpe.h"
#include "reports/PrepareReport.h"
#include "reports/ReportSupport.h"
#include "platform/ui/PageTabs.h"

#include <platform/db/DbError.h>
#include <platform/sys/MessageText.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataGrid.h>
#include <platform/ui/FilterHeader.h>
#include <platform/ui/GridFilterRow.h>
#include <platform/ui/FieldBindings.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace pennant::members {

using ui::FieldDef;
using ui::FieldKind;
using ui::Lookup;
using ui::ReadOnlyRule;

namespace {

// The false argument sets this read apart from the call in sendAsEmail, which passes true to get
// the number for a new message.
QString idctrlValue(const char *column)
{
    return NextTableID(QString::fromLatin1(column), false).toString();
}

} // namespace

// Shows the fax report for one clearance. The report picks its row by ID and not from the dialog's
// data set, which is why ProcessClick saves before it calls this.
void PrintClearanceFax(int clearanceId, const QString &faxText)
{
    const QString folder = QDir::fromNativeSeparators(ReportFolder(false, Globals().InterfaceLanguage));
    // The folder may come with or without a closing slash; "C:/Reports" and "C:/Reports/" both
    // give "C:/Reports/" in front of the file name.
    const QString file = (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'))
                         + idctrlValue("ClearanceReport");
    // With an empty report name the path would be just the folder. isFile turns down a folder as
    // well as a missing path, so the engine is given an existing file or is not started.
    if (idctrlValue("ClearanceReport").isEmpty() || !QFileInfo(file).isFile()) {
        ui::dialogs().message(ApplyTerminology(QStringLiteral("The Clearance Fax report is missing from your computer,"))
                                  + QLatin1Char('\n')
                                  + ApplyTerminology(QStringLiteral("please contact Kestrelby support for assistance.")),
                              ui::Icon::Error);
        return;
    }
    TKBYCrpe &engine = ReportEngine();
    PrepareReport(engine, file, ApplyTerminology(QStringLiteral("Clearance Fax")), 0, false);
    engine.Report()->setRecordSelectionFormula(QStringLiteral("{Clearanc.ID}=%1").arg(clearanceId));
    // The formula is optional: a report without Fax_Number is still shown, just without the fax
    // text.
    if (auto *formula = engine.Formulas.FindByName(QStringLiteral("Fax_Number")))
        formula->SetFormulaText(faxText);
    engine.Show();
}

// The three references carry the defaults in and the choices out. Chosen fills them only after the
// dialog was accepted, so on false the caller should not act on them as a choice.
bool ChooseClearanceMethod(QString &method, QString &addresses, QString &fax, const QString &recipient)
{
    TSelectMethodForm form;
    // "E" selects entry 0; any other value, an empty one included, selects entry 1.
    form.SetUp(method == QLatin1String("E") ? 0 : 1, addresses, fax, recipient);
    if (form.exec() != QDialog::Accepted)
        return false;
    form.Chosen(method, addresses, fax);
    return true;
}

// ---------------------------------------------------------------- TClearanceForm

TClearanceForm::TClearanceForm(db::Connection &conn, int kind, QWidget *parent)
    : RecordDialog(parent), conn_(conn), kind_(kind), clearance_(conn),
      members_(conn, db::TransactionOptions::readOnlyCommitted()), log_(conn, db::TransactionOptions::readOnlyCommitted()),
      reasons_(conn, db::TransactionOptions::readOnlyCommitted()),
      refusals_(conn, db::TransactionOptions::readOnlyCommitted()),
      countries_(conn, db::TransactionOptions::readOnlyCommitted())
{
    setSavePhrase(QStringLiteral("updating clearance data"));
    // The returned dialog result matters to sendAsEmail: 1 and 6 each lead to a log entry, other
    // values to none. A replacement for this function has to keep those codes.
    WriteClearanceMessage = [this](const ClearanceMessage &m) {
        mail::TMessageEditorForm form(this);
        form.OpenFormWith(m.MessageID, m.To, m.Cc, QString(), m.Subject, m.Body, QString(), true, m.Sender,
                          QStringLiteral("MailBox"));
        return form.exec();
    };
    MemberListsChanged = RefreshOpenMemberLists;
    clearance_.setName(QStringLiteral("FIBClearanceQuery"));
    clearance_.setSelectSql(ClearanceRecordSelect());
    clearance_.setUpdateTable(QStringLiteral("CLEARANC"), {QStringLiteral("ID")});
    members_.setName(QStringLiteral("FIBPlayrawQuery"));
    members_.setUpdateMode(db::UpdateMode::ReadOnly);
    log_.setName(QStringLiteral("FIBLogQuery"));
    log_.setSelectSql(ClearanceLogSelect());
    log_.setUpdateMode(db::UpdateMode::ReadOnly);
    const TGlobalState &g = Globals();
    // The numbers -26 and -27 appear again in editReasons, which edits the same two code lists.
    // Change them together, or the button would edit a list other than the one shown.
    reasons_.setSelectSql(BuildCodeLookupSQL(-26, false, g.InterfaceLanguage));
    refusals_.setSelectSql(BuildCodeLookupSQL(-27, false, g.InterfaceLanguage));
    countries_.setSelectSql(LookupSelectText(QStringLiteral("FIBCountryQuery"), g.InterfaceLanguage, {}));
    for (db::DataSet *ds : {&reasons_, &refusals_, &countries_})
        ds->setUpdateMode(db::UpdateMode::ReadOnly);
    // These three are open before Prepare builds the lookups that draw on them. The member list
    // and the log wait until Prepare has a clearance to load them for.
    reasons_.open();
    refusals_.open();
    countries_.open();
    registerDataSet(QStringLiteral("FIBClearanceQuery"), clearance_);
    registerDataSet(QStringLiteral("FIBPlayrawQuery"), members_);
    registerDataSet(QStringLiteral("FIBLogQuery"), log_);
}

TClearanceForm::~TClearanceForm() = default;

// Asks the bindings in the order they joined bindings_ and returns the first editor for the field.
// The result is null for a field without a control and before Prepare has built the pages, so
// callers have to test it.
QWidget *TClearanceForm::fieldEditor(const QString &field) const
{
    for (ui::FieldBindings *b : bindings_)
        if (QWidget *w = b->editor(field))
            return w;
    return nullptr;
}

// Whether id means an existing clearance or a new one is decided by openClearance, from whether a
// row comes back. The controls are built on the first call alone; the steps after that block
// depend on the row and run on each call.
void TClearanceForm::Prepare(int id, int playerId)
{
    openClearance(id);
    // The page layout needs the controls: built once, on the first row.
    if (!Pages) {
        QVBoxLayout *content = buildRecord(clearance_);
        btnProcess = addButton("btnProcess", QStringLiteral("Process"));
        connect(btnProcess, &QPushButton::clicked, this, &TClearanceForm::ProcessClick);
        Pages = new QTabWidget(this);
        Pages->setObjectName(QStringLiteral("Pages"));
        ui::setPagesAtLeft(Pages);
        content->addWidget(Pages);

        // "Personal": the chooser and the member's details.
        auto *personal = new QWidget;
        auto *pl = new QVBoxLayout(personal);
        auto *chooser = new QWidget;
        chooser->setObjectName(QStringLiteral("pnlChooser"));
        auto *cl = new QVBoxLayout(chooser);
        cl->setContentsMargins(0, 0, 0, 0);
        // On the first Prepare this runs before MemberGrid, MemberFilters and PlayerLabel are
        // created, so an implementation must not use them yet.
        buildChooserExtras(cl);
        MemberGrid = new ui::DataGrid(members_,
                                      {{"FULLNAME", "Member Name"},
                                       {"CLUBNAME", "Club Name"},
                                       {"DATE_OF_BIRTH", "Date of Birth", FieldKind::Date},
                                       {"LAST_RECD_GAME", "Last Game", FieldKind::Date},
                                       {"SEX", "Sex"},
                                       {"STATUS", "Status"}},
                                      chooser);
        MemberGrid->setObjectName(QStringLiteral("cxPlayerGrid"));
        MemberGrid->setMinimumHeight(150);
        MemberFilters = new ui::GridFilterRow(MemberGrid);
        MemberFilters->header()->setEnterActsOnRow(true); // Enter picks the member here
        cl->addWidget(MemberGrid, 1);
        PlayerLabel = new QLabel(chooser);
        PlayerLabel->setObjectName(QStringLiteral("PlayerLabel"));
        cl->addWidget(PlayerLabel);
        connect(MemberGrid, &ui::DataGrid::rowActivated, this, [this] { memberActivated(); });
        connect(MemberFilters, &ui::GridFilterRow::shownRowsChanged, this, [this] { showMemberCount(); });
        pl->addWidget(chooser, 1);

        MemberDetails = new QGroupBox(QStringLiteral("Member Details"), personal);
        MemberDetails->setObjectName(QStringLiteral("GroupMemberDetails"));
        auto *ml = new QHBoxLayout(MemberDetails);
        // COUNTRY takes the same column as key and as shown text, so the clearance row stores the
        // country's name and not a code. REASON and REFUSALREASON work the same way with
        // DISPLAYNAME.
        auto *left = new ui::FieldBindings(
            clearance_,
            {{"PLAYER_ID", "Player ID", FieldKind::Number, {}, 0, ReadOnlyRule::ReadOnly},
             {"TITLE", "Title"},
             {"FIRST_NAME", "First Name"},
             {"MIDDLENAME", "Middle Name"},
             {"SURNAME", "Surname"},
             {"DATE_OF_BIRTH", "DOB:", FieldKind::Date},
             {"SEX", "Sex", FieldKind::Lookup, Lookup::fromPairs({{QStringLiteral("M"), QStringLiteral("Male")},
                                                                  {QStringLiteral("F"), QStringLiteral("Female")}})},
             {"COUNTRY", "Country", FieldKind::Lookup, Lookup::fromDataSet(countries_, "COUNTRYNAME", "COUNTRYNAME")}},
            this);
        auto *right = new ui::FieldBindings(clearance_,
                                            {{"ADDRESS1", "Address:"},
                                             {"ADDRESS2", " "},
                                             {"SUBURB", "Suburb"},
                                             {"STATE", "State"},
                                             {"POSTCODE", "Postcode"},
                                             {"TELEPHONE", "Phone(H)"},
                                             {"PAGER", "Phone(B)"},
                                             {"MOBILE", "Mobile"},
                                             {"FACSIMILE", "Facsimile"},
                                             {"INTERNET", "Email"}},
                                            this);
        ml->addWidget(left->panel());
        ml->addWidget(right->panel());
        // A binding has to join bindings_: validate, SelectMember, the list reloads and
        // fieldEditor reach the controls through it. Fields left out would not be submitted before
        // a save.
        bindings_ << left << right;
        pl->addWidget(MemberDetails);
        Pages->addTab(personal, QStringLiteral("Personal"));

        // "Clearance Details".
        auto *details = new QWidget;
        auto *dl = new QHBoxLayout(details);
        auto *dleft = new QVBoxLayout;
        auto *dates = new ui::FieldBindings(clearance_,
                                            {{"ID", "Clearance ID:", FieldKind::Number, {}, 0, ReadOnlyRule::ReadOnly},
                                             {"STATUS", "Status", FieldKind::Text, {}, -1, ReadOnlyRule::ReadOnly},
                                             {"APPLICATION_DATE", "Application Date", FieldKind::Date},
                                             {"FINALISATION_DATE", "Finalisation Date", FieldKind::Date},
                                             {"TIME_LIMIT_DATE", "Time Limit Date", FieldKind::Date}},
                                            this);
        dleft->addWidget(dates->panel());
        auto *sourceRow = new QHBoxLayout;
        sourceRow->addWidget(new QLabel(QStringLiteral("Source Club"), details));
        SourceClubLabel = new QLabel(QStringLiteral("No Club"), details);
        SourceClubLabel->setObjectName(QStringLiteral("SourceClubLabel"));
        sourceRow->addWidget(SourceClubLabel, 1);
        dleft->addLayout(sourceRow);
        auto *other = new ui::FieldBindings(clearance_, otherSideFields(), this);
        dleft->addWidget(other->panel());
        // The keys given for CSTATUS are the numbers stored in the row. Other methods compare that
        // column with constants such as csPending and csRefused, so the two must agree.
        auto *reason = new ui::FieldBindings(
            clearance_,
            {{"REASON", "Reason", FieldKind::Lookup, Lookup::fromDataSet(reasons_, "DISPLAYNAME", "DISPLAYNAME")},
             {"REASONEXP", "Further Explanation"},
             {"CSTATUS", "Result", FieldKind::Lookup,
              Lookup::fromPairs({{0, QStringLiteral("Pending")},
                                 {1, QStringLiteral("Approved")},
                                 {2, QStringLiteral("Refused")},
                                 {3, QStringLiteral("Automatic")}})}},
            this);
        dleft->addWidget(reason->panel());
        auto *reasonButton = new QPushButton(QStringLiteral("Add/Edit Reasons"), details);
        reasonButton->setObjectName(QStringLiteral("btnQuickAddReason"));
        connect(reasonButton, &QPushButton::clicked, this, [this] { editReasons(false); });
        dleft->addWidget(reasonButton, 0, Qt::AlignLeft);
        // The refusal fields and their button share one panel, so decisionChanged can show or hide
        // them together.
        RefusalPanel = new QWidget(details);
        RefusalPanel->setObjectName(QStringLiteral("pnlRefusal"));
        auto *rl = new QVBoxLayout(RefusalPanel);
        rl->setContentsMargins(0, 0, 0, 0);
        auto *refusal = new ui::FieldBindings(
            clearance_,
            {{"REFUSALREASON", "Reason for Refusal", FieldKind::Lookup,
              Lookup::fromDataSet(refusals_, "DISPLAYNAME", "DISPLAYNAME")},
             {"REFUSALEXP", "Further Explanation"}},
            this);
        rl->addWidget(refusal->panel());
        auto *refusalButton = new QPushButton(QStringLiteral("Add/Edit Reasons"), RefusalPanel);
        refusalButton->setObjectName(QStringLiteral("btnRefusalReason"));
        connect(refusalButton, &QPushButton::clicked, this, [this] { editReasons(true); });
        rl->addWidget(refusalButton, 0, Qt::AlignLeft);
        dleft->addWidget(RefusalPanel);
        dleft->addStretch(1);
        dl->addLayout(dleft, 1);
        auto *dright = new QVBoxLayout;
        dright->addWidget(new QLabel(QStringLiteral("Clearance Log (Actions taken)"), details));
        LogGrid = new ui::DataGrid(log_,
                                   {{"CRESULT", "Clearance Status"},
                                    {"PROCESSMETHOD", "Process Method"},
                                    {"PROCESSTIME", "Time of Action", FieldKind::DateTime},
                                    {"PROCESSED", "Processed", FieldKind::Check}},
                                   details);
        LogGrid->setObjectName(QStringLiteral("cxLogGrid"));
        dright->addWidget(LogGrid, 1);
        dl->addLayout(dright, 1);
        bindings_ << dates << other << reason << refusal;
        // Called once the binding is in bindings_, so fieldEditor already finds these fields while
        // further controls are added to them.
        otherSideBuilt(other);
        Pages->addTab(details, QStringLiteral("Clearance Details"));

        auto *notes = new ui::FieldBindings(clearance_, {{"CLEARANCE_NOTES", "Notes"}}, this);
        bindings_ << notes;
        Pages->addTab(notes->panel(), QStringLiteral("Notes"));

        // The explanations stay a few lines high, so that the page fits the screen.
        for (const char *memo : {"REASONEXP", "REFUSALEXP"})
            if (QWidget *w = fieldEditor(QString::fromLatin1(memo)))
                w->setMaximumHeight(64);
        decisionBox_ = qobject_cast<QComboBox *>(reason->editor(QStringLiteral("CSTATUS")));
        // Submitting on each change writes CSTATUS into the row straight away, so the subscription
        // below reacts while the user is still in the box. The signal also fires when code changes
        // the index, not just the user.
        if (decisionBox_)
            connect(decisionBox_, &QComboBox::currentIndexChanged, this, [reason](int) { reason->submit(); });
        // The fields' change handlers: the decision and the other association
        // give the time limit, the suburb its post code.
        changes_ = clearance_.subscribe([this](const db::DataSetChange &c) {
            // Other kinds of change, and those with a negative field index, name no field, and the
            // lookup on the next line needs a valid index.
            if (c.kind != db::DataSetChange::FieldChanged || c.field < 0)
                return;
            // Upper case makes the comparisons below independent of how the data set spells the
            // column. POSTCODE, which suburbChanged writes, has no branch here, so that write does
            // not start another lookup.
            const QString name = clearance_.field(c.field).name.toUpper();
            if (name == QLatin1String("CSTATUS"))
                decisionChanged();
            else if (name == QLatin1String("TOFROM")) {
                otherLeagueChanged();
                decisionChanged();
            }
            else if (name == QLatin1String("SUBURB"))
                suburbChanged();
        });
        resize(1000, 640);
    }
    // An appeal is a new clearance that starts as a copy of an earlier one. It therefore needs no
    // member list and goes straight to the details, with the chooser hidden.
    const bool appeal = isNew_ && appealOf_ != 0;
    if (appeal)
        db::readOnly(conn_, [&](db::Transaction &tr) {
            CopyClearanceForAppeal(tr, appealOf_, clearance_, QDate::currentDate());
        });
    const bool automatic = Globals().Idctrl.AutoApprovedClearances;
    // Comes after the copy, so an appeal ends up as "1st Appeal" whatever status the copy brought
    // along. With automatic approval this step leaves STATUS alone; NewClearanceRow was given the
    // same setting.
    if (isNew_ && !automatic)
        clearance_.setValue(QStringLiteral("STATUS"), appeal ? QStringLiteral("1st Appeal") : QStringLiteral("1st Application"));
    if (isNew_ && !appeal)
        loadMemberList();
    RunCommand([&] {
        db::readOnly(conn_, [&](db::Transaction &tr) { UpdateClearanceTimeLimit(tr, clearance_); });
    });
    showDetailsPage(!isNew_ || appeal);
    showSourceClub();
    refreshLog();
    // Called directly and not left to the subscription, so that the refusal panel matches the
    // loaded decision even when no field has changed since the row was opened.
    decisionChanged();
    if (decisionBox_) {
        // Once decided, the decision stays (also while every clearance is approved automatically).
        const bool decided = !isNew_ && clearance_.value(QStringLiteral("CSTATUS")).toInt() != csPending;
        // An existing clearance stored as Approved gets a disabled box; one still Pending gets an
        // enabled box unless automatic approval is on. A new clearance follows the automatic
        // setting alone.
        decisionBox_->setEnabled(!automatic && !decided);
    }
    // The member the window was opened for.
    const int wanted = playerId > 0 ? playerId : Globals().ClearanceMemberID;
    // locate moves the list to the member, and SelectMember then takes the current row, so the
    // order of these conditions matters. When the member is not in the list, the chooser stays
    // open for the user.
    if (isNew_ && !appeal && wanted > 0 && members_.isOpen()
        && members_.locate(QStringLiteral("PLAYER_ID"), wanted))
        SelectMember();
    prepared();
}

// The sport is bound after the statement is set and before the list opens. A Default_Sport that is
// empty or not a number is bound as 0.
void TClearanceForm::loadTransferLeagues(db::DataSet &leagues)
{
    leagues.close();
    leagues.setSelectSql(TransferLeaguesSelect());
    leagues.setParam(QStringLiteral("SportID"), NextTableID(QStringLiteral("Default_Sport"), false).toInt());
    leagues.open();
}

// The statement comes in two forms: with a TOFROM value it has an ID parameter to bind, and with a
// null TOFROM the parameter is left unset.
void TClearanceForm::loadTransferClubs(db::DataSet &clubs)
{
    const QVariant league = clearance_.value(QStringLiteral("TOFROM"));
    clubs.close();
    clubs.setSelectSql(TransferClubsSelect(!league.isNull()));
    if (!league.isNull())
        clubs.setParam(QStringLiteral("ID"), league);
    clubs.open();
    // The controls read the row again, so that their lookups work with the reloaded list. Nothing
    // is submitted first here, so a caller with edits still in the controls has to submit them
    // beforehand.
    for (ui::FieldBindings *b : bindings_)
        b->revert();
}

// Copies the leagues into the combo box once, so the data set must already be open and later
// changes to it do not reach the box. The clubs data set is captured by reference and has to live
// as long as the connection.
QComboBox *TClearanceForm::addClubLeagueFilter(ui::FieldBindings *fields, const QString &caption,
                                               db::DataSet &leagues, db::DataSet &clubs)
{
    auto *filter = new QComboBox(fields->panel());
    for (leagues.first(); !leagues.eof(); leagues.next())
        filter->addItem(leagues.value(QStringLiteral("NAME")).toString().trimmed(), leagues.value(QStringLiteral("ID")));
    // The entry with ID 0 stands for no league filter. Without such an entry findData gives -1 and
    // the box starts with nothing selected; loadClubList then reads its empty data as 0, which has
    // the same effect.
    filter->setCurrentIndex(filter->findData(0));
    if (auto *form = qobject_cast<QFormLayout *>(fields->panel()->layout()))
        form->insertRow(0, caption, filter);
    // activated fires when the user picks an entry and not when code sets the index, so filling
    // the box or setting its start value does not reload the clubs.
    connect(filter, &QComboBox::activated, this, [this, &clubs, filter](int) { loadClubList(clubs, filter); });
    return filter;
}

// Reads the club list again, limited to the filter's league. A null filter, an empty selection and
// ID 0 all give the list of every league; ID 7, for example, switches to the statement with
// LeagueID and binds 7.
void TClearanceForm::loadClubList(db::DataSet &clubs, const QComboBox *filter)
{
    const int league = filter ? filter->currentData().toInt() : 0;
    // Typed text goes into the row before the reload, because the revert at the end refills the
    // controls from the row and would drop it.
    for (ui::FieldBindings *b : bindings_)
        b->submit();
    RunCommand([&] {
        clubs.close();
        clubs.setSelectSql(ClearanceClubSelect(league != 0));
        // "All Leagues" has no league to bind.
        clubs.clearParams();
        if (league != 0)
            clubs.setParam(QStringLiteral("LeagueID"), league);
        clubs.open();
    });
    for (ui::FieldBindings *b : bindings_)
        b->revert();
}

// Turns the key stored in the clearance into the name the list shows for it. It reads by row
// number, so the list's current row does not move; a null key or one that is not in the list gives
// an empty string.
QString TClearanceForm::shownName(const db::DataSet &list, const char *keyField, const char *field) const
{
    const QVariant key = clearance_.value(QLatin1String(field));
    if (key.isNull())
        return {};
    for (int r = 0; r < list.recordCount(); ++r)
        if (list.value(r, list.fieldIndex(QLatin1String(keyField))) == key)
            return list.value(r, list.fieldIndex(QStringLiteral("NAME"))).toString();
    return {};
}

// The button runs a main command and then reads the list again, so that entries added there can be
// chosen at once. An empty allowed means no check. The list is captured by reference and must
// outlive the button.
void TClearanceForm::addCommandButton(ui::FieldBindings *fields, const char *name, const QString &caption,
                                      MainCommand command, db::DataSet &list, std::function<bool()> allowed)
{
    auto *b = new QPushButton(caption, fields->panel());
    b->setObjectName(QString::fromLatin1(name));
    fields->panel()->layout()->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, command, &list, allowed] {
        if (allowed && !allowed())
            return;
        MemberWindows().runMainCommand(command);
        // The same order as in loadClubList: submit, refresh, revert. Swapping the first and last
        // would replace typed values with the older ones in the row.
        for (ui::FieldBindings *f : bindings_)
            f->submit();
        RunCommand([&] { RefreshDataSet(list, false); });
        for (ui::FieldBindings *f : bindings_)
            f->revert();
    });
}

void TClearanceForm::editReasons(bool refusal)
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    // A code of 0 or less means that nothing was picked, and the lists stay as they are. A
    // positive code is used below to bring the refreshed list back to that entry, whose
    // DISPLAYNAME is then the current row's.
    const int code = EditCodesDialog(conn_, refusal ? -27 : -26, true, false);
    if (code <= 0)
        return;
    db::DataSet &list = refusal ? refusals_ : reasons_;
    for (ui::FieldBindings *b : bindings_)
        b->submit();
    // The reason chosen goes into the clearance; a refusal reason is the user's choice.
    if (RefreshDataSet(list, {.keyField = QStringLiteral("UNIQUEID"), .key = code}) && !refusal)
        clearance_.setValue(QStringLiteral("REASON"), list.value(QStringLiteral("DISPLAYNAME")));
    for (ui::FieldBindings *b : bindings_)
        b->revert();
}

// Loads the row for id and leaves it ready for editing. Prepare uses it at the start, and
// ProcessClick uses it again after the save to go on with the stored row.
void TClearanceForm::openClearance(int id)
{
    clearance_.close();
    clearance_.setParam(QStringLiteral("ID"), id);
    clearance_.open();
    savedId_ = id;
    // No row for the ID is what marks a clearance as new; the new row is then created with that
    // same id. After a successful save the reopened row is found, so isNew_ turns false.
    isNew_ = clearance_.isEmpty();
    if (isNew_)
        NewClearanceRow(clearance_, id, kind_, Globals().Idctrl.AutoApprovedClearances, QDate::currentDate());
    else
        clearance_.edit();
}

void TClearanceForm::loadMemberList(bool inactiveOnly)
{
    members_.close();
    members_.setSelectSql(ClearanceMemberSelect(kind_, inactiveOnly));
    members_.open();
    showMemberCount();
}

// Does nothing until the label and the filter row exist. A closed member list counts as 0.
void TClearanceForm::showMemberCount()
{
    // The rows the chooser's filter row lets through while it filters.
    if (PlayerLabel && MemberFilters)
        PlayerLabel->setText(
            sys::countOf(MemberFilters->countFor(members_.isOpen() ? members_.recordCount() : 0), QStringLiteral("members")));
}

void TClearanceForm::showDetailsPage(bool details)
{
    if (!Pages)
        return;
    if (auto *chooser = findChild<QWidget *>(QStringLiteral("pnlChooser")))
        chooser->setVisible(!details);
    // Hiding the chooser and changing the page are separate matters. An existing internal
    // clearance opens on page 1, while a new one, an appeal or another kind stays on page 0 with
    // the chooser hidden.
    Pages->setCurrentIndex(details && kind_ == ctInternal && !isNew_ ? 1 : 0);
}

// Also sets hasSourceClub_, which ProcessClick reads to decide whether there is a club to write
// to, so it has to run again whenever SOURCE may have changed.
void TClearanceForm::showSourceClub()
{
    if (!SourceClubLabel)
        return;
    QString name;
    if (!clearance_.isNull(QStringLiteral("SOURCE"))) {
        RunCommand([&] {
            name = db::readOnly(conn_, [&](db::Transaction &tr) {
                return ClearanceClubName(tr, clearance_.value(QStringLiteral("SOURCE")));
            });
        });
    }
    // A null SOURCE, a failed read and a club without a name all end as an empty name. The flag
    // comes from the name and not from the label, since the label then holds the "No Club" text.
    hasSourceClub_ = !name.isEmpty();
    SourceClubLabel->setText(hasSourceClub_ ? name : ApplyTerminology(QStringLiteral("No Club")));
}

void TClearanceForm::decisionChanged()
{
    // A null CSTATUS reads as 0, the same number as Pending in the lookup, so the panel's test
    // asks for null separately.
    const int decision = clearance_.value(QStringLiteral("CSTATUS")).toInt();
    if (RefusalPanel)
        RefusalPanel->setVisible(!clearance_.isNull(QStringLiteral("CSTATUS")) && decision == csRefused);
    // In Browse state the row is not being edited, so its fields must not be written; the panel
    // above is still brought up to date.
    if (clearance_.state() == db::DataSetState::Browse)
        return;
    ClearanceDecisionChosen(clearance_, decision);
    RunCommand([&] {
        UpdateClearanceTimeLimit(clearance_.transaction(), clearance_);
    });
}

// Looks up the post code for the suburb and state. The current code is passed in by reference and
// may come back changed; after a database error the field keeps its value and no message is shown.
void TClearanceForm::suburbChanged()
{
    if (clearance_.state() == db::DataSetState::Browse)
        return;
    QString code = clearance_.value(QStringLiteral("POSTCODE")).toString();
    try {
        LookupPostcode(conn_, clearance_.value(QStringLiteral("SUBURB")).toString(),
                       clearance_.value(QStringLiteral("STATE")).toString(), code);
    } catch (const db::DbError &) {
        return;
    }
    // Writing only a different code keeps the row from being changed for nothing. An empty code is
    // stored as null, not as empty text.
    if (code != clearance_.value(QStringLiteral("POSTCODE")).toString())
        clearance_.setValue(QStringLiteral("POSTCODE"), code.isEmpty() ? QVariant() : QVariant(code));
}

void TClearanceForm::refreshLog()
{
    RunCommand([&] {
        log_.setParam(QStringLiteral("ID"), clearance_.value(QStringLiteral("ID")));
        RefreshDataSet(log_, false);
    });
}

// Takes the chooser's current member into the clearance. It returns false, with the row untouched,
// when the list is closed or empty, when the check fails or when the member may not be taken;
// mayTake starts as false, so a failed check counts as a refusal.
bool TClearanceForm::SelectMember()
{
    if (!members_.isOpen() || members_.isEmpty())
        return false;
    const int pid = members_.value(QStringLiteral("PLAYER_ID")).toInt();
    bool mayTake = false;
    if (!RunCommand(CommandFailures{.shows = CommandShows::Refusals}, [&] {
            mayTake = db::readOnly(conn_, [&](db::Transaction &tr) {
                return MayTakeClearanceMember(tr, pid, clearance_.value(QStringLiteral("ID")).toInt());
            });
        })
        || !mayTake)
        return false;
    // What was typed goes into the row first, so that the member's details are written after it
    // and remain in place.
    for (ui::FieldBindings *b : bindings_)
        b->submit();
    TakeClearanceMember(clearance_, members_, Globals().Idctrl.AutoApprovedClearances, QDate::currentDate());
    memberTaken_ = true;
    // Taking a member can change both SOURCE and the decision, so the club label, the refusal
    // panel and the time limit are worked out again.
    showSourceClub();
    decisionChanged();
    if (kind_ == ctInternal)
        showDetailsPage(true);
    return true;
}

// Hands each group of controls to the row and stops at the first problem. The rules in
// ClearanceSaveProblem read the row and not the controls, so they come after the submits.
QString TClearanceForm::validate()
{
    for (ui::FieldBindings *b : bindings_)
        if (const QString problem = b->submit(); !problem.isEmpty())
            return problem;
    return ClearanceSaveProblem(clearance_, Globals().Idctrl.NoClubAllowed);
}

void TClearanceForm::beforePost()
{
    const QDate today = QDate::currentDate();
    ApplyClearanceSaveRules(clearance_, Globals().Idctrl.AutoApprovedClearances, today, otherClubName(),
                            otherLeagueName());
    // Set again for each save, so a "No" given to an earlier question does not carry over.
    // Answering "No" does not cancel the save: store still saves the clearance but skips the
    // changes to the member.
    proceed_ = true;
    if (ClearanceApproves(clearance_) && ClearanceApprovalIsRepeat(clearance_, today))
        proceed_ = ui::dialogs().confirm(PreviouslyProcessedQuestion(), ui::Icon::Warning);
}

// The member's changes go through the clearance's own transaction, so they share the fate of the
// clearance row if it is committed or rolled back. A transaction that is already active is used as
// it is.
void TClearanceForm::store()
{
    db::Transaction &tr = clearance_.transaction();
    if (!tr.isActive())
        tr.start();
    // An outward clearance with a member counts even while it is pending, because its contact
    // details are copied to the member below. A pending inward or internal one changes no member
    // and leaves the flag false.
    membersChanged_ = proceed_ && (ClearanceApproves(clearance_) ||
                                   (kind_ == ctOutward && !clearance_.isNull(QStringLiteral("PLAYER_ID"))));
    if (proceed_ && ClearanceApproves(clearance_)) {
        switch (kind_) {
        case ctInternal: ApproveInternalClearance(tr, clearance_); break;
        case ctInward: ApproveInwardClearance(tr, clearance_, QDate::currentDate()); break;
        case ctOutward: ApproveOutwardClearance(tr, clearance_); break;
        default: break;
        }
    }
    // The outward form gives the member the contact details of every processed save.
    if (proceed_ && kind_ == ctOutward && !clearance_.isNull(QStringLiteral("PLAYER_ID")))
        CopyClearanceDetailsToMember(tr, clearance_, clearance_.value(QStringLiteral("PLAYER_ID")).toInt());
    // ProcessClick reopens, prints and logs by this number, so it is taken from the row before the
    // base class stores it.
    savedId_ = clearance_.value(QStringLiteral("ID")).toInt();
    RecordDialog::store();
}

// The flag is cleared after use, because ProcessClick can save without closing the dialog, and a
// later save without member changes should not refresh the lists.
void TClearanceForm::afterSave()
{
    // The member lists open show the member's new club at once.
    if (membersChanged_)
        MemberListsChanged();
    membersChanged_ = false;
}

void TClearanceForm::showEvent(QShowEvent *event)
{
    RecordDialog::showEvent(event);
    // With UseClearances 0 each kind shows Process and OK. With 2 only the internal kind shows
    // both, and with 1 Process is hidden throughout while OK stays for the internal kind.
    const bool canSave = Globals().Idctrl.UseClearances == 0 || (kind_ == ctInternal && Globals().Idctrl.UseClearances == 2);
    if (btnProcess)
        btnProcess->setVisible(canSave);
    if (btnOK)
        btnOK->setVisible(canSave || kind_ == ctInternal);
}

void TClearanceForm::helpRequested()
{
    // Until the pages are built this is false, and the general clearance topic opens.
    const bool personal = Pages && Pages->currentIndex() == 0;
    ShowHelpTopic(this, 0, personal ? personalHelpPage() : QStringLiteral("membership\\clearance-options.htm"));
}

// Saves the clearance and then offers to send it by email or fax. Once the save has succeeded the
// dialog closes as accepted on every normal way out, even when no message was sent.
void TClearanceForm::ProcessClick()
{
    if (Globals().Idctrl.UseClearances == 1) {
        reject();
        return;
    }
    processing_ = true;
    // The dialog must stay open through the save, since the sending still needs it. The setting is
    // restored before the result is tested, so a failed save leaves OK working as usual.
    setCloseOnSave(false);
    const bool saved = save();
    setCloseOnSave(true);
    processing_ = false;
    if (!saved)
        return;
    openClearance(savedId_);
    showSourceClub();
    const int decision = clearance_.value(QStringLiteral("CSTATUS")).toInt();
    // The clearance is already stored here; what is skipped is the message. A refused internal
    // clearance goes on even without a source club.
    if (kind_ == ctInternal && decision != csRefused
        && SourceClubLabel && !hasSourceClub_) {
        ui::dialogs().message(QStringLiteral("The player has no club, so no fax or email can be sent"));
        accept();
        return;
    }
    const ClearanceRecipient r =
        db::readOnly(conn_, [&](db::Transaction &tr) { return ClearanceRecipientOf(tr, clearance_); });
    QString method = r.Method, addresses = r.Addresses, fax = r.Fax;
    // Cancelling the choice of method sends nothing and writes no log entry, but the saved
    // clearance stays and the dialog closes below.
    if (ChooseClearanceMethod(method, addresses, fax, r.Name)) {
        if (method == QLatin1String("E")) {
            if (addresses.trimmed().isEmpty()) {
                ui::dialogs().message(r.IsClub ? QStringLiteral("This club does not have an email address. You must "
                                                                "update this information before this record can be "
                                                                "processed.")
                                               : QStringLiteral("This league does not have an email address. You must "
                                                                "update this information before this record can be "
                                                                "processed."),
                                      ui::Icon::Error);
                accept();
                return;
            }
            sendAsEmail(addresses.trimmed());
        } else {
            PrintClearanceFax(savedId_, ClearanceFaxText(r.Name, fax));
            // The first "F" is the method, fax; the second is the processed flag, the place where
            // sendAsEmail passes "T" after result 1.
            writeLog(decision, QStringLiteral("F"), QStringLiteral("F"));
        }
    }
    refreshLog();
    accept();
}

// Gathers the texts in one read-only transaction, which is over before the message window opens,
// so none is held while the user writes.
void TClearanceForm::sendAsEmail(const QString &address)
{
    ClearanceMessage m;
    db::readOnly(conn_, [&](db::Transaction &tr) {
        m.Cc = ClearanceCCAddress(tr);
        m.Subject = ClearanceEmailSubject(tr, clearance_);
        m.Body = ClearanceNotificationText(tr, clearance_);
    });
    // The message needs its number before the window opens. If none can be had, the method ends
    // without a window or a log entry.
    if (!RunCommand(QStringLiteral("sending the clearance"),
                    [&] { m.MessageID = NextTableID(QStringLiteral("Messages"), true).toInt(); }))
        return;
    m.To = address;
    m.Sender = idctrlValue("AssociationEmail");
    const int result = WriteClearanceMessage(m);
    const int decision = clearance_.value(QStringLiteral("CSTATUS")).toInt();
    // Result 1 is logged as processed and result 6 as not processed. Any other result, such as 0
    // from a closed window, leaves the log as it was.
    if (result == 1)
        writeLog(decision, QStringLiteral("E"), QStringLiteral("T"));
    else if (result == 6)
        writeLog(decision, QStringLiteral("E"), QStringLiteral("F"));
}

// The entry is filed under savedId_ and not under the row's current ID, so it belongs after a save
// that has set that number.
void TClearanceForm::writeLog(int decision, const QString &method, const QString &processed)
{
    RunAction(QStringLiteral("writing the clearance log"), conn_, [&](db::Transaction &tr) {
        WriteClearanceLog(tr, savedId_, decision, method, processed);
    });
}

} // namespace pennant::members
