/*
 * Reads a text file line by line, splits the current line into string fields and converts them to
 * doubles, with errors that carry the current line number. NextLine must come before a split, and
 * a split before fields are read. The line buffer and field strings are reused for the whole file,
 * so the field count, not the size of the vector, tells which fields are current.
 */
#include "DataInOut/ScatteredDataInOut/ScatteredDataFile.hh"

#include <charconv>

#include <boost/lexical_cast.hpp>
#include <boost/tokenizer.hpp>

#include "General/Exception.hh"
#include "Utils/FileChecks.hh"

namespace Tessaron {

ScatteredDataFile::ScatteredDataFile(std::string kind, std::string fileName)
    : kind_(std::move(kind)), fileName_(std::move(fileName)) {}

bool ScatteredDataFile::Open() {
  // A pipe would block the open, a device never end, a folder read as an
  // empty file; a missing file is left to the caller's message.
  RefuseNonRegularFile(fileName_, kind_);
  in_.open(fileName_, std::ios::in | std::ios::binary);
  return in_.is_open();
}

bool ScatteredDataFile::NextLine() {
  if (!std::getline(in_, line_)) {
    // getline fails both at the end of the file and on a read error; without this test a broken
    // read would pass for a shorter file.
    if (in_.bad())
      Fail("the file could not be read to its end");
    return false;
  }
  // The binary open keeps the \r of a CRLF line; left in place it would join the last field, which
  // WholeNumber would then refuse.
  if (!line_.empty() && line_.back() == '\r')
    line_.pop_back();
  ++lineNumber_;
  return true;
}

std::size_t ScatteredDataFile::Split() {
  numFields_ = 0;
  if (line_.empty())
    return 0;
  // Hands out the next slot and grows the vector only when all slots are used. Slots from
  // numFields_ on may still hold text of an earlier line.
  const auto next = [this]() -> std::string& {
    if (numFields_ == fields_.size())
      fields_.emplace_back();
    return fields_[numFields_++];
  };
  if (line_.find('\\') == std::string::npos && line_.find('"') == std::string::npos) {
    // Without escapes and quotes the separator alone splits the line.
    std::size_t start = 0;
    // Empty fields count: "a,,b" gives three fields, and "1," gives "1" and an empty one.
    while (true) {
      const std::size_t comma = line_.find(',', start);
      next().assign(line_, start, comma == std::string::npos ? std::string::npos : comma - start);
      if (comma == std::string::npos)
        return numFields_;
      start = comma + 1;
    }
  }
  try {
    boost::tokenizer<boost::escaped_list_separator<char>> tokens(line_);
    for (const std::string& token : tokens)
      next() = token;
  } catch (const boost::escaped_list_error& e) {
    Fail(e.what());
  }
  return numFields_;
}

std::size_t ScatteredDataFile::SplitDataLine(std::size_t needed) {
  Split();
  // A later line may be shorter than the first as long as it reaches `needed`: after a first line
  // of 4 fields with 3 needed, lines of 3 or 4 pass, and lines of 2 or 5 are refused.
  if (!seenData_)
    firstCount_ = numFields_;
  seenData_ = true;
  if (numFields_ > firstCount_)
    Fail("the line has " + std::to_string(numFields_) + " fields, more than the " +
         std::to_string(firstCount_) + " of the first data line");
  if (numFields_ < needed)
    Fail("the line has " + std::to_string(numFields_) + " fields, but column " +
         std::to_string(needed - 1) + " is referenced");
  return numFields_;
}

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

double ScatteredDataFile::LeadingNumber(std::size_t i) const {
  const std::string& field = fields_[i];
  std::size_t at = 0;
  while (at < field.size() && IsBlank(field[at]))
    ++at;
  bool negative = false;
  // The sign is taken here because std::from_chars accepts no leading plus.
  if (at < field.size() && (field[at] == '+' || field[at] == '-'))
    negative = field[at++] == '-';
  double value = 0.0;
  // Stream input reads digits and a decimal point, never inf or nan.
  const bool startsNumber =
      at < field.size() && ((field[at] >= '0' && field[at] <= '9') || field[at] == '.');
  if (startsNumber) {
    const char* const fieldEnd = field.data() + field.size();
    const auto [end, ec] = std::from_chars(field.data() + at, fieldEnd, value);
    // A number glued to more text is no number followed by a unit: a
    // Fortran exponent 0.1037D+01 would read 0.1037, and 1x would read 1.
    if (ec == std::errc() && end > field.data() + at && end != fieldEnd && !IsBlank(*end))
      Fail("column " + std::to_string(i) + " holds '" + field.substr(0, 40) +
           "': a number must end at the end of its field or at a blank before its unit");
    if (ec == std::errc() && end > field.data() + at)
      return negative ? -value : value;
  }
  // Reached by an empty or blank field, by text that starts with no number, and by a value outside
  // the range of double, such as 1e999.
  Fail("column " + std::to_string(i) + " holds no number: '" + field.substr(0, 40) + "'");
}

double ScatteredDataFile::WholeNumber(const std::string& text, const char* what) const {
  try {
    // The whole text must convert, so "2.5 m", which LeadingNumber reads as 2.5, is refused here.
    return boost::lexical_cast<double>(text);
  } catch (const boost::bad_lexical_cast&) {
    Fail(std::string(what) + " '" + text.substr(0, 40) + "' is not a number");
  }
}

void ScatteredDataFile::Fail(const std::string& what) const {
  RaiseError(kind_ << " '" << fileName_ << "', line " << lineNumber_ << ": " << what);
}

} // namespace Tessaron
