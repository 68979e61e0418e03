// The inspector handed to the window module (session/front_end.h, FrameInspector): the module
// links none of the library, so this side opens its captures with the inspector (inspect/) and
// answers it in plain data.
//
// Contract
// - One object for the process, with no state of its own; each InspectedFrame it opens holds
//   its capture's inspector and is used from the run loop's thread only.
// - Words are described as the tool describes them: the display-list table's name and fields,
//   and the state in force after the word (inspect/list_view.h).
#pragma once

#include "session/front_end.h"

namespace novixemu {

const FrameInspector& window_inspector();

}  // namespace novixemu
