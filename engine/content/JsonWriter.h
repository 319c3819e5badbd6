// JsonWriter: the Archive that writes fields to a JSON object (saving content files).
//
//   JsonWriter out;
//   material.Visit(out);
//   WriteJsonFile(file, out.result());
//
// Floats are written with the fewest digits that read back to the same float; rotations as
// Euler degrees rounded to 1e-4; colours as [r, g, b, a]. Refs are written through a RefNamer
// (object paths inside the file); a ref it cannot name is written as null with a warning.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Archive.h"

namespace engine {

class Object;

class RefNamer {
public:
    virtual ~RefNamer() = default;
    // The path of `object` inside the file being written, or empty when it is outside it.
    virtual std::string Name(const Object* object) = 0;
};

class JsonWriter final : public Archive {
public:
    explicit JsonWriter(RefNamer* refs = nullptr, std::string where = {}, std::string label = {});

    bool reading() const override { return false; }
    std::string Where(std::string_view field) const override;

    using Archive::Field;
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

    // The object written so far.
    const nlohmann::json& result() const { return root_; }
    nlohmann::json Take() { return std::move(root_); }

private:
    void Put(const char* name, nlohmann::json value);

    nlohmann::json root_ = nlohmann::json::object();
    std::vector<nlohmann::json*> stack_;
    std::vector<std::string> labels_;
    RefNamer* refs_;
    std::string where_;
};

// JSON helpers shared by the reader and the writer.
nlohmann::json JsonFloat(float v);
nlohmann::json JsonVec(const float* v, int n);
std::string IndexLabel(size_t index);

}  // namespace engine
