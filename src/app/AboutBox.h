#pragma once
// The About box and the system information window, opened from the Help menu.
// Both are modal and freed when they close.

#include "platform/ui/Form.h"

#include <QDateTime>
#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QSlider;

namespace pennant {

// The maker's web site, opened by the About box's link.
extern const QString AboutWebAddress;

// "Version : <version>", with " (Beta Version)" in a beta run.
QString AboutVersionLine(const QString &version, bool beta);
// "User <id> logged in at <time>", or "User : No user Logged in".
QString AboutUserLine(const QString &userId, const QDateTime &loginTime);
// "<sport> Edition" for the default sport's display name.
QString AboutProductLine(const QString &sportDisplayName);

class TAboutBox : public ui::Form {
    Q_OBJECT
public:
    TAboutBox(const QString &sportDisplayName, const QDateTime &loginTime, bool beta, QWidget *parent = nullptr);
};

// The account the program runs as (from the system's user database, else
// the environment).
QString CurrentUserName();

// Facts about this workstation (what the platform knows of them), read-only.
// The Keyboard page shows the lock-key lamps (lime when lit) and the repeat
// of a held key, which its sliders change at once; the Printers page lists
// the printers the print system offers. Where the desktop does not tell (no
// X display) the lamps stay unlit and the sliders disabled.
// A screen saver delay as the Settings page shows it: "5 min", "1 min 30 s", "45 s".
QString ScreenSaverDelayText(int seconds);

// The Printers page's one line on a machine without printers.
inline const QString NoPrintersText = QStringLiteral("No printers are installed on this computer.");

class TSystemInfoForm : public ui::Form {
    Q_OBJECT
public:
    explicit TSystemInfoForm(QWidget *parent = nullptr);

    QLabel *NumLockLamp = nullptr, *CapsLockLamp = nullptr, *ScrollLockLamp = nullptr;
    QSlider *KeyboardDelay = nullptr;  // milliseconds before a held key repeats
    QSlider *KeyboardSpeed = nullptr;  // characters per second while it repeats
    QListWidget *PrinterList = nullptr;
    // The X server's warning bell (on when its volume is above 0) and screen
    // saver (on when it has a delay), written back when changed; the delay
    // beside them (ScreenSaverDelayText). Disabled without an X display.
    // Ticking a box again gives back the volume or the delay last seen above
    // 0 on this workstation (the machine settings "Warning Beep Volume" and
    // "Screen Saver Delay" keep them between windows and runs).
    QCheckBox *WarningBeep = nullptr;
    QCheckBox *ScreenSaverEnabled = nullptr;
    QLabel *ScreenSaverDelay = nullptr;
    // The boxes and the delay read again from the X server (at every change of tab).
    void RefreshSettings();
    // The lamps drawn again as the keyboard has them (every quarter second while shown).
    void RefreshLamps();
    // The memory page's bars and amounts read again (with the lamps).
    void RefreshMemory();
    // Where the memory figures are read.
    QString MeminfoPath = QStringLiteral("/proc/meminfo");
    // The facts shown, as caption and value.
    static QList<QPair<QString, QString>> Facts();
    // Free and total physical, page-file and virtual memory, each
    // "<free>/ <total> kBytes" (empty when the system does not say).
    static QList<QPair<QString, QString>> MemoryFacts(const QString &meminfoPath = QStringLiteral("/proc/meminfo"));
    // The same figures as numbers (the Memory page's bars).
    struct MemoryFigure {
        QString caption;
        qint64 freeKB = -1, totalKB = -1; // -1: the system does not say
        QString text() const;              // "<free>/ <total> kBytes", empty when not known
    };
    static QList<MemoryFigure> MemoryFigures(const QString &meminfoPath = QStringLiteral("/proc/meminfo"));

private:
    QWidget *keyboardPage(QWidget *parent);
    QWidget *settingsPage(QWidget *parent);
    void WarningBeepClick(bool on);
    void ScreenSaverEnabledClick(bool on);
    // The bell's volume and the screen saver's delay to give back when the box
    // is ticked again (ServerDefault: the server's own, until one above 0 is known).
    int bellVolume_ = -1;
    int screenSaverSeconds_ = -1;
    QList<QPair<QProgressBar *, QLabel *>> memoryRows_;  // the bar and the amounts of each figure
};

} // namespace pennant
