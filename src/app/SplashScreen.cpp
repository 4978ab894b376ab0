/*
 * Builds the start window from two stacked pictures and a label, and chooses between them by
 * edition and beta flag. The constructor creates the widgets and the timer, then FormCreate sets
 * what is visible and starts the timer. Showing the window only moves it to the centre, so the
 * five seconds run from construction, not from the first showing.
 */
#include "app/SplashScreen.h"

#include "core/GlobalState.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

namespace pennant {

namespace {
constexpr int SplashWidth = 402;
constexpr int SplashHeight = 252;

// One of the two built-in pictures: the program's name on its colours.
QLabel *makePicture(QWidget *parent, const char *name, const QString &text, const char *style)
{
    auto *image = new QLabel(text, parent);
    image->setObjectName(QString::fromLatin1(name));
    image->setAlignment(Qt::AlignCenter);
    // Takes effect once a pixmap is set: a client logo is stretched to the label's size, whatever
    // its own proportions.
    image->setScaledContents(true);
    // The parent's frame and geometry must be set before this, because contentsRect is the area
    // left inside them.
    image->setGeometry(parent->contentsRect());
    image->setStyleSheet(QString::fromLatin1(style));
    return image;
}
} // namespace

TSplashScreen::TSplashScreen(bool betaVersion, QWidget *parent)
    : Form(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashScreen"));
    // It is centred on the screen at every showing: no position is kept.
    setRemembersPosition(false);
    setFixedSize(SplashWidth, SplashHeight);

    // The raised and lowered bevel around the pictures.
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("SplashBevel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setGeometry(0, 0, SplashWidth, SplashHeight);
    auto *inner = new QFrame(panel);
    inner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    inner->setLineWidth(1);
    inner->setGeometry(panel->contentsRect());

    const QString title = QApplication::applicationDisplayName();
    NormalPicture = makePicture(inner, "NormalPicture", title,
                         "background: #1d4f91; color: white; font-size: 22pt; font-weight: bold;");
    BetaPicture = makePicture(inner, "BetaPicture", title + QStringLiteral("\nBeta"),
                         "background: #5a2a82; color: white; font-size: 22pt; font-weight: bold;");
    BetaPicture->hide();

    // A child of the window rather than of the bevel, so its position counts from the window's
    // corner and it can lie over the pictures.
    LabelBeta = new QLabel(this);
    LabelBeta->setObjectName(QStringLiteral("LabelBeta"));
    LabelBeta->setStyleSheet(QStringLiteral("color: red; font: bold 21px Tahoma; background: transparent;"));

    CloseTimer.setInterval(5000);
    connect(&CloseTimer, &QTimer::timeout, this, [this] {
        CloseTimer.stop();
        close();
    });
    // Last, because it uses both pictures, the label and the timer.
    FormCreate(betaVersion);
}

// With beta on, edition "0003" keeps NormalPicture and gets the label text; another edition swaps
// to BetaPicture and its label stays empty, hence hidden.
void TSplashScreen::FormCreate(bool betaVersion)
{
    const TGlobalState &g = Globals();
    if (g.ClientID == QLatin1String("0003")) {
        if (betaVersion)
            LabelBeta->setText(QStringLiteral("Beta Version"));
        BetaPicture->hide();
        LabelBeta->move(125, 200);
    } else if (betaVersion) {
        NormalPicture->hide();
        BetaPicture->show();
    }
    // Sized after the text is set, since the width follows from it.
    LabelBeta->adjustSize();
    LabelBeta->setVisible(!LabelBeta->text().isEmpty());
    LabelBeta->raise();
    if (!g.ClientConfigPath.isEmpty()) {
        const QString logo = ClientLogoPath(0);
        QPixmap picture;
        // Loading is the last test, so a file that is not a readable image leaves the title and
        // colours in place.
        if (!logo.isEmpty() && QFileInfo::exists(logo) && picture.load(logo)) {
            NormalPicture->setText({});
            NormalPicture->setStyleSheet({});
            NormalPicture->setPixmap(picture);
        }
    }
    CloseTimer.start();
}

void TSplashScreen::showEvent(QShowEvent *event)
{
    // On a 1920 x 1080 screen at the origin the centres are (959, 539) and (200, 125), which puts
    // the window at (759, 414).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    Form::showEvent(event);
}

} // namespace pennant
