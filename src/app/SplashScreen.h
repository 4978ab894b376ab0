#pragma once
// The splash screen: a borderless, stay-on-top window of 402 x 252 pixels,
// centred on the screen, shown modally while the program starts and closed by
// its own 5-second timer.
//
// It holds two pictures of one size, NormalPicture (the normal picture) and BetaPicture
// (the picture of a beta version, hidden), and the label LabelBeta. For the
// customer edition "0003" a beta version keeps the normal picture and shows
// the red label "Beta Version" at left 125, top 200; any other edition shows
// the beta picture instead and no label. When a client configuration is in
// use and it names a splash picture that exists, NormalPicture shows that picture.

#include "platform/ui/Form.h"

#include <QTimer>

class QLabel;

namespace pennant {

class TSplashScreen : public ui::Form {
    Q_OBJECT
public:
    explicit TSplashScreen(bool betaVersion, QWidget *parent = nullptr);
    QLabel *NormalPicture = nullptr;
    QLabel *BetaPicture = nullptr;
    QLabel *LabelBeta = nullptr;
    QTimer CloseTimer;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate(bool betaVersion);
};

} // namespace pennant
