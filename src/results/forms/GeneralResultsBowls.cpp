// Lawn bowls by rinks, the forfeit options of a bowls match, the team
// statistics by period and volleyball's set totals in the full match entry
// window.
#include "results/forms/GeneralResultsForm.h"

#include "results/GeneralResultsQueries.h"
#include "results/Lineups.h"
#include "results/PeriodStats.h"

#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "ladders/PlayerTeams.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::results {

namespace {

// The period score grid: the side's period rows without the total row, in
// period order; a typed score is handed to the window to add up.
class PeriodProxy : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Row is a source row, so the dataset can be asked directly for PERIODNO, which is not among
    // the shown columns. The static_cast requires the source model to be a DataSetModel. A null
    // PERIODNO reads as 0 and is hidden like the total row.
    bool filterAcceptsRow(int row, const QModelIndex &) const override
    {
        auto *m = static_cast<ui::DataSetModel *>(sourceModel());
        db::DataSet &d = m->dataSet();
        return d.value(row, d.fieldIndex(QStringLiteral("PERIODNO"))).toInt() != 0;
    }
    // Compares period numbers rather than the shown descriptions, so period 10 comes after 9 and
    // the wording of a description has no effect on the order. The column being sorted is ignored.
    bool lessThan(const QModelIndex &a, const QModelIndex &b) const override
    {
        auto *m = static_cast<ui::DataSetModel *>(sourceModel());
        db::DataSet &d = m->dataSet();
        const int f = d.fieldIndex(QStringLiteral("PERIODNO"));
        return d.value(a.row(), f).toInt() < d.value(b.row(), f).toInt();
    }
};

// A period's score is a whole number, as the quick entry takes a quarter:
// anything else typed is refused in the words of Refusal (for the row's
// period), never counted 0.
class PeriodModel : public ui::DataSetModel
{
public:
    // Only the score column can be edited; the description is read-only. Refusal gets the typed
    // value and its dataset row, and changed runs after a score has been stored.
    PeriodModel(db::DataSet &d, std::function<void()> changed, std::function<QString(const QVariant &, int)> refusal)
        : DataSetModel(d, {ui::FieldDef("PERIODDESC", "Period", ui::FieldKind::Text, {}, -1,
                                        ui::ReadOnlyRule::ReadOnly),
                           wholeScore(ui::FieldDef("STAT21", "Score", ui::FieldKind::Number))}),
          changed_(std::move(changed)), refusal_(std::move(refusal))
    {
    }
    // Checks the typed value before the dataset sees it: a refusal shows its words and returns
    // false, leaving the old score in place. Roles other than EditRole pass through unchecked and
    // unchanged.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        QVariant v = value;
        if (role == Qt::EditRole) {
            if (const QString words = refusal_(value, index.row()); !words.isEmpty()) {
                ui::dialogs().message(words, ui::Icon::Error);
                return false;
            }
            v = ReadWholeScore(value, {}, {}).value;  // an emptied score counts 0
        }
        const bool ok = DataSetModel::setData(index, v, role);
        // Called only after the base class has stored the value, because the window adds up the
        // scores by reading them back from the dataset.
        if (ok && role == Qt::EditRole)
            changed_();
        return ok;
    }

private:
    // The base constructor takes the finished field list, so the flag has to be set inside an
    // expression rather than in the constructor's body.
    static ui::FieldDef wholeScore(ui::FieldDef def)
    {
        def.wholeNumber = true;
        return def;
    }
    std::function<void()> changed_;
    std::function<QString(const QVariant &, int)> refusal_;
};

// Counts a null field as 0, so points settings and rinks that were never filled in can go straight
// into the calculation.
double NumberOf(const QVariant &v)
{
    return v.isNull() ? 0 : v.toDouble();
}

} // namespace

