/*
 * Cuts the namespace from the name Qt's meta-object reports, so "pennant::TAbstractForm" becomes
 * "TAbstractForm"; a name without "::" stays whole.
 */
#include "shell/forms/AbstractForm.h"

namespace pennant {

TAbstractForm::TAbstractForm(QWidget *parent) : ui::Form(parent) {}

QString TAbstractForm::GetClassNameText() const
{
    QString name = QString::fromLatin1(metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

} // namespace pennant
