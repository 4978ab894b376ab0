#pragma once
// Pictures kept in blob columns beside a picture-type column: member photos,
// club and team pictures and the settings row's two logos. Type codes: 0 none,
// 1 bitmap, 2 icon, 3 metafile, 4 JPEG; -1 an old-style bitmap blob still to
// be converted (it is stored back as a JPEG, type 4, the first time it is
// read). Every JPEG the program writes has quality 65.
//
// Reading and converting never raises: a picture that cannot be read gives a
// null image. Working files go to a private temporary folder of this run.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

#include <functional>

class QObject;

namespace pennant {

namespace db { class Connection; class Transaction; }

enum PictureType { PictureNone = 0, PictureBitmap = 1, PictureIcon = 2, PictureMetafile = 3, PictureJpeg = 4,
                   PictureOldBitmap = -1 };

constexpr int JpegQuality = 65;

// Where one picture lives: the table, its key column and key (none for the
// settings row), the blob column and the type column.
struct TPictureSlot {
    QString Table, KeyColumn;
    QVariant Key;
    QString BlobColumn, TypeColumn;
};
TPictureSlot PlayerPhotoSlot(int playerId);
TPictureSlot ClubPhotoSlot(int clubId);
TPictureSlot TeamPhotoSlot(int teamId);
// Which = 1: IDCTRL Logo/LogoImageType; 2: Logo2/Logo2ImageType.
TPictureSlot LogoSlot(int which);

// The picture of a blob of the given type; null when there is none or it
// cannot be read (also a JPEG of zero width or height).
QImage PictureFromBlob(const QByteArray &blob, int type);
// JPEG bytes of a picture (quality 65); empty for a null picture.
QByteArray JpegBytes(const QImage &picture);

// Reads the picture of a slot. A type -1 blob is converted and stored back as
// a JPEG of type 4 (its own transaction); a failure of that is ignored.
QImage LoadPictureFromBlob(db::Connection &connection, const TPictureSlot &slot);
// Stores a picture as a JPEG (type 4), or clears the blob (type 0) for a null
// picture, in the caller's transaction. False (nothing written) when the
// picture cannot be made a JPEG; database failures are thrown.
[[nodiscard]] bool SavePictureToBlob(db::Transaction &tr, const TPictureSlot &slot, const QImage &picture);
// The same as an action of its own. False (nothing stored) on failure.
[[nodiscard]] bool SavePictureToBlob(db::Connection &connection, const TPictureSlot &slot, const QImage &picture);

// Writes a JPEG file (quality 65) through a save file; true when written.
[[nodiscard]] bool SaveImageAsJpeg(const QImage &picture, const QString &fileName);
// Converts a bitmap file to a JPEG file (quality 65); false when the bitmap
// cannot be read or the JPEG cannot be written.
[[nodiscard]] bool BmpFileToJpeg(const QString &bmpFile, const QString &jpgFile);
// The JPEG beside a picture file: the same name with ".jpg".
QString JpegFileFor(const QString &file);
// Takes a picture through the program's capture object (the source chosen
// as its settings say) for Window. When the run ends Stopped gets the JPEG
// file made of the picture it delivered, or an empty name when it delivered
// none. A failure of the capture object is thrown as a NamedFailure without a
// Where whose message is CameraFailureText(), or the source's words when the
// picture could not be handed over; the codes of closing a source manager
// already closed are no failure.
void TakeCameraPicture(QObject *window, std::function<void(const QString &jpegFile)> stopped);
// The failure of the capture object's last step: the code, a blank and its
// text; empty for the codes of closing a source manager already closed.
QString CameraFailureText();
// Replaces the file by a JPEG of Trunc(width / factor) x Trunc(height / factor).
bool ShrinkImageFile(const QString &fileName, int factor);

// Writes the picture of a player, club, team ("player", "club", "team") or the
// association's second logo ("assoc") as a JPEG into Folder: "logo2.jpg";
// with WithName "<id> - <display name>.jpg"; else with KindPrefix
// "<kind><id>.jpg"; else "<id>.jpg". The name is cleaned so that it stays in
// Folder. A JPEG blob is written as it is. False when there is no picture.
[[nodiscard]] bool ExportPhotoToFile(db::Connection &connection, int id, const QString &folder, bool withName, bool kindPrefix,
                       const QString &kind);
// The file name ExportPhotoToFile writes (without the folder).
QString PhotoFileName(const QString &kind, int id, const QString &displayName, bool withName, bool kindPrefix);
// Characters that are not allowed in a file name (path separators, ':', '*',
// '?', '"', '<', '>', '|', control characters) become '_'; a name that would
// start with '.' gets a leading '_'.
QString CleanFileName(const QString &name);

// Width / height of the two logos into the program-wide state (0 without one).
void LoadLogoAspectRatios(db::Connection &connection);
// Stores a picture file as logo 1 or 2; false when it cannot be read or stored.
[[nodiscard]] bool StoreLogoFromFile(db::Connection &connection, int which, const QString &fileName);
// With a client configuration: its LOGO1 and LOGO2 files stored as the logos.
void StoreClientLogos(db::Connection &connection, const QString &programFolder = {});

// Where a picture of PictureSize sits in a box: when the box is relatively
// wider than the picture, the box height and a width by the picture's ratio,
// centred horizontally at the box top; otherwise the box width, the height by
// the ratio, at the box left, vertically centred for "Centre", at the top for
// "Top", else at Current's top.
QRect FitImageInBox(const QSize &pictureSize, const QRect &box, const QString &verticalAlignment,
                    const QRect &current = {});

// The size a picture is cropped to for Ratio (width / height): a picture too
// wide keeps its height, one too tall keeps its width.
QSize CropSize(const QSize &picture, double ratio);
// The crop rectangle centred in the picture.
QRect CentredCropRect(const QSize &picture, const QSize &crop);
// The rectangle after a press or drag at Point (picture pixels), as the
// manual crop moves it; only in a direction where the crop is smaller.
QRect MoveCropRect(const QRect &rect, const QSize &picture, const QPoint &point);
QImage ReduceImage(const QImage &picture, int n);
QImage RotateImage(const QImage &picture, int degreesClockwise);

// The three lines describing a picture: "Width : w   Height : h", "Aspect
// Ratio : 0.00", "File size : %8.2f Kb".
QString PictureInformation(const QSize &size, qint64 fileBytes);

// The private working folder of this run (owner-only, removed at exit).
QString PictureWorkFolder();

} // namespace pennant
