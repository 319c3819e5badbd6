/*
 * Gives each test a running world over its own copy of the test data. The constructor registers
 * the components, copies the data, creates the world and then attaches the resources to its engine
 * with the copy as their root. Read and Write work on files below that same root.
 */
#include "TestComponents.h"

#include <filesystem>
#include <fstream>
#include <sstream>


namespace fs = std::filesystem;

namespace contenttest {

void RegisterTestComponents() {
    ComponentRegistry& r = ComponentRegistry::Get();
    r.Register<DoorInfo>();
    r.Register<GateInfo>();
    r.Register<StageInfo>();
    r.Register<AllKinds>();
    r.Register<PanelTransform>();
}

ContentFixture::ContentFixture() {
    RegisterTestComponents();
    fs::copy(STAMPEDE_TEST_DATA_DIR "/content", root_, fs::copy_options::recursive);
    world_ = std::make_unique<engine::testing::World>();
    Resources::Attach(world_->engine()).SetRoot(root_);
}

// The world goes before its content directory.
ContentFixture::~ContentFixture() { world_.reset(); }

std::string ContentFixture::Read(const std::string& relative) const {
    std::ifstream in(root_ + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void ContentFixture::Write(const std::string& relative, const std::string& text) const {
    // Opening a file does not create its directories, so they are made first.
    fs::create_directories(fs::path(root_ + "/" + relative).parent_path());
    std::ofstream out(root_ + "/" + relative, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace contenttest
