/*
 * Executes a DrawList with OpenGL: it uploads the frame's instances, vertices, indices and
 * textures once, then runs the passes in order, each drawing its shadow map first if it has one
 * and then its batches. Meshes and textures stay on the GPU by key and are uploaded again when
 * their revision changes; those unused for long are evicted. GL state is shared between the steps,
 * so the order of binds matters, and the pass loop picks the lit programs that the batch drawing
 * then uses. The first failure is kept and turns later frames into no-ops. Optional queries
 * measure GPU time and shaded fragments, to be read after the frame.
 */
#include "engine/graphics/GlBackend.h"

#include "engine/graphics/GlApi.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/graphics/GlShaders.h"

namespace engine {
namespace {

// Resources unused for this many frames are released (their owner may be gone).
constexpr uint64_t kEvictAfterFrames = 600;

// A mat4 attribute takes four consecutive locations, so the model matrix fills 4 to 7 and the tint
// starts at 8. The shaders have to declare the same numbers.
constexpr GLuint kAttrPosition = 0, kAttrNormal = 1, kAttrUv = 2, kAttrColor = 3, kAttrModel = 4, kAttrTint = 8;

// Records the Vertex attributes into the bound vertex array, reading from the buffer bound to
// GL_ARRAY_BUFFER at this moment. Both must be bound before the call; a later change of buffer
// binding does not alter what was recorded.
void VertexLayout() {
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(kAttrPosition);
    glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(kAttrNormal);
    glVertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(kAttrUv);
    glVertexAttribPointer(kAttrUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(kAttrColor);
    glVertexAttribPointer(kAttrColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, color)));
}

// Grows a buffer to hold `bytes` (orphaning the old storage so the driver need not wait for
// draws still reading it) and fills it.
void Upload(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
    glBindBuffer(target, buffer);
    if (bytes > capacity) {
        // Growth at least doubles, so a slowly rising load reallocates rarely: with a capacity of
        // 100, a request for 120 bytes gives 200, and one for 500 gives 500.
        capacity = std::max(bytes, capacity * 2);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    } else {
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// The kinds of draw the measuring switch STAMPEDE_SKIP_DRAWS can leave out, one bit each.
enum SkipKind : uint32_t {
    kSkipShadow = 1, kSkipMeshes = 2, kSkipSpheres = 4, kSkipSkinned = 8, kSkipTransparent = 16, kSkipParticles = 32,
    kSkipUi = 64
};

// Turns the comma-separated variable into a bit mask: "shadow,ui" gives 1 | 64 = 65. Unset or
// empty gives 0. Names must match exactly, without spaces around the commas; an unknown one is
// warned about and the rest still count.
uint32_t SkippedKinds() {
    const char* env = std::getenv("STAMPEDE_SKIP_DRAWS");
    if (!env || !*env) return 0;
    static constexpr std::pair<std::string_view, uint32_t> kNames[] = {
        {"shadow", kSkipShadow},           {"meshes", kSkipMeshes},       {"spheres", kSkipSpheres},
        {"skinned", kSkipSkinned},         {"transparent", kSkipTransparent}, {"particles", kSkipParticles},
        {"ui", kSkipUi}};
    uint32_t kinds = 0;
    std::string_view rest(env);
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        bool known = false;
        for (const auto& [n, bit] : kNames)
            if (n == name) kinds |= bit, known = true;
        if (!known) Log::Warning("graphics: STAMPEDE_SKIP_DRAWS: unknown kind \"", name, "\"");
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    Log::Info("graphics: leaving out draws for measuring (STAMPEDE_SKIP_DRAWS=", env, ")");
    return kinds;
}

}  // namespace

// Needs a current GL context. Any failure ends in failed_, and the destructor copes with a
// half-built backend because it tests the single handles before deleting them.
GlBackend::GlBackend() {
    skipped_ = SkippedKinds();
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!version) {
        Fail("no current GL context");
        return;
    }
    // Decided before any Link call, since Compile picks the GLSL dialect from it.
    gles_ = std::strncmp(version, "OpenGL ES", 9) == 0;
    rendererName_ = renderer ? renderer : "unknown";

    for (bool shadows : {true, false}) {
        const char* lookup = shadows ? glsl::kShadowLookup : glsl::kNoShadow;
        LitPrograms& lit = shadows ? shadowed_ : sunlit_;
        // Each lit program is built twice from the same sources, differing only in the lookup
        // piece, so passes without a shadow map run a shader that does no lookups.
        lit.mesh = Link({glsl::kLightModel, glsl::kMeshVertex}, {lookup, glsl::kMeshFragment}, "mesh");
        lit.impostor = Link({glsl::kImpostorVertex}, {glsl::kLightModel, lookup, glsl::kImpostorFragment}, "sphere impostor");
    }
    impostorShadow_ = Link({glsl::kImpostorVertex}, {glsl::kImpostorShadowFragment}, "sphere impostor shadow");
    unlit_ = Link({glsl::kUnlitVertex}, {glsl::kUnlitFragment}, "unlit");
    shadow_ = Link({glsl::kShadowVertex}, {glsl::kShadowFragment}, "shadow");
    if (failed_) return;
    // Sampler units are program state and persist, so setting them once is enough: material
    // texture on unit 0, shadow map on unit 1. ApplyMaterial and Execute bind to these same units.
    for (const Program* p : {&shadowed_.mesh, &shadowed_.impostor, &sunlit_.mesh, &sunlit_.impostor, &unlit_}) {
        glUseProgram(p->id);
        glUniform1i(p->texture, 0);
        glUniform1i(p->shadowMap, 1);
    }
    glUseProgram(impostorShadow_.id);
    // This program only draws from the light, whose projection is orthographic, so the flag is set
    // once here and not per pass.
    glUniform1i(impostorShadow_.orthographic, 1);

    // The impostor quad: corners at +-1, drawn once per sphere.
    const Vertex corners[4] = {{{-1, -1, 0}}, {{1, -1, 0}}, {{1, 1, 0}}, {{-1, 1, 0}}};
    const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glGenBuffers(1, &quadIbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    VertexLayout();
    // The element buffer binding is stored in the vertex array, so it is made while quadVao_ is
    // bound and the array is unbound before anything else touches that target.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glBindVertexArray(0);

    glGenBuffers(1, &instanceVbo_);
    // The dynamic buffers get no storage yet; UploadFrame sizes them. Orphaning keeps the buffer
    // names, so the layout recorded here stays valid for every later frame.
    glGenVertexArrays(1, &dynamicVao_);
    glGenBuffers(1, &dynamicVbo_);
    glGenBuffers(1, &dynamicIbo_);
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    VertexLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynamicIbo_);
    glBindVertexArray(0);

    // Stands in wherever no texture is available: sampling it gives 1 in every channel, which
    // leaves a multiplied colour unchanged.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    CreateShadowMap();
    if (GLenum e = glGetError(); e != GL_NO_ERROR) Fail("set-up raised GL error " + std::to_string(e));
}

// Deletes GL objects directly, so the context that created them must still be current.
GlBackend::~GlBackend() {
    auto freeMesh = [](GpuMesh& m) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
    };
    for (auto& [key, m] : meshes_) freeMesh(m);
    freeMesh(uncached_);
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t.id);
    for (const Program* p : {&shadowed_.mesh, &shadowed_.impostor, &sunlit_.mesh, &sunlit_.impostor, &impostorShadow_,
                             &unlit_, &shadow_})
        if (p->id) glDeleteProgram(p->id);
    if (quadVao_) glDeleteVertexArrays(1, &quadVao_);
    if (quadVbo_) glDeleteBuffers(1, &quadVbo_);
    if (timerQuery_) glDeleteQueries(1, &timerQuery_);
    if (!fragmentQueries_.empty())
        glDeleteQueries(static_cast<GLsizei>(fragmentQueries_.size()), fragmentQueries_.data());
    if (quadIbo_) glDeleteBuffers(1, &quadIbo_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowDepth_) glDeleteTextures(1, &shadowDepth_);
    if (offscreenFbo_) glDeleteFramebuffers(1, &offscreenFbo_);
    if (offscreenColor_) glDeleteRenderbuffers(1, &offscreenColor_);
    if (offscreenDepth_) glDeleteRenderbuffers(1, &offscreenDepth_);
    if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (dynamicVbo_) glDeleteBuffers(1, &dynamicVbo_);
    if (dynamicIbo_) glDeleteBuffers(1, &dynamicIbo_);
    if (dynamicVao_) glDeleteVertexArrays(1, &dynamicVao_);
}

