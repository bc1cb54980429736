#include "view/stock_chart.h"

#include "platform/gamepad.h"
#include "platform/window.h"
#include "view/box_gui.h"

#include <SDL2_gfxPrimitives.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace qc {

namespace {

constexpr SDL_Color kInk{40, 40, 40, 255};
constexpr Uint8 kLine[3]{31, 92, 196};
constexpr Uint8 kPaid[3]{214, 110, 0};  // the price paid, apart from the line
// How long the open chart sleeps between looks at its events: quick enough
// for a click, long enough to keep an idle chart near zero CPU.
constexpr int kPollSliceMs = 20;

Uint32 event_window(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT: return e.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return e.key.windowID;
        case SDL_TEXTEDITING: return e.edit.windowID;
        case SDL_TEXTINPUT: return e.text.windowID;
        case SDL_MOUSEMOTION: return e.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return e.button.windowID;
        case SDL_MOUSEWHEEL: return e.wheel.windowID;
        default: return 0;
    }
}

int drop_events_of_window(void* id, SDL_Event* e) { return event_window(*e) != *static_cast<Uint32*>(id); }

SurfacePtr render(TTF_Font* f, const std::string& text) { return render_text(f, text, kInk); }

// A quarter turn to the left, for the y-axis label.
SurfacePtr turn_left(SDL_Surface* src) {
    if (!src) return nullptr;
    SurfacePtr in(SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!in) return nullptr;
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, in->h, in->w, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    for (int y = 0; y < in->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(in->pixels) + y * in->pitch);
        for (int x = 0; x < in->w; ++x) {
            auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + (in->w - 1 - x) * out->pitch);
            dst[y] = row[x];
        }
    }
    SDL_SetSurfaceBlendMode(out.get(), SDL_BLENDMODE_BLEND);
    return out;
}

void fill(SDL_Surface* s, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Rect rc{x, y, w, h};
    SDL_FillRect(s, &rc, SDL_MapRGB(s->format, r, g, b));
}

Sint16 px16(int v) { return static_cast<Sint16>(std::clamp(v, -32768, 32767)); }

}  // namespace

// ---------------------------------------------------------------- axes

std::vector<double> AxisTicks::ticks() const {
    std::vector<double> out;
    const long long n = std::llround((hi - lo) / step);
    for (long long k = 0; k <= n; ++k) out.push_back(lo + static_cast<double>(k) * step);
    return out;
}

AxisTicks nice_axis(double data_min, double data_max, int target_ticks, double min_step) {
    if (data_max < data_min) std::swap(data_min, data_max);
    if (data_max == data_min) {  // a flat line still gets an axis around it
        data_min -= min_step;
        data_max += min_step;
    }
    const double raw = (data_max - data_min) / std::max(1, target_ticks);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    double step = (norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10) * magnitude;
    if (step < min_step) step = min_step;
    AxisTicks a;
    a.step = step;
    a.lo = std::floor(data_min / step) * step;
    a.hi = std::ceil(data_max / step) * step;
    if (a.hi <= a.lo) a.hi = a.lo + step;
    return a;
}

std::vector<ColumnSpan> decimate(const std::vector<long long>& xs, const std::vector<long long>& ys,
                                 const AxisTicks& ax, const AxisTicks& ay, const SDL_Rect& plot) {
    std::vector<ColumnSpan> out;
    const size_t n = std::min(xs.size(), ys.size());
    if (n == 0) return out;
    out.reserve(std::min<size_t>(n, static_cast<size_t>(plot.w) * 2));
    const double sx = (plot.w - 1) / (ax.hi - ax.lo);
    const double sy = (plot.h - 1) / (ay.hi - ay.lo);
    const int bottom = plot.y + plot.h - 1;
    for (size_t k = 0; k < n; ++k) {
        const int col = plot.x + static_cast<int>(std::lround((static_cast<double>(xs[k]) - ax.lo) * sx));
        const int row = bottom - static_cast<int>(std::lround((static_cast<double>(ys[k]) - ay.lo) * sy));
        if (!out.empty() && out.back().x == col) {
            ColumnSpan& c = out.back();
            c.last = row;
            c.lo = std::min(c.lo, row);
            c.hi = std::max(c.hi, row);
        } else {
            out.push_back({col, row, row, row, row});
        }
    }
    return out;
}

// ---------------------------------------------------------------- window

