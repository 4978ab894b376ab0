#pragma once
// One open scanner as its window drives it: the settings the device offers
// (resolution, mode, scan area and whatever else it lists, with the values
// it allows), the picture size they give, and the scan itself, which runs
// beside the caller's thread with progress and can be stopped at once.
//
// The program installs the window (setScanWindow) that a scanner shows when
// it is enabled with its own user interface; without one a device scans with
// the settings it has.
//
//     capture::setScanWindow([](capture::ScanSession &session, QObject *parent) {
//         return showTheWindow(session, parent);   // true: a picture was taken
//     });

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QObject;

namespace pennant::capture {

// A setting of the device that a person may change now (the device's own
// descriptions; inactive settings and those it only reports are left out).
struct ScanOption {
    enum class Kind { Check, Whole, Decimal, Text, Button };
    int index = 0;          // the device's number of the setting
    QString name;           // its fixed name ("resolution", "mode", "tl-x")
    QString title;          // as shown
    QString description;
    QString group;          // the heading the device puts it under
    QString unit;           // "dpi", "mm", "%", ... (empty: none)
    Kind kind = Kind::Text;
    bool advanced = false;
    // The values allowed: a range (Ranged, with Step 0 for any step), a list
    // of numbers or a list of texts; none of them: anything of the kind.
    bool ranged = false;
    double minimum = 0, maximum = 0, step = 0;
    QList<double> numbers;
    QStringList texts;
    int maxLength = 0;      // Text: the longest text the device takes
    QVariant value;         // bool, int, double or QString; none for a Button
};

enum class ScanOutcome { Taken, Cancelled, Failed };

class ScanSession {
public:
    virtual ~ScanSession() = default;

    // The device as the selection shows it (vendor, model and name).
    virtual QString deviceTitle() const = 0;
    // The settings a person may change now, in the device's order.
    virtual QList<ScanOption> options() = 0;
    // Sets one setting (a Button is pressed; Value is not used). Empty, or
    // why the device refused; the device may round the value or change
    // other settings, so read options() again.
    virtual QString setOption(int index, const QVariant &value) = 0;
    // The picture size the settings give (invalid when the device cannot say).
    virtual QSize expectedSize() = 0;
    // Scans one picture. The device works beside the calling thread, whose
    // events keep running; Progress gets the bytes read and the bytes
    // expected (0: not known) on the calling thread, and Cancelled is asked
    // as often: true stops the device at once. Taken: picture() holds it.
    virtual ScanOutcome scan(const std::function<bool()> &cancelled,
                             const std::function<void(qint64 done, qint64 expected)> &progress) = 0;
    virtual QImage picture() const = 0;
    // Why the last scan failed, in the device's words.
    virtual QString failure() const = 0;
};

// The scanner's window: shows the session to a person and returns true when
// a picture was taken (session.picture()), false when the person gave up.
using ScanWindow = std::function<bool(ScanSession &session, QObject *parent)>;

// Installs the window (empty: none) and returns the one before.
ScanWindow setScanWindow(ScanWindow window);
const ScanWindow &scanWindow();

} // namespace pennant::capture
