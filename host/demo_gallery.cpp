/*
 * Builds the demo's HTML page in memory as one string and then writes it out in a single call.
 * WriteGallery gets the whole text from Page before it opens the target, and Page lays out one
 * section per entry in the order given. Every string taken from the gallery is escaped on its way
 * in, while the fixed text is already markup and is added as it stands.
 */
#include "demo_gallery.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cli {
namespace {

// Each input character is replaced at most once, so the ampersand that starts an entity is not
// escaped again; "a&b" grows from 3 characters to 7. The double quote is covered because Figure
// puts the result inside quoted attributes.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Figure(const std::string& file, const std::string& caption) {
  return "<figure><a href=\"" + Escaped(file) + "\"><img src=\"" + Escaped(file) + "\" alt=\"" + Escaped(caption) +
         "\"></a><figcaption>" + Escaped(caption) + "</figcaption></figure>";
}

std::string Page(const Gallery& gallery) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Vexlar demo</title>\n"
      "<style>\n"
      "body { font-family: sans-serif; margin: 2em; background: #fafafa; color: #222; }\n"
      "section { margin-bottom: 2.5em; }\n"
      "figure { display: inline-block; margin: 0 1em 1em 0; vertical-align: top; }\n"
      "img { width: 256px; height: 256px; image-rendering: pixelated; border: 1px solid #ccc; }\n"
      "figcaption { font-size: 0.85em; color: #555; }\n"
      "code { background: #eee; padding: 0.1em 0.3em; }\n"
      "</style>\n</head>\n<body>\n<h1>Vexlar demo</h1>\n"
      "<p>A built-in sample picture (a zone plate under a few shapes) taken through the library's modules: "
      "LatticeLoader, ForwardTransform, Filter, InverseTransform and LatticeSaver. Spectra show the log "
      "magnitude of the frequency data; zero frequency is in the centre for the FFT and the Hartley transform "
      "and at the top left (of every 8 &times; 8 block for the block DCT) for the DCT kinds.</p>\n"
      "<section>\n<h2>Sample</h2>\n" +
      Figure(gallery.sample, "the input picture") + "\n</section>\n";
  for (const GalleryEntry& entry : gallery.entries) {
    html += "<section>\n<h2>" + Escaped(entry.title) + "</h2>\n<p>" + Escaped(entry.description) + "</p>\n";
    html += "<p><code>" + Escaped(entry.command) + "</code></p>\n";
    html += Figure(entry.inputSpectrum, "spectrum after the forward transform") + "\n";
    // An empty name means there is no picture, and a figure for it would show as a broken image.
    if (!entry.spectrum.empty()) html += Figure(entry.spectrum, "spectrum after the filter") + "\n";
    html += Figure(entry.result, "result") + "\n";
    html += "<p>" + Escaped(entry.timings) + "</p>\n</section>\n";
  }
  return html + "</body>\n</html>\n";
}

}  // namespace

bool WriteGallery(const std::string& path, const Gallery& gallery, std::string* error) {
  const std::string html = Page(gallery);
  // Binary mode keeps the newlines as they are in the string on Windows too.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = path + ": cannot write (" + std::strerror(errno) + ")";
    return false;
  }
  const bool written = std::fwrite(html.data(), 1, html.size(), file) == html.size();
  // Closing flushes what is still buffered, so a full disk may show only here. It is tested first
  // so that the file is closed even after a short write.
  if (std::fclose(file) != 0 || !written) {
    *error = path + ": cannot write";
    return false;
  }
  return true;
}

}  // namespace cli
