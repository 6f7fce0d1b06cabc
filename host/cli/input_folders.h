// Inputs that name folders: `run in/ -o out/` reads the pictures the folder holds.
#pragma once

#include <string>
#include <vector>

namespace cli {

// Replaces each operand that is a folder by the pictures in it (files whose extension
// names a picture format), sorted by name; what is not a picture, subfolders included,
// is skipped with a note on standard error. False with a message when a folder cannot be
// listed or holds no picture.
bool ExpandInputFolders(const std::vector<std::string>& operands, std::vector<std::string>* inputs, std::string* error);

// Whether the operand names a folder (standard input does not).
bool IsInputFolder(const std::string& operand);

}  // namespace cli
