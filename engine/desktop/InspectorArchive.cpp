/*
 * Turns a component's Visit into ImGui widgets: each field call draws one widget on the caller's
 * variable and records an edit in changed_. Lists and records become tree nodes, and the Begin and
 * End calls must pair up because they push and pop ImGui's id and tree stacks. Nameless list
 * elements take their label from elementLabels_, whose last entry is the innermost element being
 * visited.
 */
#include "engine/desktop/InspectorArchive.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"

namespace engine {

// A nameless field inside the third element is labelled "[2]"; outside any list it gets "##value",
// which ImGui uses as an id but does not show. The result may point into label_, so it holds only
// until the next nameless call.
const char* InspectorArchive::Label(const char* name) {
    if (name && *name) return name;
    label_ = elementLabels_.empty() ? std::string("##value") : elementLabels_.back();
    return label_.c_str();
}

// In this and the other fields the widget stands on the right of |=, so it is drawn even after an
// earlier edit, and changed_ stays true once set.
void InspectorArchive::Field(const char* name, bool& v) { changed_ |= ImGui::Checkbox(Label(name), &v); }
void InspectorArchive::Field(const char* name, int32_t& v) { changed_ |= ImGui::DragInt(Label(name), &v); }
void InspectorArchive::Field(const char* name, float& v) { changed_ |= ImGui::DragFloat(Label(name), &v, 0.01f); }
void InspectorArchive::Field(const char* name, double& v) {
    changed_ |= ImGui::InputDouble(Label(name), &v, 0.0, 0.0, "%.6g");
}
void InspectorArchive::Field(const char* name, std::string& v) { changed_ |= ImGui::InputText(Label(name), &v); }
void InspectorArchive::Field(const char* name, glm::vec2& v) {
    changed_ |= ImGui::DragFloat2(Label(name), glm::value_ptr(v), 0.01f);
}
void InspectorArchive::Field(const char* name, glm::vec3& v) {
    changed_ |= ImGui::DragFloat3(Label(name), glm::value_ptr(v), 0.01f);
}
void InspectorArchive::Field(const char* name, glm::vec4& v) {
    changed_ |= ImGui::DragFloat4(Label(name), glm::value_ptr(v), 0.01f);
}
void InspectorArchive::Field(const char* name, glm::quat& v) {
    // Shown as Euler degrees, as in content files; only an edit writes back (the round trip
    // through angles would otherwise nudge the rotation every frame).
    glm::vec3 euler = ToEuler(v);
    if (ImGui::DragFloat3(Label(name), glm::value_ptr(euler), 0.5f)) {
        v = Euler(euler);
        changed_ = true;
    }
}
// ColorEdit4 needs four floats in a row, so the colour is edited in a local array and copied back
// only after an edit.
void InspectorArchive::Field(const char* name, Color& v) {
    float rgba[4] = {v.r, v.g, v.b, v.a};
    if (ImGui::ColorEdit4(Label(name), rgba)) {
        v = Color(rgba[0], rgba[1], rgba[2], rgba[3]);
        changed_ = true;
    }
}

void InspectorArchive::EnumField(const char* name, int& value, const std::string_view* names, int count) {
    const char* label = Label(name);
    // A value outside the names is shown as its number, for example "7" with three names, and is
    // kept until an entry is picked. The names are copied to strings because a string_view need
    // not end in a zero byte, which ImGui expects.
    std::string current = value >= 0 && value < count ? std::string(names[value]) : std::to_string(value);
    if (ImGui::BeginCombo(label, current.c_str())) {
        for (int i = 0; i < count; ++i) {
            std::string option(names[i]);
            if (ImGui::Selectable(option.c_str(), i == value)) {
                value = i;
                changed_ = true;
            }
        }
        ImGui::EndCombo();
    }
}

// Display only: the id is looked up on each draw. An object shows its name, a component its
// owner's name with the type in brackets, and an id that finds nothing shows "none".
void InspectorArchive::RefField(const char* name, RefSlot slot) {
    Object* target = ObjectTable::Get().Find(*slot.id);
    // Appends rather than operator+: GCC 12 warns falsely (-Wrestrict) on chains of string +.
    std::string shown = "none";
    if (target) {
        if (auto* o = dynamic_cast<GameObject*>(target)) {
            shown = o->name();
        } else if (auto* c = dynamic_cast<Component*>(target)) {
            shown = c->gameObject() ? c->gameObject()->name() : std::string();
            shown.append(" (").append(c->TypeName()).append(")");
        }
    }
    ImGui::LabelText(Label(name), "%s -> %s", slot.typeName, shown.c_str());
}

void InspectorArchive::AssetField(const char* name, AssetRefBase& ref, const char* assetType) {
    ImGui::LabelText(Label(name), "%s: %s", assetType, ref.empty() ? "none" : ref.path().c_str());
}

bool InspectorArchive::BeginList(const char* name, size_t& size) {
    std::string title = Label(name);
    title.append(" [").append(std::to_string(size)).append("]");
    // The node's id comes from the name, not from the title with its count. A list going from
    // "points [3]" to "points [4]" therefore stays open.
    return ImGui::TreeNode(name && *name ? name : label_.c_str(), "%s", title.c_str());
}

// The index goes on the id stack so that equal field names in different elements stay apart.
// EndElement undoes both pushes.
void InspectorArchive::BeginElement(size_t index) {
    ImGui::PushID(static_cast<int>(index));
    std::string label = "[";
    label.append(std::to_string(index)).append("]");
    elementLabels_.push_back(std::move(label));
}

void InspectorArchive::EndElement() {
    elementLabels_.pop_back();
    ImGui::PopID();
}

// Valid only after BeginList returned true, since ImGui pushes a tree level only for an open node.
// EndRecord has the same rule.
void InspectorArchive::EndList() { ImGui::TreePop(); }

bool InspectorArchive::BeginRecord(const char* name) {
    const char* label = Label(name);
    // Labels of list elements repeat across lists: the tree node's id comes from PushID above.
    return ImGui::TreeNode(label);
}

void InspectorArchive::EndRecord() { ImGui::TreePop(); }

}  // namespace engine
