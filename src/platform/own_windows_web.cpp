#include "platform/own_windows.h"

namespace qc {

// A page has one canvas: SDL's browser driver gives a second window that same canvas.
bool own_windows_given() { return false; }

}  // namespace qc
