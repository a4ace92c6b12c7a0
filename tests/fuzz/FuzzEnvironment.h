#pragma once

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: the framework initialised once, and HOME and the XDG folders
// pointed at a home of the fuzzer's own (set up in LLVMFuzzerInitialize) so no input touches a
// real home. The same inputs take the same code paths on every run and every machine: the home's
// path is the same, files are written without the framework's randomly named temporary files,
// and nothing the framework does by the clock is left to happen in the middle of an input.
namespace vornfuzz
{

// Call first in every input: clears what the framework would otherwise clear when a timer says.
void beginInput();

// Writes the bytes as the file at relativePath under the fuzzer's home (created with its
// folders). False when it could not be written.
bool writeHomeFile(const char* relativePath, const std::uint8_t* data, std::size_t size);

// Empties the settings folder, then writes the input as the bytes of the one settings file at
// relativePath (e.g. "Pelwick/Vorn.settings"), so each input is read on its own.
bool writeSettingsFile(const char* relativePath, const std::uint8_t* data, std::size_t size);

} // namespace vornfuzz
