/*
 * Maps the Settings struct and the local-file position to fixed sections and keys of an ini file,
 * and converts colours between the stored 0x00BBGGRR integers and Rgb. Reading falls back to the
 * struct's defaults key by key; writing replaces all seven settings keys in one call.
 */
#include "app/settings.h"

#include "platform/ini_file.h"
#include "text/gbk_convert.h"
#include "text/gbk_text.h"

namespace lanxi {

using namespace literals;

namespace {
// Section, key and boolean names as GBK byte strings, the form in which they are looked up in and
// written to the file.
const std::string kUserSection = "用户记录"_gbk;
const std::string kSystemSection = "系统设置"_gbk;
const std::string kLocalSection = "本地txt"_gbk;
const std::string kLastRead = "最后阅读"_gbk;
const std::string kStyle = "窗体风格"_gbk;
const std::string kBackground = "内容背景"_gbk;
const std::string kTextColour = "文字颜色"_gbk;
const std::string kFontSize = "文字大小"_gbk;
const std::string kCollapsed = "收缩"_gbk;
const std::string kPrefetch = "预读下一章"_gbk;
const std::string kLocalPosition = "用户读取"_gbk;
const std::string kTrue = "真"_gbk;
const std::string kFalse = "假"_gbk;
} // namespace

Settings ReadSettings(const std::filesystem::path& path) {
    Settings s;
    auto read = [&](const std::string& section, const std::string& key, const char* def) {
        return IniRead(path, section, key, def);
    };
    s.lastAddress = read(kUserSection, kLastRead, "");
    s.windowStyle = gbk::integer(read(kSystemSection, kStyle, "3"));
    s.background = gbk::integer(read(kSystemSection, kBackground, "15527148"));
    s.textColour = gbk::integer(read(kSystemSection, kTextColour, "8388608"));
    s.fontSize = gbk::integer(read(kSystemSection, kFontSize, "13"));
    // Only the exact 真 collapses the directory; an empty or any other value leaves it open.
    s.directoryCollapsed = read(kSystemSection, kCollapsed, "") == kTrue;
    // On unless switched off: a damaged value should not cost the user the faster reading.
    s.prefetchNextChapter = read(kSystemSection, kPrefetch, "") != kFalse;
    return s;
}

bool WriteSettings(const std::filesystem::path& path, const Settings& s) {
    // Booleans are written as 真 or 假, the two values ReadSettings tests for.
    return IniWriteAll(path,
                       {
                           {kSystemSection, kBackground, std::to_string(s.background)},
                           {kSystemSection, kStyle, std::to_string(s.windowStyle)},
                           {kSystemSection, kTextColour, std::to_string(s.textColour)},
                           {kSystemSection, kFontSize, std::to_string(s.fontSize)},
                           {kUserSection, kLastRead, s.lastAddress},
                           {kSystemSection, kCollapsed, s.directoryCollapsed ? kTrue : kFalse},
                           {kSystemSection, kPrefetch, s.prefetchNextChapter ? kTrue : kFalse},
                       });
}

std::string ReadLocalPosition(const std::filesystem::path& path) {
    // An absent key gives an empty string.
    return IniRead(path, kLocalSection, kLocalPosition, "");
}

bool WriteLocalPosition(const std::filesystem::path& path, const std::string& value) {
    return IniWrite(path, kLocalSection, kLocalPosition, value);
}

Rgb RgbFromColourValue(long long value) {
    // Red is the low byte: 0x00332211 gives red 0x11, green 0x22, blue 0x33.
    return {static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
            static_cast<int>((value >> 16) & 0xFF)};
}

long long ColourValueFromRgb(const Rgb& rgb) {
    // Each channel is masked to its low byte first, so a red of 0x1FF is stored as 0xFF and cannot
    // spill into green.
    return (static_cast<long long>(rgb.blue & 0xFF) << 16) | ((rgb.green & 0xFF) << 8) |
           (rgb.red & 0xFF);
}

} // namespace lanxi
