/*
 * Builds two dialogs: a small box with the version, the user, the edition and a web link, and a
 * tabbed window of facts about the workstation. The second gets its texts and memory figures from
 * static functions, and its constructor creates the bars, lamps, sliders and boxes before it calls
 * the refresh methods that fill them. From then on a timer redraws the lamps and the memory bars,
 * and a change of tab reads the bell and the screen saver again. Moved sliders and clicked boxes
 * go to the system at once, and the boxes are then set from what the system reports back.
 */
#include "app/AboutBox.h"

#include "core/ErrorBox.h"
#include "core/UserRights.h"
#include "core/ShellHelpers.h"
#include "core/TextDecoding.h"

#include <platform/dialogs/Hooks.h>
#include <platform/settings/SettingsStore.h>
#include <platform/sys/KeyboardState.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QListWidget>
#include <QProcessEnvironment>
#include <QTabWidget>
#include <QHostInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QTableWidget>
#include <QTimeZone>
#include <QHeaderView>
#include <QVBoxLayout>
#include <QProgressBar>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPalette>
#include <QPrinterInfo>
#include <QSlider>
#include <QThread>
#include <QTimer>

#include <algorithm>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace pennant {

// The extern declaration in the header gives this constant external linkage; a plain const at
// namespace level would be visible in this source only.
const QString AboutWebAddress = QStringLiteral("https://www.kestrelby.com/");

// An empty version still gives a full line: with beta set it reads "Version : Unknown (Beta
// Version)".
QString AboutVersionLine(const QString &version, bool beta)
{
    QString line = QStringLiteral("Version : ") + (version.isEmpty() ? QStringLiteral("Unknown") : version);
    if (beta)
        line += QStringLiteral(" (Beta Version)");
    return line;
}

// Only the time of day is shown, so a login from the day before looks like one from today.
QString AboutUserLine(const QString &userId, const QDateTime &loginTime)
{
    // An empty id stands for nobody logged in, and the login time is then not looked at.
    if (userId.isEmpty())
        return QStringLiteral("User : No user Logged in");
    return QStringLiteral("User %1 logged in at %2").arg(userId, loginTime.time().toString(QStringLiteral("hh:mm:ss")));
}

QString AboutProductLine(const QString &sportDisplayName) { return sportDisplayName + QStringLiteral(" Edition"); }

TAboutBox::TAboutBox(const QString &sportDisplayName, const QDateTime &loginTime, bool beta, QWidget *parent)
    : Form(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    // It opens where its owner is: no position is kept.
    setRemembersPosition(false);
    setWindowTitle(QStringLiteral("About ") + QApplication::applicationDisplayName());
    auto *layout = new QVBoxLayout(this);
    auto *image = new QLabel(QApplication::applicationDisplayName(), this);
    image->setObjectName(QStringLiteral("ProgramName"));
    image->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold; color: #1d4f91;"));
    layout->addWidget(image);
    // Each call appends to the layout, so the order of the calls below is the order of the lines
    // in the box. The label is returned for callers that must set it up further, as the link does.
    const auto label = [&](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromUtf8(name));
        layout->addWidget(l);
        return l;
    };
    label("ProductName", AboutProductLine(sportDisplayName));
    label("Version", AboutVersionLine(QApplication::applicationVersion(), beta));
    label("UserLine", AboutUserLine(UserRights().UserID, loginTime));
    label("Copyright", QStringLiteral("Copyright Kestrelby"));
    // The maker's web site.
    QLabel *link = label("WebLink", QStringLiteral("<a href=\"%1\">%1</a>").arg(AboutWebAddress));
    link->setTextFormat(Qt::RichText);
    // A QLabel does not open links itself unless told to; it emits linkActivated with the href,
    // which is handed on here.
    connect(link, &QLabel::linkActivated, this,
            [](const QString &address) { (void)RunCommand([&] { ShellOpenFile(address); }); });
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok);
}

