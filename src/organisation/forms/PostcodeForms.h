#pragma once
// "Postal Code Administration": the list of postal codes with its search,
// bulk changes, delete, export and import, the record form of one row, and the
// pick mode in which the address boxes look a place up.

#include "members/MemberDetails.h"
#include "organisation/PostalCodes.h"

#include <platform/db/DataSet.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/DataGrid.h>
#include <platform/ui/ListEditForm.h>
#include <platform/ui/RecordDialog.h>

#include <QTimer>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace pennant::organisation {

// One row of the list's data set (the current row, in edit or new).
class TPostcodeForm : public ui::RecordDialog {
    Q_OBJECT
public:
    TPostcodeForm(db::DataSet &postcodes, db::Connection &connection, QWidget *parent = nullptr);

public slots:
    bool OKBtnClick() { return save(); }
    void reject() override;

protected:
    // The list's transaction goes on: committed and rolled back retaining.
    void store() override;
    void rollBackSave(bool posted) override;

private:
    db::DataSet &postcodes_;
    db::DataSet countries_;
};

// The list: a list-and-edit window whose Add and Edit open the record form
// and whose Delete removes the selected rows.
class TEditPostcodeForm : public ui::ListEditForm {
    Q_OBJECT
public:
    explicit TEditPostcodeForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TEditPostcodeForm() override;

    // Pick mode: the list limited to names containing Suburb (upper case);
    // the editing commands hidden, Close reads "Cancel", OK shown.
    void OpenForLookup(const QString &suburb, const QString &postcode = {}, const QString &country = {});
    // The list in pick mode, modal over the active window, searched for the
    // suburb: the code and place picked with OK; nothing when it ended otherwise.
    static std::optional<PostcodePick> Pick(db::Connection &connection, const QString &suburb,
                                            const QString &country = {});
    QString GetPostcode() const { return chosenPostcode_; }
    QString GetSuburb() const { return chosenSuburb_; }

    db::DataSet &postcodes() { return postcodes_; }
    TPostcodeSearch &search() { return search_; }
    // The keys of the selected rows.
    QList<int> selectedKeys() const;
    QLineEdit *edSearch = nullptr;
    QPushButton *btnSearchMode = nullptr;
    QLabel *lblSelected = nullptr;
    // "Grid Edit": names, postal codes and countries typed in the grid; the
    // changes wait until a command commits them or the close question keeps them.
    QCheckBox *chkGridEdit = nullptr;
    QPushButton *btnMenu = nullptr;
    QPushButton *btnImport = nullptr;
    QPushButton *btnOK = nullptr;
    QTimer searchTimer;

    // Shows the record form (modal); tests replace it to work the form themselves.
    std::function<int(TPostcodeForm &)> showPostcodeForm = [](TPostcodeForm &f) { return f.exec(); };

public slots:
    void SetSearchMode(organisation::PostcodeSearchMode mode);
    // Runs the search now (what the wait ends in); false when the text was searched already.
    bool SearchNow();
    void SelectAll();
    void SetDefaultCountryClick();
    void SetStateClick();
    // 1 spreadsheet, 3 CSV, 2 HTML (ExportGrid's formats).
    void ExportClick(int format);
    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void ImportBtnClick();
    void OKBtnClick();
    void reject() override;
    // True while changes typed in the grid wait in the list's transaction.
    bool hasGridEdits() const { return gridEdits_; }

private:
    void setGridEdit(bool on);
    // Commits what was typed in the grid before a command works on the rows.
    void commitGridEdits();
    // Reads the list of the search again; what was typed in the grid stays pending.
    void reload(const QVariant &keepKey = {});
    void updateLabels();
    QVariant openPostcode(bool adding);
    bool askDelete();
    void deleteSelected();
    // Sets Column of the selected rows to Value after the question (one transaction).
    void setSelectedColumn(const QString &column, const QString &value, const QString &question);
    db::Connection &connection_;
    db::DataSet postcodes_;
    TPostcodeSearch search_;
    QMenu *menu_ = nullptr;
    QList<int> toDelete_;
    bool pickMode_ = false;
    bool gridEdits_ = false, inCommand_ = false;
    QString chosenPostcode_, chosenSuburb_;
};

// The postal codes (the window of the command PostalCodeAdministration1Click),
// modal over Parent; the menu's handler opens it. The address boxes' look-up
// (TEditPostcodeForm::Pick) is not the command: it writes nothing and needs
// no right.
void OpenPostalCodes(db::Connection &connection, QWidget *parent = nullptr);

} // namespace pennant::organisation
