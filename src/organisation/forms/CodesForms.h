#pragma once
// "Edit System Codes": the list of one code type's codes (TEditCodesForm) and
// the record dialog of one code (TCodesEditForm). What the list offers comes
// from the type's master row (see organisation/SystemCodes.h).

#include "organisation/SystemCodes.h"

#include <platform/db/DataSet.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pennant::organisation {

class TAdminGrid;

class TCodesEditForm : public ui::Form {
    Q_OBJECT
public:
    explicit TCodesEditForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TCodesEditForm() override;

    // Opens the code of that key, or a new code of the type when the key is 0
    // or not found; builds the editors the type needs.
    void OpenFormWith(int codeType, int codeKey, int sport, bool coaching);

    TCodeEditor &editor() { return editor_; }
    ui::FieldBindings *fields() const { return fields_; }
    QLabel *lblLogo = nullptr;
    QPushButton *btnLogoLoad = nullptr;
    QPushButton *btnLogoClear = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;

public slots:
    bool OKBtnClick();
    void reject() override;
    void LoadLogoClick();
    void ClearLogoClick();

private:
    void showLogo();
    db::Connection &connection_;
    TCodeEditor editor_;
    db::DataSet sports_;
    ui::FieldBindings *fields_ = nullptr;
    QVBoxLayout *fieldsBox_ = nullptr;
    QWidget *logoPanel_ = nullptr;
};

class TEditCodesForm : public ui::Form {
    Q_OBJECT
public:
    explicit TEditCodesForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TEditCodesForm() override;

    // Set before showing.
    int CodeType = CodeTypeList;
    bool SelectMode = false;
    bool Coaching = false;
    QList<int> AreaRestriction;        // the types the chooser offers; empty: all
    bool CodeTypeChooserVisible = true;
    QString NameLabel;                 // the label above the list; empty: hidden
    // The chosen code (select mode, after OK).
    int SelectedCode = 0;

    // Fills the choosers and the list (done at the first showing when not before).
    void Load();
    void SetCodeType(int codeType);
    void SetSport(int sportId);

    const TCodeTypeRules &rules() const { return rules_; }
    db::DataSet &codes() { return codes_; }
    TAdminGrid *grid() const { return grid_; }
    QComboBox *cbCodeType = nullptr;
    QComboBox *cbSport = nullptr;
    QLabel *lblSport = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblCount = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnHelp = nullptr;

    // Shows the record dialog (modal); tests replace it to work the dialog themselves.
    std::function<int(TCodesEditForm &)> showCodeForm = [](TCodesEditForm &f) { return f.exec(); };

public slots:
    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void OKBtnClick();
    void GridDoubleClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadList(const QVariant &keepKey = {});
    void updateButtons();
    int chosenSport() const;
    db::Connection &connection_;
    TCodeTypeRules rules_;
    db::DataSet codes_;
    TAdminGrid *grid_ = nullptr;
    QVBoxLayout *gridBox_ = nullptr;
    bool loaded_ = false;
    bool filling_ = false;
};

} // namespace pennant::organisation