// Must run once before ShowBowlsResult: it takes the first item of each side's layout as the
// aggregate label, and ShowBowlsResult later inserts the rink fields at that same position. The
// cast also requires a vertical box layout there.
void TGeneralResultsForm::buildRinkPages()
{
    for (int s = 0; s < 2; ++s) {
        auto *l = static_cast<QVBoxLayout *>(bowlsRinks_[s]->layout());
        // The group's first label is the aggregate's.
        aggLabel_[s] = qobject_cast<QLabel *>(l->itemAt(0)->widget());
        aggLabel_[s]->setObjectName(QStringLiteral("LabelTeam%1Score").arg(s + 1));
        ptsLabel_[s] = new QLabel(QStringLiteral("Points:"), bowlsRinks_[s]);
        ptsLabel_[s]->setObjectName(QStringLiteral("LabelTeam%1Pts").arg(s + 1));
        l->addWidget(ptsLabel_[s]);
    }
    auto *forfeit = new QGroupBox(QStringLiteral("Forfeit Options"), page_[BowlsPage]);
    auto *fl = new QHBoxLayout(forfeit);
    forfeit_ = new QButtonGroup(forfeit);
    // The position in this list becomes the button's id, which is cast to and from BowlsForfeit
    // elsewhere. The order therefore has to match the enum's values.
    const char *items[4] = {"Home Team Forfeit", "Away Team Forfeit", "No Forfeit", "Double Forfeit"};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QRadioButton(QString::fromLatin1(items[i]), forfeit);
        forfeit_->addButton(b, i);
        fl->addWidget(b);
    }
    forfeit_->button(int(BowlsForfeit::None))->setChecked(true);
    // idClicked comes from a click and not from setChecked, so showing a stored option through
    // setForfeitOption does not write to the match.
    connect(forfeit_, &QButtonGroup::idClicked, this, [this](int id) { bowlsForfeitChosen(id); });
    static_cast<QVBoxLayout *>(page_[BowlsPage]->layout())->insertWidget(2, forfeit);

    // Teams page: each side's period score grid and the period commands.
    auto *periods = new QHBoxLayout;
    for (int s = 0; s < 2; ++s) {
        periodGrid_[s] = new QTableView(page_[TeamsPage]);
        periodGrid_[s]->setObjectName(QStringLiteral("GridTeam%1").arg(s + 1));
        periodGrid_[s]->setVisible(false);
        periods->addWidget(periodGrid_[s]);
    }
    auto *button = new QPushButton(QStringLiteral("Add/Edit Match Periods"), page_[TeamsPage]);
    button->setObjectName(QStringLiteral("MatchPeriodsButton"));
    auto *menu = new QMenu(button);
    QAction *quarters = menu->addAction(QStringLiteral("Add 4 Quarters"), this, [this] { Add4Quarters(); });
    QAction *halves = menu->addAction(QStringLiteral("Add 2 Halves"), this, [this] { Add2Halves(); });
    QAction *extra = menu->addAction(QStringLiteral("Add Extra Period"), this, [this] { AddExtraPeriod(); });
    menu->addAction(QStringLiteral("Remove Extra Period"), this, [this] { RemoveExtraPeriod(); });
    // The last period decides what can be added, so it is read each time the menu opens. Side 1 is
    // enough because AddPeriods and RemovePeriod work on both sides. Remove has no test here;
    // RemoveExtraPeriod makes its own.
    connect(menu, &QMenu::aboutToShow, this, [this, quarters, halves, extra] {
        const TPeriodCommands c = PeriodCommandsEnabled(LastPeriodNo(1));
        quarters->setEnabled(c.addQuarters);
        halves->setEnabled(c.addHalves);
        extra->setEnabled(c.addExtra);
    });
    button->setMenu(menu);
    button->setVisible(Globals().ClientID == QLatin1String("0003"));
    periods->addWidget(button);
    // The same commands on the match page, shown with the period grids.
    quickPeriods_ = new QPushButton(QStringLiteral("Edit/Add Match Periods"), page_[MatchPage]);
    quickPeriods_->setObjectName(QStringLiteral("btnQuickAddPeriods"));
    // Both buttons share one menu, so the enabling above holds for either. The menu belongs to the
    // Teams page button.
    quickPeriods_->setMenu(menu);
    quickPeriods_->setVisible(false);
    static_cast<QVBoxLayout *>(page_[MatchPage]->layout())->addWidget(quickPeriods_, 0, Qt::AlignLeft);
    static_cast<QVBoxLayout *>(page_[TeamsPage]->layout())->insertLayout(0, periods);
}

// ------------------------------------------------------------------ bowls by rinks

QWidget *TGeneralResultsForm::rinkEditor(int side, int rink) const
{
    // The rink fields exist only after ShowBowlsResult has first run; until then the result is
    // null. Side and rink both count from 1.
    const auto &f = rinkFields_[side - 1];
    return f ? f->editor(QStringLiteral("RINK_%1").arg(rink)) : nullptr;
}

// Gives None before the buttons are built and also when none is checked, which Qt reports as the
// id -1.
BowlsForfeit TGeneralResultsForm::forfeitOption() const
{
    const int id = forfeit_ ? forfeit_->checkedId() : int(BowlsForfeit::None);
    return id < 0 ? BowlsForfeit::None : BowlsForfeit(id);
}

