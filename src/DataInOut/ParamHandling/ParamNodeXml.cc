// XML output of parameter trees: settling node kinds, value texts, the XML
// layout and the (optionally gzip-compressed, optionally throttled) file.

#include <algorithm>
#include <complex>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filtering_stream.hpp>

#include "DataInOut/ParamHandling/InfoFileState.hh"
#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/ParamNodeArrays.hh"
#include "General/Exception.hh"
#include "Utils/Timer.hh"

namespace Tessaron {

namespace {

bool IsBulkBlock(const std::any& value) {
  return std::any_cast<ParamNode::BulkBlock>(&value) != nullptr;
}

bool IsTimer(const std::any& value) {
  return std::any_cast<std::shared_ptr<Timer>>(&value) != nullptr;
}

// A double quote becomes an apostrophe instead of an entity, which lets the same text stand inside
// a double-quoted attribute: 5 "mm" is written as 5 'mm'.
std::string EscapeXmlText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
    case '"': out += '\''; break;
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    default: out += c;
    }
  }
  return out;
}

// Matches the stored type exactly, without conversion: an int is not found by the long variant. On
// a mismatch text stays untouched, so the caller can try the next type.
template <class T>
bool StreamText(const std::any& value, int precision, std::string& text) {
  const T* v = std::any_cast<T>(&value);
  if (!v)
    return false;
  std::ostringstream out;
  out.precision(precision);
  out << *v;
  text = out.str();
  return true;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

// Works from the leaves up and replaces AUTO for good: a leaf with a value becomes an attribute,
// anything else an element. WriteXml needs this done first, since it sorts children by kind.
void ParamNode::SettleNodeTypes() {
  for (const SharedPtr& child : children_)
    child->SettleNodeTypes();

  if (type_ == AUTO)
    type_ = (children_.GetSize() == 0 && value_.has_value()) ? ATTRIBUTE : ELEMENT;

  // A bulk block is left out because ValueToString answers with a fixed error text for it, which
  // would set off the warning.
  if (type_ == ELEMENT && children_.GetSize() > 0 && !IsBulkBlock(value_)) {
    const std::string text = ValueToString(0);
    if (!text.empty())
      RaiseWarning("Node '" << name_ << "' has children AND a non-empty value '" << text
                   << "'. This is not possible in an xml tree!");
  }
  if (type_ == ATTRIBUTE && children_.GetSize() > 0)
    RaiseWarning("Node '" << name_ << "' is an ATTRIBUTE and has child nodes. "
                 << "This is not possible in a xml tree!");

  // Comes last to override the choice above: a leaf holding a matrix has just become an attribute,
  // and as RAW it is written among the element children instead.
  if (ParamNodeArrays::IsMatrix(value_) || IsTimer(value_))
    type_ = RAW;
  else if (IsBulkBlock(value_))
    type_ = BULK_BLOCK;
}

// Tries the known types in turn; no value and an unlisted type both give an empty text. Only plain
// strings pass through EscapeXmlText here.
std::string ParamNode::ValueToString(UInt indentation) const {
  if (!value_.has_value())
    return std::string();
  std::string text;
  if (const std::string* s = std::any_cast<std::string>(&value_))
    return EscapeXmlText(*s);
  if (StreamText<double>(value_, precision_, text) ||
      StreamText<std::complex<double>>(value_, precision_, text) ||
      StreamText<int>(value_, precision_, text) || StreamText<long>(value_, precision_, text) ||
      StreamText<UInt>(value_, precision_, text) ||
      StreamText<unsigned long>(value_, precision_, text))
    return text;
  if (const bool* b = std::any_cast<bool>(&value_))
    return *b ? "yes" : "no";
  if (ParamNodeArrays::ToText(value_, name_, indentation, text))
    return text;
  if (const auto* timer = std::any_cast<std::shared_ptr<Timer>>(&value_))
    return *timer ? (*timer)->WriteXmlAttributes(name_) : std::string();
  if (IsBulkBlock(value_))
    return "error in fast bulk block writing";
  // The pairs (a, 1) and (b, 2) come out as a=1 b=2.
  if (const KeyValueList* pairs = std::any_cast<KeyValueList>(&value_)) {
    for (UInt i = 0; i < pairs->GetSize(); ++i)
      text += (i ? " " : "") + (*pairs)[i].first + "=" + (*pairs)[i].second;
    return text;
  }
  return std::string();
}

// Recursive calls pass false because SettleNodeTypes has already covered the whole subtree. An
// attribute writes into the start tag that its parent still holds open, so attributes go out
// before any element child.
void ParamNode::WriteXml(std::ostream& out, UInt indentation, bool settleFirst) {
  if (settleFirst)
    SettleNodeTypes();
  const std::string text = ValueToString(indentation);
  if (type_ == ATTRIBUTE) {
    out << ' ' << name_ << "=\"" << text << '"';
    return;
  }
  const std::string indent(indentation, ' ');
  out << '\n' << indent;
  if (type_ != COMMENT && type_ != RAW)
    out << '<' << name_;

  // XML allows an attribute name once per element: an attribute child that
  // repeats the name of an earlier one (the file names the reader factory
  // records, say) is written as a child element instead.
  bool hasElementChild = false;
  std::set<std::string> attributeNames;
  std::vector<const ParamNode*> repeated;
  for (const SharedPtr& child : children_) {
    if (child->type_ != ATTRIBUTE)
      hasElementChild = true;
    else if (attributeNames.insert(child->name_).second)
      child->WriteXml(out, 0, false);
    else
      repeated.push_back(child.get());
  }
  // Repeats need room between start and end tag, which rules out the short closing form. Of two
  // attributes named file, the first stays in the tag and the second becomes a child element.
  if (!repeated.empty())
    hasElementChild = true;

  if (type_ == RAW) {
    out << text;
  } else if (type_ == BULK_BLOCK) {
    out << ">\n";
    if (const BulkBlock* lines = std::any_cast<BulkBlock>(&value_))
      for (const std::string& line : *lines)
        out << indent << "  " << line << '\n';
    out << indent << "</" << name_ << '>';
  } else if (!hasElementChild && type_ == COMMENT) {
    out << "<!-- " << text << "-->";
  } else if (!hasElementChild && value_.has_value()) {
    out << "> " << text << "</" << name_ << ">\n";
  } else if (!hasElementChild) {
    out << "/>";
  } else {
    // From here on the node's own value is not written; SettleNodeTypes has warned if an element
    // loses a non-empty text this way.
    out << '>';
    for (const ParamNode* child : repeated)
      out << '\n' << indent << "  <" << child->name_ << "> " << child->ValueToString(indentation + 2)
          << "</" << child->name_ << ">\n";
    for (const SharedPtr& child : children_)
      if (child->type_ != ATTRIBUTE)
        child->WriteXml(out, indentation + 2, false);
    out << '\n' << indent;
    if (type_ != COMMENT)
      out << "</" << name_ << '>';
  }
}

void ParamNode::AttachInfoFile(const std::string& fileName, bool throttle, bool writeCounters) {
  infoFile_ = std::make_unique<InfoFileState>();
  infoFile_->fileName = fileName;
  infoFile_->throttle = throttle;
  infoFile_->writeCounters = writeCounters;
}

void ParamNode::WriteFile(std::ostream& out) {
  out << "<?xml version=\"1.0\"?>\n";
  // Set before settling so that both counter nodes get their kind with the rest. ToFile has
  // already counted the running write, so the number includes it.
  if (infoFile_ && infoFile_->writeCounters) {
    Get("infoWriteCounter", UNSET)->SetValue(infoFile_->numWrites, true);
    Get("infoRejectCounter", UNSET)->SetValue(infoFile_->numRejects, true);
  }
  SettleNodeTypes();
  WriteXml(out, 0, false);
  out << '\n';
}

// An explicit file name wins over the attached one, but an attached state with an empty name
// suppresses the output even then.
void ParamNode::ToFile(const std::string& fileName, bool force) {
  if (infoFile_ && infoFile_->fileName.empty())
    return;
  const std::string file = !fileName.empty() ? fileName : infoFile_ ? infoFile_->fileName : "";
  if (file.empty()) {
    RaiseWarning("The parameter tree '" << name_ << "' was not written: no file name given");
    return;
  }

  if (infoFile_) {
    InfoFileState& state = *infoFile_;
    // The gap counts from the start of the last accepted write. A write that took 0.5 asks for a
    // gap of 10, one that took 0.05 for the minimum of 2. A rejected call writes nothing, so a
    // caller that needs the current state on disk passes force.
    if (state.throttle && !force && state.timer.IsRunning() &&
        state.timer.GetWallTime() < std::max(2.0, 20.0 * state.lastWriteDuration)) {
      ++state.numRejects;
      return;
    }
    state.timer.Restart();
    ++state.numWrites;
  }

  std::ofstream file_out(file, std::ios::binary | std::ios::trunc);
  bool written = file_out.is_open();
  if (written) {
    if (EndsWith(file, ".gz")) {
      try {
        // Data passes the parts in the order they are pushed, so the compressor comes before the
        // file.
        boost::iostreams::filtering_ostream gz;
        gz.push(boost::iostreams::gzip_compressor(boost::iostreams::gzip_params(), 4096));
        gz.push(file_out, 4096);
        WriteFile(gz);
        gz.reset(); // flushes the compressor and writes the gzip trailer
      } catch (const boost::iostreams::gzip_error&) {
        written = false;
      } catch (const std::ios_base::failure&) {
        written = false;
      }
    } else {
      WriteFile(file_out);
    }
    if (infoFile_ && infoFile_->timer.IsRunning())
      infoFile_->lastWriteDuration = infoFile_->timer.GetWallTime();
    file_out.flush();
    file_out.close();
    // The fail bit stays set once raised, so this one test covers the writes, the flush and the
    // close.
    written = written && !file_out.fail();
  }
  if (!written)
    RaiseWarning("Could not write the XML file '" << file << "'");
}

// The first call stores an empty block and later calls return the same one. The pointer leads into
// value_ and must not be used after another value is set.
ParamNode::BulkBlock* ParamNode::GetBulkBlock() {
  if (!value_.has_value())
    SetValue(BulkBlock(), true);
  if (BulkBlock* lines = std::any_cast<BulkBlock>(&value_))
    return lines;
  RaiseError("cannot provide fast bulk block, value already set to '" << ValueToString(0)
             << "'");
}

} // namespace Tessaron
