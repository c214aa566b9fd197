#pragma once
// Log-gamma functions: ln Gamma(x) for positive x.
//   DLGAM   the library's main routine, with range checks and an error indicator.
//   ALGAMI  DLGAM as a one-argument function; the indicator is dropped.
//   DLOGG   a second, self-contained routine with six-digit constants, used by PROBF.

#include <cstdint>

namespace gcrcrit::probability {

void DLGAM(double x, double& result, std::int32_t& error);
double ALGAMI(double x);
double DLOGG(double x);

}  // namespace gcrcrit::probability
