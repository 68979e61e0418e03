// The random numbers of the "Random" gauge: the C library's rand(), never seeded, so every run
// draws the same sequence. Tests install their own source, as they do for the sleep.
#pragma once

using RandomSource = int (*)();

// The next number from the installed source (rand() by default), 0..RAND_MAX.
int random_next();

// Installs `source`, or rand() again when given nullptr.
void set_random_source(RandomSource source);
