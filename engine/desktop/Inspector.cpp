/*
 * Runs a Dear ImGui layer over the game's GL window: SDL events are fed to ImGui, then three
 * panels are built and drawn, and edits go straight to the live objects. The hierarchy panel sets
 * selected_, which the object panel reads later in the same Draw, so a click shows its object at
 * once. The game panel leaves paused_ and step_ for the caller to poll. If the backends did not
 * start, ready_ stays false and nothing is drawn.
 */
#include "engine/desktop/Inspector.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/sdl/GlWindow.h"
#include "engine/desktop/InspectorArchive.h"
#include "engine/graphics/RenderSystem.h"

#include "engine/content/DesignerCommands.h"

namespace engine {
namespace {

constexpr float kSideWidth = 240.f;  // the game and hierarchy panels

}  // namespace

// Needs the window's GL context to be current, since the version string is read from it. That
// string picks the shader dialect: one starting with "OpenGL ES" gets GLSL ES 3.00, while anything
// else, a null string included, gets desktop GLSL 3.30.
Inspector::Inspector(GlWindow& window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini files left in the working directory
    ImGui::StyleColorsDark();
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const bool gles = version && std::strncmp(version, "OpenGL ES", 9) == 0;
    ready_ = ImGui_ImplSDL2_InitForOpenGL(window.sdl(), window.glContext()) &&
             ImGui_ImplOpenGL3_Init(gles ? "#version 300 es" : "#version 330 core");
}

// The backends keep their state in the ImGui context, so they shut down first, in the reverse
// order of their start, and the context goes last.
Inspector::~Inspector() {
    if (ready_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext();
}

bool Inspector::ProcessEvent(const SDL_Event& e) {
    // Key repeats are ignored, otherwise holding F1 would make the inspector flicker. The toggle
    // works even when the backends failed, though Draw then still shows nothing.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1 && e.key.repeat == 0) {
        visible_ = !visible_;
        return true;
    }
    if (!ready_) return false;
    // ImGui gets events while hidden too, so its picture of held keys and mouse buttons is up to
    // date when the inspector opens.
    ImGui_ImplSDL2_ProcessEvent(&e);
    // The Want flags below are refreshed by NewFrame, which does not run while hidden. Stale
    // values must not keep input from the game.
    if (!visible_) return false;
    const ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL: return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
        default: return false;
    }
}

// Reading clears the request, so one press of the button gives one frame however often the caller
// polls.
bool Inspector::TakeStep() {
    bool step = step_;
    step_ = false;
    return step;
}

