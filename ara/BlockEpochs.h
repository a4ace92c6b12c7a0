#pragma once

#include <atomic>
#include <mutex>
#include <vector>

namespace vornara
{

// Which real-time blocks are under way, in every renderer of the process, so that what they read
// without a reference is let go of only once they are over. A block costs its audio thread one
// store on memory of its own; whoever lets go of something waits instead.
class BlockEpochs
{
public:
    // One per renderer, made and destroyed off the audio threads; used by one audio thread at a
    // time.
    class Slot
    {
    public:
        Slot();
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

    private:
        friend class BlockEpochs;
        alignas(64) std::atomic<unsigned long long> epoch{0}; // 0 between blocks
    };

    // A real-time block, from its start to its end. Audio threads.
    class Block
    {
    public:
        explicit Block(Slot& slot) noexcept;
        ~Block();
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;

    private:
        Slot& slot;
    };

    // Returns once every block under way when it was called has ended. Not for the audio threads.
    static void waitForBlocksUnderWay();

private:
    static BlockEpochs& instance();

    alignas(64) std::atomic<unsigned long long> current{1};
    std::mutex slotsLock;
    std::vector<Slot*> slots;
};

} // namespace vornara
