// Configure-time check: logic that includes a widget header, even without
// linking the widgets library. The no-widgets guard must refuse it.
#include <QtWidgets/QMessageBox>

void Warn() {}
