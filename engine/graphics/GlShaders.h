// GlShaders: the GLSL of the GL backend, written in the subset that compiles both as
// "#version 330 core" (desktop GL 3.3) and as "#version 300 es" (GLES 3.0 / WebGL2). GlBackend
// puts the version line first and joins the pieces of each stage:
//
//   program          vertex stage                   fragment stage
//   mesh             kLightModel + kMeshVertex       kShadowLookup + kMeshFragment
//   sphere impostor  kImpostorVertex                 kLightModel + kShadowLookup + kImpostorFragment
//   (both again with kNoShadow in place of kShadowLookup, for passes where nothing casts)
//   unlit            kUnlitVertex                    kUnlitFragment
//   shadow map       kShadowVertex                   kShadowFragment
//   impostor shadow  kImpostorVertex                 kImpostorShadowFragment
//
// On a software rasteriser (llvmpipe) a pixel's shader runs every branch, whichever way its
// pixels (or the whole draw) go: nothing written behind an "if" is saved there. What a program
// does not need is left out of it instead, and what can be worked out per vertex is.
#pragma once

namespace engine::glsl {

// The light model every lit surface shares, for either stage: the mesh program lights each
// vertex (its surfaces are flat or gently curved, and a pixel then only interpolates), the sphere
// impostors each pixel (their normal is only known there).
inline constexpr const char* kLightModel = R"(
uniform int uLit;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;

// The light at a surface of unit normal n: `open` reaches it wherever it is (the sky all around,
// a touch more from above to give round things their shape, and the share of the sun no shadow
// takes), `sun` only where nothing blocks the sun. `bias` moves its shadow-map depth towards the
// light, more on surfaces the light grazes, so that surfaces do not shadow themselves.
void LightAt(vec3 n, out vec3 open, out vec3 sun, out float bias) {
    float facing = dot(n, -uLightDirection);
    vec3 direct = uLightColor * max(facing, 0.0);
    open = uAmbient * (0.85 + 0.15 * n.y) + direct * (1.0 - uShadowStrength);
    sun = direct * uShadowStrength;
    bias = 0.0008 + 0.0025 * (1.0 - clamp(facing, 0.0, 1.0));
}
)";

// The shadow map, for fragment stages.
inline constexpr const char* kShadowLookup = R"(
uniform sampler2DShadow uShadowMap;

// Share of the sun that reaches a point at p (u, v and biased depth in the shadow map): one
// comparison of the map, filtered between its four nearest texels by the hardware, which softens
// a shadow's edge over about a texel. Outside the map the lookup reads its rim of texels, which
// nothing is drawn into, and a depth beyond its far end compares as the far end: lit either way.
float SunVisibility(vec3 p) {
    return texture(uShadowMap, p);
}
)";

// In place of kShadowLookup where nothing casts a shadow: the lookup is left out of the program.
inline constexpr const char* kNoShadow = R"(
float SunVisibility(vec3 p) {
    return 1.0;
}
)";

// Instanced meshes (instance attributes per copy) and the list's own vertices (instance
// attributes held constant: identity and white), lit per vertex.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aTint;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;  // world to the shadow map's u, v and depth (an orthographic view)
uniform vec4 uUvTransform;
uniform vec4 uColor;
out vec2 vUv;
out vec4 vOpen;  // the colour as lit wherever it is; alpha
out vec3 vSun;   // what the sun adds where nothing blocks it
out vec3 vShadowPosition;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vec4 base = uColor * aColor * aTint;
    vOpen = base;
    vSun = vec3(0.0);
    float bias = 0.0;
    if (uLit != 0) {
        // Normals of a rotated and scaled (unsheared) copy: divide by the squared axis scales.
        vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz),
                       dot(model[2].xyz, model[2].xyz));
        vec3 open, sun;
        LightAt(normalize(mat3(model) * (aNormal / max(s2, vec3(1e-12)))), open, sun, bias);
        vOpen.rgb *= open;
        vSun = base.rgb * sun;
    }
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vShadowPosition = (uShadowMatrix * world).xyz;
    vShadowPosition.z = min(vShadowPosition.z - bias, 1.0);
    gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kMeshFragment = R"(
uniform vec3 uEmission;
uniform sampler2D uTexture;
uniform int uUseTexture;
in vec2 vUv;
in vec4 vOpen;
in vec3 vSun;
in vec3 vShadowPosition;
layout(location = 0) out vec4 oColor;
void main() {
    vec4 color = vec4(vOpen.rgb + vSun * SunVisibility(vShadowPosition), vOpen.a);
    if (uUseTexture != 0) color *= texture(uTexture, vUv);
    color.rgb += uEmission;
    oColor = color;
}
)";

