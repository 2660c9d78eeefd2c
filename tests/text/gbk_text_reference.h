#pragma once
// The plain, obviously correct versions of the searching primitives, as they were before the
// library's fast paths: a character walk over every byte and a folded copy of the text for
// searches that ignore case. Tests run them beside the fast versions, which must give the
// same bytes for every input; the benchmarks run them for comparison.
#include "text/gbk_text.h"

#include <string>
#include <string_view>
#include <vector>

namespace lanxi::reference {

gbk::Pos find(std::string_view t, std::string_view s, gbk::Pos from = 1, bool ignoreCase = false);
gbk::Pos findLast(std::string_view t, std::string_view s, bool ignoreCase = false);
std::string replaceAll(std::string_view t, std::string_view findText, std::string_view repl,
                       gbk::Pos from = 1, gbk::Pos count = -1, bool ignoreCase = false);
std::vector<std::string> split(std::string_view t, std::string_view sep);
std::string toFullWidth(std::string_view t);
std::string ReplaceEach(std::string_view text, std::string_view list, std::string_view replacement);
std::string ExtractBetween(std::string_view text, std::string_view start, std::string_view end);
std::string ApplyHtmlFilterList(std::string_view text, std::string_view list);
// Every match's groups as Regex::findAll gives them, found with a character walk over every
// byte; `pattern` must hold no comment groups and is compiled as the wrapper compiles it.
std::vector<std::vector<std::string>> regexFindAll(std::string_view pattern, std::string_view text);

} // namespace lanxi::reference
