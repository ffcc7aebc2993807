// Documents made elsewhere must not make the reader open local files, contact
// the network or expand entities without bound.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/Xerces.hh"
#include "ParamTestSupport.hh"
#include "support/TestSupport.hh"

using namespace Tessaron;
using NodePtr = std::shared_ptr<ParamNode>;

namespace {

// The marker that every planted source holds. Finding it in a parsed tree or in an error message
// means the reader fetched that source and passed its content on.
const char* const secret = "SECRET-CONTENT-7f3a";

//! A listening socket on 127.0.0.1 that counts the connections it gets and
//! answers each with a small HTTP response holding the secret. It stops when
//! destroyed, and by itself after 30 seconds at the latest.
class LoopbackListener {
public:
  LoopbackListener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The getsockname
    // call below reads the chosen number back for Url().
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd_, 8) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    // The thread starts last, once fd_ and port_ are set. If a socket call fails, the constructor
    // throws before any thread exists that would need joining.
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackListener() {
    // The order matters: raise the flag, wait for Serve() to leave its loop, then close. Closing
    // the descriptor first would leave the thread polling a number that the system may already
    // have given to another file.
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
  }
  int Connections() const { return connections_; }

private:
  void Serve() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!stop_ && std::chrono::steady_clock::now() < end) {
      // Waiting in slices of 50 ms lets the loop look at stop_ again. A bare accept would block
      // until a client came and the destructor's join would hang.
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0)
        continue;
      const int client = accept(fd_, nullptr, nullptr);
      if (client < 0)
        continue;
      // Counted before the reply is written, so a client that has received the secret is already
      // in the count.
      ++connections_;
      const std::string response = std::string("HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n") + secret;
      (void)!write(client, response.data(), response.size());
      close(client);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

