/*
 * Runs the program through the shell in a temporary folder and collects what it leaves.
 * ToolSandbox::Run quotes every argument and sends both output streams to files beside the working
 * folder, so they never appear in WorkEntries. The free functions take output and XML files apart
 * or put yes-or-no questions to the shell.
 */
#include "ToolRunner.hh"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace Tessaron::Test {

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
    // and the quote reopened: it's becomes 'it'\''s'. An empty text gives '' and remains an
    // argument.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

bool Answers(const std::string& command) {
  std::string out;
  return RunCommand(command, &out) == 0 && out == "yes\n";
}

bool CanMountPrivateTmpfs(const std::filesystem::path& folder) {
  return Answers("unshare -m sh -c 'mount -t tmpfs -o size=64k tmpfs " + Quote(folder.string()) +
                 " && echo yes' 2>/dev/null");
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final line end adds no empty line, but empty lines in between are kept: "a\n\nb\n" gives
  // "a", "" and "b".
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

std::string ToolExecutable() { return VRT_TOOL_EXECUTABLE; }

ToolSandbox::ToolSandbox() {
  for (const auto& dir : {Work(), Home() / "data", Home() / "config"})
    std::filesystem::create_directories(dir);
}

ToolRun ToolSandbox::Run(const std::vector<std::string>& arguments, const std::string& executable) {
  const std::filesystem::path out = temp_.Path() / "stdout.txt";
  const std::filesystem::path err = temp_.Path() / "stderr.txt";
  std::string command = "cd " + Quote(Work().string()) + " && env HOME=" + Quote(Home().string()) +
                        " XDG_DATA_HOME=" + Quote((Home() / "data").string()) +
                        " XDG_CONFIG_HOME=" + Quote((Home() / "config").string()) + " " +
                        Quote(executable.empty() ? ToolExecutable() : executable);
  for (const std::string& argument : arguments)
    command += " " + Quote(argument);
  // Standard input is empty, so a program that asks for input cannot hang the test. A second run
  // in the same sandbox overwrites both files.
  command += " >" + Quote(out.string()) + " 2>" + Quote(err.string()) + " </dev/null";
  ToolRun run;
  run.status = RunCommand(command);
  run.out = ReadFile(out.string());
  run.err = ReadFile(err.string());
  return run;
}

void ToolSandbox::Put(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  WriteFile(path.string(), content);
}

std::vector<std::string> ToolSandbox::WorkEntries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Work()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string XmlChildText(const std::string& file, const std::string& child) {
  std::string text;
  const std::string script =
      "import sys, xml.etree.ElementTree as E\n"
      "node = E.parse(sys.argv[1]).getroot().find(sys.argv[2])\n"
      "sys.stdout.write('<missing>' if node is None else (node.text or ''))\n";
  const TempDir temp;
  const std::string scriptFile = temp.File("child.py");
  WriteFile(scriptFile, script);
  const int status = RunCommand(Python() + " " + Quote(scriptFile) + " " + Quote(file) + " " +
                                    Quote(child) + " 2>&1",
                                &text);
  // Failures come back as text, so a comparison in a test fails and shows python's own message.
  return status == 0 ? text : "<python failed: " + text + ">";
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

double Measurement(const std::string& out, const std::string& name) {
  const std::string open = "<DartMeasurement name=\"" + name + "\" type=\"numeric/double\">";
  const std::size_t at = out.find(open);
  // stod stops at the closing tag. NaN equals nothing, so a missing measurement cannot pass an
  // equality check.
  return at == std::string::npos ? std::nan("") : std::stod(out.substr(at + open.size()));
}

} // namespace Tessaron::Test
