// Which addresses the game hands to the system's browser: web addresses written plainly, so
// that whatever opens one (xdg-open, a browser tab) sees one address and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "engine/device.h"
#include "support/clean_globals.h"

namespace {

TEST(WebAddress, OnlyPlainHttpAndHttpsAddressesAreHandedOn) {
    using namespace std::string_literals;
    vx::test::CleanGlobals clean;
    const struct {
        std::string url;
        bool opened;
    } cases[] = {
        {"https://example.org/a", true},
        {"http://x", true},
        {"https://a.example/p?q=1&r=2;s=$t#frag", true},
        {"https://a.example/%20(x)*'!,+~", true},
        {"", false},
        {"https://", false},
        {"http:/x", false},
        {"ftp://x", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {" https://x", false},
        {"https://a b", false},
        {"https://a\tb", false},
        {"https://a\nb", false},
        {"https://a\"b", false},
        {"https://a<b", false},
        {"https://a>b", false},
        {"https://a\\b", false},
        {"https://a^b", false},
        {"https://a`b", false},
        {"https://a{b", false},
        {"https://a|b", false},
        {"https://a}b", false},
        {"https://a\x7f", false},
        {"https://\xc3\xa9t\xc3\xa9", false},  // written out it is %C3%A9
        {"https://a\0b"s, false},
    };
    std::vector<std::string> opened;
    vx::Device::SetOpener([&](const std::string& u) { opened.push_back(u); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        vx::Log::Capture log;
        EXPECT_EQ(vx::Device::IsWebAddress(c.url), c.opened);
        EXPECT_EQ(vx::Device::OpenURL(c.url), c.opened);
        EXPECT_EQ(opened, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{});
        // A refusal is one line of text, whatever the address held.
        ASSERT_EQ(log.lines().size(), c.opened ? 0u : 1u);
        if (!c.opened) {
            EXPECT_EQ(log.lines()[0].level, vx::LogLevel::Error);
            EXPECT_EQ(log.lines()[0].text.find_first_of(std::string("\n\t\0", 3)),
                      std::string::npos);
        }
    }
}

}  // namespace
