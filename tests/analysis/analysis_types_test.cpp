#include "analysis/analysis_types.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace talvane {
namespace {

// The worksheet's limits choice lists two-sided, one-sided lower, one-sided upper in that
// order; no other index names a kind.
TEST(LimitsKindOfItem, MapsTheWorksheetsItems) {
    EXPECT_EQ(LimitsKindOfItem(0), LimitsKind::TwoSided);
    EXPECT_EQ(LimitsKindOfItem(1), LimitsKind::OneSidedLower);
    EXPECT_EQ(LimitsKindOfItem(2), LimitsKind::OneSidedUpper);
    for (int index : {-1, 3})
        EXPECT_THROW(LimitsKindOfItem(index), std::out_of_range) << index;
}

TEST(AnalysisKinds, PrintByName) {
    std::ostringstream out;
    out << TestKind::Standardized << "," << TestKind::Unstandardized << ","
        << LimitsKind::OneSidedLower;
    EXPECT_EQ(out.str(), "standardized,unstandardized,one-sided lower");
}

}  // namespace
}  // namespace talvane
