// Logic that shows the box itself.
void Save()
{
    ShowBox("saving");
    if (RunBoxed ("again", [] {}))
        return;
}
