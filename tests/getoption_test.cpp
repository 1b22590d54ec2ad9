// The option scanner, driven call by call over small argument vectors.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "getoption.h"

namespace {

// Steps kshift::getoption through short argument vectors and checks what each call returns and
// what it leaves in optind and optarg, then compares everything written to stderr over the whole
// case. The cases are tables of expected steps, run by one parameterized test body; nextargument
// and resetoption have tests of their own. The scanner keeps its place between calls outside its
// parameters, so each test body calls resetoption before its first scan, and the order of the
// steps matters.
constexpr int END = -1;
const std::optional<std::string> none;

// The message shows argv[0] whole, directories included.
const std::string argv0 = "/opt/bin/kshift";
// The letter is passed as a string so that a byte such as 0xE9 goes into the message unchanged.
// Cases with several bad letters join the messages in call order.
std::string unknown(const std::string& letter) {
    return argv0 + ": unknown option " + letter + "\n";
}

// One call of getoption and what it must leave behind.
struct step {
    // The letter found, '?' for an unknown one, or END. High bytes are written less 256: 0xE9
    // gives 233 - 256 = -23, and 0xFF gives -1, the same as END.
    int result;
    // Moves past an element as soon as its first letter is returned: for "-hu" both 'h' and 'u'
    // expect 2. It therefore cannot tell whether a cluster is finished.
    int optind;
    // Empty means a null optarg, which differs from an empty argument: "-o" followed by "" expects
    // "" here.
    std::optional<std::string> optarg;
};

struct scancase {
    const char* name;
    const char* optstring;
    std::vector<std::string> args; // behind argv[0]
    // May stop before END; err then covers just the calls listed.
    std::vector<step> steps;
    // Cases that leave this out also check that nothing is printed, as for an option whose
    // argument is missing.
    std::string err = "";
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// scancase.
void PrintTo(const scancase& c, std::ostream* os) {
    *os << c.name;
}

// optarg must point into the caller's strings, never at a copy.
bool pointsinto(const char* p, const std::vector<std::string>& strings) {
    // The end is included because an empty argument points at its terminating NUL, where p equals
    // s.data() + s.size().
    for (const auto& s : strings)
        if (p >= s.data() && p <= s.data() + s.size()) return true;
    return false;
}

class GetOption : public testing::TestWithParam<scancase> {};

// GoogleTest accepts just letters, digits and underscores in these names, and they must be unique
// within one instantiation.
std::string byname(const testing::TestParamInfo<scancase>& info) {
    return info.param.name;
}

TEST_P(GetOption, CallByCall) {
    const scancase& c = GetParam();
    // Owns the bytes that argv points to. It must not grow once argv is filled, since a
    // reallocation would leave those pointers dangling.
    std::vector<std::string> strings{argv0};
    strings.insert(strings.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (auto& s : strings) argv.push_back(s.data());
    // Ends the vector as main's argv does and is not counted in argc: "-o", "file", "x" give argc
    // 4 and five pointers.
    argv.push_back(nullptr);
    int argc = static_cast<int>(strings.size());

    kshift::resetoption();
    testing::internal::CaptureStderr();
    for (std::size_t k = 0; k < c.steps.size(); k++) {
        const step& want = c.steps[k];
        int got = kshift::getoption(argc, argv.data(), c.optstring);
        SCOPED_TRACE("call " + std::to_string(k + 1));
        EXPECT_EQ(got, want.result);
        EXPECT_EQ(kshift::optind, want.optind);
        if (want.optarg) {
            // Stops the test on null, because building a std::string from a null pointer is
            // undefined.
            ASSERT_NE(kshift::optarg, nullptr);
            EXPECT_EQ(std::string(kshift::optarg), *want.optarg);
            EXPECT_TRUE(pointsinto(kshift::optarg, strings));
        } else {
            // Catches an optarg left over from an earlier call: after "-o file" the END step
            // expects null again.
            EXPECT_EQ(kshift::optarg, nullptr);
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
}

// The end of the options is not remembered: the calls after -1 look again.
INSTANTIATE_TEST_SUITE_P(
    Letters, GetOption,
    testing::Values(
        scancase{"NoArguments", "hu", {}, {{END, 1, none}, {END, 1, none}}},
        scancase{"OptionThenOperands", "hu", {"-u", "in", "out"}, {{'u', 2, none}, {END, 2, none}}},
        scancase{"Cluster", "hu", {"-hu", "in"}, {{'h', 2, none}, {'u', 2, none}, {END, 2, none}}},
        scancase{"SeparateOptions",
                 "hu",
                 {"-h", "-u"},
                 {{'h', 2, none}, {'u', 3, none}, {END, 3, none}}},
        scancase{"RepeatedLetter",
                 "hu",
                 {"-uu", "-u"},
                 {{'u', 2, none}, {'u', 2, none}, {'u', 3, none}, {END, 3, none}}},
        scancase{"OperandStopsTheScan", "hu", {"in", "-u"}, {{END, 1, none}, {END, 1, none}}},
        scancase{"DashAloneIsAnOperand", "hu", {"-", "-u"}, {{END, 1, none}, {END, 1, none}}},
        scancase{"EmptyArgumentIsAnOperand", "hu", {"", "-u"}, {{END, 1, none}, {END, 1, none}}},
        scancase{"DoubleDashIsSkipped", "hu", {"-u", "--", "-h"}, {{'u', 2, none}, {END, 3, none}}},
        // A call after the -1 of "--" takes up what follows it afresh.
        scancase{"CallAfterDoubleDash",
                 "hu",
                 {"--", "-u"},
                 {{END, 2, none}, {'u', 3, none}, {END, 3, none}}},
        scancase{"LongerThanDoubleDashIsACluster",
                 "hu",
                 {"--u"},
                 {{'?', 2, none}, {'u', 2, none}, {END, 2, none}},
                 unknown("-")}),
    byname);

// An unknown letter costs one '?' and the scan goes on in the same element: "-uxh" gives 'u', '?',
// 'h', then END, all with optind 2.
INSTANTIATE_TEST_SUITE_P(
    Rejected, GetOption,
    testing::Values(
        scancase{
            "UnknownLetter", "hu", {"-x", "in"}, {{'?', 2, none}, {END, 2, none}}, unknown("x")},
        scancase{"RestOfClusterGoesOn",
                 "hu",
                 {"-uxh"},
                 {{'u', 2, none}, {'?', 2, none}, {'h', 2, none}, {END, 2, none}},
                 unknown("x")},
        scancase{"ColonWithoutColonLetters", "hu", {"-:"}, {{'?', 2, none}}, unknown(":")},
        scancase{"ColonAlthoughListed", "a:", {"-:"}, {{'?', 2, none}}, unknown(":")},
        // A leading ':' asks some getopts to keep quiet; this one still reports.
        scancase{"LeadingColonStillReports",
                 ":a",
                 {"-x", "-:"},
                 {{'?', 2, none}, {'?', 3, none}},
                 unknown("x") + unknown(":")},
        scancase{"TwoUnknownLetters",
                 "hu",
                 {"-qz"},
                 {{'?', 2, none}, {'?', 2, none}, {END, 2, none}},
                 unknown("q") + unknown("z")}),
    byname);

// An argument in the same element leaves optind at 2, one in the next element at 3. A missing one
// still returns its letter, with optarg null and optind one beyond argc (3 for argc 2), and later
// calls must keep returning END there.
INSTANTIATE_TEST_SUITE_P(
    Arguments, GetOption,
    testing::Values(
        scancase{"InTheSameElement", "ao:", {"-ofile", "x"}, {{'o', 2, "file"}, {END, 2, none}}},
        scancase{
            "InTheNextElement", "ao:", {"-o", "file", "x"}, {{'o', 3, "file"}, {END, 3, none}}},
        scancase{"NextElementThatLooksLikeAnOption",
                 "ao:",
                 {"-o", "-a", "x"},
                 {{'o', 3, "-a"}, {END, 3, none}}},
        scancase{"NextElementIsDoubleDash",
                 "ao:",
                 {"-o", "--", "-a"},
                 {{'o', 3, "--"}, {'a', 4, none}, {END, 4, none}}},
        scancase{"NextElementIsEmpty", "ao:", {"-o", ""}, {{'o', 3, ""}, {END, 3, none}}},
        scancase{"AfterAnotherLetter",
                 "ao:",
                 {"-aofile"},
                 {{'a', 2, none}, {'o', 2, "file"}, {END, 2, none}}},
        // Letters behind an argument letter are its argument, not options.
        scancase{"EndsTheCluster", "ao:", {"-oa", "-a"}, {{'o', 2, "a"}, {'a', 3, none}}},
        scancase{"Missing", "ao:", {"-o"}, {{'o', 3, none}, {END, 3, none}, {END, 3, none}}},
        scancase{"MissingAfterACluster",
                 "ao:",
                 {"-ao"},
                 {{'a', 2, none}, {'o', 3, none}, {END, 3, none}}},
        scancase{
            "FirstOccurrenceTakesAnArgument", "a:a", {"-afoo"}, {{'a', 2, "foo"}, {END, 2, none}}},
        scancase{"FirstOccurrenceTakesNone", "aa:", {"-a", "x"}, {{'a', 2, none}, {END, 2, none}}},
        // "::" is no optional argument here: the next element is taken.
        scancase{"DoubleColonTakesTheNextElement",
                 "a::b",
                 {"-b", "-a", "x"},
                 {{'b', 2, none}, {'a', 4, "x"}, {END, 4, none}}}),
    byname);

// High bytes come back widened as signed char, so 0xFF looks like the end.
INSTANTIATE_TEST_SUITE_P(
    HighBytes, GetOption,
    testing::Values(
        scancase{"AcceptedComesBackNegative",
                 "\xE9u",
                 {"-\xE9u"},
                 {{0xE9 - 256, 2, none}, {'u', 2, none}}},
        scancase{"ByteFFLooksLikeTheEnd",
                 "\xFFu",
                 {"-\xFFu"},
                 {{END, 2, none}, {'u', 2, none}, {END, 2, none}}},
        scancase{"UnknownIsReportedAsItsByte", "hu", {"-\xE9"}, {{'?', 2, none}}, unknown("\xE9")},
        scancase{
            "TakesAnArgument", "\xE9:", {"-\xE9", "v"}, {{0xE9 - 256, 3, "v"}, {END, 3, none}}}),
    byname);

// What the scanner takes up next, seen between calls: a whole argument, or
// nothing inside a cluster and at the end.
TEST(NextArgument, OnlyBetweenArguments) {
    std::vector<std::string> strings{argv0, "-u", "-hu", "--help", "in"};
    std::vector<char*> argv;
    for (auto& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(strings.size());
    // Turns a null pointer into none, so that the expectations compare text rather than addresses.
    auto next = [&]() {
        const char* p = kshift::nextargument(argc, argv.data());
        return p != nullptr ? std::optional<std::string>(p) : none;
    };
    kshift::resetoption();
    // Asked before any getoption call, while optind is still 0, it must already pass over argv[0].
    EXPECT_EQ(next(), "-u");
    ASSERT_EQ(kshift::getoption(argc, argv.data(), "hu"), 'u');
    EXPECT_EQ(next(), "-hu");
    ASSERT_EQ(kshift::getoption(argc, argv.data(), "hu"), 'h');
    // The 'u' of "-hu" is still pending, so no whole argument comes next.
    EXPECT_EQ(next(), none);
    ASSERT_EQ(kshift::getoption(argc, argv.data(), "hu"), 'u');
    EXPECT_EQ(next(), "--help");
    // The second dash of "--help" is an unknown letter and gets reported; the capture just keeps
    // that message out of the test's output.
    testing::internal::CaptureStderr();
    ASSERT_EQ(kshift::getoption(argc, argv.data(), "hu"), '?');
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(next(), none);
    EXPECT_EQ(kshift::nextargument(1, argv.data()), nullptr);
}

// A scan left inside a cluster must not leak into the next vector.
TEST(ResetOption, ForgetsAClusterHalfDone) {
    std::string name = argv0, cluster = "-hu", operand = "in";
    char* first[] = {name.data(), cluster.data(), nullptr};
    char* second[] = {name.data(), operand.data(), nullptr};
    kshift::resetoption();
    // Leaves the 'u' of "-hu" unread, the state that the reset has to drop.
    ASSERT_EQ(kshift::getoption(2, first, "hu"), 'h');
    kshift::resetoption();
    EXPECT_EQ(kshift::optind, 0);
    // A leftover cluster would show here as 'u' instead of END. The call also brings optind from 0
    // to 1, the index of the operand.
    EXPECT_EQ(kshift::getoption(2, second, "hu"), END);
    EXPECT_EQ(kshift::optind, 1);
}

} // namespace
