/*
 * Runs two modal dialogs over cached data sets: one adds and removes the roles and positions a
 * player holds in a match, the other edits the type, players and handicaps of one game. Each form
 * has its own transaction; edits stay in the cache until store() posts the open row, applies the
 * cache and commits. A form must be loaded by Open() or FormShow() before exec(), and the two free
 * functions keep that order. In the game form a subscription to the data set reacts to typed
 * values, and showing_ mutes it while code sets them.
 */
#include "results/forms/PlayerMatchForms.h"
#include "results/GeneralResultsQueries.h"
#include "organisation/forms/CodesForms.h"

#include "results/forms/MatchEntryPages.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/Language.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::results {

// ------------------------------------------------------------------ roles

TPlayerRolesForm::TPlayerRolesForm(db::Connection &connection, QWidget *parent)
    : RecordDialog(parent), conn_(connection), tr_(connection), roles_(tr_), positions_(tr_), roleCodes_(tr_)
{
    setObjectName(QStringLiteral("PlayerRolesForm"));
    setWindowTitle(QStringLiteral("Editing Player Roles"));
    // playerName_ is still empty at this point, so the text is built in a lambda that reads the
    // name when it is called, after Open() has set it.
    registerTypedData(QStringLiteral("FIBRolesQuery"), roles_, [this] {
        return QStringLiteral("the roles and positions of %1").arg(playerName_);
    });
    QVBoxLayout *l = buildRecord(roles_);
    caption_ = new QLabel(this);
    l->addWidget(caption_);
    grid_ = new QTableView(this);
    l->addWidget(grid_);
    auto *pick = new QGridLayout;
    roleBox_ = new QComboBox(this);
    positionBox_ = new QComboBox(this);
    auto *addRole = new QPushButton(QStringLiteral("Add this role"), this);
    auto *addPosition = new QPushButton(QStringLiteral("Add this position"), this);
    auto *remove = new QPushButton(QStringLiteral("Remove"), this);
    remove->setObjectName(QStringLiteral("btnClear1"));
    pick->addWidget(roleBox_, 0, 0);
    pick->addWidget(addRole, 0, 1);
    pick->addWidget(positionBox_, 1, 0);
    pick->addWidget(addPosition, 1, 1);
    pick->addWidget(remove, 2, 1);
    auto *editRoles = new QPushButton(QStringLiteral("Add/Edit Player Roles"), this);
    auto *editPositions = new QPushButton(QStringLiteral("Add/Edit Player Positions"), this);
    pick->addWidget(editRoles, 0, 2);
    pick->addWidget(editPositions, 1, 2);
    connect(editRoles, &QPushButton::clicked, this, [this] { EditCodes(-30); });
    connect(editPositions, &QPushButton::clicked, this, [this] { EditCodes(-1); });
    l->addLayout(pick);
    // The item data is the UNIQUEID that fillList() stored with each entry. An empty box has index
    // -1, and then nothing is added.
    connect(addRole, &QPushButton::clicked, this, [this] {
        if (roleBox_->currentIndex() >= 0)
            AddRole(roleBox_->currentData().toInt());
    });
    connect(addPosition, &QPushButton::clicked, this, [this] {
        if (positionBox_->currentIndex() >= 0)
            AddPosition(positionBox_->currentData().toInt());
    });
    connect(remove, &QPushButton::clicked, this, [this] { RemoveCurrent(); });
}

