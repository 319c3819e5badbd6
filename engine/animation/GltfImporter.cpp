// [SECTION] index
//   files       guarded file access for tinygltf
//   accessors   typed reads of accessor data, bounds-checked
//   nodes       hierarchy, transforms, mirroring into the engine's frame
//   materials
//   meshes      primitives, weights, bind poses
//   clips
//   Load
#include "engine/animation/GltfImporter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/matrix_decompose.hpp>
#include <tiny_gltf.h>

#include "engine/content/JsonReader.h"
#include "engine/content/Sprite.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// ---- files ----------------------------------------------------------------------------------

struct FileGuard {
    // Canonical path of the model's folder, set by Load. Inside compares it with canonical file
    // paths, so it has to be in the same form.
    fs::path folder;
    // Both callbacks below add to this, so one file can appear more than once until Load removes
    // the repeats.
    std::vector<std::string> refused;

    // Resolves dots and links, then asks how to get from the folder to the file. With folder /m,
    // the file /m/a.bin gives a.bin and passes, while /x/a.bin gives ../x/a.bin and fails on its
    // first part. An empty result means there is no relative path, as between two drives, and
    // fails too. The comparison goes by path parts, so /m2/a.bin does not pass as a file of /m.
    bool Inside(const std::string& file) const {
        std::error_code ec;
        // The weak form accepts a path whose last parts do not exist, so a missing side file is
        // judged by where it would lie.
        fs::path p = fs::weakly_canonical(fs::path(file), ec);
        if (ec) return false;
        fs::path rel = p.lexically_relative(folder);
        return !rel.empty() && *rel.begin() != "..";
    }
};

bool GuardedExists(const std::string& file, void* user) {
    auto* guard = static_cast<FileGuard*>(user);
    // tinygltf also tries names relative to the working directory; those are never ours.
    if (fs::path(file).is_relative()) return false;
    if (!guard->Inside(file)) {
        guard->refused.push_back(file);
        return false;
    }
    return tinygltf::FileExists(file, nullptr);
}

// Hands the name back unchanged, so nothing like a home folder sign or an environment variable is
// expanded in it.
std::string GuardedExpand(const std::string& file, void*) { return file; }

bool GuardedRead(std::vector<unsigned char>* out, std::string* err, const std::string& file, void* user) {
    auto* guard = static_cast<FileGuard*>(user);
    // Tests the folder again instead of relying on an earlier GuardedExists call for the same
    // name.
    if (!guard->Inside(file)) {
        guard->refused.push_back(file);
        return false;
    }
    return tinygltf::ReadWholeFile(out, err, file, nullptr);
}

bool RefuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are read only\n";
    return false;
}

// Images are not decoded here: materials name their textures as content sprites.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    // True tells tinygltf that the image is dealt with; false would fail the load. The image's uri
    // is still in the parsed model, and TexturePath needs nothing else.
    return true;
}

// ---- accessors ------------------------------------------------------------------------------

struct Reader {
    // Borrowed, not copied: the parsed model and the file name must outlive the Reader, as they do
    // in Load.
    const tinygltf::Model& g;
    const std::string& file;
    int errors = 0;

    void Error(const std::string& where, const std::string& problem) {
        ++errors;
        Log::Error(file, ": ", where, ": ", problem);
    }
    void Warning(const std::string& where, const std::string& problem) { Log::Warning(file, ": ", where, ": ", problem); }

    // A window on the data of one accessor, filled by Open. It points into the buffers of the
    // parsed model and owns nothing. The stride is the distance in bytes between the starts of two
    // elements, which is larger than an element when attributes are interleaved.
    struct View {
        const unsigned char* data = nullptr;
        size_t stride = 0;
        size_t count = 0;
        int components = 0;
        int componentType = 0;
        bool normalized = false;
    };

