#pragma once

namespace zrtarrow
{

// SIGINT, SIGTERM and SIGHUP only mark the run as interrupted: the work in progress notices, stops,
// and removes what it had half written, and then the process ends by the same signal. A second
// signal ends it at once.
void catchInterruptions();

// The signal that interrupted the run, or 0.
int interruptingSignal();

// Ends the process by the signal that interrupted it, as if it had not been caught; returns
// when there was none.
void endIfInterrupted();

} // namespace zrtarrow
