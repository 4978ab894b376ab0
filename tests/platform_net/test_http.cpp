#include "LocalServer.h"
#include "platform/net/Http.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pennant::net;
using pennant::testing::LocalServer;

namespace {

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class Http : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        site = new QTemporaryDir;
        QByteArray big(300 * 1024, '\0');
        for (int i = 0; i < big.size(); ++i)
            big[i] = char(i * 7 + i / 1000);
        writeFile(site->path() + "/big.bin", big);
        writeFile(site->path() + "/with blank.txt", "blank");
        writeFile(site->path() + "/odd#name%.txt", "odd");
        server = new LocalServer;
        ASSERT_TRUE(server->startHttp(site->path()));
    }
    static void TearDownTestSuite()
    {
        delete server;
        delete site;
    }
    static QTemporaryDir *site;
    static LocalServer *server;
    QTemporaryDir local;
};
QTemporaryDir *Http::site = nullptr;
LocalServer *Http::server = nullptr;

} // namespace

TEST(HttpAddress, FileNamesArePercentEncoded)
{
    struct Case
    {
        const char *folder, *name, *url;
    } cases[] = {
        {"http://h/Updates/", "a.zip", "http://h/Updates/a.zip"},
        {"http://h/Updates", "a.zip", "http://h/Updates/a.zip"},
        {"http://h/Updates/", "pennantib fr.zip", "http://h/Updates/pennantib%20fr.zip"},
        {"http://h/Updates/", "a#b?c%d.zip", "http://h/Updates/a%23b%3Fc%25d.zip"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fileUrl(c.folder, c.name), QString::fromLatin1(c.url)) << c.name;
}

TEST_F(Http, DownloadsAFileAndReportsProgress)
{
    const QString target = local.path() + "/big.bin";
    TransferProgress last;
    int calls = 0;
    const TransferResult r = downloadFile(server->httpUrl("big.bin"), target, {}, [&](const TransferProgress &p) {
        last = p;
        ++calls;
        return true;
    });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.bytes, 300 * 1024);
    EXPECT_EQ(r.reportedSize, 300 * 1024);
    EXPECT_EQ(readFile(target), readFile(site->path() + "/big.bin"));
    EXPECT_GT(calls, 0);
    EXPECT_EQ(last.received, 300 * 1024);
    EXPECT_EQ(last.total, 300 * 1024);
}

TEST_F(Http, NamesWithBlanksAndMarksTravelEncoded)
{
    for (const char *name : {"with blank.txt", "odd#name%.txt"}) {
        const QString target = local.path() + "/" + name;
        const TransferResult r = downloadFile(fileUrl(server->httpUrl(), name), target);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(readFile(target), readFile(site->path() + "/" + name));
    }
}

TEST_F(Http, AFailedDownloadLeavesTheOldFile)
{
    const QString target = local.path() + "/kept.bin";
    writeFile(target, "previous");
    TransferResult r = downloadFile(server->httpUrl("missing.bin"), target);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 404);
    EXPECT_TRUE(r.error.contains("missing.bin")) << r.error.toStdString();
    EXPECT_EQ(readFile(target), "previous");

    // stopped half way by the progress callback
    r = downloadFile(server->httpUrl("big.bin"), target, {}, [](const TransferProgress &p) { return p.received < 1000; });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(readFile(target), "previous");

    // nobody listening
    r = downloadFile(QStringLiteral("http://127.0.0.1:%1/x").arg(LocalServer::freePort()), target);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(readFile(target), "previous");
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.bin"});

    // other schemes are not fetched
    r = downloadFile("file:///etc/hostname", target);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(readFile(target), "previous");
}

TEST_F(Http, ResourceInfoGivesTheSizeWithoutTheBody)
{
    TransferResult r = resourceInfo(server->httpUrl("big.bin"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.reportedSize, 300 * 1024);
    EXPECT_EQ(r.bytes, 0);
    r = resourceInfo(server->httpUrl("missing.bin"));
    EXPECT_FALSE(r.ok);

    QByteArray body;
    r = fetch(fileUrl(server->httpUrl(), "with blank.txt"), &body);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(body, "blank");
}
