// The gauges screen: loads the digit font, builds the two dial faces once and then animates the
// needles and read-outs forever.
#pragma once

[[noreturn]] void run_gauges();