void TPlayerRolesForm::Open(int playerId, int teamId, int matchId, int sportId)
{
    playerId_ = playerId;
    teamId_ = teamId;
    matchId_ = matchId;
    const QString lang = InterfaceLanguageCode();
    const QString name = MemberFullName(tr_, playerId);
    roles_.close();
    roles_.setSelectSql(GamePlayerRolesSelect(lang));
    // These four columns identify a row: a player can hold several codes in one match, but each
    // code once. add() checks for a duplicate UNIQUEID before it appends.
    roles_.setUpdateTable(QStringLiteral("GAMEPLAYERROLES"), {QStringLiteral("MATCHID"), QStringLiteral("TEAMID"),
                                                            QStringLiteral("PLAYERID"), QStringLiteral("UNIQUEID")});
    // With cached updates, adding and removing change only the rows held here, so reject() can
    // still drop them and store() can write them together.
    roles_.setCachedUpdates(true);
    roles_.setParam(QStringLiteral("PLAYERID"), playerId);
    roles_.setParam(QStringLiteral("MATCHID"), matchId);
    roles_.setParam(QStringLiteral("TEAMID"), teamId);
    roles_.open();
    // Both columns are read-only, so rows change only through add() and RemoveCurrent(), which
    // check the user's rights first.
    model_ = std::make_unique<ui::DataSetModel>(
        roles_, QList<ui::FieldDef>{ui::FieldDef("GAMEROLE", "Player Role/Position", ui::FieldKind::Text, {}, -1,
                                                 ui::ReadOnlyRule::ReadOnly),
                                    ui::FieldDef("ROLETYPE", "Role/Position Type", ui::FieldKind::Text, {}, -1,
                                                 ui::ReadOnlyRule::ReadOnly)});
    grid_->setModel(model_.get());
    // Type -1 selects the position codes and -30 the role codes, the same numbers that EditCodes()
    // takes. The SQL and the sport must be set before fillList() loads the rows.
    for (auto [list, type, box] : {std::tuple{&positions_, -1, positionBox_}, std::tuple{&roleCodes_, -30, roleBox_}}) {
        list->close();
        list->setSelectSql(GameRoleCodesSelect(lang, type));
        list->setUpdateMode(db::UpdateMode::ReadOnly);
        list->setParam(QStringLiteral("SportID"), sportId);
        fillList(*list, box);
    }
    caption_->setText(QStringLiteral("Current Match Roles for") + QLatin1Char(' ') + name);
    playerName_ = name;
    setWindowTitle(QStringLiteral("Editing Player Roles") + QStringLiteral(" - ") + name);
}

// Reads the list by column position: column 1 is the text shown and column 0 the code kept as item
// data. GameRoleCodesSelect() must keep that order, because add() looks the code up as UNIQUEID.
// Refilling clears the box, so the first entry becomes the chosen one again.
void TPlayerRolesForm::fillList(db::DataSet &list, QComboBox *box)
{
    RefreshDataSet(list, false);
    box->clear();
    for (int r = 0; r < list.recordCount(); ++r)
        box->addItem(list.value(r, 1).toString(), list.value(r, 0));
}

void TPlayerRolesForm::EditCodes(int codeType)
{
    organisation::ShowCodesWindow(conn_, codeType, false, false);
    // Only the list whose codes were open for editing is loaded again. Rows already in roles_ keep
    // the text they were given.
    if (codeType == -30)
        fillList(roleCodes_, roleBox_);
    else
        fillList(positions_, positionBox_);
}

// Appends one row to roles_ after three checks: the add right, that the code is in the list, and
// that the player does not hold it yet. AddRole() and AddPosition() differ only in the list, the
// type text and the refusal they pass in.
void TPlayerRolesForm::add(int uniqueId, db::DataSet &list, const QString &type, const QString &already)
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    // Besides checking the code, this puts the list on its row, which the DISPLAYNAME read below
    // depends on.
    if (!list.locate(QStringLiteral("UNIQUEID"), uniqueId))
        return;
    if (roles_.locate(QStringLiteral("UNIQUEID"), uniqueId)) {
        ui::dialogs().message(already, ui::Icon::Error);
        return;
    }
    roles_.append();
    roles_.setValue(QStringLiteral("PLAYERID"), playerId_);
    roles_.setValue(QStringLiteral("TEAMID"), teamId_);
    roles_.setValue(QStringLiteral("MATCHID"), matchId_);
    roles_.setValue(QStringLiteral("UNIQUEID"), uniqueId);
    // The two texts are set by hand so that the grid can show the new row at once, without reading
    // it back from the database.
    roles_.setValue(QStringLiteral("GAMEROLE"), list.value(QStringLiteral("DISPLAYNAME")));
    roles_.setValue(QStringLiteral("ROLETYPE"), type);
    roles_.post();
}

