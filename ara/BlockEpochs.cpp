#include "ara/BlockEpochs.h"

#include "ara/WaitBriefly.h"

#include <algorithm>

namespace vornara
{

BlockEpochs& BlockEpochs::instance()
{
    static BlockEpochs epochs;
    return epochs;
}

BlockEpochs::Slot::Slot()
{
    auto& epochs = instance();
    const std::lock_guard<std::mutex> guard(epochs.slotsLock);
    epochs.slots.push_back(this);
}

BlockEpochs::Slot::~Slot()
{
    auto& epochs = instance();
    const std::lock_guard<std::mutex> guard(epochs.slotsLock);
    epochs.slots.erase(std::remove(epochs.slots.begin(), epochs.slots.end(), this),
                       epochs.slots.end());
}

BlockEpochs::Block::Block(Slot& s) noexcept : slot(s)
{
    // Stored before anything is read: a replacement that comes later sees the block under way.
    slot.epoch.store(instance().current.load());
}

BlockEpochs::Block::~Block()
{
    slot.epoch.store(0, std::memory_order_release);
}

void BlockEpochs::waitForBlocksUnderWay()
{
    auto& epochs = instance();
    const std::lock_guard<std::mutex> guard(epochs.slotsLock);
    // Blocks that start from here on see what was published before.
    const auto now = epochs.current.fetch_add(1) + 1;
    for (auto* slot : epochs.slots)
        waitBrieflyUntil(
            [&]
            {
                const auto epoch = slot->epoch.load();
                return epoch == 0 || epoch >= now;
            });
}

} // namespace vornara
