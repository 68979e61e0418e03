// The chip's headers for programs (emulator/include/novixemu/): each builder gives the word
// worked out by hand from the field layout, in C and in C++ alike, and the emulator's own trace
// decodes that word to the fields it was built from; the font metrics agree with the ROM.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "builder_cases.h"
#include "chip_headers_words.h"
#include "core/command_table.h"
#include "render/display_list_table.h"

namespace {

struct BuilderCase {
    const char* call;
    uint32_t word;
    const char* trace;
};

#define NOVIXEMU_EXPECT(call, word, text) {#call, word, text},
constexpr BuilderCase BUILDERS[] = {NOVIXEMU_BUILDER_CASES(NOVIXEMU_EXPECT)};
#undef NOVIXEMU_EXPECT

struct CommandCase {
    const char* call;
    std::array<uint32_t, 3> words;
    const char* trace;
};

#define NOVIXEMU_EXPECT(command, first, second, command_word, first_word, second_word, text) \
    {#command "(" #first ", " #second ")", {command_word, first_word, second_word}, text},
constexpr CommandCase COMMANDS[] = {NOVIXEMU_COMMAND_CASES(NOVIXEMU_EXPECT)};
#undef NOVIXEMU_EXPECT

constexpr size_t WORD_COUNT = std::size(BUILDERS) + 3 * std::size(COMMANDS);

std::vector<uint32_t> evaluated(size_t (*evaluate)(uint32_t*, size_t)) {
    std::vector<uint32_t> words(WORD_COUNT + 1);
    words.resize(evaluate(words.data(), words.size()));
    return words;
}

TEST(ChipHeaders, EachBuilderGivesTheHandWorkedWordInCAndCpp) {
    for (auto [language, evaluate] :
         {std::pair{"C", &chip_header_words_in_c}, std::pair{"C++", &chip_header_words_in_cpp}}) {
        const std::vector<uint32_t> words = evaluated(evaluate);
        ASSERT_EQ(words.size(), WORD_COUNT) << language;
        for (size_t i = 0; i < std::size(BUILDERS); ++i)
            EXPECT_EQ(words[i], BUILDERS[i].word) << language << ": " << BUILDERS[i].call;
        for (size_t i = 0; i < std::size(COMMANDS); ++i) {
            for (size_t w = 0; w < 3; ++w) {
                EXPECT_EQ(words[std::size(BUILDERS) + 3 * i + w], COMMANDS[i].words[w])
                    << language << ": word " << w << " of " << COMMANDS[i].call;
            }
        }
    }
}

// The emulator decodes with its own field decoders, not with the table the headers come from:
// a field placed differently in the two would show here.
TEST(ChipHeaders, TheEmulatorDecodesEachBuiltWordToItsFields) {
    for (const BuilderCase& c : BUILDERS)
        EXPECT_EQ(novixemu::describe_display_list_word(c.word), c.trace) << c.call;
    for (const CommandCase& c : COMMANDS) {
        const novixemu::CommandInfo* command = novixemu::find_command(c.words[0]);
        ASSERT_NE(command, nullptr) << c.call;
        EXPECT_EQ(novixemu::describe_command(*command, {&c.words[1], 2}), c.trace) << c.call;
    }
}

// Widths summed by hand from the advance tables in REFERENCE.md.
TEST(ChipHeaders, FontTextWidthSumsTheAdvancesOfTheCharacters) {
    EXPECT_EQ(font_26_text_width_in_c("Hi"), 10u + 4u);
    EXPECT_EQ(font_28_text_width_in_c("Hi"), 15u + 6u);
    EXPECT_EQ(font_26_text_width_in_c(""), 0u);
    EXPECT_EQ(font_26_text_width_in_c("\xC3\xA9"), 0u) << "codes 128..255 have no width";
}

}  // namespace
