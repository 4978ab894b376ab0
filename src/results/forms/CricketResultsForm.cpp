/*
 * Runs the entry window of one cricket match: innings totals, points, players and their figures,
 * votes and officials. The match row and the four team innings rows are cached and go to the
 * database together when Save gathers them into a card, while players' innings rows are posted and
 * committed one at a time. Changes to results travel from the data sets through cardFromData to
 * the points rules and back through cardToData, with updating_ keeping those writes from starting
 * the handlers again. Commands that add or remove players end in UpdatePlayers, which reads the
 * player lists again. Arrays are indexed from 0 by team and innings, whereas method arguments and
 * the database count from 1.
 */
#include "results/forms/CricketResultsForm.h"
#include "results/forms/PlayerCricketStatsForm.h"
#include "results/CricketMatchExtras.h"
#include "results/forms/MatchEntryPages.h"
#include "results/forms/RegisterPlayerForm2.h"
#include "organisation/forms/TribunalForm.h"
#include "organisation/forms/UpdateUmpiresForm.h"
#include "core/SqlHelpers.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/MaindataModule.h"
#include "core/RecordChanged.h"
#include "core/Rights.h"
#include "shell/forms/WaitForm.h"
#include "platform/ui/WaitCursor.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <set>
#include <vector>

namespace pennant::results {

namespace {

// A command shows its refusal, or any other failure, in an error box.
const CommandFailures Failures{.shows = CommandShows::Everything};

// Keeps "no points entered" apart from zero: null or blank text gives no value, while "0" gives
// 0.0.
std::optional<double> OptionalReal(const QVariant &v)
{
    if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty())
        return std::nullopt;
    return v.toDouble();
}

QString InningsCaption(int innings, const QString &team)
{
    return (innings == 1 ? QStringLiteral("1st Innings - ") : QStringLiteral("2nd Innings - ")) + team;
}

} // namespace

// Loads and builds the whole window here, so an exception from a read leaves the constructor and
// no form comes into being; ShowCricketResults constructs it inside RunCommand for that reason.
TCricketResultsForm::TCricketResultsForm(db::Connection &connection, int matchId, QWidget *parent)
    : Form(parent), MatchID(matchId), conn_(connection), match_(connection), grounds_(connection), howOut_(connection),
      registeredData_{db::DataSet(connection), db::DataSet(connection)},
      inMatchData_{db::DataSet(connection), db::DataSet(connection)},
      votes_(std::make_unique<TMatchVotes>(connection)),
      officials_(connection, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("CricketResultsForm"));
    setWindowTitle(QStringLiteral("Cricket Match Entry Form"));
    // The default way to open the allocation window. It is held as a callable, so EditOfficials
    // does not depend on that window directly.
    OpenOfficialAllocation = [this](int compId, int matchId) {
        organisation::ShowMatchOfficialAllocation(conn_, compId, matchId, this);
    };
    OpenReportedOffence = [](db::Transaction &tr, int tribunalId) {
        return organisation::EditReportedOffence(tr, tribunalId);
    };
    // The data sets must exist before load, which sets their SQL and hands references to them to
    // the grids and field bindings.
    for (auto &team : innings_)
        for (auto &inn : team)
            inn = std::make_unique<db::DataSet>(connection);
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 2; ++i) {
            playerInnings_[t][i] = std::make_unique<db::DataSet>(connection);
            fielders_[t][i] = std::make_unique<db::DataSet>(connection);
        }
    load();
}

TCricketResultsForm::~TCricketResultsForm() = default;

void TCricketResultsForm::load()
{
    // Has to come before the innings data sets are opened: each is put into edit straight after
    // opening and needs its row to be there.
    PrepareCricketMatch(conn_, MatchID);  // the first open makes the innings rows and zeroed points
    info_ = ReadCricketMatch(conn_, MatchID);
    types_ = ReadResultTypes(conn_, info_.resultTemplate);

    match_.setSelectSql(CricketMatchRowSelect());
    match_.setParam(QStringLiteral("MatchID"), MatchID);
    // With cached updates the edits stay in the data set, so Cancel can drop them without touching
    // the database.
    match_.setCachedUpdates(true);
    match_.open();
    match_.edit();
    const int teams[2] = {info_.team1, info_.team2};
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 2; ++i) {
            db::DataSet &d = *innings_[t][i];
            d.setSelectSql(CricketTeamInningsSelect());
            d.setParam(QStringLiteral("MatchID"), MatchID);
            d.setParam(QStringLiteral("TeamID"), teams[t]);
            // The arrays count innings from 0, the database from 1.
            d.setParam(QStringLiteral("Innings"), i + 1);
            d.setCachedUpdates(true);
            d.open();
            d.edit();
        }
    // Opened before the tabs are built, because the ground and how-out lookups are made from these
    // two data sets.
    grounds_.setSelectSql(CricketGroundsSelect());
    grounds_.open();
    howOut_.setSelectSql(HowOutSelect(false));
    howOut_.open();

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(info_.compName, this));
    top->addWidget(new QLabel(info_.season, this));
    top->addStretch();
    layout->addLayout(top);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);
    auto *matchPage = new QWidget;
    buildMatchTab(matchPage);
    tabs_->addTab(matchPage, QStringLiteral("Match"));
    // The page pointer is kept so that the tab handler below can recognise the page without
    // relying on its position or caption.
    auto *players = playersPage_ = new QWidget;
    buildPlayersTab(players);
    tabs_->addTab(players, QStringLiteral("Players"));
    tabs_->addTab(buildTeamTab(1), InningsCaption(1, info_.team1Name));
    tabs_->addTab(buildTeamTab(2), QStringLiteral("Away Team"));

    auto *details = new QWidget;
    {
        ui::FieldBindings *f = new ui::FieldBindings(
            match_,
            {{"MATCH_NOTES", "Match Comments", ui::FieldKind::Text},
             {"WEATHER", "Weather Conditions"},
             {"GATETAKING", "Gate Taking", ui::FieldKind::Number, {}, 2},
             {"ATTENDANCE", "Attendance", ui::FieldKind::Number, {}, 0},
             {"LOCKED", "Locked", ui::FieldKind::Check},
             {"IMPORTED", "Imported?", ui::FieldKind::Check}},
            details);
        // Makes the page the owner, so these bindings are freed with it. Unlike the innings and
        // match bindings they are not kept in a member, and submitAll does not go through them.
        f->setParent(details);
        auto *l = new QVBoxLayout(details);
        l->addWidget(f->panel());
        l->addStretch();
    }
    tabs_->addTab(details, QStringLiteral("Match Details"));
    auto *reports = new QWidget;
    {
        ui::FieldBindings *f = new ui::FieldBindings(
            match_, {{"MATCHREPORT1", qPrintable(info_.team1Name)}, {"MATCHREPORT2", qPrintable(info_.team2Name)}},
            reports);
        f->setParent(reports);
        auto *l = new QVBoxLayout(reports);
        l->addWidget(f->panel());
    }
    tabs_->addTab(reports, QStringLiteral("Team Match Reports"));
    auto *votesPage = votesPage_ = new QWidget;
    buildVotesTab(votesPage);
    tabs_->addTab(votesPage, QStringLiteral("Votes"));
    auto *officialsPage = officialsPage_ = new QWidget;
    buildOfficialsTab(officialsPage);
    tabs_->addTab(officialsPage, QStringLiteral("Officials"));
    // Connected only after the pages are in place: adding the first page to an empty tab widget
    // already changes the current tab and would run this handler during building.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        // The player row being typed is posted before the lists are read again. The tab has
        // already changed by now, so a refusal is shown but does not hold the user on the old
        // page.
        PostPlayerInnings();
        // By the page itself: its tab shows the customer's words.
        const QWidget *tab = tabs_->widget(index);
        // Players and votes are read at each visit to their tab; officials only at the first,
        // since EditOfficials refreshes them itself.
        RunCommand(Failures, [&] {
            if (tab == playersPage_)
                UpdatePlayers();
            else if (tab == votesPage_)
                LoadVotes();
            else if (tab == officialsPage_ && !officials_.isOpen())
                OpenOfficials();
        });
    });

    auto *buttons = new QHBoxLayout;
    undo_ = new QPushButton(QStringLiteral("Undo"), this);
    // Undo is offered only when the match counted as played at the time it was read.
    undo_->setVisible(info_.played);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    buttons->addWidget(undo_);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TCricketResultsForm::Save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(undo_, &QPushButton::clicked, this, &TCricketResultsForm::Undo);
    connect(help, &QPushButton::clicked, this, [this] { helpRequested(); });

    // What is typed into the scorecard is never dropped unasked (Cancel,
    // Escape, the close box); the question's Yes is OK.
    registerTypedData(QStringLiteral("MatchesQuery"), match_,
                      [] { return QStringLiteral("the match's result, points and details"); });
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 2; ++i) {
            // Copied into the lambdas below, which outlive this loop. For t = 1 and i = 0 the
            // names become "Team2Innings1Query" and "the 1st innings of" the second team.
            const QString side = t == 0 ? info_.team1Name : info_.team2Name;
            const QString innings = i == 0 ? QStringLiteral("1st") : QStringLiteral("2nd");
            registerTypedData(QStringLiteral("Team%1Innings%2Query").arg(t + 1).arg(i + 1), *innings_[t][i],
                              [=] { return QStringLiteral("the %1 innings of %2").arg(innings, side); });
            registerTypedData(QStringLiteral("Team%1PlayerInnings%2Query").arg(t + 1).arg(i + 1),
                              *playerInnings_[t][i],
                              [=] { return QStringLiteral("the %1 innings players' figures of %2").arg(innings, side); });
        }
    // Save returns nothing, so success is read from the window: accept hides it, while a refused
    // or failed save leaves it visible and gives false here.
    setTypedWorkSave([this] {
        Save();
        return !isVisible();
    });
    // The count labels on the Players tab have no text until this first call.
    UpdatePlayers();
    tabs_->setCurrentIndex(0);
    settleTypedWork();
}

