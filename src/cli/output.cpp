#include "cli/output.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "cli/number.h"

namespace gcrcrit::cli {
namespace {

const char* value_name(const Plan& plan) {
  return plan.subcommand == Subcommand::kTable ? "critical" : name_of(plan.subcommand);
}

// The inputs echoed: p, q, e (or observations) when given, then s, m, n and
// the argument; for another law, its parameters and the argument.
std::vector<std::string> input_names(const Plan& plan) {
  std::vector<std::string> names;
  if (plan.law != nullptr) {
    for (const Parameter& parameter : plan.law->parameters) names.emplace_back(parameter.name);
    names.push_back(plan.argument_name);
    return names;
  }
  if (plan.form != Form::kRoots) {
    names = {"p", "q", plan.form == Form::kCca ? "observations" : "e"};
  }
  names.insert(names.end(), {"s", "m", "n", plan.argument_name});
  return names;
}

std::vector<std::string> input_values(const Plan& plan, const Point& point) {
  std::vector<std::string> values;
  if (plan.law != nullptr) {
    for (const double value : point.law_parameters) values.push_back(shortest(value));
    values.push_back(shortest(point.argument));
    return values;
  }
  if (plan.form != Form::kRoots) {
    values = {std::to_string(point.p), std::to_string(point.q), std::to_string(point.e)};
  }
  values.insert(values.end(), {std::to_string(point.root.s()), shortest(point.root.m()),
                               shortest(point.root.n()), shortest(point.argument)});
  return values;
}

// The fields of a CSV row or JSON object: the inputs, the value, its
// enclosure and its status.  The names make the header even when no row
// follows.
std::vector<std::string> field_names(const Plan& plan) {
  std::vector<std::string> names = input_names(plan);
  names.insert(names.end(), {value_name(plan), "lower", "upper", "status"});
  return names;
}

// A bound moved one double outward before it is shortened, so that the
// decimal printed lies outside the double bound; 0 and 1 are exact.
std::string outward(double bound, double direction, const char* missing) {
  if (std::isnan(bound)) return missing;
  if (bound == 0 || bound == 1) return shortest(bound);
  return shortest(std::nextafter(bound, direction));
}

std::vector<std::string> field_values(const Plan& plan, const Point& point, const Answer& answer,
                                      const char* missing) {
  std::vector<std::string> values = input_values(plan, point);
  values.insert(values.end(), {answer.digits.empty() ? missing : answer.digits,
                               outward(answer.enclosure.lower, -HUGE_VAL, missing),
                               outward(answer.enclosure.upper, HUGE_VAL, missing), answer.status});
  return values;
}

class TextWriter : public Writer {
 public:
  TextWriter(const Plan& plan, std::ostream& out) : plan_(plan), out_(out) {}
  void write(const Point& point, const Answer& answer) override {
    if (plan_.verbose) out_ << describe_point(plan_, point) << ' ' << value_name(plan_) << '=';
    out_ << (answer.digits.empty() ? "NA" : answer.digits) << '\n';
  }

 private:
  const Plan& plan_;
  std::ostream& out_;
};

class CsvWriter : public Writer {
 public:
  CsvWriter(const Plan& plan, std::ostream& out) : plan_(plan), out_(out) {}
  void begin() override { write_row(field_names(plan_)); }
  void write(const Point& point, const Answer& answer) override {
    write_row(field_values(plan_, point, answer, "NA"));
  }

 private:
  void write_row(const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) out_ << (i == 0 ? "" : ",") << fields[i];
    out_ << '\n';
  }

  const Plan& plan_;
  std::ostream& out_;
};

class JsonWriter : public Writer {
 public:
  JsonWriter(const Plan& plan, std::ostream& out)
      : plan_(plan), out_(out), names_(field_names(plan)) {}
  void begin() override { out_ << "["; }
  void write(const Point& point, const Answer& answer) override {
    out_ << (first_ ? "\n{" : ",\n{");
    first_ = false;
    const std::vector<std::string> values = field_values(plan_, point, answer, "null");
    for (std::size_t i = 0; i < values.size(); ++i) {
      // The status is a word; every other field a number or null.
      const char* quote = i + 1 == values.size() ? "\"" : "";
      out_ << (i == 0 ? "" : ",") << '"' << names_[i] << "\":" << quote << values[i] << quote;
    }
    out_ << '}';
  }
  void end() override { out_ << "\n]\n"; }

 private:
  const Plan& plan_;
  std::ostream& out_;
  std::vector<std::string> names_;
  bool first_ = true;
};

// Blocks of rows n by columns m, as the classic tables print them.
class TableWriter : public Writer {
 public:
  TableWriter(const Plan& plan, std::ostream& out) : grid_(*plan.grid), out_(out) {
    corner_ = std::string(grid_.row_name) + " \\ " + grid_.column_name;
    label_width_ = corner_.size();
    for (const std::string& row : grid_.rows) label_width_ = std::max(label_width_, row.size());
    cell_width_ = static_cast<std::size_t>(plan.digits) + 5;
    for (const std::string& column : grid_.columns) {
      cell_width_ = std::max(cell_width_, column.size());
    }
  }
  void write(const Point&, const Answer& answer) override {
    const std::size_t per_row = grid_.columns.size();
    const std::size_t per_block = per_row * grid_.rows.size();
    const std::size_t in_block = index_ % per_block;
    if (in_block == 0) write_block_header(index_ / per_block);
    if (in_block % per_row == 0) pad(grid_.rows[in_block / per_row], label_width_);
    out_ << "  ";
    pad(answer.digits.empty() ? "NA" : answer.digits, cell_width_);
    if (in_block % per_row == per_row - 1) out_ << '\n';
    ++index_;
  }

 private:
  void write_block_header(std::size_t block) {
    const std::size_t alphas = grid_.alpha.size();
    if (block > 0) out_ << '\n';
    out_ << grid_.outer_name << " = " << grid_.outer[block / alphas]
         << ", alpha = " << grid_.alpha[block % alphas] << '\n';
    pad(corner_, label_width_);
    for (const std::string& column : grid_.columns) {
      out_ << "  ";
      pad(column, cell_width_);
    }
    out_ << '\n';
  }
  void pad(const std::string& text, std::size_t width) {
    if (text.size() < width) out_ << std::string(width - text.size(), ' ');
    out_ << text;
  }

  const Grid& grid_;
  std::ostream& out_;
  std::string corner_;
  std::size_t label_width_ = 0;
  std::size_t cell_width_ = 0;
  std::size_t index_ = 0;
};

}  // namespace

std::unique_ptr<Writer> make_writer(const Plan& plan, std::ostream& out) {
  switch (plan.format) {
    case Format::kCsv:
      return std::make_unique<CsvWriter>(plan, out);
    case Format::kJson:
      return std::make_unique<JsonWriter>(plan, out);
    case Format::kText:
      break;
  }
  if (plan.grid) return std::make_unique<TableWriter>(plan, out);
  return std::make_unique<TextWriter>(plan, out);
}

std::string describe_point(const Plan& plan, const Point& point) {
  const std::vector<std::string> names = input_names(plan);
  const std::vector<std::string> values = input_values(plan, point);
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += (i == 0 ? "" : " ") + names[i] + "=" + values[i];
  }
  return text;
}

}  // namespace gcrcrit::cli
