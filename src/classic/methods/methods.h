#pragma once
// The dialog's methods: the critical values of the greatest characteristic root
// (Roy's largest root) with s roots and parameters m, n, by two methods.  They
// serve the dialog and its tests and are not installed: programs use the
// re-entrant evaluator of <gcrcrit/evaluator.h>.
//
//  - The classic method: an upper-tail series of s - 1 terms searched on a grid
//    of 1/4096 with a probability tolerance of 0.000044 (s >= 2), and the closed
//    form through the F distribution (s = 1).  Fast, and reproduces the classic
//    calculator bit for bit, but wrong in parts of the parameter space (even s
//    with m much larger than n, s of about 15 and more, overflowing
//    coefficients).
//  - The exact method: the public library's evaluator, which proves every
//    value from the exact distribution (de Bruijn's Pfaffian of incomplete
//    beta integrals) in ball arithmetic; it declines (no value) when it
//    cannot certify within its budget.
//
// The validated method is the program's default: the classic value where the
// exact engine proves it within 0.001 of the true critical value and the true
// size of the test at it within [0.9 alpha, 1.1 alpha], the exact value
// otherwise: the evaluator's upper-tail quantile to five decimals with the
// classic value as its candidate.
//
// The functions with the classic contract take the integer n of the dialog and
// share its conventions: they are not re-entrant (one request at a time), and for
// s below 1 they write the classic message and end the run by throwing
// gcrcrit::run::Ended (status 0).

#include <cstdint>

namespace gcrcrit {

// What the classic method returns when its coefficients overflow, and what the
// other methods return when no value can be certified: printed as -1.30000.
inline constexpr double kNoResult = -1.2999999523162842;

// The classic critical value (GCRINV): the point where the classic approximation
// of P(largest root <= x) reaches 1 - alpha, or kNoResult.
double classic_critical_value(std::int32_t s, double m, std::int32_t n, double alpha);

// The program's default method, with the classic contract: the classic value x*
// where it is proven within 0.001 of the exact one and the true size of the test
// that rejects above it, P(largest root > x*), is proven to lie in Bradley's
// band [0.9 alpha, 1.1 alpha]; otherwise the exact value with its fifth decimal
// proven, or kNoResult.  s = 1, and alpha outside (0, 1), keep the classic
// value, except where the classic route would end the run with an
// elementary-function stop: such a request gets the exact method's answer
// (certified_critical_value).
double validated_critical_value(std::int32_t s, double m, std::int32_t n, double alpha);

// The exact method with the classic contract (the program's --exact): the exact
// value with its fifth decimal proven, or kNoResult when declined; 0 for
// alpha >= 1 and 1 for alpha <= 0, the limits of the critical value.
double certified_critical_value(std::int32_t s, double m, std::int32_t n, double alpha);

}  // namespace gcrcrit