// Lays out the four innings boxes with teams as columns and innings as rows, and the match fields
// in a third column. It also sets the change handlers that turn typing into extras, points and
// completion codes.
void TCricketResultsForm::buildMatchTab(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    // Eleven choices, 0 to 10, so an impossible number of wickets cannot be picked.
    QList<std::pair<QVariant, QString>> wickets;
    for (int w = 0; w <= 10; ++w)
        wickets.append({w, QString::number(w)});
    // Each code is both the stored value and the text shown.
    QList<std::pair<QVariant, QString>> codes;
    for (const char *c : {"C/C", "DEC", "U/F", "N/I", "A/O"})
        codes.append({QString::fromLatin1(c), QString::fromLatin1(c)});
    // Puts the boxes in the order the score is spoken: for 3 wickets and 120 runs, style "W" asks
    // for 3 and then 120, other styles for 120 and then 3.
    const bool wicketsFirst = info_.scoreStyle == QLatin1String("W");
    const QString names[2] = {info_.team1Name, info_.team2Name};
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 2; ++i) {
            QList<ui::FieldDef> defs;
            ui::FieldDef runs("SCORE", "Runs", ui::FieldKind::Number, {}, 0);
            ui::FieldDef wkts("WKTS", "Wickets", ui::FieldKind::Lookup, ui::Lookup::fromPairs(wickets));
            defs << (wicketsFirst ? wkts : runs) << (wicketsFirst ? runs : wkts);
            defs << ui::FieldDef("FINALISATION_CODE", "Completion", ui::FieldKind::Lookup, ui::Lookup::fromPairs(codes))
                 << ui::FieldDef("PENALTIES", "Pen Runs", ui::FieldKind::Number, {}, 0)
                 << ui::FieldDef("BYES", "Byes", ui::FieldKind::Number, {}, 0)
                 << ui::FieldDef("LEG_BYES", "Leg Byes", ui::FieldKind::Number, {}, 0)
                 << ui::FieldDef("WIDES", "Wides", ui::FieldKind::Number, {}, 0)
                 << ui::FieldDef("NO_BALLS", "No Balls", ui::FieldKind::Number, {}, 0)
                 << ui::FieldDef("EXTRAS", "Total", ui::FieldKind::Number, {}, 0)
                 << ui::FieldDef("OVERS", "Overs", ui::FieldKind::Number, {}, 1)
                 << ui::FieldDef("HIGHLIGHTS", "Highlights:", ui::FieldKind::Text);
            auto *box = new QGroupBox(InningsCaption(i + 1, names[t]), page);
            auto *l = new QVBoxLayout(box);
            // Kept in a member because submitAll has to submit these editors before a save.
            inningsFields_[t][i] = std::make_unique<ui::FieldBindings>(*innings_[t][i], defs, box);
            l->addWidget(inningsFields_[t][i]->panel());
            grid->addWidget(box, i, t);
            // Wickets recalculate the points and the completion; the extras boxes the extras.
            innings_[t][i]->changed = [this, t, i](const db::DataSetChange &c) {
                if (c.kind != db::DataSetChange::FieldChanged || updating_)
                    return;
                // Runs only mark the result as changed; the points wait until the wickets are
                // entered. Penalty runs count as extras. A total typed straight into EXTRAS stays
                // until one of the five parts changes.
                const QString field = innings_[t][i]->field(c.field).name.toUpper();
                if (field == QLatin1String("WKTS"))
                    WicketsChanged(t + 1, i + 1);
                else if (field == QLatin1String("SCORE"))
                    resultTyped_ = true;
                else if (QStringList{"BYES", "LEG_BYES", "WIDES", "NO_BALLS", "PENALTIES"}.contains(field))
                    SetExtras(t + 1, i + 1);
            };
        }

    // Only the result types of this match's result template are offered; the type's id is stored
    // and its name shown.
    QList<std::pair<QVariant, QString>> typeItems;
    for (const TResultType &type : types_)
        typeItems.append({type.id, type.name});
    QList<ui::FieldDef> defs;
    // The prefix gives both teams' columns from one list: t = 2 makes TEAM2_POINTS,
    // TEAM2_TOTAL_PTS and so on. cardFromData and cardToData build the names in the same way.
    for (int t = 1; t <= 2; ++t) {
        const QString p = QStringLiteral("TEAM%1_").arg(t);
        defs << ui::FieldDef(p + "RESULT_TYPE", QStringLiteral("Result (%1)").arg(names[t - 1]), ui::FieldKind::Lookup,
                             ui::Lookup::fromPairs(typeItems))
             << ui::FieldDef(p + "POINTS", "Match Points", ui::FieldKind::Number, {}, 2)
             << ui::FieldDef(p + "BATTING_PTS", "Batting", ui::FieldKind::Number, {}, 2)
             << ui::FieldDef(p + "BOWLING_PTS", "Bowling", ui::FieldKind::Number, {}, 2)
             << ui::FieldDef(p + "OVERSPENALTIES", "Penalty Overs", ui::FieldKind::Number, {}, 2)
             << ui::FieldDef(p + "TOTAL_PTS", "Total Match Points", ui::FieldKind::Number, {}, 2);
    }
    defs << ui::FieldDef("WASHOUT", "No Play/Washout", ui::FieldKind::Check)
         << ui::FieldDef("NUMBER_OF_DAYS", "Days", ui::FieldKind::Number, {}, 0)
         << ui::FieldDef("MATCH_DATE", "Day 1", ui::FieldKind::Date) << ui::FieldDef("DATE2", "Day 2", ui::FieldKind::Date)
         << ui::FieldDef("DATE3", "Day 3", ui::FieldKind::Date) << ui::FieldDef("DATE4", "Day 4", ui::FieldKind::Date)
         << ui::FieldDef("GROUND_ID", "Played at:", ui::FieldKind::Lookup,
                         ui::Lookup::fromDataSet(grounds_, "GROUND_ID", "NAME"))
         << ui::FieldDef("MATCH_TIME", "Time", ui::FieldKind::Time)
         << ui::FieldDef("INCLUDE_IN_STATS", "Include in Statistics", ui::FieldKind::Check);
    matchFields_ = std::make_unique<ui::FieldBindings>(match_, defs, page);
    grid->addWidget(matchFields_->panel(), 0, 2, 2, 1);
    match_.changed = [this](const db::DataSetChange &c) {
        // cardToData writes the RESULT_TYPE columns itself. Without the updating_ test such a
        // write would call ChooseResultType, which calls cardToData again.
        if (c.kind != db::DataSetChange::FieldChanged || updating_)
            return;
        const QString field = match_.field(c.field).name.toUpper();
        if (field == QLatin1String("NUMBER_OF_DAYS"))
            ShowHideDays(match_.value(field).toInt());
        // The team is read from the column name: TEAM1_RESULT_TYPE gives 1 and the only other name
        // let through gives 2.
        if (field == QLatin1String("TEAM1_RESULT_TYPE") || field == QLatin1String("TEAM2_RESULT_TYPE"))
            ChooseResultType(field.startsWith(QLatin1String("TEAM1")) ? 1 : 2, match_.value(field).toInt());
    };
    // "Won Toss?" and "Batted First?" name team 1 when ticked, team 2 when not.
    const auto teamBox = [this, page](const char *caption, const char *field) {
        auto *box = new QCheckBox(QString::fromLatin1(caption), page);
        // Ticked before the signal is connected, so showing the stored team writes nothing. When
        // neither team is stored the box is unticked, and the row stays as it is until the user
        // toggles it.
        box->setChecked(match_.value(QString::fromLatin1(field)).toInt() == info_.team1);
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            match_.setValue(QString::fromLatin1(field), on ? info_.team1 : info_.team2);
        });
        return box;
    };
    auto *tossRow = new QHBoxLayout;
    tossRow->addWidget(teamBox("Won Toss?", "TOSS"));
    tossRow->addWidget(teamBox("Batted First?", "BATTED_FIRST"));
    grid->addLayout(tossRow, 2, 0);
    // Must follow the making of matchFields_, whose editors and labels it shows or hides.
    ShowHideDays(match_.value(QStringLiteral("NUMBER_OF_DAYS")).toInt());
    recalc_ = new QCheckBox(QStringLiteral("Score Recalculation"), page);
    recalc_->setToolTip(QStringLiteral("Automatic score recalculation will take place if this box is checked."));
    // Starts ticked each time the window opens; the choice is not stored. It governs
    // ChooseResultType and WicketsChanged, and Save passes it on.
    recalc_->setChecked(true);
    grid->addWidget(recalc_, 2, 2);
}

