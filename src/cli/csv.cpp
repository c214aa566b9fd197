#include "cli/csv.h"

#include <cerrno>
#include <cstring>
#include <istream>
#include <set>
#include <string_view>

#include "cli/quote.h"

namespace gcrcrit::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string where(std::size_t row) {
  return "row " + std::to_string(row);
}

// One field starting at `line[position]`, which is left after the comma that
// ends it (or at the end of the line).
std::string next_field(std::string_view line, std::size_t& position, std::size_t row) {
  std::size_t start = position;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  if (start < line.size() && line[start] == '"') {
    std::string field;
    std::size_t i = start + 1;
    for (;; ++i) {
      if (i >= line.size()) throw InputRefused("a quoted field is not closed (" + where(row) + ")");
      if (line[i] != '"') {
        field += line[i];
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        break;
      }
    }
    const std::size_t comma = line.find(',', i + 1);
    const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
    if (!trimmed(line.substr(i + 1, end - i - 1)).empty()) {
      throw InputRefused("text after a quoted field (" + where(row) + ")");
    }
    position = comma == std::string_view::npos ? line.size() + 1 : comma + 1;
    return field;
  }
  const std::size_t comma = line.find(',', position);
  const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
  std::string field(trimmed(line.substr(position, end - position)));
  position = comma == std::string_view::npos ? line.size() + 1 : comma + 1;
  return field;
}

std::vector<std::string> split_fields(std::string_view line, std::size_t row) {
  std::vector<std::string> fields;
  std::size_t position = 0;
  while (position <= line.size()) fields.push_back(next_field(line, position, row));
  return fields;
}

void check_header(const std::vector<std::string>& header, const std::string& source) {
  if (header.size() == 1 && header.front().find(';') != std::string::npos) {
    throw InputRefused("the header of " + source +
                       " is one column; separate the fields with commas, not semicolons");
  }
  std::set<std::string> seen;
  for (const std::string& name : header) {
    if (name.empty()) throw InputRefused("the header of " + source + " has an empty column name");
    if (!seen.insert(name).second) {
      throw InputRefused("the header of " + source + " names the column " + quote(name) + " twice");
    }
  }
}

void check_field_count(const std::vector<std::string>& fields,
                       const std::vector<std::string>& header, std::size_t row) {
  const std::string counts = " (" + std::to_string(fields.size()) + " fields, the header names " +
                             std::to_string(header.size()) + ")";
  if (fields.size() < header.size()) {
    throw InputRefused(where(row) + " has no field for the column " + quote(header[fields.size()]) +
                       counts);
  }
  if (fields.size() > header.size()) {
    throw InputRefused(where(row) + " has an extra field " + quote(fields[header.size()]) + counts);
  }
}

// Far beyond any row of numbers; it bounds the memory that an endless line
// (a device, a file without line ends) could take.
constexpr std::size_t kLongestLine = std::size_t{1} << 20;

// The next line of `in` without its line feed; false at the end of the input.
// Read from the stream's buffer, so that memory exhausted arrives as
// std::bad_alloc and a read error as the stream buffer's failure, not as a
// stream state that hides which.
bool next_line(std::istream& in, std::string& line, std::size_t row, const std::string& source) {
  line.clear();
  std::streambuf& buffer = *in.rdbuf();
  for (int c; (c = buffer.sbumpc()) != std::char_traits<char>::eof();) {
    if (c == '\n') return true;
    if (line.size() == kLongestLine) {
      throw InputRefused(where(row) + " of " + source + " is longer than " +
                         std::to_string(kLongestLine) + " bytes");
    }
    line += static_cast<char>(c);
  }
  return !line.empty();
}

std::string read_error(const std::string& source, const std::ios_base::failure& failure) {
  const bool system_error = failure.code().category() == std::system_category();
  const int error_number = system_error && failure.code().value() != 0 ? failure.code().value()
                           : errno != 0                                ? errno
                                                                       : EIO;
  return "cannot read " + source + ": " + std::strerror(error_number);
}

CsvTable read_rows(std::istream& in, const std::string& source) {
  CsvTable table;
  bool have_header = false;
  std::string line;
  for (std::size_t row = 1; next_line(in, line, row, source); ++row) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string_view text(line);
    if (row == 1 && text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    if (trimmed(text).empty()) continue;
    std::vector<std::string> fields = split_fields(text, row);
    if (!have_header) {
      table.header = std::move(fields);
      check_header(table.header, source);
      have_header = true;
      continue;
    }
    check_field_count(fields, table.header, row);
    table.rows.push_back({row, std::move(fields)});
  }
  if (!have_header) throw InputRefused(source + " has no header line naming its columns");
  return table;
}

}  // namespace

CsvTable read_csv(std::istream& in, const std::string& source) {
  errno = 0;
  try {
    return read_rows(in, source);
  } catch (const std::ios_base::failure& failure) {
    throw InputRefused(read_error(source, failure));
  }
}

}  // namespace gcrcrit::cli