void TPlayerRolesForm::AddRole(int uniqueId)
{
    add(uniqueId, roleCodes_, QStringLiteral("Player Role"), QStringLiteral("This player is already assigned to this role."));
}

void TPlayerRolesForm::AddPosition(int uniqueId)
{
    add(uniqueId, positions_, QStringLiteral("Player Position"),
        QStringLiteral("This player is already assigned to this position."));
}

void TPlayerRolesForm::RemoveCurrent()
{
    // The right is checked before the question, so a user without it is not asked to confirm a
    // removal that could not follow.
    if (!AllowedWrite(NoArea, wkDelete) || roles_.isEmpty())
        return;
    if (ui::dialogs().confirm(QStringLiteral("Are you sure you wish to remove this role/position?")))
        roles_.remove();
}

void TPlayerRolesForm::store()
{
    // A row still being edited is not in the cache yet, so it is posted before the cache is
    // applied. The commit comes last: an exception from either step before it leaves the
    // transaction uncommitted.
    if (roles_.state() != db::DataSetState::Browse)
        roles_.post();
    roles_.applyUpdates();
    tr_.commit();
}

QString TPlayerRolesForm::failureText(const QString &message) const
{
    return ErrorMessageText(message, QStringLiteral("updating roles/positions"));
}

// Added rows are posted to the cache at once, so the data set is back in Browse state while work
// is still unsaved. The pending updates have to be asked for separately, and only once Open() has
// opened the set.
bool TPlayerRolesForm::hasOtherChanges() const { return roles_.isOpen() && roles_.hasPendingUpdates(); }

void TPlayerRolesForm::reject()
{
    const ui::TypedWorkConsent consent = typedWorkConsent();
    if (!consent)
        return;
    // An error while dropping the cache is swallowed on purpose: the user has agreed to leave, and
    // the dialog must still close.
    try {
        if (roles_.isOpen())
            roles_.cancelUpdates();
    } catch (const std::exception &) {
    }
    RecordDialog::reject();
}

bool EditPlayerRoles(QWidget *parent, int playerId, int teamId, int matchId, int sportId)
{
    TPlayerRolesForm form(MaindataModule().MainFIBDatabase, parent);
    form.Open(playerId, teamId, matchId, sportId);
    return form.exec() == QDialog::Accepted;
}

// ------------------------------------------------------------------ players of a game

TEditPlayerMatchForm::TEditPlayerMatchForm(db::Connection &connection, QWidget *parent)
    : RecordDialog(parent), conn_(connection), tr_(connection), game_(tr_), list1_(tr_), list2_(tr_)
{
    setObjectName(QStringLiteral("EditPlayerMatchForm"));
    setWindowTitle(QStringLiteral("Edit Players in Match"));
    registerTypedData(QStringLiteral("FIBMatchScoresQuery"), game_,
                      [this] { return QStringLiteral("the players of game %1").arg(GameNo); });
    // The layout is kept because the field panel can be built only in FormShow(), when the player
    // lists are open and Singles is set.
    content_ = buildRecord(game_);
    QVBoxLayout *l = content_;
    gameLabel_ = new QLabel(this);
    l->addWidget(gameLabel_);
}