// Builds one column per team: the registered players above, those in the match below, and the
// commands between and under them. The queries are only set up here; UpdatePlayers reads them.
void TCricketResultsForm::buildPlayersTab(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    const int teams[2] = {info_.team1, info_.team2};
    const QString names[2] = {InningsCaption(1, info_.team1Name), info_.team2Name};
    for (int t = 0; t < 2; ++t) {
        db::DataSet &reg = registeredData_[t];
        reg.setSelectSql(CricketRegisteredPlayersSelect());
        reg.setParam(QStringLiteral("teamid"), teams[t]);
        reg.setParam(QStringLiteral("CompID"), info_.compId);
        // Both are lists to pick from, never typed into.
        reg.setUpdateMode(db::UpdateMode::ReadOnly);
        db::DataSet &in = inMatchData_[t];
        in.setUpdateMode(db::UpdateMode::ReadOnly);
        in.setSelectSql(CricketMatchPlayersSelect());
        in.setParam(QStringLiteral("matchid"), MatchID);
        in.setParam(QStringLiteral("teamid"), teams[t]);

        grid->addWidget(new QLabel(names[t], page), 0, t);
        registered_[t] = new QTableView(page);
        registered_[t]->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Several registered players can be marked and added in one go, whereas the list of
        // players in the match allows one row, as removal asks about one player.
        registered_[t]->setSelectionMode(QAbstractItemView::MultiSelection);
        // The view is the model's parent, so the model is freed with it.
        registered_[t]->setModel(new ui::DataSetModel(reg, {{"PLAYERNAME", "Player Name"},
                                                           {"DATE_OF_BIRTH", "DOB", ui::FieldKind::Date},
                                                           {"ALTERNATE_ID", "Alt ID"}},
                                                      registered_[t]));
        grid->addWidget(registered_[t], 1, t);
        auto *add = new QPushButton(QStringLiteral("Add selected players to match"), page);
        grid->addWidget(add, 2, t);
        countLabel_[t] = new QLabel(page);
        grid->addWidget(countLabel_[t], 3, t);
        inMatch_[t] = new QTableView(page);
        inMatch_[t]->setSelectionBehavior(QAbstractItemView::SelectRows);
        inMatch_[t]->setSelectionMode(QAbstractItemView::SingleSelection);
        inMatch_[t]->setModel(
            new ui::DataSetModel(in, {{"SURNAME", "Surname"}, {"FIRST_NAME", "First Name"}}, inMatch_[t]));
        grid->addWidget(inMatch_[t], 4, t);
        auto *remove = new QPushButton(QStringLiteral("Remove selected player from match"), page);
        grid->addWidget(remove, 5, t);
        auto *registerNew = new QPushButton(QStringLiteral("Register or Add New Player to team"), page);
        grid->addWidget(registerNew, 6, t);
        connect(add, &QPushButton::clicked, this, [this, t] { AddSelectedPlayers(t + 1); });
        // A double-click runs the same command as the button, so it adds the whole selection and
        // not just the row under the mouse.
        connect(registered_[t], &QTableView::doubleClicked, this, [this, t] { AddSelectedPlayers(t + 1); });
        connect(remove, &QPushButton::clicked, this, [this, t] { RemoveSelectedPlayer(t + 1); });
        connect(registerNew, &QPushButton::clicked, this, [this, t] { RegisterNewPlayer(t + 1); });
    }
}

