// The coprocessor's command set, one row a command: its code and name, the argument words it
// takes, what follows them in the FIFO, how the trace shows its arguments, and the member of
// Coprocessor that runs it. Adding a command is adding a row (and its handler).
//
// Contract
// - A command runs only once its argument words, and what follows them (a string up to its NUL),
//   have all arrived; the coprocessor checks that from the row before it calls the handler.
// - A string is NUL-terminated and the next command starts at the next multiple of 4 after the
//   NUL. A stream (CC_DECOMPRESS) is consumed by its handler as it arrives.
// - Each row and argument carries its meaning with units, which the reference document and the
//   public headers for programs (emulator/include/novixemu/) are generated from.
// - The trace line of a command is its name and its arguments as the row shows them, then the
//   string in quotes and what the handler adds (the words appended, say); it is formatted only
//   while tracing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace novixemu {

class Coprocessor;

enum class CommandOutcome {
    Done,      // the command is complete: REG_FIFO_READ moves past it
    NeedMore,  // its arguments have not all arrived
    Blocked,   // it must wait for the display to take a pending swap
    Faulted,
};

enum class Follows : uint8_t {
    Nothing,
    String,  // NUL-terminated text, padded to a word
    Stream,  // a zlib stream, taken by the handler as it arrives
};

// How the trace shows an argument word.
enum class Shown : uint8_t {
    None,         // not shown
    Address,      // name=0x03E800
    Byte,         // name=0x55 (the low byte)
    Unsigned,     // name=12
    Signed,       // name=-12
    Position,     // x=.. y=.. (y << 16 | x, signed 16-bit each)
    FontOptions,  // font=.. options=0x.... (options << 16 | font)
};

struct CommandArgument {
    const char* name = nullptr;
    Shown shown = Shown::None;
    const char* meaning = nullptr;  // what the word holds, with its units: the reference's text
};

inline constexpr size_t MAX_COMMAND_ARGUMENTS = 3;

struct CommandInfo {
    uint8_t code;
    const char* name;
    uint8_t argument_words;
    Follows follows;
    std::array<CommandArgument, MAX_COMMAND_ARGUMENTS> arguments;
    CommandOutcome (Coprocessor::*run)();
    const char* meaning;  // what the command does: the reference's text
};

// An option bit of the commands that lay out text, in the font/options word's high half.
struct CommandOption {
    const char* name;
    uint16_t value;
    const char* commands;  // which commands take it
    const char* meaning;
};

// Every command, in ascending code; every option bit, in ascending value.
std::span<const CommandInfo> command_table();
std::span<const CommandOption> command_options();
// What follows a command's argument words in the FIFO, for the reference: "" for nothing.
const char* follows_text(Follows follows);

// The row of a command word (top 24 bits all ones); nullptr for a code the chip does not know.
const CommandInfo* find_command(uint32_t word);
// "CC_LIST_START"; "unknown command 0xFFFFFF7A" for a code the chip does not know.
std::string command_name(uint32_t word);
// The trace text of a command: its name and arguments as the row shows them.
std::string describe_command(const CommandInfo& command, std::span<const uint32_t> arguments);

}  // namespace novixemu
