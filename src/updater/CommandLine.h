#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pennant::updater {

// The longest argument the updater reads; longer ones are cut.
constexpr int kMaxArgumentLength = 4096;

// Splits a whole command line into arguments. Characters up to the blank separate arguments outside
// double quotes; a double quote switches quoted reading on or off and is not part of the argument;
// a backslash is an ordinary character (so "C:\App\" keeps its trailing backslash); pairs of double
// quotes at the start of an argument are skipped, so an empty quoted argument does not count and the
// later ones move up a place. Each argument holds at most kMaxArgumentLength characters.
QStringList splitCommandLine(const QString &commandLine);

// The same rules for arguments the system has already split: an empty argument (an empty quoted
// argument on the command line) does not count, and each is cut to kMaxArgumentLength characters.
QStringList normaliseArguments(const QStringList &arguments);

// The seven positional arguments, read in order; missing ones are empty, further ones ignored.
struct UpdaterArguments
{
    QString processIdText;           // 1: as given
    std::optional<qint64> processId; //    when it is a positive decimal number
    QString archiveList;             // 2: full paths of zip files, separated by commas
    QString targetFolder;            // 3: folder part, up to and including the last path delimiter
    QString installName;             //    the rest: the name the archive's first file is installed under
    QString applicationName;         // 4
    QString pictureFile;             // 5: a picture file, or "None"
    QString program;                 // 6: started again when the update is done
    QString programArgument;         // 7: its one argument (the interface language); empty for none

    QStringList archives() const { return archiveList.split(QLatin1Char(',')); }
};

UpdaterArguments readArguments(const QStringList &arguments);

// The language the updater's own texts should use: the first argument, not starting with "/" or
// "-", that reads as a locale code ("fr", "fr_ca"; compared in lower case) of a language the system
// knows. Empty when there is none.
QString pickResourceLocale(const QStringList &arguments);

} // namespace pennant::updater
