#pragma once
// The logo of a club or team window, kept in its picture slot: shown in a
// label, loaded from a file or taken with the camera, cleared.

#include "core/Pictures.h"

#include <QString>
#include <QtCore/qnamespace.h>

#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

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

// The logo page of a club or team window: the picture with its "Load Logo",
// "Camera" and "Clear Logo" buttons, each stored at once in the slot of the
// window's record.
class TLogoPage {
public:
    using Preview = std::function<bool(const QString &file, QString *accepted)>;
    // How the window shows it: the picture's side, its alignment, and the
    // buttons under it in a column or in a row.
    struct Look {
        int side = 160;
        Qt::Alignment alignment = Qt::AlignCenter;
        bool buttonsInARow = false;
    };

    // Slot names the record's picture slot when asked; Preview is the
    // window's preview of a chosen file (tests replace it); ClearWhere names
    // the clearing in its error.
    TLogoPage(db::Connection &connection, std::function<TPictureSlot()> slot, const Preview &preview,
              QString clearWhere);

    // Adds the picture and the buttons to Layout of Owner.
    void build(QWidget *owner, QBoxLayout *layout, const Look &look);

    // Shows the stored logo ("No Logo" when there is none).
    void show();
    void loadClick();
    void cameraClick();
    void clearClick();
    bool hasLogo() const { return hasLogo_; }

    QLabel *label = nullptr;
    QPushButton *btnLoad = nullptr, *btnCamera = nullptr, *btnClear = nullptr;

private:
    db::Connection &connection_;
    std::function<TPictureSlot()> slot_;
    const Preview &preview_;
    QString clearWhere_;
    bool hasLogo_ = false;
};

} // namespace pennant::organisation
