#pragma once
// "Regrading": two competition groups side by side (side 1 on the left, side
// 2 on the right) with their competitors, and the unallocated teams below.
// A team is taken out of a side, put into a side from the list (or as a new
// team), or moved from one side to the other in one step; each side also
// renumbers its competitors, redraws its fixture and opens its matches for
// editing. The database work is organisation/TeamMovement.h.

#include "organisation/TeamMovement.h"

#include "platform/ui/Form.h"

#include <platform/db/DataSet.h>

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace pennant::ui {
class DataGrid;
}

namespace pennant::organisation {

class TTeamsForm;

class TTeamMovementForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TTeamMovementForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TTeamMovementForm() override;

    // The competition to choose on the left when the window opens (0: none).
    int StartCompID = 0;

    // Opens the window modally on StartCompID after the checks of the
    // regrading right and the edit right; a refusal is shown and the result
    // is false.
    static bool Execute(db::Connection &conn, int startCompId, QWidget *parent = nullptr);

    // One side of the window (0 left, 1 right).
    struct Side
    {
        QComboBox *combo = nullptr;
        ui::DataGrid *grid = nullptr;
        std::unique_ptr<db::DataSet> competitors;
        QLabel *teamsLabel = nullptr, *roundsLabel = nullptr, *byesLabel = nullptr;
        QPushButton *moveOut = nullptr, *moveIn = nullptr, *newTeam = nullptr, *renumber = nullptr,
                    *editFixture = nullptr, *redraw = nullptr;
        QList<TCompGroupEntry> entries;
        int compId = -1, groupNo = -1;
        std::optional<TMoveComp> comp;
    };
    std::array<Side, 2> sides;

    // The steps of the window, reachable for tests.
    void FormShow();
    void LoadCompetitionLists();
    void SelectCompetition(int side, int index);
    void LoadUnallocatedTeams();
    void MoveTeamOut(int side);
    void MoveTeamIn(int side, bool newTeam);
    void Renumber(int side);
    void EditFixture(int side);
    // Redraw of a side; Asked false when the window itself starts it (no
    // "Are you sure" question).
    void Redraw(int side, bool asked = true);
    void MoveTeam(int fromSide);
    void LadderAdjustment(int side);
    void ViewTeamsResults();
    void FormClose();
    int selectedTeam(int side) const;
    // Help opens the regrading page.
    void helpRequested() override;

    // A team made for a competition (0: none): the team form for teams, a
    // member pick and the team form for players.
    int NewTeamForCompetition(const TMoveComp &comp);
    int NewPlayerTeam(const TMoveComp &comp);

    // Replaceable for tests: the team form shown modally (its result), the
    // member pick (the chosen member ids; empty when cancelled), and the
    // competitor-number dialog (true after OK).
    std::function<int(TTeamsForm &form)> showTeamForm;
    std::function<QList<int>(const QString &sql, int compId, const QString &title, int count)> pickMembers;
    std::function<bool(int compId, int groupNo, const QString &caption)> renumberWindow;
    // "Pick Competitor Number", asking the round a team is withdrawn from.
    std::function<TPickNumberResult(const TPickNumberRequest &)> pickNumber;

    db::DataSet FIBUnallocatedTeamsQuery;
    ui::DataGrid *unallocatedGrid = nullptr;
    QLabel *unallocatedLabel = nullptr;
    QRadioButton *rbCurrent = nullptr, *rbHistorical = nullptr, *rbBoth = nullptr;
    QRadioButton *rbAllUnallocated = nullptr, *rbPlayedGames = nullptr;
    QPushButton *btnMoveRight = nullptr, *btnMoveLeft = nullptr, *btnClose = nullptr, *btnHelp = nullptr;
    bool UseTeamFromList = true;     // the move mode: a listed team, else a new one
    bool ByeNumbersTouched = false;  // a withdrawal or entry ran: placeholders renumbered on closing

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    // The round a team of the group is withdrawn from; -1 after "Team
    // withdrawal has been cancelled".
    int askWithdrawalRound(int compId, int groupNo);
    void buildSide(int side);
    void updateButtons();
    void reselect(int side);
    void afterChange(int side);
    void runRedrawAfter(int side, TFixtureFollowUp followUp, int compId, int groupNo, bool afterWithdrawal);
    TCompetitionView view() const;

    db::Connection &conn_;
    bool closed_ = false;
};

} // namespace pennant::organisation
