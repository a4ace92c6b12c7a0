// The user's remembered controls, Pelwick/Vorn.settings, as any file on disk might be.
#include "tests/fuzz/FuzzEnvironment.h"

#include "common/VornDefaults.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!vornfuzz::writeSettingsFile("Pelwick/Vorn.settings", data, size))
        return -1;
    // Whatever the file says, trimming starts on.
    if (!vorndefaults::load().trimOn)
        __builtin_trap();
    return 0;
}
