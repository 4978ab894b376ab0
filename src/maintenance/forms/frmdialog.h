#pragma once
// The location dialog ("Edit Location"): shows the details the Data Manager
// proposes, checks them on OK (LocationDetails.h) and tests the connection.

#include "maintenance/DataManager.h"
#include "maintenance/LocationDetails.h"

#include "platform/ui/Form.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace pennant {

class Tfrmdialog : public ui::Form {
    Q_OBJECT
public:
    explicit Tfrmdialog(QWidget *parent = nullptr);

    // Shows Details in the boxes (DialogMode is Details.mode).
    void setDetails(const LocationDetails &details);
    // The boxes as they stand.
    LocationDetails details() const;

    // For the connection test and the browse buttons.
    std::function<DatabaseCredentials()> credentials;
    const PennantRec *currentLocation = nullptr; // the location being edited (mode 0)
    QString programFolder;
    QString programFile;
    QString applicationTitle;

    int DialogMode = 0;
    QString ResultLocationType; // "SIN" after OK
    QString ResultExeFile;
    QString chosenWorkStationPath; // set by the workstation-path browse button

    QLineEdit *editdescription = nullptr;
    QLineEdit *editlocation = nullptr;
    QLineEdit *EditWSPath = nullptr;
    QLineEdit *EditExeName = nullptr;
    QLineEdit *editusername = nullptr;
    QLineEdit *editpassword = nullptr;
    QComboBox *ComboType = nullptr;
    QLineEdit *EditServer = nullptr;
    QComboBox *ComboProtocol = nullptr;
    QCheckBox *CheckBoxPublishLocation = nullptr;
    QCheckBox *CheckBoxTestData = nullptr;
    QPushButton *btnTestConn = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *btnHelp = nullptr;

public slots:
    void OKButtonClick();
    void ComboTypeClick();
    void btnTestConnClick();
    void BrowseNetworkExeClick();
    void EditWSPathPropertiesButtonClick();

private:
    void fitHeight();
    QLabel *LabelServer = nullptr;
    QLabel *LabelProtocol = nullptr;
    QLabel *LabelWSPath = nullptr;
    QLabel *LabelNetDir = nullptr;
    QToolButton *browseExe = nullptr;
    QToolButton *browseWSPath = nullptr;
    bool publishVisible_ = false;
    bool testDataVisible_ = false;
};

// Shows the dialog modally with Proposal; the Data Manager's location dialog.
DataManager::LocationDialogOutcome RunLocationDialog(const LocationDetails &proposal, const DataManager &manager,
                                                     QWidget *parent);

} // namespace pennant
