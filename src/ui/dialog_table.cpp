/*
 * Expands the dialog layout macros into constant tables and finds a dialog by id. Each layout is
 * expanded twice, once for its controls and once for its dialog header, with the ignore macro
 * dropping the other rows.
 */
#include "ui/dialog_table.h"

#include <iterator>

#include "res/dialog_layout.h"
#include "ui/win_api.h"

namespace {

#define VX_TABLE_IGNORE(...)
#define VX_TABLE_CONTROL(id, className, style, text, x, y, width, height) \
  {(id), (className), static_cast<uint32_t>(style), (text), (x), (y), (width), (height)},
#define VX_EXTENDED_DIALOG false
#define VX_EXTENDED_DIALOGEX true
// Left without braces and with a trailing comma, so that the control array and its count can
// follow as the last two DialogLayout fields.
#define VX_TABLE_DIALOG(id, kind, style, width, height, caption, font, points) \
  (id), VX_EXTENDED_##kind, static_cast<uint32_t>(style), (width), (height), (caption), (font), (points),

constexpr ControlLayout kForwardControls[] = {
    VX_FORWARD_SETUP_LAYOUT(VX_TABLE_IGNORE, VX_TABLE_CONTROL, VX_TABLE_IGNORE)};
constexpr ControlLayout kFilterControls[] = {VX_FILTER_SETUP_LAYOUT(VX_TABLE_IGNORE, VX_TABLE_CONTROL, VX_TABLE_IGNORE)};

constexpr DialogLayout kDialogs[] = {
    {VX_FORWARD_SETUP_LAYOUT(VX_TABLE_DIALOG, VX_TABLE_IGNORE, VX_TABLE_IGNORE) kForwardControls,
     std::size(kForwardControls)},
    {VX_FILTER_SETUP_LAYOUT(VX_TABLE_DIALOG, VX_TABLE_IGNORE, VX_TABLE_IGNORE) kFilterControls,
     std::size(kFilterControls)},
};

}  // namespace

const DialogLayout* FindDialogLayout(int id) {
  for (const DialogLayout& dialog : kDialogs)
    if (dialog.id == id) return &dialog;
  return nullptr;
}
