// The fixture of the program's traffic tests: every case ends with a bus and FIFO discipline in
// which the recording fake found no fault, and each fault it found fails the case by name.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fake_chip.h"

namespace fake_chip {

class ProtocolChecked : public ::testing::Test {
  protected:
    void TearDown() override {
        for (const std::string& error : protocol_errors()) {
            ADD_FAILURE() << error;
        }
    }
};

}  // namespace fake_chip
