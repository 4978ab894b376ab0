#pragma once
// The drawing and dating commands of the competition form: generate and undo
// on the Teams and Knockout tabs, and the round-date and exception-date lists
// of the Fixture Details tab. The form creates one of these when it builds
// its tabs and asks it to follow each reconfiguration (Refresh).

#include "competitions/CompDates.h"
#include "competitions/FixtureGeneration.h"
#include "competitions/forms/CompsForm.h"

#include <platform/db/DataSet.h>

#include <QObject>

#include <functional>

class QComboBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace pennant::competitions {

class TCompDrawTabs : public QObject
{
    Q_OBJECT
public:
    TCompDrawTabs(TCompsForm &form, db::Connection &conn);
    ~TCompDrawTabs() override;

    // Follows the form's configuration: button states, date type, group list,
    // template lists.
    void Refresh();
    // Reloads the fixture template lists; CompNo above 0 overrides the
    // competition's own number (a number just typed into the teams field).
    void OpenTemplateLists(int compNo = 0);

    // Generate and undo.
    void SpeedButtonFixtureClick();
    void KnockoutGenerateClick();
    void SpeedButtonUndoFixtureClick();
    // "Add/Edit Scoring Template": the designer on the competition's template;
    // after OK the competition takes the designer's template.
    void EditScoringTemplateClick();

    // Dates.
    void ChooseDateType(bool roundDates);
    // The round dates of group GroupNo (-1 the season, 0 the initial pools,
    // 100 the intermediate pools, 1001 the finals).
    void ChooseDateGroup(int groupNo);
    void OpenRoundDates();
    void OpenExceptionDates();
    void AddRoundDateClick();
    void EditRoundDateClick();
    void DeleteRoundDateClick();
    void AutoFillClick();
    void CreateFromFixtureClick();
    void AddExceptionDateClick();
    void EditExceptionDateClick();
    void DeleteExceptionDateClick();

    // The date dialogs ("Competition Date Selection", "Select Exception Date").
    RoundDateDialog roundDateDialog;
    std::function<QDate(const QDate &)> pickExceptionDate;

    db::DataSet RoundDates;
    db::DataSet ExceptionDates;
    QPushButton *GenerateButton = nullptr, *UndoButton = nullptr;
    QPushButton *KnockoutGenerateButton = nullptr, *KnockoutUndoButton = nullptr;
    QPushButton *ScoringTemplateButton = nullptr;
    QGroupBox *RoundDatesBox = nullptr, *ExceptionDatesBox = nullptr;
    QComboBox *DateGroup = nullptr;
    QTableView *RoundDatesGrid = nullptr, *ExceptionDatesGrid = nullptr;
    QPushButton *AddRoundDateButton = nullptr, *DeleteRoundDateButton = nullptr, *AddExceptionDateButton = nullptr;
    QMenu *RoundDatesMenu = nullptr, *ExceptionDatesMenu = nullptr;

private:
    void buildButtons();
    void buildDates();
    void showRoundDateColumns();
    void updateMenus();
    bool cricket() const;
    bool drawn() const;
    QDate startDate() const;
    int compInt(const QString &field) const;

    TCompsForm &form_;
    db::Connection &conn_;
};

} // namespace pennant::competitions
