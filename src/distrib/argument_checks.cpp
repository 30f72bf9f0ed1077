#include "distrib/argument_checks.h"

#include <cmath>

#include "distrib/numeric_helpers.h"

namespace talvane {

namespace {

// Whether the code's test fails. The comparisons are quiet (std::isgreater and kin), so a
// NaN value neither raises the invalid-operation flag nor passes where it must not.
bool BoundFails(int code, long double value, long double bound) {
    switch (code) {
        case 1301:
        case 1305:
        case 1309:
            return std::isgreaterequal(bound, value);
        case 1302:
        case 1306:
        case 1310:
            return std::isgreater(bound, value);
        case 1303:
        case 1307:
        case 1311:
            return std::isnan(value) || std::islessequal(bound, value);
        case 1315:
            return std::isnan(value) || std::isless(bound, value);
        default:
            return false;
    }
}

}  // namespace

bool CheckArgument(bool fail, int /*code*/) {
    if (fail)
        throw EArgumentError("");
    return true;
}

bool CheckBound(int code, long double value, long double bound) {
    if (BoundFails(code, value, bound))
        throw EArgumentError(FormatReal(bound));
    return true;
}

}  // namespace talvane
