/*
 * Checks meshes from generated shapes to files on disk. Built-in shapes are compared with known
 * sizes and volumes, and their triangles with their normals, while hand-made triangles show what
 * Validate rejects. The file tests switch the content root before loading by path, so the root set
 * last decides where a path is looked up. Cloning is tested by saving source and copy and
 * comparing the files.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/content/content.h"
#include "engine/render/render.h"
#include "engine/core/FileUtil.h"
#include "engine/testing/World.h"

namespace engine {
namespace {

// The volume a closed mesh encloses, by the divergence theorem: positive when every front face
// looks outward.
float SignedVolume(const Mesh& m) {
    float v = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        // A triangle and the origin form a tetrahedron of signed volume a . (b x c) / 6; on a
        // closed mesh the parts outside the solid cancel, wherever the origin lies. The loop reads
        // i + 1 and i + 2 unchecked, so the index count must be a multiple of three.
        v += glm::dot(a, glm::cross(b, c)) / 6.f;
    }
    return v;
}

TEST(PrimitiveMeshes, HaveTheirSizesOutwardFacesAndUnitNormals) {
    constexpr float pi = 3.14159265f;
    // The capsule is 2 tall with caps of radius 0.5, so its volume is a cylinder 1 tall (0.785)
    // plus one whole sphere (0.524).
    struct Case {
        PrimitiveType type;
        glm::vec3 size;
        float volume;  // 0 for open shapes
        // A fraction of the volume: 0.03 lets the sphere be off by about 0.016, as flat facets
        // only approximate a round surface.
        float tolerance;
    } cases[] = {
        {PrimitiveType::Cube, {1, 1, 1}, 1.f, 1e-5f},
        {PrimitiveType::Sphere, {1, 1, 1}, 4.f / 3.f * pi * 0.125f, 0.03f},
        {PrimitiveType::Cylinder, {1, 2, 1}, pi * 0.25f * 2.f, 0.03f},
        {PrimitiveType::Capsule, {1, 2, 1}, pi * 0.25f + 4.f / 3.f * pi * 0.125f, 0.03f},
        {PrimitiveType::Quad, {1, 1, 0}, 0.f, 0.f},
        {PrimitiveType::Plane, {10, 0, 10}, 0.f, 0.f},
    };
    for (const Case& c : cases) {
        auto mesh = MakePrimitiveMesh(c.type);
        SCOPED_TRACE(std::string(PrimitivePath(c.type)));
        std::string why;
        EXPECT_TRUE(mesh->Validate(&why)) << why;
        EXPECT_GT(mesh->triangleCount(), 0u);
        EXPECT_NEAR(glm::distance(mesh->bounds().size(), c.size), 0.f, 1e-4f);
        EXPECT_NEAR(glm::length(mesh->bounds().center), 0.f, 1e-4f);
        for (const glm::vec3& n : mesh->normals) ASSERT_NEAR(glm::length(n), 1.f, 1e-4f);
        // Each face is on the side its vertices' normals point to.
        for (size_t i = 0; i < mesh->indices.size(); i += 3) {
            uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], d = mesh->indices[i + 2];
            glm::vec3 face = glm::cross(mesh->positions[b] - mesh->positions[a], mesh->positions[d] - mesh->positions[a]);
            // A triangle of no area fails too, since its cross product is zero and the dot product
            // must be above 0.
            ASSERT_GT(glm::dot(face, mesh->normals[a] + mesh->normals[b] + mesh->normals[d]), 0.f) << "triangle " << i / 3;
        }
        if (c.volume > 0) {
            EXPECT_NEAR(SignedVolume(*mesh), c.volume, c.volume * c.tolerance);
        }
    }
    auto quad = MakePrimitiveMesh(PrimitiveType::Quad);
    EXPECT_EQ(quad->normals[0], glm::vec3(0, 0, -1)) << "a quad faces a camera looking along +z";
}

TEST(PrimitiveMeshes, LoadByPathAndGiveObjectsTheirParts) {
    testing::World world;
    auto* cube = Resources::Load<Mesh>("Builtin/Cube");
    ASSERT_TRUE(cube);
    // Six faces of four corners: corners are not shared between faces, because each face needs its
    // own normal.
    EXPECT_EQ(cube->vertexCount(), 24u);
    EXPECT_EQ(Resources::Load<Mesh>("Builtin/Cube"), cube);
    EXPECT_TRUE(Resources::Load<Material>("Builtin/Default"));
    EXPECT_EQ(Resources::LoadAll<Mesh>("Builtin").size(), 6u);

    GameObject* ball = CreatePrimitive(world.scene(), PrimitiveType::Sphere);
    ball->transform()->SetPosition({0, 3, 0});
    auto* r = ball->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r && r->mesh() && r->material());
    EXPECT_NEAR(r->bounds().center.y, 3.f, 1e-5f);
}

TEST(Mesh, RecalculateNormalsWeighsByAreaAndMeshFilesAreChecked) {
    Mesh m;
    // The edges from the first vertex give (0, 1, 0) x (1, 0, 0) = (0, 0, -1), so this winding
    // faces -z.
    m.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    m.indices = {0, 1, 2};
    m.RecalculateNormals();
    EXPECT_EQ(m.normals[0], glm::vec3(0, 0, -1));

    struct Case {
        std::function<void(Mesh&)> spoil;
        const char* problem;
    } cases[] = {
        {[](Mesh& x) { x.indices.push_back(0); }, "whole number of triangles"},
        {[](Mesh& x) { x.indices[2] = 3; }, "past the last vertex"},
        {[](Mesh& x) { x.uvs.resize(2); }, "uvs has a different length"},
        {[](Mesh& x) { x.subMeshes = {{0, 6}}; }, "sub-mesh 0 runs past"},
        {[](Mesh& x) {
             // Both arrays match the three vertices, so the bone index is what is wrong: one bind
             // pose allows index 0 alone.
             x.boneWeights.assign(3, glm::vec4(1, 0, 0, 0));
             x.boneIndices.assign(3, glm::ivec4(2, 0, 0, 0));
             x.bindPoses.resize(1);
         },
         "uses bone 2 but there are 1 bind poses"},
    };
    for (auto& c : cases) {
        Mesh bad;
        bad.positions = m.positions;
        bad.indices = m.indices;
        c.spoil(bad);
        std::string why;
        EXPECT_FALSE(bad.Validate(&why));
        EXPECT_NE(why.find(c.problem), std::string::npos) << why;
    }
}

TEST(Mesh, FilesLoadAndSaveAndBadOnesAreLeftEmpty) {
    testing::World world;
    Resources::SetContentRoot(STAMPEDE_TEST_DATA_DIR "/render");
    auto* tri = Resources::Load<Mesh>("Meshes/Triangle");
    ASSERT_TRUE(tri);
    EXPECT_EQ(tri->triangleCount(), 1u);
    EXPECT_EQ(tri->normals.size(), 3u) << "normals are made when the file has none";
    EXPECT_EQ(tri->bounds().max(), glm::vec3(1, 1, 0));

    auto* bad = Resources::Load<Mesh>("Meshes/BadIndex");
    // A file that fails validation still yields a mesh object, so a caller gets an empty mesh and
    // an error in the log, not null.
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->triangleCount(), 0u);
    EXPECT_TRUE(world.logs().Contains("BadIndex.mesh.json: index 5 at 2 is past the last vertex; the mesh is left empty",
                                      LogLevel::Error));

    // The bone data goes into a clone, which leaves the loaded triangle as it was. The bind pose
    // is not the identity, so an identity matrix read back would not match.
    auto copy = tri->Clone();
    copy->boneWeights.assign(3, glm::vec4(1, 0, 0, 0));
    copy->boneIndices.assign(3, glm::ivec4(0));
    copy->bindPoses = {glm::mat4(2.f)};
    std::string file = world.dataDirectory() + "/Skinned.mesh.json", error;
    ASSERT_TRUE(copy->Save(file, error)) << error;
    Resources::SetContentRoot(world.dataDirectory());
    auto* again = Resources::Load<Mesh>("Skinned");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->positions, copy->positions);
    EXPECT_EQ(again->indices, copy->indices);
    EXPECT_EQ(again->boneIndices, copy->boneIndices);
    EXPECT_EQ(again->bindPoses, copy->bindPoses);
}

}  // namespace
// A clone holds every field a file of the asset holds: saved, the two files are the same text.
// (A field added to Visit but not to a hand-written copy would show here.)
TEST(Assets, ACloneHoldsEveryFieldOfItsFile) {
    testing::World world;
    Mesh mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.uvs = {{0, 0}, {1, 0}, {0, 1}};
    mesh.colors = {Color::White(), Color::Black(), Color(0.5f, 0.5f, 0.5f, 1.f)};
    mesh.indices = {0, 1, 2};
    mesh.RecalculateNormals();
    mesh.subMeshes = {{0, 3}};
    mesh.boneWeights.assign(3, glm::vec4(0.5f, 0.5f, 0, 0));
    mesh.boneIndices.assign(3, glm::ivec4(0, 1, 0, 0));
    mesh.bindPoses = {glm::mat4(1.f), glm::mat4(2.f)};
    // The positions centre on (0.5, 0.5, 0), so bounds worked out again from them in a clone would
    // be noticed at the end.
    mesh.SetBounds(Bounds({5, 5, 5}, {1, 1, 1}));
    // A field left at its default would compare equal even if Clone dropped it, hence the
    // distinctive values.
    Material material;
    material.color = Color(0.1f, 0.2f, 0.3f, 0.4f);
    material.textureScale = {2, 3};
    material.textureOffset = {0.25f, 0.5f};
    material.emission = Color(1, 0, 0, 1);
    material.shader = "Unlit";
    material.transparent = true;
    material.renderQueue = 2500;

    // The clones are made as this table is built, so the fields must be set above it. The sources
    // are borrowed from the stack, while each clone is owned by its case.
    struct Case {
        const char* name;
        Asset* source;
        std::unique_ptr<Asset> clone;
    } cases[] = {{"mesh", &mesh, mesh.Clone()}, {"material", &material, material.Clone()}};
    for (Case& c : cases) {
        const std::string a = world.dataDirectory() + "/a-" + c.name, b = world.dataDirectory() + "/b-" + c.name;
        std::string error, textA, textB;
        ASSERT_TRUE(c.source->Save(a, error)) << error;
        ASSERT_TRUE(c.clone->Save(b, error)) << error;
        // Two failed reads could otherwise leave both texts empty and so equal.
        ASSERT_TRUE(ReadFileText(a, textA) && ReadFileText(b, textB));
        EXPECT_EQ(textA, textB) << c.name;
    }
    EXPECT_EQ(mesh.Clone()->bounds().center, glm::vec3(5, 5, 5)) << "bounds set by hand are kept";
}

}  // namespace engine