void TGeneralResultsForm::setForfeitOption(BowlsForfeit option)
{
    forfeit_->button(int(option))->setChecked(true);
}

// Loads both teams' rink rows, builds the fields on first use, shows the stored forfeit and then
// calculates the result. It can run again for another match: datasets are reopened with the new
// ids and the existing fields are kept.
void TGeneralResultsForm::ShowBowlsResult()
{
    db::DataSet &m = FIBMatchesQuery;
    // A missing or zero count becomes 1 and a count of 8 becomes 5, since five rink fields exist
    // per side.
    numRinks_ = std::clamp(m.value("NUM_RINKS").toInt(), 1, 5);
    for (int side = 1; side <= 2; ++side) {
        db::DataSet &d = bowlsRinks(side);
        // The old subscription goes before the dataset is closed and refilled, so the reload
        // cannot reach rinkChanged as if someone had typed.
        rinkSubs_[side - 1].reset();
        d.close();
        d.setSelectSql(TeamStatBowlsStatement());
        d.setUpdateTable(QStringLiteral("TEAMSTATBOWLS"), {QStringLiteral("MATCH_ID"), QStringLiteral("TEAM_ID")});
        d.setCachedUpdates(true);
        d.setParam(QStringLiteral("MatchID"), MatchID);
        d.setParam(QStringLiteral("TeamID"), side == 1 ? Team1ID : Team2ID);
        d.open();
        if (d.isEmpty()) {
            // Stored with the save.
            d.append();
            d.setValue(QStringLiteral("MATCH_ID"), MatchID);
            d.setValue(QStringLiteral("TEAM_ID"), side == 1 ? Team1ID : Team2ID);
            d.post();
        }
        if (!rinkFields_[side - 1]) {
            QList<ui::FieldDef> defs;
            for (int r = 1; r <= 5; ++r)
                defs << ui::FieldDef(QStringLiteral("RINK_%1").arg(r), QStringLiteral("Rink %1").arg(r),
                                     ui::FieldKind::Number);
            rinkFields_[side - 1] = std::make_unique<ui::FieldBindings>(d, defs, bowlsRinks_[side - 1]);
            static_cast<QVBoxLayout *>(bowlsRinks_[side - 1]->layout())
                ->insertWidget(0, rinkFields_[side - 1]->panel());
        }
        // All five editors are built once and those beyond the match's count hidden. With 3 rinks,
        // numbers 4 and 5 are hidden, and a later match with 5 shows them again.
        for (int r = 1; r <= 5; ++r) {
            const QString f = QStringLiteral("RINK_%1").arg(r);
            rinkFields_[side - 1]->editor(f)->setVisible(r <= numRinks_);
            rinkFields_[side - 1]->label(f)->setVisible(r <= numRinks_);
        }
        bowlsRinks_[side - 1]->setTitle(m.value(side == 1 ? "TEAM1NAME" : "TEAM2NAME").toString());
        d.edit();
        // Reacts to the RINK_ fields alone. CalcBowlsRinkResult writes AGGREGATE and the rink
        // counters to this same dataset, and without the filter and the Loading test those writes
        // could start the calculation again.
        rinkSubs_[side - 1] = d.subscribe([this, side](const db::DataSetChange &c) {
            if (c.kind == db::DataSetChange::FieldChanged && !Loading &&
                bowlsRinks(side).field(c.field).name.toUpper().startsWith(QLatin1String("RINK_")))
                rinkChanged(side);
        });
    }
    // The earlier value is put back at the end rather than false, so a caller that is itself
    // loading keeps its flag.
    const bool wasLoading = Loading;
    Loading = true;
    BowlsForfeit option = BowlsForfeit::None;
    if (ui::isTrueValue(m.value("FORFEIT"))) {
        const QVariant w = m.value("WINNER");
        // The stored winner tells who forfeited, as the other side won: a winner equal to Team2ID
        // means the home team forfeited. A winner of null, 0 or any other id is taken as a double
        // forfeit.
        option = !w.isNull() && w.toInt() == Team2ID   ? BowlsForfeit::Home
                 : !w.isNull() && w.toInt() == Team1ID ? BowlsForfeit::Away
                                                       : BowlsForfeit::Double;
        setResultChoice(option == BowlsForfeit::Home   ? MatchChoice::Team2
                        : option == BowlsForfeit::Away ? MatchChoice::Team1
                                                       : MatchChoice::Draw);
    }
    setForfeitOption(option);
    Loading = wasLoading;
    CalcBowlsRinkResult();
}

