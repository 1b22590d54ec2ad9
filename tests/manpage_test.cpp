// The manual page quotes the usage text and shows the version; both must
// stay what the program prints.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "runbinary.h"

namespace {

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// The example block that follows the paragraph introducing the usage text,
// with the page's escapes undone and `program` standing for the name.
std::string usagefrompage(const std::string& page, const std::string& program) {
    std::istringstream in(page);
    std::string line, text;
    bool seen = false, inside = false;
    while (std::getline(in, line)) {
        if (line.find("The usage text") == 0) seen = true;
        if (seen && line == ".EX") {
            inside = true;
        } else if (inside && line == ".EE") {
            break;
        } else if (inside) {
            text += line + "\n";
        }
    }
    text = replaced(text, "\\fIprogram\\fP", program);
    text = replaced(text, "\\-", "-");
    return replaced(text, "\\(aq", "'");
}

TEST(ManualPage, QuotesTheUsageTextVerbatim) {
    std::string page = kshifttest::readfile(std::string(KSHIFT_SOURCE_DIR) + "/docs/kshift.1");
    ASSERT_FALSE(page.empty());
    kshifttest::runresult r = kshifttest::runkshift({"-h"}, "", "", "", "/usr/bin/kshift");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(usagefrompage(page, "kshift"), r.err);
}

// The page's header shows the version that the program prints and the
// package carries: the project's.
TEST(ManualPage, ShowsTheProjectVersion) {
    std::string page = kshifttest::readfile(std::string(KSHIFT_SOURCE_DIR) + "/docs/kshift.1");
    std::string th = page.substr(0, page.find('\n'));
    ASSERT_EQ(th.rfind(".TH KSHIFT 1 ", 0), 0u) << th;
    EXPECT_NE(th.find(" \"kshift " KSHIFT_VERSION "\" "), std::string::npos) << th;
    kshifttest::runresult r = kshifttest::runkshift({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "kshift " KSHIFT_VERSION);
}

} // namespace
