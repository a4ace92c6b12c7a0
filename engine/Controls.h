#pragma once

namespace vorn
{

// The trim values of one clip, as they travel between the editor, the processor, the saved
// defaults and the clip's own storage. The first eight are the document archive's first
// record layout, in its order: never reorder; later fields go to the archive's extension. Nothing
// here is validated; values from outside are limited to their ranges first (ControlRanges.h).
struct Controls
{
    float thresholdDb = -45.0f; // dBFS; a step at or above it is sound
    float preRollMs = 10.0f;    // kept before each sound
    float tailMs = 150.0f;      // kept after each sound
    float gapMs = 200.0f;       // "Min silence": shorter gaps stay in "All silences" mode
    float fadeMs = 5.0f;        // fade at every cut
    bool allSilences = false;   // false: cut the ends only; true: also cut the gaps
    bool trimOn = true;         // false: the clip plays untrimmed
    bool slices = false;        // kept and persisted; nothing reads it yet
    float depthDb = -61.0f;     // gain of the cut parts; below -60 dB they are silent
    bool roomTone = false;      // the cut parts play the recording's room tone; depth aside
};

// All values equal, bit for bit where they are numbers.
inline bool sameControls(const Controls& a, const Controls& b)
{
    return a.thresholdDb == b.thresholdDb && a.preRollMs == b.preRollMs && a.tailMs == b.tailMs &&
           a.gapMs == b.gapMs && a.fadeMs == b.fadeMs && a.allSilences == b.allSilences &&
           a.trimOn == b.trimOn && a.slices == b.slices && a.depthDb == b.depthDb &&
           a.roomTone == b.roomTone;
}

// The values segment finding reads.
struct Settings
{
    float thresholdDb = -45.0f;
    float preRollMs = 10.0f;
    float tailMs = 150.0f;
    float gapMs = 200.0f;
    float fadeMs = 5.0f;
    bool allSilences = false;
    bool trimOn = true;
    bool slices = false;
};

// Field by field, so that the two types stay distinct plain structures.
inline Settings toSettings(const Controls& c)
{
    Settings s;
    s.thresholdDb = c.thresholdDb;
    s.preRollMs = c.preRollMs;
    s.tailMs = c.tailMs;
    s.gapMs = c.gapMs;
    s.fadeMs = c.fadeMs;
    s.allSilences = c.allSilences;
    s.trimOn = c.trimOn;
    s.slices = c.slices;
    return s;
}

} // namespace vorn
