// Several files processed by a few threads of the host (the library is re-entrant),
// with a progress line on a terminal.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cli {

// Runs work(i, &error) for i = 0 ... count-1 on `jobs` threads. Each failure's message
// is printed as one line as it happens; with more than one file and a terminal on
// stderr a progress line is kept up to date. Returns the number of failures.
int RunBatch(size_t count, int jobs, const std::function<bool(size_t, std::string*)>& work);

// True when standard error is a terminal, the only place progress lines are drawn.
bool ErrorsGoToTerminal();

}  // namespace cli
