/*
 * Loads the SANE library at run time and offers its devices, together with the picture-file
 * source, through one source manager. The loader fills a table of entry points; the manager copies
 * it, lists devices, opens one and turns each call into library calls, or passes it to the file
 * source when that one was opened last. Enabling a device builds a short-lived session on the open
 * handle, which reads frames on a second thread and assembles them into one image. The manager
 * then holds that image until it is transferred or reset. The library has to be initialised before
 * a device is opened, and the handle closed before the library is shut down.
 */
#include "platform/capture/SaneSource.h"

#include "platform/capture/ScanSession.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/net/Beside.h"

#include <QByteArray>
#include <QStringList>

#include <sane/sane.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <utility>

// A scanner's driver may read from its device on a thread of its own and stop
// that thread by cancelling it, having asked for it to be cancelled at any
// instruction. A thread cancelled inside malloc or free leaves the heap's lock
// taken: the driver's next thread, or the cancelled one as it ends, then waits
// for it for ever, and the scan never ends. A driver's thread is cancelled
// only where it waits (a read, a write, a sleep) instead, which stops its
// reader just as soon; every other caller gets what it asks for. The program
// exports this name (see the library's link options), so the drivers it loads
// call it.
extern "C" __attribute__((visibility("default"))) int pthread_setcanceltype(int type, int *oldtype)
{
    using SetCancelType = int (*)(int, int *);
    // RTLD_NEXT looks past this definition to the next one in the search order; a lookup that
    // began here could find this function again and call itself without end. The static keeps the
    // result, so the search runs once.
    static const auto real = reinterpret_cast<SetCancelType>(::dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    if (!real)
        return ENOSYS;
    if (type == PTHREAD_CANCEL_ASYNCHRONOUS) {
        // The return address lies in the code that made the call, so dladdr names the library that
        // asked. Comparing the first 7 characters of the file name matches libsane.so.1 as well as
        // backends named like libsane-test.so.1.
        Dl_info caller{};
        if (::dladdr(__builtin_return_address(0), &caller) && caller.dli_fname &&
            std::strncmp(::basename(caller.dli_fname), "libsane", 7) == 0)
            type = PTHREAD_CANCEL_DEFERRED;
    }
    return real(type, oldtype);
}

namespace pennant::capture {

const QString SaneLibraryName = QStringLiteral("libsane.so.1");

namespace {

// Condition codes of the protocol that the devices' failures map to.
constexpr int kBummer = 1, kNoSource = 3, kBusy = 4, kBadValue = 10, kSequence = 11;
constexpr qsizetype kProductNameLength = 33;

// The library's entry points.
struct SaneApi {
    SANE_Status (*init)(SANE_Int *, SANE_Auth_Callback) = nullptr;
    void (*exit)() = nullptr;
    SANE_Status (*getDevices)(const SANE_Device ***, SANE_Bool) = nullptr;
    SANE_Status (*open)(SANE_String_Const, SANE_Handle *) = nullptr;
    void (*close)(SANE_Handle) = nullptr;
    SANE_Status (*getParameters)(SANE_Handle, SANE_Parameters *) = nullptr;
    SANE_Status (*start)(SANE_Handle) = nullptr;
    SANE_Status (*read)(SANE_Handle, SANE_Byte *, SANE_Int, SANE_Int *) = nullptr;
    void (*cancel)(SANE_Handle) = nullptr;
    const SANE_Option_Descriptor *(*optionDescriptor)(SANE_Handle, SANE_Int) = nullptr;
    SANE_Status (*controlOption)(SANE_Handle, SANE_Int, SANE_Action, void *, SANE_Int *) = nullptr;
    SANE_String_Const (*statusText)(SANE_Status) = nullptr;

    // Succeeds only when every entry point is found. The chain stops at the first missing name and
    // leaves the later pointers null, so a table for which this returned false must not be used.
    bool load(void *library)
    {
        // The pointer type comes from the field passed in, so each field's declaration has to
        // match the library's signature; dlsym checks nothing but the name.
        const auto entry = [library](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(library, name));
            return fn != nullptr;
        };
        return entry(init, "sane_init") && entry(exit, "sane_exit") && entry(getDevices, "sane_get_devices") &&
               entry(open, "sane_open") && entry(close, "sane_close") &&
               entry(getParameters, "sane_get_parameters") && entry(start, "sane_start") &&
               entry(read, "sane_read") && entry(cancel, "sane_cancel") &&
               entry(optionDescriptor, "sane_get_option_descriptor") &&
               entry(controlOption, "sane_control_option") && entry(statusText, "sane_strstatus");
    }
};

// Three names for one device: openSource() finds an entry by product and opens it by name, since a
// cut product name may no longer open anything.
struct Device {
    QString name;    // the SANE name, opened by it
    QString product; // the product name the camera keeps (the name, cut to its length)
    QString shown;   // vendor, model and name, for the selection
};

// One frame of a scan: its parameters and its bytes.
struct Frame {
    SANE_Parameters parameters{};
    QByteArray data;
};

// The value of a 16-bit sample kept in 8 bits (the samples are in the machine's order).
inline uchar high(const uchar *p)
{
    quint16 v;
    // Copied byte by byte because a sample may start at an address not aligned for 16 bits. A
    // sample of 0xABCD gives 0xAB.
    std::memcpy(&v, p, 2);
    return uchar(v >> 8);
}

// The picture the frames make; null for a kind of picture not read here.
QImage pictureOf(const QList<Frame> &frames)
{
    if (frames.isEmpty())
        return {};
    // The first frame's parameters hold for the whole picture: its width, depth and line length
    // are applied to the other passes too.
    const SANE_Parameters &p = frames.first().parameters;
    const int width = p.pixels_per_line, bpl = p.bytes_per_line;
    if (width <= 0 || bpl <= 0 || (p.depth != 1 && p.depth != 8 && p.depth != 16))
        return {};
    // The height comes from the bytes received, not from the announced line count, which SANE lets
    // a device leave unknown (-1). With 300 bytes a line, 1000 bytes make 3 lines and the last 100
    // bytes are dropped.
    const int lines = int(frames.first().data.size() / bpl);
    if (lines <= 0)
        return {};
    // Gives one channel of one pixel as 0 to 255, whatever the depth. The row offset is computed
    // as qsizetype, since line number times line length can exceed an int in a large scan.
    const auto sample = [&](const Frame &f, int y, int x, int channel, int channels) -> uchar {
        const auto *row = reinterpret_cast<const uchar *>(f.data.constData()) + qsizetype(y) * bpl;
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 with the mask 0x20.
        if (p.depth == 1) // lineart: a set bit is black
            return (row[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
        if (p.depth == 8)
            return row[x * channels + channel];
        // Offsets count samples, then double for the two bytes of each: pixel 2, channel 1 of 3
        // starts at byte 2 * (2 * 3 + 1) = 14.
        return high(row + 2 * (x * channels + channel));
    };
    QImage image(width, lines, QImage::Format_RGB32);
    // Gray and RGB pictures are complete in the first frame, so later frames are not looked at.
    // Gray repeats its one sample in all three colours.
    if (p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB) {
        const int channels = p.format == SANE_FRAME_RGB ? 3 : 1;
        for (int y = 0; y < lines; ++y) {
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = channels == 3 ? qRgb(sample(frames[0], y, x, 0, 3), sample(frames[0], y, x, 1, 3),
                                              sample(frames[0], y, x, 2, 3))
                                       : qRgb(sample(frames[0], y, x, 0, 1), sample(frames[0], y, x, 0, 1),
                                              sample(frames[0], y, x, 0, 1));
        }
        return image;
    }
    // Three passes, one band each.
    const Frame *bands[3] = {nullptr, nullptr, nullptr};
    // The passes may come in any order, as each is filed by its own format. A pass with fewer
    // bytes than the first frame's whole lines is left out, because the loop below would read past
    // its end; a colour that is then missing makes the result null.
    for (const Frame &f : frames)
        if (f.parameters.format >= SANE_FRAME_RED && f.parameters.format <= SANE_FRAME_BLUE &&
            f.data.size() >= qsizetype(lines) * bpl)
            bands[f.parameters.format - SANE_FRAME_RED] = &f;
    if (!bands[0] || !bands[1] || !bands[2])
        return {};
    for (int y = 0; y < lines; ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = qRgb(sample(*bands[0], y, x, 0, 1), sample(*bands[1], y, x, 0, 1), sample(*bands[2], y, x, 0, 1));
    }
    return image;
}

// The unit a setting is measured in, as shown after its value.
QString unitText(SANE_Unit unit)
{
    switch (unit) {
    case SANE_UNIT_PIXEL: return QStringLiteral("pixels");
    case SANE_UNIT_BIT: return QStringLiteral("bits");
    case SANE_UNIT_MM: return QStringLiteral("mm");
    case SANE_UNIT_DPI: return QStringLiteral("dpi");
    case SANE_UNIT_PERCENT: return QStringLiteral("%");
    case SANE_UNIT_MICROSECOND: return QStringLiteral("\u00b5s");
    default: return {};
    }
}

// One open device as its window drives it. The scan's reading runs on a
// thread of its own; the calling thread only asks for the device to stop
// (which the interface allows at any time, from anywhere).
class SaneScanSession : public ScanSession {
public:
    // The session borrows both the table and the handle: it neither opens nor closes the device,
    // and the manager must outlive it.
    SaneScanSession(const SaneApi &api, SANE_Handle handle, QString title)
        : api_(api), handle_(handle), title_(std::move(title))
    {
    }

    QString deviceTitle() const override { return title_; }

    QList<ScanOption> options() override
    {
        QList<ScanOption> list;
        QString group;
        // Option 0 is SANE's own count of the options, so the settings start at 1. The first null
        // descriptor marks the end of the list.
        for (SANE_Int i = 1;; ++i) {
            const SANE_Option_Descriptor *d = api_.optionDescriptor(handle_, i);
            if (!d)
                break;
            // A group is only a heading: its title applies to the settings that follow, until the
            // next group replaces it.
            if (d->type == SANE_TYPE_GROUP) {
                group = text(d->title);
                continue;
            }
            if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
                continue;
            // Tables of values (gamma curves and the like) are not offered.
            if (d->type != SANE_TYPE_STRING && d->type != SANE_TYPE_BUTTON && d->size != SANE_Int(sizeof(SANE_Word)))
                continue;
            ScanOption o;
            o.index = i;
            o.name = text(d->name);
            o.title = text(d->title);
            o.description = text(d->desc);
            o.group = group;
            o.unit = unitText(d->unit);
            o.advanced = (d->cap & SANE_CAP_ADVANCED) != 0;
            const bool fixed = d->type == SANE_TYPE_FIXED;
            // Fixed-point words carry 16 fractional bits, so 0x18000 becomes 1.5. Range limits and
            // listed numbers go through the same conversion and stay comparable with the value.
            const auto number = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
            switch (d->type) {
            case SANE_TYPE_BOOL: o.kind = ScanOption::Kind::Check; break;
            case SANE_TYPE_INT: o.kind = ScanOption::Kind::Whole; break;
            case SANE_TYPE_FIXED: o.kind = ScanOption::Kind::Decimal; break;
            // The device's size counts the closing zero byte, so a size of 32 leaves 31 bytes for
            // the text.
            case SANE_TYPE_STRING: o.kind = ScanOption::Kind::Text; o.maxLength = qMax(0, d->size - 1); break;
            case SANE_TYPE_BUTTON: o.kind = ScanOption::Kind::Button; break;
            // This continues the outer loop, so a setting of a type unknown here is not listed.
            default: continue;
            }
            if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range &&
                (d->type == SANE_TYPE_INT || fixed)) {
                o.ranged = true;
                o.minimum = number(d->constraint.range->min);
                o.maximum = number(d->constraint.range->max);
                o.step = number(d->constraint.range->quant);
            } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list &&
                       (d->type == SANE_TYPE_INT || fixed)) {
                // The first word of the list is its length: {3, 75, 150, 300} gives the three
                // numbers after it.
                for (SANE_Int n = 1; n <= d->constraint.word_list[0]; ++n)
                    o.numbers << number(d->constraint.word_list[n]);
            } else if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list &&
                       d->type == SANE_TYPE_STRING) {
                // A list of strings has no count and ends with a null pointer.
                for (int n = 0; d->constraint.string_list[n]; ++n)
                    o.texts << text(d->constraint.string_list[n]);
            }
            if (d->type == SANE_TYPE_STRING) {
                // The device writes up to its declared size into this buffer. It holds at least
                // one byte and starts zeroed, so an untouched buffer reads as an empty text.
                QByteArray value(qMax(1, int(d->size)), '\0');
                if (api_.controlOption(handle_, i, SANE_ACTION_GET_VALUE, value.data(), nullptr) == SANE_STATUS_GOOD)
                    o.value = QString::fromLocal8Bit(value.constData());
            } else if (d->type != SANE_TYPE_BUTTON) {
                SANE_Word w = 0;
                // If the device refuses to tell the value, the setting is still listed, with an
                // invalid QVariant as its value.
                if (api_.controlOption(handle_, i, SANE_ACTION_GET_VALUE, &w, nullptr) == SANE_STATUS_GOOD)
                    o.value = d->type == SANE_TYPE_BOOL  ? QVariant(w != SANE_FALSE)
                              : d->type == SANE_TYPE_INT ? QVariant(int(w))
                                                         : QVariant(SANE_UNFIX(w));
            }
            list << o;
        }
        return list;
    }

    QString setOption(int index, const QVariant &value) override
    {
        // The descriptor is fetched afresh, since setting one option can make another inactive
        // after options() listed it.
        const SANE_Option_Descriptor *d = api_.optionDescriptor(handle_, index);
        if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
            return statusOf(SANE_STATUS_INVAL);
        SANE_Int info = 0;
        SANE_Status status;
        switch (d->type) {
        case SANE_TYPE_STRING: {
            QByteArray bytes = value.toString().toLocal8Bit();
            // The text is cut to leave room for the closing zero, then padded to the declared
            // size, because the device may use the whole buffer. With a size of 5, "Colour"
            // becomes "Colo" and one zero byte.
            bytes.truncate(qMax(0, d->size - 1));
            bytes.append(QByteArray(qMax(1, int(d->size)) - bytes.size(), '\0'));
            status = api_.controlOption(handle_, index, SANE_ACTION_SET_VALUE, bytes.data(), &info);
            break;
        }
        case SANE_TYPE_BUTTON:
            status = api_.controlOption(handle_, index, SANE_ACTION_SET_VALUE, nullptr, &info);
            break;
        default: {
            // The value is passed as one word; a setting of several words would make the device
            // read beyond it.
            if (d->size != SANE_Int(sizeof(SANE_Word)))
                return statusOf(SANE_STATUS_UNSUPPORTED);
            // Decimals become fixed-point (1.5 is stored as 98304) and whole numbers are rounded,
            // so 2.6 is sent as 3.
            SANE_Word w = d->type == SANE_TYPE_BOOL    ? (value.toBool() ? SANE_TRUE : SANE_FALSE)
                          : d->type == SANE_TYPE_FIXED ? SANE_FIX(value.toDouble())
                                                       : SANE_Word(qRound(value.toDouble()));
            status = api_.controlOption(handle_, index, SANE_ACTION_SET_VALUE, &w, &info);
        }
        }
        return status == SANE_STATUS_GOOD ? QString() : statusOf(status);
    }

    QSize expectedSize() override
    {
        SANE_Parameters p{};
        // SANE reports -1 lines when the height is not known beforehand; the default QSize
        // returned then is invalid.
        if (api_.getParameters(handle_, &p) != SANE_STATUS_GOOD || p.pixels_per_line <= 0 || p.lines <= 0)
            return {};
        return {p.pixels_per_line, p.lines};
    }

    ScanOutcome scan(const std::function<bool()> &cancelled,
                     const std::function<void(qint64, qint64)> &progress) override
    {
        // Results of an earlier scan are dropped first, so that a failed or cancelled scan leaves
        // no old picture for picture() to return.
        picture_ = QImage();
        failure_.clear();
        condition_ = 0;
        // The reading thread writes these counts while the progress callback reads them, hence the
        // atomics.
        std::atomic<qint64> done{0}, expected{0};
        std::atomic_bool stopped{false};
        // Runs the whole conversation with the device. Each turn of the outer loop starts one
        // frame and reads it to its end; the status that leaves the loop tells the outcome, with
        // SANE_STATUS_EOF meaning that the last frame came in complete.
        const auto work = [&](const std::atomic_bool &stop) {
            QList<Frame> frames;
            SANE_Status status = SANE_STATUS_GOOD;
            for (;;) {
                if (stop) {
                    status = SANE_STATUS_CANCELLED;
                    break;
                }
                status = api_.start(handle_);
                Frame frame;
                if (status == SANE_STATUS_GOOD)
                    status = api_.getParameters(handle_, &frame.parameters);
                // The total is worked out once, from the first frame, and counts all three passes
                // when the first is a single colour band: 100 lines of 300 bytes give 90000. It
                // stays 0 when the line count is unknown.
                if (status == SANE_STATUS_GOOD && frames.isEmpty()) {
                    const SANE_Parameters &p = frame.parameters;
                    const bool bands = p.format >= SANE_FRAME_RED && p.format <= SANE_FRAME_BLUE;
                    if (p.lines > 0 && p.bytes_per_line > 0)
                        expected = qint64(p.lines) * p.bytes_per_line * (bands ? 3 : 1);
                }
                while (status == SANE_STATUS_GOOD) {
                    // The flag is looked at between reads only; a read that is waiting for the
                    // device is ended by the stopDevice() call on the calling thread.
                    if (stop) {
                        status = SANE_STATUS_CANCELLED;
                        break;
                    }
                    SANE_Byte buffer[65536];
                    SANE_Int length = 0;
                    status = api_.read(handle_, buffer, SANE_Int(sizeof buffer), &length);
                    // A read may return less than the buffer holds, or nothing yet, so only the
                    // reported length is added and the loop goes on until the status changes.
                    if (status == SANE_STATUS_GOOD && length > 0) {
                        frame.data.append(reinterpret_cast<const char *>(buffer), length);
                        done += length;
                    }
                }
                // After an error or a cancellation the unfinished frame is not kept.
                if (status != SANE_STATUS_EOF)
                    break;
                frames << frame;
                // A device scanning in three passes leaves last_frame unset until the final one.
                // The limit of three ends the loop even if the device never sets it.
                if (frame.parameters.last_frame || frames.size() >= 3)
                    break;
            }
            stopDevice();  // the device is ready for the next scan
            return std::make_pair(status, frames);
        };
        // The three functions share the local counters and flags by reference, so none of them may
        // run after this call has returned.
        const auto [status, frames] = net::runBeside<std::pair<SANE_Status, QList<Frame>>>(
            work,
            [&] {
                // Testing stopped first means that, once the answer was yes, the caller is not
                // asked again and the device is not stopped a second time from here.
                if (!stopped && cancelled && cancelled()) {
                    stopped = true;
                    stopDevice();
                }
                return stopped.load();
            },
            [&] {
                if (progress)
                    progress(done, expected);
            });
        // Checked before the status, because a cancelled device may report another error, or may
        // just have finished; the caller's wish to stop wins in either case.
        if (stopped || status == SANE_STATUS_CANCELLED)
            return ScanOutcome::Cancelled;
        if (status != SANE_STATUS_EOF) {
            condition_ = kBummer;
            failure_ = statusOf(status);
            return ScanOutcome::Failed;
        }
        picture_ = pictureOf(frames);
        if (picture_.isNull()) {
            condition_ = kBadValue;
            failure_ = QStringLiteral("The device gave a kind of picture that cannot be read");
            return ScanOutcome::Failed;
        }
        // A last report with the final byte count, which the calls made during the reading may
        // have missed.
        if (progress)
            progress(done, expected);
        return ScanOutcome::Taken;
    }

    QImage picture() const override { return picture_; }
    QString failure() const override { return failure_; }
    // The condition code of the last failed scan.
    int condition() const { return condition_; }

private:
    static QString text(const char *s) { return s ? QString::fromLocal8Bit(s) : QString(); }
    QString statusOf(SANE_Status status) const { return text(api_.statusText(status)); }
    // Stops the device (from either thread, once at a time).
    void stopDevice()
    {
        // The reading thread calls this at the end of a scan and may meet the calling thread's
        // stop; the lock keeps the two cancel calls from overlapping.
        const std::lock_guard lock(stopping_);
        api_.cancel(handle_);
    }

    const SaneApi &api_;
    SANE_Handle handle_;
    QString title_;
    QImage picture_;
    QString failure_;
    int condition_ = 0;
    std::mutex stopping_;
};

// Holds the state between calls. openSource() sets fileSource_, which decides where later calls
// go; for a device, handle_ is set from openSource() to closeSource() and enabled_ from
// enableSource() to disableSource(). A call made out of that order fails with kSequence.
class SaneSourceManager : public SourceManager {
public:
    explicit SaneSourceManager(const SaneApi &api) : api_(api) {}
    ~SaneSourceManager() override { shutDown(); }

    Rc openManager(const AppIdentity &app) override
    {
        // Opening again while the library is initialised skips sane_init, which shutDown() pairs
        // with a single sane_exit. The null callback means that no device can ask for a login.
        if (!initialised_) {
            SANE_Int version = 0;
            if (api_.init(&version, nullptr) != SANE_STATUS_GOOD)
                return fail(kBummer);
            initialised_ = true;
        }
        return files_.openManager(app);
    }

    Rc closeManager() override
    {
        shutDown();
        return files_.closeManager();
    }

    int conditionCode(bool fromSource) override
    {
        if (fileSource_)
            return files_.conditionCode(fromSource);
        // Reading the condition clears it, so a second call returns 0 until something fails again.
        const int c = condition_;
        condition_ = 0;
        return c;
    }

    Rc userSelect(SourceIdentity &source) override
    {
        if (!initialised_)
            return fail(kSequence);
        readDevices();
        QStringList items{FileSourceManager::SourceName};
        for (const Device &d : devices_)
            items << d.shown;
        const int chosen = ui::dialogs().chooseFromList(QStringLiteral("Select Source"), QStringLiteral("Sources"),
                                                        items, 0);
        // Giving up is not a failure, so no condition from an earlier call is left behind.
        if (chosen < 0) {
            condition_ = 0;
            return Rc::Cancel;
        }
        // Row 0 is the file source, so row n stands for device n - 1 and gets the id n + 1:
        // choosing row 2 gives devices_[1] with id 3.
        source = chosen == 0 ? SourceIdentity{1, FileSourceManager::SourceName}
                             : SourceIdentity{unsigned(chosen + 1), devices_[chosen - 1].product};
        return Rc::Success;
    }

    // The picture-file source first: finding it asks no device.
    Rc getFirst(SourceIdentity &source) override
    {
        if (!initialised_)
            return fail(kSequence);
        // -1 tells getNext() that the devices have yet to be asked for, so each new walk through
        // the list reads them afresh.
        next_ = -1;
        source = {1, FileSourceManager::SourceName};
        return Rc::Success;
    }

    Rc getNext(SourceIdentity &source) override
    {
        if (next_ < 0) {
            readDevices();
            next_ = 0;
        }
        if (next_ >= devices_.size())
            return Rc::EndOfList;
        // Id 1 belongs to the file source, so the device at index 0 gets id 2, the same numbering
        // as in userSelect().
        source = {unsigned(next_ + 2), devices_[next_].product};
        ++next_;
        return Rc::Success;
    }

    Rc openSource(const SourceIdentity &source) override
    {
        if (!initialised_)
            return fail(kSequence);
        fileSource_ = source.ProductName == FileSourceManager::SourceName;
        if (fileSource_)
            return files_.openSource(source);
        if (devices_.isEmpty())
            readDevices();
        // The lookup recovers the full name behind a cut product name. A name that is not in the
        // list is tried as it stands, so a device the library did not list can still be opened by
        // its SANE name.
        QString name = source.ProductName;
        for (const Device &d : devices_)
            if (d.product == source.ProductName)
                name = d.name;
        SANE_Handle handle = nullptr;
        const SANE_Status status = api_.open(name.toLocal8Bit().constData(), &handle);
        if (status != SANE_STATUS_GOOD)
            return fail(status == SANE_STATUS_DEVICE_BUSY ? kBusy : kNoSource);
        handle_ = handle;
        openedName_ = name;
        // What an earlier device left behind is cleared, so that neither its picture nor its
        // request shows up for this one.
        held_.picture = QImage();
        held_.pending = 0;
        held_.request = SourceRequest::None;
        return Rc::Success;
    }

    Rc closeSource() override
    {
        if (fileSource_)
            return files_.closeSource();
        if (!handle_)
            return fail(kSequence);
        api_.close(handle_);
        handle_ = nullptr;
        enabled_ = false;
        held_.picture = QImage();
        return Rc::Success;
    }

    Rc setTransferCount(int count) override
    {
        if (fileSource_)
            return files_.setTransferCount(count);
        if (!handle_)
            return fail(kSequence);
        // One enabling yields one picture, so a count such as 2 is refused.
        return count == 1 || count == -1 ? Rc::Success : fail(kBadValue);
    }

    Rc setFileTransfer(const QString &file) override
    {
        if (fileSource_)
            return files_.setFileTransfer(file);
        if (!handle_)
            return fail(kSequence);
        held_.file = file;
        return Rc::Success;
    }

    Rc enableSource(bool showUI, QObject *parent) override
    {
        if (fileSource_)
            return files_.enableSource(showUI, parent);
        if (!handle_)
            return fail(kSequence);
        enabled_ = true;
        SaneScanSession session(api_, handle_, titleOf(openedName_));
        if (showUI && scanWindow()) {
            // The device's window: its settings, then the scan; giving up
            // closes the source without a picture.
            if (!scanWindow()(session, parent) || session.picture().isNull()) {
                // The call itself succeeds: the caller learns through takeRequest() that there is
                // nothing to transfer. The source stays enabled, so disableSource() still works
                // afterwards.
                held_.request = SourceRequest::CloseDsReq;
                return Rc::Success;
            }
        } else {
            // No window: the device scans one picture with the settings it has.
            switch (session.scan({}, {})) {
            case ScanOutcome::Cancelled:
                held_.request = SourceRequest::CloseDsReq;
                return Rc::Success;
            case ScanOutcome::Failed:
                // A failed scan undoes the enabling, so the caller has nothing to disable; the
                // session's condition is saved before the session goes.
                enabled_ = false;
                return fail(session.condition());
            case ScanOutcome::Taken:
                break;
            }
        }
        // The session ends with this method, so the picture moves into held_, where imageInfo()
        // and transferFile() look for it.
        held_.picture = session.picture();
        held_.pending = 1;
        held_.request = SourceRequest::XferReady;
        return Rc::Success;
    }

    Rc disableSource() override
    {
        if (fileSource_)
            return files_.disableSource();
        if (!enabled_)
            return fail(kSequence);
        enabled_ = false;
        return Rc::Success;
    }

    SourceRequest takeRequest() override
    {
        if (fileSource_)
            return files_.takeRequest();
        return held_.take();
    }

    Rc imageInfo() override
    {
        if (fileSource_)
            return files_.imageInfo();
        return enabled_ && !held_.picture.isNull() ? Rc::Success : fail(kSequence);
    }

    Rc transferFile() override
    {
        if (fileSource_)
            return files_.transferFile();
        if (!enabled_ || held_.picture.isNull())
            return fail(kSequence);
        // A result of zero means the file was written; any other value is the condition code to
        // report.
        if (const int condition = held_.write())
            return fail(condition);
        return Rc::XferDone;
    }

    QString transferFailure() const override
    {
        return fileSource_ ? files_.transferFailure() : held_.failure;
    }

    Rc endTransfer(int *pending) override
    {
        if (fileSource_)
            return files_.endTransfer(pending);
        if (!enabled_)
            return fail(kSequence);
        if (pending)
            *pending = held_.pending;
        return Rc::Success;
    }

    Rc resetTransfers() override
    {
        if (fileSource_)
            return files_.resetTransfers();
        held_.pending = 0;
        held_.picture = QImage();
        return Rc::Success;
    }

private:
    // Keeps the code for conditionCode() and returns Failure, so that a caller can do both in one
    // return statement.
    Rc fail(int condition)
    {
        condition_ = condition;
        return Rc::Failure;
    }

    void readDevices()
    {
        // Cleared before asking, so a failed query leaves an empty list instead of an outdated
        // one.
        devices_.clear();
        const SANE_Device **list = nullptr;
        // SANE_FALSE asks for devices on the network as well as local ones. The array belongs to
        // the library and may change with the next query, which is why the names are copied out.
        if (api_.getDevices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
            return;
        for (int i = 0; list[i]; ++i) {
            const SANE_Device *d = list[i];
            Device device;
            device.name = QString::fromLocal8Bit(d->name);
            device.product = device.name.left(kProductNameLength);
            // Passing all three texts to one arg() call keeps a percent sign in a name from being
            // taken for a placeholder. simplified() removes the gap an empty vendor leaves, giving
            // "Flatbed (test:0)".
            device.shown = QStringLiteral("%1 %2 (%3)")
                               .arg(QString::fromLocal8Bit(d->vendor), QString::fromLocal8Bit(d->model), device.name)
                               .simplified();
            devices_ << device;
        }
    }

    // The device as the selection shows it.
    QString titleOf(const QString &name) const
    {
        for (const Device &d : devices_)
            if (d.name == name)
                return d.shown;
        // A device opened by a name that is not in the list is titled with that name.
        return name;
    }

    void shutDown()
    {
        // The order matters: the scan is stopped, then the handle closed, and only then the
        // library shut down, since sane_exit ends the use of all handles. Each step resets its own
        // mark, so the destructor does nothing twice after closeManager().
        if (handle_) {
            api_.cancel(handle_);
            api_.close(handle_);
            handle_ = nullptr;
        }
        enabled_ = false;
        if (initialised_) {
            api_.exit();
            initialised_ = false;
        }
        devices_.clear();
    }

    // A copy of its own, because the loader's table is a local variable; sessions refer to this
    // one.
    SaneApi api_;
    FileSourceManager files_;
    bool fileSource_ = false;
    bool initialised_ = false, enabled_ = false;
    SANE_Handle handle_ = nullptr;
    QString openedName_;
    QList<Device> devices_;
    qsizetype next_ = 0;
    int condition_ = 0;
    HeldPicture held_;
};

} // namespace

SourceManagerLoader SaneSourceManagerLoader(const QString &library)
{
    // Nothing is loaded until the returned function is called. It keeps its own copy of the name,
    // so the argument need not live on.
    return [library] {
        SourceManagerLoad load;
        load.LibraryName = library;
        // The library stays loaded for the rest of the run: its backends may
        // still be in use when a manager goes.
        void *handle = ::dlopen(library.toLocal8Bit().constData(), RTLD_NOW | RTLD_GLOBAL);
        if (!handle)
            return load;
        load.LibraryFound = true;
        SaneApi api;
        // A library lacking an entry point leaves Manager null while LibraryFound is true, which
        // lets the caller tell this case from a missing library.
        if (api.load(handle))
            load.Manager = std::make_unique<SaneSourceManager>(api);
        return load;
    };
}

} // namespace pennant::capture
