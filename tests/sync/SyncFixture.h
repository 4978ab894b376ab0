#pragma once
// The uploader tests' surroundings: scratch settings (secrets in the owner-only
// file), scripted dialogs, a main data module over a copy of the built
// database template and a scratch export folder.

#include <ScratchSettings.h>
#include <TestDatabase.h>
#include <TestSql.h>

#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pennant::testing {

class SyncTest : public ::testing::Test
{
public:
    SyncTest() : database(test::TestDatabase::Kind::Template), useDialogs(dialogs)
    {
        module.MainFIBDatabase.open(database.params());
        savedGlobals = Globals();
        Globals().ExportFolder = exportDir.path() + QLatin1Char('/');
    }
    ~SyncTest() override { Globals() = savedGlobals; }

    db::Connection &conn() { return module.MainFIBDatabase; }

    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn(), sql, params); }

    // The first column of the first row of Sql as committed (null when no row).
    QVariant value(const QString &sql, const QVariantList &params = {}) { return pennant::test::scalar(conn(), sql, params); }

    QString exportFile(const QString &name) const { return QDir(exportDir.path()).filePath(name); }
    // A small JPEG picture of one colour.
    static QByteArray jpegPicture(Qt::GlobalColor colour, int size = 24)
    {
        QImage picture(size, size, QImage::Format_RGB32);
        picture.fill(colour);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG");
        return jpeg;
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every file under the scratch settings and export folders but the
    // owner-only secrets file, with its bytes.
    QByteArray everythingWritten() const
    {
        QByteArray all;
        for (const QString &root : {scratch.dir.path(), exportDir.path()}) {
            QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                if (file.endsWith(QStringLiteral("PYCSecrets.ini")))
                    continue;
                all += readFile(file);
            }
        }
        return all;
    }

    test::ScratchSettings scratch;
    test::TestDatabase database;
    TMaindataModule module;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs;
    QTemporaryDir exportDir;

private:
    TGlobalState savedGlobals;
};

} // namespace pennant::testing
