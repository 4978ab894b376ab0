/*
 * Moves a logo between its picture slot in the database and a window. Loading and the camera both
 * end in storeOffered, which runs the caller's preview, decodes the accepted file and writes it;
 * clearing writes a null image to the same slot. The rights check comes before the dialog or
 * camera opens. TLogoPage puts buttons on these functions: build must come first, then show, and
 * each click handler redraws from the slot after a change, so the label follows what is stored.
 */
#include "organisation/forms/StoredLogo.h"

#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Rights.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>

#include "platform/ui/ListEditForm.h"

#include <QBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <memory>

namespace pennant::organisation {

bool ShowStoredLogo(db::Connection &connection, const TPictureSlot &slot, QLabel *label)
{
    const QImage picture = LoadPictureFromBlob(connection, slot);
    // A null image means that the slot holds no usable picture; the label then falls back to text.
    if (picture.isNull()) {
        label->clear();
        label->setText(QStringLiteral("No Logo"));
        return false;
    }
    // Only the size of the fitted box is used. Where the picture sits inside the label is decided
    // by the label's own alignment.
    const QRect box = FitImageInBox(picture.size(), QRect(QPoint(0, 0), label->size()), QStringLiteral("Top"));
    label->setPixmap(QPixmap::fromImage(picture.scaled(box.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return true;
}

namespace {

// The picture file offered to Preview, which may hand back another file; the
// one accepted is stored.
bool storeOffered(db::Connection &connection, const TPictureSlot &slot, const QString &file,
                  const std::function<bool(const QString &file, QString *accepted)> &preview)
{
    // Starting from the offered file means a preview that leaves the name alone still stores the
    // original. An empty preview function skips the question altogether.
    QString accepted = file;
    if (preview && !preview(file, &accepted))
        return false;
    const QImage picture(accepted.isEmpty() ? file : accepted);
    if (picture.isNull())
        return false;
    if (!SavePictureToBlob(connection, slot, picture))
        throw db::DbError(QStringLiteral("The logo could not be stored."));
    return true;
}

} // namespace

bool LoadLogoFromFile(db::Connection &connection, const TPictureSlot &slot,
                      const std::function<bool(const QString &file, QString *accepted)> &preview)
{
    CheckWrite(NoArea, wkEdit);
    const QString file =
        ui::dialogs().openFileName(QStringLiteral("Load Logo"), Globals().ImportFolder, QStringLiteral("Jpeg Files(*.jpg)"));
    if (file.isEmpty())
        return false;
    // The name filter says nothing about the content, so the file is decoded once here and refused
    // before the preview opens.
    if (QImage(file).isNull()) {
        ShowErrorMessage(
            QStringLiteral("Image file is corrupted. Please try loading in a graphics editor and re-saving as jpg"));
        return false;
    }
    return storeOffered(connection, slot, file, preview);
}

bool ClearStoredLogo(db::Connection &connection, const TPictureSlot &slot)
{
    CheckWrite(NoArea, wkDelete);
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to delete this logo?")))
        return false;
    if (!SavePictureToBlob(connection, slot, QImage()))
        throw db::DbError(QStringLiteral("The logo could not be cleared."));
    return true;
}

bool CameraLogo(db::Connection &connection, const TPictureSlot &slot,
                const std::function<bool(const QString &file, QString *accepted)> &preview)
{
    CheckWrite(NoArea, wkEdit);
    // The callback holds its own share of the string, so its write stays valid even if it outlives
    // this function. A string still empty when TakeCameraPicture returns counts as no picture.
    auto delivered = std::make_shared<QString>();
    TakeCameraPicture(nullptr, [delivered](const QString &jpeg) { *delivered = jpeg; });
    return !delivered->isEmpty() && storeOffered(connection, slot, *delivered, preview);
}

// The slot is a function asked again at each use, so the page follows the window's current record.
// The preview is kept by reference: the caller's function object must outlive the page, and
// replacing it later takes effect here.
TLogoPage::TLogoPage(db::Connection &connection, std::function<TPictureSlot()> slot, const Preview &preview,
                     QString clearWhere)
    : connection_(connection), slot_(std::move(slot)), preview_(preview), clearWhere_(std::move(clearWhere))
{
}

void TLogoPage::build(QWidget *owner, QBoxLayout *layout, const Look &look)
{
    label = new QLabel(owner);
    label->setObjectName(QStringLiteral("lblLogo"));
    label->setFixedSize(look.side, look.side);
    label->setFrameShape(QFrame::Box);
    label->setAlignment(look.alignment);
    layout->addWidget(label);
    // In a column the buttons go straight into the caller's layout; in a row they get a layout of
    // their own, which is handed over once filled.
    QBoxLayout *buttons = look.buttonsInARow ? new QHBoxLayout : layout;
    btnLoad = ui::AddButton(owner, buttons, "btnLoadLogo", QStringLiteral("Load Logo"));
    btnCamera = ui::AddButton(owner, buttons, "btnCameraLogo", QStringLiteral("Camera"));
    btnClear = ui::AddButton(owner, buttons, "btnClearLogo", QStringLiteral("Clear Logo"));
    buttons->addStretch(1);
    if (look.buttonsInARow)
        layout->addLayout(buttons);
    // The owner ends these connections when it is destroyed, but the handlers use this page, so
    // the page must live as long as the buttons can be clicked.
    QObject::connect(btnLoad, &QPushButton::clicked, owner, [this] { loadClick(); });
    QObject::connect(btnCamera, &QPushButton::clicked, owner, [this] { cameraClick(); });
    QObject::connect(btnClear, &QPushButton::clicked, owner, [this] { clearClick(); });
}

void TLogoPage::show()
{
    if (!label)
        return;
    hasLogo_ = ShowStoredLogo(connection_, slot_(), label);
    btnClear->setEnabled(hasLogo_);
}

void TLogoPage::loadClick()
{
    RunCommand(QStringLiteral("updating photo information"), [this] {
        if (LoadLogoFromFile(connection_, slot_(), preview_))
            show();
    });
}

void TLogoPage::cameraClick()
{
    RunCommand(QStringLiteral("updating photo information"), [this] {
        if (CameraLogo(connection_, slot_(), preview_))
            show();
    });
}

void TLogoPage::clearClick()
{
    RunCommand(clearWhere_, [this] {
        // The flag from the last show stops the click before the rights check and the question
        // when there is nothing to clear.
        if (hasLogo_ && ClearStoredLogo(connection_, slot_()))
            show();
    });
}

} // namespace pennant::organisation
