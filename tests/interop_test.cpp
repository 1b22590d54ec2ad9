// kshift against the converters already on the machine, run as black boxes:
// glibc iconv, ICU uconv and Python's codecs. Each must read kshift's
// ISO-2022-KR as the text it came from, and kshift must read theirs back to
// the original bytes. Where a peer knowingly reads or writes otherwise, the
// difference is written down per peer and shown by a test of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "codecrun.h"
#include "runbinary.h"
#include "sizes.h"

namespace {

using kshifttest::readfile;
using kshifttest::runkshift;
using kshifttest::writefile;

// A KS C 5601 character the peer reads as one character in EUC-KR and as
// another in ISO-2022-KR (both readings in UTF-8).
struct tablediff {
    std::string euckr;
    std::string aseuckr;
    std::string asiso;
};

struct peer {
    std::string name;
    std::string package; // Debian's package of its program
    std::string fromiso; // ISO-2022-KR on standard input, UTF-8 out
    std::string toiso;   // UTF-8 in, ISO-2022-KR out
    std::string fromeuc; // EUC-KR in, UTF-8 out
    std::vector<tablediff> differences;
    std::string backslashas; // how it reads 0x5C in ISO-2022-KR
    bool writesbackslash;    // can write U+005C in ISO-2022-KR
    bool designatorfirst;    // starts its output with the designator
};

// Failures name the peer rather than dump its bytes.
void PrintTo(const peer& p, std::ostream* os) {
    *os << p.name;
}

std::string python(const char* from, const char* to) {
    return std::string("python3 -c 'import sys; sys.stdout.buffer.write("
                       "sys.stdin.buffer.read().decode(sys.argv[1]).encode(sys.argv[2]))' ") +
           from + " " + to;
}

const std::vector<peer>& peers() {
    static const std::vector<peer> list = {
        {"iconv",
         "libc-bin",
         "iconv -f ISO-2022-KR -t UTF-8",
         "iconv -f UTF-8 -t ISO-2022-KR",
         "iconv -f EUC-KR -t UTF-8",
         {},
         "\\",
         true,
         true},
        // ICU's ISO-2022-KR and EUC-KR tables disagree on six characters.
        {"uconv",
         "icu-devtools",
         "uconv --callback stop -f ISO-2022-KR -t UTF-8",
         "uconv --callback stop -f UTF-8 -t ISO-2022-KR",
         "uconv --callback stop -f EUC-KR -t UTF-8",
         {{"\xA1\xA4", "\u00B7", "\u30FB"},
          {"\xA1\xA9", "\u00AD", "\u2010"},
          {"\xA1\xAA", "\u2015", "\u2014"},
          {"\xA1\xAD", "\u223C", "\u301C"},
          {"\xA2\xA6", "\uFF5E", "\u02DC"},
          {"\xA2\xC1", "\u2299", "\u25C9"}},
         "\u20A9",
         false,
         true},
        {"python",
         "python3",
         python("iso2022_kr", "utf-8"),
         python("utf-8", "iso2022_kr"),
         python("euc_kr", "utf-8"),
         {},
         "\\",
         true,
         false},
    };
    return list;
}

struct result {
    int status;
    std::string out;
    std::string err;
};

result runshell(const std::string& command, const std::string& input) {
    std::string dir = kshifttest::scratchdir();
    writefile(dir + "/in", input);
    std::string line = command + " <'" + dir + "/in' >'" + dir + "/out' 2>'" + dir + "/err'";
    int st = std::system(line.c_str());
    result r{WIFEXITED(st) ? WEXITSTATUS(st) : 128, readfile(dir + "/out"), readfile(dir + "/err")};
    std::filesystem::remove_all(dir);
    return r;
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// Where two long texts part, for a failure message that fits on a screen.
std::string firstdiff(const std::string& got, const std::string& want) {
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) at++;
    std::size_t from = at < 20 ? 0 : at - 20;
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size()) +
           ", first difference at byte " + std::to_string(at) +
           "\n  got:  " + kshifttest::hex(got.substr(from, 40)) +
           "\n  want: " + kshifttest::hex(want.substr(from, 40));
}

std::string source(const char* path) {
    std::string bytes = readfile(std::string(KSHIFT_SOURCE_DIR) + "/" + path);
    if (bytes.empty()) ADD_FAILURE() << "missing fixture " << path;
    return bytes;
}

struct text {
    std::string name;
    std::string bytes;
};

std::vector<text> texts() {
    return {
        {"samples/hello.euckr", source("samples/hello.euckr")},
        {"tests/data/hangul.euckr", source("tests/data/hangul.euckr")},
        {"tests/data/ksc5601.euckr", source("tests/data/ksc5601.euckr")},
        {"ASCII only", "plain ASCII, no Korean\nsecond line\n"},
        {"last line without LF", "first\n\xB8\xB6\xC1\xF6\xB8\xB7 \xC1\xD9"},
        {"Korean past the hold", std::string(kshift::HOLDSIZE + 1, 'a') + "\xC7\xD1\xB1\xDB\n"},
    };
}

