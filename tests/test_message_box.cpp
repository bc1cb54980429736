#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/save_rules.h"
#include "platform/message_box.h"
#include "platform/saves.h"
#include "platform/sdl_session.h"
#include "platform/utf8.h"
#include "test_support.h"

namespace qc {
namespace {

// A box where none can be shown still leaves SDL as it found it: a running
// game keeps its video (its window goes on), and a box shown before any game
// (a damaged save at the start) ends SDL again.
TEST(MessageBoxTest, WithoutAScreenNoBoxAndSdlStaysAsTheGameNeedsIt) {
    {
        SdlSession session;
        EXPECT_EQ(show_message_box("Quibbet Clicker: error", "the exit's failures"), -1);
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the game's own video went with the box";
        EXPECT_EQ(show_message_box("Quibbet Clicker: error", "twice", {"Restore", "Quit"}), -1);
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(show_message_box("Quibbet Clicker: error", "before any game"), -1);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the box's own start of SDL was left running";
}

// The recovery box is as wide as its longest line: a start error quoting a
// long run of the damaged file without a space is broken too.
TEST(MessageBoxTest, TheRecoveryBoxKeepsEveryLineWithinItsWidth) {
    test::Seams seams;
    test::GameDir dir;
    const std::string error = "data/users/user.json: is not valid JSON: a text holds bytes that are not UTF-8 (\"" +
                              std::string(300, 'x') + "\\x80\")";
    std::string asked;
    use_chooser([&asked](const std::string& message, const std::vector<std::string>&) {
        asked = message;
        return 1;  // Quit: nothing is touched
    });
    Recovery recovery = save_recovery();  // as the start makes it: a file with no copy may start afresh
    EXPECT_FALSE(recovery.offer(error));
    use_chooser(nullptr);
    ASSERT_FALSE(asked.empty());
    size_t line_start = 0;
    while (line_start <= asked.size()) {
        size_t line_end = asked.find('\n', line_start);
        if (line_end == std::string::npos) line_end = asked.size();
        const std::string_view line(asked.data() + line_start, line_end - line_start);
        size_t characters = 0;
        for (size_t i = 0; i < line.size(); ++characters) next_code_point(line, i);
        EXPECT_LE(characters, 90u) << line;
        line_start = line_end + 1;
    }
    std::string compact;
    for (char c : asked)
        if (c != '\n' && c != ' ') compact += c;
    EXPECT_NE(compact.find(std::string(300, 'x') + "\\x80"), std::string::npos) << "a broken word lost a piece";
}

}  // namespace
}  // namespace qc
