#pragma once

#include <functional>
#include <memory>

// The completion of one transaction, shared by the animations added under it.
struct TransactionGroup
{
    int outstanding = 0;
    bool committed = false;
    bool fired = false;
    std::function<void()> completion;

    // Posts the completion once the transaction is committed and every
    // animation has ended.
    void release();
    void commit();
};

// The group of the innermost open transaction that has a completion, if any.
std::shared_ptr<TransactionGroup> currentTransactionGroup();
