#pragma once
// The venue list ("Venue Administration"), the exception dates ("Exception
// Dates") and the round descriptors ("Round Descriptor Administration").

#include "competitions/SetupLists.h"
#include "competitions/forms/SetupListForm.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QRadioButton;

namespace pennant::competitions {

class TEditGroundForm : public TSetupListForm
{
    Q_OBJECT
public:
    explicit TEditGroundForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditGroundForm() override;

    void RefreshVenueList();
    void AddClick();
    void EditClick();
    void DeleteClick();
    void ExportClick();

    db::DataSet &subVenues() { return subVenues_; }
    QTableView *subVenueGrid = nullptr;

protected:
    void openList() override;

private:
    void showSubVenues();
    db::DataSet subVenues_;
};

class TEditExDateForm : public TSetupListForm
{
    Q_OBJECT
public:
    explicit TEditExDateForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditExDateForm() override;

    void RefreshExceptionDates();
    void AddClick();
    void EditClick();
    void DeleteClick();

    QRadioButton *rbShowAll = nullptr, *rbFromDate = nullptr;
    QDateEdit *deFrom = nullptr;
    // Called when the window closes (the main window's flag).
    std::function<void()> onClosed;

protected:
    void openList() override;
    void closeEvent(QCloseEvent *event) override;
};

class TEditRoundDescForm : public TSetupListForm
{
    Q_OBJECT
public:
    explicit TEditRoundDescForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditRoundDescForm() override;

    void RefreshRoundDescList();
    void AddClick();
    void EditClick();
    void DeleteClick();
    int filterCompId() const;

    QComboBox *cbCompetition = nullptr;

protected:
    void openList() override;

private:
    db::DataSet comps_;
};

// The round descriptor form of the match results (competition, round,
// group); empty until it is installed.
using RoundDescriptorEditor = std::function<void(const TRoundDescKey &key)>;
RoundDescriptorEditor SetRoundDescriptorEditor(RoundDescriptorEditor editor);

} // namespace pennant::competitions