// Needs MatchID, both team IDs, Singles and GameNo set beforehand. The player lists are opened
// first because the lookups of the game's fields read from them. showing_ stays true until the row
// is loaded and in edit, so loading does not run the change handlers.
void TEditPlayerMatchForm::FormShow()
{
    showing_ = true;
    for (int side = 1; side <= 2; ++side) {
        db::DataSet &d = players(side);
        d.close();
        d.setSelectSql(GameSidePlayersSelect(Singles));
        d.setUpdateMode(db::UpdateMode::ReadOnly);
        // The singles query takes no match parameter, since there the TeamID value is the player
        // itself.
        if (!Singles)
            d.setParam(QStringLiteral("MatchID"), MatchID);
        d.setParam(QStringLiteral("TeamID"), side == 1 ? Team1ID : Team2ID);
        d.open();
    }
    game_.close();
    game_.setSelectSql(MatchGameSelect());
    game_.setUpdateTable(QStringLiteral("MATCHSCORES"), {QStringLiteral("MATCHID"), QStringLiteral("GAMENO")});
    game_.setUpdateMode(db::UpdateMode::Edit);
    game_.setCachedUpdates(true);
    game_.setParam(QStringLiteral("MatchID"), MatchID);
    game_.setParam(QStringLiteral("GameNo"), GameNo);
    game_.open();
    // The exception ends the method before any field is built, and EditPlayersInMatch() then
    // returns false without running the dialog.
    if (game_.isEmpty())
        throw EPYCException(QStringLiteral("Match %1 has no game %2.").arg(MatchID).arg(GameNo));
    gameLabel_->setText(QStringLiteral("Game %1").arg(GameNo));
    // The panel and the clear buttons are built once; a later call finds fields() set and reuses
    // them.
    if (!fields()) {
        QList<ui::FieldDef> defs{{"GAMETYPE", "Game Type", ui::FieldKind::Lookup,
                                  ui::Lookup::fromPairs({{QStringLiteral("S"), QStringLiteral("Singles")},
                                                         {QStringLiteral("D"), QStringLiteral("Doubles")},
                                                         {QStringLiteral("T"), QStringLiteral("Triples")}})}};
        for (int side = 1; side <= 2; ++side)
            for (int slot = 1; slot <= 3; ++slot) {
                // Field names put the slot before the side: P2T1 is player 2 of team 1, labelled
                // "Team 1 Player 2", and P2T1NO is that player's number. playerChosen() takes such
                // names apart again.
                ui::FieldDef player(QStringLiteral("P%1T%2").arg(slot).arg(side),
                                    QStringLiteral("Team %1 Player %2").arg(side).arg(slot), ui::FieldKind::Lookup,
                                    ui::Lookup::fromDataSet(players(side), QStringLiteral("PLAYERID"),
                                                            QStringLiteral("NAME")));
                if (Singles && slot == 1)
                    player.readOnly = ui::ReadOnlyRule::ReadOnly;
                defs << player
                     << ui::FieldDef(QStringLiteral("P%1T%2NO").arg(slot).arg(side), QStringLiteral("No"),
                                     ui::FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly);
            }
        defs << ui::FieldDef("T1HCP", "Team 1 Handicap", ui::FieldKind::Number)
             << ui::FieldDef("T2HCP", "Team 2 Handicap", ui::FieldKind::Number);
        QVBoxLayout *l = content_;
        l->addWidget(rebindFields(defs)->panel());
        auto *clears = new QHBoxLayout;
        // Slots 2 and 3 get a clear button for each side, slot 1 gets none. The array is indexed
        // from zero, so slot 3 of side 1 is clear_[1][0].
        for (int slot = 2; slot <= 3; ++slot)
            for (int side = 1; side <= 2; ++side) {
                auto *b = new QPushButton(QStringLiteral("Clear player from match"), this);
                b->setToolTip(QStringLiteral("Team %1 Player %2").arg(side).arg(slot));
                clear_[slot - 2][side - 1] = b;
                clears->addWidget(b);
                connect(b, &QPushButton::clicked, this, [this, slot, side] { ClearPlayer(slot, side); });
            }
        l->addLayout(clears);
    }
    sub_ = game_.subscribe([this](const db::DataSetChange &c) {
        if (c.kind != db::DataSetChange::FieldChanged || showing_)
            return;
        const QString f = game_.field(c.field).name.toUpper();
        // Only the game type and the player fields matter here. P1T2 has four characters and
        // passes; P1T2NO has six, so the number written by playerChosen() does not call it again.
        if (f == QLatin1String("GAMETYPE"))
            gameTypeShown();
        else if (f.size() == 4 && f.startsWith(QLatin1Char('P')) && f.at(2) == QLatin1Char('T'))
            playerChosen(f);
    });
    game_.edit();
    showing_ = false;
    // The subscription was muted during loading, so the stored game type is shown by a direct
    // call.
    gameTypeShown();
}

QWidget *TEditPlayerMatchForm::slotEditor(int slot, int side) const
{
    return fields() ? fields()->editor(QStringLiteral("P%1T%2").arg(slot).arg(side)) : nullptr;
}

