/*
 * Rewrites the rule files from the built-in default text with addresses substituted, creating
 * their folder first. Each file is written in binary mode and truncated, so the GBK bytes land
 * unchanged and no old content remains.
 */
#include "support/demo_rules.h"

#include "rules/site_rules.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace lanxi::test {

using namespace literals;

void PointRulesAtPort(int port) {
    for (int site : {kSiteRdzw, kSiteKanshuzhan}) {
        std::string text =
            gbk::replaceAll(DefaultRuleText(site), ":8733", ":" + std::to_string(port));
        std::filesystem::path path = RulePath(site);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
}

bool PointRuleAtUtf8Twin(int site, int port, const char* charset) {
    // For example, site kSiteRdzw on port 5000 turns "//rdzw.localhost:8733" into
    // "//utf8.rdzw.localhost:5000".
    const std::string host = site == kSiteKanshuzhan ? "kanshuzhan" : "rdzw";
    std::string text = gbk::replaceAll(DefaultRuleText(site), "//" + host + ".localhost:8733",
                                       "//utf8." + host + ".localhost:" + std::to_string(port));
    std::filesystem::path path = RulePath(site);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    // The result comes only from WriteRule, which stores the charset, converted to GBK, under the
    // page-encoding key.
    return WriteRule("普通信息"_gbk, "网页编码"_gbk, Utf8ToGbk(charset), site);
}

} // namespace lanxi::test
