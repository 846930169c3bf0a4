#pragma once

namespace nimbrel {

// For measuring the start: with NIMBREL_READY_AND_QUIT set in the environment, the program prints
// "ready" on a line of its own and quits as soon as the event loop has drawn the shown windows.
// Without it nothing happens. Call after the windows are shown.
void QuitWhenReadyIfAsked();

}  // namespace nimbrel
