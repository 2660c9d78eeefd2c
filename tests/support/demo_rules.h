#pragma once
// Points the default rule files at a demo site listening on any port, so code running under
// a TempHome talks to a DemoSite started on a free port instead of the default 8733.

namespace lanxi::test {

// Writes both rule files (RulePath(0), RulePath(1)) as the built-in defaults with every
// ":8733" replaced by ":" + port.
void PointRulesAtPort(int port);

// Points the site's rule file at its UTF-8 twin (utf8.rdzw.localhost, utf8.kanshuzhan.localhost)
// on `port` and sets [普通信息] 网页编码 to `charset` (UTF-8 text, such as "UTF-8" or "自动");
// the other site's file stays as it is. False when the file could not be written.
[[nodiscard]] bool PointRuleAtUtf8Twin(int site, int port, const char* charset);

} // namespace lanxi::test