// Shows the slots the game type needs: D shows slot 2, T shows slots 2 and 3, and other values
// show neither. Only visibility changes; the values stay in the row. The clear buttons follow
// their own rule: slot 2 has them for D, slot 3 for T.
void TEditPlayerMatchForm::gameTypeShown()
{
    const QString type = game_.value(QStringLiteral("GAMETYPE")).toString().trimmed().toUpper();
    const bool two = type == QLatin1String("D") || type == QLatin1String("T"), three = type == QLatin1String("T");
    for (int side = 1; side <= 2; ++side)
        for (int slot = 2; slot <= 3; ++slot) {
            const bool on = slot == 2 ? two : three;
            for (const QString &f : {QStringLiteral("P%1T%2").arg(slot).arg(side),
                                     QStringLiteral("P%1T%2NO").arg(slot).arg(side)}) {
                fields()->editor(f)->setVisible(on);
                if (QLabel *label = fields()->label(f))
                    label->setVisible(on);
            }
            clear_[slot - 2][side - 1]->setVisible(slot == 2 ? type == QLatin1String("D") : three);
        }
}

// Copies the chosen player's number beside the name. In P2T1 the character at index 3 is the side,
// so the list of side 1 is searched and the number goes to P2T1NO. With no player, or one not in
// the list, the number is left alone.
void TEditPlayerMatchForm::playerChosen(const QString &field)
{
    const int side = field.at(3).digitValue();
    db::DataSet &list = players(side);
    const QVariant player = game_.value(field);
    if (player.isNull() || !list.locate(QStringLiteral("PLAYERID"), player))
        return;
    // PLAYNO is read as text: "12 " gives 12, while an empty text or "12A" is no number and sets
    // the field to null.
    bool ok = false;
    const int number = list.value(QStringLiteral("PLAYNO")).toString().trimmed().toInt(&ok);
    game_.setValue(field + QStringLiteral("NO"), ok ? QVariant(number) : QVariant());
}

void TEditPlayerMatchForm::ClearPlayer(int slot, int side)
{
    // Taking a player out of a game needs the delete right, whichever slot.
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    if (game_.state() == db::DataSetState::Browse)
        game_.edit();
    showing_ = true;  // the number stays as it was
    game_.setValue(QStringLiteral("P%1T%2").arg(slot).arg(side), -1);
    showing_ = false;
}

void TEditPlayerMatchForm::store()
{
    if (game_.state() != db::DataSetState::Browse)
        game_.post();
    game_.applyUpdates();
    tr_.commit();
}

QString TEditPlayerMatchForm::failureText(const QString &message) const
{
    return ErrorMessageText(message, QStringLiteral("updating player match data"));
}

// store() may have posted the row before the error came, which leaves the data set in Browse
// state. The row is put back in edit so that typing can go on in the open dialog.
void TEditPlayerMatchForm::saveFailed()
{
    if (game_.isOpen() && game_.state() == db::DataSetState::Browse)
        game_.edit();
}

void TEditPlayerMatchForm::reject()
{
    const ui::TypedWorkConsent consent = typedWorkConsent();
    if (!consent)
        return;
    try {
        if (game_.isOpen()) {
            // Two levels are undone in turn: cancel() drops what is typed in the open row,
            // cancelUpdates() what was already posted to the cache.
            if (game_.state() != db::DataSetState::Browse)
                game_.cancel();
            game_.cancelUpdates();
        }
    } catch (const std::exception &) {
    }
    RecordDialog::reject();
}

bool EditPlayersInMatch(QWidget *parent, int matchId, int team1, int team2, bool singles, int gameNo)
{
    TEditPlayerMatchForm form(MaindataModule().MainFIBDatabase, parent);
    form.MatchID = matchId;
    form.Team1ID = team1;
    form.Team2ID = team2;
    form.Singles = singles;
    form.GameNo = gameNo;
    if (!RunCommand({.shows = CommandShows::Refusals}, [&] { form.FormShow(); }))
        return false;
    return form.exec() == QDialog::Accepted;
}

} // namespace pennant::results
