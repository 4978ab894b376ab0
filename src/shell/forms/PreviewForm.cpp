/*
 * Shows a picture in a modal dialog where it can be cropped, reduced, rotated and copied to the
 * clipboard. The three free functions at the end build the form, hand it a picture and crop
 * options, then run it; the first show triggers the preparation that saves the working JPEG and
 * picks the crop behaviour. Crops, reductions and rotations keep the old picture for a
 * single-level undo, then go through one path that replaces the picture in memory, rewrites the
 * file, and refreshes the information text and the display. Callers get the result as the name of
 * that file.
 */
#include "shell/forms/PreviewForm.h"

#include "core/Pictures.h"
#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant {

TPreviewForm::TPreviewForm(QWidget *parent) : Form(parent)
{
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(QStringLiteral("Image Preview"));
    resize(480, 420);
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAlignment(Qt::AlignCenter);
    Image->setMinimumSize(200, 200);
    // Brings the label's mouse and resize events to eventFilter, which moves the crop rectangle
    // and rescales the picture.
    Image->installEventFilter(this);
    Info = new QLabel(this);
    Info->setObjectName(QStringLiteral("Info"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CropBtn = new QPushButton(QStringLiteral("Crop"), this);
    CropBtn->hide();
    auto *copy = new QPushButton(QStringLiteral("Copy to Clipboard"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addStretch();
    buttons->addWidget(CropBtn);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CloseBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Image, 1);
    layout->addWidget(Info);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(CropBtn, &QPushButton::clicked, this, &TPreviewForm::Crop);
    connect(copy, &QPushButton::clicked, this, &TPreviewForm::CopyToClipboard);

    Popup = new QMenu(this);
    QMenu *crop = Popup->addMenu(QStringLiteral("Crop Image"));
    // The ratio is read when the item is clicked. CropToRatio stores the ratio it is given, so
    // after a specified ratio this item repeats that one; a ratio of 0 makes it do nothing.
    crop->addAction(QStringLiteral("To Default Ratio"), this, [this] { CropToRatio(cropRatio_); });
    crop->addAction(QStringLiteral("To a specified ratio"), this, [this] {
        const std::optional<QString> text = ui::dialogs().inputText(
            QStringLiteral("Image Crop Ratio"), QStringLiteral("Enter cropping ratio "), QString::number(cropRatio_));
        if (!text)
            return;
        bool ok = false;
        const double ratio = text->trimmed().toDouble(&ok);
        if (!ok) {
            ui::dialogs().message(QStringLiteral("This value is not valid for a cropping ratio"), ui::Icon::Error);
            return;
        }
        // Text that is not a number gets the message above, while zero or a negative number is
        // dropped silently.
        if (ratio > 0)
            CropToRatio(ratio);
    });
    QMenu *reduce = Popup->addMenu(QStringLiteral("Reduce Image"));
    for (int n : {2, 3, 4})
        reduce->addAction(QStringLiteral("%1 by %1").arg(n), this, [this, n] { Reduce(n); });
    QMenu *rotate = Popup->addMenu(QStringLiteral("Rotate Clockwise"));
    for (int d : {90, 180, 270})
        rotate->addAction(QStringLiteral("%1 degrees").arg(d), this, [this, d] { Rotate(d); });
    UndoAction = Popup->addAction(QStringLiteral("Undo"), this, &TPreviewForm::Undo);
    UndoAction->setEnabled(false);
    Image->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Image, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The outline is cleared before the menu opens, because exec blocks until the menu closes.
        showRect_ = false;
        redraw();
        Popup->exec(Image->mapToGlobal(at));
    });
}

// Must run before the form is shown, since prepare reads the mode and ratio on the first show.
// Mode 0 crops at once, 1 lets the user place the rectangle first, and other values show the
// picture uncropped.
void TPreviewForm::SetCropOptions(int cropMode, double cropRatio)
{
    cropMode_ = cropMode;
    cropRatio_ = cropRatio;
    cropped_ = reduced_ = rotated_ = false;
}

void TPreviewForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    if (!prepared_)
        prepare();
}

// Runs on the first show and again for each CropToRatio. The loading, first save and undo baseline
// happen only once, so a later crop starts from the edited picture.
void TPreviewForm::prepare()
{
    if (!prepared_) {
        prepared_ = true;
        if (!fileName_.isEmpty()) {
            const QImage fromFile(fileName_);
            if (!fromFile.isNull())
                picture_ = fromFile;
        } else {
            // The name is fixed, so the next preview without a file name of its own overwrites
            // this file; a caller has to use the result before then.
            fileName_ = QDir(PictureWorkFolder()).filePath(QStringLiteral("temp.jpg"));
        }
        // Saved even when unedited, so that OK can return a file name and describe can read the
        // file's size.
        save();
        undo_ = picture_;
    }
    describe();
    if (cropMode_ != 0 && cropMode_ != 1) {
        redraw();
        return;
    }
    // OK may be hidden here, by ViewImage or by an earlier wait for the Crop button.
    OKBtn->show();
    cropSize_ = CropSize(picture_.size(), cropRatio_);
    if (cropSize_ == picture_.size()) {
        ui::dialogs().message(
            QStringLiteral("Picture is already in the required proportions. No cropping is required"));
        cropMode_ = 2;
        redraw();
        return;
    }
    cropRect_ = CentredCropRect(picture_.size(), cropSize_);
    if (cropMode_ == 1) {
        CropBtn->show();
        // OK stays hidden until Crop has run, so the dialog cannot be accepted with the crop still
        // pending.
        OKBtn->hide();
        showRect_ = true;
        Info->setText(QStringLiteral("X :%1,%2  Y :%3,%4\nUse the Crop button to crop the selected area")
                          .arg(cropRect_.left())
                          .arg(cropRect_.right())
                          .arg(cropRect_.top())
                          .arg(cropRect_.bottom()));
        redraw();
    } else {
        Crop();
    }
}

