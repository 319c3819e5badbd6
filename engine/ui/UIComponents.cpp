/*
 * Registers the UI component types one by one with the single registry that
 * ComponentRegistry::Get() returns; the list is written by hand, so a new UI component type needs
 * its own Register line here.
 */
#include "engine/ui/UIComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUIComponents() {
    ComponentRegistry& r = ComponentRegistry::Get();
    r.Register<RectTransform>();
    r.Register<Canvas>();
    r.Register<CanvasScaler>();
    r.Register<Image>();
    r.Register<RawImage>();
    r.Register<Text>();
    r.Register<Button>();
    r.Register<EventTrigger>();
}

}  // namespace engine
