#pragma once

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: the framework initialised once, and HOME and the XDG folders
// pointed at a temporary folder (set up in LLVMFuzzerInitialize) so no input touches a real home.
namespace vornfuzz
{

// Whether text would hang the framework's XML parser (JUCE 7.0.5): it never returns from an
// element whose text follows a processing instruction (<a><?x?>b</a>), rolling back before the
// instruction to read text it never finds. The host would hang on such a file too; until the
// framework mends it, targets leave out inputs with an instruction anywhere but at the start, so
// a run goes on to find everything else.
bool hangsTheXmlParser(const std::uint8_t* text, std::size_t size);

// Empties the temporary settings folder, then writes the input as the bytes of the one settings
// file at relativePath (e.g. "Pelwick/Vorn.settings"), so each input is read on its own.
// Returns false, writing nothing, for input that hangs the parser.
bool writeSettingsFile(const char* relativePath, const std::uint8_t* data, std::size_t size);

} // namespace vornfuzz
