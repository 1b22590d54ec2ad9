// The manual page quotes the usage text and shows the version; both must
// stay what the program prints.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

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

// The library's page shows the same version, and its synopsis declares
// what the header declares.
TEST(LibraryManualPage, ShowsTheProjectVersion) {
    std::string page = kshifttest::readfile(std::string(KSHIFT_SOURCE_DIR) + "/docs/kshift.3");
    std::string th = page.substr(0, page.find('\n'));
    ASSERT_EQ(th.rfind(".TH KSHIFT 3 ", 0), 0u) << th;
    EXPECT_NE(th.find(" \"kshift " KSHIFT_VERSION "\" "), std::string::npos) << th;
}

// The declarations of kshift_ functions in C text, blanks and comments
// removed: "size_tkshift_convert(kshift_t*cd,...);".
std::vector<std::string> declarations(const std::string& c) {
    std::string bare;
    for (std::size_t i = 0; i < c.size(); i++) {
        if (c.compare(i, 2, "/*") == 0) {
            i = c.find("*/", i);
            if (i == std::string::npos) break;
            i++;
        } else if (c[i] != ' ' && c[i] != '\n') {
            bare += c[i];
        }
    }
    std::vector<std::string> found;
    std::regex declaration(R"((kshift_t\*|size_t|int|constchar\*)kshift_\w+\([^)]*\);)");
    for (std::sregex_iterator m(bare.begin(), bare.end(), declaration), end; m != end; ++m)
        found.push_back(m->str());
    return found;
}

// The synopsis as C: the .nf block after SYNOPSIS, with .B and .BI undone.
std::string synopsis(const std::string& page) {
    std::istringstream in(page);
    std::string line, text;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == ".SH SYNOPSIS") inside = true;
        if (inside && line == ".fi") break;
        if (!inside || line.rfind(".B", 0) != 0) continue;
        std::string words = line.substr(line.find(' ') + 1);
        for (char c : words)
            if (c != '"') text += c;
        text += '\n';
    }
    return text;
}

TEST(LibraryManualPage, SynopsisDeclaresWhatTheHeaderDeclares) {
    std::string page = kshifttest::readfile(std::string(KSHIFT_SOURCE_DIR) + "/docs/kshift.3");
    std::string header =
        kshifttest::readfile(std::string(KSHIFT_SOURCE_DIR) + "/include/kshift.h.in");
    std::vector<std::string> want = declarations(header);
    EXPECT_EQ(want.size(), 4u);
    EXPECT_EQ(declarations(synopsis(page)), want);
}

} // namespace
