// The record the engine calls receive: one per process, made before main, stable.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/sandbox/sandbox_info.h"

TEST(SandboxRecord, OneRecordMadeAtLoad) {
  auto* info = static_cast<const sandbox::SandboxInfo*>(sandbox::sandboxInfo());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->magic, sandbox::SandboxInfo::kMagic);
  EXPECT_EQ(info->processId, GetCurrentProcessId());
  EXPECT_FALSE(info->sandboxed);
  EXPECT_TRUE(info->depEnabled);
  EXPECT_EQ(sandbox::sandboxInfo(), info);
  EXPECT_FALSE(sandbox::isSandboxedProcess());
}
