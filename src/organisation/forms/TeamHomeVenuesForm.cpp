/*
 * Lists the teams of one competition with their home venues and start times, and lets the user
 * edit a team or set start times. OpenFormWith must run first, as it supplies the competition that
 * the query and the team window need. The grid only reads: changes go through the team window or
 * SetTeamsStartTime, and Reload then fetches the rows again. The context menu sets the time for
 * the current team or for the whole list, both asking through askTime.
 */
#include "organisation/forms/TeamHomeVenuesForm.h"

#include "organisation/TeamEntry.h"
#include "core/ErrorBox.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListEditForm.h"
#include "organisation/forms/TeamsForm.h"

#include "fixtures/forms/DateDialogs.h"
#include "fixtures/forms/Pickers.h"

#include <QCalendarWidget>
#include <QGroupBox>
#include <QTimeEdit>

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <platform/db/Refresh.h>

namespace pennant::organisation {

TEditTeamHomeVenues::TEditTeamHomeVenues(db::Connection &connection, QWidget *parent)
    : Form(parent), connection_(connection), teams_(connection, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("EditTeamHomeVenues"));
    setWindowTitle(QStringLiteral("Editing Team Home Venues"));
    teams_.setUpdateMode(db::UpdateMode::ReadOnly);
    teams_.setSelectSql(TeamHomeVenuesSql());
    // Borrows the round date window as a plain time picker by hiding its round box and calendar.
    // It is a replaceable function, so the time can be supplied without showing a window; an empty
    // result means cancelled.
    pickTime = [this](const QString &text, const QString &caption) -> std::optional<QTime> {
        TRoundDateForm form(this);
        form.setWindowTitle(caption);
        form.RoundBox->setVisible(false);
        form.Calendar->setVisible(false);
        const QTime given = ReadTimeText(text);
        const QTime now = QTime::currentTime();
        // Without a readable time the picker starts at the current one with the seconds dropped,
        // so 14:37:52 is offered as 14:37.
        form.TimeEdit->setTime(given.isValid() ? given : QTime(now.hour(), now.minute()));
        form.TimeEdit->setVisible(true);
        if (form.exec() != QDialog::Accepted)
            return std::nullopt;
        return form.TimeEdit->time();
    };
    showTeamForm = [](TTeamsForm &f) { return f.exec(); };

    auto *root = new QVBoxLayout(this);
    grid_ = new ui::DataGrid(teams_,
                           {{"COMPETITORNO", "No"}, {"NAME", "Team Name"}, {"HOMEGROUND", "Home Venue"},
                            {"START_PREF", "Start Time", ui::FieldKind::Time}, {"HOMEGROUND2", "Home Venue 2"},
                            {"START_PREF2", "Start Time 2", ui::FieldKind::Time}, {"HOMEGROUND3", "Home Venue 3"},
                            {"START_PREF3", "Start Time 3", ui::FieldKind::Time}},
                           this);
    grid_->setObjectName(QStringLiteral("grdTeams"));
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setSortingEnabled(false);
    root->addWidget(grid_, 1);
    auto *bar = new QHBoxLayout;
    btnEdit = ui::AddButton(this, bar, "btnEdit", QStringLiteral("Edit"));
    bar->addStretch(1);
    btnHelp = ui::AddButton(this, bar, "btnHelp", QStringLiteral("Help"));
    btnClose = ui::AddButton(this, bar, "btnClose", QStringLiteral("Close"));
    root->addLayout(bar);

    popup_ = new QMenu(this);
    // The name is left blank here because no row is loaded yet; PopupOpening fills it in each time
    // the menu is about to show.
    actSetOne = popup_->addAction(QStringLiteral("Set Start Time for %1").arg(QString()));
    actSetAll = popup_->addAction(QStringLiteral("Set Start Time for All Teams"));
    connect(popup_, &QMenu::aboutToShow, this, &TEditTeamHomeVenues::PopupOpening);
    connect(actSetOne, &QAction::triggered, this, &TEditTeamHomeVenues::SetStartTimeClick);
    connect(actSetAll, &QAction::triggered, this, &TEditTeamHomeVenues::SetAllStartTimesClick);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid is a scroll area, so the position arrives in viewport coordinates and must be
    // mapped from the viewport, not from the grid.
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popup_->exec(grid_->viewport()->mapToGlobal(pos)); });
    connect(btnEdit, &QPushButton::clicked, this, &TEditTeamHomeVenues::EditClick);
    connect(grid_, &ui::DataGrid::rowActivated, this, &TEditTeamHomeVenues::EditClick);
    connect(btnClose, &QPushButton::clicked, this, &TEditTeamHomeVenues::reject);
    registerDataSet(QStringLiteral("TeamsQuery"), teams_);
}

