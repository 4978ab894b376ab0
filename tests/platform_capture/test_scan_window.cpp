// A scanner through its window: the settings SANE's "test" device offers,
// what the settings chosen make of the picture, the scan beside the window
// with progress, and Cancel, which stops the device and keeps the picture
// there was.

#include "SaneTestBackend.h"

#include "platform/capture/SaneSource.h"
#include "platform/capture/ScanSession.h"
#include "platform/capture/WebCamera.h"
#include "platform/capture/forms/ScanForm.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ui/FormPosition.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <optional>

using namespace pennant::capture;

namespace {

// Looks the name up in the options as they stand at the moment of the call, as setting one option
// can make others appear or vanish. A name not offered now gives nullopt: "three-pass-order", say,
// until "three-pass" is on.
std::optional<ScanOption> optionNamed(ScanSession &session, const QString &name)
{
    for (const ScanOption &o : session.options())
        if (o.name == name)
            return o;
    return std::nullopt;
}

// Sets the named settings; a setting missing or refused fails the test.
void set(ScanSession &session, const QList<std::pair<QString, QVariant>> &values)
{
    // The order of the list counts. Each name is looked up after the settings before it have been
    // made, so "read-limit" has to come before "read-limit-size", which is not offered until then.
    for (const auto &[name, value] : values) {
        const auto o = optionNamed(session, name);
        // A fatal assertion returns from this function alone: the settings after a missing one are
        // not made, but the calling test runs on, already marked as failed.
        ASSERT_TRUE(o.has_value()) << name.toStdString();
        EXPECT_EQ(session.setOption(o->index, value), QString()) << name.toStdString();
    }
}

// A scan that would take minutes: a large picture read a little at a time.
const QList<std::pair<QString, QVariant>> SlowScan = {{"resolution", 600.0}, {"read-limit", true},
                                                      {"read-limit-size", 4096}, {"read-delay", true},
                                                      {"read-delay-duration", 200000}};

// Grey means equal red, green and blue in each pixel: (10, 10, 10) passes, (10, 10, 11) does not.
// A picture without pixels counts as grey too, so the callers also check the size.
bool isGrey(const QImage &picture)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
                return false;
        }
    return true;
}

