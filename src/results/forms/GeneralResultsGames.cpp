// The "Individual Matches" page of the full match entry window: the games
// (rubbers) of a racquet-sport match, created from the competition's player
// match template and the two line-ups, entered set by set, and rolled up into
// the players' and sides' statistics and the match result.
#include "results/forms/GeneralResultsForm.h"
#include "results/forms/MatchEntryPages.h"

#include "results/IndividualMatches.h"
#include "results/Lineups.h"
#include "results/forms/PlayerMatchForms.h"
#include "organisation/forms/CodesForms.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/Terminology.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "fixtures/GameScoreStats.h"
#include "fixtures/GameTexts.h"
#include "fixtures/KnockoutProgression.h"
#include "ladders/StatsModule.h"
#include "results/GeneralResultsQueries.h"
#include "results/MatchCommands.h"
#include "results/MatchSave.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/TransactionHold.h>
#include <platform/dialogs/Dialogs.h>

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::results {

namespace {

// Positions in the column list LoadGameGrid builds: 0 game, 1 names of side 1, 2 to 10 its sets,
// 11 result, 12 names of side 2, 13 to 21 its sets, then the two points columns. SetOf and
// SetGameGridSetColumns count on the same order, so a column added or moved there must be followed
// here and in both of them.
constexpr int ResultColumn = 11, Names2Column = 12;

// Work on the window's own transaction: a failure ends the whole transaction,
// so that nothing of it is kept, and goes on to the caller.
template <class Work> void rollingBack(db::Transaction &tr, Work &&work)
{
    try {
        work();
    } catch (...) {
        // A guard inside the work is unwound before this handler runs, and SaveGameGrid ends the
        // transaction itself on a failed write, so it may already be over here.
        if (tr.isActive())
            tr.rollback();
        throw;
    }
}

// Set cells: columns 2-10 (side 1) and 13-21 (side 2).
int SetOf(int column, int *side)
{
    // Returns the set counted from 0 and puts the side in *side: column 3 gives side 1, set 1
    // (field S2T1), and column 15 gives side 2, set 2 (field S3T2). For a column that is no set
    // cell the result is -1 and *side keeps its old value.
    if (column >= 2 && column <= 10) {
        *side = 1;
        return column - 2;
    }
    if (column >= 13 && column <= 21) {
        *side = 2;
        return column - 13;
    }
    return -1;
}

// Tells the form about a cell only after the data set has taken the value, so the handler reads
// the new one from there. The handler writes its own follow-up values straight to the data set and
// not through setData, so it does not call itself again.
class GamesModel : public ui::DataSetModel
{
public:
    GamesModel(db::DataSet &d, QList<ui::FieldDef> defs, std::function<void(int, int)> changed)
        : DataSetModel(d, std::move(defs)), changed_(std::move(changed))
    {
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        const bool ok = DataSetModel::setData(index, value, role);
        // A refused value changes nothing, so no follow-up is worked out for it; the same goes for
        // roles other than editing.
        if (ok && role == Qt::EditRole)
            changed_(index.row(), index.column());
        return ok;
    }

private:
    std::function<void(int, int)> changed_;
};

// Keeps a set not entered (null, shown as an empty text) apart from a set lost to nil, whose text
// is "0".
QString CellText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// The games grid takes digits only: a typed character other than 0 to 9 is
// dropped; backspace, tab, return and keys that type nothing pass. Editors
// opened in the grid are watched as they appear.
class DigitKeyFilter : public QObject
{
public:
    // The grid is the parent and so deletes the filter; that is why the caller creates it with new
    // and keeps no pointer.
    explicit DigitKeyFilter(QTableView *grid) : QObject(grid), grid_(grid)
    {
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
    }
    static bool accepted(const QKeyEvent *e)
    {
        switch (e->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return true;
        default:
            break;
        }
        // Arrow and function keys carry no text and control combinations carry an unprintable
        // character, so both pass. Of the printable ones only the digits do: a minus sign or a
        // decimal point is dropped, which keeps typed scores to whole numbers from 0 up.
        const QString text = e->text();
        if (text.isEmpty() || !text.at(0).isPrint())
            return true;
        return text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A cell editor is a child of the viewport that exists only while the cell is edited, so
        // it can't be given the filter beforehand. ChildPolished comes once the child is fully
        // constructed, when its inner widgets can be found too; key presses go to whichever of
        // them has the focus, such as the line edit within a spin box.
        if (event->type() == QEvent::ChildPolished && watched == grid_->viewport()) {
            if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child())) {
                w->installEventFilter(this);
                for (QWidget *c : w->findChildren<QWidget *>())
                    c->installEventFilter(this);
            }
            return false;
        }
        // True swallows the key press before the watched widget sees it.
        if (event->type() == QEvent::KeyPress)
            return !accepted(static_cast<QKeyEvent *>(event));
        return false;
    }

private:
    QTableView *grid_;
};

} // namespace

// ------------------------------------------------------------------ match page commands

void TGeneralResultsForm::buildQuickButtons()
{
    // Beside the venue and match-type boxes of the match page and the venue
    // box of the lawn bowls page.
    auto quickRow = [this](QWidget *page, int at, bool matchTypes) {
        auto *row = new QHBoxLayout;
        auto *venues = new QPushButton(QStringLiteral("Edit/Add Venues"), page);
        venues->setObjectName(QStringLiteral("btnQuickAddVenues"));
        venues->setToolTip(QStringLiteral("Edit/Add Venues"));
        row->addWidget(venues);
        connect(venues, &QPushButton::clicked, this, [this] { QuickAddVenues(); });
        if (matchTypes) {
            auto *types = new QPushButton(QStringLiteral("Edit/Add Match Descriptors"), page);
            types->setObjectName(QStringLiteral("btnQuickAddMatchTypes"));
            types->setToolTip(QStringLiteral("Edit/Add Match Descriptors"));
            row->addWidget(types);
            connect(types, &QPushButton::clicked, this, [this] { QuickAddMatchTypes(); });
        }
        row->addStretch();
        // The page's layout must be a QVBoxLayout, as the cast is unchecked. The position counts
        // the items the layout holds at this moment, so the row has to be added after the boxes it
        // belongs to.
        static_cast<QVBoxLayout *>(page->layout())->insertLayout(at, row);
    };
    quickRow(page_[MatchPage], 2, true);
    quickRow(page_[BowlsPage], 1, false);
}