// Builds the page for team 1 or 2 with a grid of player figures per innings. Each grid edits its
// own data set, whose post handlers set the flags and commit the row, so the page needs no save
// step of its own.
QWidget *TCricketResultsForm::buildTeamTab(int team)
{
    const int t = team - 1;
    const int teams[2] = {info_.team1, info_.team2};
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *sub = new QTabWidget(page);
    layout->addWidget(sub);
    for (int i = 0; i < 2; ++i) {
        db::DataSet &f = *fielders_[t][i];
        f.setSelectSql(CricketFieldersSelect());
        f.setParam(QStringLiteral("matchid"), MatchID);
        f.setParam(QStringLiteral("innings"), i + 1);
        // Fielders and bowlers come from the opposing side: for the first team (t = 0) this is
        // teams[1], the second team.
        f.setParam(QStringLiteral("teamid"), teams[1 - t]);
        f.open();
        db::DataSet &d = *playerInnings_[t][i];
        d.setSelectSql(CricketPlayerInningsSelect());
        d.setParam(QStringLiteral("matchid"), MatchID);
        d.setParam(QStringLiteral("innings"), i + 1);
        d.setParam(QStringLiteral("teamid"), teams[t]);
        d.setUpdateTable(QStringLiteral("PLAYERINNINGS"), {"MATCH_ID", "PLAYER_ID", "TEAM_ID", "INNINGS_NUM"});
        d.setUpdateMode(db::UpdateMode::Edit);
        // The how-out code decides whether the player batted and was out;
        // bowling figures (overs or balls) that he bowled.
        d.beforePost = [](db::DataSet &ds) {
            // Worked out at every post, so the stored flags cannot drift away from the how-out
            // code the user picked.
            const THowOutFlags flags = HowOutFlags(ds.value("HOW_OUT_ID").toString());
            ds.setValue("BATTED", flags.batted ? "T" : "F");
            ds.setValue("NOT_OUT", flags.notOut ? "T" : "F");
            // Either figure is enough: 0 overs and 4 balls counts as having bowled. When both are
            // cleared, the flag goes back to F.
            const bool bowled = ds.value("OVERS").toDouble() > 0 || ds.value("BALLS").toInt() > 0;
            ds.setValue("BOWLED", bowled ? "T" : "F");
        };
        // The row and the flag on his season row are committed together.
        d.afterPost = [this](db::DataSet &ds) {
            // Uses the row's own transaction. If this throws, the commit below is not reached and
            // neither change becomes permanent.
            FlagPlayerSeasonRow(ds.transaction(), ds.value("PLAYER_ID").toInt(), ds.value("TEAM_ID").toInt(),
                                info_.compId);
            // Retaining keeps the transaction going after the commit, so the grid's data set can
            // stay open for the next row.
            ds.transaction().commitRetaining();
        };
        // Opened after its handlers are set and before the model is built on it.
        d.open();
        auto *grid = new QTableView(page);
        grid->setModel(new ui::DataSetModel(
            d,
            {{"NAME", "Player Name", ui::FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly},
             {"PLAYER_ID", "ID No", ui::FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly},
             {"BAT_POSITION", "Order", ui::FieldKind::Number, {}, 0},
             {"HOW_OUT_ID", "How Out", ui::FieldKind::Lookup, ui::Lookup::fromDataSet(howOut_, "CODE", "NAME")},
             {"ASSISTOR_ID", "Fielder", ui::FieldKind::Lookup, ui::Lookup::fromDataSet(f, "PLAYER_ID", "NAME")},
             {"BOWLER_ID", "Bowler", ui::FieldKind::Lookup, ui::Lookup::fromDataSet(f, "PLAYER_ID", "NAME")},
             {"RUNS_SCORED", "Runs", ui::FieldKind::Number, {}, 0},
             {"FOW", "FOW", ui::FieldKind::Number, {}, 0},
             {"OVERS", "Overs", ui::FieldKind::Number, {}, 1},
             {"WKTS", "Wkts", ui::FieldKind::Number, {}, 0},
             {"RUNS_CONCEDED", "Runs*", ui::FieldKind::Number, {}, 0},
             {"ALTERNATE_ID", "ALT ID", ui::FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly}},
            grid));
        // The alternate id, when shown, takes the place of the id column.
        grid->horizontalHeader()->moveSection(AltIdColumn, 2);
        // Hidden at first to agree with the unticked "Show Alternate ID" box; SetShowAlternateID
        // swaps it with the id column.
        grid->setColumnHidden(AltIdColumn, true);
        // Positions in the column list above: 3 is How Out, 4 Fielder and 5 Bowler. Moving a
        // header section changes only where a column is drawn, not these numbers, but reordering
        // the list would.
        for (int c : {3, 4, 5})
            grid->setItemDelegateForColumn(c, ui::createFieldDelegate(ui::FieldKind::Lookup, grid));
        piGrid_[t][i] = grid;
        // With this policy the actions added to the grid make up its context menu.
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto *editStats = new QAction(QStringLiteral("&Edit Player Game Stats"), grid);
        auto *clearFielder = new QAction(QStringLiteral("Clear &Fielder"), grid);
        auto *clearBowler = new QAction(QStringLiteral("Clear &Bowler"), grid);
        auto *offence = new QAction(QStringLiteral("&Reported Offence"), grid);
        grid->addActions({editStats, clearFielder, clearBowler, offence});
        // Values are captured by copy because teams is a local array that is gone when the action
        // fires; rows points to a data set owned by the form.
        const auto editPlayerStats = [this, rows = &d, batting = teams[t], fielding = teams[1 - t], innings = i + 1] {
            // Posts first, so that the stats window reads the stored figures and not those from
            // before the edit. The rows are read again afterwards, because that window works on
            // the connection and not on this data set.
            PostPlayerInnings();
            if (rows->isEmpty())
                return;
            TEditPlayerCricketstats::EditPlayerInnings(conn_, MatchID, rows->value("PLAYER_ID").toInt(), innings,
                                                       batting, fielding, this);
            RefreshDataSet(*rows, true);
        };
        connect(editStats, &QAction::triggered, this, editPlayerStats);
        connect(grid, &QTableView::doubleClicked, this, editPlayerStats);
        connect(offence, &QAction::triggered, this, [this, team, i] { ReportOffence(team, i + 1); });
        // Clearing the fielder or bowler of the current row; only when it has one.
        db::DataSet *rows = &d;
        // Makes the handler for either column, so both menu commands share one rule. The field
        // name is a string literal and therefore outlives the call.
        const auto clearer = [this, rows](const char *field) {
            return [this, rows, field] {
                if (rows->isEmpty() || rows->value(QString::fromLatin1(field)).toInt() <= 0)
                    return;
                // A row already in edit keeps its other typed changes, which the post below then
                // stores together with the cleared field.
                if (rows->state() == db::DataSetState::Browse)
                    rows->edit();
                // Cleared to null and not to 0, which would stand for a player id.
                rows->setValue(QString::fromLatin1(field), QVariant());
                PostPlayerInnings();
            };
        };
        connect(clearFielder, &QAction::triggered, this, clearer("ASSISTOR_ID"));
        connect(clearBowler, &QAction::triggered, this, clearer("BOWLER_ID"));
        auto *inner = new QWidget;
        auto *l = new QVBoxLayout(inner);
        l->addWidget(grid);
        // Only the second innings can take over the players of the first.
        if (i == 1) {
            auto *add = new QPushButton(QStringLiteral("&Add 1st Innings Players"), inner);
            connect(add, &QPushButton::clicked, this, [this, team] { AddFirstInningsPlayers(team); });
            l->addWidget(add);
        }
        sub->addTab(inner, i == 0 ? QStringLiteral("1st Innings") : QStringLiteral("2nd Innings"));
    }
    // Moving between the innings stores the row being typed, as changing the main tab does.
    connect(sub, &QTabWidget::currentChanged, this, [this] { PostPlayerInnings(); });
    // "Show Alternate ID": the two teams' boxes follow each other.
    ShowAlternateID[t] = new QCheckBox(QStringLiteral("Show Alternate ID"), page);
    layout->addWidget(ShowAlternateID[t]);
    connect(ShowAlternateID[t], &QCheckBox::toggled, this, [this](bool on) { SetShowAlternateID(on); });
    return page;
}

