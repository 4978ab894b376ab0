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
#include "platform/ui/Form.h"

#include <QImage>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace pennant {

namespace ui { class FieldBindings; }

class TIDControlForm : public ui::Form
{
    Q_OBJECT
public:
    enum class Mode { Preferences, NextNumbers, StatsProduct };
    TIDControlForm(Mode mode, db::Connection &connection, QWidget *parent = nullptr);
    ~TIDControlForm() override;

    // The main window's steps after a change of default sport (the sport
    // menus); empty: none.
    std::function<void()> onDefaultSportChanged;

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

    QTabWidget *Pages = nullptr;
    std::array<QCheckBox *, 5> PostCodeBoxes{};
    QCheckBox *ShowHints = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *CareerGamesBtn = nullptr;
    QLabel *Logo1Image = nullptr, *Logo2Image = nullptr, *Logo1Info = nullptr, *Logo2Info = nullptr;

public slots:
    void OKBtnClick();
    void CancelBtnClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTabs();
    void showLogos();
    void chooseLogo(int which);

    Mode mode_;
    db::Connection &conn_;
    db::DataSet idctrl_, sports_, countries_, levels_, layouts_, seasons_;
    std::vector<std::unique_ptr<ui::FieldBindings>> bindings_;
    QVariant shownDefaultSport_, shownCareerLevel_;
    bool finished_ = false;
};

} // namespace pennant
