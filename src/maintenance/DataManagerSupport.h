#pragma once
// What the Data Manager's files share (with "using namespace datamanager"):
// the dialogs service, the folder names typed by the user, and the clean-up
// of an abandoned addition. Its refusals are raised (EPYCException) for the
// window that runs the command to show.

#include "platform/dialogs/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace pennant::datamanager {

using ui::Button;
using ui::Icon;
using ui::dialogs;

// Texts the user types into a folder name lose these characters.
inline QString cleanFolderName(QString text)
{
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char('&'), QLatin1Char('.')})
        text.remove(c);
    return text;
}

// Removes what an abandoned addition made: the file, and its folder when the
// addition made that folder and nothing else is left in it.
inline void removeMade(const QString &file, const QString &madeFolder)
{
    if (!file.isEmpty())
        QFile::remove(file);
    if (!madeFolder.isEmpty())
        QDir().rmdir(madeFolder);
}

} // namespace pennant::datamanager
