// A log that many processes append to, one line at a time: the batch report. Unlike a
// result it is never replaced, so it does not go through the result writer; each line is
// one write to a file opened for appending, under an exclusive lock where the system has
// one (also on network file systems, whose appends are otherwise not atomic), so that
// concurrent jobs never interleave or lose lines.
#pragma once

#include <string>

namespace cli {

// Appends `line` and a newline to `path`, creating it if need be. False with the
// system's reason.
bool AppendLogLine(const std::string& path, const std::string& line, std::string* error);

}  // namespace cli