// The side is not used, because the points of both sides depend on comparing their rinks.
void TGeneralResultsForm::rinkChanged(int)
{
    CalcBowlsRinkResult();
}

// Recalculates everything from the typed rinks, the match's points settings and the forfeit
// option, then writes the counters and labels. It leaves without effect for other sports, for set
// style matches and while either rink dataset is closed, so callers need not test first.
void TGeneralResultsForm::CalcBowlsRinkResult()
{
    if (SportID != 3 || BowlsSetStyle || !FIBBowls1Query.isOpen() || !FIBBowls2Query.isOpen())
        return;
    db::DataSet &m = FIBMatchesQuery;
    TRinkSettings s;
    s.numRinks = numRinks_;
    s.rinkWin = NumberOf(m.value("RINK_WIN_PTS"));
    s.rinkLoss = NumberOf(m.value("RINK_LOSS_PTS"));
    s.rinkTie = NumberOf(m.value("RINK_TIE_PTS"));
    s.win = NumberOf(m.value("WIN_PTS"));
    s.loss = NumberOf(m.value("LOSS_PTS"));
    s.draw = NumberOf(m.value("DRAW_PTS"));
    s.forfeitWin = NumberOf(m.value("FORFEIT_PTS"));
    s.forfeitAgainst = NumberOf(m.value("FORFEIT_PTS_AG"));
    double rinks[2][5];
    // All five rinks are read, hidden ones included; the number in play goes along in s.numRinks.
    for (int side = 0; side < 2; ++side)
        for (int r = 0; r < 5; ++r)
            rinks[side][r] = NumberOf(bowlsRinks(side + 1).value(QStringLiteral("RINK_%1").arg(r + 1)));
    const BowlsForfeit option = forfeitOption();
    rinkResult_ = CalcRinkPoints(rinks[0], rinks[1], s, option != BowlsForfeit::None, resultChoice());
    const bool wasLoading = Loading;
    Loading = true;  // the counters are not rink edits
    for (int side = 1; side <= 2; ++side) {
        const TRinkSide &r = rinkResult_.side[side - 1];
        db::DataSet &d = bowlsRinks(side);
        if (d.state() == db::DataSetState::Browse)
            d.edit();
        d.setValue(QStringLiteral("AGGREGATE"), r.aggregate);
        d.setValue(QStringLiteral("RINKS_WON"), r.won);
        d.setValue(QStringLiteral("RINKS_LOST"), r.lost);
        d.setValue(QStringLiteral("RINKS_TIED"), r.tied);
        aggLabel_[side - 1]->setText(QStringLiteral("Agg: ") + QString::number(r.aggregate));
        ptsLabel_[side - 1]->setText(QStringLiteral("Points: ") + QString::number(r.points));
    }
    // Without a forfeit the points pick the winner: 12 against 4 selects Team1, equal points a
    // draw. With a forfeit the choice already made stands, as it was also passed into the
    // calculation.
    if (option == BowlsForfeit::None) {
        const double a = rinkResult_.side[0].points, b = rinkResult_.side[1].points;
        setResultChoice(a > b ? MatchChoice::Team1 : a < b ? MatchChoice::Team2 : MatchChoice::Draw);
    }
    Loading = wasLoading;
}

