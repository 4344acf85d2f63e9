// Small functions written in assembly so that their first bytes are known exactly.
#pragma once

#include <cstdint>

extern "C" {
// x ? 41 + x : 7. Begins test; jz rel8; call rel32 (to fixture_helper), so its moved
// entry needs a widened short branch and a re-aimed call.
int __attribute__((fastcall)) fixture_branchy(int x);
int fixture_helper(void);  // 41

// Counts to 10 in a loop whose top lies inside its first five bytes: not patchable.
int fixture_loopy(void);

// Stubs in front of fixture_target (gives 1234).
int fixture_target(void);
int fixture_thunk(void);        // jmp [slot] -> fixture_jump
int fixture_jump(void);         // jmp rel32 -> fixture_target
int fixture_frame_stub(void);   // mov edi,edi; push ebp; mov ebp,esp; pop ebp; jmp rel32
int fixture_hotpatched(void);   // jmp -7 into a pad holding jmp rel32 -> fixture_target
int fixture_short_start(void);  // starts with a short jump over two bytes: real code, 5

// Ends the calling thread with eax as its exit code: a return address for a thread whose
// registers a test sets by hand.
void fixture_exit_with_eax(void);

// The same bytes as fixture_target's, in read-write data: never executable.
extern uint8_t fixture_data_code[];
}
