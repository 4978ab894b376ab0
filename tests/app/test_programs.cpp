#include <QFileInfo>
#include <gtest/gtest.h>

// Every program of the suite is built beside the others.
TEST(Programs, AllFourAreBuilt)
{
    for (const char *name : {"pennantIB", "Renewly", "courtdump", "courthist"}) {
        QFileInfo fi(QStringLiteral(PENNANT_BIN_DIR "/") + QString::fromLatin1(name));
        EXPECT_TRUE(fi.isExecutable()) << name;
    }
}
