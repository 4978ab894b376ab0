#pragma once
// The customer's words: an ordered list of "from=to" lines (the client
// configuration's terminology for the interface language). ApplyTerminology
// replaces, line by line in order, every case-sensitive occurrence of "from" by
// "to"; later lines work on the result of earlier ones. A line without "=" or
// with an empty "from" changes nothing.
//
// InstallTerminology puts a list in place and installs ApplyTerminology as the
// platform's terminology hook, through which every caption and message of the
// dialogs service and of SetupForm passes.

#include <QString>
#include <QStringList>

namespace pennant {

QString ApplyTerminology(const QString &text, const QStringList &terminologyList);
// With the program's list.
QString ApplyTerminology(const QString &text);

// The way back, for text stored in the program's own words: for each line in
// list order, every case-sensitive occurrence of "to" becomes "from".
QString RevertTerminology(const QString &text, const QStringList &terminologyList);
QString RevertTerminology(const QString &text);

QStringList &TerminologyList();
void InstallTerminology(const QStringList &lines);

} // namespace pennant