StockChart::StockChart(SDL_Window* game_window, const std::string& title, const std::string& y_label,
                       ChartPlace place, int width, int height)
    : game_window_(place == ChartPlace::OwnWindow ? game_window : nullptr),
      game_id_(game_window_ ? SDL_GetWindowID(game_window_) : 0) {
    try {
        design_w_ = width;
        design_h_ = height;
        title_ = title;
        y_label_ = y_label;
        if (place == ChartPlace::OwnWindow) open_window(width, height);
        else picture_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
        if (place == ChartPlace::Picture && !picture_)
            throw GameError(std::string("cannot make the chart's picture: ") + SDL_GetError());
        lay_out();
    } catch (...) {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (tick_font_) TTF_CloseFont(tick_font_);
        if (window_) SDL_DestroyWindow(window_);
        throw;
    }
    x_axis_ = nice_axis(0, 1, 7);
    y_axis_ = nice_axis(0, 1, 6);
}

void StockChart::open_window(int width, int height) {
    // At the game's scale: its text as large as the game's on the same screen.
    const SDL_Point size = over_game_size(game_window_, width, height);
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) throw GameError(std::string("cannot open the chart window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(window_, width / 2, height / 2);
    id_ = SDL_GetWindowID(window_);
    if (game_window_) SDL_SetWindowModalFor(window_, game_window_);  // a hint only; fine if refused
}

StockChart::~StockChart() {
    tick_labels_.clear();
    SDL_DestroyRenderer(renderer_);
    TTF_CloseFont(tick_font_);
    if (!window_) return;  // a picture: the events were its screen's
    SDL_DestroyWindow(window_);
    // Without a window manager the closed chart took the keyboard focus with
    // it, and nothing gives it back: the game window would get no more keys
    // until clicked. With one, raising it is the polite request.
    if (game_window_) {
        SDL_RaiseWindow(game_window_);
        SDL_SetWindowInputFocus(game_window_);
    }
    // Whatever the player did to the closed window (a second close click) must
    // not reach the game window's handler.
    SDL_PumpEvents();
    SDL_FilterEvents(drop_events_of_window, &id_);
    // The chart's last poll may have left SDL's end-of-poll marker queued: the
    // game's next poll would stop at it and see a click made now a frame late.
    SDL_FlushEvent(SDL_POLLSENTINEL);
}

int StockChart::px(int design) const { return static_cast<int>(std::lround(design * scale_)); }

void StockChart::lay_out() {
    surface_ = window_ ? SDL_GetWindowSurface(window_) : picture_.get();
    if (!surface_) throw GameError(std::string("cannot draw in the chart window: ") + SDL_GetError());
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) throw GameError(std::string("cannot draw the chart: ") + SDL_GetError());
    scale_ = std::min(double(surface_->w) / design_w_, double(surface_->h) / design_h_);
    if (tick_font_) TTF_CloseFont(tick_font_);
    tick_font_ = nullptr;
    tick_labels_.clear();
    tick_font_ = open_font(px(13));
    TTF_Font* title_font = open_font(px(22));
    title_img_ = render(title_font, title_);
    TTF_CloseFont(title_font);
    TTF_Font* label_font = open_font(px(15));
    SurfacePtr label = render(label_font, y_label_);
    y_label_img_ = turn_left(label.get());
    x_label_img_ = x_label_.empty() ? nullptr : render(label_font, x_label_);
    TTF_CloseFont(label_font);
    mark_paid(paid_);
    // Room on the left for the y label and the widest tick labels, below for the x tick labels.
    plot_area_ = {px(100), px(54), surface_->w - px(100) - px(30), surface_->h - px(54) - px(44)};
}

void StockChart::on_frame(FrameFn fn, int interval_ms) {
    frame_fn_ = std::move(fn);
    interval_s_ = interval_ms / 1000.0;
}

void StockChart::set_x_label(const std::string& label) {
    x_label_ = label;
    TTF_Font* font = open_font(px(15));
    x_label_img_ = render(font, label);
    TTF_CloseFont(font);
}

void StockChart::mark_paid(std::optional<long long> price) {
    paid_ = price;
    paid_img_.reset();
    if (!price) return;
    TTF_Font* font = open_font(px(13));
    TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    const SDL_Color ink{kPaid[0], kPaid[1], kPaid[2], 255};
    paid_img_.reset(TTF_RenderUTF8_Blended(font, ("paid " + number_text(*price, notation_)).c_str(), ink));
    TTF_CloseFont(font);
}

void StockChart::set_notation(Notation notation) {
    notation_ = notation;
    tick_labels_.clear();
    mark_paid(paid_);
}

void StockChart::plot(const std::vector<long long>& xs, const std::vector<long long>& ys) {
    xs_ = xs;
    ys_ = ys;
}

SDL_Surface* StockChart::tick_label(long long v) {
    auto it = tick_labels_.find(v);
    if (it == tick_labels_.end()) {
        if (tick_labels_.size() > 256) tick_labels_.clear();  // the axes moved far: start over
        it = tick_labels_.emplace(v, render(tick_font_, number_text(v, notation_))).first;
    }
    return it->second.get();
}