// Called after a lookup list was read again, to make the bound controls show the new list. A group
// whose typed values are refused (submit returns a text) is not reverted, so the user keeps what
// was typed. Bindings not built yet are skipped: matchInfoFields_ exists only once the games page
// was built.
void TGeneralResultsForm::showReloadedLists()
{
    // What was typed goes into the row first, so showing the row again loses nothing.
    for (ui::FieldBindings *f : {matchFields_.get(), bowlsFields_.get(), matchInfoFields_.get()})
        if (f && f->submit().isEmpty())
            f->revert();
}

void TGeneralResultsForm::QuickAddVenues()
{
    if (!AllowedWrite(raGrounds, wkNone))
        return;
    struct Reload
    {
        TGeneralResultsForm *form;
        ~Reload()
        {
            // The reload runs in a destructor, from which no exception may escape while another is
            // under way; RunCommand turns a failure into a result of false.
            RunCommand(QStringLiteral("loading the venues"), [this] {
                RefreshDataSet(form->FIBGroundQuery, false);
                form->showReloadedLists();
            });
        }
    } reload{this};  // also after a failure inside the venue administration
    RunCommand(QStringLiteral("the venue administration"), [this] { OpenVenueAdministration(); });
}

void TGeneralResultsForm::QuickAddMatchTypes()
{
    struct Reload
    {
        // Leaving the function in whatever way reads the list again, also when the codes window
        // ended with a failure.
        TGeneralResultsForm *form;
        ~Reload()
        {
            RunCommand(QStringLiteral("loading the match descriptors"), [this] {
                RefreshDataSet(form->FIBFinalsTypeQuery, false);
                form->showReloadedLists();
            });
        }
    } reload{this};
    RunCommand(QStringLiteral("editing the match descriptors"),
               [this] { organisation::ShowCodesWindow(conn_, MatchDescriptorCodes, false, false); });
}

void TGeneralResultsForm::QuickEditTemplates()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    OpenFixtureTemplates();
    RunCommand(QStringLiteral("loading the templates"), [this] {
        RefreshDataSet(FIBMatchFixtureQuery, false);
        // The template lookup is bound by the first LoadGameGrid; before that there is no control
        // to bring up to date.
        if (templateFields_ && templateFields_->submit().isEmpty())
            templateFields_->revert();
    });
}

int TGeneralResultsForm::gameSets() const
{
    // Once the page is built its spin box rules over the competition's setting, for the columns
    // shown as well as for deciding a game. Before that the competition's value stands in.
    return setsSpin_ ? setsSpin_->value() : SetsPerMatch;
}

int TGeneralResultsForm::gameWinningScore() const
{
    return winningSpin_ ? winningSpin_->value() : WinningScore;
}

void TGeneralResultsForm::PlayerMatchTabShow()
{
    if (!FIBMatchesQuery.isOpen() || !setsSpin_)
        return;
    // Each showing of the page starts from the competition's settings again, so a number the user
    // set in the spin boxes lasts only until the page is left and reopened.
    setsSpin_->setValue(SetsPerMatch);
    winningSpin_->setValue(WinningScore);
    // Set here as well as in the spin box's handler, because setValue sends no signal when the
    // value stays the same. The qualified name is needed: the member SetsToWin hides the function.
    SetsToWin = results::SetsToWin(setsSpin_->value());
}

void TGeneralResultsForm::SetGameGridSetColumns(int sets)
{
    // Without a model the view has no columns to hide or size; LoadGameGrid calls again once it
    // has set one.
    if (!gamesGrid_ || !gamesGrid_->model())
        return;
    // Width of both names columns. With 3 sets, k from 3 to 8 is hidden, but only k = 3 and k = 4
    // meet 9 - k > 4, giving 120 + 2 * 32 = 184. With 5 sets or more, at most four are hidden and
    // the width stays 120.
    int names = 120;
    for (int k = 0; k < 9; ++k) {
        // No number of sets (0): all nine are shown.
        const bool hidden = sets > 0 && k >= sets;
        gamesGrid_->setColumnHidden(2 + k, hidden);
        gamesGrid_->setColumnHidden(13 + k, hidden);
        if (!hidden) {
            gamesGrid_->setColumnWidth(2 + k, 32);
            gamesGrid_->setColumnWidth(13 + k, 32);
        } else if (9 - k > 4) {
            names += 32;  // the names take the room of the fifth hidden set onward
        }
    }
    gamesGrid_->setColumnWidth(1, names);
    gamesGrid_->setColumnWidth(Names2Column, names);
}

void TGeneralResultsForm::RecreateMatch()
{
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    if (!ui::dialogs().confirm(ApplyTerminology(QStringLiteral("This will remove any match details and recreate this "
                                                               "match, are you sure you wish to proceed?")),
                               ui::Icon::Warning))
        return;
    db::DataSet &g = FIBPlayerMatchQuery;
    // The grid's cached changes belong to rows about to be replaced, and the user has just agreed
    // to lose them. They are dropped and the data set closed first; LoadGameGrid opens it again at
    // the end.
    if (g.isOpen()) {
        if (g.state() != db::DataSetState::Browse)
            g.cancel();
        g.cancelUpdates();
        g.close();
    }
    // The games and the players of both sides are made again as one action.
    RunAction(QStringLiteral("re-creating the match"), conn_, [&](db::Transaction &tr) {
        // Both steps run in the action's transaction, which is made from the connection and is not
        // the window's own. The games come first, then their players.
        TStatsModule stats(conn_);
        stats.RecreateTournamentMatchScores(tr, CompID, 0, MatchID, CompetitorKind);
        stats.RecreateTournamentGamePlayers(tr, CompID, 0, MatchID, CompetitorKind);
    });
    // Line-ups held here are read again: their rows were replaced.
    for (int side = 1; side <= 2; ++side) {
        db::DataSet &d = lineup(side);
        if (!d.isOpen())
            continue;
        // An open edit and the cached changes are dropped before the reading, or a later save
        // would apply them to line-up rows that were made anew. A side whose line-up was not
        // opened holds nothing to drop.
        if (d.state() != db::DataSetState::Browse)
            d.cancel();
        d.cancelUpdates();
        openLineup(side);
        SetupLineupColumns(side);
    }
    // These lists describe line-up changes that were just dropped. Left filled, the next
    // applyLineups would delete the roles of players who may be in the match again.
    removedPlayers_.clear();
    seasonFlags_.clear();
    LoadGameGrid();
}

