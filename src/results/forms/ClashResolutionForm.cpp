/*
 * Lets the user work through pairs of clashing matches and move one of a pair to a free date, time
 * or venue. On first show FormShow asks for a start date and scanAndList fills the list; picking a
 * pair loads its matches into FIBMatchQuery, whose current record is put into edit. Changes to
 * that record come back through fieldChanged, where checkSlot decides whether "Resolve Clash" is
 * enabled, and ResolveClashClick saves and drops the pair. ClashesIDList runs row for row with
 * ClashesList, and ComboGroundIDs with ComboGrounds, so each pair must be changed together.
 */
#include "results/forms/ClashResolutionForm.h"

#include "results/ClashResolution.h"

#include "core/ChooseOption.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/SqlHelpers.h"
#include "shell/forms/DataSetSaving.h"
#include "core/Rights.h"
#include "fixtures/FixtureQueries.h"
#include "fixtures/forms/Pickers.h"
#include "platform/sys/MessageText.h"
#include "shell/forms/WaitForm.h"

#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace pennant::results {

namespace {

// A command shows its refusal, or any other failure, in an error box.
const CommandFailures Failures{.shows = CommandShows::Everything};

} // namespace

// The grounds and the venue's matches are only read, so their queries get read-only transactions;
// FIBMatchQuery is the one that is edited and saved.
TClashResolutionForm::TClashResolutionForm(db::Connection &connection, QWidget *parent)
    : ui::Form(parent), FIBGroundsQuery(connection, db::TransactionOptions::readOnlyCommitted()),
      FIBMatchQuery(connection), cxMatchesQuery(connection, db::TransactionOptions::readOnlyCommitted()),
      conn_(connection)
{
    setObjectName(QStringLiteral("ClashResolutionForm"));
    setWindowTitle(QStringLiteral("Clash Resolution Form"));
    // The date picker is held as a function so it can be replaced. FormShow takes today when it is
    // empty or gives no valid date.
    PickStartDate = [](const QString &preset) { return PickDate(preset); };

    FIBGroundsQuery.setSelectSql(ClashGroundsSql());
    FIBMatchQuery.setSelectSql(ClashMatchesSql());
    FIBMatchQuery.setUpdateSql(ClashMatchUpdateSql());
    FIBMatchQuery.setUpdateMode(db::UpdateMode::Edit);
    // Moving to the other match of the pair brings the date, venue and times shown into line with
    // it.
    FIBMatchQuery.afterScroll = [this](db::DataSet &) { matchScrolled(); };
    // Edits made in the field panel and values set from code both arrive here, so the slot check
    // does not depend on which control was used.
    matchWatch_ = FIBMatchQuery.subscribe([this](const db::DataSetChange &c) {
        if (c.kind == db::DataSetChange::FieldChanged && c.field >= 0)
            fieldChanged(c.field);
    });
    registerDataSet(QStringLiteral("FIBGroundsQuery"), FIBGroundsQuery);
    registerDataSet(QStringLiteral("FIBMatchQuery"), FIBMatchQuery);
    registerDataSet(QStringLiteral("cxMatchesQuery"), cxMatchesQuery);

    // The clashes.
    ClashesList = new QListWidget(this);
    ClashesList->setObjectName(QStringLiteral("ClashesList"));
    connect(ClashesList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { ClashesListClick(ClashesList->row(item)); });
    labelclashes = new QLabel(this);
    auto *refresh = new QPushButton(QStringLiteral("Refresh Clashes"), this);
    connect(refresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
    auto *left = new QVBoxLayout;
    left->addWidget(labelclashes);
    left->addWidget(ClashesList, 1);
    left->addWidget(refresh);

    // The two matches.
    GridMatches = new QTableWidget(2, 2, this);
    GridMatches->setObjectName(QStringLiteral("GridMatches"));
    GridMatches->horizontalHeader()->hide();
    GridMatches->verticalHeader()->hide();
    GridMatches->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The column widths and row heights are computed from the viewport, so its resizes are watched
    // in eventFilter.
    GridMatches->viewport()->installEventFilter(this);
    connect(GridMatches, &QTableWidget::cellClicked, this, [this](int, int column) { GridMatchesClickCell(column); });

    details_ = new QGroupBox(QStringLiteral("Current match details"), this);
    // The venue field stores GROUND_ID and shows VENUENAME from the grounds query, which FormShow
    // loads.
    fields_ = std::make_unique<ui::FieldBindings>(
        FIBMatchQuery,
        QList<ui::FieldDef>{
            {"MATCH_DATE", "Date", ui::FieldKind::Date},
            {"MATCH_TIME", "Time", ui::FieldKind::Time},
            {"ENDTIME", "End Time", ui::FieldKind::Time},
            {"GROUND_ID", "Played at:", ui::FieldKind::Lookup,
             ui::Lookup::fromDataSet(FIBGroundsQuery, QStringLiteral("GROUND_ID"), QStringLiteral("VENUENAME"))},
        },
        details_);
    UpdateButton = new QPushButton(QStringLiteral("Resolve Clash"), details_);
    // Stays disabled until checkSlot has found the changed slot free.
    UpdateButton->setEnabled(false);
    connect(UpdateButton, &QPushButton::clicked, this, [this] { ResolveClashClick(); });
    auto *detailsLay = new QVBoxLayout(details_);
    detailsLay->addWidget(fields_->panel());
    detailsLay->addWidget(UpdateButton);

    // The venue's matches of a day.
    auto *availability = new QGroupBox(QStringLiteral("Venue availability"), this);
    ComboGrounds = new QComboBox(availability);
    ComboGrounds->setObjectName(QStringLiteral("ComboGrounds"));
    // This signal also fires when code changes the index. FormShow and selectVenue therefore block
    // it, while ChooseVenue relies on it.
    connect(ComboGrounds, &QComboBox::currentIndexChanged, this, [this](int) { showVenueTimes(); });
    // No handler is connected to the date, so a day picked by hand takes effect with "Update
    // Times", and code that sets the date calls showVenueTimes itself.
    DayPicker = new QDateEdit(QDate::currentDate(), availability);
    DayPicker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DayPicker->setCalendarPopup(true);
    auto *updateTimes = new QPushButton(QStringLiteral("Update Times"), availability);
    connect(updateTimes, &QPushButton::clicked, this, [this] { UpdateTimesClick(); });
    cxMatchesGrid = new QTableView(availability);
    cxMatchesGrid->setObjectName(QStringLiteral("cxMatchesGrid"));
    cxMatchesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    timesModel_ = new ui::DataSetModel(cxMatchesQuery,
                                       {{"MATCH_TIME", "Time", ui::FieldKind::Time},
                                        {"ENDTIME", "End Time", ui::FieldKind::Time},
                                        {"TEAM1NAME", "Team 1"},
                                        {"TEAM2NAME", "Team 2"},
                                        {"COMPNAME", "Competition"},
                                        {"VENUETYPE", "Venue Type"},
                                        {"NUMBER", "No of Games", ui::FieldKind::Number}},
                                       cxMatchesGrid);
    cxMatchesGrid->setModel(timesModel_);
    auto *venueRow = new QHBoxLayout;
    venueRow->addWidget(ComboGrounds, 1);
    venueRow->addWidget(DayPicker);
    venueRow->addWidget(updateTimes);
    auto *availLay = new QVBoxLayout(availability);
    availLay->addLayout(venueRow);
    availLay->addWidget(cxMatchesGrid, 1);

    auto *close = new QPushButton(QStringLiteral("Close"), this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { helpRequested(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(close);

    auto *right = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    top->addWidget(GridMatches, 2);
    top->addWidget(details_, 1);
    right->addLayout(top);
    right->addWidget(availability, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 3);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(body, 1);
    lay->addLayout(buttons);
    resize(1000, 640);
    // Return finishes a typed date or time; it presses no button.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    // Closes the form from the event loop when the user backs out of the start date question.
    // FormShow runs inside showEvent, and the timer lets that event finish before reject() is
    // called.
    CloseTimer = new QTimer(this);
    CloseTimer->setSingleShot(true);
    CloseTimer->setInterval(1);
    connect(CloseTimer, &QTimer::timeout, this, [this] {
        CloseTimer->stop();
        reject();
    });
    // Creates the cell items; fillGrid sets text on the item of row 0 without testing for null, so
    // they have to exist beforehand.
    clearGrid();
}

// Both callbacks capture this form. They are removed before the members are destroyed, so nothing
// the data set does while it is torn down can call into a half-destroyed form.
TClashResolutionForm::~TClashResolutionForm()
{
    matchWatch_.reset();
    FIBMatchQuery.afterScroll = nullptr;
}

// A form can be shown more than once, for instance after being hidden; the start date question and
// the scan belong to the first time.
void TClashResolutionForm::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    if (!shown_)
        FormShow();
}

// The event is passed on after the layout, so the grid still handles its own resize.
bool TClashResolutionForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == GridMatches->viewport() && event->type() == QEvent::Resize)
        layoutGrid();
    return ui::Form::eventFilter(watched, event);
}

void TClashResolutionForm::layoutGrid()
{
    // Half the width each; the text row takes the height the header row leaves.
    const int w = GridMatches->viewport()->width();
    // A viewport 601 wide gives columns of 300 and 297: the second takes the remainder less 4
    // pixels.
    GridMatches->setColumnWidth(0, w / 2);
    GridMatches->setColumnWidth(1, w - w / 2 - 4);
    const int header = GridMatches->fontMetrics().height() + 6;
    GridMatches->setRowHeight(0, header);
    // With a header of 22 in a viewport 200 high the text row gets 178. In a very low grid it does
    // not shrink below the header height, so the height never turns negative.
    GridMatches->setRowHeight(1, std::max(header, GridMatches->viewport()->height() - header));
}

void TClashResolutionForm::FormShow()
{
    // Set before the dialogs below, so that a show event arriving while they are open does not
    // start FormShow again.
    shown_ = true;
    special_ = Globals().Idctrl.SpecialClashMode;
    RunCommand(Failures, [&] { RefreshDataSet(FIBGroundsQuery, true); });
    {
        // Adding the first item to an empty combo box makes it current and would run
        // showVenueTimes while the list is still being built.
        const QSignalBlocker block(ComboGrounds);
        ComboGrounds->clear();
        ComboGroundIDs.clear();
        for (int r = 0; r < FIBGroundsQuery.recordCount(); ++r) {
            ComboGrounds->addItem(FIBGroundsQuery.value(r, FIBGroundsQuery.fieldIndex(QStringLiteral("VENUENAME")))
                                      .toString());
            ComboGroundIDs << FIBGroundsQuery.value(r, FIBGroundsQuery.fieldIndex(QStringLiteral("GROUND_ID"))).toInt();
        }
        // No venue is chosen until a match is loaded and selectVenue picks its ground.
        ComboGrounds->setCurrentIndex(-1);
    }
    DayPicker->setDate(QDate::currentDate());

    QString choice = QStringLiteral("Please select an option");
    // The result is the option's position counted from 1, with 0 for no choice. Option 1 falls to
    // the default branch and starts from today.
    const int option = ChooseOption(QStringLiteral("Select Start Date"), choice,
                                    QStringList{QStringLiteral("Start from today"), QStringLiteral("Select Start Date"),
                                                QStringLiteral("Show all Clashes")},
                                    1);
    const QDate today = QDate::currentDate();
    switch (option) {
    case 0:
        // Without a choice nothing is scanned and the form closes itself.
        closing_ = true;
        CloseTimer->start();
        return;
    case 2: {
        QDate picked;
        try {
            // If this throws, picked stays invalid and the test after the block turns it into
            // today, the same as a cancelled picker.
            picked = PickStartDate ? PickStartDate(today.toString(QStringLiteral("dd/MM/yyyy"))) : QDate();
        } catch (const std::exception &e) {
            // Shown; the clashes are then listed from today.
            ui::dialogs().message(QString::fromUtf8(e.what()), ui::Icon::Error);
        }
        startDate_ = picked.isValid() ? picked : today;
        break;
    }
    // A null date stands for no lower limit, so all clashes are listed.
    case 3: startDate_ = QDate(); break;
    default: startDate_ = today; break;
    }
    setWindowTitle(ClashCaption(startDate_));
    scanAndList();
}

// Scans again with the start date already chosen; the question is not repeated.
void TClashResolutionForm::btnRefreshClick()
{
    scanAndList();
}

// Runs the scan and rebuilds the list from its result. If the scan or the reading fails, pairs
// stays empty, and the form then shows no clashes rather than the old ones.
void TClashResolutionForm::scanAndList()
{
    QList<TClashPair> pairs;
    // The scan has to be complete before ReadClashes fetches the pairs. The wait form is local to
    // the command, so it also goes away when the scan throws.
    RunCommand(Failures, [&] {
        TWaitForm wait;
        wait.showNow();
        ScanClashes(conn_, special_, startDate_, &wait);
        wait.close();
        pairs = ReadClashes(conn_);
    });
    ClashesList->clear();
    ClashesIDList.clear();
    for (const TClashPair &p : pairs) {
        ClashesList->addItem(p.text());
        ClashesIDList << p.idText();
    }
    labelclashes->setText(sys::countOf(pairs.size(), QStringLiteral("clashes")));
    details_->setEnabled(!pairs.isEmpty());
    // The loaded match will be a different one, so an earlier slot check no longer counts.
    UpdateButton->setEnabled(false);
    if (!pairs.isEmpty()) {
        // Setting the row from code does not emit itemClicked, so the handler is called directly
        // to load the first pair.
        ClashesList->setCurrentRow(0);
        ClashesListClick(0);
    } else {
        // With no pair left, the match last shown must not stay open for editing. Its transaction
        // is rolled back before the data set is closed, so an unsaved move is not kept.
        if (FIBMatchQuery.transaction().isActive())
            FIBMatchQuery.transaction().rollback();
        FIBMatchQuery.close();
        clearGrid();
    }
}

// Loads the pair of a list row into the match query and the grid. It serves mouse clicks as well
// as calls from scanAndList and ResolveClashClick, hence the range check and the explicit
// selection of the row.
void TClashResolutionForm::ClashesListClick(int row)
{
    if (row < 0 || row >= ClashesIDList.size())
        return;
    ClashesList->setCurrentRow(row);
    // The text "12,34" gives Match1 = 12 and Match2 = 34; a missing part reads as 0.
    const QStringList ids = ClashesIDList.at(row).split(QLatin1Char(','));
    // Moves not saved with "Resolve Clash" are dropped with their pair.
    if (FIBMatchQuery.isOpen() && FIBMatchQuery.state() != db::DataSetState::Browse)
        FIBMatchQuery.cancel();
    FIBMatchQuery.setParam(QStringLiteral("Match1"), ids.value(0).toInt());
    FIBMatchQuery.setParam(QStringLiteral("Match2"), ids.value(1).toInt());
    // matchScrolled runs in the same command as the refresh, so a failure in either is shown and
    // the date, venue and edit state are not updated from a pair that did not load.
    RunCommand(Failures, [&] {
        RefreshDataSet(FIBMatchQuery, true);
        matchScrolled();
    });
    fillGrid();
}

// Clears first, so if only one match of the pair is found the other column stays blank instead of
// showing the previous pair.
void TClashResolutionForm::fillGrid()
{
    clearGrid();
    if (!FIBMatchQuery.isOpen())
        return;
    // Reads a field of a given row. The loop needs no scrolling, which would run matchScrolled for
    // each match.
    auto value = [this](int row, const char *field) {
        return FIBMatchQuery.value(row, FIBMatchQuery.fieldIndex(QString::fromLatin1(field)));
    };
    // The grid has two columns, and gameHeaders_ and gameTexts_ two entries each, so further rows
    // are not read.
    for (int i = 0; i < FIBMatchQuery.recordCount() && i < 2; ++i) {
        TClashGame game;
        game.matchId = value(i, "MATCH_ID").toInt();
        game.competition = value(i, "COMPETITION").toString();
        game.team1 = value(i, "TEAM1").toString();
        game.team2 = value(i, "TEAM2").toString();
        game.ground = value(i, "GROUND").toString();
        game.roundNo = value(i, "ROUNDNO").toInt();
        game.start = value(i, "MATCH_TIME").toTime();
        game.end = value(i, "ENDTIME").toTime();
        gameHeaders_[i] = ClashGameHeader(i, game.matchId);
        gameTexts_[i] = ClashGameText(game);
        GridMatches->item(0, i)->setText(gameHeaders_[i]);
        auto *label = new QLabel(ClashGameHtml(gameTexts_[i]));
        label->setTextFormat(Qt::RichText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        // The label covers the cell. Letting the mouse through keeps cellClicked working, which is
        // how the user switches between the two matches.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        GridMatches->setCellWidget(1, i, label);
    }
}

// Resets the grid and its texts to two empty columns. setItem deletes the item it replaces, so
// repeated calls pile nothing up.
void TClashResolutionForm::clearGrid()
{
    gameHeaders_ = QStringList{QString(), QString()};
    gameTexts_ = QStringList{QString(), QString()};
    for (int c = 0; c < 2; ++c) {
        GridMatches->setItem(0, c, new QTableWidgetItem);
        GridMatches->removeCellWidget(1, c);
        GridMatches->setItem(1, c, new QTableWidgetItem);
    }
}

// Out-of-range columns give an empty string, through value().
QString TClashResolutionForm::gameHeader(int column) const
{
    return gameHeaders_.value(column);
}

QString TClashResolutionForm::gameText(int column) const
{
    return gameTexts_.value(column);
}

// Column 0 is the first record of the pair and column 1 the last, matching the order fillGrid
// writes them in. The move triggers matchScrolled, which updates the rest of the form.
void TClashResolutionForm::GridMatchesClickCell(int column)
{
    if (!FIBMatchQuery.isOpen() || FIBMatchQuery.isEmpty())
        return;
    RunCommand(Failures, [&] {
        if (column == 0)
            FIBMatchQuery.first();
        else if (column == 1)
            FIBMatchQuery.last();
    });
}

// Brings the day, venue and venue times to the current match and then opens it for editing. The
// day and venue are set first because showVenueTimes reads both from the controls.
void TClashResolutionForm::matchScrolled()
{
    if (!FIBMatchQuery.isOpen() || FIBMatchQuery.isEmpty())
        return;
    DayPicker->setDate(FIBMatchQuery.value(QStringLiteral("MATCH_DATE")).toDate());
    selectVenue(FIBMatchQuery.value(QStringLiteral("GROUND_ID")).toInt());
    showVenueTimes();
    // The current match is open for a new date, start or venue.
    if (FIBMatchQuery.state() == db::DataSetState::Browse)
        FIBMatchQuery.edit();
}

// Selects a ground by id without firing the combo box signal. Callers run showVenueTimes
// themselves afterwards, so the times are queried once and not twice.
void TClashResolutionForm::selectVenue(int groundId)
{
    const int index = ComboGroundIDs.indexOf(groundId);
    if (index < 0)
        return;
    const QSignalBlocker block(ComboGrounds);
    ComboGrounds->setCurrentIndex(index);
}

// Reacts to a new venue, date or start time of the current match. Each of them calls for a new
// slot check; a venue or date also moves the availability list, while a new start time
// recalculates the end.
void TClashResolutionForm::fieldChanged(int field)
{
    // Setting ENDTIME below reports a field change of its own, which is skipped here.
    if (settingEnd_)
        return;
    const QString name = FIBMatchQuery.field(field).name.toUpper();
    if (name == QLatin1String("GROUND_ID")) {
        checkSlot();
        selectVenue(FIBMatchQuery.value(field).toInt());
        showVenueTimes();
    } else if (name == QLatin1String("MATCH_DATE")) {
        checkSlot();
        DayPicker->setDate(FIBMatchQuery.value(field).toDate());
        showVenueTimes();
    } else if (name == QLatin1String("MATCH_TIME")) {
        // The check works from the start time and MATCHDURATION, not from ENDTIME, so it can run
        // before the new end time is set.
        checkSlot();
        settingEnd_ = true;
        try {
            FIBMatchQuery.setValue(
                QStringLiteral("ENDTIME"),
                fixtures::MatchEndTime(FIBMatchQuery.value(field).toTime(),
                                       FIBMatchQuery.value(QStringLiteral("MATCHDURATION")).toInt()));
        } catch (...) {
            settingEnd_ = false;
            throw;
        }
        settingEnd_ = false;
    }
}

// Counts the clashes the current match would have at its edited venue, date and time, and enables
// "Resolve Clash" when there are none.
void TClashResolutionForm::checkSlot()
{
    // Starts at -1 so that a failed count does not pass for a free slot: 0 enables the button,
    // while 2 or the untouched -1 disables it.
    int clashes = -1;
    RunCommand(Failures, [&] {
        clashes = CountSlotClashes(conn_, special_, FIBMatchQuery.value(QStringLiteral("MATCH_ID")).toInt(),
                                   FIBMatchQuery.value(QStringLiteral("GROUND_ID")).toInt(),
                                   FIBMatchQuery.value(QStringLiteral("MATCH_DATE")).toDate(),
                                   FIBMatchQuery.value(QStringLiteral("MATCH_TIME")).toTime(),
                                   FIBMatchQuery.value(QStringLiteral("MATCHDURATION")).toInt());
    });
    UpdateButton->setEnabled(clashes == 0);
}

// Saves the move and goes on to the next clash. The row is noted first, as it identifies the pair
// to remove once the save has succeeded.
void TClashResolutionForm::ResolveClashClick()
{
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    const int row = ClashesList->currentRow();
    const bool saved = SaveDataSet(FIBMatchQuery, QStringLiteral("updating match data"), true);
    // Reloads the pair whether or not the save worked, so the form shows what the database holds.
    RunCommand(Failures, [&] { RefreshDataSet(FIBMatchQuery, true); });
    // A move that could not be saved leaves its clash in the list.
    if (saved && row >= 0 && row < ClashesIDList.size()) {
        // takeItem hands the item over to the caller, who has to delete it. The id entry goes with
        // it, or later rows would open the wrong pair.
        delete ClashesList->takeItem(row);
        ClashesIDList.removeAt(row);
    }
    // The check that enabled the button belonged to the move just handled; a further move needs
    // its own.
    UpdateButton->setEnabled(false);
    labelclashes->setText(sys::countOf(ClashesIDList.size(), QStringLiteral("clashes")));
    // Three cases follow. With no pairs left the grid is emptied; after a save the first remaining
    // pair is opened, so saving row 2 of three leaves two and opens row 0; after a failed save the
    // same pair is redrawn from the reloaded data.
    if (ClashesIDList.isEmpty()) {
        ClashesList->setCurrentRow(-1);
        clearGrid();
    } else if (saved) {
        ClashesListClick(0);
    } else {
        fillGrid();
    }
}

void TClashResolutionForm::UpdateTimesClick()
{
    showVenueTimes();
}

// Goes through the combo box signal, so a changed index also loads that venue's times. Choosing
// the index already current does nothing.
void TClashResolutionForm::ChooseVenue(int index)
{
    ComboGrounds->setCurrentIndex(index);
}

// A field the grid has no column for counts as hidden.
bool TClashResolutionForm::timesColumnHidden(const QString &field) const
{
    const int column = timesModel_->columnOf(field);
    return column < 0 || cxMatchesGrid->isColumnHidden(column);
}

// Lists the matches at the chosen venue on the chosen day. With no venue selected the index is -1
// and the grid stays as it is.
void TClashResolutionForm::showVenueTimes()
{
    const int index = ComboGrounds->currentIndex();
    if (index < 0 || index >= ComboGroundIDs.size())
        return;
    RunCommand(Failures, [&] {
        cxMatchesQuery.close();
        // The text is set on every call because it depends on the interface language and on
        // special_, which is not known until FormShow has run.
        cxMatchesQuery.setSelectSql(VenueAvailabilitySql(special_, Globals().InterfaceLanguage));
        cxMatchesQuery.setParam(QStringLiteral("GID"), ComboGroundIDs.at(index));
        cxMatchesQuery.setParam(QStringLiteral("MDate"), DayPicker->date());
        OpenDataSet(cxMatchesQuery);
    });
    // The venue type and the number of games are shown in special clash mode and hidden otherwise.
    for (const char *field : {"VENUETYPE", "NUMBER"}) {
        const int column = timesModel_->columnOf(QString::fromLatin1(field));
        if (column >= 0)
            cxMatchesGrid->setColumnHidden(column, !special_);
    }
}

} // namespace pennant::results
