#pragma once
// The live line chart of one stock: a second window with a title, a y-axis
// label, axes with round tick values and one antialiased line. It runs on the
// game's one thread, a turn at a time, from the game's one loop.
#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "form/notation.h"
#include "model/stocks.h"
#include "platform/sdl_session.h"
#include "platform/system.h"

namespace qc {

// An axis span with round ticks: lo and hi are multiples of step, and step is
// 1, 2 or 5 times a power of ten (never below `min_step`).
struct AxisTicks {
    double lo = 0, hi = 1, step = 1;
    std::vector<double> ticks() const;
};
AxisTicks nice_axis(double data_min, double data_max, int target_ticks, double min_step = 1);

// Each pixel column's share of a polyline: the first and last point that falls
// into it and its lowest and highest point. Drawing these in order looks the
// same as drawing every point, at a cost bounded by the plot's width.
struct ColumnSpan {
    int x;
    int first, last, lo, hi;  // pixel rows; lo is the topmost, hi the lowest on screen
};
std::vector<ColumnSpan> decimate(const std::vector<long long>& xs, const std::vector<long long>& ys,
                                 const AxisTicks& ax, const AxisTicks& ay, const SDL_Rect& plot);

// Where a chart is shown: in a window of its own over the game's, or as a
// picture of width x height that the game's frame shows.
enum class ChartPlace { OwnWindow, Picture };

class StockChart {
public:
    enum class Outcome { Open, Closed, QuitGame };
    using FrameFn = std::function<void(int)>;

    // Opens the window over `game_window`, captioned and titled `title`, or
    // makes its picture. Throws GameError when the window, the picture or
    // the font cannot be had.
    StockChart(SDL_Window* game_window, const std::string& title, const std::string& y_label,
               ChartPlace place = ChartPlace::OwnWindow, int width = 800, int height = 500);
    ~StockChart();
    StockChart(const StockChart&) = delete;
    StockChart& operator=(const StockChart&) = delete;

    // Called with 0 when the window is first drawn, then 1, 2, ... every
    // `interval_ms`; the window redraws after each call.
    void on_frame(FrameFn fn, int interval_ms);
    // Called when the game window under the chart must be painted again (it
    // was uncovered); the game itself stays as it is.
    void on_game_exposed(std::function<void()> fn) { game_exposed_ = std::move(fn); }
    // A label under the x axis's numbers (none unless set).
    void set_x_label(const std::string& label);
    // How the axis's values and the paid price are written (plain unless set).
    void set_notation(Notation notation);
    // A dashed line across the plot at `price`, labelled "paid PRICE", kept in
    // the y range; nullopt removes it.
    void mark_paid(std::optional<long long> price);
    // Replaces the plotted line.
    void plot(const std::vector<long long>& xs, const std::vector<long long>& ys);
    // Draws the whole chart and shows it.
    void redraw();

    // One turn: the frame if one is due, then, in a window of its own, the
    // events that came, which are handled. Escape or a pad's B closes the
    // chart. Events meant for the game window are dropped, except its close
    // request. A picture's events are its screen's.
    Outcome turn();
    // How long to wait before the next turn: none after events came, else
    // a short slice, up to the next frame (a picture's: up to kPictureSliceMs).
    int wait_ms() const { return wait_ms_; }
    // A picture's longest wait: its screen answers a key as fast as the game's pass does.
    static constexpr int kPictureSliceMs = 100;

    Uint32 window_id() const { return id_; }
    SDL_Surface* surface() const { return surface_; }
    const SDL_Rect& plot_area() const { return plot_area_; }
    const AxisTicks& x_axis() const { return x_axis_; }
    const AxisTicks& y_axis() const { return y_axis_; }

private:
    void open_window(int width, int height);
    Outcome handle(const SDL_Event& e);
    // Lays the chart out for the window's size now, its texts rendered in
    // fonts of the matching size: sharp at any size.
    void lay_out();
    // A length of the chart's design (for 800 x 500) at the window's size.
    int px(int design) const;
    SDL_Surface* tick_label(long long v);
    void draw_text(SDL_Surface* text, int x, int y);
    // The parts of a redraw, in its order.
    void fit_axes();  // the axes to the line's range (and the price paid)
    void draw_grid();
    void draw_plot_frame();
    void draw_titles();
    void draw_paid_line(long long paid);
    void draw_line();
    // Where a value stands on the plot: its pixel row, or column.
    int row_of(double y) const;
    int column_of(double x) const;

    SDL_Window* game_window_;
    Uint32 game_id_;
    SDL_Window* window_ = nullptr;
    Uint32 id_ = 0;
    SDL_Surface* surface_ = nullptr;
    SurfacePtr picture_;  // as a picture: what surface_ is
    SDL_Renderer* renderer_ = nullptr;
    TTF_Font* tick_font_ = nullptr;
    int design_w_ = 800, design_h_ = 500;
    double scale_ = 1;
    std::string title_, y_label_, x_label_;
    SurfacePtr title_img_, y_label_img_, x_label_img_, paid_img_;
    std::optional<long long> paid_;
    Notation notation_ = Notation::Plain;
    std::map<long long, SurfacePtr> tick_labels_;
    SDL_Rect plot_area_{};
    AxisTicks x_axis_, y_axis_;
    std::vector<long long> xs_, ys_;

    FrameFn frame_fn_;
    std::function<void()> game_exposed_;
    double interval_s_ = 1.0;
    double next_frame_ = 0;
    int frame_no_ = 0;
    int wait_ms_ = 0;
};

// A stock's live chart over the game window: opens on the stock's history,
// then steps the stock once a second and redraws its line, a turn at a time,
// until the player closes it (Closed) or the game window (QuitGame).
// `paid`: what the player paid for this stock while holding it, marked on the
// chart. Throws GameError when it cannot open.
class StockGraph {
public:
    StockGraph(Stock& stock, SDL_Window* game_window, std::optional<long long> paid = std::nullopt,
               Notation notation = Notation::Plain, ChartPlace place = ChartPlace::OwnWindow);
    StockChart::Outcome turn() { return chart_.turn(); }
    // The chart as drawn, for its place on the game's frame (ChartPlace::Picture).
    SDL_Surface* picture() const { return chart_.surface(); }
    void on_game_exposed(std::function<void()> fn) { chart_.on_game_exposed(std::move(fn)); }
    int wait_ms() const { return chart_.wait_ms(); }

private:
    StockChart chart_;
};

}  // namespace qc
