#pragma once
// What a window says when its save met another user's change of the record
// (db::RecordChangedError): the words, and Reload offered.

#include <exception>

namespace pennant {

// True when E is a save refused because another user changed the record
// since it was opened.
bool IsRecordChanged(const std::exception &e);

// Tells the user that another user changed the record since it was opened
// (nothing was saved) and offers to reload it: true when they chose Reload.
// PostAndCommit does this itself (and reads the data set again on Reload).
bool AskReloadChangedRecord();

} // namespace pennant
