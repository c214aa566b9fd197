#pragma once
// BDTR: the beta distribution function P = I_x(a, b), density D and error indicator.

#include <cstdint>

namespace gcrcrit::probability {

void BDTR(double x, double a, double b, double& p, double& d, std::int32_t& error);

}  // namespace gcrcrit::probability
