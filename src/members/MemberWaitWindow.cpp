/*
 * Chooses the progress object a long member routine reports to: the one handed in, else one made
 * by a replaceable factory, else a silent one.
 */
#include "members/MemberWaitWindow.h"

#include <utility>

namespace pennant {

namespace {
MemberWaitWindowFactory &factory()
{
    static MemberWaitWindowFactory f;
    return f;
}
} // namespace

MemberWaitWindowFactory SetMemberWaitWindowFactory(MemberWaitWindowFactory f)
{
    // The previous factory is returned so that a caller can put it back afterwards.
    return std::exchange(factory(), std::move(f));
}

ScopedMemberWait::ScopedMemberWait(WaitProgress *given)
{
    if (given) {
        progress_ = given;
        return;
    }
    if (factory())
        owned_ = factory()();
    if (!owned_)
        owned_ = std::make_unique<NullWaitProgress>();
    progress_ = owned_.get();
}

} // namespace pennant