std::function<bool(QWidget *, int, int, int, bool, int)> &TGeneralResultsForm::PlayerMatchEditor()
{
    // One editor for all windows of the program, empty until something is installed;
    // EditMatchPlayers then falls back on EditPlayersInMatch.
    static std::function<bool(QWidget *, int, int, int, bool, int)> editor;
    return editor;
}

void TGeneralResultsForm::buildGamesPage()
{
    QWidget *page = page_[IndividualPage];
    auto *l = new QVBoxLayout(page);
    auto *buttons = new QHBoxLayout;
    createGames_ = new QPushButton(QStringLiteral("&Create Matches"), page);
    auto *remove = new QPushButton(QStringLiteral("&Remove Matches"), page);
    auto *update = new QPushButton(QStringLiteral("&Update Statistics"), page);
    buttons->addWidget(createGames_);
    buttons->addWidget(remove);
    buttons->addWidget(update);
    recreate_ = new QPushButton(QStringLiteral("Re-create this match"), page);
    recreate_->setObjectName(QStringLiteral("ButtonRecreate"));
    recreate_->setVisible(false);  // competitions of players
    buttons->addWidget(recreate_);
    buttons->addStretch();
    const QString spinHint = QStringLiteral("This value overrides the competition's setting for the matches being "
                                            "edited and decides the winner");
    buttons->addWidget(new QLabel(QStringLiteral("Sets per match"), page));
    setsSpin_ = new QSpinBox(page);
    setsSpin_->setObjectName(QStringLiteral("SpinEditSets"));
    // Nine is the number of set fields a game has for each side. 0 stands for no fixed number, for
    // which SetGameGridSetColumns shows all nine.
    setsSpin_->setRange(0, 9);
    setsSpin_->setToolTip(spinHint);
    buttons->addWidget(setsSpin_);
    buttons->addWidget(new QLabel(QStringLiteral("Winning score"), page));
    winningSpin_ = new QSpinBox(page);
    winningSpin_->setObjectName(QStringLiteral("SpinEditWinningScore"));
    winningSpin_->setRange(0, 999);
    winningSpin_->setToolTip(spinHint);
    buttons->addWidget(winningSpin_);
    // Set before the handler below is connected, as the grid has no model at this point.
    setsSpin_->setValue(SetsPerMatch);
    winningSpin_->setValue(WinningScore);
    l->addLayout(buttons);
    // The match's venue, date and time, for competitions of players (their
    // match page is not shown).
    matchInfo_ = new QGroupBox(QStringLiteral("Match Information"), page);
    matchInfo_->setObjectName(QStringLiteral("MatchInfoGroup"));
    auto *info = new QHBoxLayout(matchInfo_);
    // These controls edit the same match row as the match page, and the venue box reads the same
    // venue list. That is why showReloadedLists has to bring this group up to date too.
    matchInfoFields_ = std::make_unique<ui::FieldBindings>(
        FIBMatchesQuery,
        QList<ui::FieldDef>{{"MATCH_DATE", "Date", ui::FieldKind::Date},
                            {"MATCH_TIME", "Time", ui::FieldKind::Time},
                            {"GROUND_ID", "Played at:", ui::FieldKind::Lookup,
                             ui::Lookup::fromDataSet(FIBGroundQuery, QStringLiteral("GROUND_ID"),
                                                     QStringLiteral("VENUENAME"))}},
        matchInfo_);
    info->addWidget(matchInfoFields_->panel());
    auto *venues = new QPushButton(QStringLiteral("Edit/Add Venues"), matchInfo_);
    venues->setObjectName(QStringLiteral("btnQuickAddVenues"));
    venues->setToolTip(QStringLiteral("Edit/Add Venues"));
    info->addWidget(venues, 0, Qt::AlignTop);
    connect(venues, &QPushButton::clicked, this, [this] { QuickAddVenues(); });
    matchInfo_->setVisible(false);
    l->addWidget(matchInfo_);
    gamesGrid_ = new QTableView(page);
    gamesGrid_->setObjectName(QStringLiteral("GameGrid"));
    gamesGrid_->setContextMenuPolicy(Qt::CustomContextMenu);
    new DigitKeyFilter(gamesGrid_);
    l->addWidget(gamesGrid_);
    // The sets needed to win and the visible columns follow the spin box at once. Games already
    // entered are not decided again by this; that happens when one of their cells changes.
    connect(setsSpin_, &QSpinBox::valueChanged, this, [this](int sets) {
        SetsToWin = results::SetsToWin(sets);
        SetGameGridSetColumns(sets);
    });
    connect(recreate_, &QPushButton::clicked, this, [this] { RecreateMatch(); });
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == IndividualPage)
            PlayerMatchTabShow();
    });
    connect(createGames_, &QPushButton::clicked, this, [this] {
        // CreateGames reads the line-ups, which are loaded only when needed. An open list of
        // registered players is taken as the sign that the side was loaded. The load is not a
        // quiet one, so an empty line-up may be filled by the competition's automatic adding
        // before its numbers are checked.
        for (int side = 1; side <= 2; ++side)
            if (!registeredPlayers(side).isOpen())
                LoadTeamLineup(side, false);
        if (CreateGames())
            createGames_->setEnabled(false);
    });
    connect(remove, &QPushButton::clicked, this, [this] { RemoveGames(); });
    connect(update, &QPushButton::clicked, this, [this] {
        if (UpdateMatchFromGames(true, true))
            IndividualMatchesModified = false;
    });
    connect(gamesGrid_, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex at = gamesGrid_->indexAt(pos);
        if (!at.isValid())
            return;
        // The game number is taken from the row before the menu opens, as EditMatchPlayers may
        // reload the grid and the row position would then say nothing reliable.
        const int gameNo = games().value(at.row(), games().fieldIndex(QStringLiteral("GAMENO"))).toInt();
        QMenu menu(this);
        menu.addAction(QStringLiteral("&Edit Match Players"), this, [this, gameNo] { EditMatchPlayers(gameNo); });
        menu.exec(gamesGrid_->viewport()->mapToGlobal(pos));
    });
}

