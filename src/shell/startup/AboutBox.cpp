/*
 * Builds two read-only dialogs: one with product, version and login lines, the other with a table
 * of facts about the computer. The text lines come from free functions that use only their
 * arguments; the about box feeds them from its parameters, the application object and
 * UserRights(). Both dialogs collect their content once, in the constructor, so a dialog that is
 * shown again still has the values from when it was built.
 */
#include "shell/startup/AboutBox.h"

#include "shell/UserRights.h"
#include "shell/forms/FormSetup.h"

#include <platform/ui/Hooks.h>

#include <QApplication>
#include <QDir>
#include <QHostInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QTableWidget>
#include <QTimeZone>
#include <QHeaderView>
#include <QVBoxLayout>

namespace pennant {

QString AboutVersionLine(const QString &version, bool beta)
{
    QString line = QStringLiteral("Version : ") + (version.isEmpty() ? QStringLiteral("Unknown") : version);
    if (beta)
        line += QStringLiteral(" (Beta Version)");
    return line;
}

QString AboutUserLine(const QString &userId, const QDateTime &loginTime)
{
    // An empty user id means nobody is logged in; loginTime is then ignored.
    if (userId.isEmpty())
        return QStringLiteral("User : No user Logged in");
    // Both values go in with a single arg() call, so a "%2" inside a user id is not taken for the
    // place of the time. Only the time of day is shown, not the date.
    return QStringLiteral("User %1 logged in at %2").arg(userId, loginTime.time().toString(QStringLiteral("hh:mm:ss")));
}

QString AboutProductLine(const QString &sportDisplayName) { return sportDisplayName + QStringLiteral(" Edition"); }

TAboutBox::TAboutBox(const QString &sportDisplayName, const QDateTime &loginTime, bool beta, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About ") + QApplication::applicationDisplayName());
    auto *layout = new QVBoxLayout(this);
    auto *image = new QLabel(QApplication::applicationDisplayName(), this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold; color: #1d4f91;"));
    layout->addWidget(image);
    layout->addWidget(new QLabel(AboutProductLine(sportDisplayName), this));
    layout->addWidget(new QLabel(AboutVersionLine(QApplication::applicationVersion(), beta), this));
    layout->addWidget(new QLabel(AboutUserLine(UserRights().UserID, loginTime), this));
    layout->addWidget(new QLabel(QStringLiteral("Copyright Kestrelby"), this));
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok);
}

void TAboutBox::showEvent(QShowEvent *event)
{
    // Runs at every show event, before the base class handles it, not just at the first one.
    SetupForm(this);
    QDialog::showEvent(event);
}

QList<QPair<QString, QString>> TSystemInfoForm::Facts()
{
    QList<QPair<QString, QString>> f;
    // The offset comes in seconds and is shown in minutes: 19800 gives "330 min", and zones behind
    // UTC give a negative number. It is taken for the present moment, so daylight saving counts.
    // An unset USER leaves its value empty.
    f << qMakePair(QStringLiteral("Computer name"), QHostInfo::localHostName())
      << qMakePair(QStringLiteral("Current user"), qEnvironmentVariable("USER"))
      << qMakePair(QStringLiteral("Platform"), QSysInfo::prettyProductName())
      << qMakePair(QStringLiteral("Kernel"), QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion())
      << qMakePair(QStringLiteral("Processor"), QSysInfo::currentCpuArchitecture())
      << qMakePair(QStringLiteral("Default language"), QLocale::system().name())
      << qMakePair(QStringLiteral("Temporary folder"), QDir::tempPath())
      << qMakePair(QStringLiteral("Time zone"), QString::fromUtf8(QTimeZone::systemTimeZoneId()))
      << qMakePair(QStringLiteral("Difference to UTC"),
                   QString::number(QTimeZone::systemTimeZone().offsetFromUtc(QDateTime::currentDateTime()) / 60) +
                       QStringLiteral(" min"));
    // Without a primary screen these three rows are left out, so the length of the list varies.
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        f << qMakePair(QStringLiteral("Screen width"), QString::number(s->size().width()) + QStringLiteral(" Pixel"))
          << qMakePair(QStringLiteral("Screen height"), QString::number(s->size().height()) + QStringLiteral(" Pixel"))
          << qMakePair(QStringLiteral("Colour depth"), QString::number(s->depth()) + QStringLiteral(" bit"));
    }
    return f;
}

TSystemInfoForm::TSystemInfoForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SystemInfoForm"));
    setWindowTitle(QStringLiteral("System Information for computer - ") + QHostInfo::localHostName());
    auto *layout = new QVBoxLayout(this);
    // Kept in one list so that the row count and the cells below agree.
    const auto facts = Facts();
    auto *table = new QTableWidget(int(facts.size()), 2, this);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    for (int i = 0; i < facts.size(); ++i) {
        // Only the caption passes through the terminology replacement; the value is shown as it
        // was read.
        table->setItem(i, 0, new QTableWidgetItem(ui::applyTerminology(facts[i].first)));
        table->setItem(i, 1, new QTableWidgetItem(facts[i].second));
    }
    table->resizeColumnsToContents();
    layout->addWidget(table);
    auto *quit = new QPushButton(QStringLiteral("&Quit"), this);
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(quit);
    resize(520, 380);
}

} // namespace pennant
