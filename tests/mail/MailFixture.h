#pragma once
// The e-mail tests' surroundings: scratch settings (passwords in the owner-only
// file), scripted dialogs, and a main data module over a copy of the built
// database template.

#include <ScratchSettings.h>
#include <TestDatabase.h>
#include <TestSql.h>

#include "core/GlobalState.h"
#include "core/MailSettings.h"
#include "core/MaindataModule.h"
#include "core/WorkstationSettings.h"
#include "mail/MailTransports.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace pennant::testing {

// Puts a recording "xdg-email" (and an "xdg-mime" that names "recorder.desktop"
// as the mailto: handler) first on the search path; the arguments each run of
// "xdg-email" received are read back with arguments().
class RecordingMailProgram
{
public:
    RecordingMailProgram() : previousPath(qgetenv("PATH"))
    {
        const QString record = dir.filePath(QStringLiteral("args"));
        write(QStringLiteral("xdg-email"),
              QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '%1'\n").arg(record));
        write(QStringLiteral("xdg-mime"), QStringLiteral("#!/bin/sh\necho recorder.desktop\n"));
        qputenv("PATH", dir.path().toLocal8Bit() + ':' + previousPath);
    }
    ~RecordingMailProgram() { qputenv("PATH", previousPath); }

    QStringList arguments() const
    {
        QFile f(dir.filePath(QStringLiteral("args")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        for (const QByteArray &a : f.readAll().split('\0'))
            out << QString::fromUtf8(a);
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }

private:
    void write(const QString &name, const QString &script)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QTemporaryDir dir;
    QByteArray previousPath;
};

class MailTest : public ::testing::Test
{
public:
    MailTest() : database(test::TestDatabase::Kind::Template), useDialogs(dialogs)
    {
        module.MainFIBDatabase.open(database.params());
        savedGlobals = Globals();
        savedHosts = MailHosts();
        savedSmtp = SmtpSettings();
        savedWorkstation = WorkstationValues();
        savedLast = LastChoices();
        mail::SetOnlineProbe([this] { return online; });
    }
    ~MailTest() override
    {
        mail::SetOnlineProbe({});
        Globals() = savedGlobals;
        MailHosts() = savedHosts;
        SmtpSettings() = savedSmtp;
        WorkstationValues() = savedWorkstation;
        LastChoices() = savedLast;
    }

    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(module.MainFIBDatabase, sql, params); }

    // The first row of Sql as committed, column by column.
    QVariantList row(const QString &sql, const QVariantList &params = {}) { return pennant::test::row(module.MainFIBDatabase, sql, params); }

    // Every settings file under the scratch folders, with its text.
    QString allSettingsText() const
    {
        QString text;
        QDirIterator it(scratch.dir.path(), {QStringLiteral("*.ini")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (file.endsWith(QStringLiteral("PYCSecrets.ini")))
                continue;
            text += QString::fromUtf8(test::ScratchSettings::read(file));
        }
        return text;
    }

    QString writeFile(const QString &name, const QByteArray &data)
    {
        const QString path = QDir(files.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }

    test::ScratchSettings scratch;
    test::TestDatabase database;
    TMaindataModule module;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs;
    QTemporaryDir files;
    bool online = true;

private:
    TGlobalState savedGlobals;
    TMailHosts savedHosts;
    TSmtpSettings savedSmtp;
    TWorkstationValues savedWorkstation;
    TLastChoices savedLast;
};

} // namespace pennant::testing
