/*
 * Holds stateless helpers that other game code calls: vectors, random picks, object trees, layers,
 * dates and small conversions. The tree helpers accept null and do nothing. Both destroy-children
 * calls first collect Refs and then share the list versions. Date text goes through a small cursor
 * parser, first in the current culture's order and then in ISO order, and every result must pass
 * DateTime::IsValid.
 */
#include "game/util/StaticMethod.h"

#include <cassert>
#include <charconv>
#include <cstdio>
#include <utility>

#include "engine/animation/Animator.h"
#include "engine/content/Sprite.h"
#include "engine/graphics/RenderTexture.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "game/util/DateCulture.h"
#include "game/util/ShowHideAnimation.h"

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::vec3;

namespace StaticMethod {

// ---- [vectors and colours] -------------------------------------------------------------------

vec3 ToAvg(const std::vector<vec3>& points) {
    // The caller must pass at least one point, since the sum is divided by the count.
    assert(!points.empty() && "ToAvg of an empty list has no average");
    vec3 sum{0.f};
    for (const vec3& p : points) sum += p;
    return sum / static_cast<float>(points.size());
}

// ---- [random] ----------------------------------------------------------------------------------

bool RandomPossibility(float percent) { return engine::Random::Range(0.f, 100.f) < percent; }

namespace {
// Fisher-Yates with an exclusive upper bound: element i may stay where it is.
void Shuffle(std::vector<int>& values) {
    const int n = static_cast<int>(values.size());
    for (int i = 0; i < n; ++i) {
        // Each step draws from the places not yet fixed. With three elements, j comes from 0..2,
        // then 1..2, then only 2.
        int j = engine::Random::Range(i, n);
        std::swap(values[static_cast<size_t>(i)], values[static_cast<size_t>(j)]);
    }
}
}  // namespace

std::vector<int> GetRandomIntList(const std::vector<int>& list, int countToSelect) {
    std::vector<int> shuffled = list;
    Shuffle(shuffled);
    // Zero or less is handled before the cast, because a negative int would become a huge size_t.
    // From five values, a count of 3 keeps three, 8 keeps all five and -1 keeps none. A position
    // is picked at most once, but equal values in the list can both appear.
    size_t keep = countToSelect <= 0 ? 0 : std::min(static_cast<size_t>(countToSelect), shuffled.size());
    shuffled.resize(keep);
    return shuffled;
}

std::vector<int> MixUpIntList(const std::vector<int>& list) {
    std::vector<int> shuffled = list;
    Shuffle(shuffled);
    return shuffled;
}

// ---- [object trees] ----------------------------------------------------------------------------

void CustomSetActive(GameObject* object, bool b) {
    if (!object) return;
    std::vector<ShowHideAnimation*> animations;
    object->GetComponents<ShowHideAnimation>(animations);
    ShowHideAnimation* chosen = nullptr;
    // The strict comparison keeps the first component among equal ranks.
    for (ShowHideAnimation* a : animations)
        if (!chosen || a->ShowHideRank() < chosen->ShowHideRank()) chosen = a;
    if (chosen) {
        chosen->PlayShowHide(b);
    } else if (auto* animator = object->GetComponent<engine::Animator>()) {
        // The object's active flag is left alone here; the animator's controller has to react to
        // the parameter.
        animator->SetBool("Param_On", b);
    } else {
        object->SetActive(b);
    }
}

namespace {
// Refs, because destroying one child may destroy another (a child's OnDestroy is free to act).
std::vector<Ref<GameObject>> ChildObjects(Transform* transform) {
    // A separate list is needed because destroying children can change the transform's own child
    // list during the walk.
    std::vector<Ref<GameObject>> out;
    if (!transform) return out;
    out.reserve(transform->children().size());
    for (Transform* child : transform->children()) out.emplace_back(child->gameObject());
    return out;
}
}  // namespace

void SetRayCastTargetRecursively(Transform* transform, bool b) {
    if (!transform) return;
    // An object without an Image is passed over, but its children are still visited.
    if (auto* image = transform->gameObject()->GetComponent<engine::Image>()) image->raycastTarget = b;
    for (Transform* child : transform->children()) SetRayCastTargetRecursively(child, b);
}

void DestroyAllChildren(Transform* transform) { DestroyGameObjects(ChildObjects(transform)); }

void DestroyImmediateAllChildren(Transform* transform) { DestroyImmediateGameObjects(ChildObjects(transform)); }

void DestroyGameObjects(const std::vector<Ref<GameObject>>& objects) {
    // Goes from last to first, and Get gives null for an object that an earlier destruction
    // already took away.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (GameObject* o = it->Get()) o->scene().Destroy(o);
}

void DestroyImmediateGameObjects(const std::vector<Ref<GameObject>>& objects) {
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (GameObject* o = it->Get()) o->scene().DestroyImmediate(o);
}

void SetGlobalScale(Transform* transform, vec3 globalScale) {
    if (!transform) return;
    // With the local scale at 1, lossyScale shows what the parents contribute. Under a parent
    // scaled by 2, a wanted 3 becomes a local 1.5. The parents' scale must be non-zero on each
    // axis.
    transform->SetLocalScale(vec3{1.f});
    vec3 s = transform->lossyScale();
    transform->SetLocalScale(globalScale / s);
}

// ---- [layers] ------------------------------------------------------------------------------------

int ToLayer(LayerMask mask) {
    int32_t m = mask.value;
    // Layer 31 is the sign bit, so its mask is negative and cannot go through the loop; an empty
    // mask gives 31 as well.
    int layer = m <= 0 ? 31 : 0;
    // Counts shifts until one bit is left: mask 8 goes 8, 4, 2, 1 and gives layer 3. With several
    // bits set the highest one wins, so 6 gives 2.
    while (m > 1) {
        ++layer;
        m >>= 1;
    }
    return layer;
}

void SetLayerRecursively(GameObject* object, int newLayer) {
    if (!object) return;
    object->SetLayer(newLayer);
    for (Transform* child : object->transform()->children()) SetLayerRecursively(child->gameObject(), newLayer);
}

// The mask is converted once, then the overload taking a layer number does the walk.
void SetLayerRecursively(GameObject* object, LayerMask mask) { SetLayerRecursively(object, ToLayer(mask)); }

// ---- [dates] -------------------------------------------------------------------------------------

namespace {

// A read position over text it does not own, so the text must outlive it. Take and Number leave
// the position unchanged when they fail, which lets callers try an optional part and carry on.
struct Cursor {
    std::string_view text;
    size_t at = 0;