void StockChart::draw_text(SDL_Surface* text, int x, int y) {
    if (!text) return;
    SDL_Rect dst{x, y, text->w, text->h};
    SDL_BlitSurface(text, nullptr, surface_, &dst);
}

void StockChart::redraw() {
    fit_axes();
    SDL_Surface* s = surface_;
    // The software renderer leaves the line's clip on the surface itself: lift
    // it, or the labels outside the plot would keep the last frame's numbers.
    SDL_SetClipRect(s, nullptr);
    fill(s, 0, 0, s->w, s->h, 255, 255, 255);
    draw_grid();
    draw_plot_frame();
    draw_titles();
    if (paid_) draw_paid_line(*paid_);
    draw_line();
    SDL_RenderFlush(renderer_);
    if (window_) SDL_UpdateWindowSurface(window_);
}

void StockChart::fit_axes() {
    const size_t n = std::min(xs_.size(), ys_.size());
    if (n == 0) return;
    const auto [xmin, xmax] = std::minmax_element(xs_.begin(), xs_.begin() + static_cast<long>(n));
    const auto [ymin, ymax] = std::minmax_element(ys_.begin(), ys_.begin() + static_cast<long>(n));
    x_axis_ = nice_axis(static_cast<double>(*xmin), static_cast<double>(*xmax), 7);
    // The price paid stays in sight however far the stock has moved.
    const long long lo = paid_ ? std::min(*ymin, *paid_) : *ymin, hi = paid_ ? std::max(*ymax, *paid_) : *ymax;
    y_axis_ = nice_axis(static_cast<double>(lo), static_cast<double>(hi), 6);
}

int StockChart::row_of(double y) const {
    const SDL_Rect& p = plot_area_;
    const double sy = (p.h - 1) / (y_axis_.hi - y_axis_.lo);
    return p.y + p.h - 1 - static_cast<int>(std::lround((y - y_axis_.lo) * sy));
}

int StockChart::column_of(double x) const {
    const SDL_Rect& p = plot_area_;
    const double sx = (p.w - 1) / (x_axis_.hi - x_axis_.lo);
    return p.x + static_cast<int>(std::lround((x - x_axis_.lo) * sx));
}

void StockChart::draw_grid() {
    const SDL_Rect& p = plot_area_;
    SDL_Surface* s = surface_;
    // A light line across the plot and a dark tick outside it, with its number.
    for (double t : y_axis_.ticks()) {
        const int row = row_of(t);
        fill(s, p.x, row, p.w, 1, 232, 232, 232);
        fill(s, p.x - px(6), row, px(6), 1, 60, 60, 60);
        SDL_Surface* label = tick_label(std::llround(t));
        if (label) draw_text(label, p.x - px(9) - label->w, row - label->h / 2);
    }
    for (double t : x_axis_.ticks()) {
        const int col = column_of(t);
        fill(s, col, p.y, 1, p.h, 232, 232, 232);
        fill(s, col, p.y + p.h, 1, px(6), 60, 60, 60);
        SDL_Surface* label = tick_label(std::llround(t));
        if (label) draw_text(label, col - label->w / 2, p.y + p.h + px(9));
    }
}

void StockChart::draw_plot_frame() {
    // Axes in dark ink on the left and bottom, light on the others.
    const SDL_Rect& p = plot_area_;
    SDL_Surface* s = surface_;
    fill(s, p.x, p.y - 1, p.w, 1, 200, 200, 200);
    fill(s, p.x + p.w, p.y - 1, 1, p.h + 1, 200, 200, 200);
    fill(s, p.x - 1, p.y - 1, 1, p.h + 2, 60, 60, 60);
    fill(s, p.x - 1, p.y + p.h, p.w + 2, 1, 60, 60, 60);
}

void StockChart::draw_titles() {
    const SDL_Rect& p = plot_area_;
    if (title_img_) draw_text(title_img_.get(), p.x + (p.w - title_img_->w) / 2, (p.y - title_img_->h) / 2);
    if (y_label_img_) draw_text(y_label_img_.get(), px(14), p.y + (p.h - y_label_img_->h) / 2);
    if (x_label_img_)
        draw_text(x_label_img_.get(), p.x + (p.w - x_label_img_->w) / 2, surface_->h - x_label_img_->h - 1);
}

void StockChart::draw_paid_line(long long paid) {
    // Dashed across the plot, with its label at the right.
    const SDL_Rect& p = plot_area_;
    const int row = row_of(static_cast<double>(paid));
    for (int x = p.x; x < p.x + p.w; x += px(10))
        fill(surface_, x, row, std::min(px(6), p.x + p.w - x), px(2), kPaid[0], kPaid[1], kPaid[2]);
    if (!paid_img_) return;
    // Above the line, or below it at the plot's top.
    const int y = row - paid_img_->h - 1 >= p.y ? row - paid_img_->h - 1 : row + 3;
    draw_text(paid_img_.get(), p.x + p.w - paid_img_->w - px(4), y);
}

