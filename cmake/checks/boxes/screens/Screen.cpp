// A window folder's source shows the box.
void Shown() { ShowErrorMessage("showing"); }
