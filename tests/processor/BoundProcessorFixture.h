#pragma once

#include "ara/ObjectsByRef.h"
#include "processor/InProcessEntry.h"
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
        // Regions back, then the instance, then its document: a host's order.
        if (boundInstance != nullptr)
            boundInstance->release();
        processor.reset();
        DocumentFixture::TearDown();
    }

    arahost::Instance& bind(arahost::Roles roles)
    {
        processor = std::make_unique<VornProcessor>();
        boundInstance = document->bind(vornentry::binding(*processor), roles);
        return *boundInstance;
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

    juce::ARAPlaybackRegion* plugIn(arahost::Region r)
    {
        return vornara::objectOf<juce::ARAPlaybackRegion>(document->plugInRef(r));
    }
    using DocumentFixture::plugIn;

    std::unique_ptr<VornProcessor> processor;
    arahost::Instance* boundInstance = nullptr;
};

} // namespace vorntest
