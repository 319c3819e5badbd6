#include "TestComponents.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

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
    static std::atomic<int> counter{0};
    root_ = (fs::temp_directory_path() /
             ("stampede-content-" + std::to_string(getpid()) + "-" + std::to_string(counter++)))
                .string();
    fs::remove_all(root_);
    fs::copy(STAMPEDE_TEST_DATA_DIR "/content", root_, fs::copy_options::recursive);
    world_ = std::make_unique<engine::testing::World>();
    Resources::Attach(world_->engine()).SetRoot(root_);
}

ContentFixture::~ContentFixture() {
    world_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
}

std::string ContentFixture::Read(const std::string& relative) const {
    std::ifstream in(root_ + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void ContentFixture::Write(const std::string& relative, const std::string& text) const {
    fs::create_directories(fs::path(root_ + "/" + relative).parent_path());
    std::ofstream out(root_ + "/" + relative, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace contenttest
