// Logic that raises: the window calls ShowErrorMessage(...) for it.
void MyShowErrorMessage(int);
void Save()
{
    MyShowErrorMessage(1); // not ShowErrorMessage(2), nor Icon::Error
    other.ShowErrorMessage(3);
    const auto icon = Icon::ErrorText;
}