// The name is copied into a QString at once, because getpwuid returns a pointer to storage that a
// later call may overwrite. An account without an entry or with an empty name falls through to the
// environment.
QString CurrentUserName()
{
#ifndef _WIN32
    // The account this program runs as, whatever the environment says.
    if (const passwd *pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
#endif
    // The first variable that is set and not empty wins, so USER goes before LOGNAME and USERNAME.
    for (const char *name : {"USER", "LOGNAME", "USERNAME"})
        if (const QString v = qEnvironmentVariable(name); !v.isEmpty())
            return v;
    return QString();
}

// The order of the list is the order of the rows on the System page.
QList<QPair<QString, QString>> TSystemInfoForm::Facts()
{
    QList<QPair<QString, QString>> f;
    // The offset comes in seconds for the present moment, daylight saving included, and is divided
    // down to minutes: 7200 becomes "120 min", and zones west of UTC give a negative number.
    f << qMakePair(QStringLiteral("Computer name"), QHostInfo::localHostName())
      << qMakePair(QStringLiteral("Current user"), CurrentUserName())
      << qMakePair(QStringLiteral("Platform"), QSysInfo::prettyProductName())
      << qMakePair(QStringLiteral("Kernel"), QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion())
      << qMakePair(QStringLiteral("Processor"), QSysInfo::currentCpuArchitecture())
      << qMakePair(QStringLiteral("Number of processors"), QString::number(QThread::idealThreadCount()))
      << qMakePair(QStringLiteral("Default language"), QLocale::system().name())
      << qMakePair(QStringLiteral("Temporary folder"), QDir::tempPath())
      << qMakePair(QStringLiteral("Time zone"), QString::fromUtf8(QTimeZone::systemTimeZoneId()))
      << qMakePair(QStringLiteral("Difference to UTC"),
                   QString::number(QTimeZone::systemTimeZone().offsetFromUtc(QDateTime::currentDateTime()) / 60) +
                       QStringLiteral(" min"));
    // Facts of the other desktop with no counterpart here: shown, and empty.
    for (const char *none : {"Plus!", "Registered company", "Registered owner", "Windows folder", "System folder"})
        f << qMakePair(QString::fromLatin1(none), QString());
    // Without a screen the pointer is null and these three rows are left out. QScreen gives its
    // size in device-independent pixels, so a panel 3840 wide at a scale of 2 is shown as 1920.
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        f << qMakePair(QStringLiteral("Screen width"), QString::number(s->size().width()) + QStringLiteral(" Pixel"))
          << qMakePair(QStringLiteral("Screen height"), QString::number(s->size().height()) + QStringLiteral(" Pixel"))
          << qMakePair(QStringLiteral("Colour depth"), QString::number(s->depth()) + QStringLiteral(" bit"));
    }
    return f;
}

// Testing the total is enough, since MemoryFigures sets both amounts or neither. With 512 free of
// 2048 the text is "512/ 2048 kBytes".
QString TSystemInfoForm::MemoryFigure::text() const
{
    if (totalKB < 0)
        return QString();
    return QString::number(freeKB) + QStringLiteral("/ ") + QString::number(totalKB) + QStringLiteral(" kBytes");
}

// Returns three figures in a fixed order, also when the file cannot be opened; their amounts then
// stay at -1. RefreshMemory matches figures to rows by position, so the order must not depend on
// what the file holds.
QList<TSystemInfoForm::MemoryFigure> TSystemInfoForm::MemoryFigures(const QString &meminfoPath)
{
    // Free and total amounts in kBytes, as the kernel reports them.
    QMap<QString, qint64> kb;
    QFile f(meminfoPath);
    // The kernel's files have no size: they are read whole, not up to a size.
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QStringList lines = DecodeText(f.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            // Lines without a colon, or with nothing before it, are skipped. From "MemTotal:
            // 16384 kB" the key is "MemTotal"; the rest is simplified to "16384 kB" and its first
            // word gives 16384.
            const int colon = int(line.indexOf(QLatin1Char(':')));
            if (colon > 0)
                kb.insert(line.left(colon).trimmed(),
                          line.mid(colon + 1).simplified().section(QLatin1Char(' '), 0, 0).toLongLong());
        }
    }
    // A total that the file does not name leaves the figure unknown, which differs from a total of
    // 0, such as a machine without swap. The free amount is held between 0 and the total so that
    // the bar's percentage stays within 0 to 100.
    const auto figure = [&](const char *caption, const char *total, qint64 freeAmount) {
        MemoryFigure m;
        m.caption = QString::fromUtf8(caption);
        if (kb.contains(QString::fromUtf8(total))) {
            m.totalKB = kb.value(QString::fromUtf8(total));
            m.freeKB = qBound<qint64>(0, freeAmount, m.totalKB);
        }
        return m;
    };
    // A name missing from the file counts as 0 here; whether a figure is known at all is decided
    // by its total.
    const auto value = [&](const char *name) { return kb.value(QString::fromUtf8(name)); };
    // Physical memory: what is available to programs (older kernels: free
    // memory); virtual memory: what may be committed, and what of it is not.
    const qint64 available = kb.contains(QStringLiteral("MemAvailable")) ? value("MemAvailable") : value("MemFree");
    // The kernel may commit more than the limit: with a limit of 1000 and 1200 committed the
    // difference is -200, which figure() raises to 0, a bar at 100%.
    return {figure("Physical memory", "MemTotal", available), figure("Page file", "SwapTotal", value("SwapFree")),
            figure("Virtual memory", "CommitLimit", value("CommitLimit") - value("Committed_AS"))};
}

