// InspectorArchive: shows a component's fields (its Visit) as ImGui widgets and writes edits
// straight back into the fields. Used by the Inspector for the selected object; call inside an
// ImGui window between NewFrame and Render.
//
//   InspectorArchive a;
//   component->Visit(a);   // one widget per field; lists and records as tree nodes
//   if (a.changed()) ...
#pragma once

#include <string>
#include <vector>

#include "engine/content/Archive.h"

namespace engine {

class InspectorArchive final : public Archive {
public:
    using Archive::Field;

    // Edits are loaded into the fields as a reader would.
    bool reading() const override { return true; }
    std::string Where(std::string_view field) const override { return std::string(field); }
    bool changed() const { return changed_; }

    void Field(const char* name, bool& v) override;
    void Field(const char* name, int32_t& v) override;
    void Field(const char* name, float& v) override;
    void Field(const char* name, double& v) override;
    void Field(const char* name, std::string& v) override;
    void Field(const char* name, glm::vec2& v) override;
    void Field(const char* name, glm::vec3& v) override;
    void Field(const char* name, glm::vec4& v) override;
    void Field(const char* name, glm::quat& v) override;
    void Field(const char* name, Color& v) override;
    void EnumField(const char* name, int& value, const std::string_view* names, int count) override;
    void RefField(const char* name, RefSlot slot) override;
    void AssetField(const char* name, AssetRefBase& ref, const char* assetType) override;
    bool BeginList(const char* name, size_t& size) override;
    void BeginElement(size_t index) override;
    void EndElement() override;
    void EndList() override;
    bool BeginRecord(const char* name) override;
    void EndRecord() override;

private:
    // The label of a field; list elements are visited with an empty name and get "[i]".
    const char* Label(const char* name);

    std::vector<std::string> elementLabels_;
    std::string label_;
    bool changed_ = false;
};

}  // namespace engine
