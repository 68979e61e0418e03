// What the display tells the coprocessor: it has copied a swap's list (display-list memory is the
// coprocessor's again, and a logo frame is on its way to the panel), it has shown that list's
// frame, and a swap has completed. The chip implements it over the coprocessor (chip.h).
//
// Called on the display thread (or a test's, which drives the display itself).
#pragma once

namespace novixemu {

class CoprocessorPort {
  public:
    virtual void list_copied() = 0;
    virtual void list_shown() = 0;
    virtual void swap_completed() = 0;

  protected:
    ~CoprocessorPort() = default;
};

}  // namespace novixemu
