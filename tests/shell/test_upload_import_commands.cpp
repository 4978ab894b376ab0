// The main menu's uploads and imports up to the windows they hand over to:
// the upload to the web picks its profile and runs the synchronisation first
// where the settings ask, the offline synchronisation asks for its file, the
// 3on3 upload for its season, the spreadsheet and match-file imports open
// their windows; recording windows are handed to the commands. Also the report
// engine's version box and the order form without a viewer.

#include "StartupFixture.h"

#include "app/UploadImportCommands.h"
#include "fixtures/CompetitionDialogs.h"

#include <platform/settings/SettingsStore.h>
#include <platform/sys/Desktop.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace pennant;
using namespace pennant::test;

namespace {

// The fixture is itself the set of windows handed to the commands. A test sets what the windows
// shall answer, runs a command through MainCommands() and compares the recorded calls and the
// dialogs asked, so no real window opens.
class UploadImportCommands : public StartupTest, public UploadImportWindows {
protected:
    UploadImportCommands()
    {
        // The handlers reach the windows through this object, so it must outlive them. All rights
        // are granted to begin with; tests that check a refusal load their own rights string.
        InstallUploadImportCommands(*this);
        MainCommands().SetHandler(MainCommand::btnKestrelbySetupClick, [this] { ++setupShown; });
        UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
    }
    ~UploadImportCommands() override
    {
        // The set-up handler captured this, and the commands work with this object as their
        // windows; dropping the handlers keeps them from being run after the fixture is gone.
        MainCommands().Reset();
    }
    // The windows handed over to record what they were given.
    void openUploader(int profile, bool autoRun) override { uploads << qMakePair(profile, autoRun); }
    int chooseUploaderProfile() override
    {
        ++choicesShown;
        return choice;
    }
    void importSyncFile(const QString &file, int profile) override { syncImports << qMakePair(file, profile); }
    // The whole request is kept so that its query and captions can be checked later. A cancelled
    // pick always carries season 0, whatever pickedSeason holds.
    TPickListResult pickSeason(const TPickListRequest &r) override
    {
        picks << r;
        TPickListResult result;
        result.Ok = pickOk;
        result.Result = pickOk ? pickedSeason : 0;
        return result;
    }
    void exportTavrix3on3(int season) override { seasonsUploaded << season; }
    void openSpreadsheetImport(int kind) override { importKinds << kind; }
    void openGameImporter() override { ++gameImporterShown; }
    void openDatabase()
    {
        release();
        module.MainFIBDatabase.open(database.params());
    }
    // Only the profiles given are active; ForceSync as given.
    void activeProfiles(const QList<int> &ids, bool forceSync)
    {
        // All changes are made in one transaction and committed together. The profiles are
        // switched off first, then the given ones on; an id without a row in the table changes
        // nothing and raises no error, so the ids used must exist in the template database.
        db::Transaction tr(module.MainFIBDatabase);
        db::Query(tr, QStringLiteral("update KBYUploaderProfiles set IsActive='F'")).execute();
        for (int id : ids) {
            db::Query q(tr, QStringLiteral("update KBYUploaderProfiles set IsActive='T' where ProfileID=:ID"));
            q.setParam(QStringLiteral("ID"), id);
            q.execute();
        }
        db::Query f(tr, QStringLiteral("update IDCtrl set ForceSync=:F"));
        f.setParam(QStringLiteral("F"), forceSync ? QStringLiteral("T") : QStringLiteral("F"));
        f.execute();
        tr.commit();
    }
    // Clears what was recorded, but not the prepared answers choice, pickOk and pickedSeason, nor
    // the rights or the database. Dialog answers are queued after this call, since it clears the
    // dialogs as well.
    void forget()
    {
        dialogs.clear();
        uploads.clear();
        syncImports.clear();
        seasonsUploaded.clear();
        importKinds.clear();
        picks.clear();
        choicesShown = gameImporterShown = setupShown = 0;
    }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &q : dialogs.asked())
            t << q.text;
        return t;
    }

    QList<QPair<int, bool>> uploads;
    QList<QPair<QString, int>> syncImports;
    QList<int> seasonsUploaded, importKinds;
    QList<TPickListRequest> picks;
    int choicesShown = 0, gameImporterShown = 0, setupShown = 0;
    int choice = -1;        // what the profile list in choice mode gives
    bool pickOk = false;    // whether the season pick ends with OK
    int pickedSeason = 0;

private:
};

