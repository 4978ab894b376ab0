#pragma once
// Configure-time check: a plain header; a widget header included without the
// module prefix must be refused as well.
#include <QDialog>
