#pragma once
// "Edit System Codes": the list of one code type's codes (TEditCodesForm) and
// the record dialog of one code (TCodesEditForm). What the list offers comes
// from the type's master row (see organisation/SystemCodes.h).

#include "organisation/SystemCodes.h"

#include <platform/db/DataSet.h>
#include <platform/ui/ListEditForm.h>
#include <platform/ui/RecordDialog.h>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pennant {
struct EditCodesRequest;
}

namespace pennant::organisation {

class TCodesEditForm : public ui::RecordDialog {
    Q_OBJECT
public:
    explicit TCodesEditForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TCodesEditForm() override;

    // Opens the code of that key, or a new code of the type when the key is 0
    // or not found; builds the editors the type needs.
    void OpenFormWith(int codeType, int codeKey, int sport, bool coaching);

    TCodeEditor &editor() { return editor_; }
    QLabel *lblLogo = nullptr;
    QPushButton *btnLogoLoad = nullptr;
    QPushButton *btnLogoClear = nullptr;

    // The image preview of a chosen file, and of the present logo for editing:
    // true when accepted, with Edited naming the picture to keep. Tests
    // replace them to answer for the window.
    std::function<bool(const QString &file, QString *edited)> previewFile;
    std::function<bool(const QImage &picture, QString *edited)> previewLogo;

public slots:
    bool OKBtnClick() { return save(); }
    void reject() override;
    void LoadLogoClick();
    void ClearLogoClick();
    // A double click on a present logo opens it in the preview for editing.
    void LogoDoubleClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void store() override;
    bool hasOtherChanges() const override { return logoChanged_; }

private:
    void showLogo();
    void keepLogo(const QString &file);
    db::Connection &connection_;
    TCodeEditor editor_;
    db::DataSet sports_;
    QVBoxLayout *fieldsBox_ = nullptr;
    bool logoChanged_ = false;
    QWidget *logoPanel_ = nullptr;
};

class TEditCodesForm : public ui::ListEditForm {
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
    QComboBox *cbCodeType = nullptr;
    QComboBox *cbSport = nullptr;
    QLabel *lblSport = nullptr;
    QLabel *lblName = nullptr;
    QPushButton *btnOK = nullptr;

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
    QVariant openCodeForm(bool adding);
    db::Connection &connection_;
    TCodeTypeRules rules_;
    db::DataSet codes_;
    bool loaded_ = false;
    bool filling_ = false;
};

// The list, modal, as the request describes it: the code chosen with OK in
// select mode, else 0. Without a preset type it opens on the first type the
// request offers, or on the list of types when it offers every one.
int ShowCodesWindow(db::Connection &connection, const EditCodesRequest &request);
// The list of one code type, captioned and labelled by the type's name in the
// interface language (see EditCodesDialogRequest): the code chosen with OK in
// select mode, else 0.
int ShowCodesWindow(db::Connection &connection, int codeType, bool selectMode, bool coaching);

} // namespace pennant::organisation
