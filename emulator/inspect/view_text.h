// The inspector's views as text (for a person at a terminal) and as JSON (for scripts and the
// page): the same facts in both, from the same views.
#pragma once

#include <string>
#include <vector>

#include "inspect/inspector.h"

namespace novixemu::inspect {

// The capture's summary, its fault if it has one, and the list grouped by primitive, each word
// with its fields, the state in force and the command that produced it.
std::string list_text(const Inspector& in);
std::string list_json(const Inspector& in);

// One word: its fields, the state after it, what it painted and where it came from.
std::string word_text(const Inspector& in, uint32_t word);
std::string word_json(const Inspector& in, uint32_t word);

// The state word `w` draws with, one line (a front end's short form of word_text).
std::string state_drawn_with(const WordView& w);

std::string pixel_text(const Inspector& in, const PixelHistory& h);
std::string pixel_json(const Inspector& in, const PixelHistory& h);

// `files` names the picture written for each use (same order), or is empty.
std::string bitmaps_text(const Inspector& in, const std::vector<std::string>& files);
std::string bitmaps_json(const Inspector& in, const std::vector<std::string>& files);

std::string commands_text(const Inspector& in);
std::string commands_json(const Inspector& in);

std::string memory_text(const Inspector& in);
std::string memory_json(const Inspector& in);

std::string diff_text(const Inspector& a, const Inspector& b, const CaptureDiff& d);
std::string diff_json(const Inspector& a, const Inspector& b, const CaptureDiff& d);

}  // namespace novixemu::inspect
