// Logic that raises: the window calls ShowBox(...) for it.
void MyShowBox(int);
void Save()
{
    MyShowBox(1); // not ShowBox(2)
    other.ShowBox(3);
}