// Applies a clicked option to the match record and then to the scores. Rink matches are simply
// recalculated. Set matches may need the round's average score and a confirmation before their set
// scores are replaced.
void TGeneralResultsForm::bowlsForfeitChosen(int id)
{
    if (Loading || !FIBMatchesQuery.isOpen())
        return;
    db::DataSet &m = FIBMatchesQuery;
    if (m.state() == db::DataSetState::Browse)
        m.edit();
    const BowlsForfeit option = BowlsForfeit(id);
    m.setValue("FORFEIT", option == BowlsForfeit::None ? "F" : "T");
    switch (option) {
    case BowlsForfeit::Home:
        setResultChoice(MatchChoice::Team2);
        m.setValue("WINNER", Team2ID);
        break;
    case BowlsForfeit::Away:
        setResultChoice(MatchChoice::Team1);
        m.setValue("WINNER", Team1ID);
        break;
    case BowlsForfeit::Double:
        setResultChoice(MatchChoice::Draw);
        m.setValue("WINNER", 0);
        break;
    case BowlsForfeit::None:
        break;  // the scores decide the winner again (below)
    }
    if (!BowlsSetStyle) {
        // With None the calculation chooses the winner from the points; with a forfeit it keeps
        // the choice set above.
        CalcBowlsRinkResult();
        return;
    }
    if (option == BowlsForfeit::None) {
        calcBowlsSetResult();
        return;
    }
    // A forfeited set match: the set scores for the forfeit.
    const bool knockout = compStyle_ == 2;
    // A knockout needs no round average, so it stays 0 and is not looked up. In other competitions
    // the method stops here if the lookup does not succeed, before any set score is touched.
    int average = 0;
    if (!knockout && !RunCommand([&] { average = RoundAverageScore(tr_, false, MatchID); }))
        return;
    const TBowlsSetsForfeit f = CalcBowlsSets(option, average, knockout);
    if (f.refused) {
        ui::dialogs().message(QStringLiteral("Not all games in this round are complete, no forfeit score can be "
                                             "allocated"),
                              ui::Icon::Error);
        return;
    }
    if (f.ask && !ui::dialogs().confirm(QStringLiteral("Do you wish to update set scores with the average winning "
                                                       "score for this round? Any existing set data will be lost."),
                                        ui::Icon::Warning))
        return;
    // Marks the writes below as the window's own rather than typed scores; the earlier value is
    // restored after them.
    const bool wasLoading = Loading;
    Loading = true;
    for (int side = 1; side <= 2; ++side) {
        db::DataSet &t = teamStats(side);
        if (!t.isOpen())
            continue;
        if (t.state() == db::DataSetState::Browse)
            t.edit();
        // The three sets lie in consecutive fields: k = 0 writes STAT28, k = 2 writes STAT30.
        for (int k = 0; k < 3; ++k)
            t.setValue(QStringLiteral("STAT%1").arg(28 + k), f.sets[side - 1][k]);
    }
    Loading = wasLoading;
    // A knockout forfeit ends with zero scores and points, so calcBowlsSetResult is not run. The
    // winner is rewritten only if CalcBowlsSets names one; otherwise the value from the switch
    // stays.
    if (knockout) {
        for (const char *c : {"TEAM_1_SCORE", "TEAM_2_SCORE", "TEAM1_POINTS", "TEAM2_POINTS"})
            m.setValue(c, 0);
        if (f.winner)
            m.setValue("WINNER", *f.winner == MatchChoice::Team1 ? Team1ID : Team2ID);
        return;
    }
    calcBowlsSetResult();
    // The forfeit names the winner, whatever the set scores give.
    if (option == BowlsForfeit::Home || option == BowlsForfeit::Away) {
        setResultChoice(option == BowlsForfeit::Home ? MatchChoice::Team2 : MatchChoice::Team1);
        m.setValue("WINNER", option == BowlsForfeit::Home ? Team2ID : Team1ID);
    }
}

// Writes the outcome to the match record for saving. It recalculates first, so the points used
// below come from the current rinks. Unlike bowlsForfeitChosen it does not call edit on the match
// itself.
void TGeneralResultsForm::applyBowlsOutcome()
{
    db::DataSet &m = FIBMatchesQuery;
    const BowlsForfeit option = forfeitOption();
    m.setValue("FORFEIT", option == BowlsForfeit::None ? "F" : "T");
    if (BowlsSetStyle)
        return;  // the set scoring wrote the winner and the scores
    CalcBowlsRinkResult();
    // The first value is the score of the side that wins by forfeit, the second that of the side
    // that forfeits. With 20 and 0, a home forfeit is written as 0 to 20; a double forfeit gives
    // both sides the second value.
    const double forFor = NumberOf(m.value("FORFEIT_WIN_FOR")), forAgst = NumberOf(m.value("FORFEIT_WIN_AGST"));
    switch (option) {
    case BowlsForfeit::Home:
        m.setValue("WINNER", Team2ID);
        m.setValue("TEAM_1_SCORE", forAgst);
        m.setValue("TEAM_2_SCORE", forFor);
        break;
    case BowlsForfeit::Away:
        m.setValue("WINNER", Team1ID);
        m.setValue("TEAM_1_SCORE", forFor);
        m.setValue("TEAM_2_SCORE", forAgst);
        break;
    case BowlsForfeit::Double:
        m.setValue("WINNER", 0);
        m.setValue("TEAM_1_SCORE", forAgst);
        m.setValue("TEAM_2_SCORE", forAgst);
        break;
    case BowlsForfeit::None: {
        // Tests for null and not for zero, so a typed 0 counts as entered. One filled rink on
        // either side is enough, and only the rinks in play are looked at.
        bool entered = false;
        for (int side = 1; side <= 2; ++side)
            for (int r = 1; r <= numRinks_; ++r)
                entered = entered || !bowlsRinks(side).value(QStringLiteral("RINK_%1").arg(r)).isNull();
        if (!entered) {
            // Nothing typed: the match stays unplayed rather than a drawn one.
            m.setValue("WINNER", QVariant());
            m.setValue("TEAM_1_SCORE", QVariant());
            m.setValue("TEAM_2_SCORE", QVariant());
            m.setValue("TEAM1_TOTAL_PTS", QVariant());
            m.setValue("TEAM2_TOTAL_PTS", QVariant());
            // Returning here skips the total points below, which would otherwise write calculated
            // numbers over the nulls.
            return;
        }
        const double a = rinkResult_.side[0].points, b = rinkResult_.side[1].points;
        // The points decide the winner while the aggregates become the scores, so a team can win
        // with the lower score. Equal points store 0, a draw, as distinct from the null of an
        // unplayed match.
        m.setValue("WINNER", a > b ? Team1ID : a < b ? Team2ID : 0);
        m.setValue("TEAM_1_SCORE", rinkResult_.side[0].aggregate);
        m.setValue("TEAM_2_SCORE", rinkResult_.side[1].aggregate);
        break;
    }
    }
    m.setValue("TEAM1_TOTAL_PTS", rinkResult_.side[0].points);
    m.setValue("TEAM2_TOTAL_PTS", rinkResult_.side[1].points);
}

