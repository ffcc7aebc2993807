#include "Utils/InterruptCleanup.hh"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace Tessaron {

namespace {

enum SlotState : int { FREE, CLAIMED, USED };

//! A temporary is removed through a descriptor of its folder (opened
//! O_PATH, which needs no read right) and its own name there: it goes also
//! when its folder was renamed away meanwhile.
struct Slot {
  std::atomic<int> state{FREE};
  int folder = -1;
  char name[PATH_MAX];
  char base[NAME_MAX + 1];
};

//! Slots come in blocks; a block once linked stays for the life of the
//! process, so the handler can walk the chain at any moment. A run writing
//! many external step files holds many temporaries at once.
struct Block {
  Slot slots[32];
  std::atomic<Block*> next{nullptr};
};

Block firstBlock;
std::atomic<int> deferDepth{0};
std::atomic<int> pendingSignal{0};

void Unlink(const Slot& slot) noexcept {
  if (slot.folder >= 0)
    unlinkat(slot.folder, slot.base, 0);
  else
    unlink(slot.name);
}

void UnlinkRegistered() noexcept {
  for (Block* block = &firstBlock; block; block = block->next.load(std::memory_order_acquire))
    for (Slot& slot : block->slots)
      if (slot.state.load(std::memory_order_acquire) == USED)
        Unlink(slot);
}

//! Descriptors of the folders of temporaries, one per folder name, kept
//! for the life of the process (the handler may use any of them at any
//! moment). A name that leads to another folder than its descriptor does
//! (the folder was renamed and a new one made) gets a new descriptor.
std::mutex foldersMutex;
std::map<std::string, int> folders;

bool SameFolder(int fd, const std::string& folder) {
  struct stat a {}, b {};
  return fstat(fd, &a) == 0 && stat(folder.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

int FolderDescriptor(const std::string& folder) {
  const std::lock_guard<std::mutex> lock(foldersMutex);
  const auto found = folders.find(folder);
  if (found != folders.end() && SameFolder(found->second, folder))
    return found->second;
  const int fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0)
    folders[folder] = fd; // an earlier descriptor stays open for its slots
  return fd;
}

//! Splits path into its folder and its last name.
void SplitPath(const std::string& path, std::string& folder, std::string& base) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    folder = ".";
    base = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    base = path.substr(slash + 1);
  }
}

[[noreturn]] void EndBySignal(int signal) noexcept {
  UnlinkRegistered();
  _exit(128 + signal);
}

extern "C" void OnInterrupt(int signal) {
  if (deferDepth.load() > 0) {
    pendingSignal.store(signal);
    return;
  }
  EndBySignal(signal);
}

} // namespace

void RemoveTemporariesOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  // A signal that waits for a set of renames returns from the handler: the
  // call it arrived in goes on.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  // While one of them is handled the others wait: the removal runs once.
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    sigaddset(&action.sa_mask, signal);
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    sigaction(signal, &action, nullptr);
  // A closed pipe and a file-size limit end a write with an error (EPIPE,
  // EFBIG) instead of the process: the run reports it, with the name of
  // what it wrote, and removes its temporaries.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void RegisterTemporary(const std::string& path) {
  // A name too long for a slot cannot have been created either.
  if (path.empty() || path.size() >= PATH_MAX)
    return;
  std::string folder, base;
  SplitPath(path, folder, base);
  const int folderFd = base.size() <= NAME_MAX ? FolderDescriptor(folder) : -1;
  Block* block = &firstBlock;
  while (true) {
    for (Slot& slot : block->slots) {
      int expected = FREE;
      if (slot.state.compare_exchange_strong(expected, CLAIMED)) {
        std::memcpy(slot.name, path.c_str(), path.size() + 1);
        slot.folder = folderFd;
        if (folderFd >= 0)
          std::memcpy(slot.base, base.c_str(), base.size() + 1);
        slot.state.store(USED, std::memory_order_release);
        return;
      }
    }
    Block* next = block->next.load(std::memory_order_acquire);
    if (!next) {
      Block* fresh = new Block;
      if (block->next.compare_exchange_strong(next, fresh, std::memory_order_acq_rel))
        next = fresh;
      else
        delete fresh; // another thread linked one first: next holds it
    }
    block = next;
  }
}

namespace {

//! The slot that holds path; null when none does.
Slot* FindSlot(const std::string& path) noexcept {
  for (Block* block = &firstBlock; block; block = block->next.load(std::memory_order_acquire))
    for (Slot& slot : block->slots)
      if (slot.state.load(std::memory_order_acquire) == USED && path == slot.name)
        return &slot;
  return nullptr;
}

} // namespace

void UnregisterTemporary(const std::string& path) noexcept {
  if (Slot* slot = FindSlot(path))
    slot->state.store(FREE, std::memory_order_release);
}

void RemoveRegisteredTemporary(const std::string& path) noexcept {
  Slot* slot = FindSlot(path);
  if (!slot) {
    unlink(path.c_str());
    return;
  }
  Unlink(*slot);
  slot->state.store(FREE, std::memory_order_release);
}

InterruptsDeferred::InterruptsDeferred() { ++deferDepth; }

InterruptsDeferred::~InterruptsDeferred() {
  if (--deferDepth == 0) {
    const int signal = pendingSignal.exchange(0);
    if (signal != 0)
      EndBySignal(signal);
  }
}

} // namespace Tessaron
