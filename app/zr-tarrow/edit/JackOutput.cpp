/*
 * Plays the app's sound through a JACK server, using a client library that is loaded at run time
 * and called through function pointers. The device type keeps the loaded library and creates
 * devices that refer to it, so it has to outlive them. An open device is one JACK client with two
 * output ports; the server's realtime thread calls process(), which lets the framework's callback
 * fill the port buffers. That callback pointer is shared with the thread that starts and stops the
 * device and is guarded by a spin lock.
 */
#include "JackOutput.h"

#include <cstdint>

namespace zrtarrow
{

// The few calls of the JACK client library the app makes, as the library exports them.
struct JackOutputType::Library
{
    using Process = int (*)(std::uint32_t frames, void* argument);

    // Closes the library when destroyed, so the pointers below are valid only as long as this
    // struct lives.
    juce::DynamicLibrary file;
    void* (*clientOpen)(const char* name, int options, int* status, ...) = nullptr;
    int (*clientClose)(void* client) = nullptr;
    void* (*portRegister)(void* client, const char* name, const char* type, unsigned long flags,
                          unsigned long bufferSize) = nullptr;
    int (*setProcessCallback)(void* client, Process process, void* argument) = nullptr;
    int (*activate)(void* client) = nullptr;
    int (*deactivate)(void* client) = nullptr;
    void* (*portGetBuffer)(void* port, std::uint32_t frames) = nullptr;
    std::uint32_t (*getSampleRate)(void* client) = nullptr;
    std::uint32_t (*getBufferSize)(void* client) = nullptr;
    int (*connect)(void* client, const char* source, const char* destination) = nullptr;
    const char* (*portName)(const void* port) = nullptr;
    const char** (*getPorts)(void* client, const char* namePattern, const char* typePattern,
                             unsigned long flags) = nullptr;
    void (*free)(void* pointer) = nullptr;

    // The cast is unchecked: each pointer type above has to match the library's own declaration,
    // or the call goes wrong at run time.
    template <typename Function> bool find(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(file.getFunction(name));
        return function != nullptr;
    }

    // Stops at the first name that is missing and returns false. The constructor then drops the
    // whole struct, so code holding a Library can call each pointer without testing it.
    bool load()
    {
        return file.open("libjack.so.0") && find(clientOpen, "jack_client_open") &&
               find(clientClose, "jack_client_close") && find(portRegister, "jack_port_register") &&
               find(setProcessCallback, "jack_set_process_callback") &&
               find(activate, "jack_activate") && find(deactivate, "jack_deactivate") &&
               find(portGetBuffer, "jack_port_get_buffer") &&
               find(getSampleRate, "jack_get_sample_rate") &&
               find(getBufferSize, "jack_get_buffer_size") && find(connect, "jack_connect") &&
               find(portName, "jack_port_name") && find(getPorts, "jack_get_ports") &&
               find(free, "jack_free");
    }
};

namespace
{

// Values of JACK's C interface, written out because its header is not included; they have to match
// the library's.
constexpr int noStartServer = 0x01;
constexpr unsigned long portIsInput = 0x1, portIsOutput = 0x2, portIsPhysical = 0x4;
constexpr const char* audioPortType = "32 bit float mono audio";
constexpr int numPorts = 2;

class JackOutputDevice : public juce::AudioIODevice
{
public:
    explicit JackOutputDevice(JackOutputType::Library& jackLibrary)
        : juce::AudioIODevice("JACK", "JACK"), jack(jackLibrary)
    {
    }
    ~JackOutputDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return {"out_1", "out_2"}; }
    juce::StringArray getInputChannelNames() override { return {}; }
    // The server sets rate and block size, so one value of each is offered: the defaults below
    // until open() has read the real ones.
    juce::Array<double> getAvailableSampleRates() override { return {rate}; }
    juce::Array<int> getAvailableBufferSizes() override { return {bufferSize}; }
    int getDefaultBufferSize() override { return bufferSize; }

