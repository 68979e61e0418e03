// The names output_file.h makes: a new file's beside its target, a private folder's. Both are
// drawn afresh from the system's random bytes for every attempt, and an attempt fails, rather
// than reuse anything, when the name is taken.
#pragma once

#include <string>

namespace novixemu::platform {

// Attempts at a fresh name before giving up: with 100 random bits a second is never needed
// unless someone fills the folder on purpose.
inline constexpr int NAME_ATTEMPTS = 8;

// TARGET.<20 random letters>.partial, TARGET shortened so that the name stays within 255 bytes,
// a file name's limit on every system. False when the system gives no random bytes.
bool temporary_file_name(const std::string& target, std::string& name);

// `prefix` and 20 random letters inside `parent`.
bool private_folder_name(const std::string& parent, const std::string& prefix, std::string& path);

// The reason an attempt gives when the system gives no random bytes.
inline constexpr const char* NO_RANDOM_NAME = "the system gives no random numbers for a name";

}  // namespace novixemu::platform
