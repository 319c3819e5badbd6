/*
 * Settles a material's place in the draw order and lists its fields once, in Visit, for archives
 * and for cloning.
 */
#include "engine/render/Material.h"

#include "engine/content/Archive.h"
#include "engine/content/FieldTape.h"
#include "engine/content/JsonAsset.h"
#include "engine/content/Sprite.h"
#include "engine/render/RenderTypes.h"

namespace engine {
namespace {
[[maybe_unused]] const bool kRegistered = (RegisterRenderTypes(), true);
}

int Material::EffectiveRenderQueue() const {
    // Zero counts as an explicit queue too. With transparent set, -1 gives 3000, while 2500 stays
    // 2500.
    if (renderQueue >= 0) return renderQueue;
    return transparent ? kTransparentQueue : kOpaqueQueue;
}

std::unique_ptr<Material> Material::Clone() const {
    auto m = std::make_unique<Material>();
    // A field missing from Visit would keep its default value in the copy.
    CopyVisitedFields(*this, *m);
    return m;
}

void Material::Visit(Archive& a) {
    a.Field("color", color);
    a.Field("texture", texture);
    a.Field("textureScale", textureScale);
    a.Field("textureOffset", textureOffset);
    a.Field("emission", emission);
    a.Field("shader", shader);
    a.Field("transparent", transparent);
    a.Field("renderQueue", renderQueue);
    // Writing leaves the fields alone, so only a read invalidates what renderers have cached.
    if (a.reading()) MarkChanged();
}

bool Material::Save(const std::string& file, std::string& error) { return SaveJsonAsset(*this, file, error); }

}  // namespace engine
