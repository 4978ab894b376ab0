#pragma once
// "Edit Match Dates": the number of days and the dates of the days of a
// multi-day round (a COMPDATES row, stored by the dialog) or of one match
// being edited in the round editor (its match row, stored by the editor).
#include "fixtures/RoundDates.h"

#include <platform/db/DataSet.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <QDate>

#include <memory>

class QLabel;
class QPushButton;
class QSpinBox;

namespace pennant::results {

class TCricketDatesForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TCricketDatesForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TCricketDatesForm() override;

    // Round mode: the competition's round row (appended with these values
    // when there is none; put into edit when there is).
    void OpenForRound(int compId, int roundNo, int groupNo, int days, const QDate &roundDate, int lowestRound,
                      int highestRound);
    // Match mode: the current row of the round editor's match data set (which
    // must be open); the round number cannot be changed.
    void OpenForMatch(db::DataSet &matchRow);

    // OK and Cancel. OK in round mode stores the row under the chosen round
    // number; a failing store is shown and the dialog stays open.
    bool OKButtonClick();
    void CancelButtonClick();
    // Shows the date edits of the first N days (N the chosen number of days).
    void ShowDays();

    int Mode() const { return mode_; }
    db::DataSet &dates() { return dates_; }
    QSpinBox *roundNumber() const { return round_; }
    QWidget *dayEditor(int day) const;
    QLabel *dayLabel(int day) const;
    QLabel *matchDescription() const { return description_; }

private:
    void bind(db::DataSet &data, const QString &daysField, const QStringList &dateFields);

    db::Connection &conn_;
    db::DataSet dates_;
    db::DataSet *bound_ = nullptr;
    int mode_ = 0;
    std::unique_ptr<ui::FieldBindings> fields_;
    db::DataSetSubscription sub_;
    QStringList dateFields_;
    QString daysField_;
    QWidget *fieldsHost_ = nullptr;
    QSpinBox *round_ = nullptr;
    QLabel *description_ = nullptr;
    QPushButton *ok_ = nullptr, *cancel_ = nullptr, *help_ = nullptr;
};

// The dialog as the round-date routines of the fixtures open it (the
// program's fixtures::FixtureOuterWindows::editRoundDates).
std::unique_ptr<fixtures::TRoundDatesDialog> MakeRoundDatesDialog();

} // namespace pennant::results
