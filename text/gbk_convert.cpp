/*
 * Converts text between GB18030 and UTF-8 or any charset iconv knows, and checks UTF-8
 * well-formedness. A Converter owns one iconv descriptor and converts a whole string, growing its
 * output as needed. At each bad sequence it writes a replacement and skips bytes chosen by a
 * caller-supplied function. The fixed UTF-8 converters are thread_local statics, and converters
 * for charsets named at run time come from a per-thread cache keyed by (to, from). The exact and
 * to-charset functions ask convert to flag any replacement and return nullopt when it happens.
 * IsValidUtf8 works byte by byte without iconv.
 */
#include "text/gbk_convert.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <map>
#include <memory>

namespace lanxi {
namespace {

// One descriptor per thread and direction: iconv_t is not safe to share between threads.
class Converter {
public:
    // iconv_open gives (iconv_t)-1 for an unknown pair, and valid() and convert test for exactly
    // that value.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; on an invalid or unconvertible sequence writes `replacement` and skips
    // `skip(in)` bytes.
    template <typename Skip>
    std::string convert(std::string_view in, std::string_view replacement, Skip skip,
                        bool* lossy = nullptr) const {
        std::string out;
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            return out;
        }
        // Resets the shift state, so nothing left from an earlier call on this thread's descriptor
        // affects this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // The first guess is twice the input plus 16, for example 36 bytes for 10. It doubles on
        // each E2BIG.
        out.resize(in.size() * 2 + 16);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        size_t written = 0;
        while (srcLeft > 0) {
            char* dst = out.data() + written;
            size_t dstLeft = out.size() - written;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            // iconv advances dst even when it fails, so the written count is taken from dstLeft
            // after every call.
            written = out.size() - dstLeft;
            if (r != static_cast<size_t>(-1)) {
                break;
            }
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL (truncated sequence at the end).
            if (lossy) {
                *lossy = true;
            }
            // Makes room first, so the replace below overwrites exactly replacement.size() bytes
            // and never changes out's size.
            if (out.size() - written < replacement.size()) {
                out.resize(out.size() * 2 + replacement.size());
            }
            out.replace(written, replacement.size(), replacement);
            written += replacement.size();
            // The skip is capped at what remains, so a skip function that claims more bytes cannot
            // move src past the end.
            size_t n = std::min(srcLeft, skip(std::string_view(src, srcLeft)));
            src += n;
            srcLeft -= n;
        }
        // Drops the unused tail of the buffer.
        out.resize(written);
        return out;
    }

private:
    iconv_t cd_;
};

size_t utf8SequenceLength(std::string_view s) {
    auto b = static_cast<unsigned char>(s[0]);
    // The length comes from the lead byte, for example 0xE4 gives 3. A stray continuation byte
    // (0x80 to 0xBF) gives 1.
    size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    // A broken sequence is skipped one byte at a time so the next character survives.
    for (size_t i = 1; i < n; ++i) {
        // For the bytes E4 B8 'A', the 'A' is no continuation, so only E4 is skipped. B8 then
        // fails on its own and the 'A' is kept.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return n;
}

// The U+FFFD replacement character in GB18030.
constexpr std::string_view kGb18030Replacement = "\x84\x31\xA4\x37";

// Descriptors for charsets named at run time, kept per thread.
const Converter* converterFor(const std::string& to, const std::string& from) {
    // A failed open is cached as well, so an unknown name is opened only once per thread and gives
    // nullptr each time.
    thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<Converter>> cache;
    auto& slot = cache[{to, from}];
    if (!slot) {
        slot = std::make_unique<Converter>(to.c_str(), from.c_str());
    }
    return slot->valid() ? slot.get() : nullptr;
}

size_t skipOne(std::string_view) {
    return 1;
}

} // namespace

std::optional<std::string> CharsetToGb18030(std::string_view bytes, std::string_view charset) {
    const Converter* c = converterFor("GB18030", std::string(charset));
    if (!c) {
        return std::nullopt;
    }
    // Undecodable bytes become U+FFFD one byte at a time, in its GB18030 form.
    return c->convert(bytes, kGb18030Replacement, skipOne);
}

std::optional<std::string> Gb18030ToCharset(std::string_view text, std::string_view charset) {
    const Converter* c = converterFor(std::string(charset), "GB18030");
    if (!c) {
        return std::nullopt;
    }
    bool lossy = false;
    // The "?" is only a placeholder: any replacement makes the whole result nullopt.
    std::string out = c->convert(text, "?", skipOne, &lossy);
    if (lossy) {
        return std::nullopt;
    }
    return out;
}

bool CharsetKnown(std::string_view charset) {
    // An empty name is refused before iconv sees it. Both directions must open for the charset to
    // count as known.
    return !charset.empty() && converterFor("GB18030", std::string(charset)) &&
           converterFor(std::string(charset), "GB18030");
}

bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            // A run of ASCII (Latin text, markup) goes eight bytes at a time; looked for only
            // after an ASCII byte, so Chinese text pays nothing for it.
            while (i + 8 <= n) {
                // memcpy reads eight bytes without any alignment requirement. The mask tests the
                // high bit of each byte.
                std::uint64_t word = 0;
                std::memcpy(&word, bytes.data() + i, 8);
                if (word & 0x8080808080808080ULL) {
                    break;
                }
                i += 8;
            }
            continue;
        }
        size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF; // the allowed range of the second byte
        // The second-byte limits reject overlong forms (E0 needs A0 to BF, F0 needs 90 to BF),
        // surrogates (ED stops at 9F) and code points above U+10FFFF (F4 stops at 8F). C0, C1 and
        // F5 onwards fall to the else branch.
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            lo = b == 0xE0 ? 0xA0 : 0x80;
            hi = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            lo = b == 0xF0 ? 0x90 : 0x80;
            hi = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // A sequence cut short by the end of the input is invalid.
        if (i + len > n) {
            return false;
        }
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < lo || second > hi) {
            return false;
        }
        for (size_t k = 2; k < len; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += len;
    }
    return true;
}

std::string Utf8ToGbk(std::string_view utf8) {
    // Skipping by utf8SequenceLength gives one "?" per broken byte, or per unconvertible
    // well-formed character.
    thread_local const Converter converter("GB18030", "UTF-8");
    return converter.convert(utf8, "?", utf8SequenceLength);
}

std::string GbkToUtf8(std::string_view gbk) {
    thread_local const Converter converter("UTF-8", "GB18030");
    return converter.convert(gbk, "\xEF\xBF\xBD", [](std::string_view) -> size_t { return 1; });
}

std::optional<std::string> GbkToUtf8Exact(std::string_view gbk) {
    thread_local const Converter converter("UTF-8", "GB18030");
    bool lossy = false;
    std::string utf8 = converter.convert(
        gbk, "\xEF\xBF\xBD", [](std::string_view) -> size_t { return 1; }, &lossy);
    if (lossy) {
        return std::nullopt;
    }
    return utf8;
}

} // namespace lanxi
