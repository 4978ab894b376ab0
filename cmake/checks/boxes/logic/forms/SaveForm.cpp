// A window shows the box.
void SaveClicked() { RunBoxed("saving", [] {}); }
