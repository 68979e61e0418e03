// How many processors the running process may use.
//
// Contract: usable_processors() is the number of CPUs the process's affinity allows (Linux,
// Windows), at least 1; on the page always 1, since its threads come from a fixed pool of workers
// and none is to spare for work that only speeds a frame up.
#pragma once

namespace novixemu::platform {

int usable_processors();

}  // namespace novixemu::platform
