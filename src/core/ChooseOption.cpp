/*
 * Turns the one-based default into the list dialog's zero-based index and the answer back again,
 * which leaves 0 free to mean cancelled.
 */
#include "core/ChooseOption.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/Hooks.h"

namespace pennant {

int ChooseOption(const QString &caption, QString &choice, const QStringList &options, int defaultOption)
{
    // -1 stands for no selection. With three options, a default of 2 gives index 1 and a default
    // of 5 gives index 0.
    int current = -1;
    if (defaultOption > 0 && !options.isEmpty())
        current = defaultOption - 1 < options.size() ? defaultOption - 1 : 0;
    const int index = ui::dialogs().chooseFromList(caption, choice, options, current, true);
    if (index < 0) {
        choice.clear();
        return 0;
    }
    choice = ui::applyTerminology(options.at(index));
    return index + 1;
}

int ChooseOption(const QString &caption, QString &choice, const QString &optionLines, int defaultOption)
{
    QString text = optionLines;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList options = text.split(QLatin1Char('\n'));
    // Empty text splits into one empty string, which is dropped here too and leaves no options.
    if (!options.isEmpty() && options.last().isEmpty())
        options.removeLast(); // a final line break ends the last line, it opens no new one
    return ChooseOption(caption, choice, options, defaultOption);
}

} // namespace pennant