// Runs a TWebCamera against the device "test:0" with a window handler the test supplies. The
// handler gets the open ScanSession, may change settings and scan, and its return value decides
// whether the camera delivers a picture. Tests copy what they need out of the handler into locals
// and mostly check it once the run is over.
class ScanningDevice : public ::testing::Test {
protected:
    ScanningDevice()
    {
        camera.ExportFolder = [this] { return sane.path(); };
        camera.SourceName = QStringLiteral("test:0");
        camera.OnPictureReady = [this](TWebCamera &) { ++ready; };
    }
    // The handlers capture a test's locals by reference, so the last one must not stay installed
    // after the test. The destructor body runs before the members go, so previous is still there
    // to be put back.
    ~ScanningDevice() override { setScanWindow(previous); }

    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running. The fixture's members have been
        // constructed by then, with or without the library.
        if (!QLibrary(SaneLibraryName).load())
            GTEST_SKIP() << "SANE (libsane1) is not installed";
    }

    // One picture taken as the program's windows take it, into Target; the
    // window is Window.
    void takePicture(QImage &target, pennant::capture::ScanWindow window)
    {
        // The handler stays installed until the next call replaces it or the destructor does. The
        // count starts again here, so ready tells of this run alone, not of an earlierPicture()
        // before it.
        setScanWindow(std::move(window));
        ready = 0;
        try {
            // The camera keeps the address of target for the run, so the image has to live until
            // Acquire has returned.
            camera.InitForImage(nullptr, &target);
            camera.SelectSource(false);
            camera.Acquire();
        } catch (const CameraAbort &) {
            // An abort is recorded as a failure without ending the test, so the check below is
            // made on this path as well.
            ADD_FAILURE() << camera.ErrorCode << " " << camera.ErrorMessage.toStdString();
        }
        EXPECT_FALSE(camera.libraryLoaded());  // the run has ended
    }

    // The picture of an earlier run, kept in the target and as the bitmap.
    QImage earlierPicture()
    {
        // An empty handler means no window: the device scans with its own settings. The size
        // follows from an area of 80 x 100 mm at 50 dpi: 80 / 25.4 * 50 = 157.5 and 100 / 25.4 *
        // 50 = 196.9, both cut to whole pixels, 157 x 196.
        QImage target;
        takePicture(target, {});
        EXPECT_EQ(target.size(), QSize(157, 196));
        return target;
    }

    // A file that cannot be opened gives an empty array, just as an empty file does.
    QByteArray bitmap() const
    {
        QFile f(camera.BitmapFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    pennant::test::SaneTestBackend sane{1};
    pennant::ui::ScriptedDialogs dialogs;
    // Has to be declared after dialogs, which it refers to: members are destroyed in reverse
    // order, so dialogs outlives it.
    pennant::ui::ScopedDialogs use{dialogs};
    TWebCamera camera{SaneSourceManagerLoader()};
    // Clears the handler and keeps the one there was, so a test starts with none installed.
    pennant::capture::ScanWindow previous = setScanWindow({});
    int ready = 0;
};

TEST_F(ScanningDevice, TheDeviceOffersItsSettingsWithTheValuesItAllows)
{
    QList<ScanOption> offered;
    QString device;
    QImage target = earlierPicture();
    const QByteArray before = bitmap();
    // The options are copied out because the session belongs to the run, while the checks come
    // after it.
    takePicture(target, [&](ScanSession &session, QObject *) {
        offered = session.options();
        device = session.deviceTitle();
        return false;  // given up: no picture
    });
    EXPECT_TRUE(device.endsWith(QStringLiteral("(test:0)"))) << device.toStdString();
    QHash<QString, ScanOption> byName;
    for (const ScanOption &o : offered)
        byName.insert(o.name, o);
    // Fatal, because value() answers a missing name with a default ScanOption, and the checks
    // below would then compare against that.
    ASSERT_TRUE(byName.contains("resolution"));
    const ScanOption resolution = byName.value("resolution");
    EXPECT_EQ(resolution.kind, ScanOption::Kind::Decimal);
    EXPECT_EQ(resolution.unit, QStringLiteral("dpi"));
    EXPECT_TRUE(resolution.ranged);
    EXPECT_EQ(resolution.minimum, 1.0);
    EXPECT_EQ(resolution.maximum, 1200.0);
    EXPECT_EQ(resolution.step, 1.0);
    EXPECT_EQ(resolution.value.toDouble(), 50.0);
    EXPECT_EQ(resolution.group, QStringLiteral("Scan Mode"));
    const ScanOption mode = byName.value("mode");
    EXPECT_EQ(mode.kind, ScanOption::Kind::Text);
    EXPECT_EQ(mode.texts, (QStringList{"Gray", "Color"}));
    EXPECT_EQ(mode.value.toString(), QStringLiteral("Color"));
    EXPECT_FALSE(byName.value("depth").numbers.isEmpty());
    // The scan area, in millimetres.
    for (const char *corner : {"tl-x", "tl-y", "br-x", "br-y"}) {
        SCOPED_TRACE(corner);
        ASSERT_TRUE(byName.contains(corner));
        EXPECT_EQ(byName.value(corner).unit, QStringLiteral("mm"));
        EXPECT_EQ(byName.value(corner).group, QStringLiteral("Geometry"));
        EXPECT_EQ(byName.value(corner).maximum, 200.0);
    }
    EXPECT_EQ(byName.value("br-x").value.toDouble(), 80.0);
    EXPECT_EQ(byName.value("print-options").kind, ScanOption::Kind::Button);
    // Settings that do not apply now, and tables of values, are not offered.
    EXPECT_FALSE(byName.contains("three-pass-order"));
    // Becomes available once "read-limit" is on, which SlowScan relies on.
    EXPECT_FALSE(byName.contains("read-limit-size"));
    EXPECT_FALSE(byName.contains("gamma-table"));

    // Given up: the picture of before stays where it was.
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(target.size(), QSize(157, 196));
    EXPECT_EQ(bitmap(), before);
    // Giving up in the window is not an error, so no code is left behind.
    EXPECT_EQ(camera.ErrorCode, 0);
}

TEST_F(ScanningDevice, TheSettingsChosenMakeThePicture)
{
    // Each case is a run of its own. The grey case expects 157 x 196 again after cases with other
    // areas, so settings must not carry over from one run to the next.
    struct Case {
        const char *name;
        QList<std::pair<QString, QVariant>> settings;
        QSize size;
        bool grey;
    };
    // Sizes are millimetres / 25.4 * dpi, cut to whole pixels. At 100 dpi, 80 x 100 mm gives 314 x
    // 393; at 50 dpi, 40 x 50 mm gives 78 x 98, wherever the area starts. The last case shows the
    // rounding: 100.4 dpi taken as it is would give 316 x 395, but the device makes it 100.
    const Case cases[] = {
        {"the device's own settings", {}, {157, 196}, false},
        {"twice the resolution", {{"resolution", 100.0}}, {314, 393}, false},
        {"half the width and height of the area", {{"br-x", 40.0}, {"br-y", 50.0}}, {78, 98}, false},
        {"an area that does not start in the corner", {{"tl-x", 40.0}, {"tl-y", 50.0}}, {78, 98}, false},
        {"grey", {{"mode", QStringLiteral("Gray")}}, {157, 196}, true},
        {"a resolution the device rounds", {{"resolution", 100.4}}, {314, 393}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage target;
        QSize expected;
        // Starts as Failed so that a handler that is never called cannot pass for a scan taken.
        ScanOutcome outcome = ScanOutcome::Failed;
        qint64 lastDone = -1, lastExpected = -1;
        takePicture(target, [&](ScanSession &session, QObject *) {
            set(session, c.settings);
            // Asked after the settings and before the scan, so it is a forecast that the finished
            // picture is then held against.
            expected = session.expectedSize();
            // The first function is asked whether to cancel, the second is told the bytes read so
            // far and the bytes expected in all.
            outcome = session.scan([] { return false; }, [&](qint64 done, qint64 all) {
                lastDone = done;
                lastExpected = all;
            });
            return outcome == ScanOutcome::Taken;
        });
        EXPECT_EQ(outcome, ScanOutcome::Taken);
        EXPECT_EQ(expected, c.size);
        EXPECT_EQ(target.size(), c.size);
        EXPECT_EQ(QImage(camera.BitmapFile()).size(), c.size);
        EXPECT_EQ(isGrey(target), c.grey);
        EXPECT_EQ(ready, 1);
        // The progress ends with every byte the device said it would give.
        EXPECT_GT(lastExpected, 0);
        EXPECT_EQ(lastDone, lastExpected);
    }
}

TEST_F(ScanningDevice, CancelStopsASlowScanAndKeepsThePictureThereWas)
{
    QImage target = earlierPicture();
    const QByteArray before = bitmap();
    // Without a bitmap here, the comparison at the end would hold between two empty arrays and
    // prove nothing.
    ASSERT_FALSE(before.isEmpty());
    qint64 readWhenCancelled = -1, expectedBytes = 0;
    ScanOutcome first = ScanOutcome::Taken;
    QSize again;
    takePicture(target, [&](ScanSession &session, QObject *) {
        set(session, SlowScan);
        // Cancel as soon as the first bytes have come.
        qint64 done = 0;
        // The two functions share done: the progress report raises it above 0, and the next time
        // the scan asks whether to cancel, the answer is yes.
        first = session.scan([&] { return done > 0; }, [&](qint64 d, qint64 all) {
            done = d;
            expectedBytes = all;
        });
        readWhenCancelled = done;
        EXPECT_TRUE(session.picture().isNull());
        // The device is ready for another try, which here is fast.
        set(session, {{"read-delay", false}, {"read-limit", false}, {"resolution", 25.0}});
        // Empty functions are allowed: the scan then cannot be cancelled and reports no progress.
        // At 25 dpi, 80 x 100 mm gives 78 x 98 pixels.
        EXPECT_EQ(session.scan({}, {}), ScanOutcome::Taken);
        again = session.picture().size();
        return false;  // and then given up all the same
    });
    EXPECT_EQ(first, ScanOutcome::Cancelled);
    EXPECT_GT(readWhenCancelled, 0);
    EXPECT_LT(readWhenCancelled, expectedBytes);  // stopped part of the way
    EXPECT_EQ(again, QSize(78, 98));
    EXPECT_EQ(ready, 0);
    // The session did hold a finished 78 x 98 picture, but the handler returned false, so the
    // target keeps its old one.
    EXPECT_EQ(target.size(), QSize(157, 196));
    EXPECT_EQ(bitmap(), before);
    EXPECT_EQ(camera.ErrorCode, 0);
}

TEST_F(ScanningDevice, TheWindowShowsTheDevicesSettingsAndScansWithThem)
{
    QImage target;
    bool fits = false;
    QString sizeBefore, sizeAfter;
    bool orderOffered = false, orderGone = false;
    QStringList modes;
    takePicture(target, [&](ScanSession &session, QObject *) {
        TScanForm form(session);
        form.show();
        fits = pennant::ui::fitsScreen(&form);
        // The casts check the kind of editor as well as its presence: a null pointer means that
        // the setting has no editor or one of another type.
        auto *resolution = qobject_cast<QDoubleSpinBox *>(form.editorOf("resolution"));
        auto *mode = qobject_cast<QComboBox *>(form.editorOf("mode"));
        auto *threePass = qobject_cast<QCheckBox *>(form.editorOf("three-pass"));
        // The fatal assertions return without a value, which a handler returning bool cannot do,
        // so the failure is added by hand.
        if (!resolution || !mode || !threePass) {
            ADD_FAILURE() << "an editor is missing";
            return false;
        }
        EXPECT_EQ(resolution->minimum(), 1.0);
        EXPECT_EQ(resolution->maximum(), 1200.0);
        EXPECT_EQ(resolution->value(), 50.0);
        EXPECT_EQ(resolution->suffix(), QStringLiteral(" dpi"));
        for (int i = 0; i < mode->count(); ++i)
            modes << mode->itemText(i);
        EXPECT_EQ(mode->currentText(), QStringLiteral("Color"));
        EXPECT_NE(form.editorOf("br-y"), nullptr);
        sizeBefore = form.SizeLabel->text();
        // A setting that brings another: the order of the three passes.
        EXPECT_EQ(form.editorOf("three-pass-order"), nullptr);
        threePass->click();
        orderOffered = form.editorOf("three-pass-order") != nullptr;
        // Editors are looked up again after a change instead of using the earlier pointers, since
        // a change of settings can alter which editors the form has.
        qobject_cast<QCheckBox *>(form.editorOf("three-pass"))->click();
        orderGone = form.editorOf("three-pass-order") == nullptr;
        // Twice the resolution, in grey.
        qobject_cast<QDoubleSpinBox *>(form.editorOf("resolution"))->setValue(100.0);
        auto *modeNow = qobject_cast<QComboBox *>(form.editorOf("mode"));
        // QComboBox emits activated when the user picks an entry, not when code sets the index, so
        // the pick is played by emitting the signal. The next check asks the session, not the box,
        // to see that the setting arrived.
        emit modeNow->activated(modeNow->findText(QStringLiteral("Gray")));
        EXPECT_EQ(optionNamed(session, "mode")->value.toString(), QStringLiteral("Gray"));
        sizeAfter = form.SizeLabel->text();
        form.ScanButton->click();
        return form.result() == QDialog::Accepted;
    });
    EXPECT_TRUE(fits);
    EXPECT_EQ(modes, (QStringList{"Gray", "Color"}));
    EXPECT_EQ(sizeBefore, QStringLiteral("Picture size: 157 x 196 pixels"));
    EXPECT_TRUE(orderOffered);
    EXPECT_TRUE(orderGone);
    EXPECT_EQ(sizeAfter, QStringLiteral("Picture size: 314 x 393 pixels"));
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(target.size(), QSize(314, 393));
    EXPECT_TRUE(isGrey(target));
}

TEST_F(ScanningDevice, TheWindowsCancelStopsTheScanAndThenClosesWithoutAPicture)
{
    QImage target = earlierPicture();
    const QByteArray before = bitmap();
    bool stayedOpen = false, progressShown = false;
    QString status;
    takePicture(target, [&](ScanSession &session, QObject *) {
        set(session, SlowScan);
        TScanForm form(session);
        form.show();
        // Cancel once the bar shows the first part read.
        QTimer watch;
        // The click on Scan below does not return until the scan has stopped, so Cancel has to be
        // pressed from a timer that fires while the scan handles events. The test for scanning()
        // matters because Cancel outside a scan closes the window.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (form.scanning() && form.ProgressBar->isVisible() && form.ProgressBar->value() > 0) {
                progressShown = true;
                form.CancelButton->click();
            }
        });
        watch.start(10);
        form.ScanButton->click();  // returns once the scan has stopped
        // Stopped before Cancel is clicked again, so that the second click is the test's own.
        watch.stop();
        stayedOpen = form.isVisible() && form.result() != QDialog::Accepted;
        status = form.StatusLabel->text();
        // The settings can be edited again once the scan has stopped.
        EXPECT_TRUE(form.editorOf("resolution")->isEnabled());
        // Now Cancel closes the window.
        form.CancelButton->click();
        EXPECT_FALSE(form.isVisible());
        return form.result() == QDialog::Accepted;
    });
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(status, QStringLiteral("The scan was cancelled."));
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(target.size(), QSize(157, 196));
    EXPECT_EQ(bitmap(), before);
}

