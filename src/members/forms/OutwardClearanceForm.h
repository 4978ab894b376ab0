#pragma once
// "Outward Clearance Administration": a member of one of our clubs leaving
// for another association (clearance kind 2). See ClearanceForm.h.

#include "members/forms/ClearanceForm.h"

class QLineEdit;

namespace pennant::members {

class TOutwardClearanceForm : public TClearanceForm
{
    Q_OBJECT
public:
    explicit TOutwardClearanceForm(db::Connection &conn, QWidget *parent = nullptr);

    // "Search:": moves the member list to the first surname beginning with
    // the text; Enter takes that member.
    QLineEdit *SearchBox = nullptr;

protected:
    void buildChooserExtras(QVBoxLayout *layout) override;
    QList<ui::FieldDef> otherSideFields() override;
    QString otherClubName() const override;
    QString otherLeagueName() const override;
    QString personalHelpPage() const override { return QStringLiteral("membership\\outward-clearances.htm"); }
    void prepared() override;
    void otherLeagueChanged() override;

private:
    db::DataSet toFromLeagues_, toFromClubs_;
};

} // namespace pennant::members