    // The accessor's data, checked to lie inside its buffer view and buffer.
    bool Open(int index, const std::string& where, View& out) {
        // The tests follow the chain from accessor to buffer view to buffer, checking each index
        // before it is used as a subscript. The result is written at the very end, so a failure
        // leaves the caller's View as it was.
        if (index < 0 || static_cast<size_t>(index) >= g.accessors.size()) {
            Error(where, "accessor " + std::to_string(index) + " does not exist");
            return false;
        }
        const tinygltf::Accessor& a = g.accessors[static_cast<size_t>(index)];
        // A sparse accessor keeps replacement values apart from its buffer view. Reading the view
        // alone would give wrong numbers without a sign of it, so it is refused.
        if (a.sparse.isSparse) {
            Error(where, "sparse accessors are not supported");
            return false;
        }
        if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= g.bufferViews.size()) {
            Error(where, "accessor " + std::to_string(index) + " has no buffer view");
            return false;
        }
        const tinygltf::BufferView& v = g.bufferViews[static_cast<size_t>(a.bufferView)];
        if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= g.buffers.size()) {
            Error(where, "buffer view " + std::to_string(a.bufferView) + " names no buffer");
            return false;
        }
        const tinygltf::Buffer& b = g.buffers[static_cast<size_t>(v.buffer)];
        int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        int stride = a.ByteStride(v);
        // tinygltf answers -1 for a type, component type or stride it cannot make sense of, and
        // the casts to size_t below need positive numbers.
        if (components <= 0 || size <= 0 || stride <= 0) {
            Error(where, "accessor " + std::to_string(index) + " has an unknown type or stride");
            return false;
        }
        const size_t element = static_cast<size_t>(components) * static_cast<size_t>(size);
        const size_t start = v.byteOffset + a.byteOffset;
        // The last element needs its own bytes but not a full stride: three float vec3 elements
        // with a stride of 16 end at start + 16 * 2 + 12, which is start + 44 and not 48. A count
        // of 0 has its own case because count - 1 would wrap around.
        const size_t end = a.count == 0 ? start : start + static_cast<size_t>(stride) * (a.count - 1) + element;
        if (end > v.byteOffset + v.byteLength || end > b.data.size()) {
            Error(where, "accessor " + std::to_string(index) + " reaches past the end of its buffer");
            return false;
        }
        out = {b.data.data() + start, static_cast<size_t>(stride), a.count, components, a.componentType, a.normalized};
        return true;
    }

    // Turns number c of element i into a float, mapping integers to fractions when the accessor is
    // marked normalized: an unsigned byte of 255 becomes 1. It does not check i and c, so callers
    // stay below the view's count and components. A component type without a case reads as 0.
    static float Component(const View& v, size_t i, int c) {
        const unsigned char* p = v.data + i * v.stride;
        switch (v.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                // Copied byte by byte because an offset into the buffer need not be aligned for a
                // float; the wider integer cases below do the same.
                std::memcpy(&f, p + 4 * c, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
                float x = p[c];
                return v.normalized ? x / 255.f : x;
            }
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                float x = static_cast<int8_t>(p[c]);
                // The lowest value has no positive partner: -128 / 127 is a little below -1, so it
                // is clamped. The short case clamps -32768 for the same reason.
                return v.normalized ? std::max(x / 127.f, -1.f) : x;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t u;
                std::memcpy(&u, p + 2 * c, 2);
                return v.normalized ? u / 65535.f : static_cast<float>(u);
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                int16_t s;
                std::memcpy(&s, p + 2 * c, 2);
                return v.normalized ? std::max(s / 32767.f, -1.f) : static_cast<float>(s);
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t u;
                std::memcpy(&u, p + 4 * c, 4);
                return static_cast<float>(u);
            }
        }
        return 0.f;
    }

    // Reads `count` elements of `components` numbers each (the accessor must have exactly that
    // many components); floats, or normalised integers when `allowNormalized`.
    bool Floats(int index, const std::string& where, int components, bool allowNormalized, std::vector<float>& out,
                size_t* count = nullptr) {
        View v;
        if (!Open(index, where, v)) return false;
        if (v.components != components) {
            Error(where, "expected " + std::to_string(components) + " numbers per element, found " +
                             std::to_string(v.components));
            return false;
        }
        // Integer data passes only if the caller allows it and the accessor is marked normalized,
        // as with weights stored in bytes. Plain integers would arrive as numbers up to 255 or
        // 65535 where fractions are meant.
        if (v.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT && !(allowNormalized && v.normalized)) {
            Error(where, "expected float numbers");
            return false;
        }
        // The output is packed, without the stride: number c of element i goes to i * components +
        // c, so number 1 of element 2 in a vec3 list is out[7].
        out.resize(v.count * static_cast<size_t>(components));
        for (size_t i = 0; i < v.count; ++i)
            for (int c = 0; c < components; ++c) out[i * static_cast<size_t>(components) + static_cast<size_t>(c)] = Component(v, i, c);
        if (count) *count = v.count;
        return true;
    }

    // Whole numbers (indices, joints): unsigned byte, short or int components.
    bool Integers(int index, const std::string& where, int components, std::vector<uint32_t>& out) {
        View v;
        if (!Open(index, where, v)) return false;
        bool integral = v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                        v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
                        v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        // Normalized data is refused because Component would return fractions, which the cast
        // below would cut down to 0 or 1.
        if (v.components != components || !integral || v.normalized) {
            Error(where, "expected unsigned whole numbers, " + std::to_string(components) + " per element");
            return false;
        }
        out.resize(v.count * static_cast<size_t>(components));
        for (size_t i = 0; i < v.count; ++i)
            for (int c = 0; c < components; ++c)
                out[i * static_cast<size_t>(components) + static_cast<size_t>(c)] = static_cast<uint32_t>(Component(v, i, c));
        return true;
    }
};

// ---- nodes ----------------------------------------------------------------------------------

// glTF's frame is right-handed with +x to the model's left: mirror x into the engine's frame.
glm::vec3 MirrorPoint(glm::vec3 p) { return {-p.x, p.y, p.z}; }
// Mirroring x leaves a turn about the x axis alone and reverses turns about y and z, so only the y
// and z parts change sign. A turn of 90 degrees about y becomes one of -90.
glm::quat MirrorRotation(glm::quat q) { return glm::quat(q.w, q.x, -q.y, -q.z); }
// Gives the matrix that does to mirrored points what m does to the original ones. The corner
// m[0][0] has two x indices, so its two sign changes cancel. A translation of 5 along x sits in
// m[3][0] and becomes -5.
glm::mat4 MirrorMatrix(glm::mat4 m) {
    // S * m * S with S = diag(-1, 1, 1, 1): every element with exactly one x index changes sign.
    for (int i = 1; i < 4; ++i) {
        m[0][i] = -m[0][i];
        m[i][0] = -m[i][0];
    }
    return m;
}