    bool Done() const { return at >= text.size(); }
    char Peek() const { return Done() ? '\0' : text[at]; }
    void SkipSpaces() {
        while (!Done() && (text[at] == ' ' || text[at] == '\t')) ++at;
    }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++at;
        return true;
    }
    // Up to `maxDigits` decimal digits; at least one.
    bool Number(int& out, int maxDigits) {
        size_t start = at;
        while (!Done() && at - start < static_cast<size_t>(maxDigits) && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == start) return false;
        // The digit limit, at most 4 in the callers, keeps the value well inside an int, so the
        // result needs no overflow check.
        std::from_chars(text.data() + start, text.data() + at, out);
        return true;
    }
};

// "hh:mm[:ss]" at the cursor.
bool ParseTime(Cursor& c, DateTime& d) {
    if (!c.Number(d.hour, 2) || !c.Take(':') || !c.Number(d.minute, 2)) return false;
    // Once a second colon is taken, seconds must follow; without it they stay 0, so "14:05" is
    // 14:05:00.
    if (c.Take(':') && !c.Number(d.second, 2)) return false;
    return true;
}

std::optional<DateTime> ParseIso(std::string_view text) {
    Cursor c{text};
    DateTime d;
    if (!c.Number(d.year, 4) || !c.Take('-') || !c.Number(d.month, 2) || !c.Take('-') || !c.Number(d.day, 2))
        return std::nullopt;
    // A 'T' demands a time after it, while a space does so only if something other than blanks
    // follows, so trailing blanks are accepted.
    if (c.Take('T') || (c.Peek() == ' ' && (c.SkipSpaces(), !c.Done()))) {
        if (!ParseTime(c, d)) return std::nullopt;
    }
    c.SkipSpaces();
    // Leftover text fails the parse, as does an impossible day such as 2021-02-30.
    if (!c.Done() || !d.IsValid()) return std::nullopt;
    return d;
}

std::optional<DateTime> ParseCultured(std::string_view text, const DateCulture& culture) {
    Cursor c{text};
    DateTime d;
    // The pointers lead into d, so the loop below can fill the fields in whatever order the
    // culture names them.
    int* fields[3] = {&d.month, &d.day, &d.year};
    int widths[3] = {2, 2, 4};
    switch (culture.order) {
        case DateCulture::Order::MonthDayYear:
            fields[0] = &d.month, fields[1] = &d.day, fields[2] = &d.year;
            widths[0] = 2, widths[1] = 2, widths[2] = 4;
            break;
        case DateCulture::Order::DayMonthYear:
            fields[0] = &d.day, fields[1] = &d.month, fields[2] = &d.year;
            widths[0] = 2, widths[1] = 2, widths[2] = 4;
            break;
        case DateCulture::Order::YearMonthDay:
            fields[0] = &d.year, fields[1] = &d.month, fields[2] = &d.day;
            widths[0] = 4, widths[1] = 2, widths[2] = 2;
            break;
    }
    for (int i = 0; i < 3; ++i) {
        c.SkipSpaces();  // cultures such as Korean write "2021. 3. 7."
        // In day-first order "07.03.2021" fills day 7, month 3 and year 2021. The year is taken as
        // written: "21" means year 21.
        if (!c.Number(*fields[i], widths[i])) return std::nullopt;
        // The separator is required only between fields; after the third it is optional.
        if (i < 2 && !c.Take(culture.separator)) return std::nullopt;
    }
    c.Take(culture.separator);  // a closing separator ("2021. 3. 7.")
    c.SkipSpaces();
    // Anything left at this point must be a time, otherwise the whole text is refused.
    if (!c.Done() && !ParseTime(c, d)) return std::nullopt;
    c.SkipSpaces();
    if (!c.Done() || !d.IsValid()) return std::nullopt;
    return d;
}

}  // namespace

