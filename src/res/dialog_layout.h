/* The layout of the two setup dialogs: caption, size, font and every control with its
   class, style, text and place in dialog units, in template order. This is the one
   description of the dialogs. The resource script expands it into the templates of the
   library, the headless dialogs build their controls from it, and the Windows tests
   compare the real dialog windows with it.

   Each layout is a list macro taking three macros:
     DIALOG_(id, kind, style, width, height, caption, font, points)  kind: DIALOG or DIALOGEX
     CONTROL_(id, class, style, text, x, y, width, height)
     END_()
   The texts are in code page 1252 ("\xB6" is the pilcrow). */
#pragma once

#include "res/dialog_ids.h"

/* The style names expand where a layout is used, not here, so a file that expands one must already
   have the Windows style constants. Without WS_VISIBLE a control built from these styles would
   exist but stay hidden. */
#define VX_CHILD (WS_CHILD | WS_VISIBLE)
/* Holds neither VX_CHILD nor a button type, so each use adds both. The type must be named just
   once, because button types are numbers and not flags: BS_AUTOCHECKBOX (3) with
   BS_AUTORADIOBUTTON (9) gives 11, an owner-drawn button. BS_PUSHLIKE makes the box or radio
   button look like a push button that stays down while checked. */
#define VX_TOGGLE (BS_PUSHLIKE | BS_FLAT | WS_TABSTOP)
/* ES_NUMBER lets the user type digits only, so neither a sign nor a decimal point can be typed.
   ES_AUTOHSCROLL lets the text grow beyond the narrow box. */
#define VX_BOUND_EDIT (VX_CHILD | ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP)
/* Horizontal, as TBS_VERT is absent. The range is no part of the style, so code must set it once
   the control exists. */
#define VX_BOUND_SLIDER (VX_CHILD | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP)
/* Carries no WS_GROUP, so a row of presets stays in the group of the control before it. */
#define VX_PRESET (VX_CHILD | BS_PUSHBUTTON | WS_TABSTOP)

/* Template order is also tab order and grouping. WS_GROUP on IDC_FFT opens the radio group and the
   one on IDC_OPTION closes it, so FFT, DCT and FHT release each other and count as 0, 1 and 2 for
   DDX_Radio; a control moved between them changes those indices. The option box spans the three
   radio rows, from 15 to 15 + 39 = 54 = 42 + 12. Its text suits the FFT, and the dialog code
   replaces it when another transform is pressed. */
#define VX_FORWARD_SETUP_LAYOUT(DIALOG_, CONTROL_, END_)                                                              \
  DIALOG_(IDD_FORWARD_SETUP, DIALOGEX, DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 254, 66,      \
         "Forward discrete transform setup dialog", "MS Sans Serif", 8)                                               \
  CONTROL_(IDC_FFT, "Button", VX_CHILD | BS_AUTORADIOBUTTON | VX_TOGGLE | WS_GROUP, "Fast Fourier (FFT)", 12, 15,     \
          93, 12)                                                                                                     \
  CONTROL_(IDC_DCT, "Button", VX_CHILD | BS_AUTORADIOBUTTON | VX_TOGGLE, "Discrete Cosine (DCT)", 12, 28, 93, 12)     \
  CONTROL_(IDC_FHT, "Button", VX_CHILD | BS_AUTORADIOBUTTON | VX_TOGGLE, "Fast Hartley (FHT)", 12, 42, 93, 12)        \
  CONTROL_(IDC_OPTION, "Button", VX_CHILD | BS_AUTOCHECKBOX | VX_TOGGLE | WS_GROUP, "Complex", 105, 15, 36, 39)       \
  CONTROL_(IDC_LAYER1, "Button", VX_CHILD | BS_AUTOCHECKBOX | VX_TOGGLE | WS_GROUP, "1", 157, 15, 20, 10)             \
  CONTROL_(IDC_LAYER2, "Button", VX_CHILD | BS_AUTOCHECKBOX | VX_TOGGLE, "2", 178, 15, 20, 10)                        \
  CONTROL_(IDC_LAYER3, "Button", VX_CHILD | BS_AUTOCHECKBOX | VX_TOGGLE | BS_CENTER, "3", 198, 15, 20, 10)            \
  CONTROL_(IDC_LAYER4, "Button", VX_CHILD | BS_AUTOCHECKBOX | VX_TOGGLE, "4", 219, 15, 20, 10)                        \
  CONTROL_(IDOK, "Button", VX_CHILD | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, "OK", 149, 43, 96, 15)                \
  CONTROL_(IDCANCEL, "Button", VX_CHILD | BS_PUSHBUTTON | WS_TABSTOP, "Cancel", 149, 31, 96, 12)                      \
  CONTROL_(IDC_STATIC_TEXT, "Button", VX_CHILD | BS_GROUPBOX | WS_GROUP, "Select transformation type", 6, 5, 141,     \
          53)                                                                                                         \
  CONTROL_(IDC_STATIC_TEXT, "Button", VX_CHILD | BS_GROUPBOX | WS_GROUP, "Select layers to transform", 149, 5, 96,    \
          24)                                                                                                         \
  END_()

