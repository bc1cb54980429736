/*
 * Shows the player's records as a table driven by one list, lines(), which pairs each name with a
 * function that turns a Tally into text. The constructor makes a row of text boxes for each entry,
 * and step() fills them by the same index, applying each function once to the round's tally and
 * once to the all-time one. draw() only paints what step() last prepared.
 */
#include "screens/statistics_screen.h"

#include <cstdio>
#include <functional>

#include "form/notation.h"

namespace qc {

namespace {

// A column for the names and one a column of figures, right-aligned to their edge.
constexpr int kNameX = 50, kRoundX = 370, kAllTimeX = 580, kFigureW = 190;
// The twenty records end at 118 + 19 * 22 = 536. One more would stand at 558, only 7 above the
// line at kSinceY, so a longer list needs a smaller step or a lower closing line.
constexpr int kHeadingY = 80, kFirstRowY = 118, kRowStep = 22, kSinceY = 565;
constexpr int kHeadingSize = 24, kRowSize = 18;
constexpr long long kSecondsPerMinute = 60, kSecondsPerHour = 3600;

using Figure = std::function<std::string(const Tally&, Notation)>;

// Captures which field to read, not a value, so one Figure serves both tallies and reads the
// number afresh at each call.
Figure count(long long Tally::*field) {
    return [field](const Tally& t, Notation n) { return number_text(t.*field, n); };
}
// The same for fields held as Num, whose value() is what gets written.
Figure quibbets(Num Tally::*field) {
    return [field](const Tally& t, Notation n) { return number_text((t.*field).value(), n); };
}

struct Line {
    const char* name;
    Figure figure;
};

// The records in the order the screen lists them.
const std::vector<Line>& lines() {
    // Built once and then shared; the order here is the order on the screen. "Best trade" reads
    // "none" until a trade is counted, and "Time played" ignores the notation.
    static const std::vector<Line> all{
        {"Quibbets from clicks", quibbets(&Tally::from_clicks)},
        {"Quibbets from income", quibbets(&Tally::from_income)},
        {"Quibbets from videos", quibbets(&Tally::from_videos)},
        {"Quibbets from stocks", quibbets(&Tally::from_stocks)},
        {"Quibbets awarded", quibbets(&Tally::from_awards)},
        {"Clicks on the quibbet", count(&Tally::clicks)},
        {"Feedings", count(&Tally::feedings)},
        {"Highest bear level", count(&Tally::highest_level)},
        {"Rounds finished", count(&Tally::rounds_finished)},
        {"Golden quibbets won", count(&Tally::golden_won)},
        {"Victories", count(&Tally::victories)},
        {"Videos posted", count(&Tally::videos_posted)},
        {"Views", count(&Tally::views)},
        {"Likes gained", count(&Tally::likes)},
        {"Subscribers gained", count(&Tally::subscribers)},
        {"Booster purchases", count(&Tally::booster_purchases)},
        {"Stock trades", count(&Tally::trades)},
        {"Profit from trades", count(&Tally::trade_profit)},
        {"Best trade",
         [](const Tally& t, Notation n) { return t.trades > 0 ? number_text(t.best_trade, n) : std::string("none"); }},
        {"Time played", [](const Tally& t, Notation) { return time_played_text(t.seconds_played); }},
    };
    return all;
}

}  // namespace

// Shows the two largest units and drops the rest: 7425 s gives h = 2 and 7425 % 3600 / 60 = 3, so
// "2 h 03 min" without the remaining 45 s. 65 s gives "1 min 05 s".
std::string time_played_text(long long seconds) {
    const long long h = seconds / kSecondsPerHour;
    const long long min = seconds % kSecondsPerHour / kSecondsPerMinute;
    const long long s = seconds % kSecondsPerMinute;
    char buf[48];
    if (h > 0) std::snprintf(buf, sizeof buf, "%lld h %02lld min", h, min);
    else if (min > 0) std::snprintf(buf, sizeof buf, "%lld min %02lld s", min, s);
    else std::snprintf(buf, sizeof buf, "%lld s", s);
    return buf;
}

StatisticsScreen::StatisticsScreen(Shell* main, Screen& back_to)
    : SettingsView(main, "Statistics", back_to) {
    // Both figure columns use boxes 190 wide, so right-aligned text ends at 370 + 190 = 560 and
    // 580 + 190 = 770 from the pane's left edge.
    const auto text = [&](int x, int y, int size, Align align) {
        return std::make_unique<TextBox>(
            shell, "", TextStyle{.x = app_pane.x + x, .y = y, .w = kFigureW, .font_size = size, .align = align});
    };
    round_heading = text(kRoundX, kHeadingY, kHeadingSize, Align::Right);
    round_heading->prep_msg("This round");
    all_time_heading = text(kAllTimeX, kHeadingY, kHeadingSize, Align::Right);
    all_time_heading->prep_msg("All time");
    for (size_t k = 0; k < lines().size(); ++k) {
        const int y = kFirstRowY + static_cast<int>(k) * kRowStep;
        Row row{std::make_unique<TextBox>(
                    shell, lines()[k].name, TextStyle{.x = app_pane.x + kNameX, .y = y, .font_size = kRowSize}),
                text(kRoundX, y, kRowSize, Align::Right), text(kAllTimeX, y, kRowSize, Align::Right)};
        rows.push_back(std::move(row));
    }
    since = std::make_unique<TextBox>(shell, "", TextStyle{.x = app_pane.x + kNameX, .y = kSinceY, .font_size = kRowSize});
    // Has to come last: step() writes into every row and into `since`, which must exist by then.
    // It also means the boxes hold figures before the first frame.
    step();
}

void StatisticsScreen::step() {
    // Read again at each step, so the figures and their notation follow changes made while the
    // screen stands.
    const Records& r = progress->records;
    const Notation n = shell->prefs.numbers;
    const std::vector<Line>& all = lines();
    for (size_t k = 0; k < all.size(); ++k) {
        rows[k].round->prep_msg(all[k].figure(r.round, n));
        rows[k].all_time->prep_msg(all[k].figure(r.all_time, n));
    }
    // An empty first_game means no starting day is recorded, so the line does without one.
    since->prep_msg(r.first_game.empty() ? "Records kept from today on" : "Records kept since " + r.first_game);
}

bool StatisticsScreen::draw() const {
    paper->draw_image();
    round_heading->draw_box();
    all_time_heading->draw_box();
    for (const Row& row : rows) {
        row.name->draw_box();
        row.round->draw_box();
        row.all_time->draw_box();
    }
    since->draw_box();
    title->draw_box();
    back_button->draw_image();
    return true;
}

}  // namespace qc
