/*
 * Checks the reader of a control summary file. Its header is "variable,mean,sd," followed by the
 * variable names. Each variable then has one row with its mean, its sd and its correlation with
 * each named variable. ParseSummaryFile takes the text, the name used in messages and the number
 * of controls, which is not in the file and becomes summary.n. ReadSummaryFile does the same from
 * a path. The tests cover the order of the variables, the separators, IndexOf, every refusal and
 * file errors.
 */
#include "files/summary_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace talvane {
namespace {

// The rows come as memory, age, speed, unlike the header's memory, speed, age. The variables and
// the matrix must still follow the header.
const std::string kGood =
    "variable,mean,sd,memory,speed,age\n"
    "memory,50.5,8.25,1,0.4,-0.3\n"
    "# a comment, then a blank line\n"
    "\n"
    "age,68,9,-0.3,-0.5,1\n"
    "speed,30,4,0.4,1,-0.5\n";

TEST(SummaryFile, ReadsTheVariablesInTheFirstLinesOrder) {
    // 40 is the number of controls, given by the caller.
    const SummaryFileReading reading = ParseSummaryFile(kGood, "s.csv", 40);
    ASSERT_TRUE(reading.summary) << reading.problem->message;
    const ControlSummary& s = *reading.summary;
    EXPECT_EQ(s.n, 40);
    ASSERT_EQ(s.variables.size(), 3u);
    EXPECT_EQ(s.variables[0].name, "memory");
    EXPECT_EQ(s.variables[0].mean, 50.5);
    EXPECT_EQ(s.variables[0].sd, 8.25);
    EXPECT_EQ(s.variables[2].name, "age");
    EXPECT_EQ(s.variables[2].mean, 68);
    // IndexOf gives the header position, or -1 for a name the file does not have.
    EXPECT_EQ(s.IndexOf("speed"), 1);
    EXPECT_EQ(s.IndexOf("education"), -1);
    // [1][2] is speed's row at age's column, -0.5. [2][0] is age's row at memory's column, -0.3.
    EXPECT_EQ(s.correlations[1][2], -0.5);
    EXPECT_EQ(s.correlations[2][0], -0.3);
    // Semicolons and tabs are separators too.
    std::string semicolons = kGood, tabs = kGood;
    for (char& c : semicolons)
        c = c == ',' ? ';' : c;
    for (char& c : tabs)
        c = c == ',' ? '\t' : c;
    for (const std::string& content : {semicolons, tabs}) {
        const SummaryFileReading other = ParseSummaryFile(content, "s.csv", 40);
        ASSERT_TRUE(other.summary) << other.problem->message;
        EXPECT_EQ(other.summary->correlations, s.correlations);
    }
}

// Every refusal, with the place and the words the user sees.
TEST(SummaryFile, RefusesWithThePlaceAndTheReason) {
    const std::string head = "variable,mean,sd,a,b\n";
    struct Case {
        std::string content;
        std::string message;
    };
    // The sd is column 3 and the correlations start at column 4. In the a, b, c case a correlates
    // 0.9 with both b and c, which forces b and c close together, yet their correlation is -0.9.
    // The refusal names c, the first row at which the matrix fails. With all ones, b duplicates a,
    // so a matrix that is only singular is refused too.
    const Case cases[] = {
        {"",
         "s.csv: the file holds no variables; the first line must be \"variable,mean,sd,\" "
         "followed by the names of the variables."},
        {"name,mean,sd,a\n",
         "s.csv, line 1, column 1: the first line must be "
         "\"variable,mean,sd,\" followed by the names of the variables."},
        {"variable,mean,sd\n",
         "s.csv, line 1: the first line must be \"variable,mean,sd,\" "
         "followed by the names of the variables."},
        {"variable,mean,sd,a,,b\n", "s.csv, line 1, column 5: the variable has no name."},
        {"variable,mean,sd,a,a\n",
         "s.csv, line 1, column 5: \"a\" names a variable already named."},
        {head + "c,1,1,1,0\n",
         "s.csv, line 2, column 1: \"c\" is not a variable the first line names."},
        {head + "a,1,1,1,0\na,1,1,1,0\n",
         "s.csv, line 3, column 1: \"a\" has a line already, line 2."},
        {head + "a,1,1,1\n", "s.csv, line 2: the line has 4 cells; the first line has 5."},
        {head + "a,1,1,1,0\n", "s.csv: \"b\" has no line of its own."},
        {head + "a,1x,1,1,0\nb,1,1,0,1\n", "s.csv, line 2, column 2: \"1x\" is not a number."},
        {head + "a,,1,1,0\nb,1,1,0,1\n", "s.csv, line 2, column 2: the value is missing."},
        {head + "a,1,0,1,0\nb,1,1,0,1\n",
         "s.csv, line 2, column 3: the standard deviation of \"a\" must be greater than 0."},
        {head + "a,1,-2,1,0\nb,1,1,0,1\n",
         "s.csv, line 2, column 3: the standard deviation of \"a\" must be greater than 0."},
        {head + "a,1,1,1,1.5\nb,1,1,1.5,1\n",
         "s.csv, line 2, column 5: a correlation must lie between -1 and 1."},
        {head + "a,1,1,0.99,0\nb,1,1,0,1\n",
         "s.csv, line 2, column 4: the correlation of \"a\" with itself must be 1."},
        {head + "a,1,1,1,0.5\nb,1,1,0.4,1\n",
         "s.csv, line 3, column 4: the correlation of \"b\" with \"a\" differs from that of "
         "\"a\" with \"b\" (line 2); the matrix must be symmetric."},
        // Each pair possible, the three together not: c's correlations break it.
        {"variable,mean,sd,a,b,c\na,0,1,1,0.9,0.9\nb,0,1,0.9,1,-0.9\nc,0,1,0.9,-0.9,1\n",
         "s.csv, line 4: the correlation matrix is not positive definite: the correlations of "
         "\"c\" with the variables before it cannot all hold at once."},
        {head + "a,1,1,1,1\nb,1,1,1,1\n",
         "s.csv, line 3: the correlation matrix is not positive definite: the correlations of "
         "\"b\" with the variables before it cannot all hold at once."},
    };
    // 20 controls are passed to every case. None of the refusals above depend on that count.
    for (const Case& c : cases) {
        const SummaryFileReading reading = ParseSummaryFile(c.content, "s.csv", 20);
        ASSERT_TRUE(reading.problem) << c.content;
        EXPECT_FALSE(reading.summary) << c.content;
        EXPECT_EQ(reading.problem->message, c.message) << c.content;
    }
}

TEST(SummaryFile, ReadsAFileAndNamesOneThatCannotBeRead) {
    testing::TempDir dir;
    testing::WriteFileBytes(dir / "s.csv", kGood);
    const SummaryFileReading reading = ReadSummaryFile(dir / "s.csv", 25);
    ASSERT_TRUE(reading.summary) << reading.problem->message;
    EXPECT_EQ(reading.summary->n, 25);
    const std::string missing = (dir / "none.csv").string();
    // A path that does not exist gives the fixed text.
    EXPECT_EQ(ReadSummaryFile(missing, 25).problem->message, missing + ": File not found.");
    // A folder cannot be read as a file. Only the message's prefix, the path and ": ", is checked,
    // not the wording that follows.
    EXPECT_EQ(
        ReadSummaryFile(dir.path(), 25).problem->message.substr(0, dir.path().string().size() + 2),
        dir.path().string() + ": ");
}

}  // namespace
}  // namespace talvane
