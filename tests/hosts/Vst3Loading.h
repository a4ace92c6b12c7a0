#pragma once

#include "BuiltPlugins.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace vorntest
{

// The built VST3, loaded through JUCE's own VST3 hosting; null when it cannot be loaded.
inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin(double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, VORN_VST3_BUNDLE);
    if (types.isEmpty())
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription(*types[0], sampleRate, blockSize, error);
    EXPECT_TRUE(error.isEmpty()) << error;
    return instance;
}

inline juce::AudioProcessor::BusesLayout layoutOf(const juce::AudioChannelSet& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    return layout;
}

} // namespace vorntest
