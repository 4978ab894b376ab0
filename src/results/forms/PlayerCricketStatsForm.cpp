/*
 * Edits the innings rows of one batting side in a cricket match, one batter at a time, in a modal
 * window. The static entry call sets the match, player, innings and team ids; FormShow then opens
 * the lists of batters, fielders and dismissals and builds the editors. Batters decides which
 * player is current, and openRow reloads Innings, the one dataset written back, for that player.
 * Each navigation button goes through moveTo, which commits the current row before it leaves it.
 * OK commits and closes, while Cancel asks about typed work and then discards it.
 */
#include "results/forms/PlayerCricketStatsForm.h"
#include "results/CricketMatch.h"

#include "core/ErrorBox.h"
#include "core/SqlHelpers.h"
#include "shell/forms/DataSetSaving.h"
#include "core/Rights.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::results {

namespace {

// Returns the whole numbers from 0 to last inclusive as pairs of key and shown text, so
// numbers(13) gives 14 entries, 0 to 13. A negative last gives an empty list.
QList<std::pair<QVariant, QString>> numbers(int last)
{
    QList<std::pair<QVariant, QString>> out;
    for (int i = 0; i <= last; ++i)
        out.append({i, QString::number(i)});
    return out;
}

} // namespace

// Innings is the one dataset without the read-only transaction options, because it is the only one
// that is written. The queries are only prepared here; they need the ids that the caller sets
// afterwards, so opening them is left to FormShow.
TEditPlayerCricketstats::TEditPlayerCricketstats(db::Connection &conn, QWidget *parent)
    : ui::Form(parent), Batters(conn, db::TransactionOptions::readOnlyCommitted()), Innings(conn),
      Fielders(conn, db::TransactionOptions::readOnlyCommitted()),
      HowOut(conn, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("EditPlayerCricketstats"));
    setWindowTitle(QStringLiteral("Match Statistics"));
    Batters.setUpdateMode(db::UpdateMode::ReadOnly);
    Fielders.setUpdateMode(db::UpdateMode::ReadOnly);
    HowOut.setUpdateMode(db::UpdateMode::ReadOnly);
    // Each batter once, with one of his clubs.
    Batters.setSelectSql(InningsBattersSelect());
    Innings.setSelectSql(PlayerInningsSelect());
    // These four key columns pick the row to be written, and openRow sets the same four values as
    // parameters of the select. Keep the two in step, or a save could reach a row other than the
    // one on screen.
    Innings.setUpdateTable(QStringLiteral("PLAYERINNINGS"), {QStringLiteral("MATCH_ID"), QStringLiteral("PLAYER_ID"),
                                                             QStringLiteral("TEAM_ID"), QStringLiteral("INNINGS_NUM")});
    Innings.setUpdateMode(db::UpdateMode::Edit);
    Fielders.setSelectSql(InningsFieldersSelect());
    HowOut.setSelectSql(HowOutSelect(true));
    for (auto [name, ds] : {std::pair{"FIBBattersQuery", &Batters}, std::pair{"FIBFieldersQuery", &Fielders},
                            std::pair{"FIBHowOutQuery", &HowOut}})
        registerDataSet(QString::fromLatin1(name), *ds);
    // The batter's figures typed and not committed are never dropped
    // unasked; the typed-work question's Yes is OK.
    registerTypedData(QStringLiteral("FIBInningsQuery"), Innings, [this] {
        // The text is put together when it is asked for, so it names the batter who is current at
        // that moment. The check for an open dataset with a current row comes first because the
        // name fields can't be read without one.
        return QStringLiteral("the figures of %1 in innings %2")
            .arg(Batters.isOpen() && Batters.recNo() > 0
                     ? (Batters.value("FIRST_NAME").toString().trimmed() + QLatin1Char(' ') +
                        Batters.value("SURNAME").toString().trimmed())
                     : QStringLiteral("the batter"))
            .arg(InningsNo);
    });
    // OKClick serves as the save here because it reports failure: it returns false when the row
    // could not be committed, and the window then stays open.
    setTypedWorkSave([this] { return OKClick(); });

    auto *top = new QVBoxLayout(this);
    panel_ = new QWidget(this);
    new QHBoxLayout(panel_);
    top->addWidget(panel_);
    auto *buttons = new QHBoxLayout;
    FirstButton = new QPushButton(QStringLiteral("First"), this);
    PriorButton = new QPushButton(QStringLiteral("Previous"), this);
    NextButton = new QPushButton(QStringLiteral("Next"), this);
    LastButton = new QPushButton(QStringLiteral("Last"), this);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    HelpButton = new QPushButton(QStringLiteral("Help"), this);
    for (QPushButton *b : {FirstButton, PriorButton, NextButton, LastButton})
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton *b : {OKButton, CancelButton, HelpButton})
        buttons->addWidget(b);
    top->addLayout(buttons);
    connect(FirstButton, &QPushButton::clicked, this, [this] { FirstClick(); });
    connect(PriorButton, &QPushButton::clicked, this, [this] { PriorClick(); });
    connect(NextButton, &QPushButton::clicked, this, [this] { NextClick(); });
    connect(LastButton, &QPushButton::clicked, this, [this] { LastClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(HelpButton, &QPushButton::clicked, this, &ui::Form::helpRequested);
}

// The bindings were built on the datasets, which are members of this form. Members are destroyed
// only after this body has run, so resetting here ends the bindings while their datasets still
// exist.
TEditPlayerCricketstats::~TEditPlayerCricketstats()
{
    fields_.reset();
    facts_.reset();
}

// Needs the five id fields set beforehand, as they become the query parameters. The datasets are
// closed and reopened with the present ids on each run, whereas the editors are built on the first
// run only. HowOut and Fielders must be open before the lookups are made from them further down.
void TEditPlayerCricketstats::FormShow()
{
    RefreshDataSet(HowOut, false);
    Fielders.close();
    Fielders.setParam(QStringLiteral("matchid"), MatchID);
    Fielders.setParam(QStringLiteral("innings"), InningsNo);
    Fielders.setParam(QStringLiteral("teamid"), FieldingTeamID);
    Fielders.open();
    Batters.close();
    Batters.setParam(QStringLiteral("teamid"), BattingTeamID);
    Batters.setParam(QStringLiteral("innings"), InningsNo);
    Batters.setParam(QStringLiteral("matchID"), MatchID);
    Batters.open();
    // Starts on the batter the caller asked for. From here on the row Batters stands on decides
    // which innings is loaded, and PlayerID counts only when there is no such row.
    Batters.locate(QStringLiteral("PLAYER_ID"), PlayerID);
    openRow();
    if (!facts_) {
        const auto ro = ui::ReadOnlyRule::ReadOnly;
        facts_ = std::make_unique<ui::FieldBindings>(
            Batters,
            QList<ui::FieldDef>{{"PLAYER_ID", "Player ID", ui::FieldKind::Number, {}, 0, ro},
                                {"FIRST_NAME", "First Name", ui::FieldKind::Text, {}, -1, ro},
                                {"SURNAME", "Surname", ui::FieldKind::Text, {}, -1, ro},
                                {"ALTERNATE_ID", "Alternate ID", ui::FieldKind::Text, {}, -1, ro},
                                {"TEAMNAME", "Team", ui::FieldKind::Text, {}, -1, ro},
                                {"CLUBNAME", "Club", ui::FieldKind::Text, {}, -1, ro},
                                {"INNINGS_NUM", "Innings", ui::FieldKind::Number, {}, 0, ro}},
            panel_);
        // Bowler and fielder share this one list, which was queried with FieldingTeamID, so both
        // are chosen from the fielding side.
        const ui::Lookup fielders = ui::Lookup::fromDataSet(Fielders, "PLAYER_ID", "PLAYERNAME");
        fields_ = std::make_unique<ui::FieldBindings>(
            Innings,
            QList<ui::FieldDef>{{"BATTED", "Batted", ui::FieldKind::Check},
                                {"BAT_POSITION", "Bat Order", ui::FieldKind::Lookup, ui::Lookup::fromPairs(numbers(13))},
                                {"RUNS_SCORED", "Runs", ui::FieldKind::Number, {}, 0},
                                {"HOW_OUT_ID", "How Out", ui::FieldKind::Lookup,
                                 ui::Lookup::fromDataSet(HowOut, "CODE", "NAME")},
                                {"FOW", "FOW", ui::FieldKind::Number, {}, 0},
                                {"BOWLER_ID", "Bowler", ui::FieldKind::Lookup, fielders},
                                {"ASSISTOR_ID", "Fielder", ui::FieldKind::Lookup, fielders},
                                {"BALLS_FACED", "Balls Faced", ui::FieldKind::Number, {}, 0},
                                {"MINUTES", "Minutes", ui::FieldKind::Number, {}, 0},
                                {"FOURS", "4s", ui::FieldKind::Number, {}, 0},
                                {"SIXES", "6s", ui::FieldKind::Number, {}, 0},
                                {"BOWL_POSITION", "Bowling Order", ui::FieldKind::Lookup,
                                 ui::Lookup::fromPairs(numbers(13))},
                                {"OVERS", "Overs", ui::FieldKind::Number, {}, 1},
                                {"MAIDENS", "Maidens", ui::FieldKind::Number, {}, 0},
                                {"RUNS_CONCEDED", "Runs Conceded", ui::FieldKind::Number, {}, 0},
                                {"WKTS", "Wickets", ui::FieldKind::Lookup, ui::Lookup::fromPairs(numbers(10))}},
            panel_);
        panel_->layout()->addWidget(facts_->panel());
        panel_->layout()->addWidget(fields_->panel());
        // Gives the fielder and bowler editors a context menu entry that clears the player. The
        // pair holds a pointer to the member function, which the lambda calls on this form.
        for (auto [field, remove] : {std::pair{"ASSISTOR_ID", &TEditPlayerCricketstats::RemoveFielder},
                                     std::pair{"BOWLER_ID", &TEditPlayerCricketstats::RemoveBowler}}) {
            QWidget *editor = fields_->editor(QString::fromLatin1(field));
            auto *item = new QAction(QStringLiteral("&Remove Player"), editor);
            editor->setContextMenuPolicy(Qt::ActionsContextMenu);
            editor->addAction(item);
            connect(item, &QAction::triggered, this, [this, remove] { (this->*remove)(); });
        }
    }
}

// Loads the innings row of the current batter and puts it straight into edit state, so typing can
// begin at once. If the query finds no row, Innings stays in browse state and no record is
// created. Call commitRow first when there may be changes, because closing the dataset comes
// before everything else here.
void TEditPlayerCricketstats::openRow()
{
    Innings.close();
    Innings.setParam(QStringLiteral("playerid"), Batters.recNo() > 0 ? Batters.value("PLAYER_ID") : QVariant(PlayerID));
    Innings.setParam(QStringLiteral("matchid"), MatchID);
    Innings.setParam(QStringLiteral("teamid"), BattingTeamID);
    Innings.setParam(QStringLiteral("innings"), InningsNo);
    Innings.open();
    if (!Innings.isEmpty())
        Innings.edit();
    if (Batters.recNo() > 0)
        setWindowTitle(QStringLiteral("Match Statistics for %1 Innings %2")
                           .arg(Batters.value("FIRST_NAME").toString() + QStringLiteral(" ") +
                                    Batters.value("SURNAME").toString())
                           .arg(InningsNo));
}

// Writes the current row and returns false if the caller must stay on it. The editors are
// submitted first so that the dataset holds the typed values before its state is examined; a value
// that is refused shows its message and stops the move or the close.
bool TEditPlayerCricketstats::commitRow()
{
    if (fields_) {
        if (const QString problem = fields_->submit(); !problem.isEmpty()) {
            ui::dialogs().message(problem, ui::Icon::Error);
            return false;
        }
    }
    // A batter without an innings row leaves the dataset in browse state with nothing pending.
    // That counts as success, so the user can still step past him or close with OK.
    if (Innings.state() == db::DataSetState::Browse && !Innings.hasPendingUpdates())
        return true;
    // Stepping through the batters writes only what was changed, and that needs the edit right.
    if (((fields_ && fields_->isModified()) || Innings.hasPendingUpdates())
        && !AllowedWrite(NoArea, Innings.state() == db::DataSetState::Insert ? wkAdd : wkEdit))
        return false;
    return SaveDataSet(Innings, QStringLiteral("updating player data"), true);
}

// Commits, moves, then reloads, in that order, since openRow would otherwise replace the figures
// before they were saved. A number outside 1 to recordCount moves nothing: with an empty batter
// list LastClick passes 0, and openRow then falls back on PlayerID.
bool TEditPlayerCricketstats::moveTo(int recNo)
{
    if (!commitRow())
        return false;
    if (recNo >= 1 && recNo <= Batters.recordCount())
        Batters.setRecNo(recNo);
    openRow();
    return true;
}

bool TEditPlayerCricketstats::FirstClick()
{
    return moveTo(1);
}

// With 11 batters, row 5 goes to row 4 and row 1 goes to row 11.
bool TEditPlayerCricketstats::PriorClick()
{
    // From the first batter round to the last.
    return moveTo(Batters.recNo() <= 1 ? Batters.recordCount() : Batters.recNo() - 1);
}

// Stops at the end instead of wrapping as PriorClick does: on row 11 of 11, min(12, 11) stays at
// 11. The row is still committed and reloaded.
bool TEditPlayerCricketstats::NextClick()
{
    return moveTo(std::min(Batters.recNo() + 1, Batters.recordCount()));
}

bool TEditPlayerCricketstats::LastClick()
{
    return moveTo(Batters.recordCount());
}

bool TEditPlayerCricketstats::OKClick()
{
    if (!commitRow())
        return false;
    Batters.close();
    HowOut.close();
    closing_ = true;
    accept();
    return true;
}

// Nothing is touched until the user has agreed to drop typed work. After that the discard runs
// from the outside in: editor contents, then the dataset's edit, then an active transaction, and
// only then are the datasets closed.
void TEditPlayerCricketstats::CancelClick()
{
    const ui::TypedWorkConsent consent = typedWorkConsent();
    if (!consent)
        return;
    if (fields_)
        fields_->revert();
    if (Innings.state() != db::DataSetState::Browse)
        Innings.cancel();
    if (Innings.transaction().isActive())
        Innings.transaction().rollback();
    Batters.close();
    Innings.close();
    closing_ = true;
    ui::Form::reject();
}

// A rejection that doesn't come from the Cancel button, such as the one QDialog makes for Escape,
// is sent through CancelClick so that it asks and cleans up too. Once closing_ is set, that work
// is done and the base class may close the window.
void TEditPlayerCricketstats::reject()
{
    if (closing_)
        ui::Form::reject();
    else
        CancelClick();
}

// Sets the fielder to null, not to 0, and leaves the dismissal and the other figures as they are.
// The row must be in edit state before a value can be set. The change stays in the dataset until
// commitRow writes it or CancelClick drops it.
void TEditPlayerCricketstats::RemoveFielder()
{
    if (Innings.isEmpty())
        return;
    if (Innings.state() == db::DataSetState::Browse)
        Innings.edit();
    Innings.setValue(QStringLiteral("ASSISTOR_ID"), QVariant());
}

// Works as RemoveFielder does, on the bowler of this dismissal; the batter's own bowling figures
// are not affected.
void TEditPlayerCricketstats::RemoveBowler()
{
    if (Innings.isEmpty())
        return;
    if (Innings.state() == db::DataSetState::Browse)
        Innings.edit();
    Innings.setValue(QStringLiteral("BOWLER_ID"), QVariant());
}

// The ids must be assigned before FormShow, which reads them for its queries. True means the
// window was closed by a successful OK, even if no figure was changed; cancelling gives false.
bool TEditPlayerCricketstats::EditPlayerInnings(db::Connection &conn, int matchId, int playerId, int innings,
                                                int battingTeam, int fieldingTeam, QWidget *parent)
{
    TEditPlayerCricketstats form(conn, parent);
    form.MatchID = matchId;
    form.PlayerID = playerId;
    form.InningsNo = innings;
    form.BattingTeamID = battingTeam;
    form.FieldingTeamID = fieldingTeam;
    form.FormShow();
    return form.exec() == QDialog::Accepted;
}

} // namespace pennant::results
