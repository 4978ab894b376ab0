// The box's home.
void ShowBox(const char *where) { RunBoxed(where); }
