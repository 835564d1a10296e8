// Finding the line of a JSON pointer in text, for the loader's messages.
#include <gtest/gtest.h>

#include "content/json_location.h"

namespace ss::content {
namespace {

// Pointers and offsets are turned into positions in raw JSON text, and repeated member names are
// found with both their pointer and their offset. Lines and columns count from 1, and the expected
// ones follow from the exact spacing of the literals. Changing the indentation or line breaks of
// this text therefore means recounting the table that uses it.
constexpr std::string_view kText = R"({
  "a": [10,
        {"b~c": 1, "d/e": [true,
          "x"]}],
  "s": "br{ace\"s ]",
  "t": "\u00e9",
  "after": {"k": null}
})";

struct Case {
    const char* pointer;
    int line;
    int column;
};

TEST(JsonLocation, PointersLeadToTheLineAndColumnOfTheirValue) {
    const Case cases[] = {
        {"", 1, 1},
        {"/a", 2, 8},
        {"/a/0", 2, 9},
        {"/a/1", 3, 9},
        {"/a/1/b~0c", 3, 17},
        {"/a/1/d~1e/1", 4, 11},
        {"/s", 5, 8},
        {"/after/k", 7, 18},        // strings with brackets and escapes are skipped whole
        {"/after/missing", 7, 12},  // the deepest value that exists
        {"/a/7", 2, 8},
    };
    for (const Case& c : cases) {
        const TextPosition p = PositionOfPointer(kText, c.pointer);
        EXPECT_EQ(p.line, c.line) << c.pointer;
        EXPECT_EQ(p.column, c.column) << c.pointer;
    }
}

TEST(JsonLocation, UnicodeEscapesInKeysMatchTheirDecodedName) {
    // The pointer holds UTF-8 bytes while the text spells the letters as escapes. Columns count
    // the text as written: each escape takes six, which puts the value at 19.
    const TextPosition p = PositionOfPointer("{\n \"\\u00e9t\\u00e9\": 1}", "/\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(p.line, 2);
    EXPECT_EQ(p.column, 19);
}

TEST(JsonLocation, RepeatedMemberNamesAreFoundWithTheirPointer) {
    EXPECT_FALSE(FindDuplicateKey(kText));
    EXPECT_FALSE(FindDuplicateKey(R"([{"a": 1}, {"a": 2}, {"b": {"a": 1}, "a": "a"}])"))
        << "other objects may repeat";
    // The string value holds a comma, a colon and an escaped quote, none of which may be taken for
    // structure.
    const std::string text = R"({"x": [1, {"k": "v", "s": "a,b:\"c", "k~/": 0, "k": 1}]})";
    auto found = FindDuplicateKey(text);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pointer, "/x/1/k");
    EXPECT_EQ(text.substr(found->offset, 4), "\"k\":");
}

TEST(JsonLocation, ARepeatedNameIsFoundAmongManyWhereverItRepeats) {
    // Every name also appears in an inner object, which is no repeat; the last member
    // repeats one name of the outer object.
    std::string text = "{";
    for (int i = 0; i < 20000; ++i)
        text += "\"k" + std::to_string(i) + "\": {\"k" + std::to_string(i) + "\": 0}, ";
    // The control: the same members with a fresh last name hold no repeat. The sum is a temporary,
    // so text itself stays open for the next line.
    EXPECT_FALSE(FindDuplicateKey(text + "\"last\": 1}"));
    text += "\"k12345\": 1}";
    auto found = FindDuplicateKey(text);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pointer, "/k12345");
    // Comparing to the end of the text proves the offset is that of the second occurrence, at its
    // opening quote.
    EXPECT_EQ(text.substr(found->offset), "\"k12345\": 1}");
}

TEST(JsonLocation, ALeadingByteOrderMarkIsNoPartOfTheText) {
    const std::string text = "\xEF\xBB\xBF{\n  \"a\": {\"b\": 1, \"b\": 2}\n}";
    EXPECT_EQ(PositionOfPointer(text, "/a").line, 2);
    // Offsets count the three bytes of the mark, though columns do not.
    EXPECT_EQ(PositionOfOffset(text, 3).column, 1)
        << "the first character after the mark is column 1";
    auto found = FindDuplicateKey(text);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pointer, "/a/b");
}

TEST(JsonLocation, EmptyTextHasNoPosition) {
    EXPECT_EQ(PositionOfPointer("  ", "/a").line, 0);
}

}  // namespace
}  // namespace ss::content
