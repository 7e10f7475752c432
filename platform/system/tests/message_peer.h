/*
 * Message numbers above WM_APP that the peer window handles, plus the checksum that both the peer
 * and the test compute over a WM_COPYDATA kind and its bytes.
 */
#pragma once
// What the test peer's window understands (see message_peer.cpp).

#include "win/winuser.h"

constexpr UINT kStore = WM_APP + 1;
constexpr UINT kRecall = WM_APP + 2;
constexpr UINT kStall = WM_APP + 3;
constexpr UINT kState = WM_APP + 4;

inline LRESULT Checksum(ULONG_PTR kind, const char* bytes, DWORD size) {
  uint64_t hash = 1469598103934665603ull ^ kind;
  for (DWORD i = 0; i < size; ++i) hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
  return static_cast<LRESULT>(hash >> 1);
}
