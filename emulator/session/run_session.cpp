/*
 * Opens the chosen front end and hands it to the shared run loop, trying the headless one instead
 * if allowed. The policy is derived before opening, since the request depends on it.
 */
#include "session/run_session.h"

#include <cstdio>
#include <memory>
#include <string>

#include "session/run_loop.h"
#include "session/run_policy.h"
#include "session/say.h"

namespace novixemu {

int run_session(ChipFace& chip, const RunSettings& run, const FrontEndRow& front_end,
                bool fall_back, RunEnding& ending) {
    const FrontEndRow* row = &front_end;
    RunPolicy policy = run_policy(run, *row);
    std::string error;
    std::unique_ptr<FrontEnd> screen = row->open(front_end_request(run, policy), error);
    if (!screen && fall_back && row->kind != FrontEndKind::Headless) {
        say("NOVIXEMU_FRONTEND=auto runs headless: " + error);
        row = &front_end_of(FrontEndKind::Headless);
        // The policy must follow the row: one kept from a front end with a person would let a
        // headless run go on after a fault.
        policy = run_policy(run, *row);
        screen = row->open(front_end_request(run, policy), error);
    }
    if (!screen) {
        std::fprintf(stderr, "novixemu: cannot open the %s front end: %s\n", row->name,
                     error.c_str());
        return 2;
    }
    return run_loop(chip, run, policy, *screen, ending);
}

}  // namespace novixemu
