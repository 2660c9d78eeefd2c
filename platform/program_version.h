#pragma once

namespace lanxi {

// Shown in the main window's caption and compared with the maker's update page.
inline constexpr const char* kProgramVersion = "2.41";

// The maker's pages and address, shown in the help text and the about box (the demo sites
// serve the home page).
inline constexpr const char* kMakerHomePage = "http://lanxi.localhost:8733/";
inline constexpr const char* kMakerEmail = "support@lanxi.localhost";

} // namespace lanxi