// The driver stops its reader at the end of every scan, and at once when a
// scan fails: scan after scan ends, however the stop meets the reader.
TEST_F(ScanningDevice, ScanAfterScanEndsWhetherItSucceedsOrFails)
{
    constexpr int Rounds = 1000;
    int taken = 0, failed = 0;
    QImage target;
    takePicture(target, [&](ScanSession &session, QObject *) {
        for (int round = 0; round < Rounds; ++round) {
            // Even rounds scan normally and odd ones jam, so each failure is followed by a good
            // scan in the same session, and 1000 rounds give 500 of each.
            const bool jam = round % 2 == 1;
            const QString status = jam ? QStringLiteral("SANE_STATUS_JAMMED") : QStringLiteral("Default");
            set(session, {{"read-return-value", status}});
            const ScanOutcome outcome = session.scan({}, {});
            if (outcome == (jam ? ScanOutcome::Failed : ScanOutcome::Taken))
                ++(jam ? failed : taken);
            else
                ADD_FAILURE() << "round " << round << ": " << session.failure().toStdString();
        }
        set(session, {{"read-return-value", QStringLiteral("Default")}});
        // One more good scan ends the handler, since the last round was a jam. All those scans
        // belong to one run, so a single picture is reported ready.
        return session.scan({}, {}) == ScanOutcome::Taken;
    });
    EXPECT_EQ(taken, Rounds / 2);
    EXPECT_EQ(failed, Rounds / 2);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(target.size(), QSize(157, 196));
}

TEST_F(ScanningDevice, AFailedScanIsToldAndTheWindowStays)
{
    QImage target = earlierPicture();
    bool stayedOpen = false;
    takePicture(target, [&](ScanSession &session, QObject *) {
        set(session, {{"read-return-value", QStringLiteral("SANE_STATUS_JAMMED")}});
        TScanForm form(session);
        form.show();
        // The failure message is asked for during this click; the scripted dialogs take it, so no
        // real message box holds up the test.
        form.ScanButton->click();
        stayedOpen = form.isVisible() && form.result() != QDialog::Accepted;
        form.CancelButton->click();
        return form.result() == QDialog::Accepted;
    });
    EXPECT_TRUE(stayedOpen);
    // Fatal, because last() must not be called on an empty list.
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_EQ(dialogs.asked().last().text, QStringLiteral("The scan failed: Document feeder jammed"));
    EXPECT_EQ(dialogs.asked().last().icon, pennant::ui::Icon::Error);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(target.size(), QSize(157, 196));
}

} // namespace
