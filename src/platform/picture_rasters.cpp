#include "platform/picture_rasters.h"

namespace qc {

// Installed with the game: every size is here from the start, and none arrives later.
void want_rasters_for(double) {}

unsigned raster_arrivals() { return 0; }

}  // namespace qc
