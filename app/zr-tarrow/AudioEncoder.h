#pragma once

#include "CommandLine.h"

#include "processor/WavWriter.h"

#include <memory>
#include <optional>
#include <vector>

namespace zrtarrow
{

// Whether a render to this name is FLAC: it ends in ".flac", in any case.
bool isFlacName(const juce::String& name);

// Why --bits cannot be written (FLAC holds no float), or empty.
juce::String refuseFormat(const Options& options, bool flac);

// The samples' format for an output of clips stored in these formats (empty: one zr-tarrow does
// not write): --bits when given, else the clips' own when they share one, else 24-bit.
vorn::SampleFormat chooseFormat(const Options& options,
                                const std::vector<std::optional<vorn::SampleFormat>>& storedFormats,
                                bool flac);

// Whether samples going out in this format get dither: when they become 16-bit from a recording
// of more (or of a format zr-tarrow does not write), unless --no-dither. A 16-bit recording,
// faded at its cuts, is rounded back as it came.
bool dithers(const Options& options,
             const std::vector<std::optional<vorn::SampleFormat>>& storedFormats,
             vorn::SampleFormat format);

// Encodes audio whose length is known in advance into a stream, as WAV or as FLAC (which needs a
// stream that can seek back to its start). dither: TPDF dither when the format is 16-bit.
class AudioEncoder
{
public:
    static std::unique_ptr<AudioEncoder> create(juce::OutputStream& out, bool flac,
                                                double sampleRate, int numChannels,
                                                vorn::SampleFormat format, long long numFrames,
                                                bool dither);
    virtual ~AudioEncoder() = default;

    // False when the stream refused the start of the file.
    virtual bool writeHeader() = 0;
    // False once any write has failed.
    virtual bool write(const float* const* channels, int numFrames) = 0;
    // Ends the file; true when every promised frame went out and nothing failed.
    virtual bool finish() = 0;
    // Every byte the complete file holds, once finished.
    virtual long long getFileSize() const = 0;
    // Samples beyond full scale, clipped in an integer format.
    virtual long long getClippedSamples() const = 0;
};

} // namespace zrtarrow
