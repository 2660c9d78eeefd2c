#pragma once
// Starting another program without waiting for it, as the updater starts the unpacker and the
// unpacker the new program.
#include <filesystem>
#include <string>
#include <vector>

namespace lanxi {

// Starts `program` with `arguments` (its argv[1] on; passed as they are, no shell splits
// them) in `directory`, in a session of its own, and returns without waiting. True when the
// program was started; false when it could not be (missing, not executable).
bool StartDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& directory);

} // namespace lanxi
