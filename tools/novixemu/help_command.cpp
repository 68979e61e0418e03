// novixemu help [SUBCOMMAND]: the subcommand table, as text.
#include <cstdio>
#include <string>

#include "session/printable_excerpt.h"
#include "subcommands.h"

namespace novixemu_tool {
namespace {

// The blank is added only when there is a usage text, so a subcommand without arguments gets no
// trailing blank.
std::string usage_line(const Subcommand& s) {
    return std::string("novixemu ") + s.name + (*s.usage ? " " : "") + s.usage;
}

// `text` in lines of at most 80 columns, each begun with `indent`.
std::string wrapped(const std::string& text, const std::string& indent) {
    std::string out, line = indent;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        // The 1 is the blank before the word: a line of 70 columns still takes a word of 9, but
        // one of 10 starts the next line. The first test keeps a word too long for a line from
        // leaving an empty line ahead of it.
        if (line.size() > indent.size() && line.size() + 1 + word.size() > 80) {
            out += line + "\n";
            line = indent;
        }
        line += (line.size() > indent.size() ? " " : "") + word;
        start = end + 1;
    }
    // The last line is still pending when the loop ends; an empty text gives just the indent and a
    // newline.
    return out + line + "\n";
}

}  // namespace

int run_help(Arguments arguments) {
    if (arguments.size() > 1)
        return bad_call("help", "expected at most one subcommand, got " +
                                    std::to_string(arguments.size()) + " words");
    if (arguments.size() == 1) {
        const Subcommand* s = find_subcommand(arguments[0]);
        if (s == nullptr) {
            return bad_call("help", "unknown subcommand '" +
                                        novixemu::printable_excerpt(arguments[0]) +
                                        "': novixemu help lists them");
        }
        // The wrapped summary already ends in a newline, so the one in the format makes the empty
        // line before the details.
        std::printf("%s\n%s\n%s", usage_line(*s).c_str(), wrapped(s->summary, "    ").c_str(),
                    wrapped(s->details, "").c_str());
        return 0;
    }
    std::printf("novixemu: the tool of the Veltra chip emulator (libnovixemu)\n\n");
    for (const Subcommand& s : subcommands())
        std::printf("  %s\n%s", usage_line(s).c_str(), wrapped(s.summary, "      ").c_str());
    std::printf("\nnovixemu help SUBCOMMAND says more about one.\n");
    return 0;
}

}  // namespace novixemu_tool
