/*
 * Runs the track's processor from the audio device's callback, with this object as the playhead it
 * asks for the time. The message thread and the audio thread meet in the atomics for position,
 * length and playing. Once openDevice() has added the callback, the device's start and stop calls
 * prepare and release the processor. suspend() and resume() lend the processor to an offline job
 * and take it back.
 */
#include "AudioOutput.h"

#include "JackOutput.h"

namespace zrtarrow
{

namespace
{

constexpr int playedChannels = 2;

} // namespace

AudioOutput::AudioOutput(EditTrack& editTrack) : track(editTrack)
{
    track.getProcessor().setPlayHead(this);
}

AudioOutput::~AudioOutput()
{
    // The callback goes first, so no block is still running when the processor is released and
    // loses its playhead.
    devices.removeAudioCallback(this);
    devices.closeAudioDevice();
    release();
    track.getProcessor().setPlayHead(nullptr);
}

juce::String AudioOutput::openDevice()
{
    devices.getAvailableDeviceTypes(); // the framework's own first
    devices.addAudioDeviceType(std::make_unique<JackOutputType>());
    devices.initialiseWithDefaultDevices(0, playedChannels);
    // JACK when a server runs; else the device the framework chose stays.
    const auto fallback = devices.getCurrentAudioDeviceType();
    devices.setCurrentAudioDeviceType("JACK", true);
    // A switch that fails leaves no current device, so the type chosen before is selected again.
    // If that was JACK already, there is nothing to go back to.
    if (devices.getCurrentAudioDevice() == nullptr && fallback != "JACK")
        devices.setCurrentAudioDeviceType(fallback, true);
    devices.addAudioCallback(this);
    return hasDevice() ? juce::String() : "no ALSA output, and no JACK server runs";
}

void AudioOutput::suspend()
{
    playing = false;
    devices.removeAudioCallback(this);
    release();
}

void AudioOutput::resume()
{
    // An offline job may have left the processor without a playhead, as TrackPlayer's destructor
    // does. With a device open, adding the callback then leads to prepare(), which turns off the
    // non-realtime mode such a job set.
    track.getProcessor().setPlayHead(this);
    devices.addAudioCallback(this);
}

void AudioOutput::setPlaying(bool shouldPlay)
{
    length = track.getLength();
    // Play at the end starts over from the beginning.
    if (shouldPlay && position >= length)
        position = 0;
    playing = shouldPlay;
}

void AudioOutput::trackChanged()
{
    length = track.getLength();
    // An empty track has no rate to ask for. The request below can be refused, which is why
    // EditContent::setStatus() compares the two rates again.
    if (track.getClips().empty() || !hasDevice() ||
        devices.getCurrentAudioDevice()->getCurrentSampleRate() == track.getSampleRate())
        return;
    auto setup = devices.getAudioDeviceSetup();
    setup.sampleRate = track.getSampleRate();
    devices.setAudioDeviceSetup(setup, true);
}

void AudioOutput::prepare(double sampleRate, int maximumBlockSize)
{
    release();
    rate = sampleRate;
    block.setSize(playedChannels, maximumBlockSize);
    auto& processor = track.getProcessor();
    processor.setNonRealtime(false);
    processor.setPlayConfigDetails(playedChannels, playedChannels, sampleRate, maximumBlockSize);
    processor.prepareToPlay(sampleRate, maximumBlockSize);
    prepared = true;
}

void AudioOutput::release()
{
    if (!prepared)
        return;
    track.getProcessor().releaseResources();
    prepared = false;
}

void AudioOutput::renderBlock(float* const* outputs, int numOutputs, int numSamples)
{
    for (int c = 0; c < numOutputs; ++c)
        if (outputs[c] != nullptr)
            juce::FloatVectorOperations::clear(outputs[c], numSamples);
    if (!prepared || numSamples > block.getNumSamples())
        return;

    // The block's size changes without touching memory: room for the largest was made up front.
    block.setSize(playedChannels, numSamples, false, false, true);
    block.clear();
    blockPosition = position.load();
    track.getProcessor().processBlock(block, midi);
    for (int c = 0; c < std::min(numOutputs, playedChannels); ++c)
        if (outputs[c] != nullptr)
            juce::FloatVectorOperations::copy(outputs[c], block.getReadPointer(c), numSamples);

    // The processor has run even while stopped, with the playhead reporting that it is not
    // playing; just the advance is skipped.
    if (!playing)
        return;
    // A move asked for meanwhile wins over the advance.
    auto expected = blockPosition.load();
    // After a block of 512 samples from 1000, position becomes 1512. If the message thread has set
    // it to 5000 in the meantime, the exchange fails and 5000 stays.
    position.compare_exchange_strong(expected, expected + numSamples);
    if (position >= length)
        playing = false;
}

void AudioOutput::audioDeviceIOCallbackWithContext(const float* const*, int, float* const* outputs,
                                                   int numOutputs, int numSamples,
                                                   const juce::AudioIODeviceCallbackContext&)
{
    renderBlock(outputs, numOutputs, numSamples);
}

void AudioOutput::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    prepare(device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());
}

void AudioOutput::audioDeviceStopped()
{
    release();
}

juce::Optional<juce::AudioPlayHead::PositionInfo> AudioOutput::getPosition() const
{
    PositionInfo info;
    // The start of the block being rendered, not position, which the message thread can move while
    // the processor is still working on the block.
    const auto samples = blockPosition.load();
    info.setTimeInSamples(samples);
    info.setTimeInSeconds(static_cast<double>(samples) / rate);
    info.setIsPlaying(playing);
    return info;
}

} // namespace zrtarrow
