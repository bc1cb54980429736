// What the game writes, it loads: from any save files its loaders accept
// (the fuzz seeds, and every number at the edges of its bound), a game played
// for a while, saved, ended and quit leaves files the next start accepts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "form/json_form.h"
#include "model/save_files.h"
#include "platform/paths.h"
#include "play_through.h"
#include "test_support.h"

namespace qc {
namespace {

namespace fs = std::filesystem;

constexpr long long L = kSaveLimit;
constexpr long long kPpsTop = 10 * kSaveLimit + 50;  // ten times the subscribers' bound and the level's share

// A save file's content by its path under the game folder.
using Files = std::map<std::string, std::string>;

// A game in progress: one living video (posted at the play's start) with its picture.
void lay_out(const test::GameDir& dir, const Files& files) {
    dir.write(kVideosFile, R"({"123456": ["images/posts/123456.png", 0, 0, 6, 3, [0, 6, 6, 12], 1800000000.0, "poopsi"]})");
    for (const auto& [path, content] : files) dir.write(path, content);
    ASSERT_TRUE(test::give_videos_pictures());
}

// ---------------------------------------------------------------- every number at its edges

// The statistics list of a player in the middle of a game, with entries replaced.
std::string stats(const std::map<int, std::string>& replaced) {
    const std::string normal[] = {"5000", "40", "70", "12", "7", "300", "6", "180", "4", "50",
                                  "700", "\"\"", "0", "false", "13", "1", "9", "8", "35"};
    std::string out = "[";
    for (int k = 0; k < 19; ++k) {
        if (k) out += ", ";
        const auto it = replaced.find(k);
        out += it == replaced.end() ? normal[k] : it->second;
    }
    return out + "]";
}

struct Edge {
    std::string name;
    Files files;
};

void PrintTo(const Edge& e, std::ostream* os) { *os << e.name; }

std::vector<Edge> edges() {
    const std::string top = std::to_string(L), bottom = std::to_string(-L);
    std::vector<Edge> out;
    // Each whole statistic at both ends of its bound: 0 is quibbets, 8 the level,
    // 11 the held stock and 13 the keywords flag, which have their own rows.
    const std::pair<int, const char*> wholes[] = {
        {1, "t_bear_fed"}, {3, "likes"},  {4, "subscribers"}, {5, "views"},        {6, "quibbets_per_click"},
        {7, "bear_feed_cost"}, {9, "level_up"}, {10, "sub_cost"}, {12, "stock_buy_price"}, {14, "last_date"},
        {16, "ppc_cost"}, {17, "like_give"}, {18, "like_cost"}};
    for (const auto& [k, name] : wholes) {
        out.push_back({std::string(name) + "_at_the_top", {{kUserFile, stats({{k, top}})}}});
        out.push_back({std::string(name) + "_at_the_bottom", {{kUserFile, stats({{k, bottom}})}}});
        // Rich enough to buy whatever it costs.
        out.push_back({std::string(name) + "_at_the_top_and_rich",
                       {{kUserFile, stats({{k, top}, {0, "9007199254740992"}, {8, "10"}})}}});
    }
    out.push_back({"pps_at_the_top", {{kUserFile, stats({{2, std::to_string(kPpsTop)}})}}});
    out.push_back({"pps_at_the_bottom", {{kUserFile, stats({{2, std::to_string(-kPpsTop)}})}}});
    for (const char* q : {"9007199254740992", "-9007199254740992", "9007199254740992.0", "-9007199254740992.0",
                          "9007199254740991.5", "0.1"})
        out.push_back({std::string("quibbets_") + (q[0] == '-' ? "minus_" : "") + (q + (q[0] == '-')),
                       {{kUserFile, stats({{0, q}})}}});
    out.push_back({"level_10", {{kUserFile, stats({{8, "10"}, {9, "10"}})}}});
    out.push_back({"golden_at_the_top", {{kUserFile, stats({{15, top}})}}});
    out.push_back({"four_golden", {{kUserFile, stats({{15, "4"}})}}});
    out.push_back({"holding_a_stock", {{kUserFile, stats({{11, "\"poopsi\""}, {12, top}})}}});
    // What a player reported: subscribers at the bound earn past the quibbets' bound within seconds.
    out.push_back({"subscribers_a_million_million", {{kUserFile, stats({{4, "1000000000000"}})}}});
    out.push_back({"everything_at_the_top",
                   {{kUserFile, "[9007199254740992, " + top + ", " + std::to_string(kPpsTop) + ", " + top + ", " + top +
                                    ", " + top + ", " + top + ", " + top + ", 10, " + top + ", " + top +
                                    ", \"crapple\", " + top + ", true, " + top + ", " + top + ", " + top + ", " + top +
                                    ", " + top + "]"}}});
    // Every price below zero: each purchase pays the player.
    out.push_back({"everything_at_the_bottom",
                   {{kUserFile, "[0, " + bottom + ", " + std::to_string(-kPpsTop) + ", " + bottom + ", " + bottom +
                                    ", " + bottom + ", " + bottom + ", " + bottom + ", 0, " + bottom + ", " + bottom +
                                    ", \"\", " + bottom + ", false, " + bottom + ", 0, " + bottom + ", " + bottom +
                                    ", " + bottom + "]"}}});
    // The channel's counts, at both ends; a range that makes every viewer a subscriber.
    for (const auto& [name, n] : {std::pair{"top", top}, std::pair{"bottom", bottom}})
        out.push_back({std::string("video_counts_at_the_") + name,
                       {{kVideosFile, R"({"123456": ["images/posts/123456.png", )" + n + ", " + n + ", " + n + ", " + n +
                                          ", [" + n + ", " + n + ", " + n + ", " + n + R"(], 1800000000.0, "abibos"]})"},
                        {kUserFile, stats({{3, n}, {4, n}, {5, n}})}}});
    out.push_back({"every_viewer_subscribes",
                   {{kVideosFile,
                     R"({"123456": ["images/posts/123456.png", 0, 0, 6, )" + top + R"(, [30, 30, 0, 25], 1800000000.0, "crapple"]})"},
                    {kUserFile, stats({{4, top}, {0, "9007199254740992"}})}}});
    out.push_back({"posted_long_ago_and_far_ahead",
                   {{kVideosFile, R"({"123456": ["images/posts/123456.png", 0, 0, 6, 3, [0, 6, 6, 12], -1e300, "poopsi"], )"
                                  R"("654321": ["images/posts/654321.png", 0, 0, 6, 3, [0, 6, 6, 12], 1e300, "pingles"]})"}}});
    // Stock values at the ends of theirs, and a history at its last step.
    for (const auto& [name, n] : {std::pair{"top", top}, std::pair{"bottom", bottom}})
        out.push_back({std::string("stock_values_at_the_") + name,
                       {{stock_history_path("poopsi"), "[[0, " + n + "], [0, 1]]"},
                        {stock_history_path("pingles"), "[[" + n + "], [0]]"},
                        {kUserFile, stats({{11, "\"poopsi\""}, {12, n}, {0, "9007199254740992"}})}}});
    {
        std::string values, steps;
        for (int k = 0; k < 10000; ++k) {
            values += (k ? ", " : "") + (k % 2 ? top : bottom);
            steps += (k ? ", " : "") + std::to_string(k);
        }
        out.push_back({"stock_history_at_its_last_step", {{stock_history_path("poopsi"), "[[" + values + "], [" + steps + "]]"}}});
    }
    out.push_back({"all_three_apps", {{kPurchasedFile, R"(["Stock Market", "DoZize", "Sub and Like Hack"])"},
                                      {kUserFile, stats({{8, "10"}, {0, "9007199254740992"}})}}});
    out.push_back({"many_keywords", {{kKeywordsFile, R"(["poop", "bear", "\u00e9t\u00e9", "", "a b"])"}}});
    return out;
}

class EdgesTest : public ::testing::TestWithParam<Edge> {
protected:
    test::GameDir dir;
};

TEST_P(EdgesTest, PlaySaveAndLoadAgain) {
    lay_out(dir, GetParam().files);
    testing::internal::CaptureStderr();
    const test::PlayOutcome out = test::play_save_and_load(7);
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(out.started) << "the start refused the edge itself: " << out.problems;
    EXPECT_EQ(out.problems, "") << told;
    EXPECT_EQ(told.find("would refuse"), std::string::npos) << told;
}

// A test's name from any text: letters, digits and underscores.
std::string test_name(std::string text) {
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return text;
}

INSTANTIATE_TEST_SUITE_P(EveryBound, EdgesTest, ::testing::ValuesIn(edges()),
                         [](const auto& row) { return test_name(row.param.name); });

// ---------------------------------------------------------------- the fuzz seeds

struct Seed {
    std::string file;  // the save file the seed stands for
    fs::path path;
};

void PrintTo(const Seed& s, std::ostream* os) { *os << s.path.string(); }

// Every fuzzed save file's seeds, as its fuzz target writes them: its row's first file.
std::vector<Seed> seeds() {
    std::vector<Seed> out;
    for (const SaveFile& row : save_files())
        for (const char* kind : {"corpus", "regressions"}) {
            if (!row.fuzzed) continue;
            const std::string& file = row.paths.front();
            const fs::path folder = fs::path(QC_FUZZ_DIR) / kind / row.name;
            if (!fs::is_directory(folder)) continue;
            std::vector<fs::path> found;
            for (const auto& e : fs::directory_iterator(folder)) found.push_back(e.path());
            std::sort(found.begin(), found.end());
            for (const auto& p : found) out.push_back({file, p});
        }
    return out;
}

class SeedsTest : public ::testing::TestWithParam<Seed> {
protected:
    test::GameDir dir;
};

TEST_P(SeedsTest, PlaySaveAndLoadAgainWhenAccepted) {
    std::ifstream in(GetParam().path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    dir.write(kVideosFile, "{}");
    dir.write(GetParam().file, content.str());
    if (!test::give_videos_pictures()) GTEST_SKIP() << "more videos than a player can post";
    testing::internal::CaptureStderr();
    const test::PlayOutcome out = test::play_save_and_load(11);
    const std::string told = testing::internal::GetCapturedStderr();
    if (!out.started) {
        // Refused by the start (many seeds are malformed on purpose): then the
        // refusal names a file, and the seed's file stays as it was.
        EXPECT_NE(out.problems.find(": "), std::string::npos) << out.problems;
        EXPECT_EQ(dir.read(GetParam().file), content.str());
        return;
    }
    EXPECT_EQ(out.problems, "") << told;
}

INSTANTIATE_TEST_SUITE_P(FuzzSeeds, SeedsTest, ::testing::ValuesIn(seeds()), [](const auto& row) {
    const fs::path& p = row.param.path;
    return test_name(p.parent_path().parent_path().filename().string() + "_" + p.parent_path().filename().string() +
                     "_" + p.filename().string());
});

}  // namespace
}  // namespace qc
