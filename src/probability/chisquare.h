#pragma once
// CDTR: the chi-square distribution function P = Pr(chi2_nu <= x), density D and
// error indicator.

#include <cstdint>

namespace gcrcrit::probability {

void CDTR(double x, double nu, double& p, double& d, std::int32_t& error);

}  // namespace gcrcrit::probability
