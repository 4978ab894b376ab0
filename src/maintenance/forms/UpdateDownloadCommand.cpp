/*
 * Carries out one program update from start to finish. The workstation's settings, the global
 * state and the request are gathered into a context, and the download gets an interface object
 * that puts its questions to the dialogs service and its progress into a wait window. Both objects
 * live for one call, so the wait window and the hourglass go away with it however the run ends. A
 * run that fails returns a default outcome, and one that gets through reports whether an update is
 * pending and which zip files belong to it.
 */
#include "maintenance/forms/UpdateDownloadCommand.h"

#include "maintenance/UpdateDownload.h"
#include "maintenance/WorkstationSettings.h"
#include "platform/settings/SettingsStore.h"
#include "platform/dialogs/Dialogs.h"
#include "core/GlobalState.h"
#include "shell/forms/WaitForm.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "platform/ui/WaitCursor.h"

#include <optional>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>

#include <memory>

namespace pennant {

namespace {

// The switch has no default label, so a compiler that checks switches can point out a newly added
// value. Plain leaves the switch and gets no icon, as would a value without a case.
ui::Icon dialogIcon(maintenance::UpdateDownloadUi::Icon icon)
{
    using I = maintenance::UpdateDownloadUi::Icon;
    switch (icon) {
    case I::Information:
        return ui::Icon::Information;
    case I::Warning:
        return ui::Icon::Warning;
    case I::Error:
        return ui::Icon::Error;
    case I::Confirmation:
        return ui::Icon::Question;
    case I::Plain:
        break;
    }
    return ui::Icon::None;
}

// Questions through the dialogs service, progress in the wait window.
class DialogsUpdateUi : public maintenance::UpdateDownloadUi {
public:
    void message(Icon icon, const QString &text) override { ui::dialogs().message(text, dialogIcon(icon)); }
    bool okCancel(Icon icon, const QString &text) override
    {
        // An answer other than OK counts as a cancel.
        return ui::dialogs().ask(text, ui::Button::Ok | ui::Button::Cancel, dialogIcon(icon)) == ui::Button::Ok;
    }
    bool yesNo(Icon icon, const QString &text) override { return ui::dialogs().confirm(text, dialogIcon(icon)); }
    bool driveNotReady(const QString &text) override
    {
        return ui::dialogs().ask(text, ui::Button::Ok | ui::Button::Cancel, ui::Icon::Error) == ui::Button::Ok;
    }
    QString chooseManifestFile(const QString &initialFolder) override
    {
        return ui::dialogs().openFileName({}, initialFolder, QStringLiteral("Manifest File|manifest.zip"));
    }
    void busyCursor(bool on) override
    {
        // The optional holds at most one cursor, so the calls do not nest: after two calls with
        // true, a single false gives the cursor back. A false without a cursor does nothing.
        if (on)
            hourglass_.emplace();
        else
            hourglass_.reset();
    }
    void waitShow() override
    {
        // A widget needs a QApplication. Without one the cast gives null, no window is made, and
        // the other wait methods do nothing because they test wait_ first.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        // Made at the first show and kept through waitHide, so a later show brings back the same
        // window. After waitClose the next show builds a new one.
        if (!wait_)
            wait_ = std::make_unique<TWaitForm>();
        wait_->showNow();
    }
    void waitHide() override
    {
        if (wait_)
            wait_->hide();
    }
    void waitClose() override { wait_.reset(); }
    void waitLine(int line, const QString &text) override
    {
        if (wait_ && line >= 1 && line <= 3)
            wait_->setLine(line - 1, text);
    }
    void waitProgress(int percent) override
    {
        if (wait_)
            wait_->setPosition(percent);
    }
    void waitProgressVisible(bool visible) override
    {
        // A range of 100 lets waitProgress pass its percentages on unscaled.
        if (wait_ && visible)
            wait_->setRange(100);
    }
    void processEvents() override
    {
        if (wait_)
            wait_->processEvents();
    }

private:
    // Null before the first waitShow and again after waitClose.
    std::unique_ptr<TWaitForm> wait_;
    std::optional<ui::WaitCursor> hourglass_;
};

} // namespace

UpdateOutcome RunProgramUpdate(const UpgradeRequest &request, const QString &applicationTitle)
{
    const maintenance::WorkstationSettingsValues w = maintenance::LoadWorkstationSettings();
    maintenance::UpdateDownloadContext context;
    context.applicationTitle = applicationTitle;
    context.interfaceLanguage = Globals().InterfaceLanguage;
    context.clientId = Globals().ClientID;
    context.executableFolder = request.programFolder;
    // A report folder in the global state wins. Otherwise the Report_Dir setting is read, with the
    // Reports folder below the program folder as its default.
    context.reportDir = Globals().ReportDir.isEmpty()
                            ? ReadSetting(QStringLiteral("Report_Dir"), QDir(request.programFolder).filePath(
                                                                            QStringLiteral("Reports")),
                                          QStringLiteral("S"), true, ProductKey)
                                  .toString()
                            : Globals().ReportDir;
    context.senderEmailAddress = w.email;
    context.betaPassword = w.betaPassword;
    context.useProxyServer = w.useProxy;
    context.proxyServer = w.proxyServer;
    // toInt gives 0 for text that is not a number, so an empty box, "abc", "0" and "-5" all end up
    // as port 80, while "8080" is kept.
    context.proxyServerPort = w.proxyPort.toInt() > 0 ? w.proxyPort.toInt() : 80;
    context.proxyServerUserName = w.proxyUserName;
    context.proxyServerPassword = w.proxyPassword;
    context.ftpPassiveMode = w.ftpPassiveMode;
    // Booleans are stored as integers, so true is written as 1 with type "I". Types other than int
    // and bool go out unchanged with type "S".
    context.writeSetting = [](const QString &name, const QVariant &value) {
        const bool number = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Bool;
        WriteSetting(name, number ? QVariant(value.toInt()) : value, number ? QStringLiteral("I") : QStringLiteral("S"),
                     true, ProductKey);
    };

    // Declared before the download, so it is destroyed after it and outlasts every call the
    // download makes to it.
    DialogsUpdateUi ui;
    maintenance::UpdateDownload download(context, ui);
    UpdateOutcome outcome;
    // The download's own errors are shown in their words, any other failure
    // as the error "in updating the program".
    // What the download went on past is shown once it is over, however it ended.
    if (!RunCommand(EveryFailureIn(QStringLiteral("updating the program")), [&] {
            RunShowingRefusals(download.refusals(), [&] {
                try {
                    download.upgradeNow(request.programFolder, request.edition, request.method, request.version,
                                        request.cdDrive);
                } catch (const maintenance::UpdateDownloadError &e) {
                    throw EPYCException(e.text());
                }
            });
        }))
        return outcome;
    // Reached only when the run got through. After a failure the default outcome has already been
    // returned.
    outcome.pending = download.updatePending();
    // Empty parts are skipped, so "a.zip,,b.zip" gives two names and an empty list gives none
    // instead of one empty name.
    if (outcome.pending)
        outcome.zipList = download.updateZipList().split(QLatin1Char(','), Qt::SkipEmptyParts);
    return outcome;
}

} // namespace pennant
