#pragma once
// The sharp versions of pictures: a picture drawn on a frame shown at another
// scale is made again at the output's resolution by the maker its owner
// attached to it (a text in the font at the scaled size, a picture from a
// larger raster), found through the picture's userdata, and kept while it is
// shown and within a budget once it is not.
#include <SDL.h>

#include <functional>

#include "platform/sdl_session.h"

namespace qc {

// How a picture is made again at the output's resolution: given the scale and
// the output size its whole rectangle covers, its sharp version (null: none).
using SharpMaker = std::function<SurfacePtr(double scale, int w, int h)>;
// How a maker's version covers the output size it is asked for.
enum class SharpFit {
    Fills,   // exactly that size, edge to edge (a picture from a larger raster)
    Within,  // its own size, no larger than the picture scaled (a text in the font at the scaled size)
};
// Attaches the maker to a picture (a rendered text, a decoded file). Pictures
// without one are scaled up smoothly when drawn on a sharp picture.
void note_sharp_maker(SDL_Surface* picture, SharpMaker make, SharpFit fit = SharpFit::Fills);

// For the drawings on a sharp picture and the frame's showing.

// Whether `picture` has a maker: its sharp version is the same whenever drawn.
bool has_sharp_maker(const SDL_Surface* picture);
// How the version its maker makes covers its rectangle (Fills without a maker:
// the smooth scaling is made at the size asked).
SharpFit sharp_fit(const SDL_Surface* picture);
// The sharp version of `src` at `scale` for an output rectangle of w x h:
// its maker's, made again only for another size, or else `src` scaled
// smoothly into `fallback`. Null when neither could be made.
SDL_Surface* sharp_version(SDL_Surface* src, double scale, int w, int h, SurfacePtr& fallback);
// A frame was shown: a frame drawn anew ages the versions, and the versions
// not drawn lately go once they take more than the budget.
void age_sharp_versions(bool drawn_anew);
// Every version made is made again when next drawn, its maker kept: the
// files it was made from changed (larger rasters arrived).
void remake_sharp_versions();
// Every version and maker forgotten (SDL ends).
void forget_sharp_versions();

}  // namespace qc
