/*
 * Builds the demo's page as one string and writes it in a single step. Page joins a fixed head
 * with one section per GalleryEntry; Figure and CommandLine supply the parts, and text taken from
 * an entry passes through Escaped on its way in. WriteGallery hands the string to
 * WriteResultThrough and puts the path before the reason if that fails.
 */
#include "demo/demo_gallery.h"

#include <cerrno>
#include <cstdio>

#include "files/result_file.h"

namespace cli {
namespace {

// Works one character at a time, so its own output is never escaped again: "R&D" becomes
// "R&amp;D". Apostrophes pass unchanged, so attributes built from the result have to be in double
// quotes.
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

// The file name serves as both link and image source. Bare names resolve against the page's own
// folder, so page and pictures have to stay together.
std::string Figure(const std::string& file, const std::string& caption) {
  return "<figure><a href=\"" + Escaped(file) + "\"><img src=\"" + Escaped(file) + "\" alt=\"" + Escaped(caption) +
         "\"></a><figcaption>" + Escaped(caption) + "</figcaption></figure>";
}

// The command line as one code element whose arguments wrap only between each other.
std::string CommandLine(const std::vector<std::string>& arguments) {
  std::string html = "<code>";
  for (const std::string& argument : arguments) {
    // Six is the length of the opening code tag, so a longer string means an argument is already
    // there and a space is due. The number has to follow any change to that tag. The spaces lie
    // outside the spans, which is where lines may break.
    if (html.size() > 6) html += " ";
    html += "<span>" + Escaped(argument) + "</span>";
  }
  return html + "</code>";
}

std::string Page(const Gallery& gallery) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Vexlar demo</title>\n"
      "<style>\n"
      "body { font-family: sans-serif; margin: 1em 1.5em; background: #fafafa; color: #222; max-width: 1320px; }\n"
      "h1 { margin: 0.2em 0; } h2 { margin: 0 0 0.3em; font-size: 1.15em; }\n"
      "section { margin-bottom: 1.2em; padding: 0.8em; background: #fff; border: 1px solid #ddd; }\n"
      "section p { margin: 0.3em 0; max-width: 80em; }\n"
      ".figures { display: flex; flex-wrap: wrap; gap: 0.6em; margin-top: 0.5em; }\n"
      "figure { margin: 0; }\n"
      /* Every picture at its own size, one sample to one pixel: fine detail, ringing and the
         single-pixel peaks of a spectrum show as they are. */
      "img { border: 1px solid #ccc; display: block; image-rendering: pixelated; }\n"
      "figcaption { font-size: 0.8em; color: #555; max-width: 512px; }\n"
      /* A command line wraps between its arguments, never inside one. */
      "code { background: #eee; padding: 0.1em 0.3em; font-size: 0.85em; }\n"
      "code span { white-space: nowrap; }\n"
      ".timings { font-size: 0.75em; color: #777; }\n"
      "</style>\n</head>\n<body>\n<h1>Vexlar demo</h1>\n"
      "<p>Built-in pictures taken through the library's modules (LatticeLoader, ForwardTransform, "
      "InverseTransform, LatticeSaver) and the host's own frequency step (bands with hard and smooth edges, "
      "stripe masks, notches). Each section shows its input beside its result; spectra show the log magnitude of the "
      "frequency data before and after the filter on one scale, zero frequency in the centre for the FFT and "
      "the Hartley transform and at the top left (of every 8 &times; 8 block for the block DCT) for the DCT "
      "kinds. Run each command line inside this folder to make the same pictures.</p>\n";
  for (const GalleryEntry& entry : gallery.entries) {
    html += "<section>\n<h2>" + Escaped(entry.title) + "</h2>\n<p>" + Escaped(entry.description) + "</p>\n";
    html += "<p>" + CommandLine(entry.arguments) + "</p>\n<div class=\"figures\">\n";
    html += Figure(entry.input, "input") + "\n" + Figure(entry.result, "result") + "\n";
    html += "</div>\n<div class=\"figures\">\n";
    html += Figure(entry.inputSpectrum, "spectrum after the forward transform") + "\n";
    // An empty name means the pipeline made no such picture, and a figure for it would show as a
    // broken image. "hartley-roundtrip", for example, shows only the spectrum after the forward
    // transform in this row.
    if (!entry.spectrum.empty()) html += Figure(entry.spectrum, "spectrum after the filter") + "\n";
    if (!entry.gain.empty()) html += Figure(entry.gain, "gain of the filter") + "\n";
    if (!entry.mask.empty()) html += Figure(entry.mask, "mask painted on the spectrum") + "\n";
    html += "</div>\n<p class=\"timings\">" + Escaped(entry.timings) + "</p>\n</section>\n";
  }
  return html + "</body>\n</html>\n";
}

}  // namespace

bool WriteGallery(const std::string& path, const Gallery& gallery, std::string* error) {
  // Rendered in full before any file is involved, so the callback has nothing left to do but
  // write.
  const std::string html = Page(gallery);
  std::string why;
  if (WriteResultThrough(
          path,
          [&html](std::FILE* file, std::string* reason) {
            // With an element size of 1 the result is a byte count, and anything short of the full
            // size is a failed write. errno is read at once, before another call can change it.
            if (std::fwrite(html.data(), 1, html.size(), file) == html.size()) return true;
            *reason = CannotWrite(errno);
            return false;
          },
          &why))
    return true;
  *error = path + ": " + why;
  return false;
}

}  // namespace cli
