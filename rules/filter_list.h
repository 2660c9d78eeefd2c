#pragma once
// The HTML replacement list of a site as one editable text: [普通信息] HTML of its rule file.
#include <string>
#include <string_view>

namespace lanxi {

// The site's list as stored (GBK), empty when the file has no such key.
std::string ReadFilterList(int site);

// Stores the list in the site's rule file, every other byte of the file kept. A line break
// typed into the list (CR LF, LF or a lone CR) is stored as "#换行", the list's own mark for
// one, so the value stays on its line and reads back as a line break where the list is
// applied.
[[nodiscard]] bool WriteFilterList(int site, std::string_view gbkText);

} // namespace lanxi