// Builds the page at the first call, opens the template list and the competition row once, and
// reads the games from the database at every call. It serves as the reload after games were
// created, re-created, removed or given other players, so cell changes worth keeping must be
// stored before it is called.
void TGeneralResultsForm::LoadGameGrid()
{
    if (!gamesGrid_)
        buildGamesPage();
    // The open competition row marks this part as done. Run twice, it would put a second template
    // row on the page.
    if (!FIBCompQuery.isOpen()) {
        FIBMatchFixtureQuery.setSelectSql(GameFixturesStatement());
        FIBMatchFixtureQuery.setUpdateMode(db::UpdateMode::ReadOnly);
        FIBMatchFixtureQuery.open();
        FIBCompQuery.setSelectSql(CompMatchFixtureStatement());
        FIBCompQuery.setUpdateTable(QStringLiteral("COMP"), {QStringLiteral("COMP_ID")});
        FIBCompQuery.setUpdateMode(db::UpdateMode::Edit);
        FIBCompQuery.setCachedUpdates(true);
        FIBCompQuery.setParam(QStringLiteral("CompID"), CompID);
        FIBCompQuery.open();
        // The row stays in edit state so that the template box can write to it. CreateGames takes
        // the chosen MATCHFIXTUREID from this row.
        FIBCompQuery.edit();
        templateFields_ = std::make_unique<ui::FieldBindings>(
            FIBCompQuery,
            QList<ui::FieldDef>{{"MATCHFIXTUREID", "Match Fixture Template", ui::FieldKind::Lookup,
                                 ui::Lookup::fromDataSet(FIBMatchFixtureQuery, QStringLiteral("FIXTUREID"),
                                                         QStringLiteral("NAME"))}},
            page_[IndividualPage]);
        auto *row = new QHBoxLayout;
        row->addWidget(templateFields_->panel(), 1);
        templateButton_ = new QPushButton(QStringLiteral("..."), page_[IndividualPage]);
        templateButton_->setObjectName(QStringLiteral("EditTemplatesButton"));
        templateButton_->setToolTip(QStringLiteral("Edit/Add Templates"));
        row->addWidget(templateButton_);
        connect(templateButton_, &QPushButton::clicked, this, [this] { QuickEditTemplates(); });
        static_cast<QVBoxLayout *>(page_[IndividualPage]->layout())->insertLayout(0, row);
    }
    db::DataSet &d = FIBPlayerMatchQuery;
    d.close();
    d.setSelectSql(MatchScoresStatement());
    d.setUpdateTable(QStringLiteral("MATCHSCORES"), {QStringLiteral("MATCHID"), QStringLiteral("GAMENO")});
    d.setCachedUpdates(true);
    d.setParam(QStringLiteral("MatchID"), MatchID);
    // Runs for each game row and fills the two names columns from the player slots: for side 2
    // these are P1T2, P2T2 and P3T2, an empty one passed on as -1. The fields must be defined
    // before the data set is opened.
    d.setCalculatedFields({QStringLiteral("NAMES1"), QStringLiteral("NAMES2")}, [this](db::CalcRow &r) {
        const QString typeText = r.value(QStringLiteral("GAMETYPE")).toString().trimmed().toUpper();
        // A game without a type is treated as type S, so that the first character can be taken
        // without an empty text failing.
        const QChar type = typeText.isEmpty() ? QLatin1Char('S') : typeText.at(0);
        for (int side = 1; side <= 2; ++side) {
            auto slot = [&](int n) {
                const QVariant v = r.value(QStringLiteral("P%1T%2").arg(n).arg(side));
                return v.isNull() ? -1 : v.toInt();
            };
            QString names;
            try {
                names = fixtures::GamePlayerNames(conn_, slot(1), slot(2), slot(3), type, QStringLiteral("\n"));
            } catch (const db::DbError &) {
                // the names are for display only
            }
            r.setValue(QStringLiteral("NAMES%1").arg(side), names);
        }
    }, db::FieldType::VarChar, 200);
    d.open();
    // The order of this list sets the column numbers used by ResultColumn, Names2Column, SetOf and
    // SetGameGridSetColumns. Names, game number and points are read-only: the names are
    // calculated, and the points come from gameCellChanged.
    QList<ui::FieldDef> defs{ui::FieldDef("GAMENO", "Game", ui::FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly),
                             ui::FieldDef(QStringLiteral("NAMES1"),
                                          QStringLiteral("Players (%1)").arg(FIBMatchesQuery.value("TEAM1NAME").toString()),
                                          ui::FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly)};
    for (int k = 1; k <= 9; ++k)
        defs << ui::FieldDef(QStringLiteral("S%1T1").arg(k), QStringLiteral("Set %1").arg(k), ui::FieldKind::Number, {},
                             0);
    QList<std::pair<QVariant, QString>> results;
    for (QChar c : {QChar('N'), QChar('D'), QChar('L'), QChar('I'), QChar('Y'), QChar('X')})
        results.append({QString(c), GameResultText(c)});
    defs << ui::FieldDef(QStringLiteral("MATCHSTATUS"), QStringLiteral("Result"), ui::FieldKind::Lookup,
                         ui::Lookup::fromPairs(results))
         << ui::FieldDef(QStringLiteral("NAMES2"),
                         QStringLiteral("Players (%1)").arg(FIBMatchesQuery.value("TEAM2NAME").toString()),
                         ui::FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly);
    for (int k = 1; k <= 9; ++k)
        defs << ui::FieldDef(QStringLiteral("S%1T2").arg(k), QStringLiteral("Set %1").arg(k), ui::FieldKind::Number, {},
                             0);
    defs << ui::FieldDef("T1PTS", "T1 Pts", ui::FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly)
         << ui::FieldDef("T2PTS", "T2 Pts", ui::FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly);
    gamesModel_ = std::make_unique<GamesModel>(d, defs, [this](int row, int column) { gameCellChanged(row, column); });
    gamesGrid_->setModel(gamesModel_.get());
    // Needs the model in place, since SetGameGridSetColumns returns at once without one.
    SetGameGridSetColumns(gameSets());
    // The players of a game are joined by line breaks, so a row with more than one name needs more
    // height.
    gamesGrid_->resizeRowsToContents();
    // Games can be created only while the match has none; after Remove Matches the reload makes
    // the button available again.
    createGames_->setEnabled(d.isEmpty());
    IndividualMatchesModified = false;
}

