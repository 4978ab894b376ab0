#pragma once
// Pages of the full match entry form built on their own: "Votes", "Match
// Officials", "Team Officials" and "Game Log"; and the export and clipboard
// menu the game log and the line-up grids share.

#include "results/MatchOfficials.h"
#include "results/MatchVotes.h"

#include <platform/db/DataSet.h>

#include <QWidget>

#include <functional>

class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;

namespace pennant::ui {
class DataSetModel;
}
namespace pennant::db {
class DataSet;
}

namespace pennant::results {

class TGeneralResultsForm;

// Puts the votes, officials and game log pages into the entry form (once)
// and shows those that apply to its match: "Votes" with the Voting right,
// "Team Officials" for teams, "Game Log" when the match has logged actions.
// Each page opens its lists when it is first shown.
void AttachMatchEntryPages(TGeneralResultsForm &form);

// The export menu of a grid: "Excel spreadsheet", "HTML web page", "CSV File"
// (formats 1, 2, 3 of ExportGrid under the base name BaseName gives) and
// "Clipboard" (every row).
QMenu *AddGridExportMenu(QTableView *grid, std::function<QString()> baseName, const QString &exportCaption);
// The same items added to an existing menu (ExcelCaption names the first
// export item).
void AddGridExportItems(QMenu *menu, QTableView *grid, std::function<QString()> baseName,
                        const QString &exportCaption, const QString &excelCaption);
// Every row of the grid's shown columns as tab-separated lines, captions first.
QString GridText(QTableView *grid);

// A read-only list grid of whole rows (several at once with Multi), no row
// numbers.
QTableView *NewListGrid(QWidget *parent, bool multi = false);
// The grid's current row follows into its data set.
void FollowCurrentRow(QTableView *grid, db::DataSet &ds);

class TMatchVotesPage : public QWidget
{
    Q_OBJECT
public:
    TMatchVotesPage(db::Connection &conn, QWidget *parent);
    ~TMatchVotesPage() override;

    void OpenVotes(int matchId, int compId);
    void AddClick();
    void EditClick();
    void DeleteClick();

    TMatchVotes &votes() { return votes_; }
    QTableView *CandidatesGrid = nullptr;
    QTableView *VotesGrid = nullptr;
    QGroupBox *VotingSystemBox = nullptr;
    QLabel *VotingSystemLabel = nullptr;
    QLabel *NoVotingSystemLabel = nullptr;
    QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr;

private:
    TMatchVotes votes_;
    ui::DataSetModel *candidates_ = nullptr;
    ui::DataSetModel *assigned_ = nullptr;
};

class TMatchOfficialsPage : public QWidget
{
    Q_OBJECT
public:
    TMatchOfficialsPage(db::Connection &conn, QWidget *parent);
    ~TMatchOfficialsPage() override;

    // Entering the page: builds the list once.
    void Enter(int matchId, int compId);
    void AddClick();
    void EditClick();
    void DeleteClick();

    // Add opens the official-of-an-entity window on the match; Edit opens the
    // match-official allocation of the match.

    TMatchOfficials &officials() { return officials_; }
    ui::DataSetModel *model() const { return model_; }
    QTableView *Grid = nullptr;
    QPushButton *btnAdd2 = nullptr, *btnEdit2 = nullptr, *btnDelete2 = nullptr;

private:
    db::Connection &conn_;
    TMatchOfficials officials_;
    ui::DataSetModel *model_ = nullptr;
    int matchId_ = 0, compId_ = 0;
};

class TTeamOfficialsPage : public QWidget
{
    Q_OBJECT
public:
    TTeamOfficialsPage(db::Connection &conn, QWidget *parent);
    ~TTeamOfficialsPage() override;

    void OpenTeamOfficials(int matchId, int compId, int team1, int team2);
    void AddSelectedClick(int side);
    void RegisterClick(int side);
    // Register opens the team window of the competition and team on its
    // officials page.

    TMatchOfficials &officials() { return officials_; }
    QTableView *InMatchGrid[2] = {nullptr, nullptr};
    QTableView *RegisteredGrid[2] = {nullptr, nullptr};
    QPushButton *AddSelected[2] = {nullptr, nullptr};
    QPushButton *Register[2] = {nullptr, nullptr};

private:
    db::Connection &conn_;
    TMatchOfficials officials_;
    ui::DataSetModel *inMatch_[2] = {nullptr, nullptr};
    ui::DataSetModel *registered_[2] = {nullptr, nullptr};
    int matchId_ = 0, compId_ = 0, teams_[2] = {0, 0};
};

class TGameLogPage : public QWidget
{
    Q_OBJECT
public:
    TGameLogPage(db::Connection &conn, QWidget *parent);
    ~TGameLogPage() override;

    // Opens the log of the match once; Names give the export's file name.
    void OpenGameLog(int matchId, const QString &team1Name, const QString &team2Name);
    QString ExportBaseName() const;

    db::DataSet Log;
    QTableView *Grid = nullptr;
    QMenu *Menu = nullptr;

private:
    ui::DataSetModel *model_ = nullptr;
    QString names_[2];
};

} // namespace pennant::results
