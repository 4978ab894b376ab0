/*
 * Edits status flags and ladder points in a dialog that writes only what the user touched.
 * OpenWith fills the controls from one stored match or, for a selection, greys the boxes and hides
 * the points; meanwhile loading_ keeps markChanged quiet. After that a click, key press or paste
 * sets a mark on its control, and btnOKClick gathers the marked controls into one
 * TMatchStatusChange for UpdateMatchStatus. OpenWith must run before OK, since it sets the
 * matchId_, ids_ and read_ that the write depends on.
 */
#include "results/forms/EditMatchStatusForm.h"

#include "results/MatchStatus.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/RecordChanged.h"

#include <platform/dialogs/Dialogs.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::results {

namespace {

// Name of the dynamic Qt property that holds a control's mark. It sits on the widget itself, so
// boxes and edits share markChanged and isChanged.
const char *const kChangedMark = "statusChanged";

struct FlagTexts
{
    MatchStatusFlag flag;
    const char *question; // several matches
    const char *warning;  // one match, after the write
};
// Read by position, not by the flag member: btnOKClick takes kFlags[i] for the box boxes()[i] and
// writes change.flags[i]. Entry 2, for example, is the locked question and belongs to CheckLocked.
// A new flag needs the same place in both lists. A null warning means no reminder after the write.
const FlagTexts kFlags[] = {
    {MatchStatusFlag::IncludeInLadder, "Confirm the update of %1 games to include in ladder status?",
     "You will need to rebuild the ladder for this competition to reflect the status changes"},
    {MatchStatusFlag::IncludePlayerStats, "Confirm the update of %1 games to include player stats status?",
     "You will need to rebuild the player stats for this competition to reflect the status changes"},
    {MatchStatusFlag::Locked, "Confirm the update of %1 games to locked status?", nullptr},
    {MatchStatusFlag::LadderPtsLocked, "Confirm the update of %1 games to ladder points locked status?", nullptr},
    {MatchStatusFlag::PlaytraceUpload, "Confirm the update of %1 games to Playtrace upload status", nullptr},
    {MatchStatusFlag::TallyboardUpload, "Confirm the update of %1 games to Tallyboard upload status", nullptr},
};

} // namespace