void TGeneralResultsForm::writeEntryRows(db::Transaction &tr)
{
    if (SportID == 3 && !BowlsSetStyle)
        for (db::DataSet *d : {&FIBBowls1Query, &FIBBowls2Query}) {
            if (!d->isOpen())
                continue;
            // A row still being edited has to be posted first, or its last typed values would not
            // be among the cached changes that applyUpdates writes.
            if (d->state() != db::DataSetState::Browse)
                d->post();
            d->applyUpdates();
        }
    if (FIBCompQuery.isOpen()) {
        // The player match template chosen on the individual matches page.
        if (FIBCompQuery.state() != db::DataSetState::Browse)
            FIBCompQuery.post();
        FIBCompQuery.applyUpdates();
    }
    // The season comes from the match record, and each team and player pair collected in
    // seasonFlags_ is marked within the caller's transaction.
    const int season = FIBMatchesQuery.value("SEASON_ID_NEW").toInt();
    for (const auto &[team, player] : std::as_const(seasonFlags_))
        MarkPlayerSeasonStatsForRebuild(tr, team, player, CompID, season);
}

// ------------------------------------------------------------------ periods

int TGeneralResultsForm::LastPeriodNo(int side, QString *name)
{
    // Scans all rows because they need not be in period order. Gives -1 when closed or empty,
    // leaving name untouched, and 0 when only the total row exists. Rows 0 to 4 give 4.
    db::DataSet &d = teamStats(side);
    if (!d.isOpen() || d.isEmpty())
        return -1;
    const int pf = d.fieldIndex(QStringLiteral("PERIODNO")), nf = d.fieldIndex(QStringLiteral("PERIODDESC"));
    int last = d.value(0, pf).toInt(), at = 0;
    for (int r = 1; r < d.recordCount(); ++r)
        if (d.value(r, pf).toInt() > last) {
            last = d.value(r, pf).toInt();
            at = r;
        }
    // The stored description is preferred; PeriodName fills in when the field is missing or null.
    if (name)
        *name = nf >= 0 && !d.value(at, nf).isNull() ? d.value(at, nf).toString() : PeriodName(last);
    return last;
}

// Appends the missing periods for both sides, then rebuilds both grids. A period already there
// keeps its row and score: with 0, 1 and 2 present and a list of 1 to 4, only 3 and 4 are added.
void TGeneralResultsForm::AddPeriods(int count, int mode)
{
    const QList<int> periods = PeriodsToAdd(count, mode);
    for (int side = 1; side <= 2; ++side) {
        db::DataSet &d = teamStats(side);
        if (!d.isOpen())
            continue;
        // Finishes the row in progress before new rows are appended, so its values are kept.
        // setupPeriodGrid puts the dataset back into editing at the end.
        if (d.state() != db::DataSetState::Browse)
            d.post();
        const int pf = d.fieldIndex(QStringLiteral("PERIODNO"));
        QSet<int> present;
        for (int r = 0; r < d.recordCount(); ++r)
            present.insert(d.value(r, pf).toInt());
        for (int p : periods) {
            if (present.contains(p))
                continue;
            // Stored with the save, as the other team statistics.
            d.append();
            d.setValue(QStringLiteral("MATCHID"), MatchID);
            d.setValue(QStringLiteral("TEAMID"), side == 1 ? Team1ID : Team2ID);
            d.setValue(QStringLiteral("PERIODNO"), p);
            d.setValue(QStringLiteral("PERIODDESC"), PeriodName(p));
            d.post();
        }
    }
    for (int side = 1; side <= 2; ++side)
        setupPeriodGrid(side);
}

