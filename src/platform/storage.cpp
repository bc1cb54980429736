#include "platform/storage.h"

namespace qc {

void keep_written(const std::string&) {}

}  // namespace qc