// What a peer should read in kshift's output: the text, with the empty line
// that the designator line leaves in front of the line of the first Korean
// byte, unless that byte stood too far into its line to be held back.
std::string withdesignatorline(const std::string& x) {
    std::size_t k = 0;
    while (k < x.size() &&
           !(static_cast<unsigned char>(x[k]) > 0xA0 && static_cast<unsigned char>(x[k]) < 0xFF))
        k++;
    if (k == x.size()) return x;
    std::size_t start = x.rfind('\n', k);
    start = start == std::string::npos ? 0 : start + 1;
    if (k - start > kshift::HOLDSIZE) return x;
    return x.substr(0, start) + "\n" + x.substr(start);
}

class Interop : public testing::TestWithParam<peer> {
  protected:
    void SetUp() override {
        // The program is the first word of its command.
        const std::string& toiso = GetParam().toiso;
        std::string program = toiso.substr(0, toiso.find(' '));
        if (runshell("command -v " + program, "").status != 0)
            GTEST_SKIP() << program << " is not installed (package " << GetParam().package << ")";
        result probe = runshell(GetParam().toiso, "a\n");
        if (probe.status != 0 || probe.out.empty())
            GTEST_SKIP() << GetParam().name << " cannot write ISO-2022-KR here";
    }

    // The peer's reading of EUC-KR bytes, in UTF-8.
    std::string fromeuc(const std::string& x) {
        result r = runshell(GetParam().fromeuc, x);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    // The same, with the characters it reads otherwise in ISO-2022-KR.
    std::string asiso(const std::string& x) {
        std::string u = fromeuc(x);
        for (const tablediff& d : GetParam().differences) u = replaced(u, d.aseuckr, d.asiso);
        return u;
    }

    std::string kshift(const std::vector<std::string>& args, const std::string& input) {
        kshifttest::runresult r = runkshift(args, input);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
};

TEST_P(Interop, ReadsKshiftOutputAsTheSameText) {
    for (const text& t : texts()) {
        SCOPED_TRACE(t.name);
        result r = runshell(GetParam().fromiso, kshift({}, t.bytes));
        EXPECT_EQ(r.status, 0) << r.err;
        std::string want = asiso(withdesignatorline(t.bytes));
        EXPECT_TRUE(r.out == want) << firstdiff(r.out, want);
    }
}

TEST_P(Interop, KshiftReadsItsOutputBackToTheOriginal) {
    for (const text& t : texts()) {
        SCOPED_TRACE(t.name);
        result r = runshell(GetParam().toiso, asiso(t.bytes));
        ASSERT_EQ(r.status, 0) << r.err;
        std::string got = kshift({"-u"}, r.out);
        EXPECT_TRUE(got == t.bytes) << firstdiff(got, t.bytes);
    }
}

TEST_P(Interop, TableDifferencesAreTheOnesAllowedFor) {
    for (const tablediff& d : GetParam().differences) {
        SCOPED_TRACE(kshifttest::hex(d.euckr));
        EXPECT_EQ(fromeuc(d.euckr + "\n"), d.aseuckr + "\n");
        result r = runshell(GetParam().fromiso, kshift({}, d.euckr + "\n"));
        EXPECT_EQ(r.out, "\n" + d.asiso + "\n");
    }
}

// kshift leaves the ASCII part alone, 0x5C included; ICU takes 0x5C in
// ISO-2022-KR for the WON SIGN and has no code for a backslash there.
TEST_P(Interop, BackslashInTheAsciiPart) {
    const std::string x = "C:\\temp \xC7\xD1\xB1\xDB\n";
    result read = runshell(GetParam().fromiso, kshift({}, x));
    EXPECT_EQ(read.out, "\nC:" + GetParam().backslashas + "temp \uD55C\uAE00\n");

    result written = runshell(GetParam().toiso, "C:\\temp \uD55C\uAE00\n");
    if (GetParam().writesbackslash) {
        ASSERT_EQ(written.status, 0) << written.err;
        EXPECT_EQ(kshift({"-u"}, written.out), x);
    } else {
        EXPECT_NE(written.status, 0) << "wrote " << kshifttest::hex(written.out);
    }
}

// A peer that starts its output with the designator turns the text's first
// LF into a designator line, which kshift removes like its own: the empty
// line is lost. Read the other way, the empty line stays.
TEST_P(Interop, TextStartingWithAnEmptyLine) {
    const std::string x = "\n\xC7\xD1\xB1\xDB\n";
    result read = runshell(GetParam().fromiso, kshift({}, x));
    EXPECT_EQ(read.out, "\n\n\uD55C\uAE00\n");

    result written = runshell(GetParam().toiso, "\n\uD55C\uAE00\n");
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(kshift({"-u"}, written.out), GetParam().designatorfirst ? x.substr(1) : x);
}

INSTANTIATE_TEST_SUITE_P(Peers, Interop, testing::ValuesIn(peers()),
                         [](const testing::TestParamInfo<peer>& info) { return info.param.name; });

} // namespace