// Only the first failure is logged, since later ones tend to follow from it. The flag is not
// cleared again: Execute then returns at once and ReadPixels gives zeroed pixels.
void GlBackend::Fail(const std::string& what) {
    if (!failed_) Log::Error("graphics: GL backend: ", what, "; nothing will be drawn");
    failed_ = true;
}

// Builds one program from lists of source pieces and returns its id, or 0 after reporting through
// Fail. Whatever was created on a failing path is deleted before returning.
unsigned GlBackend::Compile(Parts vertex, Parts fragment, const char* label) {
    // GLSL ES gives each stage its own default precisions (int is mediump in fragment shaders),
    // and a uniform both stages declare must agree: everything is highp in both dialects.
    const char* header = gles_ ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n"
                               : "#version 330 core\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
    auto stage = [&](GLenum type, Parts pieces) -> GLuint {
        GLuint s = glCreateShader(type);
        // GLSL demands #version before anything else, so the header is always the first string.
        // The null length array passed below means every piece must be null-terminated.
        std::vector<const char*> parts{header};
        parts.insert(parts.end(), pieces.begin(), pieces.end());
        glShaderSource(s, static_cast<GLsizei>(parts.size()), parts.data(), nullptr);
        glCompileShader(s);
        GLint ok = GL_FALSE;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
            Fail(std::string(label) + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                 " shader does not compile: " + log);
            glDeleteShader(s);
            return 0;
        }
        return s;
    };
    GLuint vs = stage(GL_VERTEX_SHADER, vertex);
    GLuint fs = stage(GL_FRAGMENT_SHADER, fragment);
    // One stage may have compiled although the other did not, so the surviving shader is freed
    // here.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it: it lives on until the program goes, so deleting
    // the program later frees the shaders too.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
        Fail(std::string(label) + " program does not link: " + log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Looks up every uniform name in every program, though none need declare them all. A missing one
// gets location -1, and GL silently ignores writes to it, which lets the same setter code serve
// all programs. On failure the id stays 0 and no locations are fetched.
GlBackend::Program GlBackend::Link(Parts vertex, Parts fragment, const char* label) {
    Program p;
    p.id = Compile(vertex, fragment, label);
    if (!p.id) return p;
    auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    p.viewProjection = loc("uViewProjection");
    p.view = loc("uView");
    p.projection = loc("uProjection");
    p.inverseView = loc("uInverseView");
    p.shadowMatrix = loc("uShadowMatrix");
    p.viewToShadow = loc("uViewToShadow");
    p.uvTransform = loc("uUvTransform");
    p.emission = loc("uEmission");
    p.color = loc("uColor");
    p.texture = loc("uTexture");
    p.useTexture = loc("uUseTexture");
    p.lit = loc("uLit");
    p.lightDirection = loc("uLightDirection");
    p.lightColor = loc("uLightColor");
    p.ambient = loc("uAmbient");
    p.shadowStrength = loc("uShadowStrength");
    p.shadowMap = loc("uShadowMap");
    p.sphere = loc("uSphere");
    p.orthographic = loc("uOrthographic");
    p.softDisc = loc("uSoftDisc");
    return p;
}

// Skips redundant switches by remembering the last program. A direct glUseProgram elsewhere makes
// the memory stale, so currentProgram_ then has to be reset, as Execute does at the start of a
// frame.
void GlBackend::UseProgram(const Program& p) {
    if (currentProgram_ == p.id) return;
    glUseProgram(p.id);
    currentProgram_ = p.id;
}

// Uniform values belong to the program they were set on, so each program a pass may use needs its
// own call before the pass draws. With shadows false the strength is sent as 0, whatever the light
// says.
void GlBackend::SetPassUniforms(const Program& p, const DrawPass& pass, bool shadows) {
    UseProgram(p);
    glm::mat4 viewProjection = pass.projection * pass.view;
    glm::mat4 inverseView = glm::inverse(pass.view);
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniformMatrix4fv(p.view, 1, GL_FALSE, glm::value_ptr(pass.view));
    glUniformMatrix4fv(p.projection, 1, GL_FALSE, glm::value_ptr(pass.projection));
    glUniformMatrix4fv(p.inverseView, 1, GL_FALSE, glm::value_ptr(inverseView));
    // Clip space of the light's orthographic view to the map's u, v and depth (0..1).
    glm::mat4 toMap(0.5f);
    // Each axis becomes half its value plus a half: -1 maps to 0, 0 to 0.5 and 1 to 1. The last
    // column holds the offset, as glm matrices are stored by column.
    toMap[3] = glm::vec4(0.5f, 0.5f, 0.5f, 1.f);
    const glm::mat4 shadowMatrix = toMap * pass.shadowViewProjection;
    // Read from right to left: view space to world, then world to the map. A shader that has its
    // surface point in view space gets there with one multiplication.
    const glm::mat4 viewToShadow = shadowMatrix * inverseView;
    glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
    glUniformMatrix4fv(p.viewToShadow, 1, GL_FALSE, glm::value_ptr(viewToShadow));
    glUniform3fv(p.lightDirection, 1, glm::value_ptr(pass.light.direction));
    glUniform3fv(p.lightColor, 1, glm::value_ptr(pass.light.color));
    glUniform3fv(p.ambient, 1, glm::value_ptr(pass.light.ambient));
    glUniform1f(p.shadowStrength, shadows ? pass.light.shadowStrength : 0.f);
}

// Builds a framebuffer with a depth texture and no colour. Later resizes replace only the
// texture's storage, so the sampling settings and the attachment made here carry over.
void GlBackend::CreateShadowMap() {
    glGenTextures(1, &shadowDepth_);
    glBindTexture(GL_TEXTURE_2D, shadowDepth_);
    SizeShadowMap(shadowSize_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes lookups return the outcome of a comparison instead of a depth, as a sampler2DShadow
    // requires. With LEQUAL a point passes when it is no farther from the light than the stored
    // surface.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth_, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment to write or read, so both buffers are switched off; desktop GL
    // could otherwise report the framebuffer as incomplete.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Fail("the shadow map framebuffer is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Only stores the wish, with negative sizes clamped to 0; the storage follows in the next Execute.
// A size of 0 by 0 means drawing to the window's framebuffer.
void GlBackend::SetOffscreenSize(glm::ivec2 size) { offscreenSize_ = glm::max(size, glm::ivec2(0)); }

// Reallocates only when the wanted size differs from the allocated one, so calling it every frame
// costs nothing while the size is steady. New storage has undefined contents until a pass clears
// or covers it.
void GlBackend::EnsureOffscreen() {
    if (offscreenSize_.x <= 0 || offscreenSize_.y <= 0) return;
    if (offscreenFbo_ && offscreenAllocated_ == offscreenSize_) return;
    if (!offscreenFbo_) {
        glGenFramebuffers(1, &offscreenFbo_);
        glGenRenderbuffers(1, &offscreenColor_);
        glGenRenderbuffers(1, &offscreenDepth_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, offscreenColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, offscreenSize_.x, offscreenSize_.y);
    glBindRenderbuffer(GL_RENDERBUFFER, offscreenDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, offscreenSize_.x, offscreenSize_.y);
    glBindFramebuffer(GL_FRAMEBUFFER, offscreenFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, offscreenColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, offscreenDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Fail("the offscreen framebuffer of " + std::to_string(offscreenSize_.x) + "x" +
             std::to_string(offscreenSize_.y) + " is incomplete");
    offscreenAllocated_ = offscreenSize_;
}

// Returns the GPU copy of a mesh, uploading it when it is new or its revision changed; a changed
// mesh keeps its buffers and only gets new contents. Key 0 shares one slot that is refilled on
// each call, so its result must be drawn before the next keyless mesh is asked for.
GlBackend::GpuMesh* GlBackend::MeshFor(const MeshView& view) {
    GpuMesh* m = &uncached_;
    if (view.key != 0) m = &meshes_[view.key];
    m->lastUsed = frame_;
    if (m->vao && view.key != 0 && m->revision == view.revision) return m;
    if (!m->vao) {
        glGenVertexArrays(1, &m->vao);
        glGenBuffers(1, &m->vbo);
        glGenBuffers(1, &m->ibo);
        glBindVertexArray(m->vao);
        glBindBuffer(GL_ARRAY_BUFFER, m->vbo);
        VertexLayout();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ibo);
        boundVao_ = m->vao;
    }
    // The view holds separate arrays, of which only the positions are required, while the GPU
    // layout is interleaved. An absent array leaves the default values of Vertex in place.
    std::vector<Vertex> vertices(view.vertexCount);
    for (size_t i = 0; i < view.vertexCount; ++i) {
        vertices[i].position = view.positions[i];
        if (view.normals) vertices[i].normal = view.normals[i];
        if (view.uvs) vertices[i].uv = view.uvs[i];
        if (view.colors) vertices[i].color = view.colors[i];
    }
    // Binding the vertex array also brings back its own index buffer, which is why the element
    // upload below needs no bind. With another array bound, it would overwrite that one's indices.
    glBindVertexArray(m->vao);
    boundVao_ = m->vao;
    glBindBuffer(GL_ARRAY_BUFFER, m->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(view.indexCount * sizeof(uint32_t)), view.indices,
                 GL_STATIC_DRAW);
    m->indexCount = static_cast<int32_t>(view.indexCount);
    m->revision = view.revision;
    return m;
}

// Gives the GL texture for a view, uploading on first use or when the revision moves. A view
// without pixels or with an empty size gets the white texture and leaves no cache entry.
unsigned GlBackend::TextureFor(const TextureView& view) {
    if (!view.pixels || view.width <= 0 || view.height <= 0) return whiteTexture_;
    GpuTexture& t = textures_[view.key];
    t.lastUsed = frame_;
    if (t.id && t.revision == view.revision && view.key != 0) return t.id;
    if (!t.id) glGenTextures(1, &t.id);
    // GL's first row is v = 0, the bottom: turn the image over while expanding it to RGBA.
    const size_t w = size_t(view.width), h = size_t(view.height);
    expand_.resize(w * h * 4);
    for (size_t y = 0; y < h; ++y) {
        // Source row y lands in row h - 1 - y: in an image 2 wide and 4 high, row 0 is written at
        // byte (4 - 1 - 0) * 2 * 4 = 24, the last row.
        uint8_t* to = expand_.data() + (h - 1 - y) * w * 4;
        if (view.format == TextureView::Format::Alpha8) {
            const uint8_t* from = view.pixels + y * w;
            for (size_t x = 0; x < w; ++x) {
                // A coverage image becomes white with its coverage as alpha, so the vertex or
                // material colour decides the hue and one RGBA path serves both formats.
                to[x * 4 + 0] = to[x * 4 + 1] = to[x * 4 + 2] = 255;
                to[x * 4 + 3] = from[x];
            }
        } else {
            std::memcpy(to, view.pixels + y * w * 4, w * 4);
        }
    }
    const uint8_t* pixels = expand_.data();
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, view.width, view.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Only level 0 is uploaded, so the minifying filter has to be one that uses no mipmaps.
    GLint filter = view.smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.revision = view.revision;
    return t.id;
}

// Points the per-instance attributes of the bound vertex array at the batch's first instance. GLES
// 3 has no base instance, so the start goes into the byte offsets instead, and this must be
// repeated before each instanced draw.
void GlBackend::BindInstances(uint32_t firstInstance) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = sizeof(Instance);
    const size_t base = size_t(firstInstance) * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(kAttrModel + c);
        glVertexAttribPointer(kAttrModel + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(Instance, model) + c * sizeof(glm::vec4)));
        // A divisor of 1 advances the attribute once per copy instead of once per vertex. Each
        // matrix column needs its own.
        glVertexAttribDivisor(kAttrModel + c, 1);
    }
    glEnableVertexAttribArray(kAttrTint);
    glVertexAttribPointer(kAttrTint, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(Instance, color)));
    glVertexAttribDivisor(kAttrTint, 1);
}

