// End-to-end runs of the built binary: command line, messages, exit
// statuses and what is left in the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "codecrun.h"
#include "outfile.h"
#include "runbinary.h"
#include "sizes.h"
#include "tunables.h"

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

// As a standard stream's file: the stream is closed.
const std::string closed = "-";

// Names ending in '/' are directories; the rest are files with content.
using files = std::map<std::string, std::string>;

// A fresh directory for one test, removed with everything in it.
struct scratch {
    // On a disk file system, where a file-to-file run long enough for the
    // writer thread starts it, and its output is preallocated.
    std::string dir = kshifttest::diskscratchdir();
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
    // A standard stream's redirection: none, closed, or a file here.
    std::string stream(const std::string& name) const { return name == closed ? name : path(name); }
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

// Reports the first differing offset instead of printing megabytes.
testing::AssertionResult samebytes(const std::string& got, const std::string& want) {
    if (got == want) return testing::AssertionSuccess();
    std::size_t k = 0;
    while (k < got.size() && k < want.size() && got[k] == want[k]) k++;
    return testing::AssertionFailure()
           << "sizes " << got.size() << " and " << want.size() << ", first difference at offset "
           << k << ": " << kshifttest::hex(got.substr(k, 16)) << " instead of "
           << kshifttest::hex(want.substr(k, 16));
}

// Every file named in want has exactly that content; none named in absent exists.
void expectfiles(const scratch& s, const files& want, const std::vector<std::string>& absent) {
    for (const auto& [name, content] : want) {
        EXPECT_TRUE(s.exists(name)) << name;
        EXPECT_TRUE(samebytes(readfile(s.path(name)), content)) << name;
    }
    for (const auto& name : absent) EXPECT_FALSE(s.exists(name)) << name;
}

template <typename T> std::string byname(const testing::TestParamInfo<T>& info) {
    return info.param.name;
}

// Runs args followed by the operands "in" "out", with "in" made in s and
// standard input holding text too: a run that ends in the options opens
// neither.
runresult runbeforeoperands(const scratch& s, std::vector<std::string> args,
                            const std::string& argv0) {
    s.make({{"in", euc}});
    runoptions o;
    o.args = std::move(args);
    o.args.insert(o.args.end(), {"in", "out"});
    o.input = euc;
    o.dir = s.dir;
    o.argv0 = argv0;
    return runkshift(o);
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
    runresult r = runbeforeoperands(s, c.options, c.argv0);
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
        // Neither is among the letters, so neither comes back widened.
        usagecase{"HighByte", {"-\xE9"}, "kshift: unknown option \xE9\n" + usage("kshift")},
        usagecase{"ByteFF", {"-\xFF"}, "kshift: unknown option \xFF\n" + usage("kshift")},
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

// --help and --version, whole arguments where an option may stand: what
// they print on standard output, and that nothing is opened or converted.
struct wordcase {
    const char* name;
    std::vector<std::string> args; // the operands "in" "out" follow
    int status;
    std::string out;
    std::string err = "";
    std::string argv0 = "kshift";
};

void PrintTo(const wordcase& c, std::ostream* os) {
    *os << c.name;
}

const std::string version =
    "kshift " KSHIFT_VERSION "\n"
    "Copyright (c) 2026 kshift developers; MIT License, without warranty.\n";

class WordOptions : public testing::TestWithParam<wordcase> {};

TEST_P(WordOptions, PrintAndOpenNothing) {
    const wordcase& c = GetParam();
    scratch s;
    runresult r = runbeforeoperands(s, c.args, c.argv0);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(s.listing(), std::vector<std::string>{"in"});
}

INSTANTIATE_TEST_SUITE_P(
    Options, WordOptions,
    testing::Values(
        wordcase{"Help", {"--help"}, 0, usage("kshift")},
        wordcase{"HelpAfterDecode", {"-u", "--help"}, 0, usage("kshift")},
        wordcase{"HelpAfterACluster", {"-uu", "--help"}, 0, usage("kshift")},
        wordcase{"HelpBeforeDecode", {"--help", "-u"}, 0, usage("kshift")},
        wordcase{"HelpBeforeAWrongLetter", {"--help", "-x"}, 0, usage("kshift")},
        wordcase{"HelpShowsTheNameAfterTheLastSlash", {"--help"}, 0, usage("ks"), "", "/x/y/ks"},
        wordcase{"Version", {"--version"}, 0, version},
        wordcase{"VersionAfterDecode", {"-u", "--version"}, 0, version},
        wordcase{"VersionKeepsItsName", {"--version"}, 0, version, "", "/x/y/ks"},
        wordcase{"FirstWordWins", {"--version", "--help"}, 0, version},
        // Whatever comes first ends the run: -h and wrong letters as always.
        wordcase{"DashHBeforeHelp", {"-h", "--help"}, 255, "", usage("kshift")},
        wordcase{"DashHInAClusterBeforeHelp", {"-uh", "--help"}, 255, "", usage("kshift")},
        wordcase{"WrongLetterBeforeVersion",
                 {"-x", "--version"},
                 255,
                 "",
                 "kshift: unknown option x\n" + usage("kshift")},
        // Only the whole word counts; anything else is letters, as before.
        wordcase{
            "LongerWord", {"--helpx"}, 255, "", "kshift: unknown option -\n" + usage("kshift")},
        wordcase{
            "ShorterWord", {"--vers"}, 255, "", "kshift: unknown option -\n" + usage("kshift")},
        wordcase{
            "WithAValue", {"--help=all"}, 255, "", "kshift: unknown option -\n" + usage("kshift")},
        wordcase{"OtherCase", {"--HELP"}, 255, "", "kshift: unknown option -\n" + usage("kshift")},
        wordcase{"OneDash", {"-help"}, 255, "", usage("kshift")}),
    byname<wordcase>);

// A full or closed standard output is reported as for converted text.
TEST(WordOptionOutput, FailedWriteIsReported) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const char* word : {"--help", "--version"}) {
        for (const std::string& to : {std::string("/dev/full"), closed}) {
            runoptions o;
            o.args = {word};
            o.stdoutpath = to;
            runresult r = runkshift(o);
            EXPECT_EQ(r.status, 255) << word << " to " << to;
            EXPECT_EQ(r.err, "File (standard output) write error !\n") << word << " to " << to;
        }
    }
}

