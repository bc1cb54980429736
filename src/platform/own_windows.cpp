#include "platform/own_windows.h"

namespace qc {

bool own_windows_given() { return true; }

}  // namespace qc