    // The requested channels, rate and block size are ignored, as the server decides them. With
    // noStartServer, a missing server gives a null client instead of being launched.
    juce::String open(const juce::BigInteger&, const juce::BigInteger&, double, int) override
    {
        close();
        int status = 0;
        client = jack.clientOpen("zr-tarrow", noStartServer, &status);
        if (client == nullptr)
            return error = "no JACK server runs";
        rate = jack.getSampleRate(client);
        bufferSize = static_cast<int>(jack.getBufferSize(client));
        for (int i = 0; i < numPorts; ++i)
            ports[i] = jack.portRegister(client, ("out_" + juce::String(i + 1)).toRawUTF8(),
                                         audioPortType, portIsOutput, 0);
        // Set before activate(), since the server may call it from then on. Connecting comes
        // after, because JACK connects ports of active clients only.
        jack.setProcessCallback(client, &JackOutputDevice::process, this);
        if (jack.activate(client) != 0)
        {
            close();
            return error = "the JACK server would not start the app's client";
        }
        connectToPlayback();
        return error = {};
    }

    void close() override
    {
        // The callback is taken away first, then the server stops calling process(), and only then
        // does the client go. A second close(), such as the destructor's, returns at the null
        // client.
        stop();
        if (client == nullptr)
            return;
        jack.deactivate(client);
        jack.clientClose(client);
        client = nullptr;
    }

    bool isOpen() override { return client != nullptr; }

    void start(juce::AudioIODeviceCallback* newCallback) override
    {
        if (client == nullptr || newCallback == nullptr)
            return;
        // Called before the pointer is published, so process() cannot ask an unprepared callback
        // for sound.
        newCallback->audioDeviceAboutToStart(this);
        const juce::SpinLock::ScopedLockType lock(callbackLock);
        callback = newCallback;
    }

    void stop() override
    {
        juce::AudioIODeviceCallback* old = nullptr;
        {
            // process() holds this lock while it runs the callback, so once the swap is done no
            // block is still using the old one and it can be told to stop, outside the lock.
            const juce::SpinLock::ScopedLockType lock(callbackLock);
            std::swap(old, callback);
        }
        if (old != nullptr)
            old->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return error; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    // A bit mask: 3 is binary 11, channels 0 and 1.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    void connectToPlayback()
    {
        // The server's physical inputs are the ports that lead to the speakers. The list ends with
        // a null and has to be freed by the library; with a single port in it, only out_1 is
        // connected. With none, the device still opens, unconnected.
        const auto** playback =
            jack.getPorts(client, nullptr, audioPortType, portIsInput | portIsPhysical);
        if (playback == nullptr)
            return;
        for (int i = 0; i < numPorts && playback[i] != nullptr; ++i)
            jack.connect(client, jack.portName(ports[i]), playback[i]);
        jack.free(static_cast<void*>(playback));
    }

    // The server's realtime thread.
    static int process(std::uint32_t frames, void* argument)
    {
        auto& device = *static_cast<JackOutputDevice*>(argument);
        float* outputs[numPorts];
        for (int i = 0; i < numPorts; ++i)
            outputs[i] = static_cast<float*>(device.jack.portGetBuffer(device.ports[i], frames));
        const auto n = static_cast<int>(frames);
        // Never waits: a callback being changed makes one silent block.
        const juce::SpinLock::ScopedTryLockType lock(device.callbackLock);
        // The else branch has to write zeros, because the port buffers may hold old samples that
        // would otherwise be heard.
        if (lock.isLocked() && device.callback != nullptr)
            device.callback->audioDeviceIOCallbackWithContext(nullptr, 0, outputs, numPorts, n, {});
        else
            for (auto* output : outputs)
                juce::FloatVectorOperations::clear(output, n);
        return 0;
    }

    JackOutputType::Library& jack;
    void* client = nullptr;
    void* ports[numPorts] = {};
    double rate = 48000.0;
    int bufferSize = 512;
    juce::String error;
    juce::SpinLock callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;
};

} // namespace

JackOutputType::JackOutputType() : juce::AudioIODeviceType("JACK"), library(new Library())
{
    if (!library->load())
        library.reset();
}

// Defined here because Library is complete only in this file, and unique_ptr needs the full type
// to delete it.
JackOutputType::~JackOutputType() = default;

juce::StringArray JackOutputType::getDeviceNames(bool wantInputNames) const
{
    if (library == nullptr || wantInputNames)
        return {};
    return {"JACK"};
}

int JackOutputType::getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const
{
    return device != nullptr && !asInput && library != nullptr ? 0 : -1;
}

juce::AudioIODevice* JackOutputType::createDevice(const juce::String& outputName,
                                                  const juce::String&)
{
    if (library == nullptr || outputName != "JACK")
        return nullptr;
    return new JackOutputDevice(*library);
}

} // namespace zrtarrow