// Brings both teams' boxes and the four grids to the same state, whichever box was clicked.
void TCricketResultsForm::SetShowAlternateID(bool on)
{
    // The pointers are tested because the two team pages are built one after the other.
    for (QCheckBox *box : ShowAlternateID)
        if (box && box->isChecked() != on) {
            // Setting the other box would emit toggled and call this method again; the blocker
            // stops that for the length of this block.
            const QSignalBlocker quiet(box);
            box->setChecked(on);
        }
    for (auto &team : piGrid_)
        for (QTableView *grid : team)
            if (grid) {
                // One of the two id columns is shown at a time, never both.
                grid->setColumnHidden(IdColumn, on);
                grid->setColumnHidden(AltIdColumn, !on);
            }
}

// Shows the date editors that the number of days calls for. With 3 days, DATE2 and DATE3 show and
// DATE4 is hidden; a hidden date keeps its value.
void TCricketResultsForm::ShowHideDays(int days)
{
    // Without a usable number, for example while the box is empty, the editors stay as they are.
    if (days <= 0)
        return;
    const char *fields[] = {"MATCH_DATE", "DATE2", "DATE3", "DATE4"};
    // Starts at 2 because the first day always shows.
    for (int d = 2; d <= 4; ++d) {
        const QString field = QString::fromLatin1(fields[d - 1]);
        if (QWidget *editor = matchFields_->editor(field))
            editor->setVisible(days >= d);
        if (QWidget *label = matchFields_->label(field))
            label->setVisible(days >= d);
    }
}

// Posts whichever of the four player grids has a row in edit or insert. It stops at the first
// refusal and returns false; rows posted before that are already committed by afterPost. Callers
// that must not go on with an unsaved row, such as Save, test the result.
bool TCricketResultsForm::PostPlayerInnings()
{
    for (auto &team : playerInnings_)
        for (auto &d : team) {
            if (!d->isOpen() || d->state() == db::DataSetState::Browse)
                continue;
            const bool posted = RunCommand(QStringLiteral("updating player innings data"), [&] {
                try {
                    d->post();
                } catch (const db::DbError &) {
                    // Nothing of the refused row stays in the window's transaction.
                    d->transaction().rollbackRetaining();
                    // Thrown on so that RunCommand shows the failure and returns false.
                    throw;
                }
            });
            if (!posted)
                return false;
        }
    return true;
}

void TCricketResultsForm::AddFirstInningsPlayers(int team)
{
    // The results:: prefix picks the free function; without it the name would mean this method.
    // The whole command runs under one failure message.
    RunCommand(QStringLiteral("updating player innings data"),
               [&] { results::AddFirstInningsPlayers(conn_, MatchID, team == 1 ? info_.team1 : info_.team2); });
    // Runs after a failure as well, so the grids show what the database holds.
    UpdatePlayers();
}

// Reads again what depends on who plays in the match: fielders, innings rows, both player lists
// and the counts. Open edits should be posted first, which is why its callers that follow typing
// call PostPlayerInnings.
void TCricketResultsForm::UpdatePlayers()
{
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 2; ++i) {
            if (!playerInnings_[t][i]->isOpen())
                continue;  // still being built
            // Needed as well as the innings rows: a player added to one team becomes a possible
            // fielder or bowler in the other team's grid.
            RefreshDataSet(*fielders_[t][i], false);
            RefreshDataSet(*playerInnings_[t][i], false);
        }
    for (int t = 0; t < 2; ++t) {
        RefreshDataSet(registeredData_[t], false);
        RefreshDataSet(inMatchData_[t], false);
        countLabel_[t]->setText(QString::number(inMatchData_[t].recordCount()) + QStringLiteral(" Players"));
    }
}