// Fills model.nodes under the same indices as in the glTF file, which lets skins, meshes and clips
// go on using glTF node numbers. It also refuses parent links that form a loop, so later walks up
// the parents come to an end. A false return gives up the whole model, while a wrong scene root is
// merely logged and left out.
bool ReadNodes(Reader& r, Model& model) {
    const auto& nodes = r.g.nodes;
    // Sized before the loop because a node writes its index into the entries of its children,
    // which may come later in the list.
    model.nodes.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const tinygltf::Node& n = nodes[i];
        Model::Node& out = model.nodes[i];
        out.name = n.name.empty() ? "node" + std::to_string(i) : n.name;
        if (n.matrix.size() == 16) {
            glm::mat4 m;
            // Both sides store a matrix column by column: k = 13 goes to m[3][1], the y of the
            // translation.
            for (int k = 0; k < 16; ++k) m[k / 4][k % 4] = static_cast<float>(n.matrix[static_cast<size_t>(k)]);
            m = MirrorMatrix(m);
            glm::vec3 skew;
            glm::vec4 perspective;
            if (!glm::decompose(m, out.scale, out.rotation, out.position, skew, perspective)) {
                r.Warning("nodes[" + std::to_string(i) + "].matrix", "cannot be split into position, rotation and scale; identity used");
                out = Model::Node{out.name};
            }
        } else {
            if (n.translation.size() == 3)
                out.position = MirrorPoint({static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                                            static_cast<float>(n.translation[2])});
            // glTF lists a quaternion as x, y, z, w, while this glm constructor takes w first, so
            // element 3 leads.
            if (n.rotation.size() == 4)
                out.rotation = glm::normalize(MirrorRotation(
                    glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                              static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]))));
            // Scale stays as it is: mirroring a diagonal matrix on both sides gives the same
            // matrix back.
            if (n.scale.size() == 3)
                out.scale = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])};
        }
        for (int c : n.children) {
            // A node that lists itself is stopped here together with indices out of range; longer
            // loops are left to the depth walk below.
            if (c < 0 || static_cast<size_t>(c) >= nodes.size() || static_cast<size_t>(c) == i) {
                r.Error("nodes[" + std::to_string(i) + "].children", "child " + std::to_string(c) + " does not exist");
                return false;
            }
            // A parent that is already set means that another node claimed this child, or that the
            // same node lists it twice.
            if (model.nodes[static_cast<size_t>(c)].parent >= 0) {
                r.Error("nodes[" + std::to_string(c) + "]", "has two parents");
                return false;
            }
            model.nodes[static_cast<size_t>(c)].parent = static_cast<int>(i);
            out.children.push_back(c);
        }
    }
    // Each node's depth below its root, walking up to a node whose depth is known and filling
    // the way back (once per node, whatever the shape). A chain of parents that comes back to
    // where it started never reaches a root. A tree deeper than kMaxNodeDepth is refused: the
    // objects made from it are activated, copied and destroyed one stack frame a level.
    constexpr int kMaxNodeDepth = 256;
    // -1 stands for a depth that is not known yet, and the walk below stops at the first node that
    // has one.
    std::vector<int> depth(model.nodes.size(), -1);
    std::vector<size_t> way;
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        way.clear();
        size_t at = i;
        while (depth[at] < 0) {
            way.push_back(at);
            // Without a loop a walk meets a node at most once, so it can't grow longer than the
            // node list.
            if (way.size() > model.nodes.size()) {
                r.Error("nodes[" + std::to_string(i) + "]", "is its own ancestor");
                return false;
            }
            const int p = model.nodes[at].parent;
            if (p < 0) break;
            at = static_cast<size_t>(p);
        }
        // After stopping at a root, the last entry in way is the root itself, so counting starts
        // at -1 and the root gets 0. After stopping at a node of known depth 4, the entry closest
        // to it gets 5 and the one below that 6.
        int d = depth[at] >= 0 && (way.empty() || way.back() != at) ? depth[at] : -1;
        for (auto k = way.rbegin(); k != way.rend(); ++k) depth[*k] = ++d;
        if (depth[i] > kMaxNodeDepth) {
            r.Error("nodes[" + std::to_string(i) + "]", "lies deeper than " + std::to_string(kMaxNodeDepth) +
                                                           " levels in the node tree");
            return false;
        }
    }

    // Takes the default scene, or scene 0 if none is named. If the chosen index fits no scene, the
    // nodes without a parent become the roots. With a scene, nodes it does not reach stay in
    // model.nodes, so the indices still match, but no root leads to them.
    int scene = r.g.defaultScene >= 0 ? r.g.defaultScene : (r.g.scenes.empty() ? -1 : 0);
    if (scene >= 0 && static_cast<size_t>(scene) < r.g.scenes.size()) {
        for (int n : r.g.scenes[static_cast<size_t>(scene)].nodes) {
            if (n < 0 || static_cast<size_t>(n) >= model.nodes.size() || model.nodes[static_cast<size_t>(n)].parent >= 0) {
                r.Error("scenes[" + std::to_string(scene) + "].nodes", "node " + std::to_string(n) + " is not a root node");
                continue;
            }
            model.roots.push_back(n);
        }
    } else {
        for (size_t i = 0; i < model.nodes.size(); ++i)
            if (model.nodes[i].parent < 0) model.roots.push_back(static_cast<int>(i));
    }
    return true;
}

// ---- materials ------------------------------------------------------------------------------

std::string TexturePath(const Reader& r, const tinygltf::TextureInfo& info, const std::string& modelPath) {
    // An empty result means that no sprite can be named. An empty model path ends here too, since
    // there is no folder to look in.
    if (info.index < 0 || static_cast<size_t>(info.index) >= r.g.textures.size() || modelPath.empty()) return {};
    int source = r.g.textures[static_cast<size_t>(info.index)].source;
    if (source < 0 || static_cast<size_t>(source) >= r.g.images.size()) return {};
    const std::string& uri = r.g.images[static_cast<size_t>(source)].uri;
    // Only a plain relative name can become a content path. The ':' test turns down embedded data
    // uris, addresses with a scheme and drive letters. The ".." test looks at the whole text, so a
    // name like a..b.png is turned down as well.
    if (uri.empty() || uri.find(':') != std::string::npos || uri.front() == '/' || uri.find("..") != std::string::npos)
        return {};
    size_t slash = modelPath.find_last_of('/');
    // The folder keeps its slash: for the model "Models/Tiger", the uri "tex/fur.png" ends up as
    // "Models/tex/fur".
    std::string folder = slash == std::string::npos ? "" : modelPath.substr(0, slash + 1);
    std::string name = uri;
    size_t dot = name.find_last_of('.');
    // A dot followed by a slash belongs to a folder, so "v1.2/fur" is not cut. The extension goes
    // because content paths are written without one.
    if (dot != std::string::npos && name.find('/', dot) == std::string::npos) name.resize(dot);
    return folder + name;
}

