#pragma once

#include "CommandLine.h"

namespace zrtarrow
{

// Whether export should hand the inputs to processes of their own: more than one input, more
// than one job, and no two inputs whose exports would share a name (those number each other,
// so they stay in one process).
bool exportsInBatch(const Options& options);

// Exports each input in a zr-tarrow of its own, options.jobs (or one per core) at once, and
// prints what they printed in the inputs' order, as one export of them all would.
int runBatchExport(const Options& options);

} // namespace zrtarrow
