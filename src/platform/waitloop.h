#pragma once
// Waiting for work that runs on a thread of its own. On the window's thread the event loop goes
// on meanwhile without the user's input: windows paint, timers fire and the desktop's pings are
// answered, while clicks and keys wait until the work is over, so that nothing else starts on
// what it uses. On any other thread the wait sleeps between looks.
#include <functional>

namespace platform {

// Returns once `over()` is true, asking it every `everyMs` milliseconds (and once before the
// first wait). While `userInput()` says so, the user's clicks and keys go on too (for a wait whose
// window, modal, is the one place that takes them).
void waitUntil(const std::function<bool()>& over, int everyMs = 10, const std::function<bool()>& userInput = {});

}  // namespace platform