QList<QPair<QString, QString>> TSystemInfoForm::MemoryFacts(const QString &meminfoPath)
{
    QList<QPair<QString, QString>> facts;
    for (const MemoryFigure &m : MemoryFigures(meminfoPath))
        facts << qMakePair(m.caption, m.text());
    return facts;
}

// MeminfoPath still has its default while this runs, so a path set afterwards takes effect with
// the next RefreshMemory. The pages are built in the order of their tabs.
TSystemInfoForm::TSystemInfoForm(QWidget *parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("SystemInfoForm"));
    setWindowTitle(QStringLiteral("System Information for computer - ") + QHostInfo::localHostName());
    auto *layout = new QVBoxLayout(this);
    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("InfoPages"));
    // These tables are filled once, when the window is built, and do not follow later changes.
    const auto factsPage = [&](const QList<QPair<QString, QString>> &facts, const QString &caption) {
        auto *table = new QTableWidget(int(facts.size()), 2, pages);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        for (int i = 0; i < facts.size(); ++i) {
            // Only the caption goes through the terminology; the value is shown as the system gave
            // it.
            table->setItem(i, 0, new QTableWidgetItem(ui::applyTerminology(facts[i].first)));
            table->setItem(i, 1, new QTableWidgetItem(facts[i].second));
        }
        table->resizeColumnsToContents();
        pages->addTab(table, caption);
    };
    const auto listPage = [&](const QStringList &lines, const QString &caption) {
        auto *list = new QListWidget(pages);
        list->addItems(lines);
        pages->addTab(list, caption);
    };
    factsPage(Facts(), QStringLiteral("System"));
    // Memory: a bar of the part in use and the free and total amounts.
    auto *memory = new QWidget(pages);
    memory->setObjectName(QStringLiteral("MemoryPage"));
    auto *grid = new QGridLayout(memory);
    int row = 0;
    // The rows are appended to memoryRows_ in the order of the figures, which RefreshMemory relies
    // on. The bar's object name is the caption before the terminology is applied, so it stays the
    // same whatever wording is shown.
    for (const MemoryFigure &m : MemoryFigures(MeminfoPath)) {
        grid->addWidget(new QLabel(ui::applyTerminology(m.caption), memory), row, 0);
        auto *bar = new QProgressBar(memory);
        bar->setObjectName(m.caption);
        bar->setRange(0, 100);
        bar->setFormat(QStringLiteral("%p% in use"));
        grid->addWidget(bar, row, 1);
        auto *amounts = new QLabel(memory);
        grid->addWidget(amounts, row, 2);
        memoryRows_ << qMakePair(bar, amounts);
        ++row;
    }
    // Fills the new bars now; otherwise they would be blank until the timer first fires.
    RefreshMemory();
    // The loop leaves row one past the last figure, 3 for three figures; that empty row takes the
    // spare height and keeps the bars at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    pages->addTab(memory, QStringLiteral("Memory"));
    pages->addTab(keyboardPage(pages), QStringLiteral("Keyboard"));
    pages->addTab(settingsPage(pages), QStringLiteral("Settings"));
    // Connected only after settingsPage has made the boxes, because adding the first tab already
    // emits currentChanged and RefreshSettings uses them unchecked.
    connect(pages, &QTabWidget::currentChanged, this, &TSystemInfoForm::RefreshSettings);
    listPage(QFontDatabase::families(), QStringLiteral("Fonts"));
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    listPage(printers.isEmpty() ? QStringList{NoPrintersText} : printers, QStringLiteral("Printers"));
    // The cast holds because listPage has just added its QListWidget as the last tab; no other
    // page may be added between that call and this line.
    PrinterList = static_cast<QListWidget *>(pages->widget(pages->count() - 1));
    PrinterList->setObjectName(QStringLiteral("PrinterList"));
    // Without printers the list says so, a line that cannot be chosen.
    if (printers.isEmpty())
        PrinterList->item(0)->setFlags(Qt::NoItemFlags);
    listPage(QProcessEnvironment::systemEnvironment().toStringList(), QStringLiteral("Environment"));
    layout->addWidget(pages);
    auto *quit = new QPushButton(QStringLiteral("&Quit"), this);
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(quit);
    resize(520, 380);
    // While the window is open the lamps and the memory figures follow the system.
    auto *lamps = new QTimer(this);
    lamps->setObjectName(QStringLiteral("RefreshTimer"));
    // In milliseconds. Both refreshes run in the window's own thread at each tick, so they must
    // stay quick.
    lamps->setInterval(250);
    connect(lamps, &QTimer::timeout, this, &TSystemInfoForm::RefreshLamps);
    connect(lamps, &QTimer::timeout, this, &TSystemInfoForm::RefreshMemory);
    lamps->start();
    // The first tick comes only after 250 ms, so the lamps are drawn once here. The labels must
    // exist by now, which keyboardPage has seen to.
    RefreshLamps();
}