void StockChart::draw_line() {
    const auto spans = decimate(xs_, ys_, x_axis_, y_axis_, plot_area_);
    SDL_RenderSetClipRect(renderer_, &plot_area_);
    for (size_t k = 0; k < spans.size(); ++k) {
        const ColumnSpan& c = spans[k];
        if (k > 0) {
            const ColumnSpan& prev = spans[k - 1];
            aalineRGBA(renderer_, px16(prev.x), px16(prev.last), px16(c.x), px16(c.first), kLine[0], kLine[1],
                       kLine[2], 255);
        }
        // Many points in one pixel column: the line covers its whole range there.
        if (c.hi > c.lo) vlineRGBA(renderer_, px16(c.x), px16(c.lo), px16(c.hi), kLine[0], kLine[1], kLine[2], 255);
        else if (spans.size() == 1) pixelRGBA(renderer_, px16(c.x), px16(c.lo), kLine[0], kLine[1], kLine[2], 255);
    }
}

// ---------------------------------------------------------------- loop

StockChart::Outcome StockChart::handle(const SDL_Event& e) {
    if (e.type == SDL_QUIT) return Outcome::QuitGame;  // the whole program is asked to end
    // Back (a pad's B, or Escape) closes the chart as its window's close does,
    // from either window: the game waits under it.
    if (read_pad(e) == PadAction::Back) return Outcome::Closed;
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat) return Outcome::Closed;
    if (e.type != SDL_WINDOWEVENT) return Outcome::Open;
    const Uint32 id = e.window.windowID;
    if (id == id_) {
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) return Outcome::Closed;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) SDL_UpdateWindowSurface(window_);
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // Drawn again at the new size at once, not at the next step.
            try {
                lay_out();
                redraw();
            } catch (const GameError& err) {
                report_problem(err.what());
                return Outcome::Closed;
            }
        }
    } else if (id == game_id_ && e.window.event == SDL_WINDOWEVENT_CLOSE) {
        return Outcome::QuitGame;
    } else if (id == game_id_ && e.window.event == SDL_WINDOWEVENT_EXPOSED && game_exposed_) {
        // Moving the chart uncovers the game window: without this its old picture stays there.
        game_exposed_();
    }
    return Outcome::Open;
}

StockChart::Outcome StockChart::turn() {
    const double now = clock().now();
    if (frame_no_ == 0 || now >= next_frame_) {
        if (frame_no_ == 0) next_frame_ = now;
        const int frame = frame_no_++;
        if (frame_fn_) frame_fn_(frame);
        redraw();
        // Keep to the one-second grid; after a long stall go on from now, without a burst.
        next_frame_ += interval_s_;
        if (next_frame_ <= now) next_frame_ = now + interval_s_;
    }
    // The loop polls between short sleeps instead of SDL_WaitEventTimeout: on
    // X11, SDL 2.26 wakes that wait with an event sent to the newest window
    // over a second connection, and when that window is a chart being closed
    // the send fails; Xlib's default handler then ends the program (status 1).
    wait_ms_ = 0;
    if (!window_) {
        wait_ms_ = std::clamp(static_cast<int>(std::ceil((next_frame_ - clock().now()) * 1000.0)), 0, kPictureSliceMs);
        return Outcome::Open;
    }
    bool handled = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        handled = true;
        const Outcome o = handle(e);
        if (o != Outcome::Open) return o;
    }
    const double left_ms = std::ceil((next_frame_ - clock().now()) * 1000.0);
    if (!handled && left_ms > 0) wait_ms_ = static_cast<int>(std::min(left_ms, static_cast<double>(kPollSliceMs)));
    return Outcome::Open;
}

// ---------------------------------------------------------------- a stock's chart

StockGraph::StockGraph(Stock& stock, SDL_Window* game_window, std::optional<long long> paid, Notation notation,
                       ChartPlace place)
    : chart_(game_window, stock.name, "Value (quibbets)", place) {
    chart_.set_x_label("Step");
    chart_.set_notation(notation);
    chart_.mark_paid(paid);
    // Opens on the current line even while the stock is too young to step.
    chart_.plot(stock.value_history.steps, stock.value_history.values);
    chart_.on_frame(
        [&stock, chart = &chart_](int) {
            stock.simulate();
            chart->plot(stock.value_history.steps, stock.value_history.values);
        },
        1000);
}

}  // namespace qc