// Follows up one changed cell: completes the opponent's score of the set where that is possible,
// then decides the game's result and points from all its sets. Row and column count from 0, as in
// the model. The values stay in the data set's cache until SaveGameGrid stores them.
void TGeneralResultsForm::gameCellChanged(int row, int column)
{
    db::DataSet &d = FIBPlayerMatchQuery;
    int side = 0;
    const int set = SetOf(column, &side);
    auto field = [](int s, int k) { return QStringLiteral("S%1T%2").arg(k + 1).arg(s); };
    auto edit = [&](const QString &f, const QVariant &v) {
        // Record numbers count from 1 and model rows from 0. Every value is posted on its own, so
        // the reads further down see it.
        d.setRecNo(row + 1);
        if (d.state() == db::DataSetState::Browse)
            d.edit();
        d.setValue(f, v);
        d.post();
    };
    if (set >= 0) {
        const QVariant typed = d.value(row, d.fieldIndex(field(side, set)));
        const QString other = field(side == 1 ? 2 : 1, set);
        // Only an empty opposite cell is filled, so a score the user entered there is never
        // overwritten, and clearing a cell fills nothing. CompleteSetScore may also give no value,
        // and then the opposite cell stays empty.
        if (!typed.isNull() && d.value(row, d.fieldIndex(other)).isNull())
            if (const std::optional<int> v = CompleteSetScore(typed.toInt(), gameWinningScore()))
                edit(other, *v);
    }
    if (set >= 0 || column == ResultColumn) {
        TGameSets g;
        // All nine sets are read again from the data set, so the opponent's score just filled in
        // counts towards the result.
        for (int k = 0; k < 9; ++k) {
            g.side1 << CellText(d.value(row, d.fieldIndex(field(1, k))));
            g.side2 << CellText(d.value(row, d.fieldIndex(field(2, k))));
        }
        const QString status = d.value(row, d.fieldIndex(QStringLiteral("MATCHSTATUS"))).toString().trimmed();
        // A game with no status yet is read as N, the first of the result choices.
        g.result = GameResultText(status.isEmpty() ? QLatin1Char('N') : status.at(0));
        g.points1 = d.value(row, d.fieldIndex(QStringLiteral("T1PTS")));
        g.points2 = d.value(row, d.fieldIndex(QStringLiteral("T2PTS")));
        const TGameSets r = DecideGameFromSets(g, gameSets(), gameWinningScore(),
                                               FIBMatchesQuery.value("SCORESTYLE").toString().trimmed().toUpper() ==
                                                   QLatin1String("W"));
        // Only values that differ are written, so a decision that comes out the same makes no
        // further change to the row.
        if (r.result != g.result)
            edit(QStringLiteral("MATCHSTATUS"), QString(GameResultStatus(r.result)));
        if (r.points1 != g.points1)
            edit(QStringLiteral("T1PTS"), r.points1);
        if (r.points2 != g.points2)
            edit(QStringLiteral("T2PTS"), r.points2);
    }
    IndividualMatchesModified = true;
}

// False has two meanings that callers must tell apart by IndividualMatchesProblems. With a text
// there, the games were written but some entries look wrong; with an empty text they could not be
// stored, and the failure was already shown. A grid that was never opened has nothing to store and
// gives true.
bool TGeneralResultsForm::SaveGameGrid()
{
    db::DataSet &d = FIBPlayerMatchQuery;
    IndividualMatchesProblems.clear();
    if (!d.isOpen())
        return true;
    // A row still being edited is posted first, so that both the check and the writing include it.
    if (d.state() != db::DataSetState::Browse)
        d.post();
    const bool racquet = SportID == 13 || SportID == 15 || SportID == 16 || SportID == 17;
    for (int r = 0; r < d.recordCount(); ++r) {
        TGameEntry g;
        g.row = r + 1;
        const QString status = d.value(r, d.fieldIndex(QStringLiteral("MATCHSTATUS"))).toString().trimmed();
        g.result = GameResultText(status.isEmpty() ? QLatin1Char('N') : status.at(0));
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 9; ++k)
                g.sets[s][k] = CellText(d.value(r, d.fieldIndex(QStringLiteral("S%1T%2").arg(k + 1).arg(s + 1))));
        // Problems are collected but do not hold back the writing below; whether to go on is left
        // to the caller. Rows are numbered from 1 in g.row.
        IndividualMatchesProblems += GameEntryProblems(g, gameWinningScore(), racquet);
    }
    const QString where = QStringLiteral("updating player game data");
    const bool stored = RunCommand(where, [&] {
        // Kept when the action that stores the grid commits (a guard holds tr_;
        // it rolls the action back when the commit fails).
        // Hand-built: the window's own transaction, which its data sets share.
        db::TransactionGuard action(tr_);
        // WriteGames reports a failure as a text. It is thrown on here so that the commit is
        // skipped and RunCommand gives false.
        if (const std::optional<QString> error = WriteGames(tr_, d)) {
            // The window ends its own transaction: nothing of the failed write is kept.
            if (tr_.isActive())
                tr_.rollback();
            throw NamedFailure(where, *error);
        }
        action.commit();
    });
    if (!stored) {
        IndividualMatchesProblems.clear();  // not stored: no problem list to offer
        return false;
    }
    // Read again once stored: inside a larger action (a save) only after its
    // commit, so that a failed save keeps the games to be written again.
    if (db::IsHeld(tr_))
        db::AfterCommit(tr_, [this] { FIBPlayerMatchQuery.refresh(); });
    else
        d.refresh();
    IndividualMatchesProblems = ApplyTerminology(IndividualMatchesProblems);
    return IndividualMatchesProblems.isEmpty();
}

