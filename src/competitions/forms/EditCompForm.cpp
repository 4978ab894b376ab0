/*
 * Shows the competitions of a league and season, current or historical, and runs the commands on
 * the selected one. A command on a listed competition takes its id from the list's current record,
 * checks the user's right, asks where needed, calls the database routine and reopens the list.
 * OpenCompetitionList builds the statement from the filter widgets and reads the list; afterOpen
 * then brings count, buttons, columns and selection into step with it. The loading_ flag is shared
 * by the filter code, so that filling the combo boxes does not reopen the list.
 */
#include "competitions/forms/EditCompForm.h"

#include "core/CommandWindowRights.h"
#include "core/Rights.h"
#include "core/ErrorBox.h"

#include "competitions/CompetitionPicker.h"
#include "competitions/forms/CompsForm.h"
#include "competitions/forms/WizardComp.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/GlobalState.h>
#include <core/SqlHelpers.h>
#include <core/Terminology.h>
#include <core/UserRights.h>
#include <core/WorkstationSettings.h>
#include <fixtures/CompConversion.h>
#include <fixtures/forms/FixtureRepairForms.h>
#include <ladders/StatValues.h>
#include <members/Archiving.h>
#include <platform/db/DbError.h>
#include <platform/sys/MessageText.h>
#include <platform/db/Statements.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/FormPosition.h>
#include <shell/forms/WaitForm.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QMdiSubWindow>
#include <QTimer>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace pennant::competitions {

using ui::dialogs;