// A sphere per copy: a quad facing the eye (or the light, for the shadow map) that covers the
// sphere's outline; the fragment shader finds the sphere's surface along each pixel's ray and
// lights it there. In the depth buffer a sphere is the flat disc at its nearest point: where two
// spheres overlap the nearer one shows whole, and the depth test rejects what lies behind a
// sphere (drawn near to far) before it is shaded.
inline constexpr const char* kImpostorVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aTint;
uniform mat4 uView;
uniform mat4 uProjection;
uniform int uOrthographic;
uniform vec4 uSphere;  // centre and radius in mesh space
out vec3 vCenter;
out float vRadius;
out vec3 vPoint;
out vec4 vColor;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec3 center = (uView * (model * vec4(uSphere.xyz, 1.0))).xyz;
    float radius = uSphere.w * length(model[0].xyz);
    float extent = radius;
    if (uOrthographic == 0) {
        // Seen from the eye the outline is wider than the sphere at its centre's depth, and
        // wider still away from the middle of the view.
        float d2 = max(dot(center, center), 1e-8);
        extent = radius * inversesqrt(max(1.0 - radius * radius / d2, 1e-4));
        extent *= sqrt(d2) / max(center.z, 1e-4);
    }
    vec3 p = center + vec3(aPosition.xy * extent * 1.02, 0.0);
    if (uOrthographic == 0) {
        // Seen from the eye the quad lies in the plane of the sphere's nearest point (kept in
        // front of the near plane), shrunk to cover the same outline. It keeps that depth: a
        // shader that writes its own turns the early depth test off, and a software rasteriser
        // then shades every hidden pixel of every sphere in full.
        float near = -uProjection[3][2] / (uProjection[2][2] + 1.0);
        float front = max(center.z - radius, near * 1.001);
        p *= front / p.z;
    }
    vCenter = center;
    vRadius = radius;
    vPoint = p;
    vColor = aTint;
    gl_Position = uProjection * vec4(p, 1.0);
}
)";

inline constexpr const char* kImpostorFragment = R"(
uniform mat4 uInverseView;
uniform mat4 uViewToShadow;  // view space to the shadow map's u, v and depth
uniform vec4 uColor;
uniform vec3 uEmission;
in vec3 vCenter;
in float vRadius;
in vec3 vPoint;
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() {
    vec3 dir = normalize(vPoint);
    float b = dot(dir, vCenter);
    float h = b * b - (dot(vCenter, vCenter) - vRadius * vRadius);
    if (h < 0.0) discard;
    vec3 hit = dir * (b - sqrt(h));
    vec4 color = uColor * vColor;
    if (uLit != 0) {
        vec3 open, sun;
        float bias;
        LightAt(mat3(uInverseView) * ((hit - vCenter) / vRadius), open, sun, bias);
        vec3 p = (uViewToShadow * vec4(hit, 1.0)).xyz;
        p.z = min(p.z - bias, 1.0);
        color.rgb *= open + sun * SunVisibility(p);
    }
    color.rgb += uEmission;
    oColor = color;
}
)";

// A sphere seen along the light (an orthographic view) casts exactly the shadow of the disc
// through its centre across the light: the lit half lies nearer the light than that disc, the
// rest is its own dark side. So the quad keeps its centre's depth and only its corners are cut
// away, and the early depth test keeps working (a shader that writes its depth turns it off).
inline constexpr const char* kImpostorShadowFragment = R"(
in vec3 vCenter;
in float vRadius;
in vec3 vPoint;
void main() {
    vec2 d = vPoint.xy - vCenter.xy;
    if (dot(d, d) > vRadius * vRadius) discard;
}
)";

// The list's own unlit geometry (UI, labels, particles): colour, texture or the soft dot, and
// nothing a lit surface needs.
inline constexpr const char* kUnlitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec4 uUvTransform;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kUnlitFragment = R"(
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTexture;
uniform int uUseTexture;
uniform int uSoftDisc;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() {
    vec4 base = uColor * vColor;
    if (uUseTexture != 0) base *= texture(uTexture, vUv);
    // The round dot: opaque in the middle, fading out over the outer third of its radius.
    if (uSoftDisc != 0) base.a *= clamp((1.0 - length(vUv * 2.0 - 1.0)) / 0.35, 0.0, 1.0);
    base.rgb += uEmission;
    oColor = base;
}
)";

// Depth only, from the light, for the shadow map.
inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
uniform mat4 uViewProjection;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    gl_Position = uViewProjection * model * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kShadowFragment = R"(
void main() {}
)";

}  // namespace engine::glsl
