// Function hooking for 32-bit x86: one transaction attaches or detaches any number of
// detours and changes all of them or none.
//
//   DetourTransactionBegin();
//   DetourUpdateThread(GetCurrentThread());   // and every thread that may run the targets
//   DetourAttach(&realFunction, detourFunction);
//   LONG error = DetourTransactionCommit();    // NO_ERROR, or nothing was changed
//
// While attached, `realFunction` holds a trampoline that runs the original code, and every
// caller of the target runs the detour. Detaching restores the target's bytes and puts the
// pointer back to what it held before the attach. Trampolines stay allocated for the life
// of the process, so a thread still inside one after the detach finishes safely.
//
// Threads: one transaction at a time, process-wide; all calls of a transaction come from
// the thread that began it (others get ERROR_INVALID_OPERATION).
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Opens a transaction. ERROR_INVALID_OPERATION when one is already open.
LONG WINAPI DetourTransactionBegin(void);

// Names a thread to hold still during the commit; if its instruction pointer is inside
// bytes the commit rewrites, it is moved to the equivalent trampoline code. The calling
// thread itself is ignored. The handle is duplicated: the caller keeps its own.
// The commit holds every other thread of the process in the same way, named or not (a
// caller that names only itself is safe too); naming a thread makes sure of it even when
// the process's thread list cannot be read.
LONG WINAPI DetourUpdateThread(HANDLE thread);

// Queues the attach of `detour` to the function `*pointer` points at (import thunks and
// jump stubs are followed to the real code). ERROR_INVALID_BLOCK when the code cannot be
// patched; after any error the commit fails and changes nothing.
LONG WINAPI DetourAttach(PVOID* pointer, PVOID detour);

// Queues the detach of a detour attached earlier; `*pointer` must hold its trampoline.
LONG WINAPI DetourDetach(PVOID* pointer, PVOID detour);

// Applies every queued change, or none of them; ends the transaction either way.
LONG WINAPI DetourTransactionCommit(void);

// Drops the queued changes and ends the transaction.
LONG WINAPI DetourTransactionAbort(void);

// The code behind `pointer`: follows import thunks (jmp [address]), jumps (jmp rel32),
// short jumps that land on one of those (a hot-patched entry) and the empty hot-patch
// frame (mov edi,edi; push ebp; mov ebp,esp; pop ebp) that precedes a jump. `globals`,
// when given, is set to NULL (no module globals on 32-bit x86).
PVOID WINAPI DetourCodeFromPointer(PVOID pointer, PVOID* globals);

#ifdef __cplusplus
}
#endif
