#pragma once
// "Career Stats for <member>": one base career row (status 'B') typed in by
// hand for play outside the system's competitions. The dialog is bound to
// the caller's data set, already inserting or editing the row; the row's 21
// general columns come first (CareerID, PlayerID, TeamID, CompID, SportID,
// Status, LevelNo, CodeID, Stat_Level, ClubName, TeamName, CompName,
// GradeName, SeasonName, GamesPlayed, TeamGames, FinalsGamesPlayed,
// LastPlayedDate, LastUpdateDate, LeagueName, Club_ID), then one column per
// career statistic of the sport. OK posts the row into the caller's
// transaction (the caller decides when it is committed); a refusal or a
// failed post keeps the dialog open with the message. Cancel, Escape and the
// close box drop what was typed only after the form's typed-work question.

#include <platform/db/DataSet.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <QStringList>

#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pennant {

class TEditCareerStats : public ui::Form
{
    Q_OBJECT
public:
    explicit TEditCareerStats(QWidget *parent = nullptr);
    ~TEditCareerStats() override;

    // The number of general columns before the statistics.
    static constexpr int GeneralColumns = 21;
    static constexpr int MaxStatistics = 35;

    // Binds the dialog to Career; StatCaptions are the statistics' names in
    // column order (a missing one shows the column's name).
    void OpenCareerStats(db::DataSet &career, const QString &memberName, const QStringList &statCaptions = {});

    // The statistics shown, and the editor of a field.
    int shownStatistics() const { return shown_; }
    QWidget *editor(const QString &field) const;
    QGroupBox *statisticsGroup() const { return statsGroup_; }
    QPushButton *okButton() const { return ok_; }
    QPushButton *cancelButton() const { return cancel_; }
    // The ellipsis button of a name field (SEASONNAME, GRADENAME, COMPNAME, TEAMNAME, LEAGUENAME).
    QPushButton *pickButton(const QString &field) const;

    void OKBtnClick();
    void CancelBtnClick();

protected:
    void reject() override;

private:
    void pickName(const QString &field);

    db::DataSet *career_ = nullptr;
    std::unique_ptr<db::DataSet> sports_, levels_, clubs_;
    std::vector<std::unique_ptr<ui::FieldBindings>> bindings_;
    QGroupBox *generalGroup_ = nullptr, *statsGroup_ = nullptr;
    QPushButton *ok_ = nullptr, *cancel_ = nullptr;
    int shown_ = 0;
};

} // namespace pennant