// Runs that succeed: which files are read and written, and what stdout gets.
struct runcase {
    const char* name;
    files before;
    std::vector<std::string> args;
    std::string input; // on standard input
    std::string out;   // expected on standard output
    files after;
    std::vector<std::string> absent = {};
    std::string stdoutfile = ""; // standard output appended to this file, or closed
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
    o.stdoutpath = s.stream(c.stdoutfile);
    o.filelimit = 1 << 20;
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
        // After the first operand nothing is an option any more.
        runcase{"OperandAfterOperandStartsWithDash",
                {{"in", euc}},
                {"in", "-u"},
                unread,
                "",
                {{"-u", iso}}},
        runcase{"DoubleDashThenDashU", {{"-u", euc}}, {"--", "-u"}, unread, iso, {}},
        // Past the options the words are file names like any other.
        runcase{"HelpAfterDoubleDashIsAFile", {{"--help", euc}}, {"--", "--help"}, unread, iso, {}},
        runcase{"VersionAfterAnOperandIsAFile",
                {{"in", euc}},
                {"in", "--version"},
                unread,
                "",
                {{"--version", iso}}},
        runcase{"DecodeThenDoubleDash",
                {{"-h", iso}},
                {"-u", "--", "-h", "-u"},
                unread,
                "",
                {{"-u", euc}}},
        runcase{"DashNamesAFile", {{"-", euc}}, {"-"}, unread, iso, {}},
        runcase{"DashNamesTheOutput", {{"in", euc}}, {"in", "-"}, unread, "", {{"-", iso}}},
        // Files opened while a standard stream is closed do not stand in for it.
        runcase{"OutputFileWhileStandardOutputClosed",
                {{"in", euc}},
                {"in", "out"},
                unread,
                "",
                {{"out", iso}},
                {},
                closed},
        // Nothing was to be written, so nothing failed.
        runcase{"EmptyInputToClosedStandardOutput", {{"in", ""}}, {"in"}, "", "", {}, {}, closed}),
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
    std::string stdinfile = "";  // standard input read from this file, or closed
    std::string stdoutfile = ""; // standard output appended to this file, or closed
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
    o.stdinpath = s.stream(c.stdinfile);
    o.stdoutpath = s.stream(c.stdoutfile);
    o.filelimit = 1 << 20;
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