void TPreviewForm::CropToRatio(double ratio)
{
    if (ratio <= 0)
        return;
    cropMode_ = 1;
    cropRatio_ = ratio;
    prepare();
}

// Call before replacing picture_. Only one earlier picture is held, so each edit discards the
// previous undo step.
void TPreviewForm::keep()
{
    undo_ = picture_;
    UndoAction->setEnabled(true);
}

// The save comes before describe, which reads the size of the written file. Later edits work from
// the picture in memory, not the JPEG, so compression losses do not build up.
void TPreviewForm::changedTo(const QImage &picture)
{
    picture_ = picture;
    save();
    describe();
    redraw();
}

void TPreviewForm::Reduce(int n)
{
    keep();
    changedTo(ReduceImage(picture_, n));
    reduced_ = true;
}

void TPreviewForm::Rotate(int degrees)
{
    keep();
    changedTo(RotateImage(picture_, degrees));
    rotated_ = true;
}

void TPreviewForm::Undo()
{
    changedTo(undo_);
    UndoAction->setEnabled(false);
}

void TPreviewForm::Crop()
{
    keep();
    // Cleared first because changedTo redraws, and the rectangle refers to the uncropped picture.
    showRect_ = false;
    changedTo(picture_.copy(cropRect_));
    // Ends crop mode, so the mouse no longer moves the rectangle.
    cropMode_ = 2;
    cropped_ = true;
    CropBtn->hide();
    OKBtn->show();
}

void TPreviewForm::CopyToClipboard()
{
    if (QClipboard *clipboard = QApplication::clipboard())
        clipboard->setImage(picture_);
}

void TPreviewForm::DragTo(const QPoint &picturePoint)
{
    if (cropMode_ != 1)
        return;
    cropRect_ = MoveCropRect(cropRect_, picture_.size(), picturePoint);
    redraw();
}

void TPreviewForm::save()
{
    if (!fileName_.isEmpty() && !picture_.isNull() && !SaveImageAsJpeg(picture_, fileName_))
        ui::dialogs().message(QStringLiteral("The picture could not be saved as %1.").arg(fileName_), ui::Icon::Error);
}

void TPreviewForm::describe()
{
    Info->setText(PictureInformation(picture_.size(), QFileInfo(fileName_).size()));
}

void TPreviewForm::redraw()
{
    if (picture_.isNull()) {
        Image->clear();
        return;
    }
    // Draws on a converted copy, so the outline never gets into picture_ or the saved file. XOR
    // with white inverts the pixels beneath: black shows as white and white as black.
    QImage shown = picture_.convertToFormat(QImage::Format_RGB32);
    if (showRect_) {
        QPainter p(&shown);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 1, Qt::DashLine));
        // A one-pixel pen draws a 100 by 50 rectangle 101 by 51 pixels large; taking one off each
        // side keeps the outline inside the crop area.
        p.drawRect(cropRect_.adjusted(0, 0, -1, -1));
    }
    Image->setPixmap(QPixmap::fromImage(shown.scaled(Image->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
}

bool TPreviewForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image && cropMode_ == 1 && !picture_.isNull() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseMove && !(mouse->buttons() & Qt::LeftButton))
            return false;
        // Undoes the scaling and centring of the display. A 1000 by 500 picture in a 400 by 400
        // label appears as 400 by 200, scale 0.4, offset (0, 100); a click at (200, 200) becomes
        // (500, 250), the picture's centre.
        const QSize view = picture_.size().scaled(Image->size(), Qt::KeepAspectRatio);
        const double scale = double(view.width()) / picture_.width();
        const QPoint offset((Image->width() - view.width()) / 2, (Image->height() - view.height()) / 2);
        const QPointF at = (mouse->position() - QPointF(offset)) / scale;
        DragTo(at.toPoint());
        return true;
    }
    if (watched == Image && event->type() == QEvent::Resize)
        redraw();
    return Form::eventFilter(watched, event);
}

bool ShowImagePreview(const QImage &picture, int cropMode, double cropRatio, bool plain, QString *outFile,
                      QWidget *parent)
{
    TPreviewForm form(parent);
    form.setPicture(picture);
    form.SetCropOptions(cropMode, cropRatio);
    const bool ok = form.exec() == QDialog::Accepted;
    // With plain, OK alone counts as success; otherwise the form must also report a change.
    // outFile is left untouched when the result is false.
    const bool result = plain ? ok : ok && form.changed();
    if (result && outFile)
        *outFile = form.fileName();
    return result;
}

bool PreviewImageFile(const QString &fileName, QWidget *parent, QString *edited)
{
    // The user's own file is never rewritten: the form works on a copy in the
    // working folder.
    TPreviewForm form(parent);
    form.setPicture(QImage(fileName));
    form.SetCropOptions(2, 0);
    const bool ok = form.exec() == QDialog::Accepted;
    if (ok && edited)
        *edited = form.fileName();
    return ok;
}

// The dialog's result is ignored, so edits made from the menu are not reported to the caller.
void ViewImage(const QImage &picture, QWidget *parent)
{
    TPreviewForm form(parent);
    form.setPicture(picture);
    form.SetCropOptions(2, 0);
    form.OKBtn->hide();
    form.exec();
}

} // namespace pennant
