// The module table the host must see, as an independent copy of the texts (trailing
// blanks included), and a check of a descriptor against it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "vexlar/registry.h"

struct ExpectedPort {
  int typeId;  // 0: no port
  const char* text;
};

// Kinds and port types are plain numbers instead of the library's constants, so renumbering a
// constant makes the comparison fail.
struct ExpectedModule {
  const char* name;
  int kind;
  const char* description;
  ExpectedPort input;
  ExpectedPort output;
};

// Row m is compared with the descriptor's module m, so the order is part of the check. The texts
// must match to the last character: "Input frequency data" ends in a blank for Filter but not for
// InverseTransform.
inline const ExpectedModule kExpectedModules[7] = {
    {"ForwardTransform", 2, "Forward discrete transforms. (FFT,FHT,DCT) ", {4, "Input lattice data "},
     {6, "Output frequency data "}},
    {"InverseTransform", 2, "Inverse discrete transforms. (FFT,FHT,DCT) ", {6, "Input frequency data"},
     {4, "Output lattice data"}},
    {"Filter", 2, "Simple radius filter of any (FFT,FHT,DCT) frequency data.", {6, "Input frequency data "},
     {6, "Output filtered frequency data "}},
    {"LatticeLoader", 1, "Lattice Loader (BMP)", {0, nullptr}, {4, "Lattice data"}},
    {"LatticeSaver", 3, "Lattice Saver (BMP)", {4, "Lattice data"}, {0, nullptr}},
    {"Volume2Lattice", 2, "Volumetric to Lattice data converter", {5, "Volumetric data"}, {4, "Lattice data"}},
    {"Lattice2Volume", 2, "Lattice to Volumetric data converter", {4, "Lattice data"}, {5, "Volumetric data"}},
};

// A failed ASSERT leaves only this function, so the caller goes on to the next port list; `where`
// tells in the message which list was wrong.
inline void ExpectPorts(const PortList* list, const ExpectedPort& port, const std::string& where) {
  ASSERT_NE(list, nullptr) << where;
  // A module without a port still needs a list: not null itself, but with a count of 0 and null
  // ports.
  if (port.typeId == 0) {
    EXPECT_EQ(+list->portCount, 0) << where;
    EXPECT_EQ(+list->ports, nullptr) << where;
    return;
  }
  ASSERT_EQ(+list->portCount, 1) << where;
  // The unary plus hands the macro a copy of the value, so no reference is bound to the field
  // itself.
  EXPECT_EQ(+list->ports[0].typeId, port.typeId) << where;
  EXPECT_STREQ(list->ports[0].text, port.text) << where;
}

inline void ExpectRegistryTable(const DLL_Descr* descr) {
  ASSERT_NE(descr, nullptr);
  // The count must be right before the loop, which indexes modules 0 to 6 without another check.
  ASSERT_EQ(+descr->moduleCount, 7);
  for (int m = 0; m < 7; ++m) {
    const ModuleDescr& module = descr->modules[m];
    const ExpectedModule& expected = kExpectedModules[m];
    EXPECT_EQ(+module.kind, expected.kind) << expected.name;
    EXPECT_STREQ(module.name, expected.name);
    EXPECT_STREQ(module.description, expected.description) << expected.name;
    ExpectPorts(module.inputs, expected.input, std::string(expected.name) + " inputs");
    ExpectPorts(module.outputs, expected.output, std::string(expected.name) + " outputs");
  }
}
