/*
 * Shows the program's name on a fixed-size modal window that closes itself. The constructor lays
 * out the picture label and the beta label and starts the timer, whose timeout accepts the dialog.
 */
#include "shell/startup/SplashScreen.h"

#include "shell/GlobalState.h"
#include "shell/forms/FormSetup.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace pennant {

TSplashScreen::TSplashScreen(bool betaVersion, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashScreen"));
    setFixedSize(402, 252);
    auto *image = new QLabel(QApplication::applicationDisplayName(), this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setAlignment(Qt::AlignCenter);
    image->setGeometry(0, 0, 402, 252);
    image->setStyleSheet(QStringLiteral("background: #1d4f91; color: white; font-size: 22pt; font-weight: bold;"
                                        "border: 3px ridge #9bb7dc;"));
    LabelBeta = new QLabel(this);
    LabelBeta->setStyleSheet(QStringLiteral("color: red; font: bold 16px Tahoma;"));
    LabelBeta->hide();
    // The beta label stays hidden and empty unless it is asked for; adjustSize needs the text to
    // be set first.
    if (betaVersion) {
        LabelBeta->setText(QStringLiteral("Beta Version"));
        LabelBeta->move(125, 200);
        LabelBeta->adjustSize();
        LabelBeta->show();
    }
    // The five seconds run from construction, not from the moment the window appears, so the
    // dialog should be shown soon after it is made.
    Timer1.setSingleShot(true);
    Timer1.setInterval(5000);
    connect(&Timer1, &QTimer::timeout, this, &QDialog::accept);
    Timer1.start();
}

void TSplashScreen::showEvent(QShowEvent *event)
{
    SetupForm(this);
    QDialog::showEvent(event);
}

} // namespace pennant
