// Logic that shows the box itself.
void Save()
{
    ShowErrorMessage("saving");
    if (RunCommand ("again", [] {}))
        return;
}