TEditMatchStatusForm::TEditMatchStatusForm(db::Connection &connection, QWidget *parent)
    : ui::Form(parent), conn_(connection)
{
    setObjectName(QStringLiteral("EditMatchStatusForm"));
    setWindowTitle(QStringLiteral("Edit Match Status"));

    // stateChanged also fires when code sets the state, so filling the boxes would count as a user
    // change if markChanged did not test loading_. Tristate lets the user click back to grey,
    // which btnOKClick skips.
    auto box = [this](const char *name, const char *caption) {
        auto *b = new QCheckBox(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setTristate(true);
        connect(b, &QCheckBox::stateChanged, this, [this, b] { markChanged(b); });
        return b;
    };
    CheckLadder = box("CheckLadder", "Include in Ladder");
    CheckStats = box("CheckStats", "Include Player Stats");
    CheckLocked = box("CheckLocked", "Locked");
    CheckLadderPtsLocked = box("CheckLadderPtsLocked", "Ladder Pts Locked");
    CheckPlaytrace = box("CheckPlaytrace", "Allow Playtrace Upload");
    CheckTallyboard = box("CheckTallyboard", "Allow Tallyboard Upload");

    LabelTeam1 = new QLabel(this);
    LabelTeam2 = new QLabel(this);
    EditTeam1 = new QLineEdit(this);
    EditTeam2 = new QLineEdit(this);
    EditTeam1->setObjectName(QStringLiteral("EditTeam1"));
    EditTeam2->setObjectName(QStringLiteral("EditTeam2"));
    for (QLineEdit *e : {EditTeam1, EditTeam2}) {
        // The filter sees a key before the edit does, which lets eventFilter swallow a letter
        // before it reaches the text.
        e->installEventFilter(this);
        // A paste or a cut changes the points as a key does.
        connect(e, &QLineEdit::textEdited, this, [this, e] { markChanged(e); });
    }

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout;
    int row = 0;
    for (QCheckBox *b : boxes())
        grid->addWidget(b, row++, 0, 1, 2);
    grid->addWidget(LabelTeam1, row, 0);
    grid->addWidget(EditTeam1, row++, 1);
    grid->addWidget(LabelTeam2, row, 0);
    grid->addWidget(EditTeam2, row++, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addLayout(buttons);
    // Ties the window to its layout's size hint, so it shrinks when OpenWith hides the points or
    // an upload box.
    lay->setSizeConstraint(QLayout::SetFixedSize);
}

TEditMatchStatusForm::~TEditMatchStatusForm() = default;

// Callers index this list with the flag number, so its order may not change here alone.
QList<QCheckBox *> TEditMatchStatusForm::boxes() const
{
    return {CheckLadder, CheckStats, CheckLocked, CheckLadderPtsLocked, CheckPlaytrace, CheckTallyboard};
}

// A mark stays until OpenWith clears it: putting the old value back by hand still counts as a
// change.
void TEditMatchStatusForm::markChanged(QWidget *control)
{
    if (!loading_)
        control->setProperty(kChangedMark, true);
}

bool TEditMatchStatusForm::isChanged(const QWidget *control) const
{
    // A property never set reads as an invalid QVariant, whose toBool is false.
    return control && control->property(kChangedMark).toBool();
}

// Returning true drops the key. Typing 7 marks the edit and goes on to the base filter; typing x
// marks it too but is swallowed. Control characters, such as that of Ctrl+V, are not printable and
// pass unmarked; textEdited catches what they change.
bool TEditMatchStatusForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == EditTeam1 || watched == EditTeam2)) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *edit = static_cast<QLineEdit *>(watched);
        // Backspace carries a control character as its text, so the printable test below would
        // miss it.
        if (key->key() == Qt::Key_Backspace) {
            markChanged(edit);
            return false;
        }
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint()) {
            // Any character counts as a change; only digits and the point are typed.
            markChanged(edit);
            const QChar c = text.at(0);
            if (!(c.isDigit() || c == QLatin1Char('.')))
                return true;
        }
    }
    return ui::Form::eventFilter(watched, event);
}

void TEditMatchStatusForm::OpenWith(int matchId, const QString &team1Name, const QString &team2Name,
                                    const QList<int> &selectedIds)
{
    // Clears loading_ on every way out, a throw from ReadMatchStatus included. Left set, it would
    // keep later edits from being marked, and OK would leave them out.
    struct Loading
    {
        bool &flag;
        explicit Loading(bool &f) : flag(f) { flag = true; }
        ~Loading() { flag = false; }
    } loading(loading_);
    matchId_ = matchId;
    // Old marks go first, since this also runs for a reload from btnOKClick.
    for (QWidget *w : {static_cast<QWidget *>(EditTeam1), static_cast<QWidget *>(EditTeam2)})
        w->setProperty(kChangedMark, false);
    for (QCheckBox *b : boxes())
        b->setProperty(kChangedMark, false);

    const int sport = Globals().DefaultSport;
    // A hidden box is still filled below, but the user cannot mark it, so its flag is not written.
    CheckPlaytrace->setVisible(sport == 6);
    CheckTallyboard->setVisible(sport == 5 || sport == 6);

    if (matchId > 0) {
        ids_ = {matchId};
        team1Name_ = team1Name;
        team2Name_ = team2Name;
        const TMatchStatus status = ReadMatchStatus(conn_, matchId);
        // Kept for btnOKClick, which sends the points as they were read along with the new ones.
        read_ = status;
        const QList<QCheckBox *> all = boxes();
        for (int i = 0; i < MatchStatusFlagCount; ++i)
            all[i]->setCheckState(status.flags[size_t(i)] ? Qt::Checked : Qt::Unchecked);
        EditTeam1->setText(LadderPointsText(status.team1Points));
        EditTeam2->setText(LadderPointsText(status.team2Points));
        LabelTeam1->setText(QStringLiteral("%1 ladder pts").arg(team1Name));
        LabelTeam2->setText(QStringLiteral("%1 ladder pts").arg(team2Name));
    } else {
        // No status is read for a selection. Grey leaves each match its own value until the user
        // ticks or clears a box.
        ids_ = selectedIds;
        for (QWidget *w : {static_cast<QWidget *>(LabelTeam1), static_cast<QWidget *>(LabelTeam2),
                           static_cast<QWidget *>(EditTeam1), static_cast<QWidget *>(EditTeam2)})
            w->setVisible(false);
        for (QCheckBox *b : boxes())
            b->setCheckState(Qt::PartiallyChecked);
        setWindowTitle(QStringLiteral("Editing Status for %1 games").arg(ids_.size()));
    }
}