// Uploads everything the batches index into, before any pass runs, so the draws themselves only
// pass offsets.
void GlBackend::UploadFrame(const DrawList& list) {
    Upload(GL_ARRAY_BUFFER, instanceVbo_, instanceCapacity_, list.instances.data(),
           list.instances.size() * sizeof(Instance));
    // The index upload binds its buffer into whichever vertex array is current. Without this bind
    // it would replace the index buffer of the array used last.
    glBindVertexArray(dynamicVao_);
    boundVao_ = dynamicVao_;
    Upload(GL_ARRAY_BUFFER, dynamicVbo_, vertexCapacity_, list.vertices.data(), list.vertices.size() * sizeof(Vertex));
    Upload(GL_ELEMENT_ARRAY_BUFFER, dynamicIbo_, indexCapacity_, list.indices.data(),
           list.indices.size() * sizeof(uint32_t));
    frameTextures_.resize(list.textures.size());
    // Resolved in list order, so a material's texture number indexes this array directly and no
    // batch needs a key lookup.
    for (size_t i = 0; i < list.textures.size(); ++i) frameTextures_[i] = TextureFor(list.textures[i]);
}

// Sets all the material's uniforms plus blending and depth writes on each call, so no batch
// depends on what the previous one left behind. Needs the texture ids that UploadFrame resolved.
void GlBackend::ApplyMaterial(const Program& p, const DrawList& list, const MaterialView& m, DrawPhase phase) {
    UseProgram(p);
    glUniform4fv(p.color, 1, glm::value_ptr(m.color));
    glUniform4fv(p.uvTransform, 1, glm::value_ptr(m.uvTransform));
    glUniform3fv(p.emission, 1, glm::value_ptr(m.emission));
    glUniform1i(p.lit, m.lit && phase != DrawPhase::Overlay ? 1 : 0);
    glUniform1i(p.softDisc, m.softDisc ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    if (m.texture >= 0 && static_cast<size_t>(m.texture) < list.textures.size()) {
        glBindTexture(GL_TEXTURE_2D, frameTextures_[static_cast<size_t>(m.texture)]);
        glUniform1i(p.useTexture, 1);
    } else {
        glBindTexture(GL_TEXTURE_2D, whiteTexture_);
        glUniform1i(p.useTexture, 0);
    }
    BlendMode blend = m.blend;
    // A material marked opaque that lands in a later phase still blends by its alpha, since those
    // phases write no depth and rely on being drawn in order.
    if (phase != DrawPhase::Opaque && blend == BlendMode::Opaque) blend = BlendMode::Alpha;
    switch (blend) {
        case BlendMode::Opaque: glDisable(GL_BLEND); break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Alpha has its own factors so the target's alpha accumulates as coverage: 0.5 drawn
            // over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. With the colour factors it would give only
            // 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            // Adds the colour scaled by its alpha and keeps the target's alpha as it was, so glows
            // do not change the image's coverage.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
    }
    // Later phases are still tested against opaque depth but write none, so overlapping
    // transparent surfaces do not cut holes in each other.
    glDepthMask(phase == DrawPhase::Opaque ? GL_TRUE : GL_FALSE);
}

// Enables culling and leaves it on; callers disable it after their draw, because other draws
// expect both sides to show.
void GlBackend::CullBackFaces(bool mirrored) {
    // Triangles face where their vertex normals point; in the engine's left-handed frame that is
    // clockwise on screen, and a mirrored copy turns it round.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(mirrored ? GL_CCW : GL_CW);
}

// Takes one of three routes: sphere impostors, instanced copies of a mesh, or a run of the list's
// own triangles. Empty batches return before any draw, so they do not count as draw calls. Execute
// must have chosen lit_ and set the pass uniforms first.
void GlBackend::DrawBatch(const DrawList& list, const Batch& b, FrameStats& stats) {
    switch (b.phase) {
        case DrawPhase::Opaque: CountFragments(FragmentPass::Opaque); break;
        case DrawPhase::Transparent: CountFragments(FragmentPass::Transparent); break;
        case DrawPhase::Particles: CountFragments(FragmentPass::Particles); break;
        case DrawPhase::Overlay: CountFragments(FragmentPass::Ui); break;
    }
    if (skipped_ && Skipped(b)) return;
    const MaterialView& material = list.materials[static_cast<size_t>(b.material)];
    if (b.mesh >= 0 && b.sphereImpostor) {
        if (b.instanceCount == 0) return;
        ApplyMaterial(lit_->impostor, list, material, b.phase);
        DrawImpostors(list, b, false, stats);
        return;
    }
    if (b.mesh >= 0) {
        if (b.instanceCount == 0) return;
        // Fetched before the instance attributes are set, because an upload inside binds other
        // buffers and possibly another vertex array.
        GpuMesh* mesh = MeshFor(list.meshes[static_cast<size_t>(b.mesh)]);
        if (mesh->indexCount == 0) return;
        ApplyMaterial(lit_->mesh, list, material, b.phase);
        glBindVertexArray(mesh->vao);
        boundVao_ = mesh->vao;
        BindInstances(b.firstInstance);
        // Transparent copies stay visible from both sides; only opaque ones drop their back faces.
        const bool cull = b.phase == DrawPhase::Opaque;
        if (cull) CullBackFaces(b.mirrored);
        glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.instanceCount));
        if (cull) glDisable(GL_CULL_FACE);
        // A mesh of 36 indices drawn 10 times adds 12 * 10 = 120 triangles. The 64-bit factor
        // keeps large products from overflowing.
        stats.triangles += uint64_t(mesh->indexCount / 3) * b.instanceCount;
    } else {
        if (b.indexCount == 0) return;
        // Lit runs share the mesh program and so need a model matrix, which the constant
        // attributes below supply as the identity. Unlit and overlay runs take the plain program.
        ApplyMaterial(material.lit && b.phase != DrawPhase::Overlay ? lit_->mesh : unlit_, list, material, b.phase);
        glBindVertexArray(dynamicVao_);
        boundVao_ = dynamicVao_;
        // The list's own vertices are already in world (or screen) space.
        for (GLuint c = 0; c < 4; ++c) {
            // A disabled attribute array makes every vertex read the constant set with
            // glVertexAttrib. Column c gets its 1 in row c, which together make the identity
            // matrix.
            glDisableVertexAttribArray(kAttrModel + c);
            glm::vec4 column(0.f);
            column[static_cast<int>(c)] = 1.f;
            glVertexAttrib4fv(kAttrModel + c, glm::value_ptr(column));
        }
        glDisableVertexAttribArray(kAttrTint);
        // A white tint leaves the vertex colours as they are.
        glVertexAttrib4f(kAttrTint, 1.f, 1.f, 1.f, 1.f);
        // Only a negative width means unclipped. A width of 0 does enable the clip, and then
        // nothing passes it.
        if (b.scissor.z >= 0) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.scissor.x, b.scissor.y, b.scissor.z, b.scissor.w);
        }
        if (b.cullBackFaces) CullBackFaces(b.mirrored);
        // With an index buffer bound, the pointer argument is a byte offset: firstIndex 6 starts
        // at byte 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(size_t(b.firstIndex) * sizeof(uint32_t)));
        if (b.cullBackFaces) glDisable(GL_CULL_FACE);
        if (b.scissor.z >= 0) glDisable(GL_SCISSOR_TEST);
        stats.triangles += b.indexCount / 3;
    }
    ++stats.drawCalls;
}

