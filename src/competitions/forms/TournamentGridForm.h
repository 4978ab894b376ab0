#pragma once
// "Tournament Grid": the draw of a knockout competition, or the knockout
// finals of another, as a bracket. One column a round, each match midway
// between the two that feed it, connector lines, played matches light green
// and unplayed ones light red. A double click processes or undoes a bye, or
// opens the full match entry of a match whose sides are both known.

#include "competitions/Bracket.h"

#include <platform/db/Connection.h>
#include <platform/ui/Form.h>

class QPushButton;
class QRadioButton;
class QGroupBox;
class QTableWidget;
class QMenu;
class QAction;
class QPagedPaintDevice;

namespace pennant::competitions {

class TTournamentGridForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TTournamentGridForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TTournamentGridForm() override;

    // Set by the opener.
    int CompID = 0;
    int BracketGroupNo = -1;  // -1 a knockout competition, 1001 the finals of another
    int DisplayKind = 1;      // 1 team names, 2 player names

    // Read when shown.
    int CompStyle = 0;
    int CompetitorType = 0;
    int NumTeams = 0;
    QString CompName;
    int MatchLabelCount = 0;

    // Builds the grid of the winners' or the losers' path.
    void BuildGrid(bool losers);
    // The double click on a cell (row, column).
    void CellDoubleClicked(int row, int column);
    // The pop-up menu's commands: the export (0 Word, 1 Excel, 2 HTML) under
    // the competition's name, the print settings and preview, the tree report.
    void ExportTo(int format);
    void PrintGrid();
    void TreeReport();
    // Paints the grid on the device's pages (landscape in print), the round
    // names and first-round match numbers repeated on every page; the number of pages.
    int PaintPages(QPagedPaintDevice *device);
    const TBracket &Bracket() const { return bracket_; }
    bool ShowingLosers() const { return losers_; }

    QTableWidget *TournamentGrid = nullptr;
    QGroupBox *PathGroup = nullptr;
    QRadioButton *rbWinners = nullptr, *rbLosers = nullptr;
    QPushButton *btnClose = nullptr, *btnHelp = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *PrintGridItem = nullptr, *TreeReportItem = nullptr;

    static constexpr unsigned PlayedColour = 0xE1FFE1;    // blue, green, red: light green
    static constexpr unsigned UnplayedColour = 0xCACAFF;  // light red

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FitColumns();

    db::Connection &conn_;
    TBracket bracket_;
    bool losers_ = false;
    bool shown_ = false;
};

} // namespace pennant::competitions