// Writes the open line-ups, then deletes the roles of removed players, then marks players for new
// season statistics, all without committing. The caller must hold a guard on the transaction and
// commit it. A side that was not opened is left alone, as with singles, whose line-ups
// SetupPlayerCompetition does not open.
void TGeneralResultsForm::applyLineups(db::Transaction &tr)
{
    // The games name line-up players: the line-ups are written in the same
    // action as the games that are created or rolled up from them.
    for (int side = 1; side <= 2; ++side) {
        db::DataSet &d = lineup(side);
        if (!d.isOpen())
            continue;
        // A row still in edit state is not yet among the cached changes, so it is posted before
        // they are applied.
        if (d.state() != db::DataSetState::Browse)
            d.post();
        d.applyUpdates();
    }
    for (const auto &[team, player] : std::as_const(removedPlayers_))
        DeletePlayerRole(tr, MatchID, team, player);
    const int season = FIBMatchesQuery.value("SEASON_ID_NEW").toInt();
    for (const auto &[team, player] : std::as_const(seasonFlags_))
        MarkPlayerSeasonStatsForRebuild(tr, team, player, CompID, season);
    // Both lists are written now; should the action roll back, the line-ups'
    // data sets keep their changes and the next save writes them again (the
    // removals and flags are then read from the rows in those data sets).
    db::AfterCommit(tr, [this] {
        removedPlayers_.clear();
        seasonFlags_.clear();
    });
}

// Makes the games in four steps: find the template, check and collect the numbered players of both
// sides, parse the template, then write line-ups and games together. Everything that can be
// refused is checked before the first write, so a false from those checks leaves the database as
// it was.
bool TGeneralResultsForm::CreateGames()
{
    if (!FIBMatchFixtureQuery.isOpen())
        LoadGameGrid();
    db::DataSet &t = FIBMatchFixtureQuery;
    if (t.isEmpty())
        return false;
    // If the competition has no template, or one that is not in the list, the first template of
    // the list is used.
    if (!t.locate(QStringLiteral("FIXTUREID"), FIBCompQuery.value("MATCHFIXTUREID")))
        t.first();
    const int n = t.value("COMPETITORNUMBER").toInt();
    // One map for each side from play number to player: a row numbered 3 for player 250 gives 3 to
    // 250.
    QMap<int, int> lineups[2];
    for (int side = 1; side <= 2; ++side) {
        db::DataSet &d = lineup(side);
        QStringList numbers;
        const int nf = d.fieldIndex(QStringLiteral("PLAYNO")), pf = d.fieldIndex(QStringLiteral("PLAYERID"));
        for (int r = 0; r < d.recordCount(); ++r) {
            numbers << d.value(r, nf).toString();
            bool ok = false;
            const int number = d.value(r, nf).toString().trimmed().toInt(&ok);
            // Rows without a whole number and rows with PLAYERID -999 give no entry, though their
            // text still goes into the check below. When a number occurs twice, insert keeps the
            // player of the later row.
            if (ok && d.value(r, pf).toInt() != -999)
                lineups[side - 1].insert(number, d.value(r, pf).toInt());
        }
        if (!LineupNumbersComplete(numbers, n)) {
            ui::dialogs().message(QStringLiteral("You must enter at least %1 players for each team and number them "
                                                 "from 1 to %1")
                                      .arg(n),
                                  ui::Icon::Warning);
            return false;
        }
    }
    QString error;
    const auto lines = ParseGameTemplate(t.value("METHOD").toString(), error);
    if (!lines) {
        ui::dialogs().message(error, ui::Icon::Error);
        return false;
    }
    // The nesting matters: the guard is innermost, rollingBack ends the window's transaction on a
    // failure and throws on, and RunCommand outside turns the failure into false.
    const bool made = RunCommand(QStringLiteral("updating game data"), [&] {
        rollingBack(tr_, [&] {
            // The line-ups and the games made from them are one action.
            // Hand-built: the window's own transaction, which its data sets share.
            db::TransactionGuard action(tr_);
            applyLineups(tr_);
            CreateGamesFromTemplate(tr_, MatchID, *lines, lineups);
            action.commit();
        });
    });
    if (!made)
        return false;
    LoadGameGrid();
    // Must come after LoadGameGrid, which clears the flag. New games have not been rolled up yet,
    // and EditMatchPlayers does that only while the flag is set.
    IndividualMatchesModified = true;
    return true;
}