// Tells whether the measuring switch leaves this batch out. An opaque batch without a mesh counts
// as skinned, because opaque triangles from the list's own vertices are skinned bodies.
bool GlBackend::Skipped(const Batch& b) const {
    switch (b.phase) {
        case DrawPhase::Opaque:
            if (b.mesh < 0) return (skipped_ & kSkipSkinned) != 0;
            return (skipped_ & (b.sphereImpostor ? kSkipSpheres : kSkipMeshes)) != 0;
        case DrawPhase::Transparent: return (skipped_ & kSkipTransparent) != 0;
        case DrawPhase::Particles: return (skipped_ & kSkipParticles) != 0;
        case DrawPhase::Overlay: return (skipped_ & kSkipUi) != 0;
    }
    return false;
}

// Draws one quad per sphere, either shaded in a camera pass or as depth only into the shadow map.
// For the shaded case the caller applies the material first; for the depth case the light's
// matrices must already be on impostorShadow_.
void GlBackend::DrawImpostors(const DrawList& list, const Batch& b, bool depthOnly, FrameStats& stats) {
    const MeshView& mesh = list.meshes[static_cast<size_t>(b.mesh)];
    const Program& p = depthOnly ? impostorShadow_ : lit_->impostor;
    UseProgram(p);
    // Centre and radius are in the mesh's own space, shared by all copies; the instance matrix
    // places and scales each one.
    glUniform4f(p.sphere, mesh.boundsCenter.x, mesh.boundsCenter.y, mesh.boundsCenter.z, mesh.roundRadius);
    glBindVertexArray(quadVao_);
    boundVao_ = quadVao_;
    BindInstances(b.firstInstance);
    glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.instanceCount));
    stats.triangles += uint64_t(2) * b.instanceCount;
    ++stats.drawCalls;
    if (depthOnly) ++stats.shadowDrawCalls;
}

