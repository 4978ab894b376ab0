// Pictures: the geometry of cropping, reducing, rotating and fitting, the
// export of photos as files, and blobs of every type on a real database.

#include "StartupFixture.h"

#include "core/Pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace pennant::test {
namespace {

// One flat colour is enough here, because the tests compare sizes and never look at the picture's
// content.
QImage Picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

// Encodes in memory, so a test can put picture bytes straight into a blob without a file. The
// buffer writes into bytes, which is declared first and so outlives it.
QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, format);
    return bytes;
}

TEST(PictureGeometry, CropReduceRotateAndFit)
{
    // Cropping to a ratio.
    const struct {
        QSize picture;
        // Width over height. In the first row the height of 300 is kept, the width is 300 * 0.75 =
        // 225, and the left edge is (400 - 225) / 2 = 87.5, cut to 87.
        double ratio;
        QSize crop;
        int left, top;
    } crops[] = {
        {{400, 300}, 0.75, {225, 300}, 87, 0},
        {{300, 400}, 0.75, {300, 400}, 0, 0},  // already right: no cropping needed
        {{300, 600}, 0.75, {300, 400}, 0, 100},
        {{401, 301}, 1.0, {301, 301}, 50, 0},
    };
    for (const auto &c : crops) {
        const QSize crop = CropSize(c.picture, c.ratio);
        EXPECT_EQ(crop, c.crop) << c.picture.width() << "x" << c.picture.height();
        const QRect r = CentredCropRect(c.picture, crop);
        EXPECT_EQ(r.left(), c.left);
        EXPECT_EQ(r.top(), c.top);
    }
    // Reducing and rotating.
    EXPECT_EQ(ReduceImage(Picture(401, 301), 2).size(), QSize(200, 150));
    // Sizes round down: 401 / 3 gives 133 and 301 / 3 gives 100.
    EXPECT_EQ(ReduceImage(Picture(401, 301), 3).size(), QSize(133, 100));
    // A quarter turn swaps width and height. Only sizes are compared, so the direction of the turn
    // is not checked.
    EXPECT_EQ(RotateImage(Picture(40, 30), 90).size(), QSize(30, 40));
    EXPECT_EQ(RotateImage(Picture(40, 30), 180).size(), QSize(40, 30));
    EXPECT_EQ(RotateImage(Picture(40, 30), 270).size(), QSize(30, 40));
    // Fitting into a box.
    EXPECT_EQ(FitImageInBox({100, 100}, QRect(10, 20, 200, 100), "Centre"), QRect(60, 20, 100, 100));
    // Halved to 100 x 50 to fit the width; the spare height of 50 is split, so the top is 20 + 25
    // = 45.
    EXPECT_EQ(FitImageInBox({200, 100}, QRect(10, 20, 100, 100), "Centre"), QRect(10, 45, 100, 50));
    EXPECT_EQ(FitImageInBox({200, 100}, QRect(10, 20, 100, 100), "Top"), QRect(10, 20, 100, 50));
    // With "Other" the top comes from the last rectangle (7), while the left edge still comes from
    // the box (10).
    EXPECT_EQ(FitImageInBox({200, 100}, QRect(10, 20, 100, 100), "Other", QRect(0, 7, 1, 1)), QRect(10, 7, 100, 50));
    // The manual crop's rectangle follows the pointer and stays in the picture.
    const QRect start(87, 0, 225, 300);
    EXPECT_EQ(MoveCropRect(start, {400, 300}, {10, 50}).left(), 10);
    // The left edge can be at most 400 - 225 = 175, or the crop would pass the picture's right
    // side.
    EXPECT_EQ(MoveCropRect(start, {400, 300}, {399, 50}).left(), 175);
    EXPECT_EQ(MoveCropRect(start, {400, 300}, {-20, 50}).left(), 0);
    EXPECT_EQ(MoveCropRect(start, {400, 300}, {150, 50}).left(), 150);
    EXPECT_EQ(MoveCropRect(start, {400, 300}, {300, 250}).left(), 175); // inside: jumps, kept inside
    EXPECT_EQ(MoveCropRect(start, {400, 300}, {300, 250}).top(), 0);    // full height: stays
    // 400 / 300 is shown as 1.33 and 2048 bytes as 2048 / 1024 = 2.00, padded with blanks on the
    // left.
    EXPECT_EQ(PictureInformation({400, 300}, 2048),
              "Width : 400   Height : 300\nAspect Ratio : 1.33\nFile size :     2.00 Kb");
}

