#pragma once
// "Select Match for Entering Results": the matches of one competition, round
// (or all rounds) and pool, and the door to each match: its result entry (the
// cricket scorecard or the full match entry), the round editor, vote entry,
// the round description and the match status. After an entry the round's
// bookkeeping runs (ResultBookkeeping.h), unless the entry's own save already
// ran it (a result saved through the full match entry counts on the ladder at
// once); closing runs none.
//
// The caller creates the form, sets Tag (the mode), CompID, CompStyle (or
// PresetRound from the ladder view), optionally the caption, "Show all Rounds"
// and the competition list of the competition picker (for rolling results),
// shows it modally and frees it.
//
//   Tag 0 results (several rows), 1 round editor, 2 results from the finals,
//   3 votes, 4 sponsor votes, 5 round editor from the finals, 6 results from
//   the ladder view at PresetRound.
#include "results/MatchPickerQuery.h"
#include "results/ResultOuterWindows.h"

#include <platform/db/DataSet.h>
#include <platform/ui/Form.h>

#include <QList>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableView;

namespace pennant::ui {
class DataSetModel;
}

namespace pennant::results {

// What the round editor receives from the match picker.
struct TRoundEditorCall
{
    int compId = 0;
    int firstRound = 1, lastRound = -1;   // -1: one round
    int firstPool = -1, lastPool = -1;
    int competitorKind = 1;
};

// What the match status editor opens on: the focused row's match when
// exactly one row is selected (else 0 and the selected matches), with the
// focused row's side names.
struct TMatchStatusCall
{
    int matchId = 0;
    QString team1Name, team2Name;
    QList<int> selectedIds;
};

class TPickMatchForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TPickMatchForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TPickMatchForm() override;

    int Tag = 0;
    int CompID = 0;
    int CompStyle = 0;
    int PresetRound = 0;
    // The competition picker's list (its competition ids in order) and its
    // current row: rolling results move on along it. Empty: they stop at
    // the end of the competition.
    QList<int> CompList;
    int CompListRow = -1;

    // Set while an entry form reports a saved or undone result.
    bool ResultsChanged = false;

    // How the entry forms open (replaceable). The scorecard: saved, changed.
    struct EntryResult
    {
        bool saved = false;
        bool changed = false;
    };
    std::function<EntryResult(int matchId)> OpenCricketEntry;
    // The full match entry: its modal result (1 saved, 2 cancelled, 3 undone).
    std::function<int(int matchId, int gameType)> OpenGeneralEntry;
    std::function<void(int matchId, int mode)> OpenVoting;
    // The round editor on the picker's rounds and pools.
    std::function<void(const TRoundEditorCall &call)> OpenRoundEditor;
    // "Edit Match Status": true after OK.
    std::function<bool(const TMatchStatusCall &call)> OpenMatchStatus;

    // The steps of the window, reachable for tests and the menu.
    void FormShow();
    void SetUp();
    void SetView(PickerView view);
    void LoadMatches();
    void Select();
    QString GetSelectedMatchIDs();
    void ProcessNonCompetitive();
    void EditRoundDescription();
    void EditMatchStatus();
    void PrintMatchReport();
    void ExportMatches(int format);
    // The game-file and exchange commands of the grid's pop-up menu.
    void HoopExportExecute();
    void HoopImportExecute();
    void CreateaTavrixGameFile1Click();
    void ImportaTavrixGameFile1Click();
    void MakeaPlaytraceexportfile1Click();
    void ImportMatchfromPlaytrace1Click();
    void MakeaTavrix3x3MatchExport1Click();
    void MakeaMatchImportFile1Click();
    void MakeaMatchExportFile1Click();
    // Shows and enables the menu's items as the focused row and the
    // competition say (done when the menu opens).
    void UpdateMenuItems();
    void ChooseRadioItem(int index);
    void SetRound(int round);
    void SetPool(int pool);
    void SetShowAllRounds(bool on);
    // A grid cell click on a row (0-based).
    void ClickRow(int row);

    // State and controls.
    const TPickerComp &comp() const { return comp_; }
    const TPickerViewState &view() const { return view_; }
    int currentRound() const { return currentRound_; }
    int currentPool() const { return currentPool_; }
    int currentMatch() const { return currentMatch_; }
    bool allRounds() const { return allRounds_; }
    QTableView *grid() const { return grid_; }
    ui::DataSetModel *model() const { return model_; }
    QSpinBox *roundSelector() const { return round_; }
    QSpinBox *poolSelector() const { return pool_; }
    QCheckBox *showAllCheck() const { return showAll_; }
    QGroupBox *viewGroup() const { return radioGroup_; }
    QStringList radioItems() const;
    int radioValue() const;
    QLabel *compLabel() const { return compName_; }
    QLabel *roundDescLabel() const { return roundDesc_; }
    QLabel *groupLabel() const { return groupLabel_; }
    QLabel *countLabel() const { return recNum_; }
    QMenu *popupMenu() const { return popup_; }
    bool columnHidden(const QString &field) const;
    db::DataSet &matches() { return FIBMatchQuery; }
    int selectedCount() const;

    db::DataSet FIBMatchQuery;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    void buildMenu();
    void setupColumns();
    void applyView();
    void relocate(int matchId);
    void locateRound(int round);
    void reopenComp();
    void enterResults();
    void openRoundEditor();
    void openVotes();
    bool runOne(int &matchNumber, int startRound, int selectedRows, bool &endSelect);
    bool nextRollingMatch(int &matchNumber, int startRound, bool found, int foundRound);
    void bookkeeping(int roundNo, int groupNo, bool cancelled, bool byeUndone, bool countedBySave);
    void recreateGames(int matchId);
    QString roundDescription(int round, int pool);
    bool askExit();
    void reloadAndRelocate();

    db::Connection &conn_;
    TPickerComp comp_;
    TPickerViewState view_;
    QStringList selectLines_;
    int nameMode_ = 1;
    int currentRound_ = 1, currentPool_ = -1;
    int currentMatch_ = 0, currentMatchComp_ = 0;
    bool allRounds_ = true, allPools_ = true;
    bool loading_ = false;

    QLabel *compName_ = nullptr, *roundDesc_ = nullptr, *groupLabel_ = nullptr, *poolCaption_ = nullptr;
    QLabel *recNum_ = nullptr;
    QSpinBox *round_ = nullptr, *pool_ = nullptr;
    QCheckBox *showAll_ = nullptr;
    QGroupBox *radioGroup_ = nullptr;
    QButtonGroup *radio_ = nullptr;
    QTableView *grid_ = nullptr;
    ui::DataSetModel *model_ = nullptr;
    QMenu *popup_ = nullptr;
    void exportSelected(bool playtrace);
    void runMatchCommand(bool (ResultOuterWindows::*command)(int matchId));
    QAction *nonCompetitive_ = nullptr, *courtwiseExport_ = nullptr, *courtwiseImport_ = nullptr;
    QAction *tavrixCreate_ = nullptr, *tavrixImport_ = nullptr, *playtraceExport_ = nullptr,
            *playtraceImport_ = nullptr, *tavrix3x3_ = nullptr, *matchImportFile_ = nullptr,
            *matchExportFile_ = nullptr;
};

// Opens the picker for a call of the competition picker, the regrading form
// or the fixtures (modal; the form is freed afterwards).
void ShowMatchPickerWindow(db::Connection &connection, int mode, int compId, int compStyle, const QString &caption,
                           bool showAll, const QList<int> &compList = {}, int compListRow = -1,
                           int presetRound = 0);

} // namespace pennant::results
