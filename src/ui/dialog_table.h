// The dialog layouts as data: what the headless dialogs build their controls from and
// what the Windows tests compare the real dialog windows with.
#pragma once

#include <cstddef>
#include <cstdint>

struct ControlLayout {
  int id;
  const char* className;  // "Button", "Edit", "Static", "msctls_trackbar32"
  uint32_t style;
  const char* text;  // code page 1252
  int x, y, width, height;  // dialog units
};

struct DialogLayout {
  int id;
  bool extended;  // extended template (DIALOGEX)
  uint32_t style;
  int width, height;  // dialog units
  const char* caption;
  const char* font;
  int points;
  const ControlLayout* controls;  // in template order
  size_t controlCount;
};

// The layout of template `id`, or null when the library has no such template.
const DialogLayout* FindDialogLayout(int id);
