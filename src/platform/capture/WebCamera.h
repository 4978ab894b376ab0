#pragma once
// The picture capture object: drives a source manager (SourceManager.h) to
// take one picture from a camera, a scanner or the shipped picture-file
// source, receives it as a bitmap file and hands it to the caller's target.
//
//   TWebCamera &camera = WebCamera();
//   try {
//       camera.InitForImage(window, &picture);
//       camera.SelectSource(false);
//       camera.OnCameraStop = [..](TWebCamera &) { ... };  // the run has ended
//       camera.Acquire();
//   } catch (const CameraAbort &) {
//       if (!IsQuietCameraCode(camera.ErrorCode)) show camera.ErrorCode and camera.ErrorMessage;
//   }
//
// Every failing step stores its base code minus the condition code the
// manager or source reports (FailureCode) and the condition's text, then
// aborts with CameraAbort. Acquire and SelectSource close what they opened.
// A source's request to transfer or to close is handled as soon as the
// source makes it: at once for a source that answers while it is enabled,
// or later through ProcessEvent. The bitmap goes to the export folder,
// "pennant.bmp" (BitmapFile); the caller turns it into a JPEG.

#include "platform/capture/SourceManager.h"

#include <QImage>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace pennant::capture {

// The silent abort of a failed step; the fields of the camera say what failed.
class CameraAbort : public std::exception {
public:
    const char *what() const noexcept override { return "picture capture aborted"; }
};

// Base codes of the steps.
enum CameraStep {
    StepLoadLibrary = -1, StepFindEntry = -2, StepOpenManager = -100, StepCloseManager = -200,
    StepSelectSource = -300, StepOpenSource = -400, StepCloseSource = -500, StepTransferCount = -600,
    StepEnableSource = -800, StepDisableSource = -900, StepImageInfo = -1000, StepEndTransfer = -1100
};

// The final code of a failed step: its base minus the condition code.
constexpr int FailureCode(int base, int condition) { return base - condition; }
// The text of a condition code; none for 0, 7, 8 and codes above 15.
std::optional<QString> ConditionText(int condition);
// Codes callers never show: closing a source manager already closed.
constexpr bool IsQuietCameraCode(int code) { return code == -200 || code == -203; }

class TWebCamera {
public:
    explicit TWebCamera(SourceManagerLoader loader = FileSourceManagerLoader());
    ~TWebCamera();
    TWebCamera(const TWebCamera &) = delete;
    TWebCamera &operator=(const TWebCamera &) = delete;

    // Puts another manager loader in place (the camera must be stopped).
    void SetLoader(SourceManagerLoader loader);

    // Each run starts with ErrorCode 0 (ErrorMessage keeps its text).
    // Normal mode: the picture goes into Target (may be nullptr).
    void InitForImage(QObject *parentWindow, QImage *target);
    // Data-aware mode: the picture is handed to Paste, which puts it into
    // its data set (false: nothing was pasted).
    void InitForDBImage(QObject *parentWindow, std::function<bool(const QImage &)> paste);
    void SelectSource(bool force);
    void Acquire();
    // Hands a request of the enabled source over: DsEvent when it was one
    // the camera handles (a transfer or closing), NotDsEvent otherwise.
    Rc ProcessEvent(SourceRequest request);
    void TransferImage();
    void DisableSource();
    void StopCamera();

    // ExportFolder() followed by "pennant.bmp", with a separator between
    // them when the folder has none; an empty folder means the system's
    // temporary folder.
    QString BitmapFile() const;

    bool AlwaysSelectSource = false;
    QString SourceName;
    int ErrorCode = 0;
    QString ErrorMessage;
    // The source's words for a transfer of this run that failed (the run
    // ends without a picture): the caller raises them for its window.
    QString TransferFailure;
    bool SourceEnabled = false;
    std::function<void(TWebCamera &)> OnPictureReady;
    std::function<void(TWebCamera &)> OnCameraStop;
    // The workstation's export folder, asked each time a picture is taken.
    std::function<QString()> ExportFolder;

    // What the camera holds, for callers and tests.
    const AppIdentity &appIdentity() const { return AppIdentity_; }
    const SourceIdentity &sourceIdentity() const { return SourceIdentity_; }
    int lastStatus() const { return LastStatus; }
    bool dbImageMode() const { return DBImageMode; }
    bool libraryLoaded() const { return Library != nullptr; }

private:
    void LoadTwainLibrary();
    void OpenSourceManager();
    void CloseSourceManager();
    void ReadConditionCode(bool fromSource);
    bool FindSource();
    void OpenSource();
    void CloseSource();
    void SetCapabilities();
    void EnableSource();
    void LoadTransferredImage();
    [[noreturn]] void fail(int base, bool fromSource, bool readCondition = true);
    // The requests the enabled source has made already.
    void takeRequests();
    // After a failure while handling a request: shuts everything down with
    // the failure's code and text kept.
    void shutDownAfterFailure();

    SourceManagerLoader loader_;
    AppIdentity AppIdentity_;
    SourceIdentity SourceIdentity_;
    std::unique_ptr<SourceManager> Library;
    std::function<bool(const QImage &)> DBImageTarget;
    QImage *ImageTarget = nullptr;
    QObject *ParentWindow = nullptr;
    int LastStatus = 0;
    bool ShowUI = true;
    bool DBImageMode = false;
};

// The program's one capture object. The program sets its selection
// settings and export folder at start-up.
TWebCamera &WebCamera();

} // namespace pennant::capture
