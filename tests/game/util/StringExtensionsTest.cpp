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
    EXPECT_EQ(Split("a::b::", "::"), (Pieces{"a", "b", ""}));
    EXPECT_EQ(Split("::", "::"), (Pieces{"", ""}));
    EXPECT_EQ(Split("a:b", "::"), Pieces{"a:b"});
    EXPECT_EQ(Split("abc", ""), Pieces{"abc"}) << "an empty separator never matches";
}

TEST(StringExtensions, SplitWithACountKeepsTheRestInTheLastPiece) {
    EXPECT_EQ(Split("k=v=w", '=', 2), (Pieces{"k", "v=w"}));
    EXPECT_EQ(Split("k==w", '=', 3), (Pieces{"k", "", "w"}));
    EXPECT_EQ(Split("k=v", '=', 5), (Pieces{"k", "v"}));
    EXPECT_EQ(Split("k=v", '=', 1), Pieces{"k=v"});
    EXPECT_EQ(Split("k=v", '=', 0), Pieces{});
}

}  // namespace
