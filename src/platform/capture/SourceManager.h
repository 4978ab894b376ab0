#pragma once
// Picture sources and the source manager that lists, opens and drives them.
// The protocol follows the classic image-acquisition sequence: open the
// manager, choose a source, open it, set the transfer count and the file to
// write, enable it (the source shows its own way of taking a picture), and
// when the source asks for it transfer the image as a bitmap file, end the
// transfer and shut down again. Every call answers with a return code;
// after a failure the condition code says why.
//
// The manager shipped (FileSourceManager) has one source: a picture file
// chosen through the dialogs service and written as the bitmap file.

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace pennant::capture {

// Return codes of a call (the numbers of the protocol).
enum class Rc { Success = 0, Failure = 1, CheckStatus = 2, Cancel = 3, DsEvent = 4, NotDsEvent = 5, XferDone = 6,
                EndOfList = 7 };

// What an enabled source asks of the application.
enum class SourceRequest { None = 0, XferReady = 0x0101, CloseDsReq = 0x0102 };

// A source as the manager knows it.
struct SourceIdentity {
    unsigned Id = 0;
    QString ProductName;  // at most 33 characters are kept
};

// The application's identity given to the manager when it is opened.
struct AppIdentity {
    unsigned Id = 0;
    int MajorNum = 5, MinorNum = 50, Language = 47, Country = 61;
    QString Info = QStringLiteral("Pennantry");
    int ProtocolMajor = 1, ProtocolMinor = 8;
    unsigned SupportedGroups = 3;  // control and image
    QString Manufacturer = QStringLiteral("Kestrelby");
    QString ProductFamily = QStringLiteral("Pennantry");
    QString ProductName = QStringLiteral("Pennantry");
};

class SourceManager {
public:
    virtual ~SourceManager() = default;

    virtual Rc openManager(const AppIdentity &app) = 0;
    virtual Rc closeManager() = 0;
    // The condition code of the last failure, of the manager or of the open source.
    virtual int conditionCode(bool fromSource) = 0;
    // The manager's own selection dialog: Source gets the one chosen.
    virtual Rc userSelect(SourceIdentity &source) = 0;
    // Walks the installed sources.
    virtual Rc getFirst(SourceIdentity &source) = 0;
    virtual Rc getNext(SourceIdentity &source) = 0;
    virtual Rc openSource(const SourceIdentity &source) = 0;
    virtual Rc closeSource() = 0;
    virtual Rc setTransferCount(int count) = 0;
    // File transfer of a bitmap into File (the results are not relied on).
    virtual Rc setFileTransfer(const QString &file) = 0;
    // Shows the source's own user interface (ShowUI) under Parent.
    virtual Rc enableSource(bool showUI, QObject *parent) = 0;
    virtual Rc disableSource() = 0;
    // What the enabled source asks for next (None: nothing yet; a source
    // working on its own later hands its request to TWebCamera::ProcessEvent).
    virtual SourceRequest takeRequest() = 0;
    virtual Rc imageInfo() = 0;
    virtual Rc transferFile() = 0;
    // The words of the last transfer that failed, for the window that asked
    // for the picture to show (empty: none, or no words of its own).
    virtual QString transferFailure() const { return {}; }
    // Ends the transfer; Pending gets the transfers still waiting.
    virtual Rc endTransfer(int *pending) = 0;
    virtual Rc resetTransfers() = 0;
};

// Loads the source manager. LibraryFound false: there is none; a library
// found without a manager entry gives a null manager.
struct SourceManagerLoad {
    QString LibraryName = QStringLiteral("twain_32.dll"); // named when it is not found
    bool LibraryFound = false;
    std::unique_ptr<SourceManager> Manager;
};
using SourceManagerLoader = std::function<SourceManagerLoad()>;

// The picture a source holds between taking it and handing it over.
struct HeldPicture {
    QImage picture;
    QString file; // the bitmap file the transfer writes
    int pending = 0;
    SourceRequest request = SourceRequest::None;

    // The request made and forgotten.
    SourceRequest take()
    {
        const SourceRequest r = request;
        request = SourceRequest::None;
        return r;
    }
    // Why the last write failed (empty after one that succeeded).
    QString failure;

    // Writes the picture as the bitmap file (WriteTransferBitmap): 0, or the
    // condition code of the failure (Failure says why).
    int write();
};

// The shipped manager: one source, "Picture File". Enabling it asks for a
// picture file (title "Take a photo", filter of the readable pictures); a
// file that cannot be read as a picture is refused with "Image file is
// corrupted. Please try loading in a graphics editor and re-saving as jpg"
// and the source asks to be closed, as it does when no file is chosen.
class FileSourceManager : public SourceManager {
public:
    static const QString SourceName;

    Rc openManager(const AppIdentity &app) override;
    Rc closeManager() override;
    int conditionCode(bool fromSource) override;
    Rc userSelect(SourceIdentity &source) override;
    Rc getFirst(SourceIdentity &source) override;
    Rc getNext(SourceIdentity &source) override;
    Rc openSource(const SourceIdentity &source) override;
    Rc closeSource() override;
    Rc setTransferCount(int count) override;
    Rc setFileTransfer(const QString &file) override;
    Rc enableSource(bool showUI, QObject *parent) override;
    Rc disableSource() override;
    SourceRequest takeRequest() override;
    Rc imageInfo() override;
    Rc transferFile() override;
    QString transferFailure() const override { return held_.failure; }
    Rc endTransfer(int *pending) override;
    Rc resetTransfers() override;

private:
    Rc fail(int condition);
    bool managerOpen_ = false, sourceOpen_ = false, enabled_ = false;
    int condition_ = 0;
    HeldPicture held_;
};

// The loader of the shipped manager.
SourceManagerLoader FileSourceManagerLoader();

// Writes Picture as the bitmap File (its folder made when missing), whole or
// not at all: empty, or the failure in words for the user ("The picture
// could not be written to <File>.").
QString WriteTransferBitmap(const QImage &picture, const QString &file);

} // namespace pennant::capture