void Inspector::Draw(Engine& engine, RenderSystem& renderer, double lastFrameSeconds) {
    // Runs before the early return so the average is already settled when the panel opens. Zero
    // means no sample yet and takes the first frame as it is. After that each frame weighs a
    // tenth: an average of 16 ms followed by a 26 ms frame gives 17 ms.
    smoothedFrame_ = smoothedFrame_ == 0 ? lastFrameSeconds : smoothedFrame_ * 0.9 + lastFrameSeconds * 0.1;
    if (!ready_ || !visible_) return;
    // Both backends must start their frame before ImGui::NewFrame, which uses the display size and
    // input they supply.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    DrawGamePanel(engine, renderer, lastFrameSeconds);
    DrawHierarchy(engine);
    DrawSelection(engine);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Inspector::DrawGamePanel(Engine& engine, RenderSystem& renderer, double lastFrameSeconds) {
    ImGui::SetNextWindowPos({8, 8}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({kSideWidth, 330}, ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Game")) {
        ImGui::Checkbox("Pause", &paused_);
        ImGui::SameLine();
        // Step can only be pressed while paused; the disabled block must be closed whether or not
        // the button fires.
        ImGui::BeginDisabled(!paused_);
        if (ImGui::Button("Step")) step_ = true;
        ImGui::EndDisabled();
        TimeState& t = engine.time();
        // The slider writes through the reference into the engine's own time state, so a change
        // takes effect without a further call.
        ImGui::SliderFloat("Time scale", &t.timeScale, 0.f, 4.f, "%.2f");
        ImGui::Text("time %.2f s, frame %lld", t.time, static_cast<long long>(t.frameCount));
        ImGui::Separator();
        const FrameStats& s = renderer.stats();
        ImGui::Text("frame %.2f ms (%.0f fps)", smoothedFrame_ * 1000.0,
                    smoothedFrame_ > 0 ? 1.0 / smoothedFrame_ : 0.0);
        ImGui::Text("last frame %.2f ms", lastFrameSeconds * 1000.0);
        ImGui::Text("draw calls %u (shadow %u)", s.drawCalls, s.shadowDrawCalls);
        ImGui::Text("batches %u, passes %u", s.batches, s.passes);
        ImGui::Text("objects %u", s.objects);
        ImGui::Text("mesh copies %u, culled %u, occluded %u", s.instances, s.culled, s.occluded);
        ImGui::Text("spheres drawn %u", s.spheres);
        ImGui::Text("labels %u, particles %u", s.labels, s.particles);
        ImGui::Text("UI elements %u", s.uiElements);
        ImGui::Text("triangles %llu", static_cast<unsigned long long>(s.triangles));
        ImGui::Text("build %.2f ms, submit %.2f ms", s.buildMilliseconds, s.drawMilliseconds);
        ImGui::Text("target %d fps", engine.targetFrameRate());
    }
    // ImGui requires End after every Begin, even when Begin returns false for a collapsed window.
    ImGui::End();
}

// Draws one object and then, if its node is open, its children by recursion. The object's address
// is the node's id, so objects with equal names keep separate open states.
void Inspector::DrawNode(Transform* t) {
    GameObject* o = t->gameObject();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (t->childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_.Get() == o) flags |= ImGuiTreeNodeFlags_Selected;
    if (!o->activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    bool open = ImGui::TreeNodeEx(static_cast<void*>(o), flags, "%s", o->name().c_str());
    if (!o->activeInHierarchy()) ImGui::PopStyleColor();
    // A click on the arrow only folds or unfolds the node; a click elsewhere on the row selects
    // the object.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = o;
    if (open) {
        // Children may be added or removed by edits made inside this loop: walk by index.
        for (int i = 0; i < t->childCount(); ++i) DrawNode(t->GetChild(i));
        ImGui::TreePop();
    }
}

void Inspector::DrawHierarchy(Engine& engine) {
    ImGuiIO& io = ImGui::GetIO();
    // 346 is the game panel's top of 8 plus its height of 330 plus a gap of 8. The height below
    // takes off 354 to leave the same gap at the bottom.
    ImGui::SetNextWindowPos({8, 346}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({kSideWidth, io.DisplaySize.y - 354}, ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Hierarchy")) {
        const auto& roots = engine.scene().roots();
        for (size_t i = 0; i < roots.size(); ++i) DrawNode(roots[i]->transform());
    }
    ImGui::End();
}

void Inspector::DrawSelection([[maybe_unused]] Engine& engine) {
    // The reference is resolved anew each frame; with no object behind it the panel is left out.
    GameObject* o = selected_.Get();
    if (!o) return;
    ImGuiIO& io = ImGui::GetIO();
    // Beside the side panels, even on the narrow portrait window.
    const float width = std::max(200.f, std::min(420.f, io.DisplaySize.x - kSideWidth - 24.f));
    // The width leaves room for the side panel and three gaps of 8. A window 540 wide gives 540 -
    // 240 - 24 = 276, so x is 256, just right of the side panel's edge at 248. A window 1920 wide
    // is capped at 420, and one 400 wide is raised from 136 to 200.
    ImGui::SetNextWindowPos({io.DisplaySize.x - width - 8, 8}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({width, io.DisplaySize.y - 16}, ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Object")) {
        std::string name = o->name();
        if (ImGui::InputText("name", &name)) o->SetName(name);
        bool active = o->activeSelf();
        if (ImGui::Checkbox("active", &active)) o->SetActive(active);
        int layer = o->layer();
        if (ImGui::SliderInt("layer", &layer, 0, 31)) o->SetLayer(layer);

        Transform* t = o->transform();
        if (ImGui::CollapsingHeader("Transform", ImGuiTreeNodeFlags_DefaultOpen)) {
            // The widgets edit copies, and a setter runs only when its widget reports a change, so
            // merely showing the transform never writes to it.
            glm::vec3 p = t->localPosition(), e = t->localEulerAngles(), s = t->localScale();
            if (ImGui::DragFloat3("position", glm::value_ptr(p), 0.05f)) t->SetLocalPosition(p);
            if (ImGui::DragFloat3("rotation", glm::value_ptr(e), 0.5f)) t->SetLocalEulerAngles(e);
            if (ImGui::DragFloat3("scale", glm::value_ptr(s), 0.01f)) t->SetLocalScale(s);
        }
        // Commands and edits may add or remove components: walk by index and re-check.
        for (size_t i = 0; i < o->components().size() && selected_.Get() == o; ++i) {
            Component* c = o->components()[i].get();
            // The transform has its own section above, and components no longer alive are passed
            // over.
            if (c == t || !c->alive()) continue;
            // Without an id per component, the "##enabled" boxes of all components would share one
            // id and clash.
            ImGui::PushID(c);
            bool enabled = c->enabled();
            if (ImGui::Checkbox("##enabled", &enabled)) c->SetEnabled(enabled);
            ImGui::SameLine();
            if (ImGui::CollapsingHeader(c->TypeName(), ImGuiTreeNodeFlags_DefaultOpen)) {
                InspectorArchive archive;
                c->Visit(archive);
                for (const DesignerCommands::Command* command : DesignerCommands::Get().All()) {
                    // The callback is checked for being set before it is called; a command it
                    // turns down gets no button.
                    if (!command->forComponent || !command->acceptsComponent || !command->acceptsComponent(*c)) continue;
                    if (ImGui::Button(command->name.c_str())) {
                        // Live objects belong to no file: the command's changes stay in play.
                        Asset liveScene;
                        liveScene.SetPath(engine.scene().name());
                        std::ostringstream out;
                        CommandContext ctx{liveScene, {}, out};
                        bool ok = command->runOnComponent(*c, ctx);
                        // Keeps the status line followed by what the command printed. The text
                        // stays, even when another object is selected, until the next command
                        // replaces it.
                        commandOutput_ = command->name + (ok ? ": done\n" : ": failed: " + ctx.error + "\n") + out.str();
                    }
                    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", command->help.c_str());
                }
            }
            ImGui::PopID();
        }
        if (!commandOutput_.empty()) {
            ImGui::Separator();
            ImGui::TextWrapped("%s", commandOutput_.c_str());
        }
    }
    ImGui::End();
}

}  // namespace engine
