#pragma once
// The mark that ties an editor widget to a field of a data source. The bound
// editors set it; helpers that look for the editors of a field (such as
// HideFieldControls) read it.

#include <QString>

class QObject;
class QWidget;

namespace pennant::ui {

void bindToField(QWidget *editor, const QObject *dataSource, const QString &fieldName);
// True when Editor is bound to FieldName (compared without regard to case) of
// DataSource.
bool isBoundTo(const QWidget *editor, const QObject *dataSource, const QString &fieldName);

} // namespace pennant::ui
