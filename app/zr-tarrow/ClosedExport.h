#pragma once

#include "FileIdentity.h"
#include "Track.h"

#include "processor/TrimmedExport.h"

namespace zrtarrow
{

// The clip's export with its gaps closed (or shortened), from the plug-in's render of it, with
// its time map beside it.
vorn::ExportResult exportClosed(Track& track, const Clip& clip, const Options& options,
                                const InputFiles& inputs, vorn::SampleFormat format);

} // namespace zrtarrow
