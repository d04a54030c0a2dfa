// The thread-local storage slot of the support library, allocated by the
// start code and freed by the end code (see Startup.h).
#pragma once

#include <pthread.h>

extern pthread_key_t ThreadSlot;

void AllocateThreadSlot();
void FreeThreadSlot();
