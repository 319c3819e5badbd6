/*
 * Loads and saves an asset by passing a JsonReader or a JsonWriter to its Visit, so one field list
 * serves both directions; an unreadable file or a non-object root fails, while bad or unknown
 * fields are only logged.
 */
#include "engine/content/JsonAsset.h"

#include "engine/content/JsonReader.h"
#include "engine/content/JsonWriter.h"
#include "engine/core/Log.h"

namespace engine {

bool ReadJsonAsset(Asset& asset, const AssetLoadContext& ctx) {
    nlohmann::json j;
    if (!ReadJsonFile(ctx.file, j)) return false;
    if (!j.is_object()) {
        Log::Error(ctx.file, ": expected an object {...} of ", asset.AssetType(), " fields");
        return false;
    }
    JsonReader reader(j, ctx.file, nullptr, &ctx.content);
    asset.Visit(reader);
    reader.WarnUnvisited();
    return true;
}

bool SaveJsonAsset(Asset& asset, const std::string& file, std::string& error) {
    JsonWriter writer(nullptr, file);
    asset.Visit(writer);
    return WriteJsonFile(file, writer.result(), &error);
}

}  // namespace engine
