// Property lists from outside: a NUL byte inside a text or a key (which made libplist abort the
// program) refuses that entry by name and keeps the rest, in XML and in binary lists; bytes that
// are not UTF-8 are kept and never make a message throw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/PropertyList.h"
#include "engine/testing/World.h"

namespace {

using engine::LogLevel;
using engine::PropertyList;

std::vector<uint8_t> Xml(const std::string& dictBody) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict>" +
        dictBody + "</dict></plist>\n";
    return {xml.begin(), xml.end()};
}

// A binary list of one dictionary whose keys and values are UTF-16 texts (the form binary lists
// use for anything that is not ASCII), each shorter than 15 units.
std::vector<uint8_t> Binary(const std::vector<std::pair<std::u16string, std::u16string>>& entries) {
    std::vector<uint8_t> out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<uint8_t> offsets;
    const size_t n = entries.size();
    offsets.push_back(static_cast<uint8_t>(out.size()));
    out.push_back(static_cast<uint8_t>(0xD0 | n));
    for (size_t i = 0; i < 2 * n; ++i) out.push_back(static_cast<uint8_t>(1 + i));  // keys, then values
    auto text = [&](const std::u16string& s) {
        offsets.push_back(static_cast<uint8_t>(out.size()));
        out.push_back(static_cast<uint8_t>(0x60 | s.size()));
        for (char16_t c : s) {
            out.push_back(static_cast<uint8_t>(c >> 8));
            out.push_back(static_cast<uint8_t>(c & 0xFF));
        }
    };
    for (auto& e : entries) text(e.first);
    for (auto& e : entries) text(e.second);
    const size_t table = out.size();
    out.insert(out.end(), offsets.begin(), offsets.end());
    auto be64 = [&](uint64_t v) {
        for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
    };
    out.insert(out.end(), {0, 0, 0, 0, 0, 0, 1, 1});  // unused, offset size 1, reference size 1
    be64(offsets.size());
    be64(0);
    be64(table);
    return out;
}