using Uploads = QList<QPair<int, bool>>;

TEST_F(UploadImportCommands, TheUploadPicksItsProfileAndSynchronisesFirstWhenAsked)
{
    // The profiles and the ForceSync flag are read from a real database, so without the template
    // there is nothing to test against.
    if (!templateFound)
        GTEST_SKIP() << "no template database";
    openDatabase();
    const struct Case {
        const char *what;
        QList<int> active;
        bool forceSync;
        int chosen;            // the profile list's answer, when it is shown
        bool listShown;
        // The pairs are profile and automatic run, in the order the uploader is opened. With
        // ForceSync and profile 1 that is {2, true} and then {1, false}: the synchronisation runs
        // by itself before the upload. A chosen value of -1 means the list was cancelled, or was
        // not shown.
        Uploads expected;
    } cases[] = {
        {"one profile: no question", {3}, false, -1, false, {{3, false}}},
        {"profile 1 alone with ForceSync: the synchronisation runs first", {1}, true, -1, false, {{2, true}, {1, false}}},
        {"profile 1 alone without ForceSync", {1}, false, -1, false, {{1, false}}},
        {"another profile with ForceSync: no synchronisation", {2}, true, -1, false, {{2, false}}},
        {"several: the one chosen", {1, 2, 3}, false, 3, true, {{3, false}}},
        {"several: profile 1 chosen with ForceSync", {1, 3}, true, 1, true, {{2, true}, {1, false}}},
        {"several: the list cancelled opens nothing", {1, 2}, true, -1, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        activeProfiles(c.active, c.forceSync);
        forget();
        choice = c.chosen;
        // The choice is first tested by itself. Without a list the result is the single active
        // profile; with one it is the answer given, including -1 for cancel.
        EXPECT_EQ(PickUploaderProfile(), c.listShown ? c.chosen : c.active.first());
        EXPECT_EQ(choicesShown, c.listShown ? 1 : 0);
        // Reset so that the count below belongs to the command alone. The uploads are not cleared,
        // so the direct call above must not have opened the uploader either.
        choicesShown = 0;
        // The command reports true even when the list was cancelled and nothing was opened; false
        // is expected for the cases further down, no active profile and a missing right.
        EXPECT_TRUE(MainCommands().Run(MainCommand::UploadtoKestrelby1Click));
        EXPECT_EQ(uploads, c.expected);
        EXPECT_EQ(choicesShown, c.listShown ? 1 : 0);
        EXPECT_TRUE(dialogs.asked().isEmpty()) << texts().join(u'|').toStdString();
    }

    // No active profile: the set-up is offered; Yes opens it, No nothing.
    activeProfiles({}, true);
    forget();
    // 0 means that no profile is active, which differs from the -1 of a cancelled list. ForceSync
    // is on here, yet no synchronisation may start without a profile.
    EXPECT_EQ(PickUploaderProfile(), 0);
    for (const ui::Button answer : {ui::Button::Yes, ui::Button::No}) {
        forget();
        dialogs.answer(answer, QStringLiteral("no current active profiles"));
        EXPECT_FALSE(MainCommands().Run(MainCommand::UploadtoKestrelby1Click));
        EXPECT_EQ(setupShown, answer == ui::Button::Yes ? 1 : 0);
        EXPECT_TRUE(uploads.isEmpty());
        EXPECT_EQ(choicesShown, 0);
    }

    // Without the upload right nothing is asked or opened.
    activeProfiles({3}, false);
    forget();
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('F')));
    EXPECT_FALSE(MainCommands().Run(MainCommand::UploadtoKestrelby1Click));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("You do not have access rights to this area. Please contact your "
                                                  "system administrator for more information.")});
    EXPECT_TRUE(uploads.isEmpty());
}

