// JsonReader: the Archive that reads fields from a JSON value (content files).
//
//   JsonReader in(json, "content/Materials/Red.material.json");
//   material.Visit(in);
//   if (in.errors()) ...                                 // every problem was logged already
//
// A field the JSON does not name keeps its value (the default in code). A field of the wrong
// kind, an unknown enum name, a ref path that names nothing or an asset path that loads nothing
// is logged as an error naming the place (Where: "file: object/path: Component.field[2]") and
// leaves the field as it was (an asset ref keeps the path so saving writes it back).
// Keys that Visit never asks for are reported by WarnUnvisited() (typos in files).
//
// Value forms: bool true/false; ints as whole numbers; floats/doubles as numbers; vectors as
// [x, y, ...] or {"x": ...}; rotations as Euler degrees [x, y, z] (or a quaternion [x, y, z, w]);
// colours as [r, g, b, a?] or "#rrggbb" / "#rrggbbaa"; enums by name or number; refs as an
// object path with an optional "#Component" ("Stage/Gate#GateInfo"), null for none; assets by
// path, null or "" for none; lists as arrays; records as objects.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Archive.h"

namespace engine {

class Object;
class ContentSystem;

// Finds the object a ref path names inside the file being read.
class RefResolver {
public:
    virtual ~RefResolver() = default;
    // The object or component `path` names, accepted by `slot`; null with the reason in `why`.
    virtual Object* Resolve(std::string_view path, const RefSlot& slot, std::string& why) = 0;
};

class JsonReader final : public Archive {
public:
    // `where` starts every error line (the file, and the object path when there is one);
    // `label` names the value itself ("GateInfo" gives "...: GateInfo.hp").
    // Without `refs`, ref fields are errors. Without `content`, asset refs keep only the path.
    JsonReader(const nlohmann::json& value, std::string where, RefResolver* refs = nullptr,
               ContentSystem* content = nullptr, std::string label = {});

    bool reading() const override { return true; }
    std::string Where(std::string_view field) const override;

    using Archive::Field;
    void Field(const char* name, bool& v) override;
    void Field(const char* name, int32_t& v) override;
    void Field(const char* name, float& v) override;
    void Field(const char* name, double& v) override;
    void Field(const char* name, std::string& v) override;
    void Field(const char* name, glm::vec2& v) override;
    void Field(const char* name, glm::vec3& v) override;
    void Field(const char* name, glm::vec4& v) override;
    void Field(const char* name, glm::quat& v) override;
    void Field(const char* name, Color& v) override;
    void EnumField(const char* name, int& value, const std::string_view* names, int count) override;
    void RefField(const char* name, RefSlot slot) override;
    void AssetField(const char* name, AssetRefBase& ref, const char* assetType) override;
    bool BeginList(const char* name, size_t& size) override;
    void BeginElement(size_t index) override;
    void EndElement() override;
    void EndList() override;
    bool BeginRecord(const char* name) override;
    void EndRecord() override;

    int errors() const { return errors_; }
    // Logs a warning for each key of the top object (and of visited records) nothing asked for.
    void WarnUnvisited();
    std::vector<std::string> unvisited() const;

    // Reports a problem at `field` (counted in errors()).
    void Error(std::string_view field, std::string_view problem);

private:
    struct Scope {
        const nlohmann::json* node;
        std::string label;  // ".field" or "[i]"
        std::vector<std::string> visited;
        bool object;
    };
    // The value `name` names in the current scope, or null when absent.
    const nlohmann::json* Lookup(const char* name);
    template <int N>
    bool ReadVector(const char* name, const nlohmann::json& j, float (&out)[N], int minCount);

    std::vector<Scope> scopes_;
    std::string where_;
    RefResolver* refs_;
    ContentSystem* content_;
    int errors_ = 0;
    std::vector<std::string> unvisited_;
};

// A JSON value as error lines quote it: short (cut at about 40 bytes), never throwing.
std::string DescribeJson(const nlohmann::json& value);
// The deepest a JSON text read from outside may nest arrays and objects. Whatever reads the
// values walks them recursively (copies, dumps, trees of objects), so a file of a few hundred
// kilobytes of brackets would exhaust the stack; content files nest a few tens of levels.
constexpr int kMaxJsonDepth = 256;
// "line L, column C: nested deeper than 256 levels" for the first array or object of `text`
// that opens past kMaxJsonDepth (strings and, with `allowComments`, comments stepped over);
// "" when there is none. ParseJsonText checks it first; other readers of outside JSON ask it
// before nlohmann::json::parse.
std::string JsonNestingProblem(const std::string& text, bool allowComments = true);
// Parses JSON text; false with "line L, column C: ..." in `error` when it is not JSON, nests
// deeper than kMaxJsonDepth or holds what cannot be read (a number beyond the range of a
// double, "1e999"). Never throws.
bool ParseJsonText(const std::string& text, nlohmann::json& out, std::string& error, bool allowComments = true);
// Parses a JSON file as ParseJsonText does; logs "file: line L, column C: ..." and returns false
// when it cannot be opened or read.
bool ReadJsonFile(const std::string& file, nlohmann::json& out, std::string* error = nullptr);
// JSON text with two-space indents, an object's name and flags before its lists, and a final
// newline: the form content files are saved in.
std::string DumpContentJson(const nlohmann::json& value);
// Writes JSON as DumpContentJson does and a final newline, through a temporary file and a rename
// so a failed write never leaves half a file.
bool WriteJsonFile(const std::string& file, const nlohmann::json& value, std::string* error = nullptr);

}  // namespace engine
