#pragma once
// "Career Statistics Administration" (which player season statistics of a
// sport are career statistics) and "Player Career Statistics" (the career rows
// of every member of the current sport).
#include "platform/ui/FetchingQueryModel.h"
#include "platform/ui/Form.h"

#include <platform/db/DataSet.h>
#include <platform/db/Query.h>

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <memory>

class QActionGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QTableView;

namespace pennant {

namespace db { class Connection; }
class TStatsModule;
class WaitProgress;

using ui::TFetchingQueryModel;

class TCareerStatsSetupForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TCareerStatsSetupForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TCareerStatsSetupForm() override;

    void ChooseSport(int sportId);
    void AddClick();
    void RemoveClick();
    void CloseClick();
    bool Changed = false;

    QTableView *activeGrid() const { return ActiveGrid; }
    QTableView *inactiveGrid() const { return InactiveGrid; }
    QString activeCountText() const;
    QString inactiveCountText() const;

    db::DataSet FIBSports;
    db::DataSet FIBActive;
    db::DataSet FIBInactive;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void reload();
    void setFlag(QTableView *grid, db::DataSet &ds, bool on);

    db::Connection &conn_;
    int SportID = 0;
    bool closing_ = false;
    QComboBox *SportBox = nullptr;
    QTableView *ActiveGrid = nullptr;
    QTableView *InactiveGrid = nullptr;
    QLabel *ActiveLabel = nullptr;
    QLabel *InactiveLabel = nullptr;
};

class TViewCareerStats : public ui::Form
{
    Q_OBJECT
public:
    TViewCareerStats(db::Connection &conn, TStatsModule &stats, QWidget *parent = nullptr);
    ~TViewCareerStats() override;

    int SportID = 0;
    void SetUpSQL();
    void UpdateGrid();
    // "Record Active Members" "1", "Record Inactive Members" "0", "All Members" "0,1".
    void ChooseMembers(const QString &filter);
    // "Aggregate" "A", "Competition" "C", "Base" "B".
    void ChooseKind(const QString &kind);
    void ConfigureCareerStats();
    // The aggregate rebuild; its wait window unless Progress is given.
    void RebuildCareerStats(WaitProgress *progress = nullptr);
    // "View/Edit Player Details" of the current row's member.
    void ViewPlayerDetails();
    int selectedMember() const;
    void ExportCareer(int format);

    QTableView *grid() const { return Grid; }
    TFetchingQueryModel *model() const { return Model; }
    QCheckBox *allLevelsBox() const { return AllLevels; }
    QComboBox *levelBox() const { return LevelBox; }
    QString countText() const;
    QString memberFilter() const { return MemberFilter; }
    QString kind() const { return Kind; }
    QString select() const { return BaseSelect; }

    db::DataSet FIBLevels;
    db::DataSet FIBCareer; // carries the update texts the select comes with

    // Tests: called with the set-up window shown instead of running it modally.
    std::function<void(TCareerStatsSetupForm &)> onSetupShown;

protected:
    void showEvent(QShowEvent *event) override;

private:
    db::Connection &conn_;
    TStatsModule &stats_;
    QString MemberFilter = QStringLiteral("1");
    QString Kind = QStringLiteral("A");
    QString BaseSelect;
    QStringList Captions, Formats;
    bool opened_ = false;
    bool loading_ = false;
    QTableView *Grid = nullptr;
    TFetchingQueryModel *Model = nullptr;
    QComboBox *LevelBox = nullptr;
    QCheckBox *AllLevels = nullptr;
    QLabel *CountLabel = nullptr;
};

// The career statistics set-up (the window of the command
// CareerStatsConfig1Click), modal over Parent; true when it changed the
// career statistics (Changed). Shown, when given (tests), is called with the
// window shown instead of running it modally. The menu's handler opens it; a
// window opening it itself runs it as its command (OpenAsMainCommand,
// core/MainCommand.h).
bool OpenCareerStatsSetup(db::Connection &conn, QWidget *parent = nullptr,
                          const std::function<void(TCareerStatsSetupForm &)> &shown = {});

} // namespace pennant