TEST_F(UploadImportCommands, TheOfflineSynchronisationFileGoesToTheUploaderOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder is set with its closing slash, and the file dialog is expected to start with
    // exactly this text.
    Globals().ImportFolder = folder.path() + QLatin1Char('/');
    const QString file = folder.filePath(QStringLiteral("members.txt"));
    QFile f(file);
    // An empty file is enough: the command looks for the file, and the recording window keeps its
    // name without reading it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString warning = QStringLiteral("Use this option only under instruction from Kestrelby staff");

    // The warning answered No: nothing more.
    dialogs.answer(ui::Button::No, warning);
    MainCommands().Run(MainCommand::ImportfromWebExport1Click);
    EXPECT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().first().icon, ui::Icon::Warning);
    EXPECT_TRUE(syncImports.isEmpty());
    // The file dialog cancelled, or a file that is not there: nothing.
    for (const QString &chosen : {QString(), folder.filePath(QStringLiteral("gone.txt"))}) {
        forget();
        dialogs.answer(ui::Button::Yes, warning);
        // The empty string stands for a cancelled dialog. The other value is a name that was never
        // created, as if the user had typed it.
        chosen.isEmpty() ? dialogs.answerCancel() : dialogs.answerText(chosen);
        MainCommands().Run(MainCommand::ImportfromWebExport1Click);
        // The warning and the file dialog are the two questions; a file that is not there adds no
        // message of its own.
        ASSERT_EQ(dialogs.asked().size(), 2);
        EXPECT_TRUE(syncImports.isEmpty());
    }
    // The dialog starts in the import folder with the text files.
    const ui::Question &asked = dialogs.asked().at(1);
    EXPECT_EQ(asked.kind, ui::Question::Kind::OpenFileName);
    EXPECT_EQ(asked.initial, Globals().ImportFolder);
    EXPECT_EQ(asked.filter, "Text files (*.txt)|*.TXT");
    // A chosen file: imported once for the membership synchronisation.
    forget();
    dialogs.answer(ui::Button::Yes, warning).answerText(file);
    EXPECT_TRUE(MainCommands().Run(MainCommand::ImportfromWebExport1Click));
    // The file is handed over once with profile 2, the same profile that runs first in the upload
    // with ForceSync.
    EXPECT_EQ(syncImports, (QList<QPair<QString, int>>{{file, 2}}));
    // Both prepared answers were used up, so the warning and the file dialog were really asked.
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(UploadImportCommands, TheThreeOnThreeUploadNeedsTheUploadRightAndASeason)
{
    // Without right 42 nothing is asked or sent.
    QString s(LevelStrLength, QLatin1Char('T'));
    // Positions in the rights string count from 1 and QString indexes from 0, hence the 1 taken
    // off. One right is switched off among all the others, so the refusal can come from nothing
    // else.
    s[RightPosition(raUpload) - 1] = QLatin1Char('F');
    UserRights().LoadFromLevelStr(s);
    EXPECT_FALSE(MainCommands().Run(MainCommand::UploadTavrix3on3dataClick));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("You do not have access rights to this area. Please contact your "
                                                  "system administrator for more information.")});
    EXPECT_TRUE(picks.isEmpty());
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));

    // OK with season 0 sends nothing, just like a cancelled pick; 7 is sent once.
    const struct {
        bool ok;
        int season;
        QList<int> sent;
    } cases[] = {{false, 0, {}}, {true, 0, {}}, {true, 7, {7}}};
    for (const auto &c : cases) {
        forget();
        pickOk = c.ok;
        pickedSeason = c.season;
        MainCommands().Run(MainCommand::UploadTavrix3on3dataClick);
        ASSERT_EQ(picks.size(), 1);
        EXPECT_EQ(seasonsUploaded, c.sent) << c.ok << " " << c.season;
    }
    // forget() runs at the start of a pass, so this is the request of the last pass, the one that
    // sent season 7.
    const TPickListRequest &r = picks.first();
    EXPECT_EQ(r.Sql, "Select Season_ID,SeasonName from Seasons");
    EXPECT_EQ(r.SortColumn, "1");
    EXPECT_EQ(r.ColumnCaptions, QStringList({"Season ID", "Season Name"}));
    EXPECT_EQ(r.Caption, "Select Season to Upload");
    EXPECT_FALSE(r.MultiSelect);
}

TEST_F(UploadImportCommands, TheImportsOpenTheirWindowsInTheirKinds)
{
    MainCommands().Run(MainCommand::MemberImporter1Click);
    MainCommands().Run(MainCommand::FixturefromExcel1Click);
    MainCommands().Run(MainCommand::MatchImportFile1Click);
    // The member import opens the spreadsheet window as kind 0 and the fixture import as kind 1.
    // The match-file import has a window of its own and leaves no entry here.
    EXPECT_EQ(importKinds, QList<int>({0, 1}));
    EXPECT_EQ(gameImporterShown, 1);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    // The spreadsheet imports need add and edit; the match files, which
    // replace a match's rows, add, edit and delete.
    QString s(LevelStrLength, QLatin1Char('F'));
    // With the right to add alone, both kinds of import are refused, and with the same text,
    // although they differ in the rights they need.
    s[RightPosition(wkAdd) - 1] = QLatin1Char('T');
    UserRights().LoadFromLevelStr(s);
    forget();
    EXPECT_FALSE(MainCommands().Run(MainCommand::FixturefromExcel1Click));
    EXPECT_EQ(texts(), QStringList{"You must have add, edit and delete rights to import data"});
    forget();
    EXPECT_FALSE(MainCommands().Run(MainCommand::MatchImportFile1Click));
    EXPECT_EQ(texts(), QStringList{"You must have add, edit and delete rights to import data"});
    EXPECT_TRUE(importKinds.isEmpty());
    EXPECT_EQ(gameImporterShown, 0);
}

