#include "fixtures.h"

// i686 mingw names C functions with a leading underscore, fastcall ones as @name@bytes.
asm(R"(
  .intel_syntax noprefix
  .text
  .p2align 4, 0xCC

  .globl @fixture_branchy@4
@fixture_branchy@4:
  test ecx, ecx
  .byte 0x74, 0x08           # jz zero: rel8 kept explicit
  .byte 0xE8                 # call _fixture_helper: rel32 kept explicit
  .long _fixture_helper - . - 4
  add eax, ecx
  ret
  mov eax, 7                 # zero:
  ret

  .p2align 4, 0xCC
  .globl _fixture_helper
_fixture_helper:
  mov eax, 41
  ret

  .p2align 4, 0xCC
  .globl _fixture_loopy
_fixture_loopy:
  xor eax, eax
1:
  inc eax
  cmp eax, 10
  .byte 0x75, 0xFA           # jne 1b
  ret

  .p2align 4, 0xCC
  .globl _fixture_target
_fixture_target:
  push ebp
  mov ebp, esp
  mov eax, 1234
  pop ebp
  ret

  .p2align 4, 0xCC
  .globl _fixture_thunk
_fixture_thunk:
  jmp dword ptr [_fixture_thunk_slot]

  .p2align 4, 0xCC
  .globl _fixture_jump
_fixture_jump:
  .byte 0xE9
  .long _fixture_target - . - 4

  .p2align 4, 0xCC
  .globl _fixture_frame_stub
_fixture_frame_stub:
  .byte 0x8B, 0xFF, 0x55, 0x8B, 0xEC, 0x5D  # mov edi,edi; push ebp; mov ebp,esp; pop ebp
  .byte 0xE9
  .long _fixture_target - . - 4

  .p2align 4, 0xCC
  .byte 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC
  .byte 0xE9
  .long _fixture_target - . - 4
  .globl _fixture_hotpatched
_fixture_hotpatched:
  .byte 0xEB, 0xF9
  push ebp
  mov ebp, esp
  mov eax, 99
  pop ebp
  ret

  .p2align 4, 0xCC
  .globl _fixture_short_start
_fixture_short_start:
  .byte 0xEB, 0x02
  int3
  int3
  mov eax, 5
  ret
  .p2align 4, 0xCC

  .globl _fixture_exit_with_eax
_fixture_exit_with_eax:
  push eax
  call dword ptr [__imp__ExitThread@4]
  .p2align 4, 0xCC

  .data
  .p2align 2
_fixture_thunk_slot:
  .long _fixture_jump
  .globl _fixture_data_code
_fixture_data_code:
  .byte 0x55, 0x89, 0xE5, 0xB8, 0xD2, 0x04, 0x00, 0x00, 0x5D, 0xC3, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC
  .text
  .att_syntax
)");
