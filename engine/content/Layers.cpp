/*
 * Keeps a table of 32 layer names and converts between names, indices and bit masks. The table
 * starts with a few built-in names, and LoadFile and SetName change single entries on top of them.
 * The static Layers functions work on the table reached through Resources::Content().
 */
#include "engine/content/Layers.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/content/ContentSystem.h"
#include "engine/content/JsonReader.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"

namespace engine {

LayerNames::LayerNames() {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
}

int LayerNames::NameToLayer(std::string_view name) const {
    // Unnamed slots hold empty strings, so without this check an empty name would match the first
    // of them, slot 3 at the start. With duplicate names the lowest index wins.
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (names_[size_t(i)] == name) return i;
    return -1;
}

const std::string& LayerNames::LayerToName(int layer) const {
    static const std::string none;
    return layer >= 0 && layer < 32 ? names_[size_t(layer)] : none;
}

void LayerNames::SetName(int layer, std::string name) {
    if (layer < 0 || layer > 31) {
        Log::Warning("layers: ", layer, " is outside 0..31; name \"", name, "\" not set");
        return;
    }
    names_[size_t(layer)] = std::move(name);
}

void LayerNames::LoadFile(const std::string& file) {
    nlohmann::json j;
    if (!ReadJsonFile(file, j)) return;
    if (!j.is_object()) {
        Log::Error(file, ": expected {\"8\": \"LayerName\", ...}");
        return;
    }
    for (auto& [key, value] : j.items()) {
        int layer = -1;
        auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), layer);
        // The whole key must be a number: "8x" parses as 8 but stops before the end, so it is
        // refused. A bad entry is logged and skipped while the others still apply.
        if (ec != std::errc() || end != key.data() + key.size() || layer < 0 || layer > 31) {
            Log::Error(file, ": ", key, ": a layer number 0..31 was expected");
            continue;
        }
        if (!value.is_string()) {
            Log::Error(file, ": ", key, ": expected the layer's name, found ", DescribeJson(value));
            continue;
        }
        names_[size_t(layer)] = value.get<std::string>();
    }
}

int Layers::NameToLayer(std::string_view name) { return Resources::Content().layers().NameToLayer(name); }
std::string Layers::LayerToName(int layer) { return Resources::Content().layers().LayerToName(layer); }
void Layers::SetName(int layer, std::string name) { Resources::Content().layers().SetName(layer, std::move(name)); }

int Layers::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto n : names) {
        int layer = NameToLayer(n);
        // With the starting names, {"Default", "Water"} gives 1 | 16 = 17.
        if (layer >= 0)
            mask |= 1 << layer;
        else
            Log::Warning("layers: no layer is named \"", n, "\"; left out of the mask");
    }
    return mask;
}

}  // namespace engine
