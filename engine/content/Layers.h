// Layers: the names of the 32 object layers, for content files ("layer": "BlockBottom") and
// layer masks in code.
//
//   int layer = Layers::NameToLayer("Player");        // -1 when no layer has that name
//   int mask = Layers::GetMask({"Player", "Enemy"});  // bits of the named layers
//
// Layers 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water" and 5 "UI" are named
// from the start; content/Settings/Layers.json ({"8": "BlockBottom", ...}) names the others.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerNames {
public:
    LayerNames();
    int NameToLayer(std::string_view name) const;
    const std::string& LayerToName(int layer) const;
    void SetName(int layer, std::string name);
    // Reads a {"index": "name"} file; problems are logged with the file and key.
    void LoadFile(const std::string& file);

private:
    std::array<std::string, 32> names_;
};

class Layers {
public:
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    static int GetMask(std::initializer_list<std::string_view> names);
    static void SetName(int layer, std::string name);
};

}  // namespace engine
