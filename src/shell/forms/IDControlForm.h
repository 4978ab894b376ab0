#pragma once
// "System Configuration": the database-wide settings row IDCTRL, edited in
// place in the data set's own transaction from show to OK or Cancel. Three
// modes: Preferences (every tab but the counters), Next Number Control (only
// the counters) and the statistics product's preferences (only its tab).
// OK saves the row in one transaction and copies the settings the program
// keeps in memory; a save that fails shows the error and the window stays
// open. Cancel drops the edits. The default sport's statements are committed
// as soon as a sport is chosen.

#include "platform/db/DataSet.h"
#include "platform/ui/RecordDialog.h"
#include "shell/forms/ShellOuterWindows.h"

#include <QImage>

#include <array>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QPushButton;
class QTabWidget;

namespace pennant {

namespace ui { class FieldBindings; }

class TIDControlForm : public ui::RecordDialog
{
    Q_OBJECT
public:
    enum class Mode { Preferences, NextNumbers, StatsProduct };
    TIDControlForm(Mode mode, db::Connection &connection, ShellOuterWindows &outerWindows, QWidget *parent = nullptr);
    ~TIDControlForm() override;

    // The main window's steps after a change of default sport (the sport
    // menus); empty: none.
    std::function<void()> onDefaultSportChanged;
    // The preview of a logo: view-only (no result), else editing; true with
    // OutFile naming the changed picture.
    std::function<bool(const QImage &, bool viewOnly, QString *outFile)> previewLogo;
    // The folders the statistics product's files are looked for in (empty:
    // the program's folder and the system's program files folder).
    QString programFolder, programFilesFolder;

    // The help page of a tab.
    static QString HelpPage(int tab);

    Mode mode() const { return mode_; }
    db::DataSet &settingsRow() { return idctrl_; }
    // The editor of an IDCTRL column (any case); nullptr when none.
    QWidget *editor(const QString &column) const;
    // "AutoFix Code Value" for the counter of Column; true when it was set.
    bool AutoFixCodeValue(const QString &column);
    // The default sport chosen (the list closed on it).
    void DefaultSportChosen(int sport);
    // "Update Career Games".
    void UpdateCareerGamesClick();
    // Stores a picture as logo 1 or 2 (committed at once) or clears it.
    bool SetLogo(int which, const QImage &picture);
    // A double click on a logo: a view-only preview while the client
    // configuration supplies logo 1, else the preview for editing, whose
    // result is stored.
    void LogoDoubleClick(int which);
    // "Configure Custom Fields" (members' custom fields).
    void ConfigureCustomFieldsClick();
    // The statistics product's tab: the paths checked (kept in the edited
    // row), the version choice set from the match exporter.
    void CheckStatsProductPaths();
    void ChooseProgramFile();
    void ChooseTeamExporter();
    void ChooseMatchExporter();
    void ChooseExportFolder();
    // The version choice clicked: "Australian" or "International".
    void VersionChosen(const QString &version);
    // Both season choices read-only once membership has been synchronised.
    void CheckSeasonsLocked();
    void helpRequested() override;

    QTabWidget *Pages = nullptr;
    std::array<QCheckBox *, 5> PostCodeBoxes{};
    QCheckBox *ShowHints = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *CareerGamesBtn = nullptr;
    QLabel *Logo1Image = nullptr, *Logo2Image = nullptr, *Logo1Info = nullptr, *Logo2Info = nullptr;
    QLabel *Logo1Caption = nullptr, *Logo2Caption = nullptr;
    QPushButton *HelpBtn = nullptr, *CustomFieldsBtn = nullptr;
    QLineEdit *HoopExeEdit = nullptr;
    QPushButton *ProgramFileBtn = nullptr, *TeamExporterBtn = nullptr, *MatchExporterBtn = nullptr,
                *ExportFolderBtn = nullptr;
    QRadioButton *Australian = nullptr, *International = nullptr;

public slots:
    void OKBtnClick() { save(); }
    void CancelBtnClick() { reject(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    QString validate() override;
    void beforePost() override;
    void store() override;
    void saveFailed() override;
    void afterSave() override;

private:
    void buildTabs();
    void showLogos();
    void chooseLogo(int which);
    void cameraLogo(int which);
    void tabEntered(int index);
    void showVersion();

    Mode mode_;
    db::Connection &conn_;
    ShellOuterWindows &outerWindows_;
    db::DataSet idctrl_, sports_, countries_, levels_, layouts_, seasons_;
    std::vector<std::unique_ptr<ui::FieldBindings>> bindings_;
    QVariant shownDefaultSport_, shownCareerLevel_;
};

} // namespace pennant
