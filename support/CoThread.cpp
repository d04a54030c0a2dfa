// The thread-local storage slot, as a POSIX thread-specific data key.
#include "support/CoThread.h"

#include "base/Exceptions.h"

pthread_key_t ThreadSlot{};

namespace {
bool slotAllocated = false;
}

void AllocateThreadSlot() {
  if (slotAllocated) return;
  if (pthread_key_create(&ThreadSlot, nullptr) != 0)
    throw Exception("Cannot allocate a thread-local storage slot");
  slotAllocated = true;
}

void FreeThreadSlot() {
  if (!slotAllocated) return;
  pthread_key_delete(ThreadSlot);
  slotAllocated = false;
}