TEST_F(UploadImportCommands, TheReportEngineVersionAndTheOrderFormWithoutAViewer)
{
    // No rights are left, and the commands of this test still have to run: neither the version box
    // nor the order form depends on them.
    UserRights().Clear();
    EXPECT_TRUE(MainCommands().Run(MainCommand::CrystalReportsVersion1Click));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().first().text, QStringLiteral("Report engine version 01, drawing with Qt ") + qVersion());

    // The order form beside the program, no program to show it.
    QFile form(QDir(settings::programFolder()).filePath(QStringLiteral("Order Form.pdf")));
    ASSERT_TRUE(form.open(QIODevice::WriteOnly));
    form.close();
    QList<QUrl> opened;
    // Returning false plays a desktop without a program for the file. The opener refers to the
    // local list, so the previous one must be put back before the test ends; no ASSERT stands
    // between here and the restoring call that could leave early.
    const sys::UrlOpener previous = sys::setUrlOpener([&](const QUrl &u) {
        opened << u;
        return false;
    });
    forget();
    MainCommands().Run(MainCommand::OnlineOrderForm1Click);
    sys::setUrlOpener(previous);
    form.remove();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().toLocalFile().endsWith("Order Form.pdf"));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().first().icon, ui::Icon::Error);
    // The message has two lines: what is missing, then one with a web address, of which only the
    // scheme is checked.
    const QStringList lines = dialogs.asked().first().text.split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.first(),
              "You do not appear to have Adobe Acrobat Viewer installed. This is necessary to view this file.");
    EXPECT_TRUE(lines.last().contains("https://")) << lines.last().toStdString();
}

TEST_F(UploadImportCommands, TheLicenceAgreementIsOpenedBesideTheProgramOrSaidToBeMissing)
{
    // The document is the owner's to supply: without it the command says so.
    UserRights().Clear();
    const QString path = QDir(settings::programFolder()).filePath(QStringLiteral("licence.pdf"));
    // A document left in the program folder would make the first half of the test open it instead
    // of reporting it missing.
    QFile::remove(path);
    QList<QUrl> opened;
    bool viewer = true;
    // viewer is captured by reference, so the loop below changes the answer without installing
    // another opener.
    const sys::UrlOpener previous = sys::setUrlOpener([&](const QUrl &u) {
        opened << u;
        return viewer;
    });
    forget();
    MainCommands().Run(MainCommand::LicenceAgreement1Click);
    // The missing file is noticed before the desktop is asked to open anything.
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().first().icon, ui::Icon::Error);
    EXPECT_EQ(dialogs.asked().first().text,
              "The licence file is not present, please contact Kestrelby support to obtain this document.");

    // Supplied: opened with the desktop's viewer, or the missing viewer is said.
    QFile licence(path);
    ASSERT_TRUE(licence.open(QIODevice::WriteOnly));
    licence.close();
    for (const bool hasViewer : {true, false}) {
        SCOPED_TRACE(hasViewer);
        viewer = hasViewer;
        opened.clear();
        forget();
        MainCommands().Run(MainCommand::LicenceAgreement1Click);
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.first(), QUrl::fromLocalFile(path));
        if (hasViewer) {
            // The text after << is evaluated only when the check fails, so first() is not called
            // on an empty list.
            EXPECT_TRUE(dialogs.asked().isEmpty()) << dialogs.asked().first().text.toStdString();
        } else {
            ASSERT_EQ(dialogs.asked().size(), 1);
            EXPECT_EQ(dialogs.asked().first().text, "You do not appear to have a viewer configured for this type of file.");
        }
    }
    // The opener refers to local variables of this test and must not stay installed after it; the
    // document is removed so that the program folder is left without it.
    sys::setUrlOpener(previous);
    licence.remove();
}

} // namespace
