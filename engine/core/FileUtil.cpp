/*
 * Reads whole files in binary mode, so bytes arrive without newline translation, and saves by
 * filling a sibling path ending in ".tmp" that is then renamed over the target. The text save only
 * supplies the writing step; the general one handles the temporary file's removal and the error
 * text.
 */
#include "engine/core/FileUtil.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace engine {

bool ReadFileBytes(const std::string& file, std::vector<uint8_t>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool ReadFileText(const std::string& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool ReplaceFile(const std::string& file, const std::function<bool(const std::string& tmp)>& write,
                 std::string& error) {
    const std::string tmp = file + ".tmp";
    if (!write(tmp)) {
        error = file + ": cannot be written";
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        error = file + ": cannot be replaced";
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool ReplaceFileText(const std::string& file, const std::string& text, std::string& error) {
    return ReplaceFile(
        file,
        [&](const std::string& tmp) {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out << text;
            // Closing flushes the buffered text, so a late write error, such as a full disk, shows
            // in the stream state returned below and stops the rename.
            out.close();
            return static_cast<bool>(out);
        },
        error);
}

}  // namespace engine