// Makes one material per glTF material in the same order, because ReadMesh picks them by glTF
// index. An entry is added even when its texture can't be used, since leaving one out would shift
// the rest.
std::vector<AssetRef<Material>> ReadMaterials(Reader& r, const std::string& modelPath) {
    std::vector<AssetRef<Material>> out;
    for (size_t i = 0; i < r.g.materials.size(); ++i) {
        const tinygltf::Material& m = r.g.materials[i];
        auto mat = std::make_unique<Material>();
        const auto& base = m.pbrMetallicRoughness.baseColorFactor;
        if (base.size() == 4)
            mat->color = Color(static_cast<float>(base[0]), static_cast<float>(base[1]), static_cast<float>(base[2]),
                               static_cast<float>(base[3]));
        if (m.emissiveFactor.size() == 3)
            mat->emission = Color(static_cast<float>(m.emissiveFactor[0]), static_cast<float>(m.emissiveFactor[1]),
                                  static_cast<float>(m.emissiveFactor[2]), 1.f);
        // The other glTF modes, OPAQUE and MASK, both leave this false.
        mat->transparent = m.alphaMode == "BLEND";
        if (m.extensions.count("KHR_materials_unlit")) mat->shader = "Unlit";
        if (m.pbrMetallicRoughness.baseColorTexture.index >= 0) {
            std::string sprite = TexturePath(r, m.pbrMetallicRoughness.baseColorTexture, modelPath);
            if (sprite.empty())
                r.Warning("materials[" + std::to_string(i) + "].baseColorTexture",
                          "only images beside the model, by relative file name, become textures; drawn untextured");
            else
                mat->texture = AssetRef<Sprite>(sprite);
        }
        std::string name = m.name.empty() ? "material" + std::to_string(i) : m.name;
        mat->SetPath(modelPath.empty() ? std::string() : modelPath + "#" + name);
        out.push_back(AssetRef<Material>::Adopt(std::move(mat)));
    }
    return out;
}

// ---- meshes ---------------------------------------------------------------------------------

struct Influence {
    // A position in the skin's joint list, not a node index.
    uint32_t joint;
    float weight;
};

// Reads JOINTS_n / WEIGHTS_n pairs into per-vertex influence lists.
void ReadInfluences(Reader& r, const tinygltf::Primitive& p, const std::string& where, size_t vertexCount,
                    size_t jointCount, std::vector<std::array<Influence, 8>>& out, bool& any) {
    // Two sets of four fill the eight places; places that are not filled keep a weight of 0.
    // KeepStrongest later cuts each vertex down to four.
    out.assign(vertexCount, {});
    for (int set = 0; set < 2; ++set) {
        auto j = p.attributes.find("JOINTS_" + std::to_string(set));
        auto w = p.attributes.find("WEIGHTS_" + std::to_string(set));
        // glTF numbers the sets without gaps, so the first one that lacks either half ends the
        // search.
        if (j == p.attributes.end() || w == p.attributes.end()) break;
        std::vector<uint32_t> joints;
        std::vector<float> weights;
        size_t count = 0;
        if (!r.Integers(j->second, where + ".attributes." + j->first, 4, joints) ||
            !r.Floats(w->second, where + ".attributes." + w->first, 4, true, weights, &count))
            continue;
        // Joints and weights come from separate accessors that can differ in length, and the loop
        // below indexes both by vertex.
        if (count != vertexCount || joints.size() != vertexCount * 4) {
            r.Error(where + ".attributes." + w->first, "does not have one element per vertex");
            continue;
        }
        // Keeps it to one message per set, where a badly exported skin could otherwise log a line
        // for each vertex.
        bool reported = false;
        for (size_t v = 0; v < vertexCount; ++v)
            for (size_t k = 0; k < 4; ++k) {
                Influence in{joints[v * 4 + k], weights[v * 4 + k]};
                // A joint number out of range matters only if it carries weight. With a weight of
                // 0 it may stay, because KeepStrongest stores joint 0 for such an entry.
                if (in.weight != 0.f && in.joint >= jointCount) {
                    if (!reported) r.Error(where + ".attributes." + j->first,
                                           "vertex " + std::to_string(v) + " names joint " + std::to_string(in.joint) +
                                               " of a skin with " + std::to_string(jointCount) + "; weight dropped");
                    reported = true;
                    in.weight = 0.f;
                }
                out[v][static_cast<size_t>(set) * 4 + k] = in;
            }
        any = true;
    }
}

// The four strongest influences, strongest first, normalised.
void KeepStrongest(const std::array<Influence, 8>& in, glm::vec4& weights, glm::ivec4& joints) {
    std::array<Influence, 8> sorted = in;
    // The stable sort keeps file order among equal weights, so which of them make the first four
    // does not depend on the library's sorting method.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Influence& a, const Influence& b) { return a.weight > b.weight; });
    float total = 0.f;
    // Dividing by the sum of the kept weights makes up for the dropped ones: 0.4, 0.3, 0.1, 0.1,
    // 0.1 keeps 0.9 in total, and the first becomes 0.444. Negative weights count as 0. If nothing
    // positive is left, all four weights and joints are 0.
    for (int k = 0; k < 4; ++k) total += std::max(sorted[static_cast<size_t>(k)].weight, 0.f);
    for (int k = 0; k < 4; ++k) {
        const Influence& s = sorted[static_cast<size_t>(k)];
        float wgt = total > 0.f ? std::max(s.weight, 0.f) / total : 0.f;
        weights[k] = wgt;
        joints[k] = wgt > 0.f ? static_cast<int>(s.joint) : 0;
    }
}

