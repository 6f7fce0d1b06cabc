/* Ids of the two setup dialogs and their controls, read by the resource script and by
   the dialog code. */
#pragma once

#define IDD_FORWARD_SETUP 11000
#define IDC_FFT 11000
#define IDC_DCT 11001
#define IDC_FHT 11002
#define IDC_OPTION 11004
#define IDC_LAYER1 2021
#define IDC_LAYER2 2022
#define IDC_LAYER3 2023
#define IDC_LAYER4 2025

#define IDD_FILTER_SETUP 2000
#define IDC_LOW_EDIT 2002
#define IDC_HIGH_EDIT 2003
#define IDC_HIGH_SLIDER 2004
#define IDC_LOW_SLIDER 2005
#define IDC_HIGH_ZERO 2009
#define IDC_HIGH_HALF 2012
#define IDC_HIGH_ONE 2013
#define IDC_HIGH_SQRT2 2014
#define IDC_HIGH_SQRT3 2015
#define IDC_LOW_ZERO 2024
#define IDC_LOW_HALF 2025
#define IDC_LOW_ONE 2026
#define IDC_LOW_SQRT2 2027
#define IDC_LOW_SQRT3 2028

#define IDC_STATIC_TEXT (-1)
