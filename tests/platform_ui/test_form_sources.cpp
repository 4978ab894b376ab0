// The windows leave saving to the form foundation: no window under
// src/*/forms posts a row, commits and rolls back on failure by itself any
// more; ui::RecordDialog (and ui::ListEditForm) own that sequence.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

// A post, then a commit, then a catch that rolls back, within one function body.
const QRegularExpression PostCommitRollback(
    QStringLiteral(R"(\.post\(\);(?:(?!\n\}).){0,400}?\.commit(?:Retaining)?\(\);(?:(?!\n\}).){0,600}?)"
                   R"(catch(?:(?!\n\}).){0,400}?\.rollback(?:Retaining)?\(\))"),
    QRegularExpression::DotMatchesEverythingOption);

// Windows still to be moved onto the record dialog; the list only shrinks.
const QSet<QString> NotYetMoved = {
    QStringLiteral("competitions/forms/WizardComp.cpp"),
    QStringLiteral("ladders/forms/LaddAdjForm.cpp"),
    QStringLiteral("ladders/forms/LadderNotesForm.cpp"),
    QStringLiteral("organisation/forms/ClubsForm.cpp"),
    QStringLiteral("organisation/forms/TeamsForm.cpp"),
    QStringLiteral("results/forms/GeneralResultsGames.cpp"),
    QStringLiteral("results/forms/PlayerMatchForms.cpp"),
    QStringLiteral("results/forms/RoundDescForm.cpp"),
    QStringLiteral("shell/forms/IDControlForm.cpp"),
    QStringLiteral("shell/forms/WizardStartup.cpp"),
};

TEST(FormSources, NoWindowHoldsItsOwnPostCommitRollbackSequence)
{
    const QDir src(QStringLiteral(PENNANT_SOURCE_DIR));
    ASSERT_TRUE(src.exists()) << PENNANT_SOURCE_DIR;
    QSet<QString> found;
    int scanned = 0;
    QDirIterator it(src.path(), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = src.relativeFilePath(path);
        if (relative.section(QLatin1Char('/'), 1, 1) != QLatin1String("forms"))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
        ++scanned;
        if (PostCommitRollback.match(QString::fromUtf8(f.readAll())).hasMatch())
            found.insert(relative);
    }
    EXPECT_GT(scanned, 50);
    for (const QString &file : found)
        EXPECT_TRUE(NotYetMoved.contains(file)) << file.toStdString() << " saves by itself: use ui::RecordDialog";
    for (const QString &file : NotYetMoved)
        EXPECT_TRUE(found.contains(file)) << file.toStdString() << " no longer saves by itself: take it off the list";
    // The foundation's own windows hold the sequence in the platform, not in a window.
    EXPECT_FALSE(found.contains(QStringLiteral("organisation/forms/LevelsForms.cpp")));
}

} // namespace
