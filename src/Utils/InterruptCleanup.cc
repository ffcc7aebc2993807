#include "Utils/InterruptCleanup.hh"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

#include <unistd.h>

namespace Tessaron {

namespace {

enum SlotState : int { FREE, CLAIMED, USED };

struct Slot {
  std::atomic<int> state{FREE};
  char name[PATH_MAX];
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

void UnlinkRegistered() noexcept {
  for (Block* block = &firstBlock; block; block = block->next.load(std::memory_order_acquire))
    for (Slot& slot : block->slots)
      if (slot.state.load(std::memory_order_acquire) == USED)
        unlink(slot.name);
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
  Block* block = &firstBlock;
  while (true) {
    for (Slot& slot : block->slots) {
      int expected = FREE;
      if (slot.state.compare_exchange_strong(expected, CLAIMED)) {
        std::memcpy(slot.name, path.c_str(), path.size() + 1);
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

void UnregisterTemporary(const std::string& path) noexcept {
  for (Block* block = &firstBlock; block; block = block->next.load(std::memory_order_acquire))
    for (Slot& slot : block->slots)
      if (slot.state.load(std::memory_order_acquire) == USED && path == slot.name) {
        slot.state.store(FREE, std::memory_order_release);
        return;
      }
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