// Merges the primitives of one glTF mesh into a single Mesh. Each primitive that is kept adds one
// sub-mesh and one entry to slots, so the two lists stay in step. Positions and indices are
// checked before the first vertex is added, so a skipped primitive leaves nothing behind. The skin
// and source arguments describe the same skin in both forms, and both are null for a rigid mesh.
// Returns null when the finished mesh fails Validate.
std::unique_ptr<Mesh> ReadMesh(Reader& r, int meshIndex, const Model::Skin* skin, const tinygltf::Skin* source,
                               const std::vector<AssetRef<Material>>& materials, std::vector<AssetRef<Material>>& slots) {
    // ReadMeshes has compared the index with the mesh list before calling.
    const tinygltf::Mesh& gm = r.g.meshes[static_cast<size_t>(meshIndex)];
    auto mesh = std::make_unique<Mesh>();
    const std::string meshWhere = "meshes[" + std::to_string(meshIndex) + "]";
    bool needNormals = false;
    for (size_t pi = 0; pi < gm.primitives.size(); ++pi) {
        const tinygltf::Primitive& p = gm.primitives[pi];
        const std::string where = meshWhere + ".primitives[" + std::to_string(pi) + "]";
        // A mode that is not set counts as triangles, which is glTF's default.
        if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) {
            r.Warning(where, "only triangles are drawn; primitive skipped");
            continue;
        }
        auto pos = p.attributes.find("POSITION");
        if (pos == p.attributes.end()) {
            r.Error(where, "has no POSITION; primitive skipped");
            continue;
        }
        std::vector<float> f;
        size_t n = 0;
        if (!r.Floats(pos->second, where + ".attributes.POSITION", 3, false, f, &n)) continue;

        std::vector<uint32_t> indices;
        if (p.indices >= 0) {
            if (!r.Integers(p.indices, where + ".indices", 1, indices)) continue;
        } else {
            // Without indices the vertices are taken in order, three to a triangle, so the code
            // below has just the indexed case to handle.
            indices.resize(n);
            for (size_t i = 0; i < n; ++i) indices[i] = static_cast<uint32_t>(i);
        }
        if (indices.size() % 3 != 0) {
            r.Error(where + ".indices", "is not a whole number of triangles; primitive skipped");
            continue;
        }
        // Tested against this primitive's own vertex count, before base is added. Afterwards a bad
        // index could land on a vertex of another primitive and go unnoticed.
        if (std::any_of(indices.begin(), indices.end(), [&](uint32_t i) { return i >= n; })) {
            r.Error(where + ".indices", "names a vertex past the end; primitive skipped");
            continue;
        }

        // The number of vertices merged so far. The primitive's own indices count from 0, so with
        // a base of 100 its index 2 is stored as 102.
        const size_t base = mesh->positions.size();
        for (size_t i = 0; i < n; ++i) mesh->positions.push_back(MirrorPoint({f[3 * i], f[3 * i + 1], f[3 * i + 2]}));

        auto normal = p.attributes.find("NORMAL");
        size_t count = 0;
        // The scratch vector f is used again for each attribute; the positions have been copied
        // out of it by now.
        if (normal != p.attributes.end() && r.Floats(normal->second, where + ".attributes.NORMAL", 3, false, f, &count) &&
            count == n) {
            // Fills the gap left by earlier primitives without normals, so that entry i still
            // belongs to vertex i. Uvs, colours and bone data are padded up to base for the same
            // reason.
            mesh->normals.resize(base);
            for (size_t i = 0; i < n; ++i) mesh->normals.push_back(MirrorPoint({f[3 * i], f[3 * i + 1], f[3 * i + 2]}));
        } else {
            // One primitive without usable normals is enough to have them recalculated for the
            // whole mesh after the loop, which also replaces those read from the other primitives.
            needNormals = true;
        }
        auto uv = p.attributes.find("TEXCOORD_0");
        if (uv != p.attributes.end() && r.Floats(uv->second, where + ".attributes.TEXCOORD_0", 2, true, f, &count) &&
            count == n) {
            mesh->uvs.resize(base);
            // glTF measures v from the top of the image; the flip measures it from the bottom, so
            // 0.25 becomes 0.75.
            for (size_t i = 0; i < n; ++i) mesh->uvs.emplace_back(f[2 * i], 1.f - f[2 * i + 1]);
        }
        auto color = p.attributes.find("COLOR_0");
        if (color != p.attributes.end()) {
            // Colours have three or four numbers and Floats insists on an exact count, so the type
            // is looked up first. The clamp just keeps this lookup inside the list: Floats gets
            // the index as it was and reports a bad one. The list cannot be empty here, since the
            // positions came from one of its accessors.
            int comps = r.g.accessors[static_cast<size_t>(std::clamp<int>(color->second, 0, static_cast<int>(r.g.accessors.size()) - 1))].type ==
                                TINYGLTF_TYPE_VEC3 ? 3 : 4;
            if (r.Floats(color->second, where + ".attributes.COLOR_0", comps, true, f, &count) && count == n) {
                mesh->colors.resize(base, Color::White());
                for (size_t i = 0; i < n; ++i) {
                    const float* c = &f[i * static_cast<size_t>(comps)];
                    mesh->colors.emplace_back(c[0], c[1], c[2], comps == 4 ? c[3] : 1.f);
                }
            }
        }
        if (skin) {
            std::vector<std::array<Influence, 8>> influences;
            bool any = false;
            ReadInfluences(r, p, where, n, skin->joints.size(), influences, any);
            // If no set could be read, nothing is added for this primitive. Its vertices are
            // padded with zero weights later if another primitive does bring weights.
            if (any) {
                mesh->boneWeights.resize(base, glm::vec4(0.f));
                mesh->boneIndices.resize(base, glm::ivec4(0));
                for (size_t i = 0; i < n; ++i) {
                    glm::vec4 w;
                    glm::ivec4 j;
                    KeepStrongest(influences[i], w, j);
                    mesh->boneWeights.push_back(w);
                    mesh->boneIndices.push_back(j);
                }
            }
        }

        // Mirroring flips every triangle's facing; swapping two corners turns it back.
        const uint32_t start = static_cast<uint32_t>(mesh->indices.size());
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            mesh->indices.push_back(static_cast<uint32_t>(base) + indices[t]);
            mesh->indices.push_back(static_cast<uint32_t>(base) + indices[t + 2]);
            mesh->indices.push_back(static_cast<uint32_t>(base) + indices[t + 1]);
        }
        mesh->subMeshes.push_back({start, static_cast<uint32_t>(indices.size())});
        // An entry is added even without a usable material, as the next sub-mesh would otherwise
        // be paired with the wrong one.
        if (p.material >= 0 && static_cast<size_t>(p.material) < materials.size())
            slots.push_back(materials[static_cast<size_t>(p.material)]);
        else
            slots.push_back(AssetRef<Material>("Builtin/Default"));
    }

    const size_t n = mesh->positions.size();
    // When the last primitives lack an attribute that an earlier one had, its array is still too
    // short. Arrays in use are filled up to one entry per vertex, and an attribute that no
    // primitive brought stays empty.
    if (!mesh->uvs.empty()) mesh->uvs.resize(n, glm::vec2(0.f));
    if (!mesh->colors.empty()) mesh->colors.resize(n, Color::White());
    if (!mesh->boneWeights.empty()) {
        mesh->boneWeights.resize(n, glm::vec4(0.f));
        mesh->boneIndices.resize(n, glm::ivec4(0));
    }
    if (needNormals) {
        // Drops the normals read from single primitives, which may cover only part of the
        // vertices.
        mesh->normals.clear();
        mesh->RecalculateNormals();
    }
    // A single range spans the whole index list and says nothing new. Its material stays in slots.
    if (mesh->subMeshes.size() == 1) mesh->subMeshes.clear();

    if (skin) {
        // Identity is what glTF prescribes for a skin without inverse bind matrices, and it also
        // remains when the matrices can't be used.
        mesh->bindPoses.assign(skin->joints.size(), glm::mat4(1.f));
        if (source->inverseBindMatrices >= 0) {
            std::vector<float> m;
            size_t count = 0;
            const std::string where = "skins[" + skin->name + "].inverseBindMatrices";
            if (r.Floats(source->inverseBindMatrices, where, 16, false, m, &count)) {
                if (count != skin->joints.size()) {
                    r.Error(where, "has " + std::to_string(count) + " matrices for " + std::to_string(skin->joints.size()) +
                                       " joints; identity used");
                } else {
                    for (size_t k = 0; k < count; ++k) {
                        glm::mat4 ibm;
                        // Both sides hold 16 floats column by column, so the block can be copied
                        // as it is.
                        std::memcpy(&ibm[0][0], &m[k * 16], 16 * sizeof(float));
                        // Vertices and nodes have been mirrored, so the matrices between them must
                        // be mirrored too, or the skin would be bound in the wrong frame.
                        mesh->bindPoses[k] = MirrorMatrix(ibm);
                    }
                }
            }
        }
        // A mesh without weights is drawn rigid; bind poses would only mislead.
        if (mesh->boneWeights.empty()) mesh->bindPoses.clear();
    }
    mesh->RecalculateBounds();
    std::string problem;
    if (!mesh->Validate(&problem)) {
        r.Error(meshWhere, problem);
        return nullptr;
    }
    return mesh;
}

