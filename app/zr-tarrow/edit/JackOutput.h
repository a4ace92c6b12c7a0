#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace zrtarrow
{

// JACK as a device type of the framework's device manager, for builds of the framework made
// without its own: the server's client library is loaded when the app runs, and the app plays
// into two output ports connected to the server's playback ports. Offers its device only when
// the library is there.
class JackOutputType : public juce::AudioIODeviceType
{
public:
    JackOutputType();
    ~JackOutputType() override;

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool wantInputNames) const override;
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice(const juce::String& outputName,
                                      const juce::String& inputName) override;

    struct Library;

private:
    std::unique_ptr<Library> library;
};

} // namespace zrtarrow
