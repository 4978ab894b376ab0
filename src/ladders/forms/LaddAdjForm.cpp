#include "ladders/forms/LaddAdjForm.h"

#include "core/GlobalState.h"
#include "core/Terminology.h"
#include "core/SqlHelpers.h"
#include "ladders/LadderView.h"
#include "platform/ui/FieldBindings.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant {

using ui::FieldDef;
using ui::FieldKind;
using ui::Lookup;

namespace {
const char *const Counters[] = {"PLAYED",  "WON",     "LOST",        "DRAWN",        "BYES",     "FORFEITS",
                                "PENALTY_POINTS", "FOR_", "AGAINST", "POINTS", "INNINGS_FOR", "INNINGS_AGST",
                                "FOR2",    "AGAINST2", "BONUSPOINTS", "FORFEITWINS", "WASHOUTS"};
}

TLaddAdjForm::TLaddAdjForm(db::Connection &conn, QWidget *parent)
    : ui::RecordDialog(parent), FIBComps(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBTeams(conn, db::TransactionOptions::readOnlyCommitted()), FIBLaddAdj(conn), conn_(conn)
{
    setObjectName(QStringLiteral("LaddAdjForm"));
    setWindowTitle(QStringLiteral("Ladder Adjustment Administration"));
    registerDataSet(QStringLiteral("FIBLaddAdj"), FIBLaddAdj);
    FIBComps.setSelectSql(AdjustableCompsSelect());
    FIBTeams.setSelectSql(AdjustableTeamsSelect());
    FIBLaddAdj.setSelectSql(LadderAdjustmentSelect());
    FIBLaddAdj.setUpdateTable(QStringLiteral("LADDADJ"),
                              {QStringLiteral("TEAM_ID"), QStringLiteral("COMP_ID"), QStringLiteral("GROUPNO")});
    FIBComps.open();
    FIBTeams.setParam(QStringLiteral("CompID"), 0);
    FIBTeams.open();
    FIBLaddAdj.setParam(QStringLiteral("CompID"), 0);
    FIBLaddAdj.setParam(QStringLiteral("TeamID"), 0);
    FIBLaddAdj.setParam(QStringLiteral("GroupNo"), -1);
    FIBLaddAdj.open();

    const QList<FieldDef> defs{
        {"COMP_ID", "Competition Name", FieldKind::Lookup, Lookup::fromDataSet(FIBComps, "COMP_ID", "NAME")},
        {"TEAM_ID", "Team Name", FieldKind::Lookup, Lookup::fromDataSet(FIBTeams, "TEAM_ID", "NAME")},
        {"GROUPNO", "Group Number", FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly},
        {"PLAYED", "Played", FieldKind::Number},
        {"WON", "Won", FieldKind::Number},
        {"LOST", "Lost", FieldKind::Number},
        {"DRAWN", "Drawn", FieldKind::Number},
        {"BYES", "Byes", FieldKind::Number},
        {"WASHOUTS", "Washouts", FieldKind::Number},
        {"FORFEITS", "Forfeits", FieldKind::Number},
        {"FORFEITWINS", "Forfeits for", FieldKind::Number},
        {"FOR_", "For", FieldKind::Number},
        {"AGAINST", "Against", FieldKind::Number},
        {"POINTS", "Points", FieldKind::Number},
        {"PENALTY_POINTS", "Penalty Pts", FieldKind::Number},
        {"BONUSPOINTS", "Bonus Pts", FieldKind::Number},
        {"INNINGS_FOR", "Innings For", FieldKind::Number},
        {"INNINGS_AGST", "Innings Agst", FieldKind::Number},
        {"FOR2", "Wkts For", FieldKind::Number},
        {"AGAINST2", "Wkts Against", FieldKind::Number},
        {"ROUNDNO", "Round", FieldKind::Number},
        {"WDLRECORD", "Win/Loss/Draw Record (Used in Streak Calculations)", FieldKind::Text},
    };
    QVBoxLayout *content = buildRecord(FIBLaddAdj, defs);
    btnOK->setDefault(true);
    if (QWidget *round = fields()->editor(QStringLiteral("ROUNDNO")))
        round->setToolTip(QStringLiteral(
            "This is the round at which the ladder adjustment is applied. If the team is not in the competition at "
            "this round, then the adjustment may not apply. When regrading, set the round to the first round where "
            "the team appears in the fixture."));
    if (QWidget *record = fields()->editor(QStringLiteral("WDLRECORD")))
        record->installEventFilter(this);
    if (auto *comp = qobject_cast<QComboBox *>(fields()->editor(QStringLiteral("COMP_ID"))))
        connect(comp, &QComboBox::activated, this, [this] {
            // Choosing a competition offers its teams.
            QString problem = fields()->submit();
            Q_UNUSED(problem);
            FIBTeams.close();
            FIBTeams.setParam(QStringLiteral("CompID"), FIBLaddAdj.value(QStringLiteral("COMP_ID")));
            FIBTeams.open();
        });

    content->addWidget(new QLabel(QStringLiteral("W- Win, L - Loss, D - Draw, B - Bye\n"
                                                 "Indicates the sequence of results in games"),
                                  this));
}

TLaddAdjForm::~TLaddAdjForm()
{
    if (FIBLaddAdj.transaction().isActive())
        FIBLaddAdj.transaction().rollback();
}

QLineEdit *TLaddAdjForm::recordEdit() const
{
    return qobject_cast<QLineEdit *>(fields()->editor(QStringLiteral("WDLRECORD")));
}

void TLaddAdjForm::OpenLaddAdjFormWith(int compId, int teamId, bool allowChange, int groupNo, int roundNo)
{
    RefreshDataSet(FIBComps, false);
    FIBTeams.close();
    FIBTeams.setParam(QStringLiteral("CompID"), compId);
    FIBTeams.open();
    FIBLaddAdj.close();
    FIBLaddAdj.setParam(QStringLiteral("CompID"), compId);
    FIBLaddAdj.setParam(QStringLiteral("TeamID"), teamId);
    FIBLaddAdj.setParam(QStringLiteral("GroupNo"), groupNo);
    FIBLaddAdj.open();
    newRow_ = FIBLaddAdj.isEmpty();
    if (newRow_) {
        setWindowTitle(QStringLiteral("Adding a new Ladder Adjustment"));
        FIBLaddAdj.append();
        FIBLaddAdj.setValue(QStringLiteral("COMP_ID"), compId);
        if (teamId != 0)
            FIBLaddAdj.setValue(QStringLiteral("TEAM_ID"), teamId);
        FIBLaddAdj.setValue(QStringLiteral("GROUPNO"), groupNo);
        FIBLaddAdj.setValue(QStringLiteral("ROUNDNO"), roundNo);
        for (const char *c : Counters)
            FIBLaddAdj.setValue(QString::fromLatin1(c), 0);
    } else {
        setWindowTitle(QStringLiteral("Editing a Ladder Adjustment"));
        FIBLaddAdj.edit();
    }
    setWindowTitle(ApplyTerminology(windowTitle()));
    fields()->editor(QStringLiteral("TEAM_ID"))->setEnabled(allowChange);
    fields()->editor(QStringLiteral("COMP_ID"))->setEnabled(allowChange);
    const bool showGroup = FIBLaddAdj.value(QStringLiteral("GROUPNO")).toInt() == -1;
    fields()->editor(QStringLiteral("GROUPNO"))->setVisible(showGroup);
    fields()->label(QStringLiteral("GROUPNO"))->setVisible(showGroup);
    applySport();
}

void TLaddAdjForm::applySport()
{
    const int sport = Globals().DefaultSport;
    const auto show = [this](const char *field, bool on) {
        if (QWidget *e = fields()->editor(QString::fromLatin1(field)))
            e->setVisible(on);
        if (QLabel *l = fields()->label(QString::fromLatin1(field)))
            l->setVisible(on);
    };
    show("INNINGS_FOR", sport == 4);
    show("INNINGS_AGST", sport == 4);
    show("FOR2", sport == 7);
    show("AGAINST2", sport == 7);
    show("PENALTY_POINTS", sport != 7);
    show("BONUSPOINTS", sport != 7);
    fields()->label(QStringLiteral("FOR_"))->setText(ApplyTerminology(sport == 7 ? "Runs For" : "For"));
    fields()->label(QStringLiteral("AGAINST"))->setText(ApplyTerminology(sport == 7 ? "Runs Agst" : "Against"));
}

void TLaddAdjForm::showEvent(QShowEvent *event)
{
    ui::RecordDialog::showEvent(event);
    const bool noComp = FIBLaddAdj.value(QStringLiteral("COMP_ID")).toInt() == 0;
    const bool noTeam = FIBLaddAdj.value(QStringLiteral("TEAM_ID")).toInt() == 0;
    if (newRow_ && noComp)
        fields()->editor(QStringLiteral("COMP_ID"))->setFocus();
    else if (noTeam)
        fields()->editor(QStringLiteral("TEAM_ID"))->setFocus();
    else
        fields()->editor(QStringLiteral("PLAYED"))->setFocus();
}

bool TLaddAdjForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == recordEdit()) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text().toUpper();
        if (key->key() == Qt::Key_Backspace)
            return false;
        if (text.size() == 1 && QStringLiteral("WLDB").contains(text)) {
            recordEdit()->insert(text);
            return true;
        }
        // Navigation keys pass; every other character is swallowed.
        return !text.isEmpty() && text.at(0).isPrint();
    }
    return ui::RecordDialog::eventFilter(watched, event);
}

QString TLaddAdjForm::validate()
{
    if (FIBLaddAdj.value(QStringLiteral("ROUNDNO")).toInt() <= 0)
        return ApplyTerminology(QStringLiteral("You must enter a round number greater than 0 for the ladder adjustment."));
    return {};
}

void TLaddAdjForm::store()
{
    try {
        RecordDialog::store();
    } catch (const db::DbError &e) {
        // Undone by the dialog; the row stays in the form for a correction.
        ui::dialogs().message(ApplyTerminology(QStringLiteral(
                                  "An error has occurred saving this data.  If the next message is \"Key Violation\" an "
                                  "adjustment already exists for this team in this competition.  You should edit that data")),
                              ui::Icon::Error);
        ui::dialogs().message(ApplyTerminology(QStringLiteral("The error message is ")) + e.message(), ui::Icon::Error);
        throw Shown{};
    }
}

void ShowLaddAdjForm(db::Connection &conn, int compId, int teamId, int roundNo, int groupNo, bool allowChange,
                     QWidget *parent)
{
    TLaddAdjForm form(conn, parent);
    form.OpenLaddAdjFormWith(compId, teamId, allowChange, groupNo, roundNo);
    form.exec();
}

} // namespace pennant
