#pragma once
// Owning wrappers for Arb balls, ball matrices and exact rationals.
//
// Every Arb and FLINT object must be initialised before use and cleared after;
// these types do both, so an early return or an exception never leaks one.  They
// convert implicitly to the C handle, so that Arb's functions take them directly:
// `arb_add(sum, a, b, prec)` with `Ball sum, a, b`.  They can be moved (the moved-
// from object holds zero) but not copied, since a copy of a ball costs a
// multiple-precision allocation that should be visible in the code.

#include <arb.h>
#include <arb_mat.h>
#include <flint/fmpq.h>

#include <cmath>

namespace gcrcrit::exact {

// Extra bits of working precision for a quantity formed as the exponential of a
// sum of this magnitude (log-gammas of huge shapes, logarithms times huge
// exponents): the exponential turns the absolute error of the sum into a
// relative one, some 2^-prec |sum|.
inline slong exponent_guard_bits(double magnitude) {
  if (!(magnitude > 1.0)) return 0;
  if (!std::isfinite(magnitude)) return 1024;
  int exponent = 0;
  std::frexp(magnitude, &exponent);
  return exponent + 2;
}

class Ball {
 public:
  Ball() { arb_init(value_); }
  ~Ball() { arb_clear(value_); }
  Ball(Ball&& other) noexcept {
    arb_init(value_);
    arb_swap(value_, other.value_);
  }
  Ball& operator=(Ball&& other) noexcept {
    arb_swap(value_, other.value_);
    return *this;
  }
  Ball(const Ball&) = delete;
  Ball& operator=(const Ball&) = delete;

  operator arb_ptr() { return value_; }
  operator arb_srcptr() const { return value_; }
  // For Arb's accessor macros (arb_midref, arb_radref), which need a pointer.
  arb_ptr get() { return value_; }
  arb_srcptr get() const { return value_; }

 private:
  arb_t value_;
};

class BallMatrix {
 public:
  BallMatrix(slong rows, slong columns) { arb_mat_init(value_, rows, columns); }
  ~BallMatrix() { arb_mat_clear(value_); }
  BallMatrix(const BallMatrix&) = delete;
  BallMatrix& operator=(const BallMatrix&) = delete;

  arb_ptr entry(slong row, slong column) { return arb_mat_entry(value_, row, column); }
  operator arb_mat_struct*() { return value_; }
  operator const arb_mat_struct*() const { return value_; }

 private:
  arb_mat_t value_;
};

class Rational {
 public:
  Rational() { fmpq_init(value_); }
  // The exact value of a finite double (every double is a dyadic rational).
  explicit Rational(double value) : Rational() {
    arf_t binary;
    arf_init(binary);
    arf_set_d(binary, value);
    arf_get_fmpq(value_, binary);
    arf_clear(binary);
  }
  ~Rational() { fmpq_clear(value_); }
  Rational(Rational&& other) noexcept {
    fmpq_init(value_);
    fmpq_swap(value_, other.value_);
  }
  Rational& operator=(Rational&& other) noexcept {
    fmpq_swap(value_, other.value_);
    return *this;
  }
  Rational(const Rational&) = delete;
  Rational& operator=(const Rational&) = delete;

  Rational copy() const { return plus(0); }
  // This value plus an integer, exactly.
  Rational plus(slong addend) const {
    Rational sum;
    fmpq_add_si(sum.value_, value_, addend);
    return sum;
  }
  // This value plus another, exactly.
  Rational plus(const Rational& addend) const {
    Rational sum;
    fmpq_add(sum.value_, value_, addend.value_);
    return sum;
  }
  // This value times an integer, exactly.
  Rational times(slong factor) const {
    Rational product;
    fmpq_mul_si(product.value_, value_, factor);
    return product;
  }

  operator fmpq*() { return value_; }
  operator const fmpq*() const { return value_; }

 private:
  fmpq_t value_;
};

}  // namespace gcrcrit::exact
