#pragma once
// The scanner's window ("Scan"): the settings the device offers, under the
// device's own headings, each with the values the device allows (a list to
// pick from, a number within its range and step, a check box, a text, a
// button), and the picture size they give. A change goes to the device at
// once and the window shows what the device made of it (a rounded value,
// settings that came or went). Scan reads the picture beside the window with
// a progress bar; Cancel (or Escape, or the close box) while it scans stops
// the device and the window stays for another try; Cancel otherwise closes
// it without a picture. A picture taken closes it.
//
//     capture::setScanWindow(capture::ShowScanForm);

#include "platform/capture/ScanSession.h"
#include "platform/ui/Form.h"

#include <QHash>
#include <QList>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace pennant::capture {

class TScanForm : public ui::Form {
    Q_OBJECT
public:
    TScanForm(ScanSession &session, QWidget *parent = nullptr);

    // Scans with the settings shown; a picture taken accepts the window.
    void ScanButtonClick();
    // The editor of a setting by its fixed name ("resolution"), or nullptr.
    QWidget *editorOf(const QString &name) const;
    bool scanning() const { return scanning_; }

    QLabel *DeviceLabel = nullptr, *SizeLabel = nullptr, *StatusLabel = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *ScanButton = nullptr, *CancelButton = nullptr;

public slots:
    // While scanning: stops the scan. Otherwise closes without a picture.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Builds the editors for the settings the device offers now.
    void buildEditors();
    // Shows the device's values (and rebuilds when its settings changed).
    void showSettings();
    void apply(int index, const QVariant &value);
    void showProgress(qint64 done, qint64 expected);
    // What makes the editors: the settings and the values they allow.
    static QString shapeOf(const QList<ScanOption> &options);

    ScanSession &session_;
    QList<ScanOption> options_;
    QString shape_;
    QHash<QString, QWidget *> editors_;  // by the setting's name
    QScrollArea *Settings = nullptr;
    bool scanning_ = false, cancelRequested_ = false;
};

// Shows the window modally over Parent (a widget, else the active window):
// true when a picture was taken.
bool ShowScanForm(ScanSession &session, QObject *parent);

} // namespace pennant::capture