// Sets the lamp labels and both sliders as fields; RefreshLamps may not run before it.
QWidget *TSystemInfoForm::keyboardPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("KeyboardPage"));
    auto *grid = new QGridLayout(page);
    auto *lampRow = new QHBoxLayout;
    // The pairs hold the addresses of the fields, so the loop stores each new label in its own
    // field. The background must be filled automatically, or the palette colours set by
    // RefreshLamps would not show behind the text.
    for (auto [lamp, caption] : {std::pair{&NumLockLamp, "NumLock"}, std::pair{&CapsLockLamp, "CapsLock"},
                                 std::pair{&ScrollLockLamp, "ScrollLock"}}) {
        *lamp = new QLabel(QString::fromLatin1(caption), page);
        (*lamp)->setObjectName(QString::fromLatin1(caption));
        (*lamp)->setAutoFillBackground(true);
        (*lamp)->setAlignment(Qt::AlignCenter);
        (*lamp)->setMinimumWidth(90);
        lampRow->addWidget(*lamp);
    }
    lampRow->addStretch(1);
    grid->addLayout(lampRow, 0, 0, 1, 3);
    // Empty when the repeat cannot be read; the sliders then stand at fallback values, disabled
    // and with no amount beside them.
    const std::optional<sys::KeyRepeat> repeat = sys::keyRepeat();
    // The value is held within the range and the label shows the held value: a speed of 60 on the
    // range 2 to 50 appears as 50.
    const auto slider = [&](int row, const char *caption, int low, int high, int value, const QString &unit) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), page), row, 0);
        auto *s = new QSlider(Qt::Horizontal, page);
        s->setObjectName(QString::fromLatin1(caption));
        s->setRange(low, high);
        s->setValue(std::clamp(value, low, high));
        // The setting is written when the slider is let go, not at every step of a drag.
        s->setTracking(false);
        s->setEnabled(repeat.has_value());
        grid->addWidget(s, row, 1);
        auto *shown = new QLabel(repeat ? unit.arg(s->value()) : QString(), page);
        grid->addWidget(shown, row, 2);
        // With tracking off, valueChanged waits for the release, so sliderMoved keeps the label in
        // step during a drag. valueChanged covers changes made without dragging, such as the arrow
        // keys.
        connect(s, &QSlider::sliderMoved, shown, [shown, unit](int v) { shown->setText(unit.arg(v)); });
        connect(s, &QSlider::valueChanged, shown, [shown, unit](int v) { shown->setText(unit.arg(v)); });
        return s;
    };
    const int delay = repeat ? repeat->delayMs : 500;
    // The system gives the pause between repeats and the slider shows its inverse: 40 ms is 1000 /
    // 40 = 25 characters per second. A pause of 0 takes the fallback, which avoids a division by
    // zero.
    const int speed = repeat && repeat->intervalMs > 0 ? qRound(1000.0 / repeat->intervalMs) : 25;
    KeyboardDelay = slider(1, "Keyboard delay", 100, 1000, delay, QStringLiteral("%1 ms"));
    KeyboardSpeed = slider(2, "Keyboard speed", 2, 50, speed, QStringLiteral("%1 characters per second"));
    // Delay and pause are written together, so moving one slider also sends the value of the
    // other. The speed is turned back into a pause, 30 per second into 33 ms; the slider's minimum
    // of 2 keeps the divisor above 0.
    const auto write = [this] {
        sys::setKeyRepeat({KeyboardDelay->value(), qRound(1000.0 / KeyboardSpeed->value())});
    };
    // Connected after the starting values are set, so opening the window writes nothing.
    connect(KeyboardDelay, &QSlider::valueChanged, this, write);
    connect(KeyboardSpeed, &QSlider::valueChanged, this, write);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget *TSystemInfoForm::settingsPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("SettingsPage"));
    auto *grid = new QGridLayout(page);
    WarningBeep = new QCheckBox(QStringLiteral("Warning Beep"), page);
    WarningBeep->setObjectName(QStringLiteral("WarningBeep"));
    ScreenSaverEnabled = new QCheckBox(QStringLiteral("Screensaver Enabled"), page);
    ScreenSaverEnabled->setObjectName(QStringLiteral("ScreenSaverEnabled"));
    ScreenSaverDelay = new QLabel(page);
    ScreenSaverDelay->setObjectName(QStringLiteral("ScreenSaverDelay"));
    grid->addWidget(WarningBeep, 0, 0, 1, 2);
    grid->addWidget(ScreenSaverEnabled, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Screen saver delay"), page), 2, 0);
    grid->addWidget(ScreenSaverDelay, 2, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
    // A click by the person writes the setting at once.
    connect(WarningBeep, &QCheckBox::clicked, this, &TSystemInfoForm::WarningBeepClick);
    // The signal is clicked and not toggled: setChecked does not emit clicked, so RefreshSettings
    // can set the boxes without writing to the system or calling itself again.
    connect(ScreenSaverEnabled, &QCheckBox::clicked, this, &TSystemInfoForm::ScreenSaverEnabledClick);
    // Needs both boxes and the delay label, so it comes after all three are made.
    RefreshSettings();
    return page;
}

namespace {

// The workstation settings that keep the bell's volume and the screen saver's
// delay last seen above 0, so that ticking a box again gives them back also
// after the window was closed in between.
const QString BellVolumeSetting = QStringLiteral("Warning Beep Volume");
const QString ScreenSaverDelaySetting = QStringLiteral("Screen Saver Delay");

// A setting that is absent, not a number, 0 or negative comes back as ServerDefault, so callers
// get either a value above 0 or that marker.
int rememberedSetting(const QString &name)
{
    const int value = ReadSetting(name, sys::ServerDefault, QStringLiteral("I"), true, ProductKey).toInt();
    return value > 0 ? value : sys::ServerDefault;
}

// Keeps Value (above 0) in Remembered and in the setting Name when it changed.
void remember(const QString &name, int value, int &remembered)
{
    // A 0 is not kept, or switching off would erase the very value to be given back. An unchanged
    // value is skipped, so repeated refreshes do not write the setting again.
    if (value <= 0 || value == remembered)
        return;
    remembered = value;
    WriteSetting(name, value, QStringLiteral("I"), true, ProductKey);
}

} // namespace

// 330 seconds split into 5 minutes and a rest of 30, shown as "5 min 30 s". The rest is tested
// first, so 0 seconds reads "0 min" and not "0 s".
QString ScreenSaverDelayText(int seconds)
{
    const int minutes = seconds / 60, rest = seconds % 60;
    if (rest == 0)
        return QString::number(minutes) + QStringLiteral(" min");
    if (minutes == 0)
        return QString::number(rest) + QStringLiteral(" s");
    return QStringLiteral("%1 min %2 s").arg(minutes).arg(rest);
}

// The kept values are loaded before the live ones are compared with them; in the other order an
// unchanged value would be written again in each new window.
void TSystemInfoForm::RefreshSettings()
{
    // The setting is read only while no value is known; after that the field itself is up to date.
    if (bellVolume_ == sys::ServerDefault)
        bellVolume_ = rememberedSetting(BellVolumeSetting);
    if (screenSaverSeconds_ == sys::ServerDefault)
        screenSaverSeconds_ = rememberedSetting(ScreenSaverDelaySetting);
    const std::optional<int> bell = sys::bellPercent();
    if (bell)
        remember(BellVolumeSetting, *bell, bellVolume_);
    WarningBeep->setEnabled(bell.has_value());
    // An empty reading leaves the box unticked as well as disabled, and the volume is not read
    // from it.
    WarningBeep->setChecked(bell && *bell > 0);
    const std::optional<int> saver = sys::screenSaverTimeout();
    if (saver)
        remember(ScreenSaverDelaySetting, *saver, screenSaverSeconds_);
    ScreenSaverEnabled->setEnabled(saver.has_value());
    ScreenSaverEnabled->setChecked(saver && *saver > 0);
    // A screen saver that is off shows "0 min"; the label is blank only when the delay cannot be
    // read.
    ScreenSaverDelay->setText(saver ? ScreenSaverDelayText(*saver) : QString());
}

void TSystemInfoForm::WarningBeepClick(bool on)
{
    // Off is a volume of 0; on gives back the volume it last had on this
    // workstation (the server's own when none is known).
    sys::setBellPercent(on ? bellVolume_ : 0);
    // Reads the volume back, so the box shows what the system now has and not merely what was
    // clicked.
    RefreshSettings();
}

void TSystemInfoForm::ScreenSaverEnabledClick(bool on)
{
    // Off is a delay of 0; on gives back the delay it last had on this
    // workstation (the server's own when none is known).
    sys::setScreenSaverTimeout(on ? screenSaverSeconds_ : 0);
    // Brings the delay label into line with the new state too, since the click itself changes only
    // the box.
    RefreshSettings();
}

void TSystemInfoForm::RefreshMemory()
{
    const QList<MemoryFigure> figures = MemoryFigures(MeminfoPath);
    // Both lengths are checked, so a row without a figure, or a figure without a row, is passed
    // over.
    for (int i = 0; i < memoryRows_.size() && i < figures.size(); ++i) {
        const MemoryFigure &m = figures[i];
        // Shows the part in use: with 2000 free of 8000 it is 100 * 6000 / 8000 = 75. Multiplying
        // first matters, as 6000 / 8000 in whole numbers is 0. A total of 0 or -1 gives 0 and is
        // never divided by.
        memoryRows_[i].first->setValue(m.totalKB > 0 ? int(100 * (m.totalKB - m.freeKB) / m.totalKB) : 0);
        memoryRows_[i].second->setText(m.text());
    }
}

void TSystemInfoForm::RefreshLamps()
{
    const std::optional<sys::LockLamps> lit = sys::lockLamps();
    // The text colour changes with the background so that the caption stays readable: black on
    // green when lit, white on black when not. Without a reading the label is disabled, which
    // tells an unknown lamp from one that is off.
    const auto draw = [&](QLabel *lamp, bool on) {
        QPalette p = lamp->palette();
        p.setColor(QPalette::Window, on ? QColor(Qt::green) : QColor(Qt::black));
        p.setColor(QPalette::WindowText, on ? QColor(Qt::black) : QColor(Qt::white));
        lamp->setPalette(p);
        lamp->setEnabled(lit.has_value());
        lamp->setProperty("lit", on);
    };
    // Testing lit first keeps an empty reading from being dereferenced; all three lamps are then
    // drawn unlit.
    draw(NumLockLamp, lit && lit->numLock);
    draw(CapsLockLamp, lit && lit->capsLock);
    draw(ScrollLockLamp, lit && lit->scrollLock);
}

} // namespace pennant
