#include "app/UploadImportCommands.h"

#include "app/MainCommands.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/MaindataModule.h"
#include "fixtures/CompetitionDialogs.h"
#include "reports/KBYCrpe.h"
#include "sync/Tavrix3x3Files.h"
#include "sync/UploaderProfile.h"

#include <platform/dialogs/Dialogs.h>

#include <QFileInfo>
#include <QList>
#include <QtGlobal>
#include <utility>

namespace pennant {

namespace {

struct Hooks
{
    UploaderWindow uploader;
    UploaderProfileChoiceWindow profileChoice;
    SyncFileImportWindow syncFileImport;
    Tavrix3on3Export tavrix3on3;
    SpreadsheetImportWindow spreadsheetImport;
    GameImporterWindow gameImporter;
    MemberImportWindow memberImport;
};

Hooks &hooks()
{
    static Hooks h;
    return h;
}

// True when the hook is installed; otherwise says that its window is not
// available yet.
template <class Hook>
bool availableOrSay(const Hook &hook, const char *windowName)
{
    if (hook)
        return true;
    ui::dialogs().message(WindowNotAvailableText(QString::fromUtf8(windowName)));
    return false;
}

// The profile the offline synchronisation file is imported for (membership synchronisation).
constexpr int MembershipSyncProfile = 2;
// The profile whose upload may be preceded by a synchronisation run.
constexpr int CompetitionUploadProfile = 1;

void uploadToWeb()
{
    if (!availableOrSay(hooks().uploader, UploaderWindowName))
        return;
    const int profileId = PickUploaderProfile();
    if (profileId == -1)
        return;
    if (profileId == CompetitionUploadProfile &&
        NextTableID(QStringLiteral("ForceSync"), false).toString() == QLatin1String("T"))
        OpenUploader(MembershipSyncProfile, true);
    OpenUploader(profileId, false);
}

void importSyncFile()
{
    if (!availableOrSay(hooks().syncFileImport, SyncFileImportWindowName))
        return;
    if (!ui::dialogs().confirm(
            QStringLiteral("Use this option only under instruction from Kestrelby staff. If you are trying to synchronise "
                           "with the online member database, then select the \"Membership Synchronisation\" profile "
                           "instead.Do you wish to proceed?"),
            ui::Icon::Warning))
        return;
    const QString file = ui::dialogs().openFileName(QStringLiteral("Offline Synchronisation File"),
                                                    Globals().ImportFolder,
                                                    QStringLiteral("Text files (*.txt)|*.TXT"));
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    hooks().syncFileImport(file, MembershipSyncProfile);
}

void uploadTavrix3on3()
{
    if (!availableOrSay(hooks().tavrix3on3, Tavrix3on3ExportName))
        return;
    TPickListRequest request;
    request.Sql = sync::Tavrix3on3SeasonChoicesSelect();
    request.SortColumn = QStringLiteral("1");
    request.ColumnCaptions = {QStringLiteral("Season ID"), QStringLiteral("Season Name")};
    request.Caption = QStringLiteral("Select Season to Upload");
    const TPickListResult picked = ShowPickListDialog(request);
    const int seasonId = picked.Ok ? picked.Result.toInt() : 0;
    if (seasonId > 0)
        hooks().tavrix3on3(seasonId);
}

// The importer's kinds: members, a fixture.
constexpr int MemberImport = 0, FixtureImport = 1;

void openSpreadsheetImport(int kind)
{
    if (kind == MemberImport && hooks().memberImport) {
        hooks().memberImport();
        return;
    }
    if (availableOrSay(hooks().spreadsheetImport, kind == MemberImport ? MemberImportWindowName : FixtureImportWindowName))
        hooks().spreadsheetImport(kind);
}

} // namespace

UploaderWindow SetUploaderWindow(UploaderWindow window)
{
    return std::exchange(hooks().uploader, std::move(window));
}

UploaderProfileChoiceWindow SetUploaderProfileChoiceWindow(UploaderProfileChoiceWindow window)
{
    return std::exchange(hooks().profileChoice, std::move(window));
}

SyncFileImportWindow SetSyncFileImportWindow(SyncFileImportWindow window)
{
    return std::exchange(hooks().syncFileImport, std::move(window));
}

Tavrix3on3Export SetTavrix3on3Export(Tavrix3on3Export exporter)
{
    return std::exchange(hooks().tavrix3on3, std::move(exporter));
}

SpreadsheetImportWindow SetSpreadsheetImportWindow(SpreadsheetImportWindow window)
{
    return std::exchange(hooks().spreadsheetImport, std::move(window));
}

MemberImportWindow SetMemberImportWindow(MemberImportWindow window)
{
    return std::exchange(hooks().memberImport, std::move(window));
}

GameImporterWindow SetGameImporterWindow(GameImporterWindow window)
{
    return std::exchange(hooks().gameImporter, std::move(window));
}

bool HasUploaderWindow()
{
    return bool(hooks().uploader);
}

int PickUploaderProfile()
{
    const QList<int> active = sync::ActiveUploaderProfiles(MaindataModule().MainFIBDatabase);
    if (active.isEmpty())
        return 0;
    if (active.size() == 1)
        return active.first();
    if (!availableOrSay(hooks().profileChoice, UploaderProfilesWindowName))
        return -1;
    return hooks().profileChoice();
}

void OpenUploader(int profileId, bool autoRun)
{
    if (availableOrSay(hooks().uploader, UploaderWindowName))
        hooks().uploader(profileId, autoRun);
}

QString ReportEngineVersionText()
{
    // The engine draws its pages with Qt: the toolkit's version belongs to it.
    return QStringLiteral("Report engine version %1, drawing with Qt %2")
        .arg(TKBYCrpe::EngineVersion(), QString::fromLatin1(qVersion()));
}

void InstallUploadImportCommands()
{
    TMainCommands &commands = MainCommands();
    commands.SetHandler(QStringLiteral("UploadtoKestrelby1Click"), uploadToWeb);
    commands.SetHandler(QStringLiteral("ImportfromWebExport1Click"), importSyncFile);
    commands.SetHandler(QStringLiteral("UploadTavrix3on3dataClick"), uploadTavrix3on3);
    commands.SetHandler(QStringLiteral("MemberImporter1Click"), [] { openSpreadsheetImport(MemberImport); });
    commands.SetHandler(QStringLiteral("FixturefromExcel1Click"), [] { openSpreadsheetImport(FixtureImport); });
    commands.SetHandler(QStringLiteral("MatchImportFile1Click"), [] {
        if (availableOrSay(hooks().gameImporter, GameImporterWindowName))
            hooks().gameImporter();
    });
    commands.SetHandler(QStringLiteral("CrystalReportsVersion1Click"), [] {
        ui::dialogs().message(ReportEngineVersionText());
    });
}

} // namespace pennant
