#pragma once
// Skins: named looks (colour sets) for the program's windows.
//
// The skin controller watches every form that is shown (top-level windows and
// the forms inside MDI sub-windows) while it is active. For each it asks its
// per-form handler, which may change the skin name and may refuse the skin;
// a form that is skinned is marked with the property "pennantSkin". The
// program's main window installs the handler that reads the skin setting and
// applies the skin to the form's controls (ApplySkinToForm). The controller is
// off until someone switches it on, so windows built in tests keep Qt's look
// unless a test asks for skinning.
//
// ApplySkinToForm follows fixed rules per control:
//   - grids (table and tree views) get no skin, wherever they are, and keep
//     the look they had even inside a skinned group box or page;
//   - a group box gets the skin unless it is named "PNLHEADER" (any case) or
//     its colour is red; those keep their own look;
//   - labels, buttons (push, tool, check and radio buttons), line edits, date
//     and time edits, memos, combo boxes, list boxes and page controls (tab
//     widgets) get the skin;
//   - other controls are left alone (they follow their parent).
// Windows owned by the form are skinned when they are shown themselves.
// A skinned control carries the property "pennantSkin" with the look's name.

#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace pennant {

namespace ui {

// "Coffee", the look used for any name the program does not know.
extern const QString DefaultSkinName;

// The names of the looks, "Coffee" first.
QStringList skinNames();
// The look a name stands for (compared without regard to case): its proper
// name, or DefaultSkinName when the name is unknown.
QString skinLookName(const QString &skinName);
// The colours of a look (the default look for an unknown name).
QPalette skinPalette(const QString &skinName);

class TSkinController : public QObject {
    Q_OBJECT
public:
    // Called for each form about to be skinned with the controller's skin
    // name; may change the name, and sets UseSkin false to leave the form alone.
    using SkinFormHandler = std::function<void(QWidget *form, QString &skinName, bool &useSkin)>;

    QString skinName() const { return skinName_; }
    void setSkinName(const QString &name) { skinName_ = name; }

    bool isActive() const { return active_; }
    // On: every form shown from now on is skinned. Off: nothing is touched.
    void setActive(bool active);

    // Installs Handler (an empty function: none) and returns the one before.
    SkinFormHandler setSkinFormHandler(SkinFormHandler handler);

    // What happens to a form when it is shown while the controller is on.
    void skinForm(QWidget *form);
    // True for the widgets the controller treats as forms.
    static bool isForm(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString skinName_ = DefaultSkinName;
    bool active_ = false;
    SkinFormHandler handler_;
};

// The program's skin controller.
TSkinController &skinController();

} // namespace ui

// Gives the controls of Form the look SkinName by the rules above.
void ApplySkinToForm(QWidget *form, const QString &skinName);

} // namespace pennant
