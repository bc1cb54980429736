#pragma once
// The game's colours, as (r, g, b) in 0..255.
#include <array>

namespace qc {

using Color = std::array<int, 3>;

inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kWhite{255, 255, 255};
inline constexpr Color kPaneColor{255, 248, 247};    // the left pane's fill
inline constexpr Color kErrorRed{209, 32, 19};       // the main screen's message
inline constexpr Color kTitleRed{200, 6, 16};        // app titles, the channel's form and its red line
inline constexpr Color kAlertRed{255, 0, 0};         // a price out of reach, a fall, the active text field
inline constexpr Color kGainGreen{38, 171, 42};      // a stock's rise chance
inline constexpr Color kOffWhite{250, 250, 250};     // the round end's "Skip"

// The bars' colour beside a frame whose shape differs from the window's.
// The main screen's: its left pane's cream, a shade darker, so that the bars
// frame the picture without drawing the eye. A screen of another colour (a
// black one) gets bars of its own colour.
inline constexpr Color kBarColor{226, 214, 204};

}  // namespace qc
