#include "app/AboutBox.h"

#include "core/UserRights.h"
#include "shell/forms/FormSetup.h"
#include "core/ShellHelpers.h"

#include <platform/dialogs/Hooks.h>

#include <QApplication>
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

namespace pennant {

const QString AboutWebAddress = QStringLiteral("https://www.kestrelby.com/");

QString AboutVersionLine(const QString &version, bool beta)
{
    QString line = QStringLiteral("Version : ") + (version.isEmpty() ? QStringLiteral("Unknown") : version);
    if (beta)
        line += QStringLiteral(" (Beta Version)");
    return line;
}

QString AboutUserLine(const QString &userId, const QDateTime &loginTime)
{
    if (userId.isEmpty())
        return QStringLiteral("User : No user Logged in");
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
    const auto label = [&](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromUtf8(name));
        layout->addWidget(l);
        return l;
    };
    label("ProductName", AboutProductLine(sportDisplayName));
    label("Version", AboutVersionLine(QApplication::applicationVersion(), beta));
    label("Label3", AboutUserLine(UserRights().UserID, loginTime));
    label("Copyright", QStringLiteral("Copyright Kestrelby"));
    // The maker's web site.
    QLabel *link = label("WebLink", QStringLiteral("<a href=\"%1\">%1</a>").arg(AboutWebAddress));
    link->setTextFormat(Qt::RichText);
    connect(link, &QLabel::linkActivated, this, [](const QString &address) { ShellOpenFile(address); });
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok);
}

void TAboutBox::showEvent(QShowEvent *event)
{
    SetupForm(this);
    QDialog::showEvent(event);
}

QList<QPair<QString, QString>> TSystemInfoForm::Facts()
{
    QList<QPair<QString, QString>> f;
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
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        f << qMakePair(QStringLiteral("Screen width"), QString::number(s->size().width()) + QStringLiteral(" Pixel"))
          << qMakePair(QStringLiteral("Screen height"), QString::number(s->size().height()) + QStringLiteral(" Pixel"))
          << qMakePair(QStringLiteral("Colour depth"), QString::number(s->depth()) + QStringLiteral(" bit"));
    }
    return f;
}

QList<QPair<QString, QString>> TSystemInfoForm::MemoryFacts(const QString &meminfoPath)
{
    // Free and total amounts in kBytes, as the kernel reports them.
    QMap<QString, qint64> kb;
    QFile f(meminfoPath);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!f.atEnd()) {
            const QString line = QString::fromLatin1(f.readLine());
            const int colon = line.indexOf(QLatin1Char(':'));
            if (colon > 0)
                kb.insert(line.left(colon), line.mid(colon + 1).trimmed().section(QLatin1Char(' '), 0, 0).toLongLong());
        }
    }
    const auto line = [&](const QString &totalName, qint64 freeAmount) {
        if (!kb.contains(totalName))
            return QString();
        return QString::number(freeAmount) + QStringLiteral("/ ") + QString::number(kb.value(totalName)) +
               QStringLiteral(" kBytes");
    };
    const auto value = [&](const char *name) { return kb.value(QString::fromUtf8(name)); };
    // Virtual memory: what may be committed, and what of it is not.
    return {qMakePair(QStringLiteral("Physical memory"), line(QStringLiteral("MemTotal"), value("MemAvailable"))),
            qMakePair(QStringLiteral("Page file"), line(QStringLiteral("SwapTotal"), value("SwapFree"))),
            qMakePair(QStringLiteral("Virtual memory"),
                      line(QStringLiteral("CommitLimit"), std::max<qint64>(0, value("CommitLimit") - value("Committed_AS"))))};
}

TSystemInfoForm::TSystemInfoForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SystemInfoForm"));
    setWindowTitle(QStringLiteral("System Information for computer - ") + QHostInfo::localHostName());
    auto *layout = new QVBoxLayout(this);
    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    const auto factsPage = [&](const QList<QPair<QString, QString>> &facts, const QString &caption) {
        auto *table = new QTableWidget(int(facts.size()), 2, pages);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        for (int i = 0; i < facts.size(); ++i) {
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
    factsPage(MemoryFacts(), QStringLiteral("Memory"));
    listPage(QFontDatabase::families(), QStringLiteral("Fonts"));
    listPage(QProcessEnvironment::systemEnvironment().toStringList(), QStringLiteral("Environment"));
    layout->addWidget(pages);
    auto *quit = new QPushButton(QStringLiteral("&Quit"), this);
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(quit);
    resize(520, 380);
}

} // namespace pennant
