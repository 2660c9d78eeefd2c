#pragma once
// What other windows may ask of the reader. The main window implements it; a window that
// opens chapters or directories is handed this interface, never the main window itself.
#include <string>

namespace lanxi {

class ReaderCommands {
public:
    virtual ~ReaderCommands() = default;
    // Reads a chapter address (absolute, or relative to the site) with the rules of `site`.
    virtual void ReadAddress(const std::string& address, int site) = 0;
    // Loads a book's directory with the rules of `site`; the address becomes the address
    // box's recorded address (its text stays).
    virtual void LoadDirectory(const std::string& address, int site) = 0;
    // Opens the book information window for a book page address, with `site` as the site
    // being read.
    virtual void ShowBookInformation(const std::string& bookPageAddress, int site) = 0;
    // Shows the main window (restored, in front).
    virtual void BringUp() = 0;
};

} // namespace lanxi
