#include "dialog/driver.h"

#include <array>
#include <cstdint>

#include "classic/runtime/elementary.h"
#include "classic/runtime/line_writer.h"
#include "classic/runtime/run_end.h"
#include "dialog/request.h"

namespace gcrcrit::dialog {
namespace {

using console::FixedField;
using console::IntegerField;
using console::Item;
using console::LineBreak;
using console::Literal;

constexpr std::array<Item, 1> kBanner{
    Literal{" INTERACTIVE CRITICAL VALUES FOR G.C.R. DISTRIBUTION."}};
constexpr std::array<Item, 2> kNote{Literal{"  Freefield format OK.  Enter N < -1 to stop."},
                                    LineBreak{}};
constexpr std::array<Item, 1> kPrompt{Literal{" Enter S,M,N, and ALPHA for next critical value."}};

// s and m; n and alpha; the critical value, followed by an empty line.
constexpr std::array<Item, 4> kResultLine1{Literal{" Critical value of GCR for S = "},
                                           IntegerField{2}, Literal{", M = "}, FixedField{5, 1}};
constexpr std::array<Item, 5> kResultLine2{Literal{" N = "}, IntegerField{5}, Literal{", ALPHA = "},
                                           FixedField{6, 3}, Literal{" IS "}};
constexpr std::array<Item, 4> kResultLine3{Literal{"         "}, FixedField{10, 5}, Literal{"."},
                                           LineBreak{}};

// The stop texts speak of n < -.5 and the note of N < -1, while every n below 1
// stops; they are kept as the users of the dialog know them.
constexpr std::array<Item, 2> kStopLine1{LineBreak{}, Literal{" GCR undefined for n < -.5."}};
constexpr std::array<Item, 1> kStopLine2{Literal{"    I assume you are telling me to stop."}};

// The open interval of the reals whose integer part fits in 32 bits.
constexpr double kBelowIntegers = -2147483649.0;
constexpr double kAboveIntegers = 2147483648.0;

[[noreturn]] void stop_dialog() {
  console::write(kStopLine1);
  console::write(kStopLine2);
  run::program_stop();
}

}  // namespace

void run_dialog(std::istream& in, CriticalValueMethod critical_value_of) {
  console::write(kBanner);
  console::write(kNote);

  Request request;
  for (;;) {
    console::write(kPrompt);
    read_request(in, request);

    // Truncated, not rounded: 1.9 is 1.  An n whose integer part lies beyond the
    // 32-bit range cannot be converted, as an integer item out of range.
    if (!(request.n > kBelowIntegers && request.n < kAboveIntegers)) {
      run::input_diagnostic(run::InputError::kConversion);
    }
    const std::int32_t n = math::truncate_to_int32(request.n);
    if (n <= 0) stop_dialog();

    const double critical_value = critical_value_of(request.s, request.m, n, request.alpha);
    console::write(kResultLine1, {request.s, request.m});
    console::write(kResultLine2, {n, request.alpha});
    console::write(kResultLine3, {critical_value});
  }
}

}  // namespace gcrcrit::dialog
