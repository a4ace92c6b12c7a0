/*
 * Drives a processor as a host would: prepare sets it up, render pushes a buffer through it in
 * blocks on a temporary thread, and release undoes the setup. The calling thread waits in render
 * while runBlocks works in place on the shared buffer. Position, play state and position requests
 * are atomics, since the audio thread uses them while other threads may change them.
 */
#include "platform/ara/host/Transport.h"

#include <thread>

namespace arahost
{

Transport::Transport(juce::AudioProcessor& p, TransportOptions o) : processor(p), options(o) {}

Transport::~Transport()
{
    release();
}

// A second call does nothing until release. The playhead, mode, rate and block size are set first
// so that prepareToPlay can already query them.
void Transport::prepare()
{
    if (prepared)
        return;
    processor.setPlayHead(this);
    processor.setNonRealtime(!options.realtime);
    processor.setRateAndBufferSizeDetails(options.sampleRate, options.blockSize);
    processor.prepareToPlay(options.sampleRate, options.blockSize);
    prepared = true;
}

// Clears the playhead because the processor outlives this object and would keep a dangling
// pointer. Does nothing when not prepared, so the destructor may follow an explicit release.
void Transport::release()
{
    if (!prepared)
        return;
    processor.releaseResources();
    processor.setPlayHead(nullptr);
    prepared = false;
}

void Transport::requestPosition(double seconds)
{
    // Clamping at 0 keeps a negative time from being taken for -1, which means no request.
    requestedPosition = juce::jmax<juce::int64>(0, juce::roundToInt(seconds * options.sampleRate));
}

juce::Optional<juce::AudioPlayHead::PositionInfo> Transport::getPosition() const
{
    PositionInfo info;
    const auto samples = position.load();
    info.setTimeInSamples(samples);
    info.setTimeInSeconds(static_cast<double>(samples) / options.sampleRate);
    info.setIsPlaying(playing);
    return info;
}

juce::AudioBuffer<float> Transport::render(int numSamples, const juce::AudioBuffer<float>* input)
{
    jassert(prepared);
    // processBlock works in place, so the buffer needs the larger of the two counts: mono in and
    // stereo out gives 2 channels.
    const auto channels =
        juce::jmax(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> audio(channels, numSamples);
    audio.clear();
    if (input != nullptr)
        for (int c = 0; c < juce::jmin(channels, input->getNumChannels()); ++c)
            audio.copyFrom(c, 0, *input, c, 0, juce::jmin(numSamples, input->getNumSamples()));
    // Without prepare the caller gets the input, padded with silence, back unprocessed.
    if (!prepared)
        return audio;

    std::atomic<bool> done{false};
    std::thread audioThread(
        [this, &audio, &done]
        {
            runBlocks(audio);
            done = true;
        });
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    const auto onMessageThread = messages != nullptr && messages->isThisTheMessageThread();
    // On the message thread, messages must keep flowing, or a processor that waits for one during
    // a block would never finish.
    while (!done)
        if (onMessageThread)
            messages->runDispatchLoopUntil(1);
        else
            juce::Thread::sleep(1);
    // The flag is set just before the thread ends; the join is still needed, as destroying a
    // joinable std::thread terminates the program.
    audioThread.join();
    return audio;
}

void Transport::runBlocks(juce::AudioBuffer<float>& audio)
{
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block(audio.getNumChannels(), options.blockSize);
    const auto blockMs = 1000.0 * options.blockSize / options.sampleRate;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    int blocksDone = 0;
    for (int offset = 0; offset < audio.getNumSamples(); offset += options.blockSize, ++blocksDone)
    {
        if (options.realtime)
        {
            // Due times count from the start, so sleep errors do not add up: at 512 samples and 48
            // kHz, block 3 is due at 32 ms. A late block runs at once.
            const auto due = start + blocksDone * blockMs;
            const auto now = juce::Time::getMillisecondCounterHiRes();
            if (due > now)
                juce::Thread::sleep(juce::roundToInt(due - now));
        }
        // The exchange takes a request exactly once; of several made since the last block, the
        // latest wins.
        if (const auto requested = requestedPosition.exchange(-1); requested >= 0)
            position = requested;

        const auto length = juce::jmin(options.blockSize, audio.getNumSamples() - offset);
        // The last block may be shorter: 1200 samples run as 512, 512 and 176. The final argument
        // avoids reallocating for it.
        block.setSize(audio.getNumChannels(), length, false, false, true);
        for (int c = 0; c < audio.getNumChannels(); ++c)
            block.copyFrom(c, 0, audio, c, offset, length);
        {
            // Keeps the block apart from code on other threads that takes the processor's callback
            // lock.
            const juce::ScopedLock lock(processor.getCallbackLock());
            processor.processBlock(block, midi);
        }
        for (int c = 0; c < audio.getNumChannels(); ++c)
            audio.copyFrom(c, offset, block, c, 0, length);
        // Advancing after the block lets the playhead report the block's first sample during
        // processBlock.
        if (playing)
            position += length;
    }
}

} // namespace arahost
