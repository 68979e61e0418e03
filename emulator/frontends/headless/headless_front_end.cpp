/*
 * Does nothing for input, pictures and status alike, so a run behind this front end gets no
 * controls or touches from it.
 */
#include "frontends/headless/headless_front_end.h"

namespace novixemu {
namespace {

class HeadlessFrontEnd final : public FrontEnd {
  public:
    void poll_input(RunControls&) override {}
    void take_picture(const uint32_t*) override {}
    void present(const RunStatus&) override {}
};

}  // namespace

std::unique_ptr<FrontEnd> open_headless(const FrontEndRequest&, std::string&) {
    return std::make_unique<HeadlessFrontEnd>();
}

}  // namespace novixemu
