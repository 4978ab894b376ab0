#pragma once
// "Club Administration": the list of the association's clubs ("Clubs", with
// their teams, the archived clubs and the club championship points) or of
// the clubs of other associations that clearances deal with (any kind
// containing "transfer"). Clubs are added and edited in the club window.

#include <platform/db/DataSet.h>
#include <platform/ui/DataGrid.h>
#include <platform/ui/Form.h>
#include <platform/ui/GridPrint.h>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace pennant::organisation {

class TClubsForm;

class TEditClubForm : public ui::Form {
    Q_OBJECT
public:
    explicit TEditClubForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TEditClubForm() override;

    void SetUpClubList(const QString &kind);

    db::DataSet &clubs() { return clubs_; }
    db::DataSet &teams() { return teams_; }
    db::DataSet &archived() { return archived_; }
    db::DataSet &leagueChoices() { return leagueChoices_; }
    ui::DataGrid *grid() const { return grid_; }
    ui::DataGrid *archivedGrid() const { return archivedGrid_; }
    ui::DataGrid *teamsGrid() const { return teamsGrid_; }
    QMenu *popupMenu() const { return popup_; }
    bool isTransfer() const { return transfer_; }

    QComboBox *cbLeague = nullptr;
    QLineEdit *edtSearch = nullptr;
    QLabel *lblCount = nullptr, *lblArchivedCount = nullptr;
    QCheckBox *chkArchived = nullptr;
    QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnClose = nullptr, *btnHelp = nullptr;

    std::function<int(TClubsForm &)> showClubForm;

public slots:
    void RefreshClubList();
    void RefreshArchivedClubs();
    void LeagueChosen();
    void SearchChanged(const QString &text);
    void AddClick();
    void EditClick();
    void DeleteClick();
    void ArchiveClubClick();
    void UnarchiveClick();
    void ArchivedViewClick();
    // Mode "Points" or "Wins" calculates first; empty only shows.
    void ClubChampionshipClick(const QString &mode);
    // Format 0 a word-processor document, 1 to 4 as ExportGrid.
    void ExportClick(int format);
    // Prints the list (after the print dialog) or shows its print preview,
    // both on the pages of the list's page design.
    void PrintClick(bool preview);
    // "Print Design": the page design of the printed list (title, header and
    // footer, orientation, margins, fit to the page's width); OK keeps it for
    // Print and Print Preview while the program runs.
    void PrintDesignClick();
    // The page design the list is printed with (kept while the program
    // runs); without a title of its own the list prints under its caption.
    static ui::GridPageDesign &PageDesign();
    ui::GridPageDesign printedDesign() const;
    // Shows (Expand) or hides the team level of the clubs.
    void ExpandAll(bool expand);
    // The rows of the list as printed: captions first, tab-separated.
    QString ListText() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void openClub(int clubId);
    void updateButtons();
    void loadLeagueChooser();

    db::Connection &connection_;
    db::DataSet clubs_, teams_, archived_, leagueChoices_;
    ui::DataGrid *grid_ = nullptr, *teamsGrid_ = nullptr, *archivedGrid_ = nullptr;
    QMenu *popup_ = nullptr;
    QString kind_;
    bool transfer_ = false;
};

// The club list, modal over Parent: Kind "Clubs" (the window of the command
// Clubs1Click) or "TransferClubs" (ClubsforClearances1Click). The menu's
// handler opens it; a window opening it itself runs it as its command
// (OpenAsMainCommand, core/MainCommand.h).
void OpenClubList(db::Connection &connection, const QString &kind, QWidget *parent = nullptr);

} // namespace pennant::organisation
