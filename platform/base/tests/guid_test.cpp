/*
 * Checks the braced, dash-grouped upper-case hex text of a GUID, including the all-zero one, and
 * GUID equality.
 */
#include "base/guid.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Guid, RegistryFormIsBracedUpperCaseHex) {
  const GUID bar = {0x8A252525, 0xB3EA, 0x11D3, {0xAE, 0xE3, 0x00, 0xC0, 0xDF, 0x64, 0x78, 0x17}};
  EXPECT_EQ(Guid_To_String(bar), "{8A252525-B3EA-11D3-AEE3-00C0DF647817}");
  const GUID zero = {};
  EXPECT_EQ(Guid_To_String(zero), "{00000000-0000-0000-0000-000000000000}");
  EXPECT_FALSE(bar == zero);
  EXPECT_TRUE(bar == bar);
}

}  // namespace
}  // namespace base