TEST(PictureFiles, NamesStayInTheFolder)
{
    const struct {
        const char *kind;
        int id;
        const char *name;
        // For a player, withName gives "id - name", prefix puts the kind before the id, and
        // neither leaves the id alone. The "assoc" row uses the name without the id. No row sets
        // both.
        bool withName, prefix;
        const char *file;
    } cases[] = {
        {"player", 123, "First Surname", true, false, "123 - First Surname.jpg"},
        {"player", 123, "First Surname", false, true, "player123.jpg"},
        {"player", 123, "First Surname", false, false, "123.jpg"},
        {"assoc", 2, "logo2", true, false, "logo2.jpg"},
        {"player", 7, "../x", true, false, "7 - .._x.jpg"},
        {"club", 7, "a\\b:c*?", true, false, "7 - a_b_c__.jpg"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PhotoFileName(c.kind, c.id, c.name, c.withName, c.prefix), c.file) << c.file;
    // Two dots alone would mean the parent folder, so an underscore goes in front.
    EXPECT_EQ(CleanFileName(".."), "_..");
    // The working folder is private to this user.
    const QFileInfo work(PictureWorkFolder());
    EXPECT_TRUE(work.isDir());
    EXPECT_FALSE(work.permission(QFileDevice::ReadOther));
}

TEST(PictureFiles, ShrinkWritesAHalvedJpeg)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("p.jpg");
    ASSERT_TRUE(SaveImageAsJpeg(Picture(401, 301), file));
    // The file is replaced in place, so the size below is read back from the same path.
    ASSERT_TRUE(ShrinkImageFile(file, 2));
    EXPECT_EQ(QImage(file).size(), QSize(200, 150));
    EXPECT_FALSE(ShrinkImageFile(dir.filePath("missing.jpg"), 2));
}

class PictureBlobs : public StartupTest {};

// The steps share one database and build on each other: the rows are inserted, converted by
// loading, then exported, so their order matters.
TEST_F(PictureBlobs, OldBitmapsAreStoredBackAsJpegAndPhotosExportedByName)
{
    if (!templateFound)
        GTEST_SKIP() << "no template database";
    db::Connection &c = database.connection();
    exec("insert into Playraw (Player_ID, First_Name, Surname) values (123, 'First', 'Surname')");
    exec("insert into Playraw (Player_ID, First_Name, Surname) values (124, '..', 'x')");
    exec("insert into PlayerPhoto (Player_ID, Photo, ImageType) values (123, :P, -1)",
         {{"P", Encoded(Picture(40, 30), "BMP")}});
    exec("insert into PlayerPhoto (Player_ID, Photo, ImageType) values (124, :P, 4)",
         {{"P", Encoded(Picture(20, 10), "JPEG")}});
    // Starts a new transaction on each call, so it reads the row as it stands after the load.
    const auto type = [&](int id) {
        db::Transaction tr(c);
        db::Query q(tr, "select ImageType from PlayerPhoto where Player_ID=:ID");
        q.setParam("ID", id);
        q.open();
        return q.asInt(0);
    };
    // A -1 blob read once is a JPEG of type 4 from then on.
    EXPECT_EQ(LoadPictureFromBlob(c, PlayerPhotoSlot(123)).size(), QSize(40, 30));
    EXPECT_EQ(type(123), 4);
    // The second load takes the type 4 path, which shows that the bytes were converted along with
    // the type.
    EXPECT_EQ(LoadPictureFromBlob(c, PlayerPhotoSlot(123)).size(), QSize(40, 30));
    // Types that cannot be read give no picture; saving none clears the blob.
    EXPECT_TRUE(PictureFromBlob("not a picture", 4).isNull());
    EXPECT_TRUE(PictureFromBlob({}, 1).isNull());
    EXPECT_EQ(PictureFromBlob(Encoded(Picture(5, 6), "BMP"), 1).size(), QSize(5, 6));

    QTemporaryDir dir;
    // A subfolder, so that a file escaping through ".." would land in dir, where it can be
    // counted.
    const QString folder = dir.filePath("photos");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(ExportPhotoToFile(c, 123, folder, true, false, "player"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/123 - First Surname.jpg"));
    EXPECT_TRUE(ExportPhotoToFile(c, 123, folder, false, true, "player"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/player123.jpg"));
    EXPECT_TRUE(ExportPhotoToFile(c, 124, folder, true, false, "player"));
    // Two names for player 123 and one for player 124.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3); // "../x" stayed in the folder
    // Must come before logo.png is saved, since that file goes into this same directory.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    EXPECT_FALSE(ExportPhotoToFile(c, 999, folder, true, false, "player"));
    EXPECT_FALSE(ExportPhotoToFile(c, 2, folder, false, false, "assoc")); // no logo yet

    // Logos: stored from a file, exported, and their ratios read.
    const QString logoFile = dir.filePath("logo.png");
    ASSERT_TRUE(Picture(300, 100).save(logoFile));
    ASSERT_TRUE(StoreLogoFromFile(c, 2, logoFile));
    // The same call failed above, before the logo was stored.
    EXPECT_TRUE(ExportPhotoToFile(c, 2, folder, false, false, "assoc"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/logo2.jpg"));
    LoadLogoAspectRatios(c);
    EXPECT_EQ(Globals().Logo1AspectRatio, 0.0);
    // 300 / 100 = 3.0; logo 1 was never stored, so its ratio is 0.
    EXPECT_DOUBLE_EQ(Globals().Logo2AspectRatio, 3.0);
    // A null image empties the slot. The ratios are then loaded again, and the earlier 3.0 must
    // not linger.
    ASSERT_TRUE(SavePictureToBlob(c, LogoSlot(2), QImage()));
    LoadLogoAspectRatios(c);
    EXPECT_EQ(Globals().Logo2AspectRatio, 0.0);
}

} // namespace
} // namespace pennant::test
