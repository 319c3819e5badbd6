// The publisher layer's local configuration for a test: a property list of text values, written
// into the world's data directory and made the environment's configuration file.
//
//   WriteLocalConfiguration(world, env, {{"IronSource_id", "key"}});   // before the layer starts
#pragma once

#include <fstream>
#include <map>
#include <string>

#include "engine/testing/World.h"
#include "publisher/environment/SdkEnvironment.h"

namespace publisher_test {

// An XML property list of one dictionary holding `values` as texts.
inline std::string PlistXml(const std::map<std::string, std::string>& values) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict>\n";
    for (auto& [k, v] : values) xml += "<key>" + k + "</key><string>" + v + "</string>\n";
    return xml + "</dict></plist>\n";
}

// Points the environment's local configuration at a property list holding `values`.
inline void WriteLocalConfiguration(engine::testing::World& world, Vexolin::HyperCasual::SdkEnvironment& env,
                                    const std::map<std::string, std::string>& values) {
    const std::string path = world.dataDirectory() + "/AndroidConfiguration.plist";
    std::ofstream(path, std::ios::trunc) << PlistXml(values);
    env.localConfigurationPath = path;
}

}  // namespace publisher_test
