/*
 * Draws one random byte per letter and keeps its low 5 bits; the alphabet has exactly 32
 * characters, so each is equally likely.
 */
#include "platform/random_bytes.h"

#include <cstdint>
#include <vector>

namespace novixemu::platform {

bool unguessable_letters(size_t count, std::string& letters) {
    static constexpr char ALPHABET[] = "abcdefghijklmnopqrstuvwxyz234567";
    std::vector<uint8_t> bytes(count);
    if (!random_bytes(bytes.data(), bytes.size()))
        return false;
    letters.clear();
    for (uint8_t b : bytes)
        letters += ALPHABET[b & 31];
    return true;
}

}  // namespace novixemu::platform
