/*
 * Answers whether the user may open a main command's window or write in it, by joining the
 * command's rights table with WriteRefusal. CommandRefusal makes the decision; CheckCommandWrite
 * throws its text, and CommandWindowRights wraps it in a callback for the form foundation. An
 * empty text means allowed throughout.
 */
#include "core/CommandWindowRights.h"

#include "core/EPYCException.h"
#include "core/Rights.h"

namespace pennant {

// The window callbacks pass their kinds to CommandRefusal as plain bits without translation, so
// both sets must keep equal values.
static_assert(unsigned(ui::WindowOpens) == unsigned(wkNone) && unsigned(ui::WindowAdds) == unsigned(wkAdd)
              && unsigned(ui::WindowEdits) == unsigned(wkEdit) && unsigned(ui::WindowDeletes) == unsigned(wkDelete));

QString CommandRefusal(MainCommand command, unsigned kinds)
{
    const TMainCommandRights &rights = MainCommandRights(command);
    // The first refused area ends the search; the kinds are asked for only once every area is
    // granted.
    for (const TRightArea area : rights.areas)
        if (QString refusal = WriteRefusal(area, wkNone, rights.refusal); !refusal.isEmpty())
            return refusal;
    return WriteRefusal(NoArea, rights.kinds | kinds, rights.refusal);
}

void CheckCommandWrite(MainCommand command, unsigned kinds)
{
    if (const QString refusal = CommandRefusal(command, kinds); !refusal.isEmpty())
        throw EPYCException(refusal);
}

ui::WindowRights CommandWindowRights(MainCommand command)
{
    return {MainCommandName(command), [command](unsigned kinds) { return CommandRefusal(command, kinds); }};
}

ui::WindowRights CommandWindowRights(MainCommand command, std::function<MainCommand()> which)
{
    // The name is fixed here, but which() runs at each asking, so the rights follow the window's
    // current command.
    return {MainCommandName(command),
            [which = std::move(which)](unsigned kinds) { return CommandRefusal(which(), kinds); }};
}

const QList<TCodeTypeCommand> &CodeTypeCommands()
{
    static const QList<TCodeTypeCommand> commands{
        {MainCommand::Sponsors1Click, -4},   {MainCommand::RegionsZones1Click, -7},
        {MainCommand::VenueTypes1Click, -3}, {MainCommand::CompetitionTypes1Click, -36},
        {MainCommand::Seasons1Click, -5},    {MainCommand::EditFinalsTypes1Click, -20}};
    return commands;
}

MainCommand CodesCommand(int codeType)
{
    for (const TCodeTypeCommand &c : CodeTypeCommands())
        if (c.codeType == codeType)
            return c.command;
    // For example, -4 gives Sponsors1Click, while -8 is not in the list and ends here.
    return MainCommand::Codes1Click;
}

} // namespace pennant
