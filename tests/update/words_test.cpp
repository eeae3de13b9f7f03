// The one filling of "{N}" places, which orb42-flash's words and the firmware check's share.
#include "update/Words.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Words, EachPlaceTakesItsValueAndAPlaceWithoutOneStaysAsWritten) {
  const std::string values[] = {"a", "b"};
  EXPECT_EQ(FillText("{1}-{0}-{1} {2} {x} {", values), "b-a-b {2} {x} {");
}

}  // namespace
