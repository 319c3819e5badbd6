// FieldAccessArchive: reads or writes one float of a component through its Visit, by a dotted
// path of field names: "alpha", "color.a", "offset.y", "plan.speed" (a field of a nested
// record). The last part may pick one element of a vector or colour field (x/y/z/w, r/g/b/a).
// Animation clips use it to drive fields that have no dedicated binding.
//
//   FieldAccessArchive alpha("color.a");     // parse the path once
//   float a;
//   if (alpha.Read(*image, a)) alpha.Write(*image, a * 0.5f);
//
// Writing presents itself as a reading archive (values flow into the object), so a Visit that
// repairs what it reads may run its checks; reading never changes the object.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Archive.h"
#include "engine/core/Component.h"

namespace engine {

class FieldAccessArchive final : public Archive {
public:
    explicit FieldAccessArchive(std::string_view path);

    // False when the component has no such float field.
    bool Read(Component& component, float& value);
    bool Write(Component& component, float value);

    bool reading() const override { return writing_; }
    std::string Where(std::string_view field) const override;

    void Field(const char* name, bool& v) override;
    void Field(const char* name, int32_t& v) override;
    void Field(const char* name, float& v) override;
    void Field(const char* name, double& v) override;
    void Field(const char*, std::string&) override {}
    void Field(const char* name, glm::vec2& v) override { Vector(name, &v.x, 2, "xy"); }
    void Field(const char* name, glm::vec3& v) override { Vector(name, &v.x, 3, "xyz"); }
    void Field(const char* name, glm::vec4& v) override { Vector(name, &v.x, 4, "xyzw"); }
    void Field(const char*, glm::quat&) override {}
    void Field(const char* name, Color& v) override { Vector(name, &v.r, 4, "rgba"); }
    void EnumField(const char*, int&, const std::string_view*, int) override {}
    void RefField(const char*, RefSlot) override {}
    void AssetField(const char*, AssetRefBase&, const char*) override {}
    bool BeginList(const char*, size_t&) override { return false; }
    void BeginElement(size_t) override {}
    void EndElement() override {}
    void EndList() override {}
    bool BeginRecord(const char* name) override;
    void EndRecord() override;

    using Archive::Field;

private:
    // Whether `name` is the next part of the path at the current depth.
    bool Matches(const char* name, size_t part) const;
    bool Run(Component& component);
    void Scalar(const char* name, float& v);
    void Take(float& v);
    void Vector(const char* name, float* elements, int count, const char* letters);

    std::vector<std::string> parts_;
    size_t depth_ = 0;        // path parts matched by open records
    size_t openRecords_ = 0;  // every open record, matched or not
    bool writing_ = false;
    bool found_ = false;
    float value_ = 0;
};

}  // namespace engine
