#pragma once
#include <ctime>

namespace lanxi {

// The local time now, for time stamps the user reads.
std::tm LocalTimeNow();

} // namespace lanxi
