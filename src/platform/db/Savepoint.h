#pragma once
// A savepoint in the caller's transaction, for a part of an action that may
// fail on its own while the rest goes on: one line of an import, one member's
// row of a rebuild, one save in a window that shares its opener's transaction.
//
//     db::Savepoint line(tr, "IMPORT_LINE");        // nothing runs yet
//     for (const Line &l : lines) {
//         try {
//             line.run([&] { write(tr, l); });        // kept, or undone and thrown on
//         } catch (const db::DbError &e) {
//             log(e.message());                       // the run goes on without that line
//         }
//     }
//
// Its three statements are prepared on their first use and kept for the
// savepoint's life, so a loop pays for them once. The name is the program's
// own (a constant), never outside text.

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QString>

#include <type_traits>

namespace pennant::db {

class Savepoint
{
public:
    Savepoint(Transaction &tr, const QString &name)
        : set_(tr, QStringLiteral("SAVEPOINT ") + name),
          release_(tr, QStringLiteral("RELEASE SAVEPOINT %1 ONLY").arg(name)),
          rollback_(tr, QStringLiteral("ROLLBACK TO SAVEPOINT ") + name)
    {
    }
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;

    // The three steps, for a caller that takes them apart (a save whose
    // failure is known only later). set() again without release() moves the
    // savepoint (the engine gives up the one of the same name): a loop whose
    // rows are kept need not release each.
    void set() { set_.run(); }
    void release() { release_.run(); }
    // Back to where set() stood; the savepoint is gone afterwards.
    void undo()
    {
        rollback_.run();
        release_.run();
    }

    // Work under the savepoint: kept when it returns (its result is
    // returned), undone when it throws, and the exception goes on. When the
    // transaction itself is gone by then, nothing of the work is kept anyway
    // and the work's own failure is the one passed on.
    template <typename Work>
    auto run(Work &&work)
    {
        set();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Work &>>) {
                work();
                release();
            } else {
                auto result = work();
                release();
                return result;
            }
        } catch (...) {
            try {
                undo();
            } catch (const DbError &) {
            }
            throw;
        }
    }

private:
    Query set_;
    Query release_;
    Query rollback_;
};

} // namespace pennant::db