// Copies the data sets into a plain card that the points rules can work on without touching the
// window. It reads the data sets and not the editors, so Save calls submitAll first.
TCricketPoints TCricketResultsForm::cardFromData() const
{
    TCricketPoints card;
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 2; ++i) {
            const db::DataSet &d = *innings_[t][i];
            TInningsEntry &e = card.innings[t][i];
            e.score = d.value("SCORE").toInt();
            e.wickets = d.value("WKTS").toInt();
            // Trimmed so that padding from a fixed-width column does not make equal codes differ;
            // cardToData compares in the same way.
            e.completion = d.value("FINALISATION_CODE").toString().trimmed();
            e.byes = d.value("BYES").toInt();
            e.legByes = d.value("LEG_BYES").toInt();
            e.wides = d.value("WIDES").toInt();
            e.noBalls = d.value("NO_BALLS").toInt();
            e.penalties = d.value("PENALTIES").toInt();
            e.extras = d.value("EXTRAS").toInt();
            e.overs = d.value("OVERS").toDouble();
            e.minutes = d.value("MINUTES").toInt();
            e.highlights = d.value("HIGHLIGHTS").toString();
        }
        const QString p = QStringLiteral("TEAM%1_").arg(t + 1);
        TSidePoints &s = card.side[t];
        // The only figure that keeps "empty" apart from zero; for the others a null is read as 0.
        s.points = OptionalReal(match_.value(p + "POINTS"));
        s.batting = match_.value(p + "BATTING_PTS").toDouble();
        s.bowling = match_.value(p + "BOWLING_PTS").toDouble();
        s.oversPenalties = match_.value(p + "OVERSPENALTIES").toDouble();
        s.total = match_.value(p + "TOTAL_PTS").toDouble();
        s.resultType = match_.value(p + "RESULT_TYPE").toInt();
    }
    card.forfeit = match_.value("FORFEIT").toString().trimmed().toUpper() == QLatin1String("T");
    return card;
}

// Writes back only what the rules work out: extras, completion, points, result type and forfeit.
// Runs, wickets, the parts of the extras and the penalty overs are the user's input and are not
// touched.
void TCricketResultsForm::cardToData(const TCricketPoints &card)
{
    // Set for the whole copy, so the change handlers ignore these writes.
    updating_ = true;
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 2; ++i) {
            db::DataSet &d = *innings_[t][i];
            const TInningsEntry &e = card.innings[t][i];
            // Written only when different, so an innings row the rules did not alter is not
            // changed by the copy.
            if (d.value("EXTRAS").toInt() != e.extras)
                d.setValue("EXTRAS", e.extras);
            if (d.value("FINALISATION_CODE").toString().trimmed() != e.completion)
                d.setValue("FINALISATION_CODE", e.completion);
        }
        const QString p = QStringLiteral("TEAM%1_").arg(t + 1);
        const TSidePoints &s = card.side[t];
        // No points goes back as null, the reverse of OptionalReal.
        match_.setValue(p + "POINTS", s.points ? QVariant(*s.points) : QVariant());
        match_.setValue(p + "BATTING_PTS", s.batting);
        match_.setValue(p + "BOWLING_PTS", s.bowling);
        match_.setValue(p + "TOTAL_PTS", s.total);
        match_.setValue(p + "RESULT_TYPE", s.resultType);
    }
    match_.setValue("FORFEIT", card.forfeit ? "T" : "F");
    updating_ = false;
}

// Applies a result type picked for one team to the card of both. The type is set first, since the
// recalculation works on the card that already holds it.
void TCricketResultsForm::ChooseResultType(int team, int typeId)
{
    TCricketPoints card = cardFromData();
    results::ChooseResultType(card, types_, team, typeId);
    if (recalc_->isChecked())
        RecalculateAllPoints(card, info_.bonus);
    cardToData(card);
    // Handed to Save as resultsChanged, so that the save knows the result was touched and not just
    // the details.
    resultTyped_ = true;
}

void TCricketResultsForm::WicketsChanged(int team, int innings)
{
    // With recalculation off, neither the points nor the completion code is altered; the change is
    // only noted.
    if (!recalc_->isChecked()) {
        resultTyped_ = true;
        return;
    }
    TCricketPoints card = cardFromData();
    RecalculateAllPoints(card, info_.bonus);
    // A reference into the card, so the new code is written back by cardToData. It is worked out
    // from the wickets and the code already there.
    TInningsEntry &e = card.innings[team - 1][innings - 1];
    e.completion = CompletionCode(e.wickets, e.completion);
    cardToData(card);
    resultTyped_ = true;
}

// Totals the extras of one innings again from its five parts. It runs whether or not recalculation
// is ticked and does not mark the result as changed.
void TCricketResultsForm::SetExtras(int team, int innings)
{
    TCricketPoints card = cardFromData();
    TInningsEntry &e = card.innings[team - 1][innings - 1];
    e.extras = InningsExtras(e.byes, e.legByes, e.wides, e.noBalls, e.penalties);
    cardToData(card);
}

// Moves text still in the editors into the data sets. Returns the first problem found and leaves
// the later editors unsubmitted; an empty string means they all went in.
QString TCricketResultsForm::submitAll()
{
    for (auto &team : inningsFields_)
        for (auto &f : team)
            if (QString problem = f->submit(); !problem.isEmpty())
                return problem;
    return matchFields_->submit();
}

void TCricketResultsForm::AddSelectedPlayers(int team)
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    RunCommand(QStringLiteral("adding players"), [&] {
        QList<int> ids;
        const QModelIndexList rows = registered_[team - 1]->selectionModel()->selectedRows();
        // Ids are collected before anything is added. The view shows the data set directly, with
        // no sorting in between, so a view row is also the data set's row.
        for (const QModelIndex &row : rows)
            ids << registeredData_[team - 1].value(row.row(), registeredData_[team - 1].fieldIndex("PLAYER_ID")).toInt();
        // Players already in the match come back by name and get one message each; they do not
        // stop the others.
        const AddedPlayers result = AddPlayersToMatch(conn_, MatchID, team == 1 ? info_.team1 : info_.team2, ids);
        for (const QString &name : result.already)
            ui::dialogs().message(QStringLiteral("%1 is already in the game.").arg(name), ui::Icon::Error);
    });
    UpdatePlayers();
}

void TCricketResultsForm::RemoveSelectedPlayer(int team)
{
    db::DataSet &in = inMatchData_[team - 1];
    const QModelIndexList rows = inMatch_[team - 1]->selectionModel()->selectedRows();
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    if (rows.isEmpty())
        return;
    // The id and name are read before the question, while the row is certain to be there.
    const int row = rows.first().row();
    const int player = in.value(row, in.fieldIndex("PLAYER_ID")).toInt();
    const QString name = in.value(row, in.fieldIndex("FIRST_NAME")).toString().trimmed() + QLatin1Char(' ') +
                         in.value(row, in.fieldIndex("SURNAME")).toString().trimmed();
    if (!ui::dialogs().confirm(
            QStringLiteral("Do you wish to delete %1 and all of his/her stats from both innings?").arg(name)))
        return;
    RunCommand(QStringLiteral("removing a player"), [&] {
        // Removes him from both innings of this match, as the question says, not just from the
        // innings on view.
        RemovePlayerFromMatch(conn_, MatchID, team == 1 ? info_.team1 : info_.team2, info_.compId, player);
    });
    UpdatePlayers();
}

