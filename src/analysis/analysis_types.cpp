/*
 * Turns the worksheet's limits choice into a LimitsKind, and writes the analysis enums as words on
 * a stream. The LimitsKind and Prior writers fall back to the enum's number for any value outside
 * their named cases.
 */
#include "analysis/analysis_types.h"

#include <ostream>
#include <stdexcept>
#include <string>

namespace talvane {

LimitsKind LimitsKindOfItem(int itemIndex) {
    switch (itemIndex) {
        case 0:
            return LimitsKind::TwoSided;
        case 1:
            return LimitsKind::OneSidedLower;
        case 2:
            return LimitsKind::OneSidedUpper;
    }
    // Only indices outside 0 to 2 get here, since each case of the switch returns; an index of 3,
    // say, throws with a message ending in 3.
    throw std::out_of_range("LimitsKindOfItem: no limits choice has item index " +
                            std::to_string(itemIndex));
}

std::ostream& operator<<(std::ostream& out, TestKind kind) {
    // Any value other than Standardized, including one outside both enumerators, prints as
    // "unstandardized".
    return out << (kind == TestKind::Standardized ? "standardized" : "unstandardized");
}

std::ostream& operator<<(std::ostream& out, LimitsKind kind) {
    switch (kind) {
        case LimitsKind::TwoSided:
            return out << "two-sided";
        case LimitsKind::OneSidedLower:
            return out << "one-sided lower";
        case LimitsKind::OneSidedUpper:
            return out << "one-sided upper";
    }
    return out << "limits " << static_cast<int>(kind);
}

std::ostream& operator<<(std::ostream& out, Prior prior) {
    switch (prior) {
        case Prior::Standard:
            return out << "standard";
        case Prior::Calibrated:
            return out << "calibrated";
    }
    return out << "prior " << static_cast<int>(prior);
}

}  // namespace talvane
