/*
 * Decides from a header's text, and from the files it names, whether an NRRD may go on to be read,
 * and records what it learned in a ScreenedNrrd. ReadLines first cuts the text into a map keyed by
 * one spelling of each field name, plus the names that follow a LIST. Interpret then checks values
 * in the order they depend on each other: the dimension before the word counts, the counts before
 * the sizes, and the sizes before ScreenDataFiles multiplies them to learn how many files to
 * expect. The first refusal ends the screening and leaves its message in the caller's string.
 */
#include "formats/nrrd_screen.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "formats/volume_io.h"

namespace cli {
namespace {

// Largest size taken along one axis. It also bounds the product in ScreenDataFiles: at most three
// sizes are multiplied there, and 32767 cubed is about 3.5e13, well inside int64_t.
constexpr int64_t kLargestSide = 32767;
constexpr size_t kShownName = 40;  // characters of an unknown field's name in a message

// The fields of the format, under every spelling the format allows.
const std::map<std::string, std::string>& FieldNames() {
  // Both spellings of a field lead to one key, so a header that gives "lineskip" and "line skip"
  // is refused as a duplicate. The lookup is case sensitive.
  static const std::map<std::string, std::string> names = {
      {"content", "content"},
      {"number", "number"},
      {"type", "type"},
      {"block size", "block size"},
      {"blocksize", "block size"},
      {"dimension", "dimension"},
      {"space", "space"},
      {"space dimension", "space dimension"},
      {"sizes", "sizes"},
      {"spacings", "spacings"},
      {"thicknesses", "thicknesses"},
      {"axis mins", "axis mins"},
      {"axismins", "axis mins"},
      {"axis maxs", "axis maxs"},
      {"axismaxs", "axis maxs"},
      {"space directions", "space directions"},
      {"centers", "centers"},
      {"centerings", "centers"},
      {"kinds", "kinds"},
      {"labels", "labels"},
      {"units", "units"},
      {"min", "min"},
      {"max", "max"},
      {"old min", "old min"},
      {"oldmin", "old min"},
      {"old max", "old max"},
      {"oldmax", "old max"},
      {"endian", "endian"},
      {"encoding", "encoding"},
      {"line skip", "line skip"},
      {"lineskip", "line skip"},
      {"byte skip", "byte skip"},
      {"byteskip", "byte skip"},
      {"sample units", "sample units"},
      {"sampleunits", "sample units"},
      {"space units", "space units"},
      {"space origin", "space origin"},
      {"measurement frame", "measurement frame"},
      {"data file", "data file"},
      {"datafile", "data file"},
  };
  return names;
}

// Fields of free text, which teem copies without putting them into a message.
bool IsTextField(const std::string& field) {
  // ReadLines exempts these from kLongestFieldValue; the limit on the whole line,
  // kLongestTextLine, still holds for them.
  return field == "content" || field == "labels" || field == "units" || field == "sample units";
}

// Fields with one word for each axis.
bool IsAxisField(const std::string& field) {
  // Interpret requires one word per axis in each of these that is present, which is what lets it
  // index the words of "sizes" by axis.
  return field == "sizes" || field == "spacings" || field == "thicknesses" || field == "axis mins" ||
         field == "axis maxs" || field == "centers" || field == "kinds" || field == "space directions";
}

// Parses a decimal number that must fill the whole text and lie in the given range. On failure
// `*value` is left as it was, so a caller's default survives. The cap of 12 characters still
// admits "-1000000000", the longest bound used here.
bool ParseWhole(const std::string& text, int64_t lowest, int64_t highest, int64_t* value) {
  if (text.empty() || text.size() > 12) return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  // The end pointer catches trailing characters: "12x" stops at the x. An empty text would pass
  // this comparison with the value 0, hence the test for it at the top.
  if (errno != 0 || end != text.c_str() + text.size() || parsed < lowest || parsed > highest) return false;
  *value = parsed;
  return true;
}

// Keeps a refusal short when the header's own text is quoted in it: 60 characters become the first
// 40 and "...".
std::string Shown(const std::string& text) {
  return text.size() > kShownName ? text.substr(0, kShownName) + "..." : text;
}

// Returns false so that a check can set its message and leave in one statement.
bool Refuse(const std::string& message, std::string* error) {
  *error = message;
  return false;
}

// A data-file format: exactly one integer conversion ("%d", "%03d", "%u") and no other
// '%', so that teem's printf of it takes one int and nothing else.
struct NameFormat {
  // The literal text around the conversion: "img%03d.raw" gives before "img", after ".raw", zeros
  // true and width 3.
  std::string before, after;
  bool zeros = false;
  int width = 0;
  bool isUnsigned = false;
};

bool OneIntegerConversion(const std::string& format, NameFormat* parts) {
  const size_t percent = format.find('%');
  if (percent == std::string::npos || format.find('%', percent + 1) != std::string::npos) return false;
  size_t at = percent + 1;
  // A 0 straight after the percent sign asks for zero padding and is not a digit of the width.
  parts->zeros = at < format.size() && format[at] == '0';
  if (parts->zeros) ++at;
  // Takes at most two digits, so the width stays at or below 99. A third digit is then found where
  // the conversion letter belongs and is refused, as are flags such as '-' and length modifiers
  // such as 'l'.
  for (int digits = 0; digits < 2 && at < format.size() && format[at] >= '0' && format[at] <= '9'; ++digits)
    parts->width = 10 * parts->width + (format[at++] - '0');
  if (at >= format.size() || (format[at] != 'd' && format[at] != 'i' && format[at] != 'u')) return false;
  parts->isUnsigned = format[at] == 'u';
  parts->before = format.substr(0, percent);
  parts->after = format.substr(at + 1);
  return true;
}

// Builds the name printf would give for the index, so that the file can be checked before teem
// opens it. With "%03d", 7 becomes "007" and -7 becomes "-07", the zeros going after the sign;
// with "%3d", -7 becomes " -7".
std::string FormatName(const NameFormat& parts, int64_t index) {
  // %u shows an int's bits as an unsigned number, so -1 must come out as 4294967295 here too.
  std::string number = parts.isUnsigned ? std::to_string(static_cast<uint32_t>(index)) : std::to_string(index);
  const bool negative = !number.empty() && number[0] == '-';
  const size_t width = static_cast<size_t>(parts.width);
  if (number.size() < width) {
    const size_t fill = width - number.size();
    if (!parts.zeros) number.insert(0, fill, ' ');
    else number.insert(negative ? 1 : 0, fill, '0');
  }
  return parts.before + number + parts.after;
}

// Leaves a name that starts with '/' alone. With an empty folder the name stays relative to the
// current directory; joining it would put it under the root.
std::string Resolved(const std::string& name, const std::string& folder) {
  if (!name.empty() && name[0] == '/') return name;
  return folder.empty() ? name : folder + "/" + name;
}

// A data file must be a regular file that is there: a device or a pipe named in a header
// would be read without end.
bool CheckDataFile(const std::string& path, std::string* error) {
#if defined(_WIN32)
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return Refuse("data file '" + path + "': cannot open (" + std::strerror(errno) + ")", error);
  std::fclose(file);
  return true;
#else
  // stat follows symbolic links, so a link to a regular file passes.
  struct stat info;
  if (stat(path.c_str(), &info) != 0)
    return Refuse("data file '" + path + "': cannot open (" + std::strerror(errno) + ")", error);
  if (!S_ISREG(info.st_mode)) return Refuse("data file '" + path + "': not a regular file", error);
  return true;
#endif
}

// What ReadLines hands to Interpret: each field's trimmed value under its one spelling.
struct Header {
  std::map<std::string, std::string> fields;
  std::vector<std::string> list;  // the names after "data file: LIST"
};

// Splits the header into its fields, with the bounds on lines, values and counts.
bool ReadLines(const std::string& text, bool whole, Header* header, std::string* error) {
  size_t position = 0;
  size_t pairs = 0;
  bool listing = false;
  for (int number = 1;; ++number) {
    // A last line without a newline is complete when the text is the whole file. Otherwise the
    // limit may have cut it short, so it is refused and not read as if it were complete.
    const size_t end = text.find('\n', position);
    if (end == std::string::npos && !whole)
      return Refuse("the header is longer than the " + std::to_string(kScreenedHeaderLimit) + " bytes read", error);
    // The file may end without a blank line. An empty file also leaves the loop here, and
    // Interpret then refuses it for its missing fields.
    if (end == std::string::npos && position >= text.size()) break;
    std::string line = text.substr(position, end == std::string::npos ? std::string::npos : end - position);
    position = end == std::string::npos ? text.size() : end + 1;
    // Accepts headers whose lines end in CR LF; the blank line that ends such a header would
    // otherwise not look empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1) {
      if (line.size() != 8 || line.compare(0, 7, "NRRD000") != 0 || line[7] < '1' || line[7] > '5')
        return Refuse("not an NRRD file (no NRRD0001 ... NRRD0005 magic line)", error);
      continue;
    }
    if (line.empty()) {
      // Every line after "LIST" names a data file, to the end of the file: a blank line
      // does not end the list for the reader, so anything after one is refused here.
      if (listing && (!whole || text.find_first_not_of("\r\n", position) != std::string::npos))
        return Refuse("field 'data file': lines follow the LIST's names after a blank line", error);
      break;
    }
    // Looked up before the length test so that the message about an overlong line can name its
    // field.
    const auto named = FieldNames().find(line.substr(0, line.find(": ")));
    if (line.size() > kLongestTextLine)
      return Refuse(
          (named != FieldNames().end() ? "field '" + named->second + "': header line " : std::string("header line ")) +
              std::to_string(number) + " is longer than " + std::to_string(kLongestTextLine) + " characters",
          error);
    // This must come before the test for comments: after LIST a line such as "#1.raw" is a file
    // name.
    if (listing) {
      if (static_cast<int64_t>(header->list.size()) >= kMostDataFiles)
        return Refuse("field 'data file': more than " + std::to_string(kMostDataFiles) + " data files listed", error);
      if (line.size() > kLongestFieldValue)
        return Refuse(
            "field 'data file': a listed name is longer than " + std::to_string(kLongestFieldValue) + " characters",
            error);
      header->list.push_back(line);
      continue;
    }
    // Comments and key/value pairs are counted against their limit and then dropped; nothing later
    // looks at them.
    if (line[0] == '#' || line.find(":=") != std::string::npos) {
      if (++pairs > kMostHeaderPairs)
        return Refuse("more than " + std::to_string(kMostHeaderPairs) + " comments and key/value pairs", error);
      continue;
    }
    const size_t colon = line.find(": ");
    const std::string key = line.substr(0, colon);
    const auto field = FieldNames().find(key);
    if (colon == std::string::npos || field == FieldNames().end())
      return Refuse("header line " + std::to_string(number) + " ('" + Shown(line) + "') is not a field of the format",
                    error);
    const std::string& name = field->second;
    std::string value = line.substr(colon + 2);
    const size_t first = value.find_first_not_of(" \t");
    // Strips blanks and tabs from both ends; a value of nothing else becomes empty.
    value = first == std::string::npos ? "" : value.substr(first, value.find_last_not_of(" \t") - first + 1);
    if (!IsTextField(name) && value.size() > kLongestFieldValue)
      return Refuse(
          "field '" + name + "': the value is longer than " + std::to_string(kLongestFieldValue) + " characters",
          error);
    // emplace does not overwrite, so a repeated field is noticed here and neither value silently
    // wins.
    if (!header->fields.emplace(name, value).second) return Refuse("field '" + name + "' appears twice", error);
    // Once set, the flag stays set, because the lines that follow are taken as names and do not
    // get this far.
    listing = name == "data file" && HeaderWords(value).size() >= 1 && HeaderWords(value)[0] == "LIST";
  }
  return true;
}

// The data files the header names, as many as the sizes call for.
bool ScreenDataFiles(const Header& header, const std::string& folder, ScreenedNrrd* screened, std::string* error) {
  const auto found = header.fields.find("data file");
  // Without this field the data follows the header in the same file, and dataFiles stays empty.
  if (found == header.fields.end()) return true;
  const std::string& value = found->second;
  const std::vector<std::string> words = HeaderWords(value);
  const int dimension = screened->dimension;
  // Each file covers the first `subdimension` axes, so the number of files is the product of the
  // sizes beyond them. For sizes 256 256 100 and subdimension 2 that is 100; with subdimension 3
  // it is 1.
  const auto filesFor = [&](int64_t subdimension, int64_t* count) {
    if (subdimension < 1 || subdimension > dimension)
      return Refuse("field 'data file': the data files' dimension " + std::to_string(subdimension) + " is not 1 to " +
                        std::to_string(dimension),
                    error);
    *count = 1;
    for (int axis = static_cast<int>(subdimension); axis < dimension; ++axis) *count *= screened->sizes[axis];
    if (*count > kMostDataFiles)
      return Refuse("field 'data file': " + std::to_string(*count) + " data files, more than the " +
                        std::to_string(kMostDataFiles) + " taken",
                    error);
    return true;
  };
  std::vector<std::string> names;
  int64_t expected = 1;
  // By default a file holds one slice along the last axis. For 1-D data this is 0, which filesFor
  // refuses, so a LIST or a format must then state the dimension 1 itself.
  int64_t subdimension = dimension - 1;
  if (!words.empty() && words[0] == "LIST") {
    if (words.size() > 2 || (words.size() == 2 && !ParseWhole(words[1], 1, dimension, &subdimension)))
      return Refuse("field 'data file': LIST takes at most the data files' dimension after it", error);
    if (!filesFor(subdimension, &expected)) return false;
    names = header.list;
  } else if (words.size() >= 4 && words.size() <= 5 && value.find('%') != std::string::npos) {
    int64_t first = 0, last = 0, step = 0;
    constexpr int64_t kBound = 1000000000;
    // The test for a zero step has to precede the divisions. A step of the wrong sign gives a
    // negative quotient, or a remainder when the quotient truncates to 0, as for 1 to 0 by 2. A
    // descending range is fine: 10 to 1 by -3 names 10, 7, 4 and 1.
    if (!ParseWhole(words[1], -kBound, kBound, &first) || !ParseWhole(words[2], -kBound, kBound, &last) ||
        !ParseWhole(words[3], -kBound, kBound, &step) || step == 0 || (last - first) / step < 0 ||
        (last - first) % step != 0)
      return Refuse("field 'data file': the numbers after the format are not MIN MAX STEP that step from MIN to MAX",
                    error);
    NameFormat parts;
    if (!OneIntegerConversion(words[0], &parts))
      return Refuse("field 'data file': the format must hold exactly one integer conversion (%d) and no other %",
                    error);
    if (words.size() == 5 && !ParseWhole(words[4], 1, dimension, &subdimension))
      return Refuse("field 'data file': the data files' dimension '" + Shown(words[4]) + "' is not 1 to " +
                        std::to_string(dimension),
                    error);
    if (!filesFor(subdimension, &expected)) return false;
    const int64_t count = (last - first) / step + 1;
    // Compared before any name is built: filesFor has capped `expected` at kMostDataFiles, so the
    // loop below is bounded as well.
    if (count != expected)
      return Refuse("field 'data file': the format names " + std::to_string(count) +
                        " data files, the sizes call for " + std::to_string(expected),
                    error);
    for (int64_t index = 0; index < count; ++index) names.push_back(FormatName(parts, first + index * step));
  } else {
    // A value with a % that lacks the four or five words of a format also ends up here and is
    // refused. Otherwise the whole value is the name, blanks inside it included.
    if (value.empty() || value.find('%') != std::string::npos)
      return Refuse("field 'data file': a single data file's name holds no %", error);
    names.push_back(value);
  }
  if (names.size() > 1 && static_cast<int64_t>(names.size()) != expected)
    return Refuse("field 'data file': " + std::to_string(names.size()) + " data files listed, the sizes call for " +
                      std::to_string(expected),
                  error);
  if (names.empty()) return Refuse("field 'data file': LIST names no data file", error);
  for (const std::string& name : names) {
    screened->dataFiles.push_back(Resolved(name, folder));
    if (!CheckDataFile(screened->dataFiles.back(), error)) return false;
  }
  return true;
}

bool Interpret(const Header& header, const std::string& folder, ScreenedNrrd* screened, std::string* error) {
  // Gives a pointer into the header's map, or null for a field that is absent.
  const auto field = [&](const char* name) -> const std::string* {
    const auto found = header.fields.find(name);
    return found == header.fields.end() ? nullptr : &found->second;
  };
  // Checked first, because the code below dereferences these four fields without another test.
  for (const char* required : {"type", "dimension", "sizes", "encoding"})
    if (field(required) == nullptr) return Refuse("no '" + std::string(required) + "' field", error);
  int64_t dimension = 0;
  // Accepts up to 16 so that a well-formed dimension of 5 or more gets the message about
  // unsupported data and not the one about a malformed number.
  if (!ParseWhole(*field("dimension"), 1, 16, &dimension))
    return Refuse("field 'dimension': '" + Shown(*field("dimension")) + "' is not a whole number from 1 to 16", error);
  if (dimension > 4)
    return Refuse("a " + std::to_string(dimension) + "-dimensional NRRD (1-D to 4-D scalar data is read)", error);
  screened->dimension = static_cast<int>(dimension);
  for (const auto& [name, value] : header.fields) {
    if (!IsAxisField(name)) continue;
    const size_t count = HeaderWords(value).size();
    if (count != static_cast<size_t>(dimension))
      return Refuse(
          "field '" + name + "': " + std::to_string(count) + " entries for " + std::to_string(dimension) + " axes",
          error);
  }
  const std::vector<std::string> sizes = HeaderWords(*field("sizes"));
  // Axes past the file's dimension keep the size 1 from ScreenedNrrd, so later code can use four
  // sizes without asking for the dimension.
  for (int axis = 0; axis < dimension; ++axis)
    if (!ParseWhole(sizes[static_cast<size_t>(axis)], 1, kLargestSide, &screened->sizes[axis]))
      return Refuse(
          "field 'sizes': '" + Shown(sizes[static_cast<size_t>(axis)]) + "' is not a whole number from 1 to 32767",
          error);
  screened->type = *field("type");
  screened->encoding = *field("encoding");
  return ScreenDataFiles(header, folder, screened, error);
}

}  // namespace

