#pragma once
// The real Qt dialogs of the dialogs service. The programs install them at
// start:
//
//   static pennant::ui::QtDialogs qtDialogs;
//   pennant::ui::setDialogs(&qtDialogs);

#include "platform/dialogs/Dialogs.h"

namespace pennant::ui {

class QtDialogs : public Dialogs {
protected:
    Answer present(const Question &question) override;
};

} // namespace pennant::ui
