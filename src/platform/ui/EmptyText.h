#pragma once
// A grid's text for when it has nothing to show ("<No templates to display>"):
// a label in the grid's viewport, shown while the grid's model has no rows and
// hidden as soon as it has one. The label is an ordinary QLabel of the form, so
// the form's set-up puts its text in the customer's words like any other.
//
//     grid->setModel(model);
//     ui::SetEmptyText(grid, QStringLiteral("<No templates to display>"));
//
// Set it once the grid has its model; a model given to the grid later is
// followed from the grid's next resize or show. Setting it again changes the
// text; an empty text removes it.

#include <QString>

class QAbstractItemView;
class QLabel;

namespace pennant::ui {

void SetEmptyText(QAbstractItemView *view, const QString &text);
// The label showing a grid's empty text, nullptr when it has none.
QLabel *EmptyTextLabel(const QAbstractItemView *view);

} // namespace pennant::ui
