#include "platform/dialogs/Hooks.h"

namespace pennant::ui {

namespace {
TerminologyHook &terminology()
{
    static TerminologyHook hook;
    return hook;
}
HelpHook &help()
{
    static HelpHook hook;
    return hook;
}
} // namespace

QString applyTerminology(const QString &text)
{
    const TerminologyHook &hook = terminology();
    return hook ? hook(text) : text;
}

TerminologyHook setTerminologyHook(TerminologyHook hook)
{
    TerminologyHook old = std::move(terminology());
    terminology() = std::move(hook);
    return old;
}

void showHelp()
{
    if (const HelpHook &hook = help())
        hook();
}

bool hasHelp() { return bool(help()); }

HelpHook setHelpHook(HelpHook hook)
{
    HelpHook old = std::move(help());
    help() = std::move(hook);
    return old;
}

} // namespace pennant::ui