// Stores the whole match in a fixed order: player rows, then editor text, then the card. Each step
// that is refused ends the save with the window open; only success reaches accept, which
// setTypedWorkSave relies on.
void TCricketResultsForm::Save()
{
    if (!PostPlayerInnings())
        return;
    if (QString problem = submitAll(); !problem.isEmpty()) {
        ui::dialogs().message(problem, ui::Icon::Error);
        return;
    }
    TCricketSaveOptions options;
    options.recalculate = recalc_->isChecked();
    options.resultsChanged = resultTyped_;
    // Worked on as a copy, so info_ still describes the match as it was read if the save fails.
    TCricketMatch m = info_;
    m.washout = match_.value("WASHOUT").toString().trimmed().toUpper() == QLatin1String("T");
    // Answering No does not stop the save; it only keeps the player rows.
    if (m.washout)
        options.deletePlayerRows = ui::dialogs().confirm(
            QStringLiteral("You have indicated no play for this match. If you save it, all player stats will be "
                           "removed. Is this correct?"));
    m.card = cardFromData();
    // These columns travel by name beside the card, which holds just the scores and points.
    for (const QString &c : CricketDetailColumns())
        m.details.insert(c, match_.value(c));
    TCricketSaveResult r;
    {
        // The hourglass and the wait window stay while the save and the
        // players' rebuild run; both go before any message is shown. The
        // form takes no clicks meanwhile (the wait window lets events through).
        struct Busy
        {
            explicit Busy(QWidget *form) : form(form) { form->setEnabled(false); }
            ~Busy() { form->setEnabled(true); }
            ui::WaitCursor hourglass; // set before the form is disabled, restored after it is enabled again
            QWidget *form;
        } busy(this);
        // Declared after busy, so it is destroyed first: the wait window closes and then the form
        // takes clicks again.
        TWaitForm wait(this);
        wait.setLine(0, QStringLiteral("Saving match details, please wait ..."));
        wait.showNow();
        r = SaveCricketMatch(conn_, m, options, &wait);
    }
    if (!r.ok && r.changedByOther) {
        // Another user saved the match since it was read: nothing was saved.
        // Reload shows what it holds now; otherwise the edits stay.
        if (AskReloadChangedRecord())
            reloadMatch();
        return;
    }
    if (!r.ok) {
        ui::dialogs().message(r.error, ui::Icon::Error);
        return;  // the form stays open with its edits
    }
    // Reached only after a successful save. ResultsChanged is there for the code that opened the
    // window.
    info_ = m;
    ResultsChanged = r.resultsChanged;
    accept();
}

// Replaces what was typed with the match as another user left it. info_ is read again along with
// the rows, since the next save starts from it.
void TCricketResultsForm::reloadMatch()
{
    RunCommand(EveryFailureIn(QStringLiteral("reading the match")), [&] {
        info_ = ReadCricketMatch(conn_, MatchID);
        // Pointers for the loop only; the form still owns the data sets. The match row and the
        // four innings rows are treated alike.
        std::vector<db::DataSet *> rows{&match_};
        for (auto &team : innings_)
            for (auto &inn : team)
                rows.push_back(inn.get());
        for (db::DataSet *d : rows) {
            RefreshDataSet(*d, false);
            // Put back into edit as load does, so that the fields can be typed into at once.
            d->edit();
        }
        UpdatePlayers();
        settleTypedWork();
    });
}

// Clears the results of a played match. It asks for the delete right because the player and team
// figures go.
void TCricketResultsForm::Undo()
{
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    if (!ui::dialogs().confirm(
            QStringLiteral("Are you sure you wish to undo this match? This will remove all player and team stats.")))
        return;
    // Leaving another tab runs the tab handler, which posts a player row still being typed before
    // the figures are removed.
    tabs_->setCurrentIndex(0);
    QString error;
    // There are two ways to fail: an exception makes RunCommand return false, and an ordinary
    // refusal comes back as text, tested below.
    if (!RunCommand({.shows = CommandShows::Refusals}, [&] { error = UndoCricketMatch(conn_, info_); }))
        return;
    if (!error.isEmpty()) {
        ui::dialogs().message(error, ui::Icon::Error);
        return;
    }
    ResultsChanged = true;
    ui::dialogs().message(QStringLiteral("All match statistics have been removed for this match"));
    // Closes without Save, which would write the figures still in the window back over the match.
    accept();
}

// ------------------------------------------------------------------ registration, votes, officials, offences

std::function<void(TCricketResultsForm &, int)> &TCricketResultsForm::RegisterPlayerOpener()
{
    // One opener shared by all windows of this class. It is returned by reference, so assigning to
    // it replaces the registration window everywhere.
    static std::function<void(TCricketResultsForm &, int)> opener = ShowRegisterPlayerForScorecard;
    return opener;
}

void TCricketResultsForm::RegisterNewPlayer(int team)
{
    // Stops when a typed row is refused, because the refresh at the end would read over it.
    if (!PostPlayerInnings())
        return;
    RegisterPlayerOpener()(*this, team);
    UpdatePlayers();
}