// Deletes the period from both sides to keep their lists alike. A side that lacks the period is
// left as it is, because locate fails and nothing is removed.
void TGeneralResultsForm::RemovePeriod(int period)
{
    for (int side = 1; side <= 2; ++side) {
        db::DataSet &d = teamStats(side);
        if (!d.isOpen())
            continue;
        if (d.state() != db::DataSetState::Browse)
            d.post();
        if (d.locate(QStringLiteral("PERIODNO"), period))
            d.remove();
    }
    for (int side = 1; side <= 2; ++side)
        setupPeriodGrid(side);
}

// Rebuilds one side's period grid after its rows or columns changed, and ends with the dataset on
// its total row and in edit state, ready for the other team statistics.
void TGeneralResultsForm::setupPeriodGrid(int side)
{
    db::DataSet &d = teamStats(side);
    if (!d.isOpen())
        return;
    SetupTeamStatColumns(side);
    teamGrid_[side - 1]->setColumnWidth(0, 60);
    periodModel_[side - 1] = std::make_unique<PeriodModel>(
        d, [this, side] { periodScoreChanged(side); },
        [this, side](const QVariant &value, int row) { return periodScoreRefusal(side, row, value); });
    // The proxy is a child of the model, so replacing the model on the next call also deletes the
    // old proxy.
    auto *proxy = new PeriodProxy(periodModel_[side - 1].get());
    proxy->setSourceModel(periodModel_[side - 1].get());
    // The column number only switches sorting on; the order itself comes from
    // PeriodProxy::lessThan.
    proxy->sort(0);
    periodGrid_[side - 1]->setModel(proxy);
    periodGrid_[side - 1]->setVisible(SportID == 6 && Globals().ClientID == QLatin1String("0003"));
    if (quickPeriods_)
        quickPeriods_->setVisible(SportID == 6 && Globals().ClientID == QLatin1String("0003"));
    // Period 0 is the total row, which the period grid hides. Building the grid or adding periods
    // may have left the dataset on another record.
    d.locate(QStringLiteral("PERIODNO"), 0);
    if (d.state() == db::DataSetState::Browse && !d.isEmpty())
        d.edit();
}

// Row is a dataset row, not a grid row. The period and the team's name are passed along so that
// the refusal can say which score is meant; an empty result means the value is accepted.
QString TGeneralResultsForm::periodScoreRefusal(int side, int row, const QVariant &value) const
{
    const db::DataSet &d = side == 1 ? FIBTeam1StatsQuery : FIBTeam2StatsQuery;
    const QString period = d.value(row, d.fieldIndex(QStringLiteral("PERIODDESC"))).toString().trimmed();
    return ReadWholeScore(value, period, FIBMatchesQuery.value(side == 1 ? "TEAM1NAME" : "TEAM2NAME").toString())
        .refusal;
}

// Checks the scores the datasets already hold, which may never have passed through
// PeriodModel::setData. The first refusal found is returned, side 1 before side 2; an empty string
// means there is none. The total row is skipped.
QString TGeneralResultsForm::periodScoresRefusal() const
{
    if (SportID != 6 || Globals().ClientID != QLatin1String("0003"))
        return {};
    for (int side = 1; side <= 2; ++side) {
        const db::DataSet &d = side == 1 ? FIBTeam1StatsQuery : FIBTeam2StatsQuery;
        if (!d.isOpen())
            continue;
        const int pf = d.fieldIndex(QStringLiteral("PERIODNO")), sf = d.fieldIndex(QStringLiteral("STAT21"));
        for (int r = 0; r < d.recordCount(); ++r)
            if (d.value(r, pf).toInt() != 0)
                if (QString words = periodScoreRefusal(side, r, d.value(r, sf)); !words.isEmpty())
                    return words;
    }
    return {};
}

