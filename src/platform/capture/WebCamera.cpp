/*
 * Runs one picture capture as a chain of steps against a source manager: load and open the
 * manager, choose and open a source, set it up, enable it, then answer its requests. A step that
 * fails mostly goes through fail, which works out the error fields and throws CameraAbort. A
 * transfer request leads to TransferImage, which reads the bitmap back from disk for the target; a
 * close request goes straight to DisableSource. Both normally end in StopCamera, which drops the
 * manager and calls OnCameraStop. Library and SourceEnabled are the state the steps share, and
 * Library is null once the camera has stopped.
 */
#include "platform/capture/WebCamera.h"

#include <QDir>

namespace pennant::capture {

std::optional<QString> ConditionText(int condition)
{
    switch (condition) {
    case 1: return QStringLiteral("TWAIN operation failed.  No reason returned by device");
    case 2: return QStringLiteral("Insufficient memory to perform operation on TWAIN device");
    case 3: return QStringLiteral("No data source specified in TWAIN operation");
    case 4: return QStringLiteral("TWAIN data source has exhausted its maximum connections");
    case 5: return QStringLiteral("Error reported by TWAIN.  No reason given");
    case 6: return QStringLiteral("Unknown device capability");
    case 9: return QStringLiteral("Unrecognised protocol");
    case 10: return QStringLiteral("Data is outside of allowable range");
    case 11: return QStringLiteral("Operation out of expected sequence");
    case 12: return QStringLiteral("Unknown destination for TWAIN operation");
    case 13: return QStringLiteral("Device does not support specified capability");
    case 14: return QStringLiteral("Device does not support specified operation");
    case 15: return QStringLiteral("Specified capability has dependancy on other capability");
    default: return std::nullopt;
    }
}

TWebCamera::TWebCamera(SourceManagerLoader loader) : loader_(std::move(loader)) {}

TWebCamera::~TWebCamera() = default;

void TWebCamera::SetLoader(SourceManagerLoader loader)
{
    Library.reset();
    SourceEnabled = false;
    loader_ = std::move(loader);
}

QString TWebCamera::BitmapFile() const
{
    // Asked when the source is told where to write and again when the picture is read back, so
    // ExportFolder must give the same folder throughout a run.
    QString folder = ExportFolder ? ExportFolder() : QString();
    if (folder.isEmpty())
        folder = QDir::tempPath();
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("pennant.bmp");
}

void TWebCamera::fail(int base, bool fromSource, bool readCondition)
{
    // The base goes in first because ReadConditionCode subtracts from it: a source opened out of
    // sequence gives -400 - 11 = -411.
    ErrorCode = base;
    if (readCondition)
        ReadConditionCode(fromSource);
    throw CameraAbort();
}

void TWebCamera::ReadConditionCode(bool fromSource)
{
    LastStatus = Library ? Library->conditionCode(fromSource) : 0;
    ErrorCode -= LastStatus;
    // A condition without a text leaves the earlier ErrorMessage standing.
    if (const auto text = ConditionText(LastStatus))
        ErrorMessage = *text;
}

void TWebCamera::InitForImage(QObject *parentWindow, QImage *target)
{
    ErrorCode = 0;  // the code of this run
    TransferFailure.clear();
    DBImageMode = false;
    ParentWindow = parentWindow;
    // Only the pointer is kept, so the image must live until the run ends, which may be later,
    // through ProcessEvent.
    ImageTarget = target;
    LoadTwainLibrary();
    OpenSourceManager();
}

void TWebCamera::InitForDBImage(QObject *parentWindow, std::function<bool(const QImage &)> paste)
{
    ErrorCode = 0;  // the code of this run
    TransferFailure.clear();
    DBImageMode = true;
    ParentWindow = parentWindow;
    DBImageTarget = std::move(paste);
    LoadTwainLibrary();
    OpenSourceManager();
}

void TWebCamera::LoadTwainLibrary()
{
    // An empty loader gives a default load with LibraryFound false, so the run aborts just below
    // with -1.
    SourceManagerLoad load = loader_ ? loader_() : SourceManagerLoad();
    if (!load.LibraryFound) {
        Library.reset();
        ErrorCode = StepLoadLibrary;
        ErrorMessage = QStringLiteral("Cannot locate ") + load.LibraryName;
        throw CameraAbort();
    }
    if (!load.Manager) {
        Library.reset();
        ErrorCode = StepFindEntry;
        ErrorMessage = QStringLiteral("Cannot locate the entry point into the TWAIN Source Manager");
        throw CameraAbort();
    }
    Library = std::move(load.Manager);
}

void TWebCamera::OpenSourceManager()
{
    AppIdentity_ = AppIdentity();
    if (Library->openManager(AppIdentity_) == Rc::Failure)
        fail(StepOpenManager, false);
}

void TWebCamera::CloseSourceManager()
{
    if (!Library)
        return;
    if (Library->closeManager() != Rc::Failure)
        return;
    ErrorCode = StepCloseManager;
    ReadConditionCode(false);
    // A failure that reports no condition is let pass, with -200 left in ErrorCode.
    if (LastStatus != 0)
        throw CameraAbort();
}

bool TWebCamera::FindSource()
{
    if (Library->getFirst(SourceIdentity_) != Rc::Success)
        return false;
    // SourceIdentity_ is overwritten at each step and stays on the match, which OpenSource then
    // uses.
    for (;;) {
        if (SourceIdentity_.ProductName == SourceName)
            return true;
        if (Library->getNext(SourceIdentity_) != Rc::Success)
            return false;
    }
}

void TWebCamera::SelectSource(bool force)
{
    SourceIdentity_.Id = 0;
    // FindSource runs only when no dialog is demanded; if it finds the remembered SourceName, the
    // dialog is skipped.
    if (!(force || AlwaysSelectSource || !FindSource()))
        return;
    SourceIdentity_ = SourceIdentity();
    if (Library->userSelect(SourceIdentity_) != Rc::Success) {
        ErrorCode = StepSelectSource;
        // The condition has to be read while the manager is still loaded, as StopCamera destroys
        // it.
        ReadConditionCode(false);
        CloseSourceManager();
        StopCamera();
        throw CameraAbort();
    }
    SourceIdentity_.ProductName.truncate(33);
    SourceName = SourceIdentity_.ProductName;
}

void TWebCamera::OpenSource()
{
    if (Library->openSource(SourceIdentity_) == Rc::Failure)
        fail(StepOpenSource, false);
}

void TWebCamera::CloseSource()
{
    if (Library && Library->closeSource() == Rc::Failure)
        fail(StepCloseSource, false);
}

void TWebCamera::SetCapabilities()
{
    if (Library->setTransferCount(1) == Rc::Failure)
        fail(StepTransferCount, true);
    Library->setFileTransfer(BitmapFile());  // a source that cannot is told so by its transfer
}

void TWebCamera::EnableSource()
{
    ShowUI = true;
    const Rc rc = Library->enableSource(ShowUI, ParentWindow);
    if (rc == Rc::Success)
        SourceEnabled = true;
    else if (rc == Rc::Failure || rc == Rc::Cancel)
        fail(StepEnableSource, true);
}

void TWebCamera::Acquire()
{
    try {
        OpenSource();
        try {
            SetCapabilities();
            EnableSource();
        } catch (const CameraAbort &) {
            CloseSource();
            return;
        }
    } catch (const CameraAbort &) {
        CloseSourceManager();
        StopCamera();
        return;
    }
    takeRequests();
}

void TWebCamera::takeRequests()
{
    // Both are tested again each round because handling a request normally ends in StopCamera,
    // which clears them.
    while (SourceEnabled && Library) {
        const SourceRequest request = Library->takeRequest();
        if (request == SourceRequest::None)
            return;
        ProcessEvent(request);
    }
}

Rc TWebCamera::ProcessEvent(SourceRequest request)
{
    if (!SourceEnabled || !Library || request == SourceRequest::None)
        return Rc::NotDsEvent;
    try {
        if (request == SourceRequest::XferReady)
            TransferImage();
        else
            DisableSource();
    } catch (const CameraAbort &) {
        // No one waits for this abort: the run ends here, quietly.
        shutDownAfterFailure();
    }
    return Rc::DsEvent;
}

void TWebCamera::shutDownAfterFailure()
{
    // Closing down can fail as well and overwrite both fields, so the first failure is saved here
    // and put back at the end.
    const int code = ErrorCode;
    const QString message = ErrorMessage;
    if (Library) {
        if (SourceEnabled && Library->disableSource() == Rc::Success)
            SourceEnabled = false;
        Library->closeSource();
    }
    SourceEnabled = false;
    // When closing fails, StopCamera throws before it drops the manager and calls OnCameraStop, so
    // the handler does both itself.
    try {
        StopCamera();
    } catch (const CameraAbort &) {
        // The manager would not close: the run ends all the same.
        Library.reset();
        if (OnCameraStop)
            OnCameraStop(*this);
    }
    ErrorCode = code;
    ErrorMessage = message;
}

void TWebCamera::TransferImage()
{
    const Rc info = Library->imageInfo();
    if (info == Rc::Failure)
        fail(StepImageInfo, true);
    if (info != Rc::Success)
        return;
    const Rc transfer = Library->transferFile();
    if (transfer == Rc::Failure) {
        // Fetched before DisableSource, which destroys the manager. A failed transfer is no abort
        // in itself: the run is closed in the usual way, without OnPictureReady.
        TransferFailure = Library->transferFailure();
        Library->resetTransfers();
        DisableSource();
        return;
    }
    if (transfer == Rc::XferDone)
        LoadTransferredImage();
    int pending = 0;
    const Rc end = Library->endTransfer(&pending);
    if (end == Rc::Failure)
        fail(StepEndTransfer, true);
    if (end != Rc::Success)
        return;
    // A run takes one picture; further ones are discarded.
    if (pending != 0)
        Library->resetTransfers();
    DisableSource();
}

void TWebCamera::LoadTransferredImage()
{
    const QImage picture(BitmapFile());
    // A file that cannot be read gives a null picture. The plain target still receives it, the
    // paste function is not called, and OnPictureReady runs in both modes.
    if (!DBImageMode) {
        if (ImageTarget)
            *ImageTarget = picture;
    } else if (DBImageTarget && !picture.isNull()) {
        DBImageTarget(picture);
    }
    if (OnPictureReady)
        OnPictureReady(*this);
}

void TWebCamera::DisableSource()
{
    const Rc rc = Library->disableSource();
    if (rc == Rc::Failure)
        fail(StepDisableSource, true);
    if (rc == Rc::Success)
        SourceEnabled = false;
    // The source is closed before its manager. StopCamera then closes the manager a second time
    // and drops Library, so nothing after this call may use Library without testing it.
    CloseSource();
    CloseSourceManager();
    StopCamera();
}

void TWebCamera::StopCamera()
{
    CloseSourceManager();
    // Dropped before the callback, so OnCameraStop finds libraryLoaded() and SourceEnabled false.
    Library.reset();
    SourceEnabled = false;
    if (OnCameraStop)
        OnCameraStop(*this);
}

TWebCamera &WebCamera()
{
    static TWebCamera camera;
    return camera;
}

} // namespace pennant::capture
