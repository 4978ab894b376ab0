#pragma once
// The splash screen: a borderless, stay-on-top window of 402 x 252 pixels,
// centred, with the edition's picture (or the beta picture), shown modally
// while the program starts and closed by its own 5-second timer.

#include <QDialog>
#include <QTimer>

class QLabel;

namespace pennant {

class TSplashScreen : public QDialog {
    Q_OBJECT
public:
    explicit TSplashScreen(bool betaVersion, QWidget *parent = nullptr);
    QLabel *LabelBeta = nullptr;
    QTimer Timer1;

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace pennant
