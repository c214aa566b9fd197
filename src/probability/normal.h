#pragma once
// NDTR: the standard normal distribution function P = Pr(Z <= x) and density D.

namespace gcrcrit::probability {

void NDTR(double x, double& p, double& d);

}  // namespace gcrcrit::probability
