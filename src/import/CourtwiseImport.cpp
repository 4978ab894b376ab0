/*
 * Turns a chosen game file into match data: a game file is first converted by an external exporter
 * into an ".exp" beside it, and that file then goes to one of two readers. ImportCourtwiseGame
 * drives the run, while the small functions before it work out the exporter kind, the program, its
 * arguments and the file it writes. The kind decides the program, the argument list and the
 * reader, so these three have to agree. ExportFileFor serves both the arguments and the import,
 * which keeps the file asked for and the file read the same.
 */
#include "import/CourtwiseImport.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/ShellHelpers.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/settings/SettingsStore.h>
#include <platform/sys/KeyMacro.h>

#include <QDir>
#include <QFileInfo>

namespace pennant::gameimport {

// The whole setting is searched, folders included and in any case: "TallyOut.exe" gives
// Statistics, an empty setting gives BoxScore.
ExporterKind ExporterKindOf(const QString &exporterSetting)
{
    return exporterSetting.toLower().contains(QLatin1String("tally")) ? ExporterKind::Statistics
                                                                       : ExporterKind::BoxScore;
}

TCourtwiseSettings ReadCourtwiseSettings(db::Connection &conn)
{
    return db::readOnly(conn, [](db::Transaction &tr) -> TCourtwiseSettings {
        db::Query q(tr, QStringLiteral("Select HoopExp2,PennantHoopFolder from IDCtrl"));
        q.open();
        // Without a row in IDCtrl both settings are empty, and a null column reads as empty too,
        // so callers need only test for emptiness.
        if (q.eof())
            return {};
        return {q.isNull(0) ? QString() : q.asString(0).trimmed(), q.isNull(1) ? QString() : q.asString(1).trimmed()};
    });
}

QString ExporterProgram(const QString &exporterSetting, const QString &programFolder)
{
    // The setting may hold a Windows or a Linux path: only its last part counts.
    QString name = exporterSetting;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // For "C:\Tools\CourtHist.exe" the name is "CourtHist.exe" and its stem "courthist", so
    // courthist in programFolder is run. An empty setting ends as courtdump.
    name = name.section(QLatin1Char('/'), -1).trimmed();
    if (ExporterKindOf(exporterSetting) == ExporterKind::BoxScore) {
        const QString stem = QFileInfo(name).completeBaseName().toLower();
        name = stem == QLatin1String("courthist") ? QStringLiteral("courthist") : QStringLiteral("courtdump");
    }
    return QDir(programFolder).filePath(name);
}

QString ExportFileFor(const QString &gameFile)
{
    const QFileInfo info(gameFile);
    // completeBaseName drops only the last suffix: "round.1.bbg" becomes "round.1.exp".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".exp"));
}

// For "/games/g7.bbg" the statistics kind gets "g7.bbg" and "/Fg7.exp"; the box-score kind gets
// "g7.bbg", "/F/games/g7.exp" and "/AUTO".
QStringList ExporterArguments(ExporterKind kind, const QString &gameFile)
{
    const QString name = QFileInfo(gameFile).fileName();
    const QString exportFile = ExportFileFor(gameFile);
    if (kind == ExporterKind::Statistics)
        return {name, QStringLiteral("/F") + QFileInfo(exportFile).fileName()};
    return {name, QStringLiteral("/F") + exportFile, QStringLiteral("/AUTO")};
}

QString GameFileFolder(const TCourtwiseSettings &settings)
{
    const QString last =
        ReadSetting(GameFileFolderSetting, QString(), QStringLiteral("S"), false, ProductKey).toString();
    for (const QString &folder : {last, settings.gameFolder, Globals().ImportFolder})
        if (!folder.trimmed().isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return {};
}

void RememberGameFileFolder(const QString &chosenFile)
{
    // An empty name, as from a cancelled dialog, leaves the remembered folder as it was.
    if (!chosenFile.isEmpty())
        WriteSetting(GameFileFolderSetting, QFileInfo(chosenFile).absolutePath(), QStringLiteral("S"), false,
                     ProductKey);
}

TImportedGame ImportCourtwiseGame(db::Connection &conn, TStatsModule &stats, const QString &chosenFile,
                                  const TCourtwiseSettings &settings, ImportCaller caller, int matchId, int compId,
                                  const TImportChoices &choices, WaitProgress *progress)
{
    const ExporterKind kind = ExporterKindOf(settings.exporter);
    QString exportFile = chosenFile;
    if (QFileInfo(chosenFile).suffix().toLower() != QLatin1String("exp")) {
        const QFileInfo game(chosenFile);
        if (game.fileName().contains(QLatin1Char(' ')))
            throw EPYCException(RenameRefusal);
        exportFile = ExportFileFor(chosenFile);
        const bool fromMain = caller == ImportCaller::MainWindow;
        const bool statistics = kind == ExporterKind::Statistics;
        const QString macro = fromMain && statistics ? ExportKeys : QString();
        if (fromMain && statistics)
            ui::dialogs().message(ClickExportNotice, ui::Icon::Information);
        // This has to be said before the exporter starts, because RunKeyMacro hands back the exit
        // code and so returns only when the program has ended.
        if (!macro.isEmpty() && !sys::keyMacroPlayer())
            ui::dialogs().message(QStringLiteral("The keys that press Export cannot be sent on this computer. Please "
                                                 "press Tab, Tab and Enter in the exporter's window yourself."),
                                  ui::Icon::Information);
        const QString program = ExporterProgram(settings.exporter, settings::programFolder());
        const QString name = QFileInfo(program).fileName(); // never the folder it is installed in
        QString failure;
        if (!QFileInfo(program).isFile()) {
            failure = QStringLiteral("The exporter %1 is not installed.").arg(name);
        } else {
            QString said;
            const int code =
                RunKeyMacro(program, game.absolutePath(), ExporterArguments(kind, chosenFile), macro, &said);
            // The exporter may quote its own path in what it says; the user gets to see the bare
            // name instead.
            said.replace(program, name);
            // A negative code means that the program did not run at all; a positive one is the
            // exporter's own exit code, explained by its output when there is some.
            if (code < 0)
                failure = QStringLiteral("The exporter %1 could not be run.").arg(name);
            else if (code != 0 && said.isEmpty())
                failure = QStringLiteral("The exporter %1 ended with the code %2.").arg(name).arg(code);
            else if (code != 0)
                failure = QStringLiteral("The exporter could not convert %1: %2").arg(game.fileName(), said);
        }
        // The command ends before any import, refused in the words the
        // caller's window has always shown.
        if (!failure.isEmpty()) {
            if (fromMain)
                throw EPYCException(QStringLiteral("Error converting game file. The error was %1").arg(failure));
            throw EPYCException(ErrorMessageText(failure, QStringLiteral("converting game file")));
        }
    }
    // Only the name-keyed reader takes a match and a competition, and it gets 0 for both unless
    // the picker is calling.
    if (kind == ExporterKind::Statistics)
        return ImportGameExportFile(conn, stats, exportFile, caller == ImportCaller::MatchPicker ? matchId : 0,
                                    caller == ImportCaller::MatchPicker ? compId : 0, choices, progress);
    return ImportGameExportFileV2(conn, stats, exportFile, choices, progress);
}

} // namespace pennant::gameimport
