#pragma once

namespace lanxi {

// Shown in the main window's caption and compared with the maker's update page.
inline constexpr const char* kProgramVersion = "2.41";

} // namespace lanxi
