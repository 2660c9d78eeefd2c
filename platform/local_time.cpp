/*
 * Reads the current calendar time and converts it to local broken-down time.
 */
#include "platform/local_time.h"

namespace lanxi {

std::tm LocalTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

} // namespace lanxi
