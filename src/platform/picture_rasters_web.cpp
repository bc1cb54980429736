// The browser: the larger rasters come in a package a size, fetched by the
// page's script (web/pre.js, Module.qcWantRasters) and counted there as each
// one's files are in place (Module.qcRastersArrived).
#include <emscripten.h>

#include "platform/picture_rasters.h"

namespace qc {

EM_JS(void, qc_want_rasters, (double scale), {
    if (Module.qcWantRasters) Module.qcWantRasters(scale);
});

EM_JS(unsigned, qc_rasters_arrived, (), { return Module.qcRastersArrived || 0; });

void want_rasters_for(double scale) { qc_want_rasters(scale); }

unsigned raster_arrivals() { return qc_rasters_arrived(); }

}  // namespace qc