// Runs after ReadNodes, whose node count and parent links it uses, and before ReadMeshes, which
// picks skins by glTF index. A wrong joint gives up the whole model: leaving it out would shift
// the joint numbers that the vertices refer to.
bool ReadSkins(Reader& r, Model& model) {
    for (size_t i = 0; i < r.g.skins.size(); ++i) {
        const tinygltf::Skin& s = r.g.skins[i];
        Model::Skin skin;
        skin.name = s.name.empty() ? "skin" + std::to_string(i) : s.name;
        for (int j : s.joints) {
            if (j < 0 || static_cast<size_t>(j) >= model.nodes.size()) {
                r.Error("skins[" + std::to_string(i) + "].joints", "node " + std::to_string(j) + " does not exist");
                return false;
            }
            skin.joints.push_back(j);
        }
        // A skeleton index that is out of range is treated like a missing one and worked out from
        // the joints.
        skin.skeleton = s.skeleton >= 0 && static_cast<size_t>(s.skeleton) < model.nodes.size() ? s.skeleton : -1;
        if (skin.skeleton < 0 && !skin.joints.empty()) {
            // The nearest node above (or at) every joint.
            auto chain = [&](int n) {
                std::vector<int> c;
                // Inserting at the front puts the root first, so two chains can be compared from
                // the end they may share.
                for (; n >= 0; n = model.nodes[static_cast<size_t>(n)].parent) c.insert(c.begin(), n);
                return c;
            };
            // Starts with the first joint's chain and shortens it to the part shared with each
            // other joint. Chains 0-2-5 and 0-2-7 share 0-2, which makes node 2 the skeleton.
            // Joints in separate trees share nothing, and the skeleton stays -1.
            std::vector<int> common = chain(skin.joints.front());
            for (int j : skin.joints) {
                std::vector<int> c = chain(j);
                size_t k = 0;
                while (k < common.size() && k < c.size() && common[k] == c[k]) ++k;
                common.resize(k);
            }
            skin.skeleton = common.empty() ? -1 : common.back();
        }
        model.skins.push_back(std::move(skin));
    }
    return true;
}

