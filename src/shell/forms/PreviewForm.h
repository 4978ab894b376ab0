#pragma once
// "Image Preview": the user checks a new picture and crops it to the
// configured proportions (automatically or by dragging a rectangle), reduces
// it, rotates it, undoes the last change or copies it to the clipboard. The
// edited picture is kept as a JPEG in the file the form was given, or in a
// file of the private working folder.

#include "platform/ui/Form.h"

#include <QImage>
#include <QRect>

class QLabel;
class QMenu;
class QPushButton;

namespace pennant {

class TPreviewForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TPreviewForm(QWidget *parent = nullptr);

    // Crop mode 0 automatic, 1 manual, 2 none; Ratio width / height. Clears
    // the change flags.
    void SetCropOptions(int cropMode, double cropRatio);
    // The picture to show (when no file name is given) and the file it is kept in.
    void setPicture(const QImage &picture) { picture_ = picture; }
    void setFileName(const QString &fileName) { fileName_ = fileName; }
    QString fileName() const { return fileName_; }
    const QImage &picture() const { return picture_; }
    int cropMode() const { return cropMode_; }
    QRect cropRect() const { return cropRect_; }
    bool changed() const { return cropped_ || reduced_ || rotated_; }
    bool cropped() const { return cropped_; }
    bool reduced() const { return reduced_; }
    bool rotated() const { return rotated_; }

    // The showing steps: load or save the picture, describe it, start cropping.
    void prepare();
    // The popup menu's commands.
    void CropToRatio(double ratio);
    void Reduce(int n);
    void Rotate(int degrees);
    void Undo();
    void Crop();
    void CopyToClipboard();
    // A press or drag at a point of the picture (picture pixels).
    void DragTo(const QPoint &picturePoint);

    QLabel *Image = nullptr, *Info = nullptr;
    QPushButton *OKBtn = nullptr, *CloseBtn = nullptr, *CropBtn = nullptr;
    QMenu *Popup = nullptr;
    QAction *UndoAction = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keep();
    void changedTo(const QImage &picture);
    void save();
    void describe();
    void redraw();

    QImage picture_, undo_;
    QString fileName_;
    int cropMode_ = 2;
    double cropRatio_ = 0;
    QSize cropSize_;
    QRect cropRect_;
    bool showRect_ = false, prepared_ = false;
    bool cropped_ = false, reduced_ = false, rotated_ = false;
};

// The preview of a picture: true when the user pressed OK (Plain) or pressed
// OK after a change; then OutFile names the edited picture (JPEG).
bool ShowImagePreview(const QImage &picture, int cropMode, double cropRatio, bool plain, QString *outFile,
                      QWidget *parent = nullptr);
// The preview of a file without cropping; true on OK, with Edited naming
// the picture as accepted (a JPEG in the working folder).
bool PreviewImageFile(const QString &fileName, QWidget *parent = nullptr, QString *edited = nullptr);
// A view-only preview (OK hidden, "Close" shown).
void ViewImage(const QImage &picture, QWidget *parent = nullptr);

} // namespace pennant
