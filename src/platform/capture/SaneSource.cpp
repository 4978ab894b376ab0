#include "platform/capture/SaneSource.h"

#include "platform/dialogs/Dialogs.h"

#include <QByteArray>
#include <QStringList>

#include <sane/sane.h>

#include <dlfcn.h>

#include <cstring>
#include <type_traits>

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

    bool load(void *library)
    {
        const auto entry = [library](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(library, name));
            return fn != nullptr;
        };
        return entry(init, "sane_init") && entry(exit, "sane_exit") && entry(getDevices, "sane_get_devices") &&
               entry(open, "sane_open") && entry(close, "sane_close") &&
               entry(getParameters, "sane_get_parameters") && entry(start, "sane_start") &&
               entry(read, "sane_read") && entry(cancel, "sane_cancel");
    }
};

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
    std::memcpy(&v, p, 2);
    return uchar(v >> 8);
}

// The picture the frames make; null for a kind of picture not read here.
QImage pictureOf(const QList<Frame> &frames)
{
    if (frames.isEmpty())
        return {};
    const SANE_Parameters &p = frames.first().parameters;
    const int width = p.pixels_per_line, bpl = p.bytes_per_line;
    if (width <= 0 || bpl <= 0 || (p.depth != 1 && p.depth != 8 && p.depth != 16))
        return {};
    const int lines = int(frames.first().data.size() / bpl);
    if (lines <= 0)
        return {};
    const auto sample = [&](const Frame &f, int y, int x, int channel, int channels) -> uchar {
        const auto *row = reinterpret_cast<const uchar *>(f.data.constData()) + qsizetype(y) * bpl;
        if (p.depth == 1) // lineart: a set bit is black
            return (row[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
        if (p.depth == 8)
            return row[x * channels + channel];
        return high(row + 2 * (x * channels + channel));
    };
    QImage image(width, lines, QImage::Format_RGB32);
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

class SaneSourceManager : public SourceManager {
public:
    explicit SaneSourceManager(const SaneApi &api) : api_(api) {}
    ~SaneSourceManager() override { shutDown(); }

    Rc openManager(const AppIdentity &app) override
    {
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
        if (chosen < 0) {
            condition_ = 0;
            return Rc::Cancel;
        }
        source = chosen == 0 ? SourceIdentity{1, FileSourceManager::SourceName}
                             : SourceIdentity{unsigned(chosen + 1), devices_[chosen - 1].product};
        return Rc::Success;
    }

    // The picture-file source first: finding it asks no device.
    Rc getFirst(SourceIdentity &source) override
    {
        if (!initialised_)
            return fail(kSequence);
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
        QString name = source.ProductName;
        for (const Device &d : devices_)
            if (d.product == source.ProductName)
                name = d.name;
        SANE_Handle handle = nullptr;
        const SANE_Status status = api_.open(name.toLocal8Bit().constData(), &handle);
        if (status != SANE_STATUS_GOOD)
            return fail(status == SANE_STATUS_DEVICE_BUSY ? kBusy : kNoSource);
        handle_ = handle;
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
        // The device scans one picture with its own settings.
        QList<Frame> frames;
        for (;;) {
            SANE_Status status = api_.start(handle_);
            Frame frame;
            if (status == SANE_STATUS_GOOD)
                status = api_.getParameters(handle_, &frame.parameters);
            while (status == SANE_STATUS_GOOD) {
                SANE_Byte buffer[65536];
                SANE_Int length = 0;
                status = api_.read(handle_, buffer, SANE_Int(sizeof buffer), &length);
                if (status == SANE_STATUS_GOOD && length > 0)
                    frame.data.append(reinterpret_cast<const char *>(buffer), length);
            }
            if (status == SANE_STATUS_CANCELLED) {
                api_.cancel(handle_);
                held_.request = SourceRequest::CloseDsReq;
                return Rc::Success;
            }
            if (status != SANE_STATUS_EOF) {
                api_.cancel(handle_);
                enabled_ = false;
                return fail(kBummer);
            }
            frames << frame;
            if (frame.parameters.last_frame || frames.size() >= 3)
                break;
        }
        api_.cancel(handle_);
        held_.picture = pictureOf(frames);
        if (held_.picture.isNull()) {
            enabled_ = false;
            return fail(kBadValue);
        }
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
        if (const int condition = held_.write())
            return fail(condition);
        return Rc::XferDone;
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
    Rc fail(int condition)
    {
        condition_ = condition;
        return Rc::Failure;
    }

    void readDevices()
    {
        devices_.clear();
        const SANE_Device **list = nullptr;
        if (api_.getDevices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
            return;
        for (int i = 0; list[i]; ++i) {
            const SANE_Device *d = list[i];
            Device device;
            device.name = QString::fromLocal8Bit(d->name);
            device.product = device.name.left(kProductNameLength);
            device.shown = QStringLiteral("%1 %2 (%3)")
                               .arg(QString::fromLocal8Bit(d->vendor), QString::fromLocal8Bit(d->model), device.name)
                               .simplified();
            devices_ << device;
        }
    }

    void shutDown()
    {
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

    SaneApi api_;
    FileSourceManager files_;
    bool fileSource_ = false;
    bool initialised_ = false, enabled_ = false;
    SANE_Handle handle_ = nullptr;
    QList<Device> devices_;
    qsizetype next_ = 0;
    int condition_ = 0;
    HeldPicture held_;
};

} // namespace

SourceManagerLoader SaneSourceManagerLoader(const QString &library)
{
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
        if (api.load(handle))
            load.Manager = std::make_unique<SaneSourceManager>(api);
        return load;
    };
}

} // namespace pennant::capture