// The order at the end matters: the filter lists are filled before a season is looked up in them,
// and the filter signals are connected only after the opening filter is set.
TEditCompForm::TEditCompForm(db::Connection &conn, QWidget *parent)
    : Form(parent), conn_(conn), list_(conn)
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::Details1Click));
    setObjectName(QStringLiteral("EditCompForm"));
    setWindowTitle(QStringLiteral("Competition Details"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // AddBtnClick hides this form before calling this, so the wizard opens over whichever window
    // is active then. Being a function member, it can be replaced, as can askDuplicateOptions.
    showWizard = [this](int compId) { return ShowCompetitionWizard(conn_, compId, QApplication::activeWindow()); };
    askDuplicateOptions = [this]() -> std::optional<TDuplicateOptions> {
        TDupTeamsForm form(this);
        if (form.exec() != QDialog::Accepted)
            return std::nullopt;
        TDuplicateOptions options;
        options.duplicateTeams = form.duplicateTeams();
        // The form's choice counts from 0 and teamMode from 1, so the first choice, 0, becomes
        // mode 1.
        options.teamMode = form.teamDuplication() + 1;
        options.duplicateRegisteredPlayers = form.duplicateRegisteredPlayers();
        options.duplicateRoundDates = form.duplicateRoundDates();
        return options;
    };

    list_.setName(QStringLiteral("FIBCompQuery"));
    registerDataSet(QStringLiteral("FIBCompQuery"), list_);

    auto *top = new QVBoxLayout(this);
    auto *filters = new QHBoxLayout;
    lblLeague = new QLabel(Globals().Idctrl.Enable3x3 ? QStringLiteral("Tournament") : QStringLiteral("League"), this);
    cbLeague = new QComboBox(this);
    cbSeason = new QComboBox(this);
    rbCurrent = new QRadioButton(QStringLiteral("Current"), this);
    rbHistorical = new QRadioButton(QStringLiteral("Historical"), this);
    rbCurrent->setChecked(true);
    filters->addWidget(lblLeague);
    filters->addWidget(cbLeague);
    filters->addWidget(new QLabel(QStringLiteral("Season"), this));
    filters->addWidget(cbSeason);
    filters->addWidget(new QLabel(QStringLiteral("Showing these competitions"), this));
    filters->addWidget(rbCurrent);
    filters->addWidget(rbHistorical);
    filters->addStretch(1);
    top->addLayout(filters);

    model_ = new ui::DataSetModel(
        list_,
        {ui::FieldDef("COMP_ID", "Comp ID"), ui::FieldDef("DISPLAYORDER", "Display Order"), ui::FieldDef("NAME", "Name"),
         ui::FieldDef("COMPTYPE", "Competition Type"), ui::FieldDef("COMPLEVELNAME", "Competition Level"),
         ui::FieldDef("SEX", "Sex"), ui::FieldDef("LAST_ROUND_PLAYED", "Last Round"),
         ui::FieldDef("NUM_ROUNDS", "Rounds"), ui::FieldDef("NUM_TEAMS", "Teams"),
         ui::FieldDef("STARTED", "Started", ui::FieldKind::Check), ui::FieldDef("GRADENAME", "Grade"),
         ui::FieldDef("START_DATE", "Start Date"), ui::FieldDef("ONLINEGROUP", "Online Group"),
         ui::FieldDef("ONLINEID", "Online ID")},
        this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("EditCompGrid"));
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    // Columns count from 0, so 13 is the last one, ONLINEID. Adding or moving a field in the model
    // above means changing this number, and also the column 2 (NAME) used in afterOpen.
    grid_->setColumnHidden(13, true);
    grid_->setWordWrap(false);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    top->addWidget(grid_);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        // Rows count from 0 and records from 1, so row 4 is record 5. The comparison stops the
        // move when afterOpen selects the row of the record the list already stands on.
        if (cur.isValid() && list_.isOpen() && list_.recNo() != cur.row() + 1)
            list_.setRecNo(cur.row() + 1);
    });
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid()) {
            list_.setRecNo(index.row() + 1);
            EditBtnClick();
        }
    });

    popup = new QMenu(this);
    actDisplayOrder = popup->addAction(QStringLiteral("&Edit Display Order"), this, [this] { EditDisplayOrderClick(); });
    actToRoundRobin = popup->addAction(QStringLiteral("Convert to Round Robin"), this, [this] { ConvertToRoundRobinClick(); });
    actToKnockout = popup->addAction(QStringLiteral("Convert to Knockout"), this, [this] { ConvertToKnockoutClick(); });
    actHistorical = popup->addAction(QStringLiteral("Make Competition Historical"), this, [this] { MakeHistoricalClick(); });
    actCurrent = popup->addAction(QStringLiteral("Make Competition Current"), this, [this] { MakeCurrentClick(); });
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The entries depend on the selected row and on the Current/Historical choice, so they are
        // set again just before the menu shows.
        UpdatePopupMenu();
        popup->popup(grid_->viewport()->mapToGlobal(pos));
    });

    auto *buttons = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("Add"), this);
    btnAdd->setToolTip(QStringLiteral("Add a new competiton"));
    btnEdit = new QPushButton(QStringLiteral("Edit"), this);
    btnEdit->setToolTip(QStringLiteral("Edit the selected competition"));
    btnDelete = new QPushButton(QStringLiteral("Delete"), this);
    btnDelete->setToolTip(QStringLiteral("Delete the selected competition"));
    btnCopy = new QPushButton(QStringLiteral("Copy"), this);
    btnCopy->setToolTip(QStringLiteral("Copy the selected competition"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    lblCount = new QLabel(this);
    for (QPushButton *b : {btnAdd, btnEdit, btnDelete, btnCopy})
        buttons->addWidget(b);
    buttons->addWidget(lblCount, 1);
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnClose);
    top->addLayout(buttons);
    connect(btnAdd, &QPushButton::clicked, this, [this] { RunCommand(QStringLiteral("saving competition data"), [this] { AddBtnClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { RunCommand([this] { EditBtnClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { RunCommand([this] { DeleteBtnClick(); }); });
    connect(btnCopy, &QPushButton::clicked, this, [this] { RunCommand([this] { CopyBtnClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnHelp, &QPushButton::clicked, this, [this] { helpRequested(); });

    // Showing the window: the filter lists, the last season, the list.
    loadFilterLists();
    TLastChoices &last = LastChoices();
    TCompListFilter f;
    f.leagueId = 0;
    f.seasonId = last.LastSeasonID;
    // The remembered season may no longer be in the list; the current season is tried next, and
    // setFilter falls back to the first entry if that is absent too.
    if (cbSeason->findData(f.seasonId) < 0)
        f.seasonId = Globals().Idctrl.CurrentSeasonID;
    setFilter(f);
    connect(cbLeague, &QComboBox::currentIndexChanged, this, [this] { ApplyFilters(); });
    connect(cbSeason, &QComboBox::currentIndexChanged, this, [this] { ApplyFilters(); });
    // The two radio buttons exclude each other, so the signal of one reports a change in either
    // direction; connecting both would reopen the list twice.
    connect(rbCurrent, &QRadioButton::toggled, this, [this] { ApplyFilters(); });
    ApplyFilters();
    locateComp(last.LastCompID);
}

TEditCompForm::~TEditCompForm() = default;

// Widening happens on the first showing only, so a size the user chose survives the hide and show
// around the wizard. The zero timer lets the pending layout finish first, because the widths
// measured before it are not the final ones.
void TEditCompForm::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    // Once laid out where it shows (inside the main window its frame takes
    // the size its contents ask for, in the style used there).
    if (!widened_) {
        widened_ = true;
        QTimer::singleShot(0, this, [this] { widenToColumns(); });
    }
}

// Grows the window by the width the columns lack. With columns of 1000 pixels in a viewport of
// 700, 300 are missing, and a frame of 760 becomes 1060 if there is room. It leaves the window
// alone when the columns already fit.
void TEditCompForm::widenToColumns()
{
    const int missing = grid_->horizontalHeader()->length() - grid_->viewport()->width();
    if (missing <= 0)
        return;
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    // Inside the main window it is the surrounding subwindow that has to grow, limited by the area
    // that holds it; a free-standing form is limited by the screen.
    QWidget *frame = sub ? static_cast<QWidget *>(sub) : this;
    const int room = sub && sub->parentWidget() ? sub->parentWidget()->width() : ui::roomOnScreen(this).width();
    frame->resize(qMin(frame->width() + missing, room), frame->height());
    // A wider subwindow may now run past the right edge, so it shifts left, but never beyond 0: at
    // x 100 and width 1060 in a room of 1100 it moves to 40.
    if (sub && sub->x() + sub->width() > room)
        sub->move(std::max(0, room - sub->width()), sub->y());
}

// Refills both combo boxes and keeps what was chosen in them. The two queries run before anything
// is cleared or flagged, so a failed read leaves the boxes and loading_ as they were.
void TEditCompForm::loadFilterLists()
{
    const QList<TLeagueChoice> leagues = LeagueFilterChoices(conn_, ApplyTerminology(QStringLiteral(" All Leagues")));
    const QList<TPickerSeason> seasons = PickerSeasons(conn_, ApplyTerminology(QStringLiteral(" No Season Filter")));
    // The earlier value is restored rather than set to false, so a call made while an outer one is
    // loading does not let signals through too soon.
    const bool was = loading_;
    loading_ = true;
    const QVariant league = cbLeague->currentData();
    const QVariant season = cbSeason->currentData();
    cbLeague->clear();
    for (const TLeagueChoice &league : leagues)
        cbLeague->addItem(league.name, league.leagueId);
    cbSeason->clear();
    for (const TPickerSeason &season : seasons)
        cbSeason->addItem(season.name, season.seasonId);
    // An entry that has gone from the list gives -1 from findData, which qMax turns into the first
    // entry. On the first filling nothing was chosen: league 0 is looked for, and the season box
    // stays on its first item.
    cbLeague->setCurrentIndex(qMax(0, cbLeague->findData(league.isValid() ? league.toInt() : 0)));
    if (season.isValid())
        cbSeason->setCurrentIndex(qMax(0, cbSeason->findData(season.toInt())));
    loading_ = was;
}

// An empty combo box has no valid data; it then counts as league 0 and season -1.
TCompListFilter TEditCompForm::filter() const
{
    TCompListFilter f;
    f.leagueId = cbLeague->currentData().isValid() ? cbLeague->currentData().toInt() : 0;
    f.seasonId = cbSeason->currentData().isValid() ? cbSeason->currentData().toInt() : -1;
    f.current = rbCurrent->isChecked();
    return f;
}

// Sets all the controls under loading_, so that up to three changes lead to one reading of the
// list. Called while something else is loading, it leaves the reading to that caller.
void TEditCompForm::setFilter(const TCompListFilter &f)
{
    const bool was = loading_;
    loading_ = true;
    cbLeague->setCurrentIndex(qMax(0, cbLeague->findData(f.leagueId)));
    cbSeason->setCurrentIndex(qMax(0, cbSeason->findData(f.seasonId)));
    (f.current ? rbCurrent : rbHistorical)->setChecked(true);
    loading_ = was;
    if (!loading_)
        ApplyFilters();
}

// The filter signals arrive here, including those raised by code that fills or sets the controls;
// loading_ tells the two apart.
void TEditCompForm::ApplyFilters()
{
    if (loading_)
        return;
    OpenCompetitionList();
}

// Reads the list again for the filter shown. The id is noted first because the refresh replaces
// the records, and the filter boxes are refilled before filter() is read, so the statement uses a
// league and season that still exist.
void TEditCompForm::OpenCompetitionList()
{
    const int keep = currentCompId();
    loadFilterLists();
    const QStringList words{ApplyTerminology(QStringLiteral("Normal")), ApplyTerminology(QStringLiteral("Knockout")),
                            ApplyTerminology(QStringLiteral("Round Robin")), ApplyTerminology(QStringLiteral("Unknown"))};
    list_.setSelectSql(CompListStatement(filter(), Globals().InterfaceLanguage, words));
    // An id of 0 means that no record was current, so an empty key is passed instead of a search
    // for competition 0.
    RefreshDataSet(list_, {RefreshTransaction::Commit, QStringLiteral("COMP_ID"), keep ? QVariant(keep) : QVariant()});
    afterOpen();
}

// Must follow each opening or repositioning of the list, since the grid's selection and the
// buttons do not follow the record by themselves. Add stays enabled on an empty list; the other
// three need a competition.
void TEditCompForm::afterOpen()
{
    const int n = list_.isOpen() ? list_.recordCount() : 0;
    lblCount->setText(sys::countOf(n, ApplyTerminology(QStringLiteral("competitions"))));
    // Every caption and value readable: columns as wide as what they hold.
    grid_->resizeColumnsToContents();
    for (QPushButton *b : {btnEdit, btnDelete, btnCopy})
        b->setEnabled(n > 0);
    // Record 1 is row 0. The whole row is selected, with the name cell as the current one.
    if (n > 0 && list_.recNo() > 0)
        grid_->selectionModel()->setCurrentIndex(model_->index(list_.recNo() - 1, 2),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    UpdatePopupMenu();
}

// Returns 0 when the list is closed, empty or on no record. The commands take 0 as nothing
// selected and end without a message.
int TEditCompForm::currentCompId() const
{
    if (!list_.isOpen() || list_.isEmpty() || list_.recNo() < 1)
        return 0;
    return list_.value(QStringLiteral("COMP_ID")).toInt();
}

// Returns false, with the selection untouched, when the competition is not among the listed ones,
// for example because the filter excludes it.
bool TEditCompForm::locateComp(int compId)
{
    if (!list_.isOpen() || !list_.locate(QStringLiteral("COMP_ID"), compId))
        return false;
    afterOpen();
    return true;
}

// The two conversions are offered for COMPSTYLE 1 only, the same test their commands repeat. The
// radio button tells which kind is listed, so just one of the historical and current entries
// shows.
void TEditCompForm::UpdatePopupMenu()
{
    const bool any = currentCompId() != 0;
    const bool normal = any && list_.value(QStringLiteral("COMPSTYLE")).toInt() == 1;
    actDisplayOrder->setVisible(any);
    actToRoundRobin->setVisible(normal);
    actToKnockout->setVisible(normal);
    actHistorical->setVisible(any && rbCurrent->isChecked());
    actCurrent->setVisible(any && !rbCurrent->isChecked());
}

// The competition is created with default values before the wizard opens, because the wizard works
// on an existing id. The filter is passed along with the default sport. If the creation fails, the
// command ends with this window still showing.
void TEditCompForm::AddBtnClick()
{
    CheckWrite(NoArea, wkAdd);
    if (!RunCommand(QStringLiteral("saving competition data"),
                    [&] { NewCompID = AddDefaultCompetition(conn_, Globals().DefaultSport, filter()); }))
        return;
    hide();
    std::optional<TWizardResult> result;
    try {
        result = showWizard(NewCompID);
    } catch (...) {
        // Without this the form would stay hidden after a failure in the wizard. The list is read
        // again as well, since the default competition already exists, and the failure then passes
        // on to the caller.
        show();
        OpenCompetitionList();
        locateComp(NewCompID);
        throw;
    }
    show();
    OpenCompetitionList();
    locateComp(NewCompID);
    // An empty result, or one that does not ask for editing, ends the command here. The style
    // comes from the wizard's result and not from the list, so the form opens correctly even when
    // the filter leaves the new competition out.
    if (result && result->editAfterCreate) {
        ShowCompsForm(conn_, NewCompID, result->compStyle, true, this);
        OpenCompetitionList();
        locateComp(NewCompID);
    }
}

// Reached from the button, a double click and the Enter key. The competition is remembered before
// the form opens, and the list is read again afterwards whatever happened there, because name,
// dates or season may have changed.
void TEditCompForm::EditBtnClick()
{
    const int id = currentCompId();
    if (!id)
        return;
    CheckWrite(NoArea, wkEdit);
    LastChoices().LastCompID = id;
    const int style = list_.value(QStringLiteral("COMPSTYLE")).toInt();
    // The competition form opens for styles 1 to 3. With another value, such as 0 for an empty
    // field, no form opens and the list is merely refreshed.
    if (style >= 1 && style <= 3)
        ShowCompsForm(conn_, id, style, false, this);
    OpenCompetitionList();
    locateComp(id);
}

// The number of matches is counted first, as the wording of the question depends on it. A failed
// deletion is reported by RunCommand, and the list is read again in either case.
void TEditCompForm::DeleteBtnClick()
{
    const int id = currentCompId();
    if (!id)
        return;
    CheckWrite(NoArea, wkDelete);
    const QString question = ApplyTerminology(DeleteCompetitionQuestion(CountCompMatches(conn_, id)));
    if (!dialogs().confirm(question, ui::Icon::Warning))
        return;
    RunCommand(QStringLiteral("deleting competition data"), [&] { DeleteCompetition(conn_, id, false); });
    OpenCompetitionList();
}

// Needs the right to add, not to edit, since the original stays as it is. Competitor type 2 gets
// one question in place of the options form, and returns without the closing message.
void TEditCompForm::CopyBtnClick()
{
    const int id = currentCompId();
    if (!id)
        return;
    CheckWrite(NoArea, wkAdd);
    if (list_.value(QStringLiteral("COMPETITORTYPE")).toInt() == 2) {
        const ui::Button b = dialogs().askYesNoCancel(
            ApplyTerminology(QStringLiteral("Do you wish the duplicate the players in the new competition?")));
        if (b == ui::Button::Cancel)
            return;
        TDuplicateOptions o;
        // Yes and No both make a copy and differ only in whether the competitors go with it;
        // Cancel alone makes none. The round dates are copied either way, and the team mode is
        // fixed at 2.
        o.duplicateTeams = b == ui::Button::Yes;
        o.duplicateRoundDates = true;
        o.teamMode = 2;
        const int copy = DuplicateComp(conn_, id, o, 0, ApplyTerminology(QStringLiteral("Copy of %s")));
        OpenCompetitionList();
        locateComp(copy);
        return;
    }
    const std::optional<TDuplicateOptions> o = askDuplicateOptions();
    if (!o)
        return;
    const int copy = DuplicateComp(conn_, id, *o, 0, ApplyTerminology(QStringLiteral("Copy of %s")));
    OpenCompetitionList();
    if (copy) {
        locateComp(copy);
        // The sport is read from the list's current record, so locateComp has to come first. The
        // statistics are set up in a transaction of their own, after DuplicateComp has returned.
        const int sport = list_.value(QStringLiteral("SPORT_ID")).toInt();
        db::inAction(conn_,
                     [&](db::Transaction &tr) { InitActiveStats(tr, copy, sport, Globals().InterfaceLanguage); });
    }
    dialogs().message(ApplyTerminology(DuplicationMessage(*o)));
}

// Surrounding blanks are dropped, so " 12 " gives 12. Text that is no whole number, one too large
// for an int, and 0 all leave the order unchanged without a message; a negative number is
// accepted.
void TEditCompForm::EditDisplayOrderClick()
{
    const int id = currentCompId();
    if (!id)
        return;
    CheckWrite(NoArea, wkEdit);
    const std::optional<QString> text =
        dialogs().inputText(ApplyTerminology(QStringLiteral("Edit Display Order")),
                            ApplyTerminology(QStringLiteral("Enter new Display Order")),
                            list_.value(QStringLiteral("DISPLAYORDER")).toString());
    if (!text)
        return;
    bool ok = false;
    const int order = text->trimmed().toInt(&ok);
    if (!ok || order == 0)
        return;
    RunAction(QStringLiteral("updating competition data"), conn_,
              [&](db::Transaction &tr) { SetCompDisplayOrder(tr, id, order); });
    OpenCompetitionList();
    locateComp(id);
}

// Tests the style itself as well as relying on the menu, so a call from elsewhere cannot convert a
// competition of another style.
void TEditCompForm::ConvertToRoundRobinClick()
{
    const int id = currentCompId();
    if (!id || list_.value(QStringLiteral("COMPSTYLE")).toInt() != 1)
        return;
    CheckWrite(NoArea, wkEdit);
    const QString name = list_.value(QStringLiteral("NAME")).toString();
    // The name goes in after ApplyTerminology has run, so the user's own words in it are not
    // replaced. The other questions that show a name do the same.
    if (!dialogs().confirm(ApplyTerminology(QStringLiteral("%1 will be turned into a round robin competition with one "
                                                           "pool. You will not be able to undo this change. Are you "
                                                           "sure that you wish to continue?"))
                               .arg(name),
                           ui::Icon::Warning))
        return;
    RunCommand(QStringLiteral("updating competition data"), [&] { ConvertCompToRoundRobin(conn_, id); });
    OpenCompetitionList();
    locateComp(id);
}

void TEditCompForm::ConvertToKnockoutClick()
{
    const int id = currentCompId();
    if (!id || list_.value(QStringLiteral("COMPSTYLE")).toInt() != 1)
        return;
    CheckWrite(NoArea, wkEdit);
    // STARTED holds text, with "T" for true. The refusal comes before the question, so the user is
    // not asked to confirm something that cannot be done.
    if (list_.value(QStringLiteral("STARTED")).toString() == QLatin1String("T"))
        throw EPYCException(
            ApplyTerminology(QStringLiteral("Only competitions with no fixture drawn up may be converted to Knockout")));
    const QString name = list_.value(QStringLiteral("NAME")).toString();
    if (!dialogs().confirm(
            ApplyTerminology(QStringLiteral("%1 will be turned into a knockout competition. Continue?")).arg(name),
            ui::Icon::Warning))
        return;
    RunCommand(QStringLiteral("updating competition data"), [&] { ConvertCompToKnockout(conn_, id); });
    OpenCompetitionList();
    locateComp(id);
}

void TEditCompForm::MakeHistoricalClick()
{
    const int id = currentCompId();
    if (!id)
        return;
    CheckWrite(NoArea, wkEdit);
    const QString name = list_.value(QStringLiteral("NAME")).toString();
    if (!dialogs().confirm(
            ApplyTerminology(QStringLiteral("Are you sure that you wish to flag %1 as an historical competition?")).arg(name)))
        return;
    // The wait window belongs to a temporary that lives until the end of the statement, so it
    // stays up for the whole call and goes away even when the call throws. Keeping only the raw
    // pointer from get() would leave it dangling.
    if (!RunCommand([&] { (void)ArchiveCompetition(conn_, id, {}, false, ShowWaitWindow(this).get()); }))
        ShowErrorMessage(QStringLiteral("The competition could not be made historical."), QStringLiteral("updating competition data"));
    // The competition no longer fits the Current filter after success, so there is no locateComp
    // here; after a failure OpenCompetitionList asks for the same record again.
    OpenCompetitionList();
}

// The reverse of MakeHistoricalClick, with the same handling of the wait window and of failures.
// It is offered while historical competitions are listed, so on success the row leaves the list.
void TEditCompForm::MakeCurrentClick()
{
    const int id = currentCompId();
    if (!id)
        return;
    CheckWrite(NoArea, wkEdit);
    const QString name = list_.value(QStringLiteral("NAME")).toString();
    if (!dialogs().confirm(
            ApplyTerminology(QStringLiteral("Are you sure that you wish to flag %1 as a current competition?")).arg(name)))
        return;
    if (!RunCommand([&] { UnarchiveCompetition(conn_, id, {}, ShowWaitWindow(this).get()); }))
        ShowErrorMessage(QStringLiteral("The competition could not be made current."), QStringLiteral("updating competition data"));
    OpenCompetitionList();
}

void TEditCompForm::keyPressEvent(QKeyEvent *event)
{
    // Enter edits the selected competition only while the grid has the focus; elsewhere the key
    // keeps the meaning the base form gives it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && grid_->hasFocus()) {
        RunCommand([this] { EditBtnClick(); });
        return;
    }
    Form::keyPressEvent(event);
}

// Stores the selection and season before the base class decides whether the window may close, so
// they are kept even if closing is refused. With no current competition or no season entry, the
// earlier choice stays.
void TEditCompForm::closeEvent(QCloseEvent *event)
{
    if (const int id = currentCompId()) {
        LastChoices().LastCompID = id;
        SaveLastChoice(QStringLiteral("Last Comp"), QString::number(id), QStringLiteral("I"));
    }
    if (cbSeason->currentData().isValid()) {
        LastChoices().LastSeasonID = cbSeason->currentData().toInt();
        SaveLastChoice(QStringLiteral("Last Season"), QString::number(LastChoices().LastSeasonID), QStringLiteral("I"));
    }
    Form::closeEvent(event);
    // The callback runs last and only for an accepted close. Closing does not delete the form
    // (WA_DeleteOnClose is off), so this is how its owner learns of it.
    if (event->isAccepted() && onClosed)
        onClosed();
}

} // namespace pennant::competitions
