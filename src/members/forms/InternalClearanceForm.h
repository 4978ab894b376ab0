#pragma once
// "Internal Clearance Administration": a member moving from one club of the
// association to another (clearance kind 0). See ClearanceForm.h.

#include "members/forms/ClearanceForm.h"

class QComboBox;

namespace pennant::members {

class TInternalClearanceForm : public TClearanceForm
{
    Q_OBJECT
public:
    explicit TInternalClearanceForm(db::Connection &conn, QWidget *parent = nullptr);

    // "Viewing clubs from:": the association whose clubs are offered (0: all).
    QComboBox *LeagueFilter = nullptr;
    QPushButton *btnSelect = nullptr;
    db::DataSet &clubList() { return clubs_; }
    void LoadClubList();

protected:
    void buildChooserExtras(QVBoxLayout *layout) override;
    QList<ui::FieldDef> otherSideFields() override;
    void otherSideBuilt(ui::FieldBindings *fields) override;
    QString personalHelpPage() const override { return QStringLiteral("membership\\internal-clearances.htm"); }
    void prepared() override;

private:
    db::DataSet clubs_, leagues_;
};

} // namespace pennant::members
