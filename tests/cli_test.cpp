// End-to-end runs of the built binary: command line, messages, exit
// statuses and what is left in the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runbinary.h"

namespace {

namespace fs = std::filesystem;
using kshifttest::readfile;
using kshifttest::runkshift;
using kshifttest::runoptions;
using kshifttest::runresult;
using kshifttest::writefile;

std::string usage(const std::string& p) {
    return "Usage: " + p + " [-h] [-u] [input file [output file] ]\n" +
           "\t -h : prints this help\n"
           "\t -u : ISO-2022-KR -> KSC 5601\n"
           "\t      without '-u', KSC 5601 -> ISO-2022-KR\n"
           "\t standard input(output) is assumed when\n"
           "\t input(output) file isn't specified.\n";
}

// A two-line text and its ISO-2022-KR form: the designator line comes
// right ahead of the first line with a Korean byte.
const std::string euc = "ab\nc\xB0\xA1\n";
const std::string iso = "ab\n\x1B$)C\nc\x0E"
                        "0!\x0F\n";

// Names ending in '/' are directories; the rest are files with content.
using files = std::map<std::string, std::string>;

// A fresh directory for one test, removed with everything in it.
struct scratch {
    std::string dir = kshifttest::scratchdir();
    ~scratch() { fs::remove_all(dir); }
    // Absolute names pass unchanged, so that /dev/full can stand in a table.
    std::string path(const std::string& name) const {
        return name.empty() || name[0] == '/' ? name : dir + "/" + name;
    }
    void make(const files& names) const {
        for (const auto& [name, content] : names) {
            if (name.back() == '/')
                fs::create_directory(path(name));
            else
                writefile(path(name), content);
        }
    }
    bool exists(const std::string& name) const {
        return fs::exists(fs::symlink_status(path(name)));
    }
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Every file named in want has exactly that content; none named in absent exists.
void expectfiles(const scratch& s, const files& want, const std::vector<std::string>& absent) {
    for (const auto& [name, content] : want) {
        EXPECT_TRUE(s.exists(name)) << name;
        EXPECT_EQ(readfile(s.path(name)), content) << name;
    }
    for (const auto& name : absent) EXPECT_FALSE(s.exists(name)) << name;
}

template <typename T> std::string byname(const testing::TestParamInfo<T>& info) {
    return info.param.name;
}

// -h and wrong letters: usage on standard error, status 255, nothing opened.
struct usagecase {
    const char* name;
    std::vector<std::string> options; // the operands "in" "out" follow
    std::string err;
    std::string argv0 = "kshift";
};

void PrintTo(const usagecase& c, std::ostream* os) {
    *os << c.name;
}

class Usage : public testing::TestWithParam<usagecase> {};

TEST_P(Usage, GoesToStandardErrorAlone) {
    const usagecase& c = GetParam();
    scratch s;
    s.make({{"in", euc}});
    runoptions o;
    o.args = c.options;
    o.args.insert(o.args.end(), {"in", "out"});
    o.input = euc;
    o.dir = s.dir;
    o.argv0 = c.argv0;
    runresult r = runkshift(o);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(s.listing(), std::vector<std::string>{"in"});
}

INSTANTIATE_TEST_SUITE_P(
    Options, Usage,
    testing::Values(
        usagecase{"Help", {"-h"}, usage("kshift")},
        usagecase{"HelpAfterDecodeInOneArgument", {"-uh"}, usage("kshift")},
        usagecase{"HelpAfterDecode", {"-u", "-h"}, usage("kshift")},
        usagecase{"DecodeAfterHelp", {"-hu"}, usage("kshift")},
        usagecase{"HelpAfterDoubleDecode", {"-u", "-u", "-h"}, usage("kshift")},
        usagecase{"UnknownLetter", {"-x"}, "kshift: unknown option x\n" + usage("kshift")},
        usagecase{"UnknownAfterDecode", {"-ux"}, "kshift: unknown option x\n" + usage("kshift")},
        // The run ends at the first wrong letter: one line only.
        usagecase{
            "UnknownBeforeHelp", {"-xh", "-q"}, "kshift: unknown option x\n" + usage("kshift")},
        usagecase{"Colon", {"-:"}, "kshift: unknown option :\n" + usage("kshift")},
        usagecase{"LongerThanDoubleDash", {"--u"}, "kshift: unknown option -\n" + usage("kshift")}),
    byname<usagecase>);

// The usage text shows the name after the last '/'; the scanner's line shows it whole.
INSTANTIATE_TEST_SUITE_P(
    ProgramName, Usage,
    testing::Values(usagecase{"WithDirectories", {"-h"}, usage("kshift"), "/x/y/kshift"},
                    usagecase{"Relative", {"-h"}, usage("ks"), "./bin/ks"},
                    usagecase{"EndingInSlash", {"-h"}, usage(""), "a/"},
                    usagecase{
                        "BackslashDoesNotSeparate", {"-h"}, usage("c:\\bin\\ks"), "c:\\bin\\ks"},
                    usagecase{"WholeInUnknownLine",
                              {"-q"},
                              "/x/y/kshift: unknown option q\n" + usage("kshift"),
                              "/x/y/kshift"}),
    byname<usagecase>);

// Runs that succeed: which files are read and written, and what stdout gets.
struct runcase {
    const char* name;
    files before;
    std::vector<std::string> args;
    std::string input; // on standard input
    std::string out;   // expected on standard output
    files after;
    std::vector<std::string> absent = {};
    std::string stdoutfile = ""; // standard output appended to this file
};

void PrintTo(const runcase& c, std::ostream* os) {
    *os << c.name;
}

class Runs : public testing::TestWithParam<runcase> {};

TEST_P(Runs, ConvertWhatTheOperandsName) {
    const runcase& c = GetParam();
    scratch s;
    s.make(c.before);
    runoptions o;
    o.args = c.args;
    o.input = c.input;
    o.dir = s.dir;
    o.stdoutpath = c.stdoutfile.empty() ? "" : s.path(c.stdoutfile);
    runresult r = runkshift(o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.out);
    expectfiles(s, c.after, c.absent);
}

// Standard input holds this when a run must not read it.
const std::string unread = "not to be read \xB0\xA1\n";

INSTANTIATE_TEST_SUITE_P(
    Operands, Runs,
    testing::Values(
        runcase{"NoneEncodes", {}, {}, euc, iso, {}},
        runcase{"NoneDecodes", {}, {"-u"}, iso, euc, {}},
        runcase{"DecodeTwice", {}, {"-u", "-u"}, iso, euc, {}},
        runcase{"DecodeTwiceInOneArgument", {}, {"-uu"}, iso, euc, {}},
        runcase{"OneEncodes", {{"in", euc}}, {"in"}, unread, iso, {{"in", euc}}},
        runcase{"OneDecodes", {{"in", iso}}, {"-u", "in"}, unread, euc, {}},
        runcase{"Two", {{"in", euc}}, {"in", "out"}, unread, "", {{"in", euc}, {"out", iso}}},
        runcase{"TwoDecoding", {{"in", iso}}, {"-u", "in", "out"}, unread, "", {{"out", euc}}},
        // An existing output is emptied first: no tail of its old content stays.
        runcase{"OutputReplaced",
                {{"in", euc}, {"out", std::string(100, 'z')}},
                {"in", "out"},
                unread,
                "",
                {{"out", iso}}},
        runcase{"ThirdIgnored",
                {{"in", euc}},
                {"in", "out", "third", "fourth"},
                unread,
                "",
                {{"out", iso}},
                {"third", "fourth"}},
        // After the first operand nothing is an option any more.
        runcase{"OperandAfterOperandStartsWithDash",
                {{"in", euc}},
                {"in", "-u"},
                unread,
                "",
                {{"-u", iso}}},
        runcase{"DoubleDashThenDashU", {{"-u", euc}}, {"--", "-u"}, unread, iso, {}},
        runcase{"DecodeThenDoubleDash",
                {{"-h", iso}},
                {"-u", "--", "-h", "-u"},
                unread,
                "",
                {{"-u", euc}}},
        runcase{"DashNamesAFile", {{"-", euc}}, {"-"}, unread, iso, {}},
        runcase{"DashNamesTheOutput", {{"in", euc}}, {"in", "-"}, unread, "", {{"-", iso}}}),
    byname<runcase>);

INSTANTIATE_TEST_SUITE_P(
    Inputs, Runs,
    testing::Values(
        runcase{"EmptyStandardInput", {}, {}, "", "", {}},
        runcase{"EmptyStandardInputDecoding", {}, {"-u"}, "", "", {}},
        runcase{"EmptyFileToNewFile", {{"in", ""}}, {"in", "out"}, "", "", {{"out", ""}}},
        runcase{"EmptyFileEmptiesOutput",
                {{"in", ""}, {"out", "old\n"}},
                {"-u", "in", "out"},
                "",
                "",
                {{"out", ""}}},
        // Nothing can be lost from an empty file, so it may be its own output.
        runcase{"EmptyFileIsItsOwnOutput", {{"f", ""}}, {"f", "f"}, "", "", {{"f", ""}}},
        runcase{
            "EmptyFileIsItsOwnStandardOutput", {{"f", ""}}, {"f"}, "", "", {{"f", ""}}, {}, "f"},
        runcase{"LastLineWithoutLF",
                {},
                {},
                "ab\nc\xB0\xA1",
                "ab\n\x1B$)C\nc\x0E"
                "0!\x0F",
                {}},
        runcase{"AsciiLastLineWithoutLF", {}, {}, "ab\ncd", "ab\ncd", {}},
        runcase{"LastLineWithoutLFDecoding",
                {},
                {"-u"},
                "ab\n\x1B$)C\nc\x0E"
                "0!\x0F",
                "ab\nc\xB0\xA1",
                {}},
        runcase{"LastLineEndsShiftedDecoding",
                {},
                {"-u"},
                "\x1B$)C\nc\x0E"
                "0!",
                "c\xB0\xA1",
                {}}),
    byname<runcase>);

// Runs that fail: one message, status 255, and the files as they were.
struct failcase {
    const char* name;
    files before;
    std::vector<std::string> args;
    std::string err;
    files after;
    std::vector<std::string> absent = {};
    std::string stdinfile = "";  // standard input read from this file
    std::string stdoutfile = ""; // standard output appended to this file
    std::vector<std::pair<std::string, std::string>> hardlinks = {}; // name, target
};

void PrintTo(const failcase& c, std::ostream* os) {
    *os << c.name;
}

class Failures : public testing::TestWithParam<failcase> {};

TEST_P(Failures, AreReportedOnce) {
    const failcase& c = GetParam();
    for (const auto& p : {c.stdinfile, c.stdoutfile})
        if (p == "/dev/full" && !fs::exists(p)) GTEST_SKIP() << "no /dev/full";
    scratch s;
    s.make(c.before);
    for (const auto& [name, target] : c.hardlinks)
        fs::create_hard_link(s.path(target), s.path(name));
    runoptions o;
    o.args = c.args;
    o.input = euc;
    o.dir = s.dir;
    o.stdinpath = s.path(c.stdinfile);
    o.stdoutpath = s.path(c.stdoutfile);
    runresult r = runkshift(o);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, c.err);
    if (c.stdoutfile.empty()) {
        EXPECT_EQ(r.out, "");
    }
    expectfiles(s, c.after, c.absent);
}

INSTANTIATE_TEST_SUITE_P(
    Opening, Failures,
    testing::Values(failcase{"MissingInput", {}, {"nosuch"}, "File nosuch open error !\n", {}},
                    failcase{"MissingInputCreatesNoOutput",
                             {},
                             {"nosuch", "out"},
                             "File nosuch open error !\n",
                             {},
                             {"out"}},
                    failcase{"MissingInputLeavesOutput",
                             {{"out", "keep\n"}},
                             {"-u", "nosuch", "out"},
                             "File nosuch open error !\n",
                             {{"out", "keep\n"}}},
                    failcase{"OutputInMissingDirectory",
                             {{"in", euc}},
                             {"in", "nodir/out"},
                             "File nodir/out open error !\n",
                             {{"in", euc}},
                             {"nodir"}},
                    failcase{"OutputIsADirectory",
                             {{"in", euc}, {"adir/", ""}},
                             {"in", "adir"},
                             "File adir open error !\n",
                             {{"in", euc}}}),
    byname<failcase>);

INSTANTIATE_TEST_SUITE_P(
    ReadingAndWriting, Failures,
    testing::Values(
        failcase{"DirectoryAsInput", {{"adir/", ""}}, {"adir"}, "File adir read error !\n", {}},
        failcase{"DirectoryAsInputDecoding",
                 {{"adir/", ""}},
                 {"-u", "adir", "out"},
                 "File adir read error !\n",
                 {{"out", ""}}},
        failcase{"FullOutputFile",
                 {{"in", euc}},
                 {"in", "/dev/full"},
                 "File /dev/full write error !\n",
                 {{"in", euc}}},
        failcase{"FullStandardOutput",
                 {{"in", euc}},
                 {"in"},
                 "File (standard output) write error !\n",
                 {{"in", euc}},
                 {},
                 "",
                 "/dev/full"},
        failcase{"FullStandardOutputFromStandardInput",
                 {},
                 {"-u"},
                 "File (standard output) write error !\n",
                 {},
                 {},
                 "",
                 "/dev/full"}),
    byname<failcase>);

// The input file as the output would be emptied or grow without end.
INSTANTIATE_TEST_SUITE_P(SameFile, Failures,
                         testing::Values(failcase{"BothOperands",
                                                  {{"f", euc}},
                                                  {"f", "f"},
                                                  "File f is the input file !\n",
                                                  {{"f", euc}}},
                                         failcase{"BothOperandsDecoding",
                                                  {{"f", iso}},
                                                  {"-u", "f", "f"},
                                                  "File f is the input file !\n",
                                                  {{"f", iso}}},
                                         failcase{"OtherPathToTheSameFile",
                                                  {{"f", euc}, {"d/", ""}},
                                                  {"f", "d/../f"},
                                                  "File d/../f is the input file !\n",
                                                  {{"f", euc}}},
                                         failcase{"HardLink",
                                                  {{"f", euc}},
                                                  {"f", "g"},
                                                  "File g is the input file !\n",
                                                  {{"f", euc}, {"g", euc}},
                                                  {},
                                                  "",
                                                  "",
                                                  {{"g", "f"}}},
                                         failcase{"StandardOutputAppendsToInputOperand",
                                                  {{"f", euc}},
                                                  {"f"},
                                                  "File (standard output) is the input file !\n",
                                                  {{"f", euc}},
                                                  {},
                                                  "",
                                                  "f"},
                                         failcase{"StandardOutputAppendsToStandardInput",
                                                  {{"f", euc}},
                                                  {},
                                                  "File (standard output) is the input file !\n",
                                                  {{"f", euc}},
                                                  {},
                                                  "f",
                                                  "f"},
                                         failcase{"StandardOutputAppendsToStandardInputDecoding",
                                                  {{"f", iso}},
                                                  {"-u"},
                                                  "File (standard output) is the input file !\n",
                                                  {{"f", iso}},
                                                  {},
                                                  "f",
                                                  "f"}),
                         byname<failcase>);

} // namespace