// Gives new storage to whatever texture is bound on the active unit, so the caller must bind
// shadowDepth_ first. The old depths are lost, which is fine because a shadow pass clears before
// drawing.
void GlBackend::SizeShadowMap(int size) {
    shadowSize_ = size;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
}

// Renders the pass's casters as depth seen from the light, with colour output absent and a depth
// offset applied. It changes the framebuffer, viewport and unit 1, so it has to run before Execute
// sets up the camera pass, which rebinds all three.
void GlBackend::DrawShadowPass(const DrawList& list, const DrawPass& pass, FrameStats& stats) {
    // The depth map is this pass's target: left bound to its unit, where the impostors' program
    // has its shadow sampler, it would be read while written (a feedback loop WebGL refuses with
    // INVALID_OPERATION and desktop GL leaves undefined). The pass after binds it again.
    glActiveTexture(GL_TEXTURE1);
    if (pass.shadowMapSize != shadowSize_) {
        // The light asks for another resolution: the depth texture is given new storage (the
        // framebuffer keeps it attached).
        glBindTexture(GL_TEXTURE_2D, shadowDepth_);
        SizeShadowMap(pass.shadowMapSize);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    // Without the depth test GL writes no depth at all.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The outermost texels stay clear: lookups outside the map read them (clamped to the edge)
    // and answer "lit" without a test of their own.
    glEnable(GL_SCISSOR_TEST);
    // Set only after the clear, so the clear reaches the border but the casters do not: at size
    // 1024 they can write texels 1 to 1022.
    glScissor(1, 1, shadowSize_ - 2, shadowSize_ - 2);
    CountFragments(FragmentPass::Shadow);
    UseProgram(shadow_);
    glUniformMatrix4fv(shadow_.viewProjection, 1, GL_FALSE, glm::value_ptr(pass.shadowViewProjection));
    // Impostors from the light: an orthographic view along the light.
    DrawPass fromLight = pass;
    // The copy of the pass gets the light's view and projection in place of the camera's, so the
    // quads turn towards the light and SetPassUniforms can be reused unchanged.
    fromLight.view = pass.shadowView;
    fromLight.projection = pass.shadowProjection;
    SetPassUniforms(impostorShadow_, fromLight, false);
    // Slope-scaled offset against acne on surfaces that face the light at a grazing angle.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The first factor grows with the surface's slope as seen from the light, the second is a
    // constant step. Both push stored depth away from the light, so a surface does not shadow
    // itself.
    glPolygonOffset(1.5f, 2.f);
    for (uint32_t i = 0; i < pass.shadowBatchCount; ++i) {
        const Batch& b = list.shadowBatches[pass.firstShadowBatch + i];
        if (b.mesh >= 0 && b.sphereImpostor) {
            if (b.instanceCount > 0) DrawImpostors(list, b, true, stats);
            continue;
        }
        // An impostor batch before this one may have switched programs; when none did, the call
        // costs only a comparison.
        UseProgram(shadow_);
        if (b.mesh >= 0) {
            if (b.instanceCount == 0) continue;
            GpuMesh* mesh = MeshFor(list.meshes[static_cast<size_t>(b.mesh)]);
            if (mesh->indexCount == 0) continue;
            glBindVertexArray(mesh->vao);
            BindInstances(b.firstInstance);
            CullBackFaces(b.mirrored);
            glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(b.instanceCount));
            glDisable(GL_CULL_FACE);
            stats.triangles += uint64_t(mesh->indexCount / 3) * b.instanceCount;
        } else {
            if (b.indexCount == 0) continue;
            glBindVertexArray(dynamicVao_);
            for (GLuint c = 0; c < 4; ++c) {
                // As in DrawBatch, the vertices are already in world space, so the model matrix is
                // fed as constant identity columns.
                glDisableVertexAttribArray(kAttrModel + c);
                glm::vec4 column(0.f);
                column[static_cast<int>(c)] = 1.f;
                glVertexAttrib4fv(kAttrModel + c, glm::value_ptr(column));
            }
            if (b.cullBackFaces) CullBackFaces(b.mirrored);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(size_t(b.firstIndex) * sizeof(uint32_t)));
            glDisable(GL_CULL_FACE);
            stats.triangles += b.indexCount / 3;
        }
        ++stats.drawCalls;
        ++stats.shadowDrawCalls;
    }
    // Offset and scissor must not leak into the camera pass, where they would shift depths and
    // crop the picture to the map's size.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
}

