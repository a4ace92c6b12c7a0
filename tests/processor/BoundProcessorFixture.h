#pragma once

#include "processor/PluginProcessor.h"
#include "tests/support/DocumentFixture.h"

namespace vorntest
{

// A host document with one product processor bound to it.
class BoundProcessorFixture : public DocumentFixture
{
protected:
    void TearDown() override
    {
        processor.reset(); // instances go before their document
        DocumentFixture::TearDown();
    }

    arahost::Instance& bind(arahost::Roles roles)
    {
        processor = std::make_unique<VornProcessor>();
        return *document->bind(*processor, roles);
    }

    // A clip: a region of its own modification on the source.
    arahost::Region addRegion(arahost::Source source, double start, double duration,
                              std::optional<juce::String> name = juce::String("Clip"),
                              double startInModification = 0.0)
    {
        const auto modification = document->createModification(source);
        arahost::RegionOptions options;
        options.startInPlaybackTime = start;
        options.durationInPlaybackTime = duration;
        options.startInModificationTime = startInModification;
        options.durationInModificationTime = duration;
        options.name = std::move(name);
        return document->createRegion(modification, options);
    }

    juce::ARAPlaybackRegion* plugIn(arahost::Region r) { return document->plugInRegion(r); }
    using DocumentFixture::plugIn;

    std::unique_ptr<VornProcessor> processor;
};

} // namespace vorntest