// Stores the games, writes the line-ups, rolls the games up into player and team statistics, reads
// those again and, when asked, derives the match result from them. A match without games is a
// success with nothing done.
bool TGeneralResultsForm::UpdateMatchFromGames(bool showMessage, bool decideResult)
{
    if (!FIBPlayerMatchQuery.isOpen() || FIBPlayerMatchQuery.isEmpty())
        return true;
    // The games, the line-ups and the statistics rolled up from them are one
    // action; within a save they are part of the save's.
    // Hand-built: the window's own transaction, which its data sets share.
    db::TransactionGuard action(tr_);
    // On No the roll-up goes on with the questionable scores. On Yes the function leaves without
    // committing its action, so the reload that SaveGameGrid put off until the commit does not
    // happen and the typed games stay in the grid.
    if (!SaveGameGrid()) {
        if (IndividualMatchesProblems.isEmpty())
            return false;  // the games could not be stored (already shown)
        if (ui::dialogs().confirm(QStringLiteral("Some potential problems have been located when the match "
                                                 "information was being saved. Please check the following :\n\n%1\n"
                                                 "Would you like to correct these errors before saving the match?")
                                      .arg(IndividualMatchesProblems),
                                  ui::Icon::Warning)) {
            pages_->setCurrentIndex(IndividualPage);
            ui::dialogs().message(QStringLiteral("Please correct match scores and then save the data again."),
                                  ui::Icon::Error);
            return false;
        }
    }
    // A database failure is named after the step it stopped.
    const bool rolledUp = RunCommand([&] {
        rollingBack(tr_, [&] {
            NamingFailures(QStringLiteral("updating player game data"), [&] {
                // The line-ups must be in the database before the roll-up, which writes into the
                // players' rows of this match.
                applyLineups(tr_);
                // The sides' match totals the roll-up writes into (reloaded below).
                for (int team : {Team1ID, Team2ID})
                    EnsureMatchTotalsRow(tr_, MatchID, team);
            });
            NamingFailures(QStringLiteral("updating game player data"),
                           [&] { fixtures::UpdateGamePlayerStatsFromGameScores(tr_, MatchID); });
            NamingFailures(QStringLiteral("updating team stats"), [&] {
                fixtures::UpdateTeamStatsFromGameScores(tr_, MatchID);
                db::DataSet &m = FIBMatchesQuery;
                if (m.state() == db::DataSetState::Browse)
                    m.edit();
                TStatsModule stats(conn_);
                // The summary is read through the same transaction, because the games it describes
                // are not committed yet. The notes go into the match row in memory and reach the
                // database with the save.
                m.setValue("MATCH_NOTES", NotesAfterGames(m.value("MATCH_NOTES").toString(),
                                                          stats.MatchGamesSummaryText(tr_, MatchID)));
                // Committed inside the last named step, so a failing commit is reported under that
                // step and rolled back by rollingBack.
                action.commit();
            });
        });
    });
    if (!rolledUp)
        return false;
    db::DataSet &m = FIBMatchesQuery;
    for (int side = 1; side <= 2; ++side) {
        // The line-ups show the statistics rolled up; inside a save they are
        // read again only after its commit, so that a failed save keeps their
        // changes to be written again.
        if (db::IsHeld(tr_)) {
            db::AfterCommit(tr_, [this, side] {
                openLineup(side);
                SetupLineupColumns(side);
            });
        } else {
            openLineup(side);
            SetupLineupColumns(side);
        }
        // Unlike the line-ups, the team statistics are read again at once even inside a save,
        // since the result below is worked out from them. They are then put back into edit state
        // for further entry.
        if (CompetitorKind == 1) {
            openTeamStats(side);
            SetupTeamStatColumns(side);
            teamStats(side).edit();
        }
    }
    if (decideResult && CompetitorKind == 1) {
        auto side = [&](int s) {
            db::DataSet &t = teamStats(s);
            return TSideGameStats{t.value("STAT2").toDouble(), t.value("STAT4").toDouble(), t.value("STAT5").toDouble(),
                                  t.value("STAT7").toDouble()};
        };
        TCompPoints comp;
        comp.scoreStyle = m.value("SCORESTYLE").toString();
        comp.bonus1 = m.value("BONUS1").toDouble();
        comp.bonus2 = m.value("BONUS2").toDouble();
        comp.winPts = m.value("WIN_PTS").toDouble();
        comp.lossPts = m.value("LOSS_PTS").toDouble();
        comp.drawPts = m.value("DRAW_PTS").toDouble();
        // The sides' figures come from the totals just read again and the points rules from the
        // match row. Scores and choice are only set in the window; they are stored by the save.
        const TGamesResult r = CalcResultFromGames(SportID, side(1), side(2), comp);
        m.setValue("TEAM_1_SCORE", r.score1);
        m.setValue("TEAM_2_SCORE", r.score2);
        setResultChoice(r.choice);
    }
    IndividualMatchesModified = false;
    if (showMessage)
        ui::dialogs().message(QStringLiteral("Statistics have been updated"));
    return true;
}

void TGeneralResultsForm::RemoveGames()
{
    db::DataSet &d = FIBPlayerMatchQuery;
    int played = 0;
    // A grid that was not opened counts no played games, so the question is skipped. The count
    // takes every status except empty and N.
    for (int r = 0; d.isOpen() && r < d.recordCount(); ++r) {
        const QString s = d.value(r, d.fieldIndex(QStringLiteral("MATCHSTATUS"))).toString().trimmed();
        played += !s.isEmpty() && s != QLatin1String("N") ? 1 : 0;
    }
    if (played > 0 &&
        !ui::dialogs().confirm(ApplyTerminology(QStringLiteral("%1 matches have been played. Are you sure you wish to "
                                                               "remove them?")
                                                    .arg(played)),
                               ui::Icon::Warning))
        return;
    RunCommand(QStringLiteral("removing matches"), [&] {
        rollingBack(tr_, [&] {
            // Hand-built: the window's own transaction, which its data sets share.
            db::TransactionGuard action(tr_);
            DeleteMatchGames(tr_, MatchID);
            action.commit();
        });
    });
    LoadGameGrid();
    db::DataSet &m = FIBMatchesQuery;
    if (m.state() == db::DataSetState::Browse)
        m.edit();
    // The result was derived from games that are gone, so winner, scores and description go back
    // to those of an unplayed match. This changes the row in memory; OK writes it.
    m.setValue("WINNER", QVariant());
    m.setValue("TEAM_1_SCORE", QVariant());
    m.setValue("TEAM_2_SCORE", QVariant());
    m.setValue("PLAYED", "F");
    m.setValue("RESULTDESC1", "Unplayed");
}

void TGeneralResultsForm::EditMatchPlayers(int gameNo)
{
    // Changes in the grid are stored and rolled up first, because the reload after the editor
    // would otherwise replace them with what the database holds.
    if (IndividualMatchesModified && UpdateMatchFromGames(false, true))
        IndividualMatchesModified = false;
    const bool kept = RunCommand(QStringLiteral("updating player game data"), [&] {
        rollingBack(tr_, [&] {
            // The editor of the game's players reads the line-ups: they are kept first.
            // Hand-built: the window's own transaction, which its data sets share.
            db::TransactionGuard action(tr_);
            applyLineups(tr_);
            action.commit();
        });
    });
    if (!kept)
        return;
    // Without a game number there is no game to edit; the line-ups have been kept all the same.
    if (gameNo <= 0)
        return;
    const auto editor = PlayerMatchEditor() ? PlayerMatchEditor() : EditPlayersInMatch;
    const bool singles = CompetitorKind == 2 &&
                         FIBMatchesQuery.value("SINGLESORDOUBLES").toString().trimmed().toUpper() == QLatin1String("S");
    // The grid is read again only when the editor reports a change, to show the new names.
    if (editor(this, MatchID, FIBMatchesQuery.value("TEAM_1").toInt(),
                            FIBMatchesQuery.value("TEAM_2").toInt(), singles, gameNo))
        LoadGameGrid();
}

} // namespace pennant::results