// A nonzero timerQuery_ is itself the on switch, so asking for the present state does nothing. On
// GLES it stays 0 and the request has no effect. Meant to be called between frames, as queries
// must not be deleted while they run.
void GlBackend::SetMeasuring(bool measuring) {
    if (failed_ || measuring == (timerQuery_ != 0)) return;
    if (!measuring) {
        glDeleteQueries(1, &timerQuery_);
        if (!fragmentQueries_.empty())
            glDeleteQueries(static_cast<GLsizei>(fragmentQueries_.size()), fragmentQueries_.data());
        fragmentQueries_.clear();
        fragmentCounts_.clear();
        timerQuery_ = 0;
        // Dropping the pending flag matters: ReadMeasurements would otherwise ask for the result
        // of a deleted query.
        countsFragments_ = queriesPending_ = false;
        return;
    }
    if (gles_) return;
    glGenQueries(1, &timerQuery_);
    // Without the extension only the time is measured, and the total fragment count stays at -1.
    countsFragments_ = GlHasExtension("GL_ARB_pipeline_statistics_query");
}

// Opens a fragment query for the given kind, or keeps the running one if the kind is unchanged, so
// consecutive batches of one kind share a query. GL allows one active query per target, hence the
// running one is ended first.
void GlBackend::CountFragments(FragmentPass pass) {
    if (!countsFragments_ || !queriesPending_) return;
    if (countingFragments_ && fragmentCounts_.back().pass == pass) return;
    EndFragmentCount();
    // The pool grows only when this frame needs more queries than any before. The sequence shadow,
    // opaque, transparent, opaque takes four, and the next frame reuses them from the start.
    if (fragmentCounts_.size() == fragmentQueries_.size()) {
        unsigned q = 0;
        glGenQueries(1, &q);
        fragmentQueries_.push_back(q);
    }
    const unsigned query = fragmentQueries_[fragmentCounts_.size()];
    fragmentCounts_.push_back({pass, query});
    glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, query);
    countingFragments_ = true;
}