TEST(PropertyList, AnEntryWithANulInItsTextOrKeyIsRefusedByNameAndTheRestIsKept) {
    using std::string_literals::operator""s;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        nlohmann::json expected;                  // the whole list as read
        std::vector<std::string> errors;          // each in an error line, with the file's name
    } cases[] = {
        {"XML text",
         Xml("<key>IronSource_id</key><string>abc\0def</string><key>appId</key><string>com.test</string>"s),
         {{"appId", "com.test"}},
         {"\"IronSource_id\": the text \"abc\\u0000def\" holds a NUL byte"}},
        {"XML key that would stand in for another",
         Xml("<key>appId</key><string>real</string><key>appId\0evil</key><string>fake</string>"s),
         {{"appId", "real"}},
         {"the key \"appId\\u0000evil\" holds a NUL byte"}},
        {"XML, nested",
         Xml("<key>Ads</key><dict><key>Banner</key><string>b\0</string><key>Sizes</key>"
             "<array><integer>1</integer><string>\0</string><integer>2</integer></array></dict>"s),
         {{"Ads", {{"Sizes", {1, 2}}}}},
         {"\"Ads/Banner\": the text", "\"Ads/Sizes[1]\": the text"}},
        {"binary text", Binary({{u"k\u00e9", u"\u00e9\0y"s}, {u"ok", u"v\u00e9"}}),
         {{"ok", "v\u00e9"}}, {"\"k\u00e9\": the text"}},
        {"binary key", Binary({{u"k\u00e9\0z"s, u"v\u00e9"}, {u"ok", u"v\u00e9"}}),
         {{"ok", "v\u00e9"}}, {"the key \"k\u00e9\\u0000z\" holds a NUL byte"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testing::World world;
        std::string error;
        auto list = PropertyList::FromBytes(c.bytes, error, "test.plist");
        ASSERT_NE(list, nullptr) << error;
        EXPECT_EQ(list->root(), c.expected);
        for (const std::string& e : c.errors) {
            bool found = false;
            for (const engine::LogLine& line : world.logs().lines())
                found |= line.level == LogLevel::Error && line.text.find("test.plist: ") == 0 &&
                         line.text.find(e) != std::string::npos;
            EXPECT_TRUE(found) << "no error line with " << e;
        }
    }
}

// Lists and dictionaries nested past 256 levels: the one too deep is left out by name (reading
// it, and every later copy or dump, takes a stack frame a level), the rest is kept.
TEST(PropertyList, NestingPastTheLimitIsLeftOutByNameAndTheRestIsKept) {
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += i % 2 ? "<dict><key>k</key>" : "<array>";
    for (int i = 299; i >= 0; --i) deep += i % 2 ? "</dict>" : "</array>";
    engine::testing::World world;
    std::string error;
    auto list = PropertyList::FromBytes(Xml("<key>deep</key>" + deep + "<key>ok</key><string>v</string>"), error, "test.plist");
    ASSERT_NE(list, nullptr) << error;
    EXPECT_EQ(list->GetString("ok"), "v");
    const nlohmann::json* at = list->Find("deep");
    int levels = 0;
    while (at && (at->is_array() || at->is_object()) && !at->empty()) {
        at = at->is_array() ? &(*at)[0] : &(*at)["k"];
        ++levels;
    }
    EXPECT_EQ(levels, 254) << "the lists and dictionaries above the one too deep are kept";
    EXPECT_TRUE(world.logs().Contains("test.plist: \"deep[0]/k[0]/k", LogLevel::Error));
    EXPECT_TRUE(world.logs().Contains("nested deeper than 256 levels; the entry is ignored", LogLevel::Error));
}

// A binary list of arrays: array k names the objects in members[k] (two-byte offsets and
// references); the first array is the top.
std::vector<uint8_t> BinaryArrays(const std::vector<std::vector<uint16_t>>& members) {
    std::vector<uint8_t> out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<uint16_t> offsets;
    for (const auto& m : members) {
        offsets.push_back(uint16_t(out.size()));
        out.push_back(uint8_t(0xA0 | m.size()));
        for (uint16_t r : m) out.insert(out.end(), {uint8_t(r >> 8), uint8_t(r)});
    }
    const size_t table = out.size();
    for (uint16_t o : offsets) out.insert(out.end(), {uint8_t(o >> 8), uint8_t(o)});
    auto be64 = [&](uint64_t v) {
        for (int shift = 56; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
    };
    out.insert(out.end(), {0, 0, 0, 0, 0, 0, 2, 2});
    be64(members.size());
    be64(0);
    be64(table);
    return out;
}

// Binary lists name their members by index, so one member may be named many times. libplist
// copies it for every mention and descends without bound: a list whose parts, shared, would
// expand past a million values (21 arrays each naming the next twice: 2^21; the fuzz run's
// 200-byte file had 40 and exhausted memory), one nested too deep (a chain of 100,000 arrays
// overflowed the stack) or one that contains itself is refused whole, with the reason.
// Sharing within bounds reads as copies.
TEST(PropertyList, ABinaryListThatWouldExpandWithoutBoundIsRefused) {
    std::vector<std::vector<uint16_t>> doubling, chain, loop = {{1}, {0}};
    for (uint16_t k = 0; k < 21; ++k)
        doubling.push_back(k + 1 < 21 ? std::vector<uint16_t>{uint16_t(k + 1), uint16_t(k + 1)} : std::vector<uint16_t>{});
    for (uint16_t k = 0; k < 300; ++k)
        chain.push_back(k + 1 < 300 ? std::vector<uint16_t>{uint16_t(k + 1)} : std::vector<uint16_t>{});
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"doubling", BinaryArrays(doubling), "a binary property list that would expand to more than 1048576 values"},
        {"chain", BinaryArrays(chain), "a binary property list that nests deeper than 256 levels"},
        {"loop", BinaryArrays(loop), "a binary property list that holds an array or dictionary that contains itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(PropertyList::FromBytes(c.bytes, error, "test.plist"), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    auto shared = PropertyList::FromBytes(BinaryArrays({{1, 1, 2}, {2, 2}, {}}), error, "test.plist");
    ASSERT_NE(shared, nullptr) << error;
    EXPECT_EQ(shared->root(), nlohmann::json::parse("[[[], []], [[], []], []]"));
}

TEST(PropertyList, BytesThatAreNotUtf8AreKeptAndMessagesShowThemReplaced) {
    engine::testing::World world;
    std::string error;
    auto list = PropertyList::FromBytes(
        Xml("<key>list</key><array><string>a\xff</string></array><key>text</key><string>b\xfe</string>"), error,
        "test.plist");
    ASSERT_NE(list, nullptr) << error;
    EXPECT_EQ(list->GetString("text"), "b\xfe") << "a text is handed on as it is";
    EXPECT_EQ(list->root()["list"][0].get<std::string>(), "a\xff");
    EXPECT_EQ(list->GetString("list", "fallback"), "fallback");
    EXPECT_TRUE(world.logs().Contains("list: expected text, found [\"a\xef\xbf\xbd\"]", LogLevel::Warning));
    EXPECT_EQ(list->GetInt("list", 3), 3);
    EXPECT_FALSE(list->GetBool("list", false));
    EXPECT_EQ(list->GetReal("list", 0.5), 0.5);
}

}  // namespace