// Adds the side's periods and writes the sum to the match score and to STAT21 of the total row.
// Scores of 21, 14, 0 and 7 give 42 in both places. The total row is left out of the sum, or it
// would count itself.
void TGeneralResultsForm::periodScoreChanged(int side)
{
    db::DataSet &d = teamStats(side);
    const int pf = d.fieldIndex(QStringLiteral("PERIODNO")), sf = d.fieldIndex(QStringLiteral("STAT21"));
    int sum = 0;
    // A period stored with a fraction adds up to nothing: the save refuses it.
    for (int r = 0; r < d.recordCount(); ++r)
        if (d.value(r, pf).toInt() != 0) {
            const TWholeScore w = ReadWholeScore(d.value(r, sf), {}, {});
            // Leaves before anything is written, so the match score and the total row keep their
            // former values.
            if (!w.refusal.isEmpty())
                return;
            sum += w.value;
        }
    db::DataSet &m = FIBMatchesQuery;
    if (m.state() == db::DataSetState::Browse)
        m.edit();
    m.setValue(side == 1 ? "TEAM_1_SCORE" : "TEAM_2_SCORE", sum);
    // STAT21 exists in each period row, so the dataset must stand on the total row before the sum
    // is written. Without a total row only the match score is set.
    if (d.locate(QStringLiteral("PERIODNO"), 0)) {
        if (d.state() == db::DataSetState::Browse)
            d.edit();
        d.setValue(QStringLiteral("STAT21"), sum);
    }
}

// Asks for "up to" 4 because AddPeriods skips quarters that already have a row.
void TGeneralResultsForm::Add4Quarters()
{
    if (ui::dialogs().confirm(QStringLiteral("Add extra rows for up to 4 quarter's data to be entered?")))
        AddPeriods(4, 1);
}

void TGeneralResultsForm::Add2Halves()
{
    if (ui::dialogs().confirm(QStringLiteral("Add extra rows for up to 2 halves of data to be entered?")))
        AddPeriods(2, 1);
}

// The new period follows side 1's highest: after 4 quarters last is 4, the question names period 5
// and AddPeriods is called with 5.
void TGeneralResultsForm::AddExtraPeriod()
{
    const int last = LastPeriodNo(1);
    if (ui::dialogs().confirm(QStringLiteral("Add an extra period - %1 for data to be entered?").arg(last + 1)))
        AddPeriods(last + 1, 1);
}

void TGeneralResultsForm::RemoveExtraPeriod()
{
    QString name;
    const int last = LastPeriodNo(1, &name);
    // The menu item can always be chosen, so the test is made here. Periods 1 to 4 cannot be
    // removed this way, and a closed or empty dataset, reported as -1, stops here too.
    if (last <= 4)
        return;
    if (ui::dialogs().confirm(QStringLiteral("Remove Extra Period - %1?").arg(name)))
        RemovePeriod(last);
}

// ------------------------------------------------------------------ volleyball

void TGeneralResultsForm::UpdateVolleyballSetTotals()
{
    // Needs both teams' rows, since a set is decided by comparing the two. If either dataset is
    // closed, nothing is written.
    db::DataSet &a = teamStats(1), &b = teamStats(2);
    if (!a.isOpen() || !b.isOpen())
        return;
    QVariant s1[5], s2[5];
    // STAT1 to STAT5 hold the five sets. The values are passed on as variants, so a set not yet
    // entered stays null instead of turning into 0.
    for (int i = 0; i < 5; ++i) {
        s1[i] = a.value(QStringLiteral("STAT%1").arg(i + 1));
        s2[i] = b.value(QStringLiteral("STAT%1").arg(i + 1));
    }
    const TVolleyballTotals t = VolleyballSetTotals(s1, s2);
    db::DataSet &m = FIBMatchesQuery;
    if (m.state() == db::DataSetState::Browse)
        m.edit();
    // The match score is the number of sets won, not the points.
    m.setValue("TEAM_1_SCORE", t.sets[0]);
    m.setValue("TEAM_2_SCORE", t.sets[1]);
    for (db::DataSet *d : {&a, &b})
        if (d->state() == db::DataSetState::Browse)
            d->edit();
    // Each side keeps its own points in STAT6 and the opponent's in STAT7. With totals of 98 and
    // 91, the first team gets 98 and 91, the second 91 and 98.
    a.setValue(QStringLiteral("STAT6"), t.points[0]);
    b.setValue(QStringLiteral("STAT6"), t.points[1]);
    a.setValue(QStringLiteral("STAT7"), t.points[1]);
    b.setValue(QStringLiteral("STAT7"), t.points[0]);
}

} // namespace pennant::results
