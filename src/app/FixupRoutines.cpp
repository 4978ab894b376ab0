#include "app/FixupRoutines.h"

#include "app/MainForm.h"
#include "app/OpeningHooks.h"
#include "core/ErrorBox.h"
#include "core/MaindataModule.h"
#include "core/UserRights.h"
#include "maintenance/Upgrade.h"
#include "maintenance/fixups/Fixups.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

#include <exception>
#include <memory>

namespace pennant {

namespace {

// Panel 1 of the main window's status bar.
class StatusPanelProgress : public fixups::FixupProgress
{
public:
    explicit StatusPanelProgress(TPennantryMainForm *main) : m_main(main) {}
    void setText(const QString &text) override
    {
        if (m_main && m_main->statusPanel(1))
            m_main->statusPanel(1)->setText(text);
        QCoreApplication::processEvents();
    }

private:
    QPointer<TPennantryMainForm> m_main;
};

} // namespace

void InstallFixupRoutines(TPennantryMainForm &main, TStatsModule &stats)
{
    auto progress = std::make_shared<StatusPanelProgress>(&main);
    fixups::PublishFixups(maintenance::NamedRoutines::instance(), [progress, &stats] {
        fixups::FixupContext context;
        context.connection = &MaindataModule().MainFIBDatabase;
        context.stats = &stats;
        context.progress = progress.get();
        return context;
    });
}

void InstallStartupFixups(OpeningHooks &hooks)
{
    // A failing fix-up is shown and the opening goes on: the database keeps
    // what it had and the next opening tries again.
    hooks.startupFixups = [](db::Connection &conn) {
        RunCommand(EveryFailureIn(QStringLiteral("running the start-up fix-ups")),
                   [&] { fixups::RunStartupFixups(conn, UserRights()); });
    };
}

} // namespace pennant
