#pragma once

#include "ara/VornAudioModification.h"
#include "ara/VornAudioSource.h"
#include "ara/VornDocumentController.h"
#include "ara/VornPlaybackRegion.h"

// The plug-in's own objects behind the references it handed a host through the ARA interface.
// For the maker's tools and tests that host the plug-in in this process and then ask the product
// itself what it found (segments, levels, controls), as its editor does; a host that only knows
// the ARA interface never needs them.
namespace vornara
{

template <typename Specialisation = VornDocumentController>
Specialisation* controllerOf(ARA::ARADocumentControllerRef ref)
{
    return juce::ARADocumentControllerSpecialisation::getSpecialisedDocumentController<
        Specialisation>(ARA::PlugIn::fromRef<ARA::PlugIn::DocumentController>(ref));
}

template <typename T = VornAudioSource> T* objectOf(ARA::ARAAudioSourceRef ref)
{
    return ARA::PlugIn::fromRef<T>(ref);
}

template <typename T = VornAudioModification> T* objectOf(ARA::ARAAudioModificationRef ref)
{
    return ARA::PlugIn::fromRef<T>(ref);
}

template <typename T = VornPlaybackRegion> T* objectOf(ARA::ARAPlaybackRegionRef ref)
{
    return ARA::PlugIn::fromRef<T>(ref);
}

} // namespace vornara
