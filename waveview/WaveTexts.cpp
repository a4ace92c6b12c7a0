/*
 * Holds the messages shown in place of a clip and the view's tooltip. Platform differences are
 * settled at compile time, so each build contains just its own wording.
 */
#include "waveview/WaveTexts.h"

namespace vornwave
{

juce::String notConnectedMessage(const juce::String& logPath)
{
#if JUCE_MAC
    // The path is used only in the other branch; this text names a fixed log location.
    juce::ignoreUnused(logPath);
    return "ZR Tarrow is not connected to Logic's audio yet. Put it first in the plug-in list of "
           "an "
           "audio track, select a clip, and press play. If nothing changes, see the log: "
           "Library/Logs/Vorn/vorn.log";
#else
    // No Linux host speaks ARA, so waiting for one would never end: say what happens instead.
    return "No Linux host speaks ARA, which ZR Tarrow needs to read a track's clips, so here it "
           "passes the audio through untouched. To trim a recording, open it with zr-tarrow edit. "
           "If something seems wrong, see the log: " +
           logPath;
#endif
}

juce::String noClipMessage()
{
    return "Connected. Select a clip on this track, then press play.";
}

juce::String readingMessage(const juce::String& clipName)
{
    // The name goes in unchanged, so an empty one leaves a bare pair of quotes.
    return "Reading \"" + clipName + "\"...";
}

juce::String viewTooltip()
{
#if JUCE_MAC
    return "Click to move the playhead. Drag to pan, or drag the threshold line to set it "
           "(right-click "
           "it to set it from this clip's noise floor). Pinch, "
           "or Cmd + scroll, to zoom.";
#else
    // Differs from the Mac text only in the modifier key, so other wording changes belong in both.
    return "Click to move the playhead. Drag to pan, or drag the threshold line to set it "
           "(right-click "
           "it to set it from this clip's noise floor). Pinch, "
           "or Ctrl + scroll, to zoom.";
#endif
}

} // namespace vornwave
