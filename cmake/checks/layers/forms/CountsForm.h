// A window's header: widgets belong here.
#pragma once
#include <QDialog>

class CountsForm : public QDialog {};
