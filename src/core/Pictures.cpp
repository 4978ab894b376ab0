/*
 * Moves pictures between blob columns, image files, the camera and memory, and works out how they
 * are fitted, cropped and scaled. A slot describes where a picture is stored, and the load and
 * save functions build their SQL from it. Blobs are decoded through PictureFromBlob, and pictures
 * are encoded through JpegBytes. Loading can also write, because an old-style bitmap is saved back
 * as a JPEG. Failures mostly come back as a null image or false, but saving inside a caller's
 * transaction and taking a camera picture can throw.
 */
#include "core/Pictures.h"

#include "core/ErrorBox.h"
#include "core/GlobalState.h"

#include <platform/capture/WebCamera.h>
#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/settings/SettingsStore.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTransform>

#include <algorithm>
#include <memory>

namespace pennant {

namespace {

Q_LOGGING_CATEGORY(lcPictures, "pennant.pictures")

QString WhereKey(const TPictureSlot &slot)
{
    // The leading blank lets the clause follow the table name or the last assignment directly.
    // Without a key column there is no clause, so the statement applies to the whole table.
    return slot.KeyColumn.isEmpty() ? QString() : QStringLiteral(" where %1=:Key").arg(slot.KeyColumn);
}

void BindKey(db::Query &q, const TPictureSlot &slot)
{
    // Has to use the same test as WhereKey, since the Key parameter exists only when the clause
    // was added.
    if (!slot.KeyColumn.isEmpty())
        q.setParam(QStringLiteral("Key"), slot.Key);
}

QImage ReadImage(const QByteArray &bytes, const char *format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // With no format named, the bytes alone choose the reader.
    reader.setDecideFormatFromContent(format == nullptr);
    QImage image = reader.read();
    // Both readers share one buffer, so it is rewound before the second attempt.
    if (image.isNull() && format) {
        // Stored under another kind than its type says: let the content decide.
        buffer.seek(0);
        QImageReader any(&buffer);
        image = any.read();
    }
    // A null image has zero width and is caught here too, so a picture that is returned always has
    // a height that can be divided by.
    if (image.width() <= 0 || image.height() <= 0)
        return {};
    return image;
}

} // namespace

// Member, club and team photos are keyed rows, so saving the first photo for an id inserts a row;
// the logo slots have no key and are only updated.
TPictureSlot PlayerPhotoSlot(int playerId)
{
    return {QStringLiteral("PlayerPhoto"), QStringLiteral("Player_ID"), playerId, QStringLiteral("Photo"),
            QStringLiteral("ImageType")};
}
TPictureSlot ClubPhotoSlot(int clubId)
{
    return {QStringLiteral("ClubPhoto"), QStringLiteral("Club_ID"), clubId, QStringLiteral("Photo"),
            QStringLiteral("ImageType")};
}
TPictureSlot TeamPhotoSlot(int teamId)
{
    return {QStringLiteral("TeamPhoto"), QStringLiteral("Team_ID"), teamId, QStringLiteral("Photo"),
            QStringLiteral("ImageType")};
}
TPictureSlot LogoSlot(int which)
{
    // Any number other than 2 selects the first logo.
    return which == 2 ? TPictureSlot{QStringLiteral("IDCtrl"), {}, {}, QStringLiteral("Logo2"),
                                     QStringLiteral("Logo2ImageType")}
                      : TPictureSlot{QStringLiteral("IDCtrl"), {}, {}, QStringLiteral("Logo"),
                                     QStringLiteral("LogoImageType")};
}

QImage PictureFromBlob(const QByteArray &blob, int type)
{
    if (blob.isEmpty())
        return {};
    // The type is only a first guess: JPEG bytes stored as type 1 fail as a bitmap, and ReadImage
    // then reads them by content.
    switch (type) {
    case PictureBitmap:
    case PictureOldBitmap: return ReadImage(blob, "bmp");
    case PictureIcon: return ReadImage(blob, "ico");
    case PictureJpeg: return ReadImage(blob, "jpeg");
    // A metafile is drawn only when a reader knows the content; bytes stored
    // without a type are read by what they hold.
    default: return ReadImage(blob, nullptr);
    }
}

QByteArray JpegBytes(const QImage &picture)
{
    if (picture.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so the picture is made plain RGB first. A failed save gives empty
    // bytes, not a partly written picture.
    if (!picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", JpegQuality))
        return {};
    return bytes;
}

QImage LoadPictureFromBlob(db::Connection &connection, const TPictureSlot &slot)
{
    // Blob and type are copied out of the read-only transaction, so decoding and the possible save
    // back happen after it.
    QByteArray blob;
    int type = PictureNone;
    try {
        db::readOnly(connection, [&](db::Transaction &tr) {
            db::Query q(tr, QStringLiteral("Select %1, %2 from %3%4")
                                .arg(slot.BlobColumn, slot.TypeColumn, slot.Table, WhereKey(slot)));
            BindKey(q, slot);
            q.open();
            if (!q.eof()) {
                // A NULL blob becomes empty bytes, and a missing row leaves the starting values;
                // both end as a null image.
                blob = q.isNull(0) ? QByteArray() : q.asBytes(0);
                type = q.isNull(1) ? PictureNone : q.asInt(1);
            }
            q.close();
        });
    } catch (const std::exception &e) {
        qCWarning(lcPictures).noquote() << "A picture could not be read:" << e.what();
        return {};
    }
    const QImage picture = PictureFromBlob(blob, type);
    // The null test matters: saving a null picture clears the column, so an old bitmap that cannot
    // be decoded would be lost.
    if (type == PictureOldBitmap && !picture.isNull()) {
        // Stored back as a JPEG; a failure leaves the old blob for next time.
        (void)SavePictureToBlob(connection, slot, picture);  // a failure leaves the old blob for next time
    }
    return picture;
}

bool SavePictureToBlob(db::Transaction &tr, const TPictureSlot &slot, const QImage &picture)
{
    // Stays an invalid variant for a null picture, which together with type 0 clears the stored
    // one.
    QVariant bytes;
    int type = PictureNone;
    if (!picture.isNull()) {
        const QByteArray jpeg = JpegBytes(picture);
        // Checked before any statement runs, so a picture that cannot be encoded leaves the row as
        // it was.
        if (jpeg.isEmpty())
            return false;
        bytes = jpeg;
        type = PictureJpeg;
    }
    db::Query q(tr, QStringLiteral("Update %1 set %2=:Pic, %3=:PicType%4")
                        .arg(slot.Table, slot.BlobColumn, slot.TypeColumn, WhereKey(slot)));
    q.setParam(QStringLiteral("Pic"), bytes);
    q.setParam(QStringLiteral("PicType"), type);
    BindKey(q, slot);
    // No row updated means this key has no row yet, so one is inserted with the same values. A
    // slot without a key column has nothing to insert under.
    if (q.execute() == 0 && !slot.KeyColumn.isEmpty()) {
        db::Query ins(tr, QStringLiteral("Insert into %1 (%2, %3, %4) values (:Key, :Pic, :PicType)")
                              .arg(slot.Table, slot.KeyColumn, slot.BlobColumn, slot.TypeColumn));
        ins.setParam(QStringLiteral("Key"), slot.Key);
        ins.setParam(QStringLiteral("Pic"), bytes);
        ins.setParam(QStringLiteral("PicType"), type);
        ins.execute();
    }
    return true;
}

bool SavePictureToBlob(db::Connection &connection, const TPictureSlot &slot, const QImage &picture)
{
    try {
        // A false result comes from the encoding step, before any statement has run, so there is
        // no change to undo in that case.
        return db::inAction(connection, [&](db::Transaction &tr) { return SavePictureToBlob(tr, slot, picture); });
    } catch (const std::exception &e) {
        qCWarning(lcPictures).noquote() << "A picture could not be stored:" << e.what();
        return false;  // every caller says so, or keeps the picture stored before
    }
}

bool SaveImageAsJpeg(const QImage &picture, const QString &fileName)
{
    const QByteArray jpeg = JpegBytes(picture);
    if (jpeg.isEmpty())
        return false;
    // The save file replaces the target only on commit, so an existing file survives a failed
    // write. A write error also makes commit return false, which is why the write itself is not
    // checked.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(jpeg);
    return file.commit();
}

bool BmpFileToJpeg(const QString &bmpFile, const QString &jpgFile)
{
    const QImage picture(bmpFile);
    return !picture.isNull() && SaveImageAsJpeg(picture, jpgFile);
}

QString JpegFileFor(const QString &file)
{
    const QFileInfo info(file);
    // Only the last suffix is replaced: "shot.1.bmp" becomes "shot.1.jpg". A name already ending
    // in ".jpg" gives the same file.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".jpg"));
}

QString CameraFailureText()
{
    const capture::TWebCamera &camera = capture::WebCamera();
    // An empty text doubles as "no failure" for TakeCameraPicture.
    if (capture::IsQuietCameraCode(camera.ErrorCode))
        return {};
    return QString::number(camera.ErrorCode) + QLatin1Char(' ') + camera.ErrorMessage;
}

void TakeCameraPicture(QObject *window, std::function<void(const QString &jpegFile)> stopped)
{
    capture::TWebCamera &camera = capture::WebCamera();
    // One flag per run: a bitmap left by an earlier run is never offered.
    auto delivered = std::make_shared<bool>(false);
    // The camera object is shared by the program, so the handlers are set before the run starts.
    // Both closures hold the flag, which therefore outlives this function if the run does.
    camera.OnPictureReady = [delivered](capture::TWebCamera &) { *delivered = true; };
    camera.OnCameraStop = [delivered, stopped = std::move(stopped)](capture::TWebCamera &c) {
        QString jpeg;
        // The file name stays empty when no picture was delivered or when its bitmap could not be
        // converted, so the caller sees both cases alike.
        if (*delivered) {
            jpeg = JpegFileFor(c.BitmapFile());
            if (!BmpFileToJpeg(c.BitmapFile(), jpeg))
                jpeg.clear();
        }
        *delivered = false;
        if (stopped)
            stopped(jpeg);
    };
    QString failure;
    try {
        camera.InitForImage(window, nullptr);
        camera.SelectSource(false);
        camera.Acquire();
    } catch (const capture::CameraAbort &) {
        // For a quiet code this stays empty, so the abort alone raises nothing and only a transfer
        // failure can still be reported.
        failure = CameraFailureText();
    }
    if (failure.isEmpty())
        failure = camera.TransferFailure; // the picture could not be handed over
    // While the library is still loaded the run goes on, and the handlers must stay to receive its
    // picture and its end.
    if (!camera.libraryLoaded()) {
        // The run has ended: this caller's handlers go with it.
        camera.OnPictureReady = nullptr;
        camera.OnCameraStop = nullptr;
    }
    // Thrown last, so that handlers of a run that has ended are already removed when the caller
    // sees the failure.
    if (!failure.isEmpty())
        throw NamedFailure({}, failure);
}

bool ShrinkImageFile(const QString &fileName, int factor)
{
    // Refused here because ReduceImage returns the picture unchanged for such a factor, and the
    // file would be encoded again for nothing.
    if (factor < 1)
        return false;
    QImage picture(fileName);
    if (picture.isNull())
        return false;
    return SaveImageAsJpeg(ReduceImage(picture, factor), fileName);
}

QString CleanFileName(const QString &name)
{
    QString clean = name;
    // Characters are replaced one for one, so different names can become equal: "a/b" and "a:b"
    // both give "a_b". The leading dot is tested afterwards, turning ".." into "_..".
    for (QChar &c : clean)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    if (clean.startsWith(QLatin1Char('.')))
        clean.prepend(QLatin1Char('_'));
    return clean;
}

QString PhotoFileName(const QString &kind, int id, const QString &displayName, bool withName, bool kindPrefix)
{
    QString name;
    // The order sets the priority: "assoc" ignores both flags, and withName wins over kindPrefix.
    // For club 7 named "A/B", withName gives "7 - A_B.jpg", kindPrefix alone "club7.jpg" and
    // neither "7.jpg".
    if (kind == QLatin1String("assoc"))
        name = QStringLiteral("logo2.jpg");
    else if (withName)
        name = QStringLiteral("%1 - %2.jpg").arg(id).arg(displayName);
    else if (kindPrefix)
        name = QStringLiteral("%1%2.jpg").arg(kind).arg(id);
    else
        name = QStringLiteral("%1.jpg").arg(id);
    return CleanFileName(name);
}

bool ExportPhotoToFile(db::Connection &connection, int id, const QString &folder, bool withName, bool kindPrefix,
                       const QString &kind)
{
    // Every query returns id, type, blob and display name in this order, because the columns are
    // read by position below. The inner joins mean that a photo without its member, club or team
    // row is not found.
    QString sql;
    if (kind == QLatin1String("player"))
        sql = QStringLiteral("Select p.Player_ID as PhotoID,p.ImageType,p.Photo,m.First_name||' '||m.Surname as "
                             "DisplayName from PlayerPhoto p Join Playraw m on p.Player_ID=m.Player_ID "
                             "where p.Player_ID=:ID");
    else if (kind == QLatin1String("club"))
        sql = QStringLiteral("Select p.Club_ID as PhotoID,p.ImageType,p.Photo,c.Name as DisplayName from ClubPhoto p "
                             "Join Clubs c on c.Club_ID=p.Club_ID where p.Club_ID=:ID");
    else if (kind == QLatin1String("team"))
        sql = QStringLiteral("Select p.Team_ID as PhotoID,p.ImageType,p.Photo,t.Name as DisplayName from TeamPhoto p "
                             "Join Teams t on t.Team_ID=p.Team_ID where p.Team_ID=:ID");
    else if (kind == QLatin1String("assoc"))
        sql = QStringLiteral("Select 2 as PhotoID,logo2ImageType,Logo2,'logo2' as DisplayName from IdCtrl");
    else
        return false;
    int photoId = 0, type = 0;
    QByteArray blob;
    QString displayName;
    try {
        const bool found = db::readOnly(connection, [&](db::Transaction &tr) {
            db::Query q(tr, sql);
            // The association's query has no ID parameter, and the id passed in is ignored for it.
            if (kind != QLatin1String("assoc"))
                q.setParam(QStringLiteral("ID"), id);
            q.open();
            if (q.eof() || q.isNull(2))
                return false;
            photoId = q.asInt(0);
            type = q.isNull(1) ? 0 : q.asInt(1);
            blob = q.asBytes(2);
            displayName = q.isNull(3) ? QString() : q.asString(3);
            q.close();
            return true;
        });
        if (!found)
            return false;
    } catch (const std::exception &e) {
        qCWarning(lcPictures).noquote() << "A photo could not be read:" << e.what();
        return false;
    }
    if (blob.isEmpty())
        return false;
    const QString path = QDir(folder).filePath(PhotoFileName(kind, photoId, displayName, withName, kindPrefix));
    // Confirms that the finished path lies directly in the requested folder. Both sides are made
    // absolute, so a relative folder compares correctly.
    if (QFileInfo(path).absoluteDir() != QDir(QFileInfo(folder).absoluteFilePath()))
        return false;
    // A stored JPEG is copied byte for byte, since encoding it again would lose quality. It is
    // decoded first only as a test; a blob that gives no picture falls through to SaveImageAsJpeg,
    // which returns false.
    if (type == PictureJpeg && !PictureFromBlob(blob, type).isNull()) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(blob);
        return file.commit();
    }
    return SaveImageAsJpeg(PictureFromBlob(blob, type), path);
}

void LoadLogoAspectRatios(db::Connection &connection)
{
    TGlobalState &g = Globals();
    const auto ratio = [&](int which) {
        // Reading a logo stored as an old-style bitmap also converts it in the database.
        const QImage logo = LoadPictureFromBlob(connection, LogoSlot(which));
        return logo.isNull() ? 0.0 : double(logo.width()) / logo.height();
    };
    g.Logo1AspectRatio = ratio(1);
    g.Logo2AspectRatio = ratio(2);
}

bool StoreLogoFromFile(db::Connection &connection, int which, const QString &fileName)
{
    const QImage picture(fileName);
    // Without this test an unreadable file would pass a null picture on and clear the stored logo.
    if (picture.isNull())
        return false;
    return SavePictureToBlob(connection, LogoSlot(which), picture);
}

void StoreClientLogos(db::Connection &connection, const QString &programFolder)
{
    const TClientLogo &logo = Globals().ClientLogo;
    // An empty folder stands for the program's own. The two logos are handled independently, so a
    // failure of the first does not stop the second.
    const QString folder = programFolder.isEmpty() ? settings::programFolder() : programFolder;
    if (!logo.Logo1.isEmpty())
        (void)StoreLogoFromFile(connection, 1, QDir(folder).filePath(logo.Logo1));  // a logo that cannot be read or stored keeps the one stored before
    if (!logo.Logo2.isEmpty())
        (void)StoreLogoFromFile(connection, 2, QDir(folder).filePath(logo.Logo2));  // a logo that cannot be read or stored keeps the one stored before
}

QRect FitImageInBox(const QSize &pictureSize, const QRect &box, const QString &verticalAlignment, const QRect &current)
{
    if (pictureSize.isEmpty() || box.isEmpty())
        return current;
    const double pictureRatio = double(pictureSize.width()) / pictureSize.height();
    const double boxRatio = double(box.width()) / box.height();
    // A 200x100 picture in a 300x100 box has ratio 2 against 3, so the width is 300 * 2 / 3 = 200
    // with 50 pixels free on each side.
    if (boxRatio > pictureRatio) {
        const int width = int(box.width() * pictureRatio / boxRatio);
        return QRect(box.left() + (box.width() - width) / 2, box.top(), width, box.height());
    }
    // A 200x100 picture in a 100x100 box gets height 1 * 100 / 2 = 50, and "Centre" puts it 25
    // below the box top. With any other alignment text but "Top", the current top is kept even if
    // it lies outside the box.
    const int height = int(boxRatio * box.height() / pictureRatio);
    int top = current.top();
    if (verticalAlignment == QLatin1String("Centre"))
        top = box.top() + (box.height() - height) / 2;
    else if (verticalAlignment == QLatin1String("Top"))
        top = box.top();
    return QRect(box.left(), top, box.width(), height);
}

QSize CropSize(const QSize &picture, double ratio)
{
    if (picture.isEmpty() || ratio <= 0)
        return picture;
    const double own = double(picture.width()) / picture.height();
    // For ratio 1 a 400x300 picture becomes 300x300; for ratio 1.5 a 300x400 picture becomes
    // 300x200. The lower limit of 1 keeps extreme ratios from giving an empty size.
    if (own > ratio)
        return QSize(std::max(1, int(ratio * picture.height())), picture.height());
    if (own < ratio)
        return QSize(picture.width(), std::max(1, int(picture.width() / ratio)));
    return picture;
}

QRect CentredCropRect(const QSize &picture, const QSize &crop)
{
    // An odd remainder leaves the extra pixel at the right or bottom: width 101 cropped to 50
    // leaves 25 on the left and 26 on the right.
    return QRect(QPoint((picture.width() - crop.width()) / 2, (picture.height() - crop.height()) / 2), crop);
}

QRect MoveCropRect(const QRect &rect, const QSize &picture, const QPoint &point)
{
    QRect r = rect;
    // Works on one direction at a time. With start 10, length 20 and limit 100 the crop covers 10
    // to 29: point 5 moves the start to 5, point 40 moves it to 21 so that the crop ends on 40,
    // and point 15 inside makes 15 the new start.
    const auto axis = [](int p, int start, int length, int limit) {
        // A crop that fills or exceeds the picture stays put; this also keeps the upper bound of
        // the clamp below from going negative.
        if (length >= limit)
            return start;
        const int end = start + length - 1;
        int newStart = start;
        if (p <= start)
            newStart = std::max(0, p);
        else if (p > end)
            newStart = std::min(p, limit - 1) - length + 1;
        else
            newStart = p;
        return std::clamp(newStart, 0, limit - length);
    };
    r.moveLeft(axis(point.x(), rect.left(), rect.width(), picture.width()));
    r.moveTop(axis(point.y(), rect.top(), rect.height(), picture.height()));
    return r;
}

QImage ReduceImage(const QImage &picture, int n)
{
    if (picture.isNull() || n < 1)
        return picture;
    // The division drops fractions, so 1000x7 reduced by 10 would be 100x0; the minimum of 1 makes
    // it 100x1.
    const QSize size(std::max(1, picture.width() / n), std::max(1, picture.height() / n));
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage RotateImage(const QImage &picture, int degreesClockwise)
{
    if (picture.isNull())
        return picture;
    QTransform turn;
    // Positive angles turn clockwise because the y axis points down. A quarter turn swaps width
    // and height, while slanted angles give a larger image that encloses the turned one.
    turn.rotate(degreesClockwise);
    return picture.transformed(turn);
}

QString PictureInformation(const QSize &size, qint64 fileBytes)
{
    // A zero height shows ratio 0.00 instead of dividing by zero. A 1600x1200 picture of 1536
    // bytes gives 1.33 and 1.50, the size padded with blanks to eight characters.
    const double ratio = size.height() > 0 ? double(size.width()) / size.height() : 0.0;
    return QStringLiteral("Width : %1   Height : %2\nAspect Ratio : %3\nFile size : %4 Kb")
        .arg(size.width())
        .arg(size.height())
        .arg(QString::number(ratio, 'f', 2))
        .arg(QString::asprintf("%8.2f", fileBytes / 1024.0));
}

QString PictureWorkFolder()
{
    // Created on the first call and kept in a static, so later calls in this run get the same
    // folder. If it could not be created, the path returned is empty.
    static QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("pennant-pictures-XXXXXX")));
    if (folder.isValid())
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder.path();
}

} // namespace pennant
