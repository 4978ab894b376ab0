#pragma once
// The officials, statistics and cricket result types of the competition
// form: the Officials tab's list with its add, edit and delete, the
// statistics buttons and profile activation of the Ladder/Points tab, and the
// Cricket tab's result types of the scoring template (saved with the form).

#include "competitions/forms/CompsForm.h"

#include <platform/db/DataSet.h>

#include <QObject>

#include <functional>

class QPushButton;
class QTableView;
class QVBoxLayout;

namespace pennant::competitions {

class TCompOfficialsTabs : public QObject
{
    Q_OBJECT
public:
    TCompOfficialsTabs(TCompsForm &form, db::Connection &conn);
    ~TCompOfficialsTabs() override;

    // Follows the form's configuration (cricket list, statistics buttons).
    void Refresh();

    void OpenOfficials();
    void AddOfficialClick();
    void EditOfficialClick();
    void DeleteOfficialClick();
    void EditMemberDetailsClick();
    // Kind -4 .. -8.
    void EditCompStats(int kind);
    void ActivateStatsProfileClick();  // "Activate this stats Profile"
    void OpenCricketResultTypes(int templateId);
    // Posts the cricket rows; false (shown) when that failed.
    bool SaveCricketTemplate();

    // The officials form for (official id, -1: new); true after OK. By default
    // the "Officials Entry Form".
    std::function<bool(int officialId, int memberId, int position)> officialForm;

    db::DataSet Officials;
    db::DataSet CricketTypes;
    db::DataSet ResultTypeNames;
    QTableView *OfficialsGrid = nullptr, *CricketGrid = nullptr;
    QPushButton *btnAddOfficial = nullptr, *btnEditOfficial = nullptr, *btnDeleteOfficial = nullptr;
    QPushButton *btnActivateProfile = nullptr;
    QList<QPushButton *> StatButtons;  // -4, -5, -6, -7, -8

private:
    bool focusOfficial();
    TCompsForm &form_;
    db::Connection &conn_;
};

} // namespace pennant::competitions
