/*
 * Joins the finished steps into one line for reports.
 */
#include "pipeline/step_times.h"

#include <cstdio>

namespace cli {

std::string StepTimes::Describe() const {
  std::string text;
  for (const auto& step : steps_) {
    char line[96];
    // A piece past 95 characters loses its end.
    std::snprintf(line, sizeof line, "%s%s %.1f ms", text.empty() ? "" : ", ", step.first.c_str(), step.second);
    text += line;
  }
  return text;
}

}  // namespace cli
