// GlShaders: the GLSL of the GL backend, written in the subset that compiles both as
// "#version 330 core" (desktop GL 3.3) and as "#version 300 es" (GLES 3.0 / WebGL2). GlBackend
// puts the version line first and joins the pieces: the mesh program is kMeshVertex with
// kLighting + kMeshFragment, the sphere impostor program kImpostorVertex with kLighting +
// kImpostorFragment, the unlit program kUnlitVertex with kUnlitFragment, the shadow-map program
// kShadowVertex with kShadowFragment.
//
// On a software rasteriser (llvmpipe) a pixel's shader runs both sides of every branch that the
// pixels of its block take differently, and works out every input it reads: only branches on
// uniforms (the same for the whole draw) save work there, so the costly parts sit behind those.
#pragma once

namespace engine::glsl {

// Instanced meshes (instance attributes per copy) and the list's own vertices (instance
// attributes held constant: identity and white).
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
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vShadowPosition;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Normals of a rotated and scaled (unsheared) copy: divide by the squared axis scales.
    vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz),
                   dot(model[2].xyz, model[2].xyz));
    vNormal = mat3(model) * (aNormal / max(s2, vec3(1e-12)));
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vColor = aColor * aTint;
    vShadowPosition = (uShadowMatrix * world).xyz;
    gl_Position = uViewProjection * world;
}
)";

// The light model every lit surface shares.
inline constexpr const char* kLighting = R"(
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uLit;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform sampler2DShadow uShadowMap;
uniform vec4 uShadowCasters;  // uv rectangle of the map that casters cover
layout(location = 0) out vec4 oColor;

// Share of the sun that reaches this point (u, v and depth in the shadow map): one comparison of
// the map, filtered between its four nearest texels by the hardware, which softens a shadow's
// edge over about a texel. A software rasteriser runs both sides of every branch that pixels of a
// block take differently, so a lookup behind an "only near an edge" test costs every lit pixel:
// four more of them for a wider edge cost a third of the scene's shading on llvmpipe.
float SunVisibility(vec3 p, float slope) {
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Where nothing cast a shadow the lookup would answer "lit".
    if (any(lessThan(p.xy, uShadowCasters.xy)) || any(greaterThan(p.xy, uShadowCasters.zw))) return 1.0;
    float bias = 0.0008 + 0.0025 * slope;
    return texture(uShadowMap, vec3(p.xy, p.z - bias));
}

vec4 Shade(vec4 base, vec3 normal, vec3 shadowPosition) {
    if (uLit != 0) {
        vec3 n = normalize(normal);
        float facing = dot(n, -uLightDirection);
        float diffuse = max(facing, 0.0);
        float visibility = 1.0;
        if (uShadowStrength > 0.0 && diffuse > 0.0) {
            float slope = 1.0 - clamp(facing, 0.0, 1.0);
            visibility = 1.0 - uShadowStrength * (1.0 - SunVisibility(shadowPosition, slope));
        }
        // A touch of sky from above and less from below gives round things their shape.
        vec3 ambient = uAmbient * (0.85 + 0.15 * n.y);
        base.rgb *= ambient + uLightColor * diffuse * visibility;
    }
    base.rgb += uEmission;
    return base;
}
)";

inline constexpr const char* kMeshFragment = R"(
uniform sampler2D uTexture;
uniform int uUseTexture;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vShadowPosition;
void main() {
    vec4 base = uColor * vColor;
    if (uUseTexture != 0) base *= texture(uTexture, vUv);
    oColor = Shade(base, vNormal, vShadowPosition);
}
)";

// A sphere per copy: a quad facing the eye (or the light, for the shadow map) that covers the
// sphere's outline; the fragment shader finds the sphere's surface along each pixel's ray.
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
    vCenter = center;
    vRadius = radius;
    vPoint = p;
    vColor = aTint;
    gl_Position = uProjection * vec4(p, 1.0);
}
)";

inline constexpr const char* kImpostorFragment = R"(
uniform mat4 uProjection;
uniform mat4 uInverseView;
uniform mat4 uViewToShadow;  // view space to the shadow map's u, v and depth
uniform int uOrthographic;
uniform int uDepthOnly;
in vec3 vCenter;
in float vRadius;
in vec3 vPoint;
in vec4 vColor;
void main() {
    vec3 hit;
    if (uOrthographic != 0) {
        vec2 d = vPoint.xy - vCenter.xy;
        float h = vRadius * vRadius - dot(d, d);
        if (h < 0.0) discard;
        hit = vec3(vPoint.xy, vCenter.z - sqrt(h));
    } else {
        vec3 dir = normalize(vPoint);
        float b = dot(dir, vCenter);
        float h = b * b - (dot(vCenter, vCenter) - vRadius * vRadius);
        if (h < 0.0) discard;
        hit = dir * (b - sqrt(h));
    }
    vec4 clip = uProjection * vec4(hit, 1.0);
    gl_FragDepth = clamp(clip.z / clip.w * 0.5 + 0.5, 0.0, 1.0);
    if (uDepthOnly != 0) {
        oColor = vec4(0.0);
        return;
    }
    vec3 normal = mat3(uInverseView) * ((hit - vCenter) / vRadius);
    oColor = Shade(uColor * vColor, normal, (uViewToShadow * vec4(hit, 1.0)).xyz);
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
