/*
 * Builds hard-to-guess names from a caller's text and fresh random letters, returning false with
 * the output untouched when no letters can be had.
 */
#include "platform/output_names.h"

#include <filesystem>

#include "platform/random_bytes.h"

namespace novixemu::platform {
namespace {

constexpr size_t RANDOM_LETTERS = 20;
constexpr size_t LONGEST_NAME = 255;

}  // namespace

bool temporary_file_name(const std::string& target, std::string& name) {
    std::string letters;
    if (!unguessable_letters(RANDOM_LETTERS, letters))
        return false;
    const std::string tail = "." + letters + ".partial";
    // The tail takes 1 + 20 + 8 = 29 bytes, so at most the first 226 bytes of the target remain.
    name = target.substr(0, LONGEST_NAME - tail.size()) + tail;
    return true;
}

bool private_folder_name(const std::string& parent, const std::string& prefix, std::string& path) {
    std::string letters;
    if (!unguessable_letters(RANDOM_LETTERS, letters))
        return false;
    path = (std::filesystem::path(parent) / (prefix + letters)).string();
    return true;
}

}  // namespace novixemu::platform
