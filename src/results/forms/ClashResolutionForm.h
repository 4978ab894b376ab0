#pragma once
// "Clash Resolution Form": the pairs of matches that overlap at a venue
// (ClashResolution.h), the two matches of the chosen pair side by side, and
// the date, start and venue of either, checked against every other match at
// each change: "Resolve Clash" opens only for a free slot and saves the moved
// match (edit right first). Beside them the venue's matches of a day.
//
// The window asks where the scan starts when it is shown (today, a date, or
// every date); a cancelled question closes it at once.
#include <platform/db/DataSet.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <QDate>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;
class QTableWidget;
class QTimer;

namespace pennant::ui {
class DataSetModel;
}

namespace pennant::results {

class TClashResolutionForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TClashResolutionForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TClashResolutionForm() override;

    // The start date dialog (replaceable): the date chosen from a preset
    // dd/mm/yyyy text; an invalid date when none.
    std::function<QDate(const QString &preset)> PickStartDate;

    // The steps of the window, reachable for tests.
    void FormShow();
    void btnRefreshClick();
    void ClashesListClick(int row);
    void GridMatchesClickCell(int column);
    void ResolveClashClick(); // "Resolve Clash"
    void UpdateTimesClick();  // "Update Times"
    void ChooseVenue(int index); // ComboGrounds

    QDate startDate() const { return startDate_; }
    bool closing() const { return closing_; }
    QListWidget *clashesList() const { return ClashesList; }
    const QStringList &clashIds() const { return ClashesIDList; }
    QLabel *clashCountLabel() const { return labelclashes; }
    QGroupBox *detailsBox() const { return details_; }
    QPushButton *resolveButton() const { return UpdateButton; }
    QString gameHeader(int column) const;
    QString gameText(int column) const;
    QComboBox *venueCombo() const { return ComboGrounds; }
    const QList<int> &venueIds() const { return ComboGroundIDs; }
    QDateEdit *dayPicker() const { return DayPicker; }
    QTableView *timesGrid() const { return cxMatchesGrid; }
    bool timesColumnHidden(const QString &field) const;
    ui::FieldBindings &fields() { return *fields_; }
    db::DataSet &matches() { return FIBMatchQuery; }
    db::DataSet &venueTimes() { return cxMatchesQuery; }

    db::DataSet FIBGroundsQuery;
    db::DataSet FIBMatchQuery;
    db::DataSet cxMatchesQuery;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scanAndList();
    void fillGrid();
    void clearGrid();
    void matchScrolled();
    void fieldChanged(int field);
    void checkSlot();
    void showVenueTimes();
    void selectVenue(int groundId);
    void layoutGrid();

    db::Connection &conn_;
    bool special_ = true;
    QDate startDate_;
    bool closing_ = false;
    bool shown_ = false;
    bool settingEnd_ = false;

    QListWidget *ClashesList = nullptr;
    QStringList ClashesIDList;
    QLabel *labelclashes = nullptr;
    QGroupBox *details_ = nullptr;
    std::unique_ptr<ui::FieldBindings> fields_;
    QPushButton *UpdateButton = nullptr;
    QTableWidget *GridMatches = nullptr;
    QStringList gameHeaders_, gameTexts_;
    QComboBox *ComboGrounds = nullptr;
    QList<int> ComboGroundIDs;
    QDateEdit *DayPicker = nullptr;
    QTableView *cxMatchesGrid = nullptr;
    ui::DataSetModel *timesModel_ = nullptr;
    QTimer *CloseTimer = nullptr;
    db::DataSetSubscription matchWatch_;
};

} // namespace pennant::results
