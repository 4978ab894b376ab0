#pragma once
// "Match Imported Player": a player of an imported game who is not registered
// for his team in the competition. "Match and Import" takes the chosen
// registration's member, "Add as New Player" has the import make him a new
// member registered in the team, "Ignore" (Esc, the close box) leaves his
// statistics out. The list is the team's current registrations in the
// competition; the row of the imported surname is chosen when there is one.
#include "import/ImportedPlayer.h"

#include <platform/db/DataSet.h>
#include <platform/ui/Form.h>

#include <QStringList>

class QLabel;
class QPushButton;
class QTableView;

namespace pennant::ui {
class DataSetModel;
}

namespace pennant::gameimport {

class TfrmMatchImportedPlayer : public ui::Form
{
    Q_OBJECT
public:
    TfrmMatchImportedPlayer(db::Connection &connection, const TImportedPlayerCall &call, QWidget *parent = nullptr);
    ~TfrmMatchImportedPlayer() override;

    // Shows the dialog modally; the choice made (Ignore when closed).
    static TImportedPlayerChoice Execute(db::Connection &connection, const TImportedPlayerCall &call,
                                         QWidget *parent = nullptr);

    void FormShow();
    void btnMatchClick();
    void btnAddNewClick();
    void btnIgnoreClick();
    TImportedPlayerChoice choice() const { return choice_; }

    QLabel *header() const { return lblHeader; }
    QTableView *grid() const { return cxPlayerGrid; }
    QPushButton *matchButton() const { return btnMatch; }
    db::DataSet FIBPlayerTeamQuery;

protected:
    void showEvent(QShowEvent *event) override;

private:
    db::Connection &conn_;
    TImportedPlayerCall call_;
    TImportedPlayerChoice choice_;
    bool shown_ = false;
    QLabel *lblHeader = nullptr;
    QTableView *cxPlayerGrid = nullptr;
    ui::DataSetModel *model_ = nullptr;
    QPushButton *btnMatch = nullptr, *btnAddNew = nullptr, *btnIgnore = nullptr;
};

// Tells, once an import has committed, which players of its file it went on
// without (one box naming each, NotImportedText); nothing when there is none.
void ShowPlayersNotImported(const QStringList &players);

} // namespace pennant::gameimport
