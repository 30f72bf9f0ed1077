/*
 * Checks the reader that turns a file of control scores with a header row into a ScoreTable.
 * ParseScoreTable works on text already in memory, ReadScoreTable works on a path, and
 * ReadScoreColumns returns only the header names. The tests compare its summary with
 * ParseControlScores run on the same numbers. They also check the order of the columns asked for,
 * the ranges, and the separators and line ends. Each refusal's exact message is pinned.
 */
#include "files/score_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace talvane {
namespace {

// Ids and groups the reader never looks at; a comment and a blank line among the controls.
const std::string kNamed =
    "id,group,memory,speed,age\n"
    "c1,A,50.5,31,66\n"
    "c2,,48,29.5,71\n"
    "# a comment, then a blank line\n"
    "\n"
    "c3,B x,55,35,58\n"
    "c4,A,41.25,27,80\n"
    "c5,?,52,30,62\n";

// The header is searched for these names, so this list's order, not the file's, sets the order of
// summary.variables.
const std::vector<std::string> kTests = {"memory", "speed"};

// On the two tests the statistics are exactly those the reader of two columns gives for the
// same scores: the same two passes in the same precision.
TEST(ScoreTable, TwoColumnsGiveTheTwoColumnReadersStatistics) {
    const ScoreTableReading reading = ParseScoreTable(kNamed, "c.csv", kTests);
    ASSERT_TRUE(reading.table) << reading.problem->message;
    // These are the memory and speed cells of kNamed's five rows, in file order, without the
    // comment and blank lines. EXPECT_EQ compares doubles exactly, so any difference in
    // computation between the two readers would show here.
    const ControlScoresReading two = ParseControlScores(
        "50.5,31\n48,29.5\n55,35\n41.25,27\n52,30\n", "two.csv");
    ASSERT_TRUE(two.scores);
    const ControlSummary& s = reading.table->summary;
    EXPECT_EQ(s.n, 5);
    ASSERT_EQ(s.variables.size(), 2u);
    EXPECT_EQ(s.variables[0].name, "memory");
    EXPECT_EQ(s.variables[0].mean, two.scores->MeanX);
    EXPECT_EQ(s.variables[0].sd, two.scores->SdX);
    EXPECT_EQ(s.variables[1].mean, two.scores->MeanY);
    EXPECT_EQ(s.variables[1].sd, two.scores->SdY);
    EXPECT_EQ(s.correlations[0][1], two.scores->Correlation);
    EXPECT_EQ(s.correlations[1][0], two.scores->Correlation);
    // The diagonal is expected to equal 1.0 exactly.
    EXPECT_EQ(s.correlations[0][0], 1.0);
}

// The variables come in the order asked for, with their ranges; semicolons and tabs separate
// too, and a byte-order mark and CR LF line ends are taken.
TEST(ScoreTable, VariablesInTheOrderAskedForWithTheirRanges) {
    const std::vector<std::string> used = {"age", "memory", "speed"};
    const ScoreTableReading reading = ParseScoreTable(kNamed, "c.csv", used);
    ASSERT_TRUE(reading.table) << reading.problem->message;
    const ScoreTable& t = *reading.table;
    EXPECT_EQ(t.summary.variables[0].name, "age");
    // (66 + 71 + 58 + 80 + 62) / 5 = 337 / 5 = 67.4.
    EXPECT_EQ(t.summary.variables[0].mean, 67.4);
    // least and most follow the asked order (age, memory, speed): the minima are 58, 41.25 (c4)
    // and 27, and the maxima are 80, 55 and 35.
    EXPECT_EQ(t.least, (std::vector<double>{58, 41.25, 27}));
    EXPECT_EQ(t.most, (std::vector<double>{80, 55, 35}));
    std::string semicolons = "\xEF\xBB\xBF", tabs;
    for (const char c : kNamed) {
        // Each LF becomes CR, and the LF appended just below follows it, giving CR LF line ends
        // after the leading byte-order mark. The tab copy keeps plain LF.
        semicolons += c == ',' ? ';' : c == '\n' ? '\r' : c;
        tabs += c == ',' ? '\t' : c;
        if (c == '\n')
            semicolons += '\n';
    }
    // Both variants must give bit-identical results, so neither the separator, the mark nor a
    // trailing CR may reach a parsed number.
    for (const std::string& content : {semicolons, tabs}) {
        const ScoreTableReading other = ParseScoreTable(content, "c.csv", used);
        ASSERT_TRUE(other.table) << other.problem->message;
        EXPECT_EQ(other.table->summary.correlations, t.summary.correlations);
        EXPECT_EQ(other.table->summary.variables[2].sd, t.summary.variables[2].sd);
    }
    // Every header name comes back in file order, including the columns not used.
    EXPECT_EQ(ReadScoreColumns(kNamed, "c.csv").names,
              (std::vector<std::string>{"id", "group", "memory", "speed", "age"}));
}

// Every refusal, with the place and the words the user sees.
TEST(ScoreTable, RefusesWithThePlaceAndTheReason) {
    const std::string head = "id,memory,speed\n";
    // Three valid rows are the fewest accepted, so a case that adds them fails only on the line it
    // is testing.
    const std::string three = "a,1,2\nb,2,3\nc,4,4\n";
    struct Case {
        std::string content;
        std::string message;
    };
    const Case cases[] = {
        {"", "c.csv: the file holds nothing; its first line must name the columns, separated by "
             "commas, semicolons or tabs."},
        {"id memory speed\n",
         "c.csv, line 1: the first line must name the columns, separated by commas, semicolons "
         "or tabs."},
        {"id,,speed\n", "c.csv, line 1, column 2: the column has no name."},
        {"1,2,3\n4,5,6\n",
         "c.csv, line 1, column 1: \"1\" is a number; the first line must name the columns."},
        {"memory,speed,memory\n",
         "c.csv, line 1, column 3: \"memory\" names column 1 already."},
        {head + "a,1,2\nb,,3\n" + three, "c.csv, line 3, column 2: the score is missing."},
        {head + "a,1,2\nb,x2,3\n" + three, "c.csv, line 3, column 2: \"x2\" is not a number."},
        {head + "a,1,2\nb,2,3,4\n",
         "c.csv, line 3: the line has 4 cells; the first line names 3 columns."},
        {head + "a,1;2\n",
         "c.csv, line 2: the line holds a semicolon outside its columns' separator, that of "
         "line 1; use one kind of separator throughout the file."},
        {head + "a,1,2\nb,2,3\n",
         "c.csv: the file holds the scores of 2 controls; at least 3 controls are needed."},
        {head + "a,1,2\nb,1,3\nc,1,5\n",
         "c.csv: every control has the same score on \"memory\", so the scores on \"memory\" "
         "have no spread (a standard deviation of 0); at least two controls must differ on "
         "each column used."},
        {head + "a,1,3\nb,2,5\nc,4,9\n",
         "c.csv: the controls' scores on \"speed\" lie exactly on a straight line (or plane) "
         "through their scores on \"memory\", so nothing is left of them to judge a case "
         "against; leave one of these columns out."},
        {head + "a,1,1.7e308\nb,2,-1.7e308\nc,3,1.7e308\n",
         "c.csv: the standard deviation of the scores on \"speed\" is too large for the "
         "program to hold."},
    };
    // Every case must yield a problem and no table, with the exact words. The content is streamed
    // on failure to show which case broke.
    for (const Case& c : cases) {
        const ScoreTableReading reading = ParseScoreTable(c.content, "c.csv", kTests);
        ASSERT_TRUE(reading.problem) << c.content;
        EXPECT_FALSE(reading.table);
        EXPECT_EQ(reading.problem->message, c.message) << c.content;
    }
    // A name that is not a column is left to the caller to word, with the option that gave it.
    const std::vector<std::string> unknown = {"memory", "recall", "span"};
    // recall is the first name, in the order asked, that the header lacks, and that is the name
    // reported. span is also absent.
    const ScoreTableReading reading = ParseScoreTable(head + three, "c.csv", unknown);
    EXPECT_FALSE(reading.table);
    EXPECT_FALSE(reading.problem);
    EXPECT_EQ(reading.unknownColumn, "recall");
}

TEST(ScoreTable, FileErrorsAreTheProgramsTexts) {
    testing::TempDir dir;
    // A missing file gives its path followed by ": File not found.".
    const ScoreTableReading missing = ReadScoreTable(dir / "none.csv", kTests);
    ASSERT_TRUE(missing.problem);
    EXPECT_EQ(missing.problem->message, (dir / "none.csv").string() + ": File not found.");
    testing::WriteFileBytes(dir / "c.csv", kNamed);
    // n is 5: the comment and blank lines are not counted as controls.
    const ScoreTableReading read = ReadScoreTable(dir / "c.csv", kTests);
    ASSERT_TRUE(read.table);
    EXPECT_EQ(read.table->summary.n, 5);
}

}  // namespace
}  // namespace talvane
