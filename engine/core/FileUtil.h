// FileUtil: reading files whole and replacing them safely.
//
// ReplaceFile writes through a temporary file beside the target and renames it over the target
// only when the write succeeded, so a failed or interrupted save never leaves half a file where
// the saved file was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// False when the file cannot be opened.
bool ReadFileBytes(const std::string& file, std::vector<uint8_t>& out);
bool ReadFileText(const std::string& file, std::string& out);

// `write` fills the temporary path it is given and says whether it succeeded. On failure `error`
// reads "<file>: cannot be written" or "<file>: cannot be replaced" and the target is untouched.
bool ReplaceFile(const std::string& file, const std::function<bool(const std::string& tmp)>& write,
                 std::string& error);
bool ReplaceFileText(const std::string& file, const std::string& text, std::string& error);

}  // namespace engine
