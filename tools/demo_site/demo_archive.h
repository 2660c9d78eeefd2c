#pragma once
// The demo update: a signed archive the maker's demo page offers when it announces a version
// newer than the program's. Its "program" is a shell script standing in for the reader, so a
// test can see that the update put it in place and started it.
#include <string>
#include <string_view>

namespace lanxi::demo {

// The program file the archive replaces, and the file the stand-in writes beside itself
// when started, holding "<version>\n".
inline constexpr std::string_view kDemoProgramName = "lanxi-reader";
inline constexpr std::string_view kDemoStartedMarker = "demo_update_started.txt";

// The demo key pair (PEM). A demo key, known to everyone: never for a release.
std::string_view DemoUpdatePrivateKey();
std::string_view DemoUpdatePublicKey();

// The archive's bytes for the announced version (the same bytes every time), and the
// replacement program inside it.
std::string DemoUpdateArchive(std::string_view version);
std::string DemoUpdateProgram(std::string_view version);

// Whether `announcedVersion` is newer than the program's, read as the program reads it.
bool AnnouncesNewerVersion(std::string_view announcedVersion);

} // namespace lanxi::demo
