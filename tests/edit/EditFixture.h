#pragma once

#include "app/zr-tarrow/edit/EditTrack.h"
#include "tests/support/Patience.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <functional>

namespace vorntest
{

// Recordings on disk for the app's tests: tone bursts between silences, in a folder of their
// own that goes away with the fixture.
class EditFixture : public ::testing::Test
{
protected:
    // A mono 16-bit WAV of this many seconds at this rate: sound from 25% to 75% of it.
    juce::File makeRecording(const juce::String& name, double seconds = 1.0, double rate = 48000.0)
    {
        const auto file = folder.getFile().getChildFile(name);
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        const auto length = static_cast<int>(seconds * rate);
        juce::AudioBuffer<float> audio(1, length);
        for (int i = 0; i < length; ++i)
            audio.setSample(0, i,
                            i > length / 4 && i < 3 * length / 4
                                ? 0.5f * std::sin(static_cast<float>(i) * 0.05f)
                                : 0.0f);
        std::unique_ptr<juce::OutputStream> stream(new juce::FileOutputStream(file));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.get(), rate, 1, 16, {}, 0));
        if (writer != nullptr)
        {
            stream.release();
            writer->writeFromAudioSampleBuffer(audio, 0, length);
        }
        return file;
    }

    // Runs the message loop until done() holds, with patience.
    static bool pumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + vorntest::patienceMs;
        while (!done())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
        return true;
    }

    static bool analysed(const zrtarrow::EditTrack& track)
    {
        for (int i = 0; i < static_cast<int>(track.getClips().size()); ++i)
            if (track.getSegments(i) == nullptr)
                return false;
        return true;
    }

    juce::TemporaryFile folder; // deleted with all it holds
};

} // namespace vorntest
