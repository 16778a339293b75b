#pragma once
// Every driver test runs on a fresh recording port.

#include <gtest/gtest.h>

#include "camac/camac.h"
#include "tests/crate/access_lines.h"
#include "tests/crate/recording_port.h"

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override { use_port_io(port); }

  RecordingPort port;
};
