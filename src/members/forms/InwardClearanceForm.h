#pragma once
// "Inward Clearance Administration": a member coming from another
// association into one of our clubs (clearance kind 1): an existing member
// picked from the list, or a person new to the database typed in. See
// ClearanceForm.h.

#include "members/forms/ClearanceForm.h"

class QCheckBox;
class QComboBox;
class QTimer;

namespace pennant::members {

class TInwardClearanceForm : public TClearanceForm
{
    Q_OBJECT
public:
    explicit TInwardClearanceForm(db::Connection &conn, QWidget *parent = nullptr);

    QCheckBox *CheckShowRecIn = nullptr;
    // "Clubs from all leagues": the league whose clubs "Destination Club"
    // offers (0: all leagues).
    QComboBox *LeagueFilter = nullptr;
    db::DataSet &clubList() { return clubs_; }
    void LoadClubList();
    // A second after the last key typed into "Surname" of a new clearance,
    // the member list goes to the first member whose surname begins with the
    // text (case ignored).
    QTimer *SurnameTimer = nullptr;

public slots:
    void SurnameTimerTick();

protected:
    void buildChooserExtras(QVBoxLayout *layout) override;
    QList<ui::FieldDef> otherSideFields() override;
    void otherSideBuilt(ui::FieldBindings *fields) override;
    QString otherClubName() const override;
    QString otherLeagueName() const override;
    QString personalHelpPage() const override { return QStringLiteral("membership\\inward-clearances.htm"); }
    void prepared() override;
    void memberActivated() override;
    void otherLeagueChanged() override;

private:
    db::DataSet clubs_, toFromLeagues_, toFromClubs_, leagues_;
    QString lastSurname_;  // the surname last looked for
    bool surnameWatched_ = false;
};

} // namespace pennant::members
