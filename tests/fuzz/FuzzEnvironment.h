#pragma once

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: the framework initialised once, and HOME and the XDG folders
// pointed at a temporary folder (set up in LLVMFuzzerInitialize) so no input touches a real home.
namespace vornfuzz
{

// Empties the temporary settings folder, then writes the input as the bytes of the one settings
// file at relativePath (e.g. "Pelwick/Vorn.settings"), so each input is read on its own.
// Returns false when the file could not be written.
bool writeSettingsFile(const char* relativePath, const std::uint8_t* data, std::size_t size);

} // namespace vornfuzz
