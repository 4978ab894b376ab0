/*
 * Keeps one replaceable function for each kind of hook and calls it when it is set. The setters
 * swap the stored function and return the earlier one; the callers do nothing, or return the text
 * unchanged, while it is empty.
 */
#include "platform/dialogs/Hooks.h"

namespace pennant::ui {

namespace {
// The hook's type is the key: two aliases with the same function signature are the same type and
// would share one slot, so each hook needs a signature of its own.
template <class Hook>
Hook &slot()
{
    static Hook hook;
    return hook;
}

template <class Hook>
Hook exchange(Hook hook)
{
    Hook old = std::move(slot<Hook>());
    slot<Hook>() = std::move(hook);
    return old;
}
} // namespace

QString applyTerminology(const QString &text)
{
    const TerminologyHook &hook = slot<TerminologyHook>();
    return hook ? hook(text) : text;
}

TerminologyHook setTerminologyHook(TerminologyHook hook) { return exchange(std::move(hook)); }

void showHelp()
{
    if (const HelpHook &hook = slot<HelpHook>())
        hook();
}

bool hasHelp() { return bool(slot<HelpHook>()); }

HelpHook setHelpHook(HelpHook hook) { return exchange(std::move(hook)); }

void setupForm(QWidget *form)
{
    if (const FormSetupHook &hook = slot<FormSetupHook>(); hook && form)
        hook(form);
}

FormSetupHook setFormSetupHook(FormSetupHook hook) { return exchange(std::move(hook)); }

void registerFormDataSet(QWidget *form, const QString &name, const db::DataSet &dataSet)
{
    if (const DataSetRegistrationHook &hook = slot<DataSetRegistrationHook>(); hook && form)
        hook(form, name, dataSet);
}

DataSetRegistrationHook setDataSetRegistrationHook(DataSetRegistrationHook hook) { return exchange(std::move(hook)); }

} // namespace pennant::ui
