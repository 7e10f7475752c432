#pragma once
// The test in-process server's class and the dispatch members of its object.

#include "com/guid.h"

inline constexpr CLSID CLSID_TestWidget = {
    0x5E1D0C3A, 0x7B21, 0x4C9E, {0x9A, 0x41, 0x2F, 0x6B, 0x8D, 0x10, 0xC4, 0x77}};
inline constexpr CATID CATID_TestWidgets = {
    0x5E1D0C3B, 0x7B21, 0x4C9E, {0x9A, 0x41, 0x2F, 0x6B, 0x8D, 0x10, 0xC4, 0x77}};
// Invoke(kRepeat, text, count) returns the text repeated count times.
constexpr long kRepeat = 1;
