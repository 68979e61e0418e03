// novixemu settings [--markdown]: the settings table, with this environment's values checked as
// NOVIXEMU_defaults checks them.
#include <novixemu.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "library/settings.h"
#include "session/printable_excerpt.h"
#include "subcommands.h"

namespace novixemu_tool {
namespace {

// The table's Markdown (`auto`) as terminal text (auto).
std::string plain(const char* markdown) {
    // Drops the backticks and nothing else; other Markdown would show as it is written in the
    // table.
    std::string text;
    for (const char* c = markdown; *c; ++c) {
        if (*c != '`')
            text += *c;
    }
    return text;
}

// An empty variable is shown as "(not set)", just like a missing one. The strings made inside the
// call live until printf returns, so their c_str pointers stay valid.
void print_setting(const novixemu::Setting& s) {
    const char* value = std::getenv(s.name);
    std::printf("%s\n    values   %s\n    default  %s\n    example  %s\n    now      %s\n\n",
                s.name, plain(s.values).c_str(), plain(s.default_value).c_str(), s.example,
                value && *value ? novixemu::printable_excerpt(value).c_str() : "(not set)");
}

}  // namespace

int run_settings(Arguments arguments) {
    const bool markdown = arguments.size() == 1 && arguments[0] == "--markdown";
    if (arguments.size() > 1 || (arguments.size() == 1 && !markdown)) {
        return bad_call("settings", "unexpected argument '" +
                                        novixemu::printable_excerpt(arguments[0]) +
                                        "': expected nothing or --markdown");
    }
    // Returns before the environment is looked at, so the Markdown output and its status do not
    // depend on the caller's variables.
    if (markdown) {
        std::printf("%s", novixemu::settings_markdown_table().c_str());
        return 0;
    }
    // The whole table is printed before the check, so the values can be read even when one of them
    // is bad.
    for (const novixemu::Setting& s : novixemu::settings_table())
        print_setting(s);
    // Warnings go to stderr and leave the exit status alone; only the check below can turn it into
    // 2.
    for (const std::string& warning :
         novixemu::unknown_setting_warnings(novixemu::environment_settings()))
        std::fprintf(stderr, "novixemu: %s\n", warning.c_str());
    // The same check as NOVIXEMU_defaults, which would end a program with status 2.
    EmulatorParams params;
    std::string error;
    // params is filled and then dropped: the call is made for its result and its error text. The
    // lambda hands it the process's real environment, the same source print_setting reads.
    if (!novixemu::fill_defaults(
            params, false, [](const char* name) { return std::getenv(name); }, error)) {
        std::fprintf(stderr, "novixemu: %s\n", error.c_str());
        return 2;
    }
    std::printf("Every setting in this environment is valid.\n");
    return 0;
}

}  // namespace novixemu_tool