std::optional<DateTime> ToDate(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // The culture decides first, so "03/07/2021" is 7 March or 3 July depending on it. With
    // slashes and the month first, "2021-03-07" reads 20 as the month, misses the slash and falls
    // through to ISO.
    if (auto d = ParseCultured(text, DateCulture::Current())) return d;
    return ParseIso(text);
}

std::string ToDateString(const DateTime& date) {
    // Written by hand, never through a locale, so the slashes and digits never change.
    char buffer[32];
    // Zero padding gives valid dates a fixed ten characters, such as 2021/03/07, so the strings
    // sort by date. The time of day is dropped.
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", date.year, date.month, date.day);
    return buffer;
}

// ---- [misc] --------------------------------------------------------------------------------------

vec3 MousePosition() {
    glm::vec2 p = engine::Input::mousePosition();
    return {p.x, p.y, 0.f};
}


std::unique_ptr<engine::Sprite> ToTexture2D(engine::RenderTexture* renderTexture) {
    if (!renderTexture) return nullptr;
    engine::RenderTexture::SetActive(renderTexture);
    // The buffer has four bytes a pixel, with alpha at offset 3, which the loop below relies on.
    std::vector<uint8_t> rgb = renderTexture->pixels();
    // 24-bit colour: whatever alpha the target held, the picture is opaque.
    for (size_t i = 3; i < rgb.size(); i += 4) rgb[i] = 255;
    return engine::Sprite::Create(renderTexture->width(), renderTexture->height(), std::move(rgb));
}

}  // namespace StaticMethod
