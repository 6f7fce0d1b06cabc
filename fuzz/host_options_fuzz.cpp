// The host's command line on arbitrary words: the input is split at zero bytes into the
// arguments after the program name. Whatever the words, parsing ends with options or one
// message, and the options it accepts hold what the commands rely on.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words(1, "vexlar");
  words.emplace_back();
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) words.emplace_back();
    else words.back() += static_cast<char>(data[i]);
  }
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  cli::Options options;
  std::string error;
  if (!cli::ParseOptions(static_cast<int>(argv.size()), argv.data(), &options, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const bool chain = options.command == cli::Command::Run || options.command == cli::Command::Volume;
  if (chain && (options.operands.empty() || options.output.empty())) std::abort();
  if ((options.command == cli::Command::Help || options.command == cli::Command::Setup) && options.operands.size() != 1)
    std::abort();
  if (options.jobs < 1 || options.jobs > 256 || (options.layerMask & ~15u) != 0 || options.layerMask == 0) std::abort();
  return 0;
}
