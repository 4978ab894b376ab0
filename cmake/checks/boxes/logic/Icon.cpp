// Logic that shows a message with the error icon, and one with a warning.
void Warn(const QString &text)
{
    ui::dialogs().message(text, ui::Icon::Warning);
    ui::dialogs().message(text,
                          ui::Icon::Error);
}
