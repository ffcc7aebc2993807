/*
 * Cuts one line of an ANSYS file into fields and turns them into checked numbers. Every cut first
 * copies the line into the object and keeps views into that copy, so fields stay valid only until
 * the next cut on the same object. The typed accessors demand that a whole field is one number and
 * report failures through the reader, with the line number given at the cut. The format line
 * parser uses the same class to build the width list that the fixed-width cut takes.
 */
#include "DataInOut/SimInOut/AnsysCDB/CdbFields.hh"

#include <charconv>
#include <cmath>

#include "DataInOut/SimInOut/AnsysCDB/CdbLineReader.hh"

namespace Tessaron {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view TrimSpace(std::string_view s) {
  while (!s.empty() && IsSpace(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back()))
    s.remove_suffix(1);
  return s;
}

// Quotes at most 40 characters, so that a long line does not flood the message.
std::string Shown(std::string_view s) { return "'" + std::string(s.substr(0, 40)) + "'"; }

//! A decimal integer of type T making up the whole (trimmed) text.
template <class T>
bool ParseWhole(std::string_view text, T& value) {
  // std::from_chars accepts neither leading white space nor a plus sign, so both go first: " +12 "
  // is parsed as "12".
  text = TrimSpace(text);
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  if (text.empty())
    return false;
  // Parsing stops at the first character that does not fit, so the end pointer must be checked
  // too: "12a" converts to 12 but ends before the "a" and is refused. A number out of T's range
  // comes back as an error code.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

bool ParseCdbUInt(std::string_view text, UInt& value) { return ParseWhole(text, value); }

bool ParseCdbInt(std::string_view text, std::int32_t& value) { return ParseWhole(text, value); }

// std::from_chars also reads "inf" and "nan" as doubles; the finite test keeps them out of
// coordinates and other values.
bool ParseCdbDouble(std::string_view text, double& value) {
  return ParseWhole(text, value) && std::isfinite(value);
}

UInt CdbFields::Split(const std::string& line, UInt lineNum, std::string_view extraSeps, bool trim) {
  return Cut(line, lineNum, extraSeps, trim, false);
}

UInt CdbFields::SplitKeepingEmpty(const std::string& line, UInt lineNum) {
  return Cut(line, lineNum, "", false, true);
}

UInt CdbFields::Cut(const std::string& line, UInt lineNum, std::string_view extraSeps, bool trim,
                    bool keepEmpty) {
  // The copy comes before the cutting because the fields are views: views into the caller's string
  // would change or dangle once the caller reads its next line into it.
  line_ = line;
  lineNum_ = lineNum;
  fields_.clear();
  const std::string_view all(line_);
  std::size_t start = 0;
  // The index runs one past the last character, so that the end of the line closes the last field
  // like a separator. "N,5,,,1" gives N, 5 and 1, or five fields with keepEmpty; an empty line
  // gives no field, or one empty field with keepEmpty.
  for (std::size_t i = 0; i <= all.size(); ++i) {
    if (i < all.size() && all[i] != ',' && extraSeps.find(all[i]) == std::string_view::npos)
      continue;
    std::string_view field = all.substr(start, i - start);
    // Trimming precedes the empty test, so a field of blanks is dropped with trim but kept without
    // it.
    if (trim)
      field = TrimSpace(field);
    if (keepEmpty || !field.empty())
      fields_.push_back(field);
    start = i + 1;
  }
  return Size();
}

UInt CdbFields::SplitFixed(const std::string& line, UInt lineNum, const std::vector<UInt>& widths) {
  line_ = line;
  lineNum_ = lineNum;
  fields_.clear();
  const std::string_view all(line_);
  // A tab stands for as many blanks as its editor chose: its columns
  // cannot be counted, so the fields after it are unknown.
  if (const std::size_t tab = all.find('\t'); tab != std::string_view::npos)
    Fail("a tab in column " + std::to_string(tab + 1) +
         " of a line of fixed-width fields, whose columns it leaves unknown; write blanks");
  std::size_t at = 0;
  // A short last field is clipped by substr, and the position then lies past the end, which ends
  // the loop. With widths 9, 9, 9 a line of 20 characters gives fields of 9, 9 and 2.
  for (std::size_t w = 0; w < widths.size() && at < all.size(); ++w) {
    fields_.push_back(all.substr(at, widths[w]));
    at += widths[w];
  }
  // The reader drops trailing white space, so whatever lies past the last
  // width is text.
  if (at < all.size())
    Fail("text past the last of the " + std::to_string(widths.size()) +
         " fields of the format line, from column " + std::to_string(at + 1) + " on: " +
         Shown(all.substr(at)));
  return Size();
}

bool CdbFields::HasText(UInt i) const { return !TrimSpace((*this)[i]).empty(); }

void CdbFields::Fail(const std::string& what) const { reader_.Fail(lineNum_, what); }

// Blank and missing fields both give 0, so a caller that must tell a blank from a written 0 has to
// ask HasText first. A minus sign is malformed here; GetInt takes it.
UInt CdbFields::GetUInt(UInt i, const char* what) const {
  const std::string_view f = (*this)[i];
  UInt value = 0;
  if (!TrimSpace(f).empty() && !ParseCdbUInt(f, value))
    Fail(std::string("malformed ") + what + " " + Shown(f));
  return value;
}

std::int32_t CdbFields::GetInt(UInt i, const char* what) const {
  const std::string_view f = (*this)[i];
  std::int32_t value = 0;
  if (!TrimSpace(f).empty() && !ParseCdbInt(f, value))
    Fail(std::string("malformed ") + what + " " + Shown(f));
  return value;
}

double CdbFields::GetDouble(UInt i, const char* what) const {
  const std::string_view f = (*this)[i];
  double value = 0.0;
  if (!TrimSpace(f).empty() && !ParseCdbDouble(f, value))
    Fail(std::string("malformed ") + what + " " + Shown(f));
  return value;
}

UInt ParseFortranFormat(const CdbLineReader& reader, const std::string& line, UInt lineNum,
                        std::vector<UInt>& widths) {
  widths.clear();
  CdbFields parts(reader);
  parts.Split(line, lineNum);
  // For (3i9,6e21.13e3) the parts are "(3i9" and "6e21.13e3)". Without a comma, as in (19i9), the
  // second part is missing, reads as empty and is skipped below.
  const std::string intPart(parts[0]), realPart(parts[1]);
  // Columns of all fields: a line is read in pieces of PIECE characters, so
  // the fields must end within the first piece, with a column to spare that
  // shows text past them.
  std::size_t columns = 0;
  const auto append = [&](const std::string& part, std::string_view seps) {
    CdbFields f(reader);
    // The separators strip the brackets and letters: "(3i9" becomes 3 and 9, "6e21.13e3)" becomes
    // 6, 21, 13 and "3)". Only the first two fields are read, so the digits after the point and
    // the closing bracket do no harm.
    f.Split(part, lineNum, seps);
    const UInt count = f.GetUInt(0, "field count of the format line");
    const UInt width = f.GetUInt(1, "field width of the format line");
    if (count == 0)
      return 0u;
    if (width == 0)
      reader.Fail(lineNum, "format line " + line.substr(0, 40) + " gives no field width");
    // Count and width are bounded before they are multiplied, so the product cannot overflow. The
    // example format needs 3 * 9 + 6 * 21 = 153 columns and passes.
    if (count > CdbLineReader::PIECE || widths.size() + count > CdbLineReader::PIECE ||
        width >= CdbLineReader::PIECE || columns + count * width >= CdbLineReader::PIECE)
      reader.Fail(lineNum, "format line " + line.substr(0, 40) + " asks for more fields than a line holds");
    widths.insert(widths.end(), count, width);
    columns += count * width;
    return count;
  };
  const UInt numInts = append(intPart, "(iI)");
  if (!realPart.empty())
    append(realPart, "eE.");
  if (widths.empty())
    reader.Fail(lineNum, "format line " + line.substr(0, 40) + " gives no fields");
  return numInts;
}

} // namespace Tessaron
