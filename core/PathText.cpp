/*
 * Converts path bytes to UTF-16 text and back without losing a byte, and asks the file system what
 * stands at a path. PathText and IsUtf8 step through the bytes with the same strict decoder, so
 * PathText escapes a byte exactly where IsUtf8 would answer false. PathBytes tells escapes from
 * characters because the decoder rejects surrogate code points. ListFolder passes names on as raw
 * bytes and classifies each through KindOfPath.
 */
#include "core/PathText.h"

#include <dirent.h>
#include <sys/stat.h>

namespace velmo {

namespace {

// ASCII bytes always decode, so escapes only cover 0xDC80 to 0xDCFF: byte 0xE9 becomes 0xDCE9.
constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at the start of `bytes` and its
// code point; 0 when it does not start with one.
std::size_t Utf8Sequence(std::string_view bytes, char32_t& point) {
    // The first byte is read unchecked, so `bytes` must not be empty. The cast matters where char
    // is signed: 0xE9 would compare as negative.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char first = byte(0);
    std::size_t length = 0;
    char32_t least = 0;
    if (first < 0x80) {
        point = first;
        return 1;
    }
    // 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 upwards would pass 0x10FFFF, so
    // neither counts as a first byte.
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        point = first & 0x1F;
        least = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        point = first & 0x0F;
        least = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        point = first & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        point = (point << 6) | (byte(i) & 0x3F);
    }
    // Overlong forms, surrogates and points past the last are not UTF-8.
    if (point < least || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF)
        return 0;
    return length;
}

// Does not check for surrogates; PathBytes filters them out before calling.
void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += char(point);
    } else if (point < 0x800) {
        out += char(0xC0 | (point >> 6));
        out += char(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += char(0xE0 | (point >> 12));
        out += char(0x80 | ((point >> 6) & 0x3F));
        out += char(0x80 | (point & 0x3F));
    } else {
        out += char(0xF0 | (point >> 18));
        out += char(0x80 | ((point >> 12) & 0x3F));
        out += char(0x80 | ((point >> 6) & 0x3F));
        out += char(0x80 | (point & 0x3F));
    }
}

} // namespace

std::u16string PathText(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t point = 0;
        const std::size_t length = Utf8Sequence(bytes, point);
        if (length == 0) {
            // Only one byte is consumed, so decoding resumes right after it: E2 41 gives 0xDCE2,
            // then "A".
            text += char16_t(kEscapeBase + static_cast<unsigned char>(bytes[0]));
            bytes.remove_prefix(1);
            continue;
        }
        if (point >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
            point -= 0x10000;
            text += char16_t(0xD800 + (point >> 10));
            text += char16_t(0xDC00 + (point & 0x3FF));
        } else {
            text += char16_t(point);
        }
        bytes.remove_prefix(length);
    }
    return text;
}

// Other text need not survive the reverse trip: 0xDCC3 0xDCA9 gives C3 A9, which reads back as the
// single unit 0x00E9.
std::string PathBytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // Pairs are tested before escapes, since a pair's low half may itself lie in 0xDC80 to
        // 0xDCFF.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendUtf8(bytes, 0x10000 + ((char32_t(unit) - 0xD800) << 10) +
                                  (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            bytes += char(unit - kEscapeBase);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Any other lone surrogate stands for nothing: U+FFFD, as UTF-8 has it.
            AppendUtf8(bytes, 0xFFFD);
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

bool IsUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        char32_t point = 0;
        const std::size_t length = Utf8Sequence(bytes, point);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

PathKind KindOfPath(const std::string& path) {
    struct stat info {};
    // Any failure of stat counts as Nothing, so a dangling link does too.
    if (::stat(path.c_str(), &info) != 0)
        return PathKind::Nothing;
    if (S_ISREG(info.st_mode))
        return PathKind::File;
    if (S_ISDIR(info.st_mode))
        return PathKind::Folder;
    return PathKind::Other;
}

std::vector<FolderEntry> ListFolder(const std::string& folder) {
    std::vector<FolderEntry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return entries;
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // An entry whose stat fails is still listed, with kind Nothing.
        entries.push_back({std::string(name), KindOfPath(prefix + std::string(name))});
    }
    ::closedir(dir);
    return entries;
}

} // namespace velmo
