/*
 * Compares the JSON string writer's output, quotes included, with exact expected bytes.
 */
#include "core/json.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(JsonString, EscapesWhatJsonRequires) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\r\n\t\b\f", "\"\\r\\n\\t\\b\\f\""},
        {std::string("\0\x1f", 2), "\"\\u0000\\u001f\""},
        {"\xD0\x98\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xD0\x98\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {"\xC0\xAF", "\"\\ufffd\\ufffd\""},
        {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"\xE2\x82", "\"\\ufffd\\ufffd\""},
    };
    for (const auto& [text, json] : cases) {
        std::string out;
        vx::AppendJsonString(out, text);
        EXPECT_EQ(out, json);
    }
}

}  // namespace