// More than two operands is a slip of the shell, such as `kshift *.euckr >
// all`: refused before anything is opened, so the second file survives.
INSTANTIATE_TEST_SUITE_P(Operands, Failures,
                         testing::Values(failcase{"ThirdOperand",
                                                  {{"a", euc}, {"b", iso}, {"c", euc}},
                                                  {"a", "b", "c"},
                                                  usage("kshift"),
                                                  {{"a", euc}, {"b", iso}, {"c", euc}}},
                                         failcase{"ThirdOperandMissing",
                                                  {{"a", euc}},
                                                  {"-u", "a", "b", "c"},
                                                  usage("kshift"),
                                                  {{"a", euc}},
                                                  {"b", "c"}},
                                         failcase{"ThirdOperandAfterDoubleDash",
                                                  {{"a", euc}},
                                                  {"--", "a", "b", "-c"},
                                                  usage("kshift"),
                                                  {{"a", euc}},
                                                  {"b", "-c"}}),
                         byname<failcase>);

INSTANTIATE_TEST_SUITE_P(
    ReadingAndWriting, Failures,
    testing::Values(
        failcase{"DirectoryAsInput", {{"adir/", ""}}, {"adir"}, "File adir read error !\n", {}},
        // The input fails before its first byte: the output is left as it
        // was, and a new one never gets its name, where the system can make
        // a file without one.
        failcase{"DirectoryAsInputDecoding",
                 {{"adir/", ""}},
                 {"-u", "adir", "out"},
                 "File adir read error !\n",
                 kshift::unnamedoutput ? files{} : files{{"out", ""}},
                 kshift::unnamedoutput ? std::vector<std::string>{"out"}
                                       : std::vector<std::string>{}},
        failcase{"DirectoryAsInputLeavesOutput",
                 {{"adir/", ""}, {"out", "keep\n"}},
                 {"adir", "out"},
                 "File adir read error !\n",
                 {{"out", "keep\n"}}},
        failcase{"DirectoryAsInputDecodingLeavesOutput",
                 {{"adir/", ""}, {"out", "keep\n"}},
                 {"-u", "adir", "out"},
                 "File adir read error !\n",
                 {{"out", "keep\n"}}},
        // Empty but there before the run: not this run's to remove.
        failcase{"DirectoryAsInputLeavesAnEmptyOutput",
                 {{"adir/", ""}, {"out", ""}},
                 {"adir", "out"},
                 "File adir read error !\n",
                 {{"out", ""}}},
        failcase{
            "ClosedStandardInput", {}, {}, "File (standard input) read error !\n", {}, {}, closed},
        failcase{"ClosedStandardOutput",
                 {{"in", euc}},
                 {"in"},
                 "File (standard output) write error !\n",
                 {{"in", euc}},
                 {},
                 "",
                 closed},
        failcase{"ClosedStandardOutputFromStandardInput",
                 {},
                 {"-u"},
                 "File (standard output) write error !\n",
                 {},
                 {},
                 "",
                 closed},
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

// A line longer than a read, Korean runs across read boundaries, NUL and
// 0xFF within a line, and a last line without LF.
std::string longlines() {
    std::string s = std::string(300000, 'a') + "\xB0\xA1\n";
    for (int k = 0; k < 40000; k++) s += "\xC7\xD1\xB1\xDB ";
    s += "\nx";
    s += '\0';
    s += "y\xFF\xB0\xA1\xFF\n";
    return s + "end \xB0\xA1";
}

// The first Korean byte stands further from the start of its line than the
// encoder holds back.
std::string beyondhold() {
    return std::string(1200000, 'b') + "\xB0\xA1\nc\xB0\xA1\n";
}

std::string encodedwith(std::string (*make)()) {
    runresult r = runkshift({}, make());
    EXPECT_EQ(r.status, 0);
    return r.out;
}
std::string longlinesencoded() {
    return encodedwith(longlines);
}
std::string beyondholdencoded() {
    return encodedwith(beyondhold);
}

// Output of many turns, from an input long enough for the writer thread.
std::string manyturns() {
    std::string s;
    for (int i = 0; s.size() < std::max<std::size_t>(6000000, kshift::THREADFROM); i++)
        s += i % 7 ? "\xC7\xD1\xB1\xDB\xBE\xEE \xB9\xAE\xC0\xE5 text\n" : "plain line\n";
    return s;
}
std::string manyturnsencoded() {
    return encodedwith(manyturns);
}

// Lines without Korean fill part of a turn once the writer thread has
// started, then a line that all but fills the hold is released with its
// first Korean byte: the largest block of output the encoder makes, larger
// than a turn, lands in a turn already part full. The lines after it make
// the input long enough for the writer thread.
std::string holdintoturn() {
    std::string s;
    while (s.size() < kshift::LINESIZE + 700000) s += "ascii only\n";
    s += std::string(kshift::HOLDSIZE - 3, 'h') + "\xB0\xA1";
    for (int k = 0; k < 200000; k++)
        s += "\xB0\xA1"
             "a";
    s += "\n";
    while (s.size() < kshift::THREADFROM + kshift::HOLDSIZE) s += "after the hold \xB0\xA1\n";
    return s;
}

std::string smalltext() {
    return "plain\n\xB0\xA1 \xC7\xD1x\n\ntail \xB1\xDB";
}
std::string smalliso() {
    return "pre\n\x1B$)C\nx\x0E"
           "0!0\"\x0F y\n\x1B$)C\n\x0E"
           "0!";
}

// The same input from a file operand, from a file on standard input and
// through a pipe fed in pieces of the given sizes (0: as fast as it takes),
// into a pipe and into a file.
struct routecase {
    const char* name;
    bool decode;
    std::string (*input)();
    std::string want; // empty: what the codec makes of the input in one run
    std::vector<std::size_t> pieces;
};

void PrintTo(const routecase& c, std::ostream* os) {
    *os << c.name;
}

class Routes : public testing::TestWithParam<routecase> {};

TEST_P(Routes, GiveTheSameOutput) {
    const routecase& c = GetParam();
    scratch s;
    std::string input = c.input();
    s.make({{"in", input}});
    std::string want = c.want.empty() ? kshifttest::codecrun(c.decode, input) : c.want;
    std::vector<std::string> options;
    if (c.decode) options.push_back("-u");

    runoptions o;
    o.args = options;
    o.args.push_back("in");
    o.dir = s.dir;
    runresult fromfile = runkshift(o);
    EXPECT_EQ(fromfile.status, 0);
    EXPECT_TRUE(samebytes(fromfile.out, want)) << "file operand";

    o.args.push_back("out");
    EXPECT_EQ(runkshift(o).status, 0);
    EXPECT_TRUE(samebytes(readfile(s.path("out")), want)) << "file operand to file operand";

    o.args = options;
    o.stdinpath = s.path("in");
    EXPECT_TRUE(samebytes(runkshift(o).out, want)) << "file on standard input";

    o.stdoutpath = s.path("out2");
    EXPECT_EQ(runkshift(o).status, 0);
    EXPECT_TRUE(samebytes(readfile(s.path("out2")), want))
        << "file to file on the standard streams";

    o.stdinpath = "";
    o.stdoutpath = "";
    o.input = input;
    for (std::size_t piece : c.pieces) {
        o.piece = piece;
        runresult r = runkshift(o);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(samebytes(r.out, want)) << "pipe fed in pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Routes,
    testing::Values(
        routecase{"SmallEncode",
                  false,
                  smalltext,
                  "plain\n\x1B$)C\n\x0E"
                  "0!\x0F \x0EGQ\x0Fx\n\ntail \x0E"
                  "1[\x0F",
                  {0, 1, 2, 3}},
        routecase{
            "SmallDecode", true, smalliso, "pre\nx\xB0\xA1\xB0\xA2 y\n\xB0\xA1", {0, 1, 2, 3}},
        routecase{"LongLinesEncode", false, longlines, "", {0, 4097, 40001}},
        routecase{"LongLinesDecode", true, longlinesencoded, "", {0, 4097, 40001}},
        routecase{"BeyondTheHoldEncode", false, beyondhold, "", {0, 40001}},
        routecase{"BeyondTheHoldDecode", true, beyondholdencoded, "", {0, 40001}},
        routecase{"ManyTurnsEncode", false, manyturns, "", {0}},
        routecase{"ManyTurnsDecode", true, manyturnsencoded, "", {0}},
        routecase{"HoldIntoATurnPartFull", false, holdintoturn, "", {0}}),
    byname<routecase>);

// The input may end in the driver's turn or in the thread's, at any point
// of it: what the last turn leaves over is written either way. Each size
// here puts the end some 150 KB further into the turns.
TEST(Turns, TheInputMayEndAnywhere) {
    std::string line = "\xC7\xD1\xB1\xDB\xBE\xEE \xB9\xAE\xC0\xE5 text\n";
    std::string text;
    while (text.size() < kshift::THREADFROM + kshift::LINESIZE) text += line;
    for (int k = 0; k < 8; k++) {
        for (bool decode : {false, true}) {
            SCOPED_TRACE(testing::Message() << text.size() << " bytes, decode " << decode);
            scratch s;
            std::string input = decode ? kshifttest::codecrun(false, text) : text;
            s.make({{"in", input}});
            runoptions o;
            o.args = {"in", "out"};
            if (decode) o.args.insert(o.args.begin(), "-u");
            o.dir = s.dir;
            EXPECT_EQ(runkshift(o).status, 0);
            EXPECT_TRUE(samebytes(readfile(s.path("out")),
                                  decode ? text : kshifttest::codecrun(false, text)));
        }
        for (std::size_t n = text.size() + 150000; text.size() < n;) text += line;
    }
}

// Decoding what was encoded gives the input back, also for long lines.
TEST(RoundTrip, LongLines) {
    for (auto make : {longlines, beyondhold}) {
        std::string input = make();
        runresult enc = runkshift({}, input);
        runresult dec = runkshift({"-u"}, enc.out);
        EXPECT_EQ(enc.status, 0);
        EXPECT_EQ(dec.status, 0);
        EXPECT_TRUE(samebytes(dec.out, input));
    }
}

std::string samplepath() {
    return std::string(KSHIFT_SOURCE_DIR) + "/samples/hello.euckr";
}

TEST(Sample, EncodeThenDecodeGivesItBack) {
    scratch s;
    std::string sample = readfile(samplepath());
    ASSERT_FALSE(sample.empty());
    runresult enc = runkshift({samplepath(), s.path("enc")});
    runresult dec = runkshift({"-u", s.path("enc"), s.path("dec")});
    EXPECT_EQ(enc.status, 0);
    EXPECT_EQ(dec.status, 0);
    EXPECT_EQ(enc.err + dec.err, "");
    std::string encoded = readfile(s.path("enc"));
    for (unsigned char b : encoded) ASSERT_LT(b, 0x80) << "the sample encodes to 7 bits";
    EXPECT_TRUE(samebytes(readfile(s.path("dec")), sample));
}

} // namespace