// Gives nodes their mesh slots, reading a mesh when its pair of mesh and skin first turns up. The
// skin is part of the key because the bind poses are stored in the mesh. If nodes 3 and 8 both use
// mesh 1 without a skin, they share one slot. A mesh that cannot be used leaves its node without
// one and does not fail the load, so the result is true in each case.
bool ReadMeshes(Reader& r, Model& model, const std::string& modelPath) {
    std::vector<AssetRef<Material>> materials = ReadMaterials(r, modelPath);
    std::map<std::pair<int, int>, int> slots;  // (glTF mesh, skin) -> mesh slot
    for (size_t i = 0; i < r.g.nodes.size(); ++i) {
        const tinygltf::Node& n = r.g.nodes[i];
        if (n.mesh < 0) continue;
        if (static_cast<size_t>(n.mesh) >= r.g.meshes.size()) {
            r.Error("nodes[" + std::to_string(i) + "].mesh", "mesh " + std::to_string(n.mesh) + " does not exist");
            continue;
        }
        // A skin index out of range counts as no skin, and the mesh is then read as a rigid one.
        int skin = n.skin >= 0 && static_cast<size_t>(n.skin) < model.skins.size() ? n.skin : -1;
        auto key = std::make_pair(n.mesh, skin);
        if (auto it = slots.find(key); it != slots.end()) {
            model.nodes[i].mesh = it->second;
            continue;
        }
        Model::MeshSlot slot;
        const tinygltf::Mesh& gm = r.g.meshes[static_cast<size_t>(n.mesh)];
        slot.name = gm.name.empty() ? "mesh" + std::to_string(n.mesh) : gm.name;
        slot.skin = skin;
        std::unique_ptr<Mesh> mesh =
            ReadMesh(r, n.mesh, skin >= 0 ? &model.skins[static_cast<size_t>(skin)] : nullptr,
                     skin >= 0 ? &r.g.skins[static_cast<size_t>(skin)] : nullptr, materials, slot.materials);
        // ReadMesh has logged the reason, and the node is left without a mesh.
        if (!mesh) continue;
        mesh->SetPath(modelPath.empty() ? std::string() : modelPath + "#" + slot.name);
        mesh->MarkChanged();
        slot.mesh = AssetRef<Mesh>::Adopt(std::move(mesh));
        // A skin is of no use to a mesh that ended up without weights. The key still holds the
        // original skin number, so later nodes with the same pair find this slot.
        if (!slot.mesh.Get()->skinned()) slot.skin = -1;
        // Taken before the push_back below, so the current size is the index the slot is about to
        // get.
        slots[key] = static_cast<int>(model.meshes.size());
        model.nodes[i].mesh = static_cast<int>(model.meshes.size());
        model.meshes.push_back(std::move(slot));
    }
    return true;
}

// ---- clips ----------------------------------------------------------------------------------

Interpolation ParseInterpolation(const std::string& s) {
    if (s == "STEP") return Interpolation::Step;
    if (s == "CUBICSPLINE") return Interpolation::CubicSpline;
    // LINEAR ends up here, as do an empty text and unknown words; linear is glTF's default.
    return Interpolation::Linear;
}

// Makes one clip per glTF animation. glTF has a channel for each property of a node, while a clip
// has one track per node, so several channels can feed the same track. Tracks name their node by
// path, which is why ReadNodes has to set names and parents first. A faulty channel is skipped and
// the rest of the clip is kept.
void ReadClips(Reader& r, Model& model, const std::string& modelPath) {
    for (size_t ai = 0; ai < r.g.animations.size(); ++ai) {
        const tinygltf::Animation& a = r.g.animations[ai];
        auto clip = std::make_unique<AnimationClip>();
        clip->name = a.name.empty() ? "clip" + std::to_string(ai) : a.name;
        const std::string clipWhere = "animations[" + std::to_string(ai) + "]";
        // Maps a node to its position in clip->transformTracks. It holds positions and not
        // pointers because the vector may move its elements as it grows.
        std::map<int, size_t> trackOf;
        bool warnedWeights = false;
        for (size_t ci = 0; ci < a.channels.size(); ++ci) {
            const tinygltf::AnimationChannel& c = a.channels[ci];
            const std::string where = clipWhere + ".channels[" + std::to_string(ci) + "]";
            if (c.target_path == "weights") {
                if (!warnedWeights) r.Warning(where, "morph target weights are not supported; channel skipped");
                warnedWeights = true;
                continue;
            }
            if (c.target_node < 0 || static_cast<size_t>(c.target_node) >= model.nodes.size() || c.sampler < 0 ||
                static_cast<size_t>(c.sampler) >= a.samplers.size()) {
                r.Error(where, "names a node or sampler that does not exist; channel skipped");
                continue;
            }
            const tinygltf::AnimationSampler& s = a.samplers[static_cast<size_t>(c.sampler)];
            const bool rotation = c.target_path == "rotation";
            if (!rotation && c.target_path != "translation" && c.target_path != "scale") {
                r.Warning(where, "unknown target path \"" + c.target_path + "\"; channel skipped");
                continue;
            }
            std::vector<float> times, values;
            size_t keys = 0;
            if (!r.Floats(s.input, where + ".sampler.input", 1, false, times, &keys)) continue;
            // Only rotations may be stored as normalized integers; translation and scale must be
            // floats.
            if (!r.Floats(s.output, where + ".sampler.output", rotation ? 4 : 3, rotation, values)) continue;

            // Stores the next free position only if the node has none yet, so the rotation and
            // translation channels of one node meet in one track.
            auto [it, added] = trackOf.try_emplace(c.target_node, clip->transformTracks.size());
            if (added) {
                clip->transformTracks.emplace_back();
                clip->transformTracks.back().path = model.NodePath(c.target_node);
            }
            TransformTrack& track = clip->transformTracks[it->second];
            const Interpolation interpolation = ParseInterpolation(s.interpolation);
            bool valid;
            if (rotation) {
                KeyedTrack<glm::quat>& k = track.rotation;
                k.interpolation = interpolation;
                k.times = times;
                k.values.clear();
                // The w comes last in glTF and first in glm. A CUBICSPLINE key has three entries,
                // the value between its two tangents, and all three are mirrored alike. That suits
                // tangents too, since mirroring merely flips signs.
                for (size_t i = 0; i + 3 < values.size(); i += 4)
                    k.values.push_back(MirrorRotation(glm::quat(values[i + 3], values[i], values[i + 1], values[i + 2])));
                // Asked once times and values are both in place. A track that fails is emptied, so
                // half-read keys are not played.
                valid = k.Valid();
                if (!valid) k = {};
            } else {
                KeyedTrack<glm::vec3>& k = c.target_path == "translation" ? track.position : track.scale;
                k.interpolation = interpolation;
                k.times = times;
                k.values.clear();
                for (size_t i = 0; i + 2 < values.size(); i += 3) {
                    glm::vec3 v(values[i], values[i + 1], values[i + 2]);
                    k.values.push_back(c.target_path == "translation" ? MirrorPoint(v) : v);
                }
                valid = k.Valid();
                if (!valid) k = {};
            }
            if (!valid)
                r.Error(where, "times must ascend and the outputs match them (three per key for CUBICSPLINE); channel skipped");
            if (model.nodes[static_cast<size_t>(c.target_node)].name.find('/') != std::string::npos)
                r.Warning(where, "node \"" + model.nodes[static_cast<size_t>(c.target_node)].name +
                                     "\" has a '/' in its name; clips cannot reach it");
        }
        // Channels that failed the check can leave a track with no keys at all. Such tracks go
        // before the length is worked out.
        std::erase_if(clip->transformTracks,
                      [](const TransformTrack& t) { return t.position.empty() && t.rotation.empty() && t.scale.empty(); });
        clip->RecalculateLength();
        clip->SetPath(modelPath.empty() ? std::string() : modelPath + "#" + clip->name);
        // Asked before the clip is added, or the clip would find itself. Both clips are kept in
        // the list.
        if (model.FindClip(clip->name).Get()) r.Warning(clipWhere, "a second clip called \"" + clip->name + "\"; the first is found by name");
        model.clips.push_back(AssetRef<AnimationClip>::Adopt(std::move(clip)));
    }
}

