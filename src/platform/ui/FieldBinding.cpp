/*
 * Marks an editor widget with the address of its data source and a field name, held as dynamic
 * properties. The address is stored as a number and only compared, so the mark does not keep the
 * source alive.
 */
#include "platform/ui/FieldBinding.h"

#include <QVariant>
#include <QWidget>

namespace pennant::ui {

namespace {
const char *const DataSourceProperty = "pennantDataSource";
const char *const FieldProperty = "pennantField";
} // namespace

void bindToField(QWidget *editor, const QObject *dataSource, const QString &fieldName)
{
    editor->setProperty(DataSourceProperty, QVariant::fromValue(reinterpret_cast<quintptr>(dataSource)));
    editor->setProperty(FieldProperty, fieldName);
}

bool isBoundTo(const QWidget *editor, const QObject *dataSource, const QString &fieldName)
{
    const QVariant source = editor->property(DataSourceProperty);
    // A widget that was never marked is bound to nothing, not even to a null source.
    if (!source.isValid() || source.value<quintptr>() != reinterpret_cast<quintptr>(dataSource))
        return false;
    return QString::compare(editor->property(FieldProperty).toString(), fieldName, Qt::CaseInsensitive) == 0;
}

} // namespace pennant::ui
