// The box's home.
void ShowErrorMessage(const char *where) { RunCommand(where); }
void ShowRefusal(const char *text) { ui::dialogs().message(text, ui::Icon::Error); }
