#pragma once
// The larger rasters of the game's pictures (NAME@2x.png, NAME@4x.png beside
// NAME.png), which a frame shown past 1x draws from. The desktop has them all
// installed. The browser fetches each size's package the first time a frame
// is shown at a scale it serves; meanwhile the game draws from the rasters it
// has, as it does wherever a larger one is missing.
namespace qc {

// A frame is shown at `scale` times its size: the rasters it draws from are
// wanted (nothing waits for them).
void want_rasters_for(double scale);
// Grows each time rasters arrive: pictures made at a scale before then are
// made again, from the larger rasters there now.
unsigned raster_arrivals();

}  // namespace qc
