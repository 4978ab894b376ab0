#pragma once
// The desktop's scanners and cameras as picture sources: SANE (the system's
// image-acquisition interface; cameras through its video and camera
// backends), loaded when a picture is taken. Its sources are the
// picture-file source ("Picture File", SourceManager.h), which stays, and then
// the SANE devices (asked for only when the list goes past the file source). A device's product name is its SANE name ("test:0",
// "v4l:/dev/video0"); the selection lists vendor, model and name. Enabling a
// device with its user interface shows the installed scan window
// (ScanSession.h: the device's settings, then the scan with progress and
// Cancel); a picture taken asks for the transfer, a window closed without
// one asks to be closed. Without a window, or without the user interface,
// the device scans one picture at once with the settings it has. Either way
// the scan reads beside the calling thread, and Cancel stops the device.
//
// Condition codes: a device that cannot be opened 3 (no such source) or 4
// (busy), a scan that fails 1, a picture of a kind that cannot be read 10.
//
//     camera.SetLoader(capture::SaneSourceManagerLoader());
//
// The library is found by its name; without it the capture object aborts with
// code -1 ("Cannot locate libsane.so.1"), without its entry point with -2.

#include "platform/capture/SourceManager.h"

namespace pennant::capture {

// The library's name as the system loads it.
extern const QString SaneLibraryName;

SourceManagerLoader SaneSourceManagerLoader(const QString &library = SaneLibraryName);

} // namespace pennant::capture
