/*
 * Runs the booster's screen: purchases, the figures beside their buttons, and one line that either
 * offers or shows the day's keywords. Progress is the state they share. A click reaches an action
 * built in hit_areas(), which calls buy_from_booster() on Progress; step() then turns Progress
 * into texts, and draw() paints what step() left. The keywords are picked again from step(), and
 * each pick takes back a reveal already bought.
 */
#include "screens/apps/like_sub_hack_app.h"

#include <cmath>

#include "form/text.h"
#include "model/keywords.h"
#include "model/purchases.h"
#include "model/rules.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "view/canvas.h"
#include "view/focus_ring.h"

namespace qc {

namespace {
constexpr double kPickSpan = 10800;  // three hours
// The booster's layout, from the pane's left edge: the three buttons one
// under the other, each with its lines right of it, and the keywords' line
// under them.
constexpr int kButtonX = 50, kButtonW = 250, kButtonH = 80;
// A button is 80 high and the next starts 100 lower, which leaves 20 between them; the last ends
// at 360, 30 above the keywords' line.
constexpr int kSubscriberY = 80, kLikeY = 180, kPerClickY = 280;
// The buttons end at 50 + 250 = 300, so the lines start 10 right of them. A second line stands 40
// below the first: the like button's are at 180 and 220.
constexpr int kLinesX = 310, kSecondLine = 40, kLineFont = 30;
constexpr int kKeywordsX = 50, kKeywordsY = 390, kKeywordsFont = 20;
std::string offer(const Shell& shell) {
    return "Show todays's popular searches for " + shell.number(kKeywordsPrice) + " quibbets";
}
}  // namespace

// `today` is kept as a reference, so it must outlive the app, and a pick made here changes the
// caller's object.
LikeSubHackApp::LikeSubHackApp(Shell* main, DailyKeywords& today)
    : App(main, kBoosterName, kBoosterPrice, kBoosterLevel), keywords(today) {
    possible_keywords = {"poop",  "lol",    "pee",   "bear",  "abibos",     "dozize", "blimz",  "grnk",
                         "quibbet", "toilet", "poopy", "buttcheeck", "dum", "coolio", "lolol", "vorb"};
    // The three hours count from the start of the app, not from a pick made in an earlier run.
    last_keyword_pick = clock().now();

    const int x0 = app_pane.x;
    sub_button = std::make_unique<ImageBox>(shell, picture_path("sub_button"),
                                            SDL_Rect{x0 + kButtonX, kSubscriberY, kButtonW, kButtonH});
    like_button = std::make_unique<ImageBox>(shell, picture_path("like_button"),
                                             SDL_Rect{x0 + kButtonX, kLikeY, kButtonW, kButtonH});
    ppc_button = std::make_unique<ImageBox>(shell, picture_path("ppc_button"),
                                            SDL_Rect{x0 + kButtonX, kPerClickY, kButtonW, kButtonH});
    auto label = [&](const std::string& text, int x, int y, int size) {
        return std::make_unique<TextBox>(shell, text, TextStyle{.x = x, .y = y, .font_size = size});
    };
    const Progress& s = *progress;
    const int lines = x0 + kLinesX;
    sub_btn_cost = label("cost: " + shell->number(s.sub_cost), lines, kSubscriberY, kLineFont);
    like_btn_cost = label("cost: " + shell->number(s.like_cost), lines, kLikeY, kLineFont);
    like_btn_value = label("quibbets per like: " + shell->number(s.like_give), lines, kLikeY + kSecondLine, kLineFont);
    ppc_btn_cost = label("cost: " + shell->number(s.ppc_cost), lines, kPerClickY, kLineFont);
    ppc_counter =
        label("total ppc: " + shell->number(s.quibbets_per_click), lines, kPerClickY + kSecondLine, kLineFont);
    for (TextBox* counter : {sub_btn_cost.get(), like_btn_cost.get(), like_btn_value.get(), ppc_btn_cost.get(),
                             ppc_counter.get()})
        counter->set_tabular(true);
    // Both lines take the same place, since draw() paints just one of them.
    keyword_show = label(offer(*shell), x0 + kKeywordsX, kKeywordsY, kKeywordsFont);
    keyword_box = label("The most popular searches today are: ", x0 + kKeywordsX, kKeywordsY, kKeywordsFont);
    // Each line may run from its own left edge to the pane's right edge. The lines beside the
    // buttons start 260 further right than the keywords' line, so they have 260 less.
    for (TextBox* line : {sub_btn_cost.get(), like_btn_cost.get(), like_btn_value.get(), ppc_btn_cost.get(),
                          ppc_counter.get(), keyword_show.get(), keyword_box.get()})
        line->room = right_of(app_pane) - line->rect.x;
}

// Clearing the flag with the pick makes the new words cost a purchase again; left set, it would
// reveal them for free.
void LikeSubHackApp::pick_keywords() {
    keywords.pick(possible_keywords);
    progress->daily_keywords = false;
}

void LikeSubHackApp::handle(const Event& event) {
    if (event.kind == EventKind::KeyDown && event.key == SDLK_ESCAPE) close();
    click(event);
}

HitAreas LikeSubHackApp::hit_areas() {
    Progress& s = *progress;
    // Each purchase has its sound; one the player cannot pay for sounds refused.
    const auto buy = [&s](BoosterGood good, Sound sound) {
        // The action runs after buy() has returned, so the good and the sound are copied into it,
        // while Progress is held by reference and must outlive the areas.
        return [&s, good, sound] {
            const bool bought = buy_from_booster(s, good);
            // A refused purchase leaves the records as they were.
            if (bought) s.records.bought_from_booster();
            play_sound(bought ? sound : Sound::Refused);
        };
    };
    // The offer is tested on Progress itself, not on keywords_shown: once the keywords are bought,
    // areas built afterwards lack it, even before the next step changes the line.
    HitAreas areas = App::hit_areas();
    // The offer takes a click only while it is shown; the keywords it reveals do not.
    if (!s.daily_keywords)
        areas.push_back({"keywords", keyword_show->msg_image_rect, buy(BoosterGood::Keywords, Sound::BuyKeywords)});
    areas.push_back({"subscriber", sub_button->rect, buy(BoosterGood::Subscriber, Sound::BuySubscriber)});
    areas.push_back({"per click", ppc_button->rect, buy(BoosterGood::PerClick, Sound::BuyPerClick)});
    areas.push_back({"like", like_button->rect, buy(BoosterGood::Like, Sound::BuyLike)});
    // The buttons' figures stand close beside them: the ring leaves them whole.
    std::vector<SDL_Rect> figures;
    for (const TextBox* figure : {sub_btn_cost.get(), like_btn_cost.get(), like_btn_value.get(), ppc_btn_cost.get(),
                                  ppc_counter.get()})
        figures.push_back(figure->msg_image_rect);
    // This covers the areas that App::hit_areas() gave as well, so it has to come after the last
    // push_back.
    for (HitArea& area : areas) area.ring = ring_clear_of(area.rect, figures, {0, 0, kFrameWidth, kFrameHeight});
    return areas;
}

void LikeSubHackApp::step() {
    if (before_step) before_step();
    Progress& s = *progress;
    // This pick comes before the line is prepared, so the same frame already goes back to the
    // offer.
    if (clock().now() - last_keyword_pick >= kPickSpan) {
        pick_keywords();
        last_keyword_pick = clock().now();
    }
    prepare_keyword_line();
    prepare_counters();
    // A new day's pick comes after the frame's line is set: the frame that
    // notices the day still shows the keywords from before it.
    const int today = clock().day_of_month();
    // Any difference counts as a new day, a clock set back included. The three-hour count is left
    // alone: with a start at 22:00 and the app stepped throughout, the words are picked at
    // midnight and again at 01:00.
    if (today != s.last_date) {
        s.last_date = today;
        pick_keywords();
    }
}

void LikeSubHackApp::prepare_keyword_line() {
    const Progress& s = *progress;
    // Kept for draw() and kept_state(), so both follow the line prepared here even if the flag
    // changes later in the step.
    keywords_shown = s.daily_keywords;
    if (keywords_shown) {
        // Reads the first two keywords, so the list must hold at least two whenever the flag is
        // set.
        keyword_box->prep_msg("The most popular searches today are: " + cut_text(keywords.list[0], kShownKeywordChars) +
                              ", " + cut_text(keywords.list[1], kShownKeywordChars));
    } else if (s.quibbets >= Num(kKeywordsPrice)) {
        keyword_show->text_color = kBlack;
        keyword_show->prep_msg(offer(*shell));
    } else {
        // The red line is the same box as the offer, so it still takes clicks; buy_from_booster()
        // decides what comes of them.
        keyword_show->text_color = kAlertRed;
        // The price less the rounded count: exact while the count is below
        // 2^53, and a real number at any size.
        const std::string missing =
            shell->number(static_cast<double>(kKeywordsPrice) - std::nearbyint(s.quibbets.value()));
        keyword_show->prep_msg("You need " + missing + " more quibbets to show todays's popular searches");
    }
}

// Runs at every step, so a purchase made since the last one shows its new price and value without
// the action touching a text box.
void LikeSubHackApp::prepare_counters() {
    const Progress& s = *progress;
    like_btn_cost->prep_msg("cost: " + shell->number(s.like_cost));
    sub_btn_cost->prep_msg("cost: " + shell->number(s.sub_cost));
    ppc_btn_cost->prep_msg("cost: " + shell->number(s.ppc_cost));
    like_btn_value->prep_msg("quibbets per like: " + shell->number(s.like_give));
    ppc_counter->prep_msg("total ppc: " + shell->number(s.quibbets_per_click));
}

// Lists all the keywords, also while they are only offered: with "bear" and "vorb" picked and not
// bought it gives "offered bear vorb".
std::string LikeSubHackApp::kept_state() const {
    std::string out = keywords_shown ? "shown" : "offered";
    for (const std::string& keyword : keywords.list) out += ' ' + keyword;
    return out;
}

bool LikeSubHackApp::draw() const {
    paper->draw_image();
    sub_button->draw_image();
    like_button->draw_image();
    sub_btn_cost->draw_box();
    ppc_btn_cost->draw_box();
    like_btn_value->draw_box();
    ppc_counter->draw_box();
    ppc_button->draw_image();
    like_btn_cost->draw_box();
    title->draw_box();
    back_button->draw_image();
    (keywords_shown ? keyword_box : keyword_show)->draw_box();
    return true;
}

}  // namespace qc
