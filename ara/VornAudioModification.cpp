/*
 * Keeps one clip's trim controls as separate atomics and its segments as a shared list that is
 * swapped whole. Controls go in and out as one struct. Replacing the segments leaves the controls
 * and their version alone.
 */
#include "ara/VornAudioModification.h"

// A clone starts with the default controls too; the document controller then copies the original's
// in through setControls.
VornAudioModification::VornAudioModification(juce::ARAAudioSource* source,
                                             ARA::ARAAudioModificationHostRef ref,
                                             const juce::ARAAudioModification* modificationToClone)
    : juce::ARAAudioModification(source, ref, modificationToClone)
{
}

VornAudioModification::~VornAudioModification() = default;

void VornAudioModification::setControls(const vorn::Controls& c)
{
    thresholdDb = c.thresholdDb;
    preRollMs = c.preRollMs;
    tailMs = c.tailMs;
    gapMs = c.gapMs;
    fadeMs = c.fadeMs;
    allSilences = c.allSilences;
    trimOn = c.trimOn;
    slices = c.slices;
    depthDb = c.depthDb;
    roomTone = c.roomTone;
    ++controlsVersion;
}

vorn::Controls VornAudioModification::getControls() const
{
    // The loads are separate, so a call during setControls can mix old and new values. A caller
    // that read controlsVersion beforehand sees it change afterwards.
    vorn::Controls c;
    c.thresholdDb = thresholdDb;
    c.preRollMs = preRollMs;
    c.tailMs = tailMs;
    c.gapMs = gapMs;
    c.fadeMs = fadeMs;
    c.allSilences = allSilences;
    c.trimOn = trimOn;
    c.slices = slices;
    c.depthDb = depthDb;
    c.roomTone = roomTone;
    return c;
}

std::shared_ptr<const std::vector<vorn::Segment>> VornAudioModification::copySegments()
{
    return segments.copy();
}

void VornAudioModification::replaceSegments(std::shared_ptr<const std::vector<vorn::Segment>> fresh)
{
    segments.replace(std::move(fresh));
}
