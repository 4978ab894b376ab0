/*
 * Plays a picture source without a device: a file dialog takes the place of the camera and a
 * bitmap file carries the result to the caller. Three flags keep the order of calls: the manager
 * is open before a source is opened, the source is open before it is enabled, and it is enabled
 * with a picture held before a transfer. A call refused by these flags answers Failure and leaves
 * a condition code for conditionCode to hand out. The picture, target file, pending count and next
 * request travel together in held_, from enableSource through transferFile to endTransfer.
 */
#include "platform/capture/SourceManager.h"

#include "platform/dialogs/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace pennant::capture {

namespace {
// Condition codes the shipped source reports.
constexpr int kBummer = 1, kNoSource = 3, kBadValue = 10, kSequence = 11;
} // namespace

const QString FileSourceManager::SourceName = QStringLiteral("Picture File");

Rc FileSourceManager::fail(int condition)
{
    // Kept until conditionCode reads it; a later call that succeeds does not clear it.
    condition_ = condition;
    return Rc::Failure;
}

Rc FileSourceManager::openManager(const AppIdentity &)
{
    managerOpen_ = true;
    return Rc::Success;
}

Rc FileSourceManager::closeManager()
{
    // Closing again is harmless.
    managerOpen_ = false;
    sourceOpen_ = enabled_ = false;
    return Rc::Success;
}

int FileSourceManager::conditionCode(bool)
{
    const int c = condition_;
    // Reading clears the code, so a second read gives 0.
    condition_ = 0;
    return c;
}

Rc FileSourceManager::userSelect(SourceIdentity &source)
{
    if (!managerOpen_)
        return fail(kSequence);
    const int chosen = ui::dialogs().chooseFromList(QStringLiteral("Select Source"), QStringLiteral("Sources"),
                                                    {SourceName}, 0);
    if (chosen < 0) {
        // A cancel carries no condition. TWebCamera::SelectSource reads the code after it all the
        // same, and a stale 11 would turn its -300 into -311.
        condition_ = 0;
        return Rc::Cancel;
    }
    source = {1, SourceName};
    return Rc::Success;
}

Rc FileSourceManager::getFirst(SourceIdentity &source)
{
    if (!managerOpen_)
        return fail(kSequence);
    source = {1, SourceName};
    return Rc::Success;
}

Rc FileSourceManager::getNext(SourceIdentity &)
{
    return Rc::EndOfList;
}

Rc FileSourceManager::openSource(const SourceIdentity &source)
{
    if (!managerOpen_)
        return fail(kSequence);
    if (source.ProductName != SourceName)
        return fail(kNoSource);
    sourceOpen_ = true;
    held_.picture = QImage();
    held_.pending = 0;
    held_.request = SourceRequest::None;
    return Rc::Success;
}

Rc FileSourceManager::closeSource()
{
    if (!sourceOpen_)
        return fail(kSequence);
    sourceOpen_ = enabled_ = false;
    held_.picture = QImage();
    return Rc::Success;
}

Rc FileSourceManager::setTransferCount(int count)
{
    if (!sourceOpen_)
        return fail(kSequence);
    // The count is checked but not stored. A count of 2 would reach a user of TWebCamera as -600 -
    // 10 = -610.
    return count == 1 || count == -1 ? Rc::Success : fail(kBadValue);
}

Rc FileSourceManager::setFileTransfer(const QString &file)
{
    if (!sourceOpen_)
        return fail(kSequence);
    held_.file = file;
    return Rc::Success;
}

Rc FileSourceManager::enableSource(bool, QObject *)
{
    if (!sourceOpen_)
        return fail(kSequence);
    // Set before the dialog and kept when no picture comes of it: the close request is answered
    // with disableSource, which fails on a source that is not enabled.
    enabled_ = true;
    // The source's own window: the choice of a picture file.
    const QString file = ui::dialogs().openFileName(
        QStringLiteral("Take a photo"), QString(), QStringLiteral("Picture Files (*.jpg *.jpeg *.bmp *.png)"));
    // Answers Success with a close request rather than Cancel, because TWebCamera::EnableSource
    // aborts on Cancel.
    if (file.isEmpty()) {
        held_.request = SourceRequest::CloseDsReq;
        return Rc::Success;
    }
    held_.picture = QImage(file);
    if (held_.picture.isNull()) {
        ui::dialogs().message(
            QStringLiteral("Image file is corrupted. Please try loading in a graphics editor and re-saving as jpg"),
            ui::Icon::Warning);
        held_.request = SourceRequest::CloseDsReq;
        return Rc::Success;
    }
    held_.pending = 1;
    held_.request = SourceRequest::XferReady;
    return Rc::Success;
}

Rc FileSourceManager::disableSource()
{
    if (!enabled_)
        return fail(kSequence);
    enabled_ = false;
    return Rc::Success;
}

SourceRequest FileSourceManager::takeRequest()
{
    return held_.take();
}

Rc FileSourceManager::imageInfo()
{
    if (!enabled_ || held_.picture.isNull())
        return fail(kSequence);
    return Rc::Success;
}

Rc FileSourceManager::transferFile()
{
    if (!enabled_ || held_.picture.isNull())
        return fail(kSequence);
    if (const int condition = held_.write())
        return fail(condition);
    // The camera loads the file only on XferDone; a plain Success would end the transfer without a
    // picture.
    return Rc::XferDone;
}

Rc FileSourceManager::endTransfer(int *pending)
{
    if (!enabled_)
        return fail(kSequence);
    if (pending)
        *pending = held_.pending;
    return Rc::Success;
}

Rc FileSourceManager::resetTransfers()
{
    held_.pending = 0;
    held_.picture = QImage();
    return Rc::Success;
}

QString WriteTransferBitmap(const QImage &picture, const QString &file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    // The finished file is put in place by commit(). When an earlier step fails it is not reached,
    // and an existing file keeps its content.
    if (out.open(QIODevice::WriteOnly) && picture.save(&out, "BMP") && out.commit())
        return {};
    return QStringLiteral("The picture could not be written to %1.").arg(QDir::toNativeSeparators(file));
}

int HeldPicture::write()
{
    failure.clear();
    if (file.isEmpty())
        return kBummer;
    failure = WriteTransferBitmap(picture, file);
    if (!failure.isEmpty())
        return kBummer;
    // Reached only after a good write; endTransfer then reports that nothing is waiting.
    pending = 0;
    return 0;
}

SourceManagerLoader FileSourceManagerLoader()
{
    return [] {
        SourceManagerLoad load;
        load.LibraryFound = true;
        // Each load makes a new manager, so no flag or picture passes from one run to the next.
        load.Manager = std::make_unique<FileSourceManager>();
        return load;
    };
}

} // namespace pennant::capture