// Builds the players without votes on the left, those with votes on the right and the voting
// system below. Nothing is read here; LoadVotes does that when the tab is opened.
void TCricketResultsForm::buildVotesTab(QWidget *page)
{
    // Comes first, so that the votes object is set to cricket innings before its data sets are
    // shown or opened.
    UseCricketInnings(*votes_);
    auto *top = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Players not assigned votes"), page));
    VoteCandidatesGrid = NewListGrid(page);
    VoteCandidatesGrid->setObjectName(QStringLiteral("VoteCandidatesGrid"));
    VoteCandidatesGrid->setModel(new ui::DataSetModel(votes_->Candidates,
                                                      {{"PLAYERID", "Member ID", ui::FieldKind::Number, {}, 0},
                                                       {"PLAYER", "Player Name"},
                                                       {"TEAMNAME", "Team Name"}},
                                                      VoteCandidatesGrid));
    left->addWidget(VoteCandidatesGrid);
    auto *middle = new QVBoxLayout;
    auto *add = new QPushButton(QStringLiteral("Add"), page);
    auto *edit = new QPushButton(QStringLiteral("Edit"), page);
    auto *remove = new QPushButton(QStringLiteral("Delete"), page);
    middle->addStretch();
    for (QPushButton *b : {add, edit, remove})
        middle->addWidget(b);
    middle->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Players assigned votes"), page));
    VotesGrid = NewListGrid(page);
    VotesGrid->setObjectName(QStringLiteral("VotesGrid"));
    VotesGrid->setModel(new ui::DataSetModel(votes_->Assigned,
                                             {{"PLAYER", "Player Name"},
                                              {"TEAMNAME", "Team Name"},
                                              {"VOTES", "Votes", ui::FieldKind::Number, {}, 0}},
                                             VotesGrid));
    right->addWidget(VotesGrid);
    VotingSystemBox = new QGroupBox(QStringLiteral("Voting System Details"), page);
    auto *box = new QGridLayout(VotingSystemBox);
    box->addWidget(new QLabel(QStringLiteral("Number of Votes:"), VotingSystemBox), 0, 0);
    NumberOfVotesLabel = new QLabel(VotingSystemBox);
    box->addWidget(NumberOfVotesLabel, 0, 1);
    box->addWidget(new QLabel(QStringLiteral("Voting Method:"), VotingSystemBox), 1, 0);
    VotingMethodText = new QPlainTextEdit(VotingSystemBox);
    VotingMethodText->setReadOnly(true);
    box->addWidget(VotingMethodText, 1, 1);
    // Stays hidden until LoadVotes finds a voting system for the competition.
    VotingSystemBox->setVisible(false);
    right->addWidget(VotingSystemBox);
    top->addLayout(left, 1);
    top->addLayout(middle);
    top->addLayout(right, 1);
    // The vote commands take no player argument, so the data set's current row has to follow the
    // row picked in the grid.
    FollowCurrentRow(VoteCandidatesGrid, votes_->Candidates);
    FollowCurrentRow(VotesGrid, votes_->Assigned);
    connect(add, &QPushButton::clicked, this, [this] { AddVotes(); });
    connect(edit, &QPushButton::clicked, this, [this] { EditVotes(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteVotes(); });
    connect(VoteCandidatesGrid, &QTableView::doubleClicked, this, [this] { AddVotes(); });
    registerDataSet(QStringLiteral("FIBVotesQuery"), votes_->Assigned);
    registerDataSet(QStringLiteral("FIBVoteCandidatesQuery"), votes_->Candidates);
    registerDataSet(QStringLiteral("FIBVoteSysQuery"), votes_->VoteSystem);
}

// Reads the votes afresh at each visit, as players may have been added or removed on another tab
// in the meantime.
void TCricketResultsForm::LoadVotes()
{
    votes_->Open(MatchID, info_.compId);
    const bool has = votes_->hasVotingSystem();
    VotingSystemBox->setVisible(has);
    // Without a voting system the box is hidden, so texts left in it from before are not seen.
    if (has) {
        VotingSystemBox->setTitle(votes_->VoteSystem.value(QStringLiteral("NAME")).toString());
        NumberOfVotesLabel->setText(votes_->VoteSystem.value(QStringLiteral("NUMBER_OF_VOTES")).toString());
        VotingMethodText->setPlainText(votes_->VoteSystem.value(QStringLiteral("METHOD")).toString());
    }
}

void TCricketResultsForm::AddVotes()
{
    RunCommand(Failures, [this] { votes_->GiveVotes(); });
}

void TCricketResultsForm::EditVotes()
{
    RunCommand(Failures, [this] { votes_->ChangeVotes(); });
}

void TCricketResultsForm::DeleteVotes()
{
    // False when declined or failed (the failure is shown); the votes are read again either way.
    RunCommand(Failures, [this] { (void)votes_->DeleteVotes(); });
}

// Sets up a list that is only read; changes go through the allocation window opened by Edit. The
// data set stays closed until the tab is first shown.
void TCricketResultsForm::buildOfficialsTab(QWidget *page)
{
    officials_.setUpdateMode(db::UpdateMode::ReadOnly);
    officials_.setSelectSql(CricketOfficialsSql());
    auto *l = new QVBoxLayout(page);
    OfficialsGrid = NewListGrid(page);
    OfficialsGrid->setObjectName(QStringLiteral("OfficialsGrid"));
    OfficialsGrid->setModel(new ui::DataSetModel(officials_,
                                                 {{"UMPNAME", "Officials Name"},
                                                  {"UMPSTYLE", "Official Position"},
                                                  {"PAYRATE", "Pay", ui::FieldKind::Number, {}, 2},
                                                  {"UMPTYPE", "Type"}},
                                                 OfficialsGrid));
    l->addWidget(OfficialsGrid);
    auto *buttons = new QHBoxLayout;
    auto *edit = new QPushButton(QStringLiteral("Edit"), page);
    buttons->addWidget(edit);
    buttons->addStretch();
    l->addLayout(buttons);
    connect(edit, &QPushButton::clicked, this, [this] { EditOfficials(); });
    registerDataSet(QStringLiteral("FIBMatchUmpiresQuery"), officials_);
}

void TCricketResultsForm::OpenOfficials()
{
    // Closed first so that the query runs again with this match's id.
    officials_.close();
    officials_.setParam(QStringLiteral("MatchID"), MatchID);
    officials_.open();
}

void TCricketResultsForm::EditOfficials()
{
    RunCommand(Failures, [this] {
        // Unlike AllowedWrite, which returns false, this throws, and RunCommand shows the refusal.
        // It stands before the reload guard, so a refused user causes no new read.
        CheckWrite(NoArea, wkEdit);
        // Its destructor reads the officials again when the command ends, even if the allocation
        // window fails part way. It has a RunCommand of its own, because an exception leaving a
        // destructor would end the program.
        struct Reload
        {
            TCricketResultsForm *form;
            ~Reload()
            {
                RunCommand(Failures, [this] { RefreshDataSet(form->officials_, true); });
            }
        } reload{this};
        OpenOfficialAllocation(info_.compId, MatchID);
    });
}

void TCricketResultsForm::ReportOffence(int team, int innings)
{
    // The offence is taken from the current row, so that row is stored first.
    PostPlayerInnings();
    RunCommand(Failures, [&] {
        CheckWrite(NoArea, wkAdd);
        db::DataSet &rows = *playerInnings_[team - 1][innings - 1];
        // An empty grid has no player to report, so the command ends without a message.
        if (!rows.isOpen() || rows.isEmpty())
            return;
        TReportedOffence o;
        o.playerId = rows.value(QStringLiteral("PLAYER_ID")).toInt();
        o.teamId = rows.value(QStringLiteral("TEAM_ID")).toInt();
        o.compId = info_.compId;
        o.matchId = rows.value(QStringLiteral("MATCH_ID")).toInt();
        // The charge is dated by the match's first day, and the hearing starts out as today.
        o.chargeDate = match_.value(QStringLiteral("MATCH_DATE")).toDate();
        o.hearingDate = QDate::currentDate();
        QString error;
        // The prefix picks the free function and not this method. OpenReportedOffence is passed in
        // so that the new offence can be shown for editing; a refusal comes back as text.
        results::ReportOffence(conn_, o, OpenReportedOffence, &error);
        if (!error.isEmpty())
            ShowErrorMessage(error, QStringLiteral("recording the reported offence"));
    });
}

// Opens the window modally for one match. True after a save or an undo, since both end in accept;
// false when cancelled.
bool ShowCricketResults(int matchId, QWidget *parent)
{
    bool accepted = false;
    // Construction is inside the command as well, so a match that cannot be read shows an error
    // and returns false.
    RunCommand(QStringLiteral("opening the match"), [&] {
        TCricketResultsForm form(MaindataModule().MainFIBDatabase, matchId, parent);
        accepted = form.exec() == QDialog::Accepted;
    });
    return accepted;
}

} // namespace pennant::results
