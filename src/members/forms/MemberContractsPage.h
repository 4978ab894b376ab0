#pragma once
// The "Contracts" page of the Member Details window: the member's contracts
// with the levels of the current one; Add (from a template or blank), Edit,
// Delete, Apply (the pay of chosen games of the contract's period) and View
// (the games the contract covers). What it writes goes in the window's
// transaction, kept by the window's OK and dropped by its Cancel; each
// command is one step there: it is written whole or not at all.

#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>
#include <platform/ui/DataGrid.h>

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace pennant {

class TMemberContractsPage : public QWidget
{
    Q_OBJECT
public:
    // Tr: the window's transaction (read); WriteTransaction gives it ready to write.
    TMemberContractsPage(db::Transaction &tr, std::function<db::Transaction &()> writeTransaction,
                         QWidget *parent = nullptr);
    ~TMemberContractsPage() override;

    // The member shown; the lists are read when the page is shown.
    void SetMember(int playerId);
    // Opens the contract list when it is closed.
    void TabContractsShow();
    // Reads the contract list again (on the contract Key when given).
    void ContractTemplateQueryRefresh(const QVariant &key = {});

    void AddContractClick();
    void EditContractClick();
    void DeleteContractClick();
    // Returns the games updated.
    int ApplyContractClick();
    void ViewContractGamesClick();

    // After Apply changed game pay (the window reads the member's games again).
    std::function<void()> gamesChanged;

    db::DataSet &contracts() { return FIBContractTemplateQuery; }
    db::DataSet &levels() { return FIBContractDetailsQuery; }
    ui::DataGrid *contractGrid() const { return contractGrid_; }
    ui::DataGrid *levelGrid() const { return levelGrid_; }
    QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnApply = nullptr, *btnView = nullptr;
    QLabel *lblContracts = nullptr, *lblLevels = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadLevels();
    void updateButtons();
    bool currentContract();
    // The parameters of ContractGamesSql for the current contract.
    QVariantList gamesParams() const;

    db::Transaction &tr_;
    std::function<db::Transaction &()> writeTransaction_;
    db::DataSet FIBContractTemplateQuery;
    db::DataSet FIBContractDetailsQuery;
    ui::DataGrid *contractGrid_ = nullptr, *levelGrid_ = nullptr;
    int playerId_ = 0;
};

} // namespace pennant