void GlBackend::EndFragmentCount() {
    if (!countingFragments_) return;
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    countingFragments_ = false;
}

// Fetches the figures of the last executed frame, at most once per frame. Asking for a query
// result waits until the GPU is done, so this can stall the caller.
void GlBackend::ReadMeasurements(FrameStats& stats) {
    stats.gpuMilliseconds = -1;
    stats.fragments = -1;
    if (!queriesPending_) return;
    queriesPending_ = false;
    GLuint64 value = 0;
    GlQueryResult64(timerQuery_, &value);
    // llvmpipe answers the very first query from an unset clock (hours); no frame takes 10 s.
    const double ms = static_cast<double>(value) / 1e6;
    // The timer counts nanoseconds: 16,000,000 becomes 16 ms, while anything from 10,000 ms up is
    // reported as unknown.
    stats.gpuMilliseconds = ms < 1e4 ? ms : -1;
    if (countsFragments_) {
        stats.fragments = 0;
        // Sums start from 0 instead of -1, so a kind that drew nothing reads as 0 and not as
        // unknown.
        for (int64_t& n : stats.passFragments) n = 0;
        for (const FragmentCount& c : fragmentCounts_) {
            GlQueryResult64(c.query, &value);
            stats.fragments += static_cast<int64_t>(value);
            // One kind can own several queries, for example the opaque parts of two cameras, so
            // the values are added up.
            stats.passFragments[static_cast<int>(c.pass)] += static_cast<int64_t>(value);
        }
    }
}

