#include "platform/layers/Transaction.h"

#include "platform/layers/AnimationCompletions.h"
#include "platform/layers/TransactionGroup.h"

#include <memory>
#include <vector>

namespace {

struct Open
{
    std::shared_ptr<TransactionGroup> group;
};

// Static: transactions are opened and closed around code on the GUI thread
// (begin/commit scopes), like the call stack they follow; nothing owns them.
std::vector<Open>& stack()
{
    static std::vector<Open> s;
    return s;
}

} // namespace

// Used by Layer::addAnimation.
std::shared_ptr<TransactionGroup> currentTransactionGroup()
{
    auto& s = stack();
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
        if (it->group)
            return it->group;
    }
    return nullptr;
}

void TransactionGroup::release()
{
    --outstanding;
    if (committed && outstanding <= 0 && !fired) {
        fired = true;
        AnimationCompletions::post(std::move(completion));
    }
}

void TransactionGroup::commit()
{
    committed = true;
    if (outstanding <= 0 && !fired) {
        fired = true;
        AnimationCompletions::post(std::move(completion));
    }
}

void Transaction::begin()
{
    stack().push_back({});
}

void Transaction::commit()
{
    auto& s = stack();
    if (s.empty())
        return;
    std::shared_ptr<TransactionGroup> group = std::move(s.back().group);
    s.pop_back();
    if (group)
        group->commit();
}

void Transaction::setDisableActions(bool)
{
}

void Transaction::setCompletion(std::function<void()> completion)
{
    auto& s = stack();
    if (s.empty()) {
        // Outside any transaction there is nothing to wait for.
        AnimationCompletions::post(std::move(completion));
        return;
    }
    if (!s.back().group)
        s.back().group = std::make_shared<TransactionGroup>();
    s.back().group->completion = std::move(completion);
}
