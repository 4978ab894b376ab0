#pragma once
// Player contracts and contract templates (CONTRACTS, with the pay scales
// per competition level in CONTRACTDETAILS; a template is a contract whose
// PLAYER_ID is negative):
//
//   TContractTemplateForm  "Contract Template Information": one contract or
//                          template with its levels;
//   TContractLevelForm     "Contract Level Information": one level's scale;
//   TEditContractTemplatesForm  "Contract Template Administration": the
//                          templates, applied to members; in pick mode the
//                          Member Details window picks one there.
//
// The contract dialog and the level dialogs it opens are one action: the
// levels added, changed or deleted and the contract row are written
// together when the contract dialog's OK succeeds, and Cancel leaves the
// database as it was. Opened over a connection the contract dialog commits
// its own transaction; opened in a caller's transaction (the Member Details
// window's) it writes there and commits nothing. A refusal or a failed save
// keeps the dialog open with what was typed.

#include <platform/db/DataSet.h>
#include <platform/db/Savepoint.h>
#include <platform/db/Transaction.h>
#include <platform/ui/DataGrid.h>
#include <platform/ui/ListEditForm.h>
#include <platform/ui/RecordDialog.h>

#include <QList>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;

namespace pennant {

// The level grids' columns (their select: ContractLevelsSql()).
QList<ui::FieldDef> ContractLevelColumns();

class TContractLevelForm : public ui::RecordDialog
{
    Q_OBJECT
public:
    // Works in Tr (the contract dialog's): OK writes the row there, commits nothing.
    explicit TContractLevelForm(db::Transaction &tr, QWidget *parent = nullptr);
    ~TContractLevelForm() override;

    // Loads the level of the contract, or starts a new one (LevelNo -1)
    // offering the levels the contract does not have yet.
    void OpenContractLevel(int contractId, int levelNo);

    db::DataSet &levelQuery() { return FIBContractLevelQuery; }
    db::DataSet &levelList() { return FIBLevelsQuery; }

public slots:
    void reject() override;

protected:
    void store() override;
    void rollBackSave(bool posted) override;
    void saveFailed() override;

private:
    db::Transaction &tr_;
    db::DataSet FIBContractLevelQuery;
    db::DataSet FIBLevelsQuery;
};

class TContractTemplateForm : public ui::RecordDialog
{
    Q_OBJECT
public:
    // In a transaction of its own: OK commits the contract and its levels.
    explicit TContractTemplateForm(db::Connection &connection, QWidget *parent = nullptr);
    // In the caller's transaction: OK writes there and commits nothing;
    // Cancel leaves that transaction as it was.
    explicit TContractTemplateForm(db::Transaction &shared, QWidget *parent = nullptr);
    ~TContractTemplateForm() override;

    // Loads the contract ContractID of PlayerID; when there is none
    // (callers pass -1) starts a new one for PlayerID (-1: a template).
    void OpenContract(int contractId, int playerId);
    int ContractID() const { return contractId_; }

    db::DataSet &contractQuery() { return FIBContractQuery; }
    db::DataSet &levelsQuery() { return FIBContractDetailsQuery; }
    ui::DataGrid *levelGrid() const { return levelGrid_; }

    QPushButton *btnAddLevel = nullptr, *btnEditLevel = nullptr, *btnDeleteLevel = nullptr;
    QLabel *lblLevels = nullptr;

    void AddLevelClick();
    void EditLevelClick();
    void DeleteLevelClick();

public slots:
    void reject() override;

protected:
    QString validate() override;
    void store() override;
    void rollBackSave(bool posted) override;
    void saveFailed() override;

private:
    void build();
    void loadLevels(const QVariant &keepLevel = {});
    void showNameField();

    std::unique_ptr<db::Transaction> own_;
    db::Transaction &tr_;
    bool shared_ = false;
    // In a shared transaction the dialog's writes stand on a savepoint of their own.
    db::Savepoint dialogSave_{tr_, QStringLiteral("CONTRACT_DIALOG")};
    bool savepoint_ = false;   // dialogSave_ is set
    db::DataSet FIBContractQuery;
    db::DataSet FIBContractDetailsQuery;
    ui::DataGrid *levelGrid_ = nullptr;
    int contractId_ = -1;
    int playerId_ = -1;
};

class TEditContractTemplatesForm : public ui::ListEditForm
{
    Q_OBJECT
public:
    explicit TEditContractTemplatesForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TEditContractTemplatesForm() override;

    // Pick mode: "Close" instead of "Cancel", no Apply, and OK shown.
    void SetPickMode(bool pick);
    // After OK: the current template's CONTRACT_ID, 0 when there is none.
    int GetChosenTemplate() const;
    // Reads the templates again with the order clause.
    void RefreshContractQuery();

    db::DataSet &templates() { return FIBContractQuery; }
    db::DataSet &levels() { return FIBContractDetailsQuery; }
    ui::DataGrid *levelGrid() const { return levelGrid_; }
    QLineEdit *searchBox();

    QPushButton *btnApply = nullptr, *btnView = nullptr, *btnOK = nullptr;
    QLabel *lblLevels = nullptr;

    // The template applied to the members picked (each once): one
    // transaction; returns the contracts made.
    int ApplyClick();
    void ViewClick();
    void OKClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void loadLevels();
    void updateCommands();

    db::Connection &connection_;
    db::DataSet FIBContractQuery;
    db::DataSet FIBContractDetailsQuery;
    ui::DataGrid *levelGrid_ = nullptr;
    bool pickMode_ = false;
    bool levelLayoutRestored_ = false;
    int chosen_ = 0;
};

// The contract templates (the window of the command ContractTemplates1Click),
// modal over Parent; in Pick mode (OK shown, no Apply) the template chosen
// with OK, else 0. The menu's handler opens it; a window opening it itself
// runs it as its command (OpenAsMainCommand, core/MainCommand.h).
int OpenContractTemplates(db::Connection &connection, QWidget *parent = nullptr, bool pick = false);

} // namespace pennant
