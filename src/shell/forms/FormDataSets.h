#pragma once
// The data sets a form works with, by name, so that support can see what a
// window reads: F12 on any window puts each data set's name and select text on
// the clipboard. A form attaches its data sets once, when it builds them:
//
//     AttachFormDataSet(this, QStringLiteral("FIBClubsQuery"), clubs_);
//
// The form must outlive nothing it attached: the record lives as a child of the
// form and goes with it.

#include <QString>

class QWidget;

namespace pennant {
namespace db {
class DataSet;
}

void AttachFormDataSet(QWidget *form, const QString &name, const db::DataSet &dataSet);

// Each attached data set as its name, a line break, its select text and an
// empty line, in the order they were attached; empty for a form without any.
QString FormSQLText(const QWidget *form);

// FormSQLText on the clipboard.
void CopyFormSQLToClipboard(const QWidget *form);

} // namespace pennant