// The JSON of a model file: the whole text of a .gltf, the first chunk of a .glb when it is
// the JSON chunk (anything else is tinygltf's to refuse).
std::string JsonOfModel(const std::string& bytes, bool binary) {
    if (!binary) return bytes;
    // A .glb starts with a 12-byte header. The first chunk follows with its length at 12, its type
    // at 16 and its data at 20, so a shorter file cannot hold one.
    if (bytes.size() < 20 || bytes.compare(16, 4, "JSON") != 0) return {};
    // Built byte by byte in little-endian order, so the machine's own byte order plays no part:
    // 0x10 0x01 0x00 0x00 gives 272. The uint8_t casts keep bytes above 127 from turning negative.
    const uint32_t length = uint32_t(uint8_t(bytes[12])) | uint32_t(uint8_t(bytes[13])) << 8 |
                            uint32_t(uint8_t(bytes[14])) << 16 | uint32_t(uint8_t(bytes[15])) << 24;
    // A length that runs past the end is cut to what is there by substr.
    return bytes.substr(20, length);
}

}  // namespace

// ---- Load -----------------------------------------------------------------------------------

std::unique_ptr<Model> GltfImporter::Load(const std::string& file, const std::string& path) {
    // The ending of the name, not the content, chooses between the binary and the text loader.
    const bool binary = file.size() >= 4 && file.compare(file.size() - 4, 4, ".glb") == 0;
    // tinygltf turns "extras" and "extensions" into values one stack frame a level: a model
    // nested too deep is refused before it is handed over.
    if (std::string bytes; ReadFileText(file, bytes)) {
        if (const std::string deep = JsonNestingProblem(JsonOfModel(bytes, binary), false); !deep.empty()) {
            Log::Error(file, ": not a glTF model: ", binary ? "its JSON chunk: " : "", deep);
            return nullptr;
        }
    }
    std::error_code ec;
    // Absolute, so that tinygltf looks for side files from the model's folder only.
    const std::string absolute = fs::absolute(fs::path(file), ec).string();
    FileGuard guard;
    // Canonical like the paths that Inside compares with it. A link somewhere in the folder's own
    // path would otherwise make the model's side files look foreign.
    guard.folder = fs::weakly_canonical(fs::path(absolute).parent_path(), ec);

    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(SkipImage, nullptr);
    // The callbacks get the address of guard, so it has to stay alive for as long as the loader
    // may call them.
    loader.SetFsCallbacks(tinygltf::FsCallbacks{GuardedExists, GuardedExpand, GuardedRead, RefuseWrite, &guard});
    tinygltf::Model g;
    std::string err, warn;
    const bool ok = binary ? loader.LoadBinaryFromFile(&g, &err, &warn, absolute)
                           : loader.LoadASCIIFromFile(&g, &err, &warn, absolute);
    if (!warn.empty()) Log::Warning(file, ": ", warn);
    // unique removes only neighbouring repeats, so the list is sorted first. The entries are
    // logged whether or not the load succeeded.
    std::sort(guard.refused.begin(), guard.refused.end());
    guard.refused.erase(std::unique(guard.refused.begin(), guard.refused.end()), guard.refused.end());
    for (const std::string& f : guard.refused)
        Log::Error(file, ": refused to read \"", f, "\": outside the model's folder");
    if (!ok) {
        // tinygltf reports a JSON error without its place; parse the text again to name it.
        std::string text, jsonError;
        // Just the error text of this second parse is wanted. If the text parses, the JSON was not
        // at fault and tinygltf's own message is kept.
        nlohmann::json ignored;
        if (!binary && ReadFileText(file, text) && !ParseJsonText(text, ignored, jsonError, false))
            err = jsonError;
        Log::Error(file, ": not a glTF model: ", err.empty() ? "unreadable" : err);
        return nullptr;
    }
    // tinygltf can leave a message here and still succeed, so it is passed on as a warning.
    if (!err.empty()) Log::Warning(file, ": ", err);

    auto model = std::make_unique<Model>();
    model->SetPath(path, file);
    Reader r{g, file};
    // The order matters: skins need the nodes and meshes need the skins, and || stops at the first
    // step that fails. Clips come after that because they need node paths, and they cannot fail
    // the load.
    if (!ReadNodes(r, *model) || !ReadSkins(r, *model) || !ReadMeshes(r, *model, path)) return nullptr;
    ReadClips(r, *model, path);
    return model;
}

}  // namespace engine
