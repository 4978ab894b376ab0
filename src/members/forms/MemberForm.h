#pragma once
// The Member Details window: one member viewed, added or edited. Callers
// create it without owner, may fill NewMember and OpenOnUmpireTab, call
// OpenMember, show it modally (exec) and read the result: 1 after OK or OK+
// (saved), 2 after Cancel or a duplicate warning that ended the adding.
//
// Every data set of the window works in one transaction: OK writes the member
// row, its detail rows, a new member's season and club rows and the action
// log row together, or nothing; a failed save keeps the window open with the
// error. Cancel rolls everything back (the id drawn for a new member is not
// used again).

#include "members/MemberDetails.h"
#include "members/MemberRecord.h"

#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <QStringList>
#include <QVariantMap>

#include <vector>

#include <memory>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace pennant {

class TMemberForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TMemberForm(QWidget *parent = nullptr);
    ~TMemberForm() override;

    // Loads the member with this id for editing; when there is none (callers
    // pass -9999 to add) starts a new member from GEN_PLAYER_ID with the
    // defaults of NewMember and returns its id.
    int OpenMember(int playerId);

    NewMemberRecord NewMember;
    bool OpenOnUmpireTab = false;
    int MemberID = 0;
    bool Closing = false;
    QStringList CompulsoryFields;
    QStringList HiddenFields;
    QStringList ReadOnlyFields;
    bool HasPhoto = false;
    int ShownPackageID = 0;

    // The buttons and parts, for the callers' tests.
    QPushButton *okButton() const { return ok_; }
    QPushButton *okPlusButton() const { return okPlus_; }
    QPushButton *cancelButton() const { return cancel_; }
    QTabWidget *pages() const { return pages_; }
    QWidget *page(const QString &caption) const;
    // The editor of a PLAYRAW column (or PLAYERDETAILS column), nullptr when none.
    QWidget *editor(const QString &field) const;
    QWidget *notesEditor() const;
    QCheckBox *roleBox(MemberRole role) const;
    db::DataSet &memberQuery() { return FIBMemberQuery; }
    db::DataSet &playerDetailsQuery() { return FIBPlayerDetailsQuery; }
    bool isNewMember() const { return isNew_; }

    // OK (Plus false) and OK+ (Plus true).
    void SaveBtnClick(bool plus);
    void CancelBtnClick();
    // The role boxes' handler (Clicked nullptr: after loading).
    void MemberTypeClick(QCheckBox *clicked = nullptr);
    void DBRadioGroupMAIClick(QChar mai);
    // The quick-edit button of a code list of the "Additional Info." page
    // (0 ethnicity, 1 occupation, 2 hair colour, 3 eye colour, 4 language,
    // 5 document type): the lookup-code window, then the list read again.
    void QuickEditCodes(int list);
    void btnQuickAddPostCodeClick();
    // Send an e-mail to the member's address.
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void FormShow();
    void buildWindow();
    void buildHeader(QWidget *host);
    QWidget *addFieldsPage(const QString &caption, QList<ui::FieldDef> defs, db::DataSet &ds);
    QWidget *addNotYetPage(const QString &caption);
    void LoadPlayerDetails();
    void ApplyNewMemberDefaults();
    void FillNulls();
    void ApplyFieldLists();
    void ApplyOtherRoleNames();
    bool runDuplicateCheck(bool *closed);
    QString submitAll();
    void restoreAfterFailedSave(const QVariantList &memberValues, const QVariantList &detailValues,
                                bool detailsWereNew);
    bool fieldReadOnly(const QString &field) const;
    void updateAge();
    void showRefusal(const std::exception &e);
    bool handleKey(QObject *target, int key);

    db::Transaction tr_;
    db::DataSet FIBMemberQuery;
    db::DataSet FIBPlayerDetailsQuery;
    db::DataSet FIBPlayerClubQuery;
    db::DataSet FIBGradeQuery;
    db::DataSet FIBCountryQuery;
    // Ethnicity, occupation, hair colour, eye colour, language, document type.
    std::vector<std::unique_ptr<db::DataSet>> codeLists_;
    QVariantMap settings_;  // the IDCTRL row
    bool setting(const char *name) const;
    QVariant settingValue(const char *name) const;

    std::vector<std::unique_ptr<ui::FieldBindings>> bindings_;
    QTabWidget *pages_ = nullptr;
    QPushButton *ok_ = nullptr, *okPlus_ = nullptr, *cancel_ = nullptr, *help_ = nullptr;
    QLabel *age_ = nullptr;
    QLabel *notCurrent_ = nullptr;
    QLabel *surnameLabel_ = nullptr, *firstNameLabel_ = nullptr;
    QCheckBox *roleBoxes_[8] = {};
    bool isNew_ = false;
    bool canEdit_ = true;
    bool restoring_ = false;
    bool checkForDuplicates_ = false;
    JuniorRule junior_;
};

// Checks the edit right (the refusal passes to the caller), then shows the
// window modally on the member; only the match-official allocation window
// passes OpenOnUmpireTab true. Returns the modal result.
int ShowMemberForm(int memberId, bool openOnUmpireTab = false);

} // namespace pennant
