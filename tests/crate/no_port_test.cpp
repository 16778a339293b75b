// A driver call before any port is selected: a wiring mistake that must not pass unseen.
// Its own program, so that no other test has selected a port before it.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "camac/camac.h"

TEST(NoPortSelected, TheFirstAccessThrowsAndNamesIt) {
  EXPECT_THROW(
      {
        try {
          cam_crate(1);
        } catch (const std::logic_error& error) {
          EXPECT_STREQ(error.what(), "no port I/O selected: out 0x24f 0x10");
          throw;
        }
      },
      std::logic_error);
}
