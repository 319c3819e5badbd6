/*
 * Reads a file's whole text into an asset, giving null and a logged error when that fails, and
 * writes the text back through ReplaceFileText.
 */
#include "engine/content/TextAsset.h"

#include "engine/content/ContentTypes.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"

namespace engine {

bool TextAsset::Save(const std::string& file, std::string& error) { return ReplaceFileText(file, text_, error); }

std::unique_ptr<Asset> LoadTextAsset(const AssetLoadContext& ctx) {
    std::string text;
    if (!ReadFileText(ctx.file, text)) {
        Log::Error(ctx.file, ": cannot be opened");
        return nullptr;
    }
    return std::make_unique<TextAsset>(std::move(text));
}

}  // namespace engine
