#pragma once
// The logo of a club or team window, kept in its picture slot: shown in a
// label, loaded from a file or taken with the camera, cleared.

#include "core/Pictures.h"

#include <QString>
#include <functional>

class QLabel;

namespace pennant::organisation {

// Shows it in Label, fitted ("No Logo" when there is none); true when there is one.
bool ShowStoredLogo(db::Connection &connection, const TPictureSlot &slot, QLabel *label);
// "Load Logo": the edit right, then a JPEG file chosen, checked (a corrupt
// file is refused with the standard message) and offered to Preview, which
// may hand back another file to store. True when a logo was stored; a
// failed store throws db::DbError.
bool LoadLogoFromFile(db::Connection &connection, const TPictureSlot &slot,
                      const std::function<bool(const QString &file, QString *accepted)> &preview);
// "Clear Logo": the delete right and the question, then the slot emptied.
// True when it was cleared; a failed store throws db::DbError.
bool ClearStoredLogo(db::Connection &connection, const TPictureSlot &slot);
// "Camera": the edit right, then a picture through the capture object,
// offered to Preview like a loaded file and stored. True when a logo was
// stored; a failed store throws db::DbError.
bool CameraLogo(db::Connection &connection, const TPictureSlot &slot,
                const std::function<bool(const QString &file, QString *accepted)> &preview);

} // namespace pennant::organisation
