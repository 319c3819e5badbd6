// StaticMethod: the game's stateless helpers for vectors, colours, random choice, object trees,
// layers and dates. Nothing here keeps state; call them from any pass on the main thread.
//
//   StaticMethod::CustomSetActive(panel, true);          // every show/hide of a panel goes here
//   int layer = StaticMethod::ToLayer(mask);             // highest layer of a mask, 31 if empty
//   auto picks = StaticMethod::GetRandomIntList({0, 1, 2, 3}, 2);
//
// Random draws use the current engine's generator, so a fixed seed gives the same choices.
//
// Sections: [vectors and colours] [random] [object trees] [layers] [dates] [misc]
#pragma once

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Archive.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/util/DateTime.h"
#include "game/util/LayerMask.h"

namespace engine {
class RenderTexture;
class Sprite;
}  // namespace engine

namespace StaticMethod {

// ---- [vectors and colours] -------------------------------------------------------------------
inline engine::vec3 ModifiedX(engine::vec3 v, float n) { return {n, v.y, v.z}; }
inline engine::vec3 ModifiedY(engine::vec3 v, float n) { return {v.x, n, v.z}; }
inline engine::vec3 ModifiedZ(engine::vec3 v, float n) { return {v.x, v.y, n}; }
inline engine::vec2 ModifiedX(engine::vec2 v, float n) { return {n, v.y}; }
inline engine::vec2 ModifiedY(engine::vec2 v, float n) { return {v.x, n}; }
inline engine::vec3 ModifiedZ(engine::vec2 v, float n) { return {v.x, v.y, n}; }
inline engine::Color ModifiedAlpha(engine::Color c, float a) { return {c.r, c.g, c.b, a}; }
// Component-wise mean. The list must not be empty (asserts).
engine::vec3 ToAvg(const std::vector<engine::vec3>& points);

// ---- [random] ----------------------------------------------------------------------------------
// True when a uniform draw in [0, 100] (both ends possible) is below `percent`.
bool RandomPossibility(float percent);
// A new list of the first min(countToSelect, n) elements of a shuffled copy of `list`.
std::vector<int> GetRandomIntList(const std::vector<int>& list, int countToSelect);
// A new list holding all elements of `list`, shuffled.
std::vector<int> MixUpIntList(const std::vector<int>& list);

// ---- [object trees] ----------------------------------------------------------------------------
// Shows or hides an object through the first of: its show/hide animation (ShowHideAnimation: a
// SimpleAnimParent, the whole panel animating, before a SimpleAnim), its Animator (bool
// "Param_On"); otherwise the object itself is switched on or off. In the first two cases the
// object stays active and its animation hides it. Null does nothing.
void CustomSetActive(engine::GameObject* object, bool b);
// Destroys every direct child's object, last child first, at the end of the frame.
void DestroyAllChildren(engine::Transform* transform);
// For the transform and all its descendants (depth first, children in order): a UI Image there
// takes pointer hits when b. A null transform does nothing.
void SetRayCastTargetRecursively(engine::Transform* transform, bool b);
// The same, each child removed at once.
void DestroyImmediateAllChildren(engine::Transform* transform);
void DestroyGameObjects(const std::vector<engine::Ref<engine::GameObject>>& objects);
void DestroyImmediateGameObjects(const std::vector<engine::Ref<engine::GameObject>>& objects);
// Sets the local scale so that the world scale becomes `globalScale`. The parent chain must not
// have a zero scale.
void SetGlobalScale(engine::Transform* transform, engine::vec3 globalScale);

// ---- [layers] ------------------------------------------------------------------------------------
// The layer of a one-layer mask, the highest layer of a mask of several, 31 for an empty mask
// (and for any mask with layer 31 set).
int ToLayer(LayerMask mask);
// The object and all its descendants move to the layer. A null object does nothing.
void SetLayerRecursively(engine::GameObject* object, int newLayer);
void SetLayerRecursively(engine::GameObject* object, LayerMask mask);

// ---- [dates] -------------------------------------------------------------------------------------
// Parses "<date> [<hh>:<mm>[:<ss>]]" with the date written in the current DateCulture, or an ISO
// "yyyy-MM-dd[Thh:mm[:ss]]". Empty when the text is not such a date or names no real day.
std::optional<DateTime> ToDate(std::string_view text);
// "yyyy/MM/dd" with literal slashes, whatever the culture.
std::string ToDateString(const DateTime& date);

// ---- [misc] --------------------------------------------------------------------------------------
// The pointer position in screen pixels (origin bottom-left), z = 0.
engine::vec3 MousePosition();

template <class E>
constexpr int EnumCount() {
    return static_cast<int>(std::size(engine::EnumNames<E>::names));
}

// True when some element is the very object `target` (identity, not equality of contents).
template <class T, class U>
bool IsContain(const std::vector<T*>& list, const U* target) {
    for (const T* e : list)
        if (e == target) return true;
    return false;
}
template <class T, class U>
bool IsContain(const std::vector<engine::Ref<T>>& list, const U* target) {
    if (!target) return false;
    for (const auto& e : list)
        if (e.Get() == target) return true;
    return false;
}

// True when |f1 - f2| is strictly below `min`.
inline bool IsSimilar(float f1, float f2, float min) { return (f1 > f2 ? f1 - f2 : f2 - f1) < min; }
// A new RGB picture (alpha opaque, no mipmaps) of the render texture's size and pixels, read from
// its origin; the render texture is left the active target. Null for no render texture.
std::unique_ptr<engine::Sprite> ToTexture2D(engine::RenderTexture* renderTexture);

}  // namespace StaticMethod
