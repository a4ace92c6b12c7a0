// The user's remembered controls, Pelwick/Vorn.settings, as any file on disk might be.
#include "tests/fuzz/FuzzEnvironment.h"
#include "tests/fuzz/SegmentsCheck.h"

#include "common/VornDefaults.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vornfuzz::beginInput();
    if (!vornfuzz::writeSettingsFile("Pelwick/Vorn.settings", data, size))
        return -1;
    // Whatever the file says, trimming starts on, and a new clip trims soundly.
    const auto controls = vorndefaults::load();
    if (!controls.trimOn)
        __builtin_trap();
    vornfuzz::checkControlsAndSegments(controls);
    return 0;
}