// Works in stages: gather the flags, check the points, write everything in one call, then remind
// and close. An early return leaves the window open with the user's entries in place, unless a
// reload has replaced them.
bool TEditMatchStatusForm::btnOKClick()
{
    const bool one = matchId_ > 0;
    const QList<QCheckBox *> all = boxes();
    TMatchStatusChange change;
    QList<int> written;
    for (int i = 0; i < MatchStatusFlagCount; ++i) {
        QCheckBox *b = all[i];
        if (!isChanged(b) || b->checkState() == Qt::PartiallyChecked)
            continue;
        const bool on = b->checkState() == Qt::Checked;
        // A No drops this flag alone and the loop goes on. With 3 games selected and both Ladder
        // and Locked ticked, the user gets two questions, each naming 3 games, and may accept just
        // one.
        if (!one &&
            !ui::dialogs().confirm(QString::fromUtf8(kFlags[i].question).arg(ids_.size()), ui::Icon::Warning))
            continue;
        change.flags[size_t(i)] = on;
        written << i;
    }
    // The numbers are checked before anything is written.
    if (one) {
        for (QLineEdit *e : {EditTeam1, EditTeam2}) {
            if (!isChanged(e))
                continue;
            try {
                // Called only for the exception it throws on a bad number; the text itself goes
                // into the change.
                ReadLadderPoints(e->text());
            } catch (const EPYCException &ex) {
                e->setFocus();
                ui::dialogs().message(ex.message(), ui::Icon::Error);
                return false;
            }
            (e == EditTeam1 ? change.team1Points : change.team2Points) = e->text();
        }
        change.team1PointsRead = read_.team1Points;
        change.team2PointsRead = read_.team2Points;
    }
    try {
        UpdateMatchStatus(conn_, ids_, change);
    } catch (const EPYCException &ex) {
        ui::dialogs().message(ex.message(), ui::Icon::Error);
        return false;
    } catch (const std::exception &ex) {
        // Another user changed the match's ladder points since they were
        // read: nothing was written. Reload shows what it holds now.
        if (IsRecordChanged(ex)) {
            // Reloading clears the marks and replaces what was typed, so the user enters the
            // change again. Declining keeps the entries.
            if (AskReloadChangedRecord())
                OpenWith(matchId_, team1Name_, team2Name_);
            return false;
        }
        ShowUpdateError(FailureMessage(ex));
        return false;
    }
    // Reached only after a successful write, and only flags really put into the change are in
    // written.
    if (one)
        for (int i : written)
            if (kFlags[i].warning)
                ui::dialogs().message(QString::fromUtf8(kFlags[i].warning), ui::Icon::Warning);

    // The upload boxes are left out: a change to those alone is written, yet the window closes
    // with Rejected.
    const bool counts = isChanged(CheckLadder) || isChanged(CheckStats) || isChanged(CheckLocked) ||
                        isChanged(CheckLadderPtsLocked) || (one && (isChanged(EditTeam1) || isChanged(EditTeam2)));
    done(counts ? QDialog::Accepted : QDialog::Rejected);
    return true;
}

} // namespace pennant::results
