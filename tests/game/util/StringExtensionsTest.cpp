/*
 * Sets the rules for cutting text into pieces and for reading whole numbers. The splitters differ
 * in whether empty pieces survive and whether the number of pieces is limited, and the parser
 * accepts a text only as a whole.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/util/StringExtensions.h"

using namespace HCExtension::StringExtensions;
using Pieces = std::vector<std::string>;

namespace {

TEST(StringExtensions, SplitWithoutEmptyDropsEmptyPieces) {
    EXPECT_EQ(SplitWithoutEmpty("a,,b,", ','), (Pieces{"a", "b"}));
    EXPECT_EQ(SplitWithoutEmpty(",,,", ','), Pieces{});
    EXPECT_EQ(SplitWithoutEmpty("", ','), Pieces{});
    EXPECT_EQ(SplitWithoutEmpty("abc", ','), Pieces{"abc"});
}

TEST(StringExtensions, SplitByTextKeepsEmptyPieces) {
    // A separator at the end still opens a last, empty piece, so n matches always give n + 1
    // pieces.
    EXPECT_EQ(Split("a::b::", "::"), (Pieces{"a", "b", ""}));
    EXPECT_EQ(Split("::", "::"), (Pieces{"", ""}));
    EXPECT_EQ(Split("a:b", "::"), Pieces{"a:b"});
    EXPECT_EQ(Split("abc", ""), Pieces{"abc"}) << "an empty separator never matches";
}

// The count limits pieces, not cuts: with 2, the first = splits and the second stays in the text.
// A count of 1 therefore returns the text whole, and 0 returns nothing.
TEST(StringExtensions, SplitWithACountKeepsTheRestInTheLastPiece) {
    EXPECT_EQ(Split("k=v=w", '=', 2), (Pieces{"k", "v=w"}));
    EXPECT_EQ(Split("k==w", '=', 3), (Pieces{"k", "", "w"}));
    EXPECT_EQ(Split("k=v", '=', 5), (Pieces{"k", "v"}));
    EXPECT_EQ(Split("k=v", '=', 1), Pieces{"k=v"});
    EXPECT_EQ(Split("k=v", '=', 0), Pieces{});
}

}  // namespace

#include "game/util/WholeNumber.h"

namespace {

TEST(WholeNumber, SignedDecimalWithSurroundingSpaceOnly) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    const Case cases[] = {{"12", true, 12},        {" 30 ", true, 30},   {"+5", true, 5},      {"-7", true, -7},
                          {"\t-0\n", true, 0},       {"2147483647", true, 2147483647},
                          {"2147483648", false, 0}, {"", false, 0},     {"  ", false, 0},     {"3.5", false, 0},
                          {"1e3", false, 0},        {"+-3", false, 0},  {"--3", false, 0},    {"12a", false, 0},
                          {"0x10", false, 0}};
    for (const Case& c : cases) {
        // No case expects -99, so finding it afterwards shows that a failed parse wrote nothing.
        int value = -99;
        EXPECT_EQ(ParseWholeNumber(c.text, value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : -99) << '"' << c.text << "\" leaves the value alone when it fails";
    }
}

}  // namespace