//! A named pipe that notices when anyone opens it for reading (its writer
//! end can only be opened then) and feeds the secret to that reader. Stops
//! when destroyed, and by itself after 30 seconds at the latest.
class WatchedFile {
public:
  WatchedFile(const std::string& path, const std::string& content) : path_(path) {
    if (mkfifo(path.c_str(), 0600) != 0)
      throw std::runtime_error("cannot make a named pipe");
    // The content is captured by value because the thread outlives the constructor's argument.
    thread_ = std::thread([this, content] {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!stop_ && std::chrono::steady_clock::now() < end) {
        // On a named pipe a non-blocking open for writing fails while no reader has it open. A
        // valid descriptor therefore proves that somebody is reading.
        const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          // One reader can be counted several times, since the loop opens the pipe again every 2
          // ms. Only the comparison with zero is meaningful.
          ++opened_;
          (void)!write(fd, content.data(), content.size());
          close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  ~WatchedFile() {
    stop_ = true;
    thread_.join();
    unlink(path_.c_str());
  }
  int Opened() const { return opened_; }

private:
  std::string path_;
  std::atomic<bool> stop_{false};
  std::atomic<int> opened_{0};
  std::thread thread_;
};

// Joins names and values of the whole tree depth first, so one search covers both: a node a with
// value x and a child b with value y gives "a=x;b=y;".
std::string TreeText(const NodePtr& node) {
  std::string text = node->GetName() + "=" + node->As<std::string>() + ";";
  for (const NodePtr& child : node->GetChildren())
    text += TreeText(child);
  return text;
}

//! Reads the document from memory and from a file; neither reading may see
//! the secret, whether it succeeds or fails.
void ExpectNothingLoaded(const std::string& xml, const std::string& file,
                         const std::string& schema = "", const std::string& ns = "") {
  Tessaron::Test::StreamCapture out(std::cout);
  // The callers place the document in the same folder as the pipes, so a relative name such as
  // secret.txt would resolve to a planted source when the file is read.
  Tessaron::Test::WriteFile(file, xml);
  for (int fromFile = 0; fromFile < 2; ++fromFile) {
    SCOPED_TRACE(xml + (fromFile ? " (file)" : " (text)"));
    std::string seen;
    // Success and failure both end in one string, the tree or the message, so the check below
    // holds for either outcome. Exceptions of other types leave the function and fail the test.
    try {
      const NodePtr root =
          fromFile ? Xerces::ParseFile(file, schema, ns) : Xerces::ParseString(xml, schema, ns);
      seen = TreeText(root);
    } catch (const Exception& e) {
      seen = e.what();
    }
    EXPECT_EQ(seen.find(secret), std::string::npos) << seen;
  }
}

} // namespace

TEST(XercesSafety, ExternalEntitiesAreNotLoaded) {
  Tessaron::Test::TempDir dir;
  const std::string local = dir.File("secret.txt");
  WatchedFile text(local, secret);
  // This pipe serves a DTD that defines the entity e. A reader that loaded it would expand &e; in
  // the fifth document to the secret.
  WatchedFile dtd(dir.File("secret.dtd"), std::string("<!ENTITY e \"") + secret + "\">");
  LoopbackListener listener;

  // The cases cover an entity by absolute path, relative name and URL, an external DTD by URL and
  // by name, a parameter entity, and XInclude. The last has no DOCTYPE, so the refusal checked at
  // the end of this test does not apply to it.
  const std::string documents[] = {
      "<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + local + "\">]><a>&e;</a>",
      "<!DOCTYPE a [<!ENTITY e SYSTEM \"secret.txt\">]><a>&e;</a>",
      "<!DOCTYPE a [<!ENTITY e SYSTEM \"" + listener.Url("entity") + "\">]><a>&e;</a>",
      "<!DOCTYPE a SYSTEM \"" + listener.Url("a.dtd") + "\"><a/>",
      "<!DOCTYPE a SYSTEM \"secret.dtd\"><a>&e;</a>",
      "<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + listener.Url("p.dtd") + "\"> %p;]><a/>",
      "<a xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"" + listener.Url("x") +
          "\" parse=\"text\"/><xi:include href=\"secret.txt\" parse=\"text\"/></a>",
  };
  for (const std::string& xml : documents)
    ExpectNothingLoaded(xml, dir.File("doc.xml"));
  // The counters catch what the text search cannot: a source that was opened but whose content was
  // then dropped.
  EXPECT_EQ(listener.Connections(), 0);
  EXPECT_EQ(text.Opened(), 0);
  EXPECT_EQ(dtd.Opened(), 0);

  const std::string refused = Tessaron::Test::ErrorOf(
      [&] { Xerces::ParseString(documents[0]); });
  EXPECT_EQ(refused, "Error parsing '- memory xml -' -> 'the document has a document type "
                     "declaration (DOCTYPE); DTDs and entity declarations are not read'");
}

TEST(XercesSafety, ValidationLoadsOnlyTheGivenSchemaFolder) {
  Tessaron::Test::TempDir dir;
  const std::string schema = Tessaron::Test::DataFile("ParamHandling/run.xsd");
  WatchedFile other(dir.File("other.xsd"), secret);
  LoopbackListener listener;
  // The start tag is left open here. The first two documents add their own schemaLocation and the
  // mode attribute before closing it.
  const std::string head = "<run xmlns=\"urn:vrttool:test\" xmlns:o=\"urn:other\" "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" ";
  // The documents point to further schemas through a hint for a second namespace, by URL and by
  // file, through a hint for no namespace, and to a DTD. Whether each one validates is left open;
  // only the fetching is tested.
  const std::string documents[] = {
      head + "xsi:schemaLocation=\"urn:other " + listener.Url("o.xsd") +
          "\" mode=\"x\"><steps>1</steps><o:extra/></run>",
      head + "xsi:schemaLocation=\"urn:other file://" + dir.File("other.xsd") +
          "\" mode=\"x\"><steps>1</steps><o:extra/></run>",
      "<o:run xmlns:o=\"urn:other\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:noNamespaceSchemaLocation=\"" + listener.Url("n.xsd") + "\"><plain/></o:run>",
      "<!DOCTYPE run SYSTEM \"" + listener.Url("run.dtd") + "\"><run xmlns=\"urn:vrttool:test\" "
      "mode=\"x\"><steps>1</steps></run>",
  };
  for (const std::string& xml : documents)
    ExpectNothingLoaded(xml, dir.File("doc.xml"), schema, "urn:vrttool:test");
  EXPECT_EQ(listener.Connections(), 0);
  EXPECT_EQ(other.Opened(), 0);
}

TEST(XercesSafety, EntityBombIsRefused) {
  std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
  // Each level names the one below ten times. lol1 stands for 10 copies of "lol" and lol9 for
  // 10^9, about 3 GB of text from a document of a few hundred bytes.
  for (int i = 1; i <= 9; ++i) {
    bomb += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k)
      bomb += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
    bomb += "\">\n";
  }
  bomb += "]>\n<lolz>&lol9;</lolz>\n";
  Tessaron::Test::StreamCapture out(std::cout);
  // Any error will do here; the wording of the refusal is pinned in ExternalEntitiesAreNotLoaded.
  EXPECT_NE(Tessaron::Test::ErrorOf([&] { Xerces::ParseString(bomb); }), "no error");
}
