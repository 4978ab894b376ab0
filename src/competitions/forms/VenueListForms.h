#pragma once
// The venue list ("Venue Administration"), the exception dates ("Exception
// Dates") and the round descriptors ("Round Descriptor Administration").

#include "competitions/SetupLists.h"

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/ui/ListEditForm.h>

#include <functional>

class QComboBox;
class QDateEdit;
class QRadioButton;
class QTableView;

namespace pennant::competitions {

class TEditGroundForm : public ui::ListEditForm
{
    Q_OBJECT
public:
    explicit TEditGroundForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditGroundForm() override;

    void RefreshVenueList();
    void AddClick() { addRecord(); }
    void EditClick() { editRecord(); }
    void DeleteClick() { deleteRecord(); }
    void ExportClick();

    db::DataSet &subVenues() { return subVenues_; }
    QTableView *subVenueGrid = nullptr;

private:
    QVariant openVenue(bool adding);
    bool askDelete();
    // Shows the sub-venues of the current venue (read again when Force or when the venue changed).
    void showSubVenues(bool force = false);
    db::Connection &conn_;
    db::DataSet list_;
    db::DataSet subVenues_;
    int shownParent_ = -1;
};

class TEditExDateForm : public ui::ListEditForm
{
    Q_OBJECT
public:
    explicit TEditExDateForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditExDateForm() override;

    void RefreshExceptionDates();
    void AddClick() { addRecord(); }
    void EditClick() { editRecord(); }
    void DeleteClick() { deleteRecord(); }

    QRadioButton *rbShowAll = nullptr, *rbFromDate = nullptr;
    QDateEdit *deFrom = nullptr;
    // Called when the window closes (the main window's flag).
    std::function<void()> onClosed;

protected:
    void done(int result) override;

private:
    QVariant openExDate(bool adding);
    void setFilter();
    db::Connection &conn_;
    db::DataSet list_;
};

class TEditRoundDescForm : public ui::ListEditForm
{
    Q_OBJECT
public:
    explicit TEditRoundDescForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditRoundDescForm() override;

    void RefreshRoundDescList();
    void AddClick() { addRecord(); }
    void EditClick() { editRecord(); }
    void DeleteClick() { deleteRecord(); }
    int filterCompId() const;

    QComboBox *cbCompetition = nullptr;

private:
    QVariant openRoundDesc(bool adding);
    TRoundDescKey currentKey() const;
    db::Connection &conn_;
    db::DataSet list_;
    db::DataSet comps_;
};

// The venue administration (the window of the command
// VenueAdministrationClick), modal over Parent. The menu's handler opens it;
// a window opening it itself runs it as its command (OpenAsMainCommand,
// core/MainCommand.h).
void OpenVenueAdministration(db::Connection &conn, QWidget *parent = nullptr);

} // namespace pennant::competitions