// Clears the result of an earlier call before starting. After a refusal `*screened` may be partly
// filled, so it is to be used only when this returns true.
bool ScreenNrrdHeader(const std::string& text, bool whole, const std::string& dataFolder, ScreenedNrrd* screened,
                      std::string* error) {
  *screened = ScreenedNrrd();
  Header header;
  return ReadLines(text, whole, &header, error) && Interpret(header, dataFolder, screened, error);
}

bool ScreenNrrdFile(const std::string& path, const std::string& dataFolder, ScreenedNrrd* screened,
                    std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = path + ": cannot open (" + std::strerror(errno) + ")";
    return false;
  }
  // Asks for one byte more than the limit: receiving it shows that the file goes on, without
  // having to find out its size.
  std::string text(kScreenedHeaderLimit + 1, '\0');
  text.resize(std::fread(&text[0], 1, text.size(), file));
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    *error = path + ": cannot read (an error while reading)";
    return false;
  }
  const bool whole = text.size() <= kScreenedHeaderLimit;
  // Drops the extra byte again. A large file with attached data passes as long as its header ends
  // within the limit.
  if (!whole) text.resize(kScreenedHeaderLimit);
  if (ScreenNrrdHeader(text, whole, dataFolder, screened, error)) return true;
  *error = path + ": " + *error;
  return false;
}

}  // namespace cli