namespace pennant::results {

// Turns the window into the entry for a competition of players: only the games, the details and,
// except for singles, both line-ups are offered. The competition's own commands for creating games
// give way to Re-create and the match information group.
void TGeneralResultsForm::SetupPlayerCompetition()
{
    db::DataSet &m = FIBMatchesQuery;
    const bool singles = m.value("SINGLESORDOUBLES").toString().trimmed().toUpper() == QLatin1String("S");
    for (int page = 0; page < pages_->count(); ++page)
        pages_->setTabVisible(page, page == IndividualPage || page == DetailsPage || page == OfficialsPage);
    pages_->setTabVisible(OfficialsPage, false);  // its content comes with the officials' part of the program
    // Singles have no pair whose line-up could be shown, so both sides get the same placeholder
    // number, and their players pages stay hidden and their line-ups closed.
    if (singles) {
        Team1ID = Team2ID = -99;
    } else {
        Team1ID = m.value("TEAM_1").toInt();
        Team2ID = m.value("TEAM_2").toInt();
        for (int side = 1; side <= 2; ++side) {
            // Counts on Players2Page following Players1Page directly in the Page enumeration: side
            // 2 gives Players1Page + 1.
            pages_->setTabText(Players1Page + side - 1, m.value(side == 1 ? "TEAM1NAME" : "TEAM2NAME").toString());
            pages_->setTabVisible(Players1Page + side - 1, true);
            openLineup(side);
            SetupLineupColumns(side);
        }
    }
    // Builds the page when needed, so the controls hidden and shown below exist only from here on.
    LoadGameGrid();
    if (templateFields_)
        templateFields_->panel()->setVisible(false);
    if (templateButton_)
        templateButton_->setVisible(false);
    createGames_->setVisible(false);
    matchInfo_->setVisible(true);
    recreate_->setVisible(true);
    pages_->setCurrentIndex(IndividualPage);
}

// Saves a match that consists of one game and closes the window with mrOk. Unlike
// UpdateMatchFromGames, it offers no way past a list of problems: they are shown and the save
// ends. When the list is empty the storing itself failed and was already reported, so nothing more
// is said.
bool TGeneralResultsForm::SaveSingleGame()
{
    // The game, the line-ups, the players' statistics and the match are one
    // action, committed once at the end.
    // Hand-built: the window's own transaction, which its data sets share.
    db::TransactionGuard action(tr_);
    if (!SaveGameGrid()) {
        if (!IndividualMatchesProblems.isEmpty()) {
            ui::dialogs().message(ApplyTerminology(QStringLiteral("Some potential problems have been located when the "
                                                                  "match information was being saved. Please check "
                                                                  "the following :\n")) +
                                      IndividualMatchesProblems,
                                  ui::Icon::Warning);
            pages_->setCurrentIndex(IndividualPage);
        }
        return false;
    }
    db::DataSet &m = FIBMatchesQuery;
    db::DataSet &g = FIBPlayerMatchQuery;
    // The match takes its result from the first row alone. SaveGameGrid puts off its reload until
    // the commit, so the row is still the one just entered.
    const QString status =
        g.isEmpty() ? QString() : g.value(0, g.fieldIndex(QStringLiteral("MATCHSTATUS"))).toString().trimmed();
    if (m.state() == db::DataSetState::Browse)
        m.edit();
    const bool decided = status == QLatin1String("D") || status == QLatin1String("L") ||
                         status == QLatin1String("X") || status == QLatin1String("Y");
    // D makes TEAM_1 the winner and L makes TEAM_2 the winner, both with FORFEIT F. X and Y do the
    // same for TEAM_1 and TEAM_2 with FORFEIT T. Any other status, such as N or I, leaves the
    // match unplayed.
    if (decided) {
        const bool side1 = status == QLatin1String("D") || status == QLatin1String("X");
        m.setValue("WINNER", m.value(side1 ? "TEAM_1" : "TEAM_2"));
        m.setValue("FORFEIT", status == QLatin1String("X") || status == QLatin1String("Y") ? "T" : "F");
    }
    m.setValue("PLAYED", decided ? "T" : "F");
    // Compared with the row as it was opened, before anything is written, so that callers learn
    // whether the winner or the played state is different and not merely that a save took place.
    const bool changed = m.value("WINNER") != opened_.value(QStringLiteral("WINNER")) ||
                         m.value("PLAYED") != opened_.value(QStringLiteral("PLAYED"));
    // The line-ups and the match row are handed over as steps, so that they run inside the same
    // action as the statistics, in the order SaveSingleGameResult needs.
    TSingleGameSave saved = SaveSingleGameResult(
        tr_, MatchID, [this](db::Transaction &tr) { applyLineups(tr); },
        [this, &m, decided](db::Transaction &tr) {
            TStatsModule stats(conn_);
            // The score texts are read through the save's transaction, which already holds the
            // games written above. Without a decision both descriptions are emptied.
            m.setValue("RESULTDESC1", decided ? QVariant(stats.GetMatchScoreText(tr, MatchID, 1)) : QVariant());
            m.setValue("RESULTDESC2", decided ? QVariant(stats.GetMatchScoreText(tr, MatchID, 2)) : QVariant());
            if (m.state() != db::DataSetState::Browse)
                m.post();
            m.applyUpdates();
        });
    if (!saved.ok) {
        // The window ends its own transaction: nothing of a failed save is kept.
        if (tr_.isActive())
            tr_.rollback();
        ui::dialogs().message(saved.error, ui::Icon::Error);
    }
    // The commit is tried only when every step succeeded. After either failure the match row goes
    // back into edit state and the window stays open, so the user can correct the entry and press
    // OK again.
    if (!saved.ok || !RunCommand(QStringLiteral("updating game data"), [&] { action.commit(); })) {
        if (m.state() == db::DataSetState::Browse)
            m.edit();
        return false;
    }
    // Set only after the commit, so a failed save does not report a changed result.
    MatchResultChanged() = changed;
    done(mrOk);
    return true;
}

} // namespace pennant::results
