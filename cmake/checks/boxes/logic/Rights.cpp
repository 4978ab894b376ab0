// Logic that asks a right the way a window does, showing the refusal.
bool Generate()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return false;
    return MayWrite(NoArea, wkEdit);
}
