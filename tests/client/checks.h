// What a client program found: each check that failed is one line on standard output, and the
// program ends with one line that the test driver looks for:
//   client: <program>: <n> checks passed
//   client: <program>: <k> of <n> checks failed
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace client {

class Checks {
  public:
    explicit Checks(const char* program) : program_(program) {}

    bool that(bool ok, const std::string& what) {
        ++count_;
        if (!ok) {
            ++failed_;
            std::printf("client: %s: FAILED: %s\n", program_, what.c_str());
            std::fflush(stdout);
        }
        return ok;
    }
    bool equal(uint64_t got, uint64_t want, const std::string& what) {
        char detail[96];
        std::snprintf(detail, sizeof detail, ": read 0x%llX, expected 0x%llX",
                      static_cast<unsigned long long>(got), static_cast<unsigned long long>(want));
        return that(got == want, what + detail);
    }
    void report() const {
        if (failed_)
            std::printf("client: %s: %d of %d checks failed\n", program_, failed_, count_);
        else
            std::printf("client: %s: %d checks passed\n", program_, count_);
        std::fflush(stdout);
    }

  private:
    const char* program_;
    int count_ = 0, failed_ = 0;
};

}  // namespace client
