#include "distrib/argument_checks.h"

#include <cmath>

#include "distrib/numeric_helpers.h"
#include "extended/extended_real.h"

namespace talvane {

namespace {

// Whether the code's test fails. The comparisons are quiet (std::isgreater and kin), so a
// NaN value neither raises the invalid-operation flag nor passes where it must not.
bool BoundFails(int code, ExtendedReal value, ExtendedReal bound) {
    switch (code) {
        case 1301:
        case 1305:
        case 1309:
            return IsGreaterEqual(bound, value);
        case 1302:
        case 1306:
        case 1310:
            return IsGreater(bound, value);
        case 1303:
        case 1307:
        case 1311:
            return IsNan(value) || IsLessEqual(bound, value);
        case 1315:
            return IsNan(value) || IsLess(bound, value);
        default:
            return false;
    }
}

}  // namespace

bool CheckArgument(bool fail, int /*code*/) {
    if (fail)
        throw ArgumentError("");
    return true;
}

bool CheckBound(int code, ExtendedReal value, ExtendedReal bound) {
    if (BoundFails(code, value, bound))
        throw ArgumentError(FormatReal(bound));
    return true;
}

}  // namespace talvane