// Draws the whole list into the offscreen image or the window and adds the issued draws to stats.
// It adds and does not reset, so the caller clears the backend figures between frames.
void GlBackend::Execute(const DrawList& list, FrameStats& stats) {
    if (failed_) return;
    ++frame_;
    currentProgram_ = 0;  // others (the inspector) may have changed it since the last frame
    EnsureOffscreen();
    if (failed_) return;
    if (timerQuery_) {
        glBeginQuery(GL_TIME_ELAPSED, timerQuery_);
        queriesPending_ = true;
        // Forgets last frame's uses but keeps the query objects. Results not read by now are
        // overwritten by this frame's.
        fragmentCounts_.clear();
    }
    const GLuint target = offscreenSize_.x > 0 ? offscreenFbo_ : 0;

    UploadFrame(list);
    // Other code may have drawn with the same context since the last frame, and the draws below
    // assume culling and clipping are off until they enable them.
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    for (const DrawPass& pass : list.passes) {
        // Where nothing casts (an empty rectangle of casters) there is no map to draw or read.
        const bool casters = pass.shadowCasters.x <= pass.shadowCasters.z && pass.shadowCasters.y <= pass.shadowCasters.w;
        // All conditions must hold, since a pass that counts as shadowed both renders the map and
        // reads it. With any of them false it uses the sunlit programs and whatever the map still
        // holds is not consulted.
        const bool shadows =
            !pass.overlay && pass.light.shadowStrength > 0.f && casters && (skipped_ & kSkipShadow) == 0;
        if (shadows) DrawShadowPass(list, pass, stats);

        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(pass.viewport.x, pass.viewport.y, pass.viewport.z, pass.viewport.w);
        GLbitfield clear = 0;
        if (pass.clearColor) {
            glClearColor(pass.clearValue.r, pass.clearValue.g, pass.clearValue.b, pass.clearValue.a);
            clear |= GL_COLOR_BUFFER_BIT;
        }
        if (pass.clearDepth) clear |= GL_DEPTH_BUFFER_BIT;
        if (clear) {
            // Clear only this camera's rectangle.
            glEnable(GL_SCISSOR_TEST);
            glScissor(pass.viewport.x, pass.viewport.y, pass.viewport.z, pass.viewport.w);
            // A clear obeys the depth mask, and the transparent or overlay batches of an earlier
            // pass leave it off. Without this line the old depths would stay and hide the new
            // picture.
            glDepthMask(GL_TRUE);
            glClear(clear);
            glDisable(GL_SCISSOR_TEST);
        }
        if (pass.overlay) {
            // Overlay order comes from the list alone, so later triangles simply cover earlier
            // ones.
            glDisable(GL_DEPTH_TEST);
        } else {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
        }
        // DrawBatch and DrawImpostors read this pointer, so it is set before the batches. Both lit
        // programs get the pass uniforms because batches may alternate between them.
        lit_ = shadows ? &shadowed_ : &sunlit_;
        SetPassUniforms(lit_->mesh, pass, shadows);
        SetPassUniforms(lit_->impostor, pass, shadows);
        SetPassUniforms(unlit_, pass, false);
        // The shadow pass unbinds the map from unit 1 while writing it, so it is bound again for
        // reading. ApplyMaterial switches back to unit 0 itself.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowDepth_);
        for (uint32_t i = 0; i < pass.batchCount; ++i) DrawBatch(list, list.batches[pass.firstBatch + i], stats);
    }
    glBindVertexArray(0);
    boundVao_ = 0;
    // Leaves depth writes on and blending off for whatever uses the context next. Unbinding the
    // vertex array keeps outside buffer binds from changing its index buffer.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (queriesPending_) {
        // Both queries must be closed before their results can be read.
        EndFragmentCount();
        glEndQuery(GL_TIME_ELAPSED);
    }
    if (frame_ % 120 == 0) Evict();
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        // The flag is static, so the warning appears once per process and a fault repeated every
        // frame does not flood the log.
        static bool reported = false;
        if (!reported) Log::Warning("graphics: GL error ", e, " while drawing a frame");
        reported = true;
    }
}

// Frees cached meshes and textures not used for more than 600 frames. As it runs every 120 frames,
// one last used in frame 100 goes in frame 720 (620 > 600), but one from frame 120 waits until
// 840. A resource needed again later is simply uploaded anew.
void GlBackend::Evict() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns RGBA rows with the top row first. A zero or negative size gives an empty vector, and a
// failed backend gives zeros of the full size. The read waits for the GPU and leaves the source
// framebuffer bound.
std::vector<uint8_t> GlBackend::ReadPixels(glm::ivec2 size) const {
    std::vector<uint8_t> rows(size_t(std::max(size.x, 0)) * size_t(std::max(size.y, 0)) * 4);
    if (failed_ || rows.empty()) return rows;
    glBindFramebuffer(GL_FRAMEBUFFER, offscreenSize_.x > 0 ? offscreenFbo_ : 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> bottomUp(rows.size());
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const size_t stride = size_t(size.x) * 4;
    // GL delivers the bottom row first, so rows swap ends: at height 3, output row 0 comes from
    // row 2.
    for (int y = 0; y < size.y; ++y)
        std::memcpy(rows.data() + size_t(y) * stride, bottomUp.data() + size_t(size.y - 1 - y) * stride, stride);
    return rows;
}

}  // namespace engine
