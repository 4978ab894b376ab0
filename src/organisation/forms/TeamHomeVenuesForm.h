#pragma once
// "Editing Team Home Venues": the current competitors of one competition
// with their three home venues and preferred start times, as the draw uses
// them. A team opens in the team window; the first start time can be set for
// one team or for every listed team at once. Each change is saved at once.

#include <platform/db/DataSet.h>
#include <platform/ui/DataGrid.h>
#include <platform/ui/Form.h>

#include <QTime>

#include <functional>
#include <optional>

class QMenu;
class QPushButton;

namespace pennant::organisation {

class TTeamsForm;

class TEditTeamHomeVenues : public ui::Form {
    Q_OBJECT
public:
    explicit TEditTeamHomeVenues(db::Connection &connection, QWidget *parent = nullptr);
    ~TEditTeamHomeVenues() override;

    void OpenFormWith(int compId);

    db::DataSet &teams() { return teams_; }
    ui::DataGrid *grid() const { return grid_; }
    QMenu *popupMenu() const { return popup_; }
    QAction *actSetOne = nullptr, *actSetAll = nullptr;
    QPushButton *btnEdit = nullptr, *btnClose = nullptr, *btnHelp = nullptr;

    // The time dialog (the start time shown, the caption): the chosen time,
    // nothing when cancelled.
    std::function<std::optional<QTime>(const QString &timeText, const QString &caption)> pickTime;
    // The team window, set up for the team (tests replace it).
    std::function<int(TTeamsForm &)> showTeamForm;

public slots:
    void EditClick();
    // Captions the first item after the current team.
    void PopupOpening();
    void SetStartTimeClick();
    void SetAllStartTimesClick();
    void Reload();

private:
    std::optional<QTime> askTime();

    db::Connection &connection_;
    db::DataSet teams_;
    ui::DataGrid *grid_ = nullptr;
    QMenu *popup_ = nullptr;
    int compId_ = 0;
};

} // namespace pennant::organisation
