#include "engine/content/TextAsset.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/content/ContentTypes.h"
#include "engine/core/Log.h"

namespace engine {

bool TextAsset::Save(const std::string& file, std::string& error) {
    std::string tmp = file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text_;
        if (!out) {
            error = file + ": cannot be written";
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        error = file + ": cannot be replaced";
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

std::unique_ptr<Asset> LoadTextAsset(const AssetLoadContext& ctx) {
    std::ifstream in(ctx.file, std::ios::binary);
    if (!in) {
        Log::Error(ctx.file, ": cannot be opened");
        return nullptr;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return std::make_unique<TextAsset>(buffer.str());
}

}  // namespace engine
