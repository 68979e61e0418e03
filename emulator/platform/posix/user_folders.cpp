/*
 * Works out the pictures folder from a chain of sources, where an empty string from one means
 * trying the next: the environment, the entry in user-dirs.dirs, then a plain folder under home.
 * No step checks that the folder exists.
 */
#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace novixemu::platform {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string home_folder() {
    std::string home = environment("HOME");
    if (home.empty()) {
        // HOME can be unset, so the password database is asked next; getpwuid gives null for a
        // user without an entry, and home then stays empty.
        if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
            home = user->pw_dir;
    }
    return home;
}

// The entry as xdg-user-dirs writes it: XDG_PICTURES_DIR="$HOME/Pictures" or an absolute path.
std::string user_dirs_entry(const std::string& file, const std::string& home) {
    std::ifstream in(file);
    std::string line;
    constexpr std::string_view KEY = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        if (!line.starts_with(KEY))
            continue;
        std::string value = line.substr(KEY.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home /home/u, "$HOME/Pictures" loses its first 5 characters and becomes
        // /home/u/Pictures. A value in neither accepted form is passed over and the search goes
        // on.
        if (value.starts_with("$HOME"))
            return home + value.substr(5);
        if (value.starts_with("/"))
            return value;
    }
    return "";
}

}  // namespace

std::string pictures_folder() {
    if (std::string folder = environment("XDG_PICTURES_DIR"); !folder.empty())
        return folder;
    const std::string home = home_folder();
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty())
        config = home + "/.config";
    if (!config.empty()) {
        if (std::string folder = user_dirs_entry(config + "/user-dirs.dirs", home); !folder.empty())
            return folder;
    }
    return home.empty() ? "" : home + "/Pictures";
}

}  // namespace novixemu::platform
