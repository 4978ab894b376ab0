#pragma once
// The upload flags frame of the live-scoring profiles: the current
// competitions and, under the focused one, its current matches, with context
// menu commands that flag the selected matches for Tallyboard (kind 0) or
// Playtrace (kind 1), or the selected competitions for the 3x3 upload (kind 2),
// and export the grid. The grids are read-only: the commands change the flags,
// each as one transaction.
//
//   auto *frame = new TfraPTXTYX(conn, TfraPTXTYX::PlaytraceKind, tabPage);
//   frame->Prepare();   // when its tab is shown

#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QSplitter;

namespace pennant::db {
class Connection;
class DataSet;
} // namespace pennant::db

namespace pennant::ui {
class DataGrid;
}

namespace pennant::sync {

class TfraPTXTYX : public QWidget
{
    Q_OBJECT
public:
    enum Kind { TallyboardKind = 0, PlaytraceKind = 1, Tavrix3on3Kind = 2 };

    TfraPTXTYX(db::Connection &connection, int kind, QWidget *parent = nullptr);
    ~TfraPTXTYX() override;

    int UploadKind = PlaytraceKind;

    // Loads the competitions and matches and lays the frame out for its kind.
    void Prepare();
    // Sets or clears the kind's flag of the selected rows and reports.
    void ApplyUploadFlag(int selectedCount, bool setFlag);

    // The menu commands.
    void UploadtoPlaytraceClick();
    void UploadtoTallyboardClick();
    void SetUploadtoTavrix3on3Click();
    void ClearUploadtoPlaytraceClick();
    void ClearUploadtoTallyboardClick();
    void ClearUploadtoTavrix3on3Click();
    void SelectAllClick();
    void ExportClick(int format); // 1 Excel, 2 HTML, 3 CSV, 4 XML
    void ClipboardClick();
    // Shows the items of the frame's kind.
    void UploadFlagsMenuPopup();

    // The rows the commands act on: the selected matches (kinds 0 and 1) or
    // competitions (kind 2).
    int SelectedCount() const;
    ui::DataGrid *CompetitionView() const { return competitionView_; }
    ui::DataGrid *CompetitionGridGameView() const { return gameView_; }
    QMenu *UploadFlagsMenu() const { return menu_; }
    // "Game Details for Playtrace" (kind 1) or "... Tallyboard" (the others).
    QString ExportBaseName() const;

private:
    ui::DataGrid *commandView() const;
    QList<int> selectedIds() const;
    void reloadMatches();
    void askAndApply(bool setFlag, const QString &none, const QString &question);
    void showMenu(const QPoint &at);

    db::Connection &conn_;
    std::unique_ptr<db::DataSet> competitions_, games_;
    ui::DataGrid *competitionView_ = nullptr, *gameView_ = nullptr;
    QSplitter *splitter_ = nullptr;
    QMenu *menu_ = nullptr;
};

} // namespace pennant::sync
