// A window shows the box.
void SaveClicked()
{
    RunCommand("saving", [] {});
    ui::dialogs().message("refused", ui::Icon::Error);
    if (!AllowedWrite(NoArea, wkAdd))
        return;
}
