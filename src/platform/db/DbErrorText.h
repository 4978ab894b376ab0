#pragma once
// A database failure in words for a person.

#include "platform/db/DbError.h"

namespace pennant::db {

// What went wrong: the common refusals of the engine in plain words (a text
// too long, a number too large, a duplicate, a missing value, a record still
// in use, another user's lock); any other failure as its message (the
// dialogs service leaves out the statement it ran).
QString UserText(const DbError &error);

} // namespace pennant::db