TEditTeamHomeVenues::~TEditTeamHomeVenues() = default;

void TEditTeamHomeVenues::OpenFormWith(int compId)
{
    compId_ = compId;
    // The parameter has to be set before Reload runs the query.
    teams_.setParam(QStringLiteral("CompID"), compId);
    Reload();
}

void TEditTeamHomeVenues::Reload()
{
    RefreshDataSet(teams_, {.transaction = RefreshTransaction::Commit, .keyField = QStringLiteral("TEAM_ID")});
    // The button is brought up to date here after each refresh, while the menu actions are updated
    // when the menu opens.
    btnEdit->setEnabled(!teams_.isEmpty());
}

void TEditTeamHomeVenues::EditClick()
{
    RunCommand(QStringLiteral("updating team data"), [this] {
        if (teams_.isEmpty())
            return;
        // Remembered before the window opens, because the rows are fetched again afterwards and
        // the id is needed to return to the same team.
        const int team = teams_.value(QStringLiteral("TEAM_ID")).toInt();
        {
            // The inner block destroys the team window before the list is reloaded.
            TTeamsForm form(connection_, this);
            form.OpenMode = TTeamsForm::ModeEdit;
            form.InCompetition = true;
            form.CompID = compId_;
            form.OpenFormWith(compId_, team, false, QLatin1Char('F'), 0, 0, true);
            showTeamForm(form);
        }
        // Reloads whatever the window returned, so a cancelled edit costs one extra read but
        // leaves the list current.
        Reload();
        teams_.locate(QStringLiteral("TEAM_ID"), team);
    });
}

void TEditTeamHomeVenues::PopupOpening()
{
    // The menu can be asked for before the query is open or when it is empty; the caption then has
    // no name.
    const QString name = teams_.isOpen() && !teams_.isEmpty() ? teams_.value(QStringLiteral("NAME")).toString()
                                                              : QString();
    actSetOne->setText(QStringLiteral("Set Start Time for %1").arg(name));
    actSetOne->setEnabled(!teams_.isEmpty());
    actSetAll->setEnabled(!teams_.isEmpty());
}

// Needs a current row, so both callers check for an empty list first. The stored time travels to
// the picker as text in the long locale format, and a null time as empty text, which makes the
// picker start at the current time. A cancelled picker and an invalid time both come back as no
// value.
std::optional<QTime> TEditTeamHomeVenues::askTime()
{
    const QVariant current = teams_.value(QStringLiteral("START_PREF"));
    const QString text = current.isNull() ? QString() : QLocale().toString(current.toTime(), QLocale::LongFormat);
    const std::optional<QTime> chosen = pickTime(text, QStringLiteral("Please Enter Start Time"));
    if (!chosen || !chosen->isValid())
        return std::nullopt;
    return chosen;
}

void TEditTeamHomeVenues::SetStartTimeClick()
{
    RunCommand(QStringLiteral("updating team data"), [this] {
        if (teams_.isEmpty())
            return;
        const auto time = askTime();
        const QVariant current = teams_.value(QStringLiteral("START_PREF"));
        // Choosing the time the team already has writes nothing: a row at 10:00 with 10:00 picked
        // ends here. A null start time differs from every choice, so even midnight is written for
        // it.
        if (!time || (!current.isNull() && current.toTime() == *time))
            return;
        // Works on the current record alone, even when several rows are selected in the grid.
        SetTeamsStartTime(connection_, {teams_.value(QStringLiteral("TEAM_ID")).toInt()}, *time);
        Reload();
    });
}

void TEditTeamHomeVenues::SetAllStartTimesClick()
{
    RunCommand(QStringLiteral("updating team data"), [this] {
        if (teams_.isEmpty())
            return;
        const auto time = askTime();
        // Unlike the single-team command, the current team's own time is no reason to stop, since
        // the other teams may differ from it.
        if (!time)
            return;
        // Every listed team that has another time, also when the current
        // team has the chosen one already.
        QList<int> ids;
        const int field = teams_.fieldIndex(QStringLiteral("TEAM_ID"));
        // Walks the loaded records by index, so the current row does not move and the grid's
        // selection plays no part. With three teams, r runs over 0, 1 and 2.
        for (int r = 0; r < teams_.recordCount(); ++r)
            ids << teams_.value(r, field).toInt();
        // The whole list goes in one call, followed by a single reload.
        SetTeamsStartTime(connection_, ids, *time);
        Reload();
    });
}

} // namespace pennant::organisation
