#pragma once
// The CSV files of --input: a header line naming the columns, then one row of
// values a line.
//
// Fields are separated by commas; blanks around a field are dropped, and a
// field may be enclosed in double quotes (a doubled quote inside stands for
// one).  Lines end in LF or CR LF; empty lines are skipped, and a UTF-8 byte
// order mark before the header is ignored.  Rows are numbered as the lines of
// the file, the header being row 1, as a spreadsheet numbers them.
//
// A row with fewer or more fields than the header, an empty or duplicated
// column name, a quote left open, a line longer than 1 MiB, or a file without a
// header is refused with an InputRefused naming the row; so is a file that
// cannot be read.  Memory exhausted propagates as std::bad_alloc.

#include <cstddef>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace gcrcrit::cli {

// Input the command line refuses; the message names what is wrong and where,
// without the program's name.
class InputRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CsvRow {
  std::size_t row;  // the line number in the file
  std::vector<std::string> fields;
};

struct CsvTable {
  std::vector<std::string> header;
  std::vector<CsvRow> rows;
};

// `source` names the file in diagnostics ("standard input" or the path).
CsvTable read_csv(std::istream& in, const std::string& source);

}  // namespace gcrcrit::cli
