#pragma once
// A desktop opener of the test's own: an executable "xdg-open" shell script
// in a folder put first on the search path (PATH) while the object lives, so
// that the program's real opening code runs against it. Its arguments are
// written one a line into argsFile() when the script asks for it with
// RECORD (a line of the body).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace pennant::test {

class FakeDesktopOpener {
public:
    explicit FakeDesktopOpener(const QString &body) : oldPath_(qgetenv("PATH"))
    {
        const QString script = dir_.filePath(QStringLiteral("xdg-open"));
        QFile f(script);
        if (f.open(QIODevice::WriteOnly)) {
            QString text = body;
            text.replace(QStringLiteral("RECORD"), QStringLiteral("printf '%s\\n' \"$@\" > '%1'").arg(argsFile()));
            f.write("#!/bin/sh\n" + text.toUtf8() + "\n");
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                             QFile::ExeGroup);
        }
        qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + oldPath_);
    }
    ~FakeDesktopOpener() { qputenv("PATH", oldPath_); }
    FakeDesktopOpener(const FakeDesktopOpener &) = delete;
    FakeDesktopOpener &operator=(const FakeDesktopOpener &) = delete;

    QString argsFile() const { return dir_.filePath(QStringLiteral("args")); }
    // The arguments the opener was given, one a line (empty when it never ran).
    QString args() const
    {
        QFile f(argsFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QTemporaryDir dir_;
    QByteArray oldPath_;
};

} // namespace pennant::test