/* The presets stand along the sliders nearly to scale, at about 140 units for 1: the centres of
   "0", "1" and "2^0.5" lie at 33, 173 and 231, and 198 / 140 is about 1.41. Moving or resizing a
   slider therefore means moving its presets, above it for Low and below it for High. The trackbar
   class must be registered by the common controls library before the dialog is created. Ids need
   to be unique only within a dialog: IDC_LOW_HALF equals IDC_LAYER4. */
#define VX_FILTER_SETUP_LAYOUT(DIALOG_, CONTROL_, END_)                                                               \
  DIALOG_(IDD_FILTER_SETUP, DIALOG, DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 355, 63,         \
         "Frequency filter setting", "MS Sans Serif", 8)                                                              \
  CONTROL_(IDOK, "Button", VX_CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP, "OK", 316, 6, 34, 25)                            \
  CONTROL_(IDCANCEL, "Button", VX_CHILD | BS_PUSHBUTTON | WS_TABSTOP, "Cancel", 316, 32, 33, 25)                      \
  CONTROL_(IDC_STATIC_TEXT, "Static", VX_CHILD | SS_LEFT | WS_GROUP, "Low", 7, 19, 16, 10)                            \
  CONTROL_(IDC_STATIC_TEXT, "Static", VX_CHILD | SS_LEFT | WS_GROUP, "High", 7, 33, 16, 8)                            \
  CONTROL_(IDC_LOW_SLIDER, "msctls_trackbar32", VX_BOUND_SLIDER, "", 25, 16, 260, 15)                                 \
  CONTROL_(IDC_LOW_EDIT, "Edit", VX_BOUND_EDIT, "", 285, 16, 30, 14)                                                  \
  CONTROL_(IDC_HIGH_SLIDER, "msctls_trackbar32", VX_BOUND_SLIDER, "", 25, 30, 260, 15)                                \
  CONTROL_(IDC_HIGH_EDIT, "Edit", VX_BOUND_EDIT, "", 285, 31, 30, 14)                                                 \
  CONTROL_(IDC_LOW_ZERO, "Button", VX_PRESET, "0", 25, 6, 16, 9)                                                      \
  CONTROL_(IDC_LOW_HALF, "Button", VX_PRESET, "0.5", 97, 6, 16, 9)                                                    \
  CONTROL_(IDC_LOW_ONE, "Button", VX_PRESET, "1", 165, 6, 16, 9)                                                      \
  CONTROL_(IDC_LOW_SQRT2, "Button", VX_PRESET, "2^0.5", 219, 6, 24, 9)                                                \
  CONTROL_(IDC_LOW_SQRT3, "Button", VX_PRESET, "3^0.5", 261, 6, 23, 9)                                                \
  CONTROL_(IDC_HIGH_ZERO, "Button", VX_PRESET, "0", 25, 47, 16, 9)                                                    \
  CONTROL_(IDC_HIGH_HALF, "Button", VX_PRESET, "0.5", 97, 47, 16, 9)                                                  \
  CONTROL_(IDC_HIGH_ONE, "Button", VX_PRESET, "1", 165, 46, 16, 9)                                                    \
  CONTROL_(IDC_HIGH_SQRT2, "Button", VX_PRESET, "2^0.5", 219, 46, 24, 9)                                              \
  CONTROL_(IDC_HIGH_SQRT3, "Button", VX_PRESET, "3^0.5", 261, 46, 23, 9)                                              \
  CONTROL_(IDC_STATIC_TEXT, "Static", VX_CHILD | SS_LEFT | WS_GROUP, "x \xB6", 291, 6, 10, 8)                         \
  CONTROL_(IDC_STATIC_TEXT, "Static", VX_CHILD | SS_LEFT | WS_GROUP, "x \xB6", 291, 45, 10, 8)                        \
  END_()
